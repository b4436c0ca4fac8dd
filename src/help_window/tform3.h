#pragma once

#include <QWidget>

// The help window: shown on request from the main window's toolbar, hidden when closed.
class TForm3 final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TForm3)
public:
    explicit TForm3(QWidget *parent = nullptr);

    // Shows the window without making it modal, or brings it to the front.
    void ShowOnTop();
};
