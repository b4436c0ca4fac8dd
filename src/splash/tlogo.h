#pragma once

#include <QDialog>

// The start-up screen. Shown once, modally, while the main window is first shown.
class TLogo final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TLogo)
public:
    explicit TLogo(QWidget *parent = nullptr);

    // Runs the screen modally until it closes.
    void ShowModal();
};
