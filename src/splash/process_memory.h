#pragma once

#include <QtGlobal>

namespace handbook {

// Caps the memory another process of the program's own (the player's renderer) may take, as
// the system counts it for data: once it is reached, the process's allocations fail, and the
// process gives up or ends. Returns false when the system refuses.
bool capProcessMemory(qint64 pid, qint64 bytes);

} // namespace handbook
