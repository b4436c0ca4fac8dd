#pragma once

namespace handbook {

// Registers the page scheme (archive/scheme_names.h) with the web engine; once, before the
// application object exists.
void registerPageScheme();

} // namespace handbook
