// handbook-content: checks a handbook's content folder the way the program reads it, and builds
// its search index files.
#include "content_tool/commands.h"
#include "content_tool/terminal.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    handbook::ToolOutput output;
    output.terminal = handbook::standardOutputIsTerminal();
    return handbook::runContentTool(QCoreApplication::arguments(), output);
}
