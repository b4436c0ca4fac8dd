#pragma once

namespace handbook {

// A desktop program started from a terminal prints nothing on a normal run. The web engine's
// own logging (its GL set-up dump, the GPU channel's start-up errors, pages' console messages)
// and the toolkit's informational messages stay silent; warnings and errors still print.
// QT_LOGGING_RULES, and a --log-level among QTWEBENGINE_CHROMIUM_FLAGS, still turn them back on.
// Call before the web engine starts.
void quietEngineLog();

} // namespace handbook
