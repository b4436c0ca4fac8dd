#pragma once

class QCoreApplication;

namespace handbook {

// The program speaks Russian whatever the machine's locale: Qt's own texts (the buttons of the
// error box, the print dialog, the viewer's context menu) are loaded in Russian, and Russian is
// the default locale for the numbers and paper sizes those dialogs show.
// Returns false when Qt's Russian catalogue was found nowhere; the dialogs then stay in English.
bool installRussianTranslations(QCoreApplication &app);

} // namespace handbook
