#pragma once

#include <QImage>
#include <QList>
#include <QString>

namespace wood {

// One image of the Wood skin, under the name its "Options.dat" gives it.
struct SkinImage
{
    QString fileName;
    QImage image;
};

// Paints every image of the Wood skin. The grain comes from a fixed-seed noise of our own, so
// every build paints the same pixels.
QList<SkinImage> paintWoodImages();

} // namespace wood
