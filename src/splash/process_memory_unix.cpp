// prlimit() of RLIMIT_DATA, which counts a process's private writable memory: its heaps, the
// script engine's heap and the WebAssembly memory as pages are made writable, but not the
// address space reserved ahead (the script engine reserves many gigabytes it never uses).
// Windows counterpart: process_memory_win.cpp, with a job object of its own for the process:
// CreateJobObjectW(), SetInformationJobObject() with JOB_OBJECT_LIMIT_PROCESS_MEMORY, and
// AssignProcessToJobObject() on OpenProcess(PROCESS_SET_QUOTA | PROCESS_TERMINATE).

#include "splash/process_memory.h"

#include <sys/resource.h>

namespace handbook {

bool capProcessMemory(qint64 pid, qint64 bytes)
{
    if (pid <= 0 || bytes <= 0)
        return false;
    const struct rlimit cap
    {
        rlim_t(bytes), rlim_t(bytes)
    };
    return ::prlimit(pid_t(pid), RLIMIT_DATA, &cap, nullptr) == 0;
}

} // namespace handbook
