// Windows counterpart: terminal_win.cpp, with _isatty(_fileno(stdout)) from <io.h>.

#include "content_tool/terminal.h"

#include <unistd.h>

namespace handbook {

bool standardOutputIsTerminal()
{
    return ::isatty(STDOUT_FILENO) == 1;
}

} // namespace handbook
