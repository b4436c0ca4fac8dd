#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QMargins>
#include <QString>
#include <QStringList>

namespace handbook {

// How one state of a control looks; a colour that the skin leaves out is taken from the
// section's normal look.
struct SkinStateLook
{
    QColor color;
    QColor textColor;
    QColor borderColor;
    QImage image; // nine-slice, cut by the section's slices; null when the skin gives none
};

// One visual class of a skin ("PANEL", "BUTTON", "EDIT", ...): everything a control drawn with
// that section needs, read and checked whole before anything is drawn with it.
struct SkinSection
{
    QString name;

    SkinStateLook normal;
    SkinStateLook hover;
    SkinStateLook pressed;
    SkinStateLook focused;
    SkinStateLook disabled;

    QColor lightColor; // the lit edge of a raised surface
    QColor shadowColor; // the shaded edge
    QColor focusColor; // the keyboard focus ring
    QColor selectionColor;
    QColor selectionTextColor;

    QImage texture; // tiled under the whole surface; null when the skin gives none
    QMargins slices; // how the nine-slice images are cut: left, top, right, bottom

    // The window frame's own settings ("FRAME" only).
    int captionHeight = 24;
    int borderWidth = 4;
    QColor inactiveTextColor;
    QColor buttonColor;
    QColor buttonHoverColor;
    QColor buttonPressedColor;
    QColor buttonGlyphColor;
    QColor closeHoverColor;
};

// A whole skin, as its loader read it.
struct Skin
{
    // The sections every skin must have, in the order "Options.dat" documents them.
    static const QStringList &requiredSections();

    QString name;
    QString source; // the packed file or folder it came from
    QHash<QString, SkinSection> sections;

    // Precondition: `name` is one of requiredSections().
    const SkinSection &section(const QString &name) const { return sections.find(name).value(); }
};

} // namespace handbook
