#include "help_window/tform3.h"

TForm3::TForm3(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setWindowTitle(QStringLiteral("Справка"));
}

void TForm3::ShowOnTop()
{
    show();
    raise();
    activateWindow();
}
