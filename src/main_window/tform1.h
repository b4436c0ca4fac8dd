#pragma once

#include "skin/skin_manager.h"
#include "ui_tform1.h"

#include <QWidget>

// The handbook's main window: toolbar, contents pane, page viewer and search pane.
class TForm1 final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TForm1)
public:
    // Design size of the client area, in pixels at 96 dpi.
    static constexpr QSize kDesignSize { 710, 437 };

    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // The window's controls, by name.
    const Ui::TForm1 &ui() const { return m_ui; }
    // The program's default skin manager.
    const handbook::SkinManager &sSkinManager1() const { return m_sSkinManager1; }

    void FormCreate();
    void FormShow();
    void sBitBtn1Click();
    void sBitBtn2Click();
    void sBitBtn3Click();
    void sBitBtn4Click();
    void sBitBtn5Click();
    void sBitBtn6Click();
    void sBitBtn8Click();
    void sTreeView1Click();
    // The contents tree's context menu: prints the node's pages as one document, or previews that.
    void sTreeView1PrintNode(int position, bool preview);
    void sBitBtn7Click();
    void sListBox1Click();

Q_SIGNALS:
    void closed();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    static void togglePane(handbook::ImageButton *button, QWidget *pane);

    Ui::TForm1 m_ui;
    // Created before the controls, as the window definition is read: it looks for its skin in the
    // stored folder at once.
    handbook::SkinManager m_sSkinManager1 { skinManagerDefinition() };

    static handbook::SkinManagerDefinition skinManagerDefinition();
};
