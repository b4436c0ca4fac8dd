#include "skin/skin_manager.h"

namespace handbook {

// Windows builds store "c:\Skins" (stored_skin_folder_windows.cpp); here the folder is chosen when
// the program is built.
QString storedSkinFolder()
{
    return QStringLiteral(HANDBOOK_STORED_SKIN_FOLDER);
}

} // namespace handbook
