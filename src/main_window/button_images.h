#pragma once

class QWidget;

namespace handbook {

// On a screen scaled by more than 1 and less than 2 (1.25, 1.5), Qt 6.4 draws a button's image
// from its 1x version, blown up and blurred, although an "@2x" version is there. This makes the
// buttons of `window` draw from the larger version, scaled down. Other scales are left to Qt,
// which picks the right version itself. Call once the window's buttons have their images.
void preferLargeButtonImages(QWidget *window);

} // namespace handbook
