#pragma once

#include <QString>

namespace handbook {

enum class ReasonLanguage { Russian, English };

// The reason for a system error number (errno) as the reader of the message reads it: Russian
// for the program's windows, English for the content tool's --lang en. The same words whatever
// the machine's locale, and for each reason the program's readers produce; any other number is
// named by its value.
QString systemReason(int error, ReasonLanguage language = ReasonLanguage::Russian);

} // namespace handbook
