#include "app/application.h"

#include "app/display_name.h"
#include "app/focus_mark.h"
#include "app/fonts.h"
#include "app/translations.h"
#include "app/window_accessibility.h"
#include "core/errors.h"
#include "widgets/error_box.h"

namespace handbook {

HandbookApplication::HandbookApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setErrorSink(&showErrorBox);
    setApplicationDisplayName(QString::fromUtf16(kDisplayName));
    // The menu entry's file name (handbook.desktop): lets the desktop match windows to it.
    setDesktopFileName(QStringLiteral("handbook"));
    installRussianTranslations(*this);
    installFontSubstitutes();
    installWindowAccessibility();
    new FocusMark(this);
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
