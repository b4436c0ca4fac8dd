/*
 * Shows a critical message box over the active window and blocks in its own event loop until the
 * box is closed.
 */
#include "widgets/error_box.h"

#include <QApplication>
#include <QMessageBox>

namespace handbook {

void showErrorBox(const QString &message)
{
    QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(), message,
        QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

} // namespace handbook
