// Fonts on Linux: the Windows fonts the window definitions name are missing, and fontconfig's
// metric-compatible fonts take their place.
// Windows counterpart: fonts_win.cpp, an empty installFontSubstitutes(): "MS Sans Serif" and
// "Times New Roman" come with Windows.

#include "app/fonts.h"

#include <QFont>
#include <QStringList>

namespace handbook {

void installFontSubstitutes()
{
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
        { QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans Condensed"),
            QStringLiteral("DejaVu Sans") });
    QFont::insertSubstitutions(QStringLiteral("Times New Roman"),
        { QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif") });
}

} // namespace handbook
