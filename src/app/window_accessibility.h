#pragma once

namespace handbook {

// How the program's windows stand before a screen reader: every top-level window it lists is one
// the user can see, each a frame (a dialog for a dialog) named by its caption, whatever draws its
// frame. The toolkit alone would expose a window drawn without the window system's frame as a
// mere "filler", and list hidden windows and the web engine's offscreen render windows beside the
// real ones. Call once the application object exists.
void installWindowAccessibility();

} // namespace handbook
