#pragma once

#include <QStringList>

#include <cstdio>

namespace handbook {

// Where the tool writes: findings and summaries to `out`, usage errors to `err`. Progress lines
// go to `out` only when it is a terminal.
struct ToolOutput
{
    std::FILE *out = stdout;
    std::FILE *err = stderr;
    bool terminal = false;
};

// Exit statuses: nothing wrong, something wrong, the folder (or the command line) unusable.
inline constexpr int kExitClean = 0;
inline constexpr int kExitFindings = 1;
inline constexpr int kExitUnusable = 2;

// Runs "handbook-content <command> [FOLDER] [options]"; `arguments` include the program name.
int runContentTool(const QStringList &arguments, const ToolOutput &output);

} // namespace handbook
