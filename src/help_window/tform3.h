#pragma once

#include "skin/skin_manager.h"
#include "ui_tform3.h"

#include <QPoint>
#include <QWidget>

#include <optional>

// The help window: its own small contents on the left and its own page viewer. Created hidden
// at start-up; closing it only hides it, so it keeps its page, its tree and its place.
class TForm3 final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TForm3)
public:
    explicit TForm3(QWidget *parent = nullptr);
    ~TForm3() override;

    // The window's controls, by name.
    const Ui::TForm3 &ui() const { return m_ui; }
    // The window's own skin manager: not the default one, it names no skin and changes nothing.
    const handbook::SkinManager &sSkinManager1() const { return m_sSkinManager1; }

    // Shows the window without making it modal, or brings it to the front when it is shown.
    // The first time it is centred over `owner` (the main window); afterwards it comes back
    // where it was when it was last hidden, wherever the owner is now.
    void ShowOnTop(const QWidget *owner);

    void FormCreate();
    void sTreeView1Click();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    Ui::TForm3 m_ui;
    handbook::SkinManager m_sSkinManager1 { handbook::SkinManagerDefinition { {}, {}, false } };
    std::optional<QPoint> m_lastPlace; // the frame's top left when last hidden
};
