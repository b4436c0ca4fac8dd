#include "wood_painter.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdint>

namespace wood {
namespace {

constexpr double Pi = 3.14159265358979323846;

// A value in [0, 1) for each lattice point: a fixed integer hash, the same on every machine.
double lattice(int x, int y, uint32_t seed)
{
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xffffff) / double(0x1000000);
}

double smooth(double t)
{
    return t * t * (3 - 2 * t);
}

// Value noise on a torus: `cellsX` x `cellsY` cells across the tile, so it tiles seamlessly.
double periodicNoise(double u, double v, int cellsX, int cellsY, uint32_t seed)
{
    const double x = u * cellsX, y = v * cellsY;
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const double fx = smooth(x - x0), fy = smooth(y - y0);
    const auto at = [&](int i, int j) {
        return lattice(((i % cellsX) + cellsX) % cellsX, ((j % cellsY) + cellsY) % cellsY, seed);
    };
    const double a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * fx;
    const double b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * fx;
    return a + (b - a) * fy;
}

double fbm(double u, double v, int cellsX, int cellsY, uint32_t seed, int octaves)
{
    double sum = 0, amplitude = 0.5, total = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amplitude * periodicNoise(u, v, cellsX << o, cellsY << o, seed + uint32_t(o) * 101);
        total += amplitude;
        amplitude *= 0.5;
    }
    return sum / total;
}

QColor mix(const QColor &a, const QColor &b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
        float(a.greenF() + (b.greenF() - a.greenF()) * t), float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

struct GrainTones
{
    QColor early; // the light wood between the rings
    QColor late; // the dark rings
    int rings; // rings across the tile's height
    uint32_t seed;
};

// Planks laid along the width: rings bent by low-frequency noise, fine fibres stretched along
// the grain, a little colour noise. Seamless in both directions.
QImage grain(int width, int height, const GrainTones &tones)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        const double v = double(y) / height;
        for (int x = 0; x < width; ++x) {
            const double u = double(x) / width;
            const double warp = fbm(u, v, 2, 3, tones.seed, 3);
            const double t = v * tones.rings + 2.4 * warp;
            const double ring = 0.5 + 0.5 * std::sin(2 * Pi * t);
            const double band = std::pow(ring, 3.0);
            const double fibre = periodicNoise(u, v, 6, height / 2, tones.seed + 7);
            const double speck = periodicNoise(u, v, width / 4, height / 2, tones.seed + 13);
            double shade = 0.15 + 0.6 * band + 0.18 * (fibre - 0.5) + 0.08 * (speck - 0.5);
            line[x] = mix(tones.early, tones.late, shade).rgb();
        }
    }
    return image;
}

enum class ButtonLook { Normal, Hover, Pressed, Disabled };

// A raised wooden button face, cut into nine slices of 6 pixels by the skin: a dark outline,
// a lit top-left bevel and a shaded bottom-right one; pressed turns the bevel over.
QImage button(ButtonLook look, const QImage &wood)
{
    constexpr int W = 64, H = 40;
    QImage image(W, H, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    QColor top(0xE2, 0xAE, 0x6E), bottom(0xA8, 0x6C, 0x34), light(0xFF, 0xE6, 0xB8), dark(0x5C, 0x36, 0x17);
    QColor outline(0x3E, 0x22, 0x0A);
    int woodAlpha = 70;
    switch (look) {
    case ButtonLook::Normal:
        break;
    case ButtonLook::Hover:
        top = QColor(0xF4, 0xC4, 0x82);
        bottom = QColor(0xC0, 0x80, 0x40);
        light = QColor(0xFF, 0xF2, 0xD0);
        break;
    case ButtonLook::Pressed:
        // Dark enough all over for the light text of a pressed or checked button.
        top = QColor(0x7E, 0x4C, 0x22);
        bottom = QColor(0x8A, 0x54, 0x28);
        std::swap(light, dark);
        light = QColor(0x4A, 0x2A, 0x0E);
        dark = QColor(0xC8, 0x92, 0x58);
        woodAlpha = 50;
        break;
    case ButtonLook::Disabled:
        top = QColor(0xC4, 0xB4, 0x9E);
        bottom = QColor(0xA8, 0x98, 0x84);
        light = QColor(0xE4, 0xDA, 0xCC);
        dark = QColor(0x80, 0x72, 0x62);
        outline = QColor(0x7A, 0x6A, 0x58);
        woodAlpha = 25;
        break;
    }

    const QRectF face(0.5, 0.5, W - 1, H - 1);
    QPainterPath shape;
    shape.addRoundedRect(face, 3.5, 3.5);
    QLinearGradient fill(0, 0, 0, H);
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    p.fillPath(shape, fill);
    // The grain shows through the varnish.
    p.save();
    p.setClipPath(shape);
    p.setOpacity(woodAlpha / 255.0);
    p.drawImage(QPoint(0, 0), wood, QRect(17, 41, W, H));
    p.restore();
    // Bevel: two pixels lit on the top and left, two shaded on the bottom and right.
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int i = 0; i < 2; ++i) {
        QColor l = light, d = dark;
        l.setAlpha(i == 0 ? 230 : 120);
        d.setAlpha(i == 0 ? 220 : 110);
        p.setPen(l);
        p.drawLine(2 + i, 1 + i, W - 3 - i, 1 + i);
        p.drawLine(1 + i, 2 + i, 1 + i, H - 3 - i);
        p.setPen(d);
        p.drawLine(2 + i, H - 2 - i, W - 3 - i, H - 2 - i);
        p.drawLine(W - 2 - i, 2 + i, W - 2 - i, H - 3 - i);
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(outline, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
    return image;
}

} // namespace

QList<SkinImage> paintWoodImages()
{
    const QImage light = grain(256, 256, { QColor(0xC8, 0x8E, 0x52), QColor(0x8A, 0x55, 0x26), 7, 1 });
    const QImage dark = grain(256, 256, { QColor(0x82, 0x52, 0x2A), QColor(0x4A, 0x2A, 0x10), 6, 2 });
    return {
        { QStringLiteral("wood_light.png"), light },
        { QStringLiteral("wood_dark.png"), dark },
        { QStringLiteral("button.png"), button(ButtonLook::Normal, light) },
        { QStringLiteral("button_hover.png"), button(ButtonLook::Hover, light) },
        { QStringLiteral("button_pressed.png"), button(ButtonLook::Pressed, light) },
        { QStringLiteral("button_disabled.png"), button(ButtonLook::Disabled, light) },
    };
}

} // namespace wood
