#pragma once

#include <QStringView>

namespace handbook {

// The content files the windows open by name, relative to the working directory. The topic
// pages come from the contents' page map and the search's index numbering; the help topics from
// the help contents.
inline constexpr QStringView kStartPage = u"\\teoria\\INDEX.HTML";
inline constexpr QStringView kReferencePage = u"\\teoria\\00.mht";
inline constexpr QStringView kHelpStartPage = u"\\Spravka\\Index.mht";

} // namespace handbook
