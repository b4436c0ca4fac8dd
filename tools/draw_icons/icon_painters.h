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

// Paints the image at `oversample` times its size and averages each oversample x oversample block,
// which gives even antialiasing and keeps pixel-aligned edges sharp. Returns QImage::Format_ARGB32
// with a transparent background. Precondition: oversample >= 1.
QImage render(const IconDef &def, int oversample = 4);

} // namespace icons
