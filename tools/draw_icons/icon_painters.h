#pragma once

#include <QImage>
#include <QStringView>

#include <span>

class QPainter;

namespace icons {

// One image of the program: the painter works in units of output pixels (0..size on both axes), so
// an edge placed on a whole unit, or a one-unit line centred on a half unit, lands on whole pixels.
struct IconDef
{
    QStringView fileName;
    int size = 0;
    void (*paint)(QPainter &painter) = nullptr;
};

// Every toolbar image and the program icon, in toolbar order.
std::span<const IconDef> allIcons();

// Paints the image `scale` times its design size (2 for the @2x images that high-density screens
// use, 8 for a 256 x 256 menu icon), at `oversample` times that, and averages each
// oversample x oversample block, which gives even antialiasing and keeps pixel-aligned edges
// sharp. Returns QImage::Format_ARGB32 with a transparent background.
// Precondition: oversample >= 1, scale > 0 and def.size * scale a whole number.
QImage render(const IconDef &def, qreal scale = 1.0, int oversample = 4);

} // namespace icons
