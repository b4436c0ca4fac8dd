#pragma once

#include "ui_tlogo.h"

#include <QDialog>
#include <QTimer>

#include <chrono>

// The start-up screen: the movie band across the top and the handbook's title below it, on the
// window colour, with no border. Created hidden at start-up, with its movie assigned and its
// timer running; shown once, modally, by the main window's show handler; closed by a click on
// its own surface, a key that types a character, or the first tick of its timer. Closing hides
// it (the window lives until the program ends) and ends the movie player.
class TLogo final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TLogo)
public:
    // Design size of the client area, in pixels at 96 dpi.
    static constexpr QSize kDesignSize { 495, 252 };
    // Timer1's interval in the window's definition.
    static constexpr std::chrono::milliseconds kTimer1Interval { 12000 };

    // `timerInterval` is Timer1's interval; only tests give another one.
    explicit TLogo(QWidget *parent = nullptr, std::chrono::milliseconds timerInterval = kTimer1Interval);
    ~TLogo() override;

    // The window's controls, by name.
    const Ui::TLogo &ui() const { return m_ui; }
    const QTimer &timer1() const { return Timer1; }

    // Shows the screen modally and returns once it has closed; a screen already showing gets its
    // modal loop. Once it has closed it is never shown again: later calls return at once.
    void ShowModal();

    void FormCreate();
    void FormClick();
    void FormKeyPress();
    void Timer1Timer();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool isOnSurface(const QPointF &position) const;

    Ui::TLogo m_ui;
    QTimer Timer1;
    bool m_shown = false;
    bool m_pressedOnSurface = false;
};
