#pragma once

#include "viewer/archive_files.h"

#include <QString>

namespace handbook {

// The URL scheme the viewers serve the handbook's archives under, and its one host: every
// archive's parts live below "handbook://pages/<key>/".
QString pageScheme();
QString pageHost();

// Registers the scheme with the web engine; once, before the application object exists.
void registerPageScheme();

} // namespace handbook
