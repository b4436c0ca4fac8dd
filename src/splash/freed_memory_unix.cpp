// glibc's malloc_trim().
// Windows counterpart: freed_memory_win.cpp, with HeapCompact(GetProcessHeap(), 0); the CRT heap
// returns freed pages by itself, so an empty function would do as well.

#include "splash/freed_memory.h"

#include <malloc.h>

namespace handbook {

void returnFreedMemory()
{
    ::malloc_trim(0);
}

} // namespace handbook
