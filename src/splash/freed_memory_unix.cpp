#include "splash/freed_memory.h"

#include <malloc.h>

namespace handbook {

void returnFreedMemory()
{
    ::malloc_trim(0);
}

} // namespace handbook
