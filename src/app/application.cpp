#include "application.h"

#include "errors.h"
#include "fonts.h"

#include <QMessageBox>

namespace handbook {

HandbookApplication::HandbookApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setErrorSink(&HandbookApplication::showErrorBox);
    installFontSubstitutes();
}

bool HandbookApplication::notify(QObject *receiver, QEvent *event)
{
    // Handlers connected through connectHandler report their own errors; this catches what an
    // overridden event handler of ours raises.
    try {
        return QApplication::notify(receiver, event);
    } catch (const HandbookError &error) {
        reportError(error.message());
    } catch (const std::exception &error) {
        reportError(QString::fromLocal8Bit(error.what()));
    }
    return false;
}

void HandbookApplication::showErrorBox(const QString &message)
{
    QMessageBox box(QMessageBox::Critical, applicationDisplayName(), message, QMessageBox::Ok,
                    activeWindow());
    box.exec();
}

} // namespace handbook
