#include "app/application.h"

#include "app/fonts.h"
#include "core/errors.h"

namespace handbook {

HandbookApplication::HandbookApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setErrorSink(&showErrorBox);
    installFontSubstitutes();
}

bool HandbookApplication::notify(QObject *receiver, QEvent *event)
{
    // Handlers connected through connectHandler report their own errors; this catches what an
    // overridden event handler of ours raises.
    bool handled = false;
    runHandler([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

} // namespace handbook
