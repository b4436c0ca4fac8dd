#pragma once

#include <QString>

namespace handbook {

// The application's error box: the message, an OK button, the program's display name as caption.
// The application makes it the error sink (core/errors.h).
void showErrorBox(const QString &message);

} // namespace handbook
