/*
 * Keeps stored skins in one fixed folder on Windows.
 */
#include "skin/skin_manager.h"

namespace handbook {

QString storedSkinFolder()
{
    return QStringLiteral("c:\\Skins");
}

} // namespace handbook
