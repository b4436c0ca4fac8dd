#include "splash/close_keys.h"

#include <QKeyEvent>

namespace handbook {

bool typesCharacter(const QKeyEvent &event)
{
    // Alt with a key is a menu shortcut and types nothing. (AltGr reports no Alt modifier: it
    // types the third level of a layout.)
    if (event.modifiers() & (Qt::AltModifier | Qt::MetaModifier))
        return false;
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Backspace:
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: // Tab moves the focus
    case Qt::Key_Delete: // the platform reports a DEL character, but Delete types nothing
        return false;
    default:
        break;
    }
    return !event.text().isEmpty();
}

} // namespace handbook
