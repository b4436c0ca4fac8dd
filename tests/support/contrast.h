#pragma once

// Contrast as the web's accessibility guidelines measure it, for tests of what a reader sees.

#include <QColor>
#include <QImage>
#include <QString>

#include <algorithm>
#include <cmath>

namespace contrast {

// Relative luminance of a colour.
inline double luminance(const QColor &c)
{
    const auto channel
        = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The contrast ratio of two luminances, 1 to 21.
inline double ratio(double a, double b)
{
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The edge of a control where `after` does not differ from `before` plainly, or "" when every
// edge does: a contrast of 3 or more (what the guidelines ask of a focus mark) in at least two
// of the five pixels inside each edge's middle, so that a faint one-pixel line does not count.
inline QString unmarkedEdge(const QImage &before, const QImage &after)
{
    const auto changed = [&](const QPoint &p) {
        return ratio(luminance(before.pixelColor(p)), luminance(after.pixelColor(p))) >= 3;
    };
    const int w = after.width(), h = after.height();
    const auto marked = [&](auto point) {
        int count = 0;
        for (int d = 0; d < 5; ++d)
            count += changed(point(d)) ? 1 : 0;
        return count >= 2;
    };
    if (!marked([&](int d) { return QPoint(w / 2, d); }))
        return QStringLiteral("top");
    if (!marked([&](int d) { return QPoint(w / 2, h - 1 - d); }))
        return QStringLiteral("bottom");
    if (!marked([&](int d) { return QPoint(d, h / 2); }))
        return QStringLiteral("left");
    if (!marked([&](int d) { return QPoint(w - 1 - d, h / 2); }))
        return QStringLiteral("right");
    return {};
}

} // namespace contrast
