/*
 * Draws the program's icons from vector shapes and turns them into images. A table ties each file
 * name to a design size and a painter function; render sets up an enlarged transparent canvas,
 * scales it to design units, calls the painter and averages the result down. The painters share
 * small helpers for paths, gradients, outlines and a question mark, and later shapes cover earlier
 * ones, so the order of calls is part of each drawing. Helpers such as shaded leave their pen and
 * brush set on the painter, so code that draws directly must set its own first.
 */
#include "icon_painters.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <array>
#include <cmath>

namespace icons {
namespace {

QColor rgb(QRgb value)
{
    return QColor::fromRgb(value);
}

QColor withAlpha(QColor colour, int alpha)
{
    colour.setAlpha(alpha);
    return colour;
}

// The gradient lives in the painter's own coordinates, so it turns with a rotated painter, and
// beyond the rectangle the end colours simply continue.
QLinearGradient vertical(const QRectF &rect, const QColor &top, const QColor &bottom)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0.0, top);
    gradient.setColorAt(1.0, bottom);
    return gradient;
}

// The house look: a fill lit from above with a darker outline of the same hue. The outline is
// centred on the path, so a path whose straight edges lie on half units gets one-pixel outlines.
void shaded(QPainter &p, const QPainterPath &path, const QColor &top, const QColor &bottom,
    const QColor &outline, qreal outlineWidth = 1.0)
{
    p.setPen(QPen(outline, outlineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(vertical(path.boundingRect(), top, bottom));
    p.drawPath(path);
}

QPainterPath rect(qreal x, qreal y, qreal w, qreal h, qreal radius = 0.0)
{
    QPainterPath path;
    if (radius > 0.0)
        path.addRoundedRect(QRectF(x, y, w, h), radius, radius);
    else
        path.addRect(QRectF(x, y, w, h));
    return path;
}

QPainterPath circle(QPointF centre, qreal radius)
{
    QPainterPath path;
    path.addEllipse(centre, radius, radius);
    return path;
}

QPainterPath polygon(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(points)));
    // addPolygon leaves the shape open; closing it gives the last edge an outline and a joined
    // corner.
    path.closeSubpath();
    return path;
}

// A stroke with an outline: the wide dark pass first, then the fill on top.
void outlinedStroke(QPainter &p, const QPainterPath &path, qreal width, const QBrush &fill,
    const QColor &outline, qreal outlineWidth = 1.0, Qt::PenCapStyle cap = Qt::RoundCap)
{
    p.setBrush(Qt::NoBrush);
    // The extra width shows as a border of outlineWidth on each side: width 1.4 with outline 0.7
    // gives a 2.8 pen, of which the second pass covers the middle 1.4.
    p.setPen(QPen(outline, width + 2 * outlineWidth, Qt::SolidLine, cap, Qt::RoundJoin));
    p.drawPath(path);
    p.setPen(QPen(fill, width, Qt::SolidLine, cap, Qt::RoundJoin));
    p.drawPath(path);
}

// A question mark drawn as geometry, so that the images do not depend on the fonts installed.
// `height` is from the top of the hook to the bottom of the dot.
struct QuestionMark
{
    QPainterPath hook;
    QPointF dotCentre;
    qreal stroke = 0.0;
    qreal dotRadius = 0.0;
};

QuestionMark questionMark(QPointF centre, qreal height, qreal stroke)
{
    QuestionMark mark;
    mark.stroke = stroke;
    mark.dotRadius = stroke * 0.62;
    // Half a stroke is left above the path because the pen spreads to both sides: centre 12,
    // height 14 and stroke 3 give 12 - 7 + 1.5 = 6.5, with paint from y = 5.
    const qreal top = centre.y() - height / 2 + stroke / 2;
    const qreal bottom = centre.y() + height / 2;
    const qreal radius = height * 0.24;
    const QRectF arc(centre.x() - radius, top, 2 * radius, 2 * radius);
    mark.hook.arcMoveTo(arc, 165);
    // Qt measures angles counter-clockwise from the right-hand side, so the negative sweep runs
    // clockwise from 165 degrees over the top to -70, at the lower right.
    mark.hook.arcTo(arc, 165, -235);
    const QPointF end = mark.hook.currentPosition();
    // This leaves three quarters of a stroke between stem and dot. In the same example the dot
    // radius is 1.86, the bottom 19 and the stem ends at 19 - 3.72 - 2.25 = 13.03, while the dot
    // starts at 15.28.
    const qreal stemEnd = bottom - 2 * mark.dotRadius - stroke * 0.75;
    mark.hook.quadTo(
        QPointF(centre.x(), end.y() + radius * 0.25), QPointF(centre.x(), stemEnd - 0.4 * radius));
    mark.hook.lineTo(centre.x(), stemEnd);
    mark.dotCentre = QPointF(centre.x(), bottom - mark.dotRadius);
    return mark;
}

// One brush serves hook and dot, so a gradient runs through the whole mark without a break. Flat
// caps make the stem end exactly where questionMark put it; round ones would eat into the gap
// above the dot.
void drawQuestionMark(
    QPainter &p, const QuestionMark &mark, const QBrush &fill, const QColor &outline, qreal outlineWidth)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(outline, mark.stroke + 2 * outlineWidth, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    p.drawPath(mark.hook);
    p.setPen(Qt::NoPen);
    p.setBrush(outline);
    p.drawEllipse(mark.dotCentre, mark.dotRadius + outlineWidth, mark.dotRadius + outlineWidth);
    p.setPen(QPen(fill, mark.stroke, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(mark.hook);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(mark.dotCentre, mark.dotRadius, mark.dotRadius);
}

// Cuts a transparent gap around a mark that overlaps another shape, so the two read apart on any
// background.
void cutGap(QPainter &p, const QuestionMark &mark, qreal gap)
{
    // DestinationOut removes what is already on the canvas in proportion to the source's opacity,
    // so black matters only for being opaque. The call belongs after the shape underneath and
    // before the mark itself, which would otherwise be erased too.
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    drawQuestionMark(p, mark, Qt::black, Qt::black, gap);
    p.restore();
}

void paintContents(QPainter &p)
{
    // Notepad.
    shaded(p, rect(4.5, 5.5, 19, 24), rgb(0xffffff), rgb(0xe4e9f0), rgb(0x6f7a88));
    p.setPen(Qt::NoPen);
    for (int y = 12; y <= 26; y += 3)
        p.fillRect(QRectF(7, y, 14, 1), rgb(0xa9c4e6));
    p.fillRect(QRectF(8, 9, 1, 20), rgb(0xf0a0a0));
    // The binding goes over the top of the page; its outline ends at y = 9, where the margin line
    // begins.
    shaded(p, rect(4.5, 4.5, 19, 4), rgb(0x5b95dc), rgb(0x2d62a8), rgb(0x1f4679));
    for (int x = 7; x <= 20; x += 4) {
        outlinedStroke(
            p,
            [&] {
                QPainterPath ring;
                ring.moveTo(x + 0.5, 2.8);
                ring.lineTo(x + 0.5, 6.6);
                return ring;
            }(),
            1.4, rgb(0xd9dde3), rgb(0x3b424c), 0.7);
    }

    // Pencil lying across the page's corner, point down to the left.
    p.save();
    // The origin moves to the pencil's tip and the x axis runs along the pencil, so the shapes
    // below are laid out flat. At full length 23.5 the far end lands near (28.3, 9.6), inside the
    // 32-unit image.
    p.translate(13.2, 27.6);
    p.rotate(-50);
    const qreal half = 2.6;
    const qreal cone = 6.0;
    // The x position where the paint ends, not a length: the painted part is 18.5 - 6 = 12.5 long.
    const qreal body = 18.5;
    const QColor outline = rgb(0x5a3d12);
    // Wood cone and graphite point.
    shaded(p, polygon({ QPointF(0, 0), QPointF(cone, -half), QPointF(cone, half) }), rgb(0xf6d9a8),
        rgb(0xd9a866), outline, 0.9);
    p.setPen(Qt::NoPen);
    p.setBrush(rgb(0x3a3f46));
    p.drawPath(polygon({ QPointF(0.2, 0), QPointF(2.2, -0.75), QPointF(2.2, 0.75) }));
    // Painted body: three facets.
    const QRectF bodyRect(cone, -half, body - cone, 2 * half);
    p.setPen(QPen(outline, 0.9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(rgb(0xf5b816));
    p.drawRect(bodyRect);
    p.setPen(Qt::NoPen);
    // The strip starts 0.45 inside the edge, half the outline's width, so the upper outline stays
    // visible. The base colour shows between the two strips, from y = -0.72 to 0.91.
    p.fillRect(QRectF(cone, -half + 0.45, body - cone, half * 0.55), rgb(0xffd85a));
    p.fillRect(QRectF(cone, half * 0.35, body - cone, half * 0.6), rgb(0xd99410));
    // Metal band and eraser.
    shaded(p, rect(body, -half, 2.2, 2 * half), rgb(0xe6e9ee), rgb(0x9aa2ad), rgb(0x4f5661), 0.9);
    shaded(p, rect(body + 2.2, -half, 2.8, 2 * half, 1.0), rgb(0xf7a3b0), rgb(0xd9606f), rgb(0x7a2a35), 0.9);
    p.restore();
}

void paintSearch(QPainter &p)
{
    const QColor top = rgb(0x68717f);
    const QColor bottom = rgb(0x2b3038);
    const QColor outline = rgb(0x16191e);
    // Hinge between the barrels, behind them.
    shaded(p, rect(9.5, 7.5, 5, 5), rgb(0x4c535e), rgb(0x2b3038), outline);
    shaded(p, rect(10.5, 3.5, 3, 4, 0.8), rgb(0x9aa2ad), rgb(0x59606a), outline);
    for (const bool right : { false, true }) {
        // Mirrors about the centre line x = 12. Only positions go through it, so the highlights
        // keep the same offset and the light comes from the upper left on both barrels.
        const auto x = [right](qreal v) { return right ? 24.0 - v : v; };
        // rect needs the left edge, and mirroring swaps the two: 4.5 and 8.5 become 19.5 and 15.5.
        QPainterPath barrel = rect(std::min(x(4.5), x(8.5)), 1.5, 4, 4.5, 1.0);
        // Uniting the three shapes gives one outline with no seams inside and one gradient over
        // the whole barrel.
        barrel = barrel.united(polygon(
            { QPointF(x(3.0), 5.5), QPointF(x(10.0), 5.5), QPointF(x(11.5), 14.0), QPointF(x(1.5), 14.0) }));
        barrel = barrel.united(circle(QPointF(x(6.5), 16.5), 5.5));
        shaded(p, barrel, top, bottom, outline);
        // Objective glass.
        const QPointF lens(x(6.5), 16.5);
        QRadialGradient glass(lens + QPointF(-1.2, -1.4), 4.6);
        glass.setColorAt(0.0, rgb(0xc8ecff));
        glass.setColorAt(0.45, rgb(0x4f9de0));
        glass.setColorAt(1.0, rgb(0x163d70));
        p.setPen(QPen(rgb(0x0e1114), 0.7));
        p.setBrush(glass);
        p.drawEllipse(lens, 3.7, 3.7);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(Qt::white, 210));
        p.drawEllipse(lens + QPointF(-1.4, -1.5), 0.95, 0.95);
    }
}

void paintReference(QPainter &p)
{
    // Face.
    const QPointF c(9.5, 14.5);
    QRadialGradient skin(c + QPointF(-2.5, -3), 10);
    skin.setColorAt(0.0, rgb(0xfff3a0));
    skin.setColorAt(0.55, rgb(0xffd42e));
    skin.setColorAt(1.0, rgb(0xf0a500));
    p.setPen(QPen(rgb(0x9a6a00), 1.0));
    p.setBrush(skin);
    p.drawEllipse(c, 8.5, 8.5);
    p.setPen(Qt::NoPen);
    p.setBrush(rgb(0x4a3300));
    p.drawEllipse(QPointF(6.6, 12.4), 1.1, 1.5);
    p.drawEllipse(QPointF(12.0, 12.4), 1.1, 1.5);
    QPainterPath smile;
    smile.moveTo(5.2, 16.2);
    smile.quadTo(9.3, 20.6, 13.6, 16.2);
    p.setPen(QPen(rgb(0x4a3300), 1.3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(smile);

    // Question mark over the face's upper right.
    const QuestionMark mark = questionMark(QPointF(18.6, 9.6), 16.5, 2.9);
    // The gap is wider than the mark's 0.9 outline, which leaves a clear ring of 1.1 around it.
    cutGap(p, mark, 2.0);
    drawQuestionMark(
        p, mark, vertical(QRectF(14, 1, 9, 18), rgb(0x5a9cff), rgb(0x1b4fb8)), rgb(0x0f2f73), 0.9);
}

void paintHelp(QPainter &p)
{
    const QPainterPath diamond
        = polygon({ QPointF(12, 1.2), QPointF(22.8, 12), QPointF(12, 22.8), QPointF(1.2, 12) });
    shaded(p, diamond, rgb(0xc9ced6), rgb(0x717984), rgb(0x464c55), 1.1);
    // A light edge along the upper sides gives the diamond some relief.
    QPainterPath rim;
    rim.moveTo(3.0, 12);
    rim.lineTo(12, 3.0);
    rim.lineTo(21.0, 12);
    p.setPen(QPen(withAlpha(Qt::white, 120), 0.9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(rim);
    const QuestionMark mark = questionMark(QPointF(12, 12.0), 14.0, 3.0);
    drawQuestionMark(p, mark, Qt::white, rgb(0x3b4048), 0.8);
}

QPainterPath leftArrow()
{
    return polygon({ QPointF(2.5, 16), QPointF(15.5, 4.5), QPointF(15.5, 10.5), QPointF(29.5, 10.5),
        QPointF(29.5, 21.5), QPointF(15.5, 21.5), QPointF(15.5, 27.5) });
}

void paintArrow(QPainter &p, bool pointsLeft)
{
    if (!pointsLeft) {
        // Maps x to 32 - x, so the tip moves from 2.5 to 29.5. The change is not undone here;
        // render gives each icon a painter of its own.
        p.translate(32, 0);
        p.scale(-1, 1);
    }
    const QPainterPath arrow = leftArrow();
    shaded(p, arrow, rgb(0x8fe07f), rgb(0x2a8f35), rgb(0x1a5e22));
    // Gloss on the upper half, inside the outline.
    p.save();
    p.setClipPath(arrow);
    p.setPen(Qt::NoPen);
    p.setBrush(vertical(QRectF(0, 4, 32, 12), withAlpha(Qt::white, 110), withAlpha(Qt::white, 20)));
    p.drawPath(polygon({ QPointF(4.5, 16), QPointF(15.5, 6.2), QPointF(15.5, 11.5), QPointF(28.5, 11.5),
        QPointF(28.5, 16) }));
    p.restore();
}

void paintBack(QPainter &p)
{
    paintArrow(p, true);
}
void paintForward(QPainter &p)
{
    paintArrow(p, false);
}

void paintPrint(QPainter &p)
{
    const QColor paperEdge = rgb(0x7d8591);
    shaded(p, rect(4.5, 1.5, 7, 5), rgb(0xffffff), rgb(0xe6eaef), paperEdge);
    shaded(p, rect(1.5, 5.5, 13, 6, 1.2), rgb(0xdfe3e8), rgb(0x8f96a0), rgb(0x4f5661));
    p.setPen(Qt::NoPen);
    p.fillRect(QRectF(3, 9, 10, 1), rgb(0x353a42));
    p.fillRect(QRectF(12, 7, 1, 1), rgb(0x2ecc4a));
    // Painted over the body and the slot, so that the sheet appears to come out of the printer.
    shaded(p, rect(4.5, 9.5, 7, 5), rgb(0xffffff), rgb(0xeef1f5), paperEdge);
    p.fillRect(QRectF(6, 11, 4, 1), rgb(0x9aa3ae));
    p.fillRect(QRectF(6, 13, 3, 1), rgb(0x9aa3ae));
}

void paintFind(QPainter &p)
{
    // Handle: a metal collar next to the rim, then the grip.
    QPainterPath collar;
    collar.moveTo(13.6, 13.6);
    collar.lineTo(16.0, 16.0);
    QPainterPath grip;
    grip.moveTo(16.2, 16.2);
    grip.lineTo(20.8, 20.8);
    const QColor outline = rgb(0x24262b);
    outlinedStroke(p, grip, 3.8, vertical(QRectF(15, 15, 7, 7), rgb(0x7a4a26), rgb(0x3b2110)), outline, 0.9);
    outlinedStroke(p, collar, 2.8, rgb(0xa8b0ba), outline, 0.9, Qt::FlatCap);

    const QPointF c(9.5, 9.5);
    QRadialGradient glass(c + QPointF(-2, -2.5), 8);
    glass.setColorAt(0.0, withAlpha(rgb(0xeaf7ff), 235));
    glass.setColorAt(1.0, withAlpha(rgb(0x7fb8e6), 235));
    p.setPen(Qt::NoPen);
    p.setBrush(glass);
    p.drawEllipse(c, 6.0, 6.0);
    // Rim.
    p.setBrush(Qt::NoBrush);
    // The dark ring covers radii 5.1 to 8.7 and hides the edge of the glass at 6.0; the lighter
    // 1.9 ring on top leaves 0.85 of it on either side.
    p.setPen(QPen(outline, 3.6));
    p.drawEllipse(c, 6.9, 6.9);
    p.setPen(QPen(QBrush(vertical(QRectF(2, 2, 15, 15), rgb(0xdfe4ea), rgb(0x6f7884))), 1.9));
    p.drawEllipse(c, 6.9, 6.9);
    // Reflection.
    QPainterPath glint;
    glint.arcMoveTo(QRectF(c.x() - 4, c.y() - 4, 8, 8), 110);
    glint.arcTo(QRectF(c.x() - 4, c.y() - 4, 8, 8), 110, 60);
    p.setPen(QPen(withAlpha(Qt::white, 230), 1.3, Qt::SolidLine, Qt::RoundCap));
    // The empty brush set for the rim is still in force and keeps this arc from being filled.
    p.drawPath(glint);
}

// The spine edge lies on x = 16, the middle of the 32-unit image, so the mirrored page meets this
// one without a gap. The drop moves the whole page down.
QPainterPath leftPage(qreal drop)
{
    QPainterPath page;
    page.moveTo(16, 10.5 + drop);
    page.cubicTo(12, 7.8 + drop, 7, 6.8 + drop, 2.5, 7.5 + drop);
    page.lineTo(2.5, 24.5 + drop);
    page.cubicTo(7, 23.8 + drop, 12, 24.8 + drop, 16, 27.5 + drop);
    page.closeSubpath();
    return page;
}

QPainterPath mirrored(const QPainterPath &path)
{
    QTransform flip;
    flip.translate(32, 0);
    flip.scale(-1, 1);
    return flip.map(path);
}

void paintApp(QPainter &p)
{
    // Cover behind the pages.
    const QPainterPath cover = polygon({ QPointF(0.5, 9.5), QPointF(16, 12.5), QPointF(31.5, 9.5),
        QPointF(31.5, 27.5), QPointF(16, 30.5), QPointF(0.5, 27.5) });
    shaded(p, cover, rgb(0xc0503a), rgb(0x7a2418), rgb(0x4a140c));

    const QColor pageTop = rgb(0xfffdf7);
    const QColor pageBottom = rgb(0xeee3c9);
    const QColor pageEdge = rgb(0x8f7f62);
    // The stack of pages under the open pair.
    const qreal stackDrop = 1.6;
    shaded(p, leftPage(stackDrop), pageBottom, rgb(0xd9cba9), pageEdge, 0.8);
    shaded(p, mirrored(leftPage(stackDrop)), pageBottom, rgb(0xd9cba9), pageEdge, 0.8);
    shaded(p, leftPage(0), pageTop, pageBottom, pageEdge, 0.9);
    shaded(p, mirrored(leftPage(0)), pageTop, pageBottom, pageEdge, 0.9);
    p.setPen(QPen(withAlpha(rgb(0x6b5b40), 160), 0.8));
    p.drawLine(QPointF(16, 10.8), QPointF(16, 27.2));

    // Text on the left page.
    p.setPen(QPen(rgb(0xb3a383), 1.0, Qt::SolidLine, Qt::FlatCap));
    for (int i = 0; i < 5; ++i) {
        const qreal y = 11.5 + i * 2.8;
        p.drawLine(QPointF(5, y - 0.35), QPointF(i == 4 ? 10.5 : 13.5, y + 0.35));
    }

    // Forklift on the right page, forks to the right: a dark frame, mast and forks around an
    // orange body, as the trucks are painted.
    const QColor frame = rgb(0x262b33);
    QPainterPath guard = rect(18.9, 11.4, 5.6, 1.2);
    guard = guard.united(rect(18.9, 11.4, 1.1, 6.0));
    guard = guard.united(
        polygon({ QPointF(23.4, 11.8), QPointF(24.5, 11.8), QPointF(25.1, 17.0), QPointF(24.0, 17.0) }));
    QPainterPath mast = rect(25.0, 10.0, 1.6, 13.4);
    mast = mast.united(rect(26.6, 17.2, 0.9, 6.2));
    mast = mast.united(rect(26.6, 22.3, 2.8, 1.1));
    p.setPen(Qt::NoPen);
    p.setBrush(frame);
    p.drawPath(guard.united(mast));
    QPainterPath body = rect(17.6, 16.6, 7.6, 5.0, 0.6);
    body = body.united(rect(17.6, 15.4, 2.8, 3.0, 1.0));
    shaded(p, body, rgb(0xffb43a), rgb(0xd8730c), rgb(0x6b3405), 0.7);
    for (const QPointF wheel : { QPointF(19.8, 22.4), QPointF(23.4, 22.4) }) {
        p.setPen(Qt::NoPen);
        p.setBrush(frame);
        p.drawEllipse(wheel, 1.9, 1.9);
        p.setBrush(rgb(0xa7afb9));
        p.drawEllipse(wheel, 0.65, 0.65);
    }
}

// The design size belongs to its painter: mirroring about 24 or 32 units is written into the code,
// so a size cannot be changed here alone. main looks up app.png by name.
constexpr std::array kIcons {
    IconDef { u"contents.png", 32, paintContents },
    IconDef { u"search.png", 24, paintSearch },
    IconDef { u"reference.png", 24, paintReference },
    IconDef { u"help.png", 24, paintHelp },
    IconDef { u"back.png", 32, paintBack },
    IconDef { u"print.png", 16, paintPrint },
    IconDef { u"forward.png", 32, paintForward },
    IconDef { u"find.png", 24, paintFind },
    IconDef { u"app.png", 32, paintApp },
};

} // namespace

// The span points at a constant array that lives as long as the program, so callers may keep it.
std::span<const IconDef> allIcons()
{
    return kIcons;
}

QImage render(const IconDef &def, qreal scale, int oversample)
{
    const int size = qRound(def.size * scale);
    const int big = size * oversample;
    QImage canvas(big, big, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the painters cover only part of it.
    canvas.fill(Qt::transparent);
    {
        // The inner block ends the painter before the canvas is read.
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing);
        // With size 32, scale 1.5 and oversample 4 the canvas is 192 pixels wide and one unit
        // covers 6 of them.
        painter.scale(oversample * scale, oversample * scale);
        def.paint(painter);
    }

    // A plain box filter over premultiplied pixels: exact, and the same on every run.
    QImage out(size, size, QImage::Format_ARGB32_Premultiplied);
    const int samples = oversample * oversample;
    for (int y = 0; y < size; ++y) {
        auto *dst = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < size; ++x) {
            std::array<int, 4> sum {};
            for (int sy = 0; sy < oversample; ++sy) {
                const auto *src = reinterpret_cast<const QRgb *>(canvas.constScanLine(y * oversample + sy));
                for (int sx = 0; sx < oversample; ++sx) {
                    const QRgb px = src[x * oversample + sx];
                    sum[0] += qAlpha(px);
                    sum[1] += qRed(px);
                    sum[2] += qGreen(px);
                    sum[3] += qBlue(px);
                }
            }
            // Adding half the count rounds to nearest: with 16 samples a total of 7 gives 0, 8
            // gives 1 and 4080 gives 255.
            const auto avg = [samples](int total) { return (total + samples / 2) / samples; };
            // qRgba only packs the values. All four channels are rounded alike, so no colour
            // exceeds its alpha, as the premultiplied format requires.
            dst[x] = qRgba(avg(sum[1]), avg(sum[2]), avg(sum[3]), avg(sum[0]));
        }
    }
    // Conversion comes last: averaging unpremultiplied colours would let transparent pixels tint
    // the edges.
    return out.convertToFormat(QImage::Format_ARGB32);
}

} // namespace icons
