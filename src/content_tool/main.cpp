// handbook-content: checks a handbook's content folder the way the program reads it, and builds
// its search index files.
#include "content_tool/commands.h"

#include <QCoreApplication>

#include <unistd.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    handbook::ToolOutput output;
    output.terminal = ::isatty(STDOUT_FILENO) == 1;
    return handbook::runContentTool(QCoreApplication::arguments(), output);
}
