#pragma once

#include "skin_format/skin.h"

#include <QPixmap>
#include <QProxyStyle>

#include <memory>

namespace handbook {

// The application's style while a skin is active. Controls of skinned windows are drawn by their
// section: the "skinSection" property a control (or the nearest of its parents) carries, else
// buttons as "BUTTON" and edit fields, lists and trees as "EDIT". Everything of windows the skin
// does not cover is drawn by the style the application had before, unchanged: the splash screen,
// and the toolkit's dialogs (the error box, the print dialog) and menus, which the window system
// frames. So every window wears the skin whole (its frame, plain surfaces under text) or not at all;
// a dialog framed by the window system over the wood would be neither.
class SkinStyle final : public QProxyStyle
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SkinStyle)
public:
    // The property naming a control's section; on a window, it marks the window as skinned.
    static constexpr const char *kSectionProperty = "skinSection";

    SkinStyle(std::shared_ptr<const Skin> skin, QStyle *base);

    const Skin &skin() const { return *m_skin; }

    // The section `widget` is drawn with, or nullptr when its window is not skinned.
    const SkinSection *sectionOf(const QWidget *widget) const;

    // The palette of a control drawn with `section`: background (the texture, when there is one),
    // text, edges, selection, and the disabled look.
    QPalette paletteFor(const SkinSection &section) const;

    void polish(QWidget *widget) override;
    using QProxyStyle::polish;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
        const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
        const QWidget *widget = nullptr) const override;

private:
    struct Pixmaps
    {
        QPixmap texture, normal, hover, pressed, focused, disabled;
    };

    const SkinStateLook &stateLook(const SkinSection &section, const QStyleOption *option) const;
    const QPixmap &statePixmap(const SkinSection &section, const QStyleOption *option) const;
    QBrush background(const SkinSection &section) const;
    void drawButtonPanel(const SkinSection &section, const QStyleOption *option, QPainter *painter) const;
    void drawEditFrame(
        const SkinSection &section, const QStyleOption *option, QPainter *painter, bool fill) const;
    void drawBevel(const SkinSection &section, const QRect &rect, bool raised, QPainter *painter) const;

    std::shared_ptr<const Skin> m_skin;
    QHash<QString, Pixmaps> m_pixmaps;
};

} // namespace handbook
