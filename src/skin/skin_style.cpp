/*
 * Draws widgets with a skin's colours and pictures, as a proxy over an ordinary style. Each
 * drawing call first asks sectionOf() which skin section the widget belongs to; a null answer
 * means the window is not skinned, and the base style draws it. Otherwise stateLook() picks the
 * look for the option's state, and the helpers paint from it or from pixmaps prepared in the
 * constructor. Elements not handled here fall through to the base style, which takes its colours
 * from the palettes that paletteFor() builds.
 */
#include "skin/skin_style.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyleOption>
#include <QTextEdit>
#include <qdrawutil.h>

namespace handbook {

namespace {

const QString kPanelSection = QStringLiteral("PANEL");
const QString kPanelLowSection = QStringLiteral("PANEL_LOW");
const QString kButtonSection = QStringLiteral("BUTTON");
const QString kEditSection = QStringLiteral("EDIT");
const QString kSplitterSection = QStringLiteral("SPLITTER");
const QString kFrameSection = QStringLiteral("FRAME");

// Decides the section only for widgets that carry no section name of their own, so combo boxes,
// spin boxes and lists look like text fields by default.
bool isEditLike(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractItemView *>(w)
        || qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QComboBox *>(w)
        || qobject_cast<const QTextEdit *>(w) || qobject_cast<const QPlainTextEdit *>(w);
}

// A missing picture stays a null pixmap, which the drawing code takes as the sign to use plain
// colour.
QPixmap pixmap(const QImage &image)
{
    return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}

} // namespace

SkinStyle::SkinStyle(std::shared_ptr<const Skin> skin, QStyle *base)
    : QProxyStyle(base)
    , m_skin(std::move(skin))
{
    // Images are converted once here rather than at each paint. The entries are stored under the
    // section's key but looked up by SkinSection::name, so the two must be equal.
    for (auto it = m_skin->sections.cbegin(); it != m_skin->sections.cend(); ++it) {
        const SkinSection &s = it.value();
        m_pixmaps.insert(it.key(),
            Pixmaps { pixmap(s.texture), pixmap(s.normal.image), pixmap(s.hover.image),
                pixmap(s.pressed.image), pixmap(s.focused.image), pixmap(s.disabled.image) });
    }
}

// Walks from the widget up to its window and returns the first section the skin really has. A name
// set on a widget goes before its kind, and a name unknown to the skin passes the question to the
// parent. A line edit without a name on a PANEL_LOW panel gets EDIT, or PANEL_LOW if the skin has
// no EDIT. PANEL is the answer when nothing on the way matches.
const SkinSection *SkinStyle::sectionOf(const QWidget *widget) const
{
    // SkinManager::skinWindow() sets this property on the window, so its absence means the window
    // has not been skinned.
    if (!widget || !widget->window()->property(kSectionProperty).isValid())
        return nullptr;
    // The walk ends at the window itself, so a dialog takes nothing from the window that owns it.
    for (const QWidget *w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        const QVariant named = w->property(kSectionProperty);
        QString name = named.isValid() ? named.toString() : QString();
        if (name.isEmpty()) {
            if (qobject_cast<const QAbstractButton *>(w))
                name = kButtonSection;
            else if (isEditLike(w))
                name = kEditSection;
        }
        if (!name.isEmpty()) {
            const auto it = m_skin->sections.constFind(name);
            if (it != m_skin->sections.constEnd())
                return &it.value();
        }
    }
    return &m_skin->section(kPanelSection);
}

QBrush SkinStyle::background(const SkinSection &section) const
{
    const QPixmap &texture = m_pixmaps.value(section.name).texture;
    return texture.isNull() ? QBrush(section.normal.color) : QBrush(section.normal.color, texture);
}

// Starts from the base style's standard palette, so a role not set here keeps a usable value.
// Active and Inactive get the same colours, and a window therefore looks the same when it loses
// the focus. Only the Window role can carry the texture.
QPalette SkinStyle::paletteFor(const SkinSection &s) const
{
    QPalette p = baseStyle()->standardPalette();
    const QBrush bg = background(s);
    for (QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive }) {
        p.setBrush(group, QPalette::Window, bg);
        p.setColor(group, QPalette::WindowText, s.normal.textColor);
        p.setColor(group, QPalette::Base, s.normal.color);
        p.setColor(group, QPalette::AlternateBase, s.hover.color);
        p.setColor(group, QPalette::Text, s.normal.textColor);
        p.setColor(group, QPalette::Button, s.normal.color);
        p.setColor(group, QPalette::ButtonText, s.normal.textColor);
        p.setColor(group, QPalette::BrightText, s.lightColor);
        p.setColor(group, QPalette::Light, s.lightColor);
        p.setColor(group, QPalette::Midlight, s.lightColor);
        p.setColor(group, QPalette::Mid, s.shadowColor);
        p.setColor(group, QPalette::Dark, s.shadowColor);
        p.setColor(group, QPalette::Shadow, s.normal.borderColor);
        p.setColor(group, QPalette::Highlight, s.selectionColor);
        p.setColor(group, QPalette::HighlightedText, s.selectionTextColor);
        QColor placeholder = s.normal.textColor;
        // 128 of 255 makes the placeholder about half as strong as the text itself.
        placeholder.setAlpha(128);
        p.setColor(group, QPalette::PlaceholderText, placeholder);
    }
    const QPalette::ColorGroup off = QPalette::Disabled;
    p.setBrush(off, QPalette::Window, bg);
    for (QPalette::ColorRole role : { QPalette::Base, QPalette::Button })
        p.setColor(off, role, s.disabled.color);
    for (QPalette::ColorRole role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        p.setColor(off, role, s.disabled.textColor);
    p.setColor(off, QPalette::Highlight, s.shadowColor);
    p.setColor(off, QPalette::HighlightedText, s.disabled.textColor);
    return p;
}

void SkinStyle::polish(QWidget *widget)
{
    QProxyStyle::polish(widget);
    if (const SkinSection *section = sectionOf(widget); section && section->name == kEditSection) {
        // Without this attribute Qt does not repaint the widget when the mouse enters or leaves,
        // and the hover border would not follow it. In an item view the viewport is the widget
        // under the mouse, so it needs the attribute too.
        widget->setAttribute(Qt::WA_Hover);
        if (auto *view = qobject_cast<QAbstractItemView *>(widget))
            view->viewport()->setAttribute(Qt::WA_Hover);
    }
}

// The order of the tests is the priority: a checked button under the mouse has both State_On and
// State_MouseOver and gets the pressed look. The result refers to a member of the section, not to
// a copy, because statePixmap() compares its address.
const SkinStateLook &SkinStyle::stateLook(const SkinSection &s, const QStyleOption *option) const
{
    const QStyle::State state = option->state;
    if (!(state & State_Enabled))
        return s.disabled;
    if (state & (State_Sunken | State_On))
        return s.pressed;
    if (state & State_MouseOver)
        return s.hover;
    if ((state & State_HasFocus) && (state & State_KeyboardFocusChange))
        return s.focused;
    return s.normal;
}

// Precondition: the section's name is a key of m_pixmaps. Looks are told apart by address, so two
// states with equal colours still get their own pictures. A state without a picture borrows the
// normal one, and the result is null only if that is missing as well.
const QPixmap &SkinStyle::statePixmap(const SkinSection &s, const QStyleOption *option) const
{
    const Pixmaps &set = *m_pixmaps.constFind(s.name);
    const SkinStateLook &look = stateLook(s, option);
    const QPixmap *chosen = &set.normal;
    if (&look == &s.disabled)
        chosen = &set.disabled;
    else if (&look == &s.pressed)
        chosen = &set.pressed;
    else if (&look == &s.hover)
        chosen = &set.hover;
    else if (&look == &s.focused)
        chosen = &set.focused;
    return chosen->isNull() ? set.normal : *chosen;
}

// The bottom and right lines are drawn last, so the two corners they share with the top and left
// lines take their colour. Swapping the two colours is what makes the edge look sunken.
void SkinStyle::drawBevel(const SkinSection &s, const QRect &r, bool raised, QPainter *p) const
{
    const QColor top = raised ? s.lightColor : s.shadowColor;
    const QColor bottom = raised ? s.shadowColor : s.lightColor;
    p->save();
    p->setPen(top);
    p->drawLine(r.topLeft(), r.topRight());
    p->drawLine(r.topLeft(), r.bottomLeft());
    p->setPen(bottom);
    p->drawLine(r.bottomLeft(), r.bottomRight());
    p->drawLine(r.topRight(), r.bottomRight());
    p->restore();
}

void SkinStyle::drawButtonPanel(const SkinSection &s, const QStyleOption *option, QPainter *p) const
{
    const SkinStateLook &look = stateLook(s, option);
    const QPixmap &image = statePixmap(s, option);
    const QRect r = option->rect;
    if (!image.isNull()) {
        // The slices are the margins kept unscaled at the edges, so the corners are not distorted
        // when the button is larger than its picture.
        qDrawBorderPixmap(p, r, s.slices, image);
    } else {
        p->fillRect(r.adjusted(1, 1, -1, -1), look.color);
        drawBevel(s, r.adjusted(1, 1, -2, -2), !(option->state & (State_Sunken | State_On)), p);
        p->save();
        p->setPen(look.borderColor);
        p->drawRect(r.adjusted(0, 0, -1, -1));
        p->restore();
    }
    // Tested apart from stateLook(), where pressed and hover hide the focus: the ring thus stays
    // visible on a focused button in those states. Its 2-pixel pen is centred 3 pixels inside the
    // edge and covers the band from 2 to 4.
    if ((option->state & State_HasFocus) && (option->state & State_KeyboardFocusChange)) {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(QPen(s.focusColor, 2));
        p->setBrush(Qt::NoBrush);
        p->drawRoundedRect(QRectF(r).adjusted(3, 3, -3, -3), 2, 2);
        p->restore();
    }
}

// With fill the background comes from the option's palette, which already reflects the widget's
// own palette and its enabled state; without it only the border is drawn, leaving the contents
// untouched. Unlike a button, a field shows its focus however it was given, by mouse or keyboard.
void SkinStyle::drawEditFrame(const SkinSection &s, const QStyleOption *option, QPainter *p, bool fill) const
{
    const QRect r = option->rect;
    p->save();
    if (fill)
        p->fillRect(r, option->palette.brush(QPalette::Base));
    const bool focused = option->state & State_HasFocus;
    QColor border = s.normal.borderColor;
    if (!(option->state & State_Enabled))
        border = s.disabled.borderColor;
    else if (focused)
        border = s.focusColor;
    else if (option->state & State_MouseOver)
        border = s.hover.borderColor;
    p->setPen(border);
    p->setBrush(Qt::NoBrush);
    // drawRect() with a 1-pixel pen covers one pixel more than the rectangle's size, hence the -1:
    // a field 100 wide is outlined from pixel 0 to pixel 99. The second outline, for focus, runs
    // from 1 to 98 and makes the border 2 pixels thick.
    p->drawRect(r.adjusted(0, 0, -1, -1));
    if (focused && (option->state & State_Enabled))
        p->drawRect(r.adjusted(1, 1, -2, -2));
    p->restore();
}

void SkinStyle::drawPrimitive(
    PrimitiveElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    const SkinSection *s = sectionOf(widget);
    if (!s) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    switch (element) {
    case PE_PanelButtonCommand:
    case PE_PanelButtonBevel:
    case PE_PanelButtonTool:
        if (element == PE_PanelButtonTool && !(option->state & (State_MouseOver | State_Sunken | State_On)))
            return; // a tool button shows its face only when used
        // A widget of another section, such as a combo box under EDIT, may also ask for a button
        // face, which then comes from BUTTON.
        drawButtonPanel(s->name == kButtonSection ? *s : m_skin->section(kButtonSection), option, painter);
        return;
    case PE_FrameDefaultButton:
        return;
    case PE_FrameFocusRect:
        painter->save();
        painter->setPen(QPen(s->focusColor, 1, Qt::DotLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        painter->restore();
        return;
    case PE_PanelLineEdit:
        drawEditFrame(*s, option, painter, true);
        return;
    case PE_FrameLineEdit:
        drawEditFrame(*s, option, painter, false);
        return;
    case PE_PanelItemViewItem:
        // Only an enabled, unselected row under the mouse is painted here; the others go to the
        // base style, so the selection colour is not covered by the hover colour.
        if ((option->state & State_MouseOver) && !(option->state & State_Selected)
            && (option->state & State_Enabled)) {
            painter->fillRect(option->rect, s->hover.color);
            return;
        }
        break;
    case PE_Widget:
        painter->fillRect(option->rect, background(*s));
        if (s->name == kSplitterSection) {
            // A grip of five dimples down the middle.
            const QRect r = option->rect;
            const int x = r.center().x() - 1;
            for (int i = -2; i <= 2; ++i) {
                // The dimples are 6 pixels apart around the centre: in a handle 100 high the
                // centre is 49, and they start at 37, 43, 49, 55 and 61.
                const int y = r.center().y() + i * 6;
                painter->fillRect(x, y, 2, 2, s->shadowColor);
                painter->fillRect(x + 1, y + 1, 1, 1, s->lightColor);
            }
        }
        return;
    default:
        break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void SkinStyle::drawControl(
    ControlElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    const SkinSection *s = sectionOf(widget);
    if (s && element == CE_ShapedFrame) {
        if (s->name == kEditSection) {
            drawEditFrame(*s, option, painter, false);
            return;
        }
        // Only a panel itself has the raised or sunken edge, not the labels and frames on it.
        if ((s->name == kPanelSection || s->name == kPanelLowSection)
            && widget->property(kSectionProperty).isValid()) {
            drawBevel(*s, option->rect.adjusted(0, 0, -1, -1), s->name == kPanelSection, painter);
            return;
        }
    }
    // The state test must match the one for PE_PanelButtonTool in drawPrimitive(), or the text
    // would take the face's colour where no face is drawn.
    if (s && element == CE_ToolButtonLabel && (option->state & (State_MouseOver | State_Sunken | State_On))) {
        // Over the button face a tool button shows (hovered, pressed, checked), its text takes the
        // face's colour rather than that of the surface the button stands on.
        if (const auto *tool = qstyleoption_cast<const QStyleOptionToolButton *>(option)) {
            // The option is const and belongs to the caller, so the colour is changed in a copy.
            QStyleOptionToolButton copy = *tool;
            copy.palette.setColor(
                QPalette::ButtonText, stateLook(m_skin->section(kButtonSection), option).textColor);
            QProxyStyle::drawControl(element, &copy, painter, widget);
            return;
        }
    }
    if (s && element == CE_PushButtonLabel) {
        if (const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option)) {
            QStyleOptionButton copy = *button;
            const SkinSection &b = s->name == kButtonSection ? *s : m_skin->section(kButtonSection);
            // A palette has no group for hover or pressed, so the text colour for the current
            // state is put in here, just before the base style draws the label.
            copy.palette.setColor(QPalette::ButtonText, stateLook(b, option).textColor);
            QProxyStyle::drawControl(element, &copy, painter, widget);
            return;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

} // namespace handbook
