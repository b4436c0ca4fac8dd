#pragma once

namespace handbook {

// The windows are designed with Windows fonts ("MS Sans Serif", "Times New Roman"). Where those
// are missing, the closest fonts of this system take their place, chosen by metrics first.
// Call once the application object exists.
void installFontSubstitutes();

} // namespace handbook
