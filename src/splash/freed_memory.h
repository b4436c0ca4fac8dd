#pragma once

namespace handbook {

// Hands the heap pages that the process has freed back to the system. Called once after the
// movie player is torn down, whose engine objects leave megabytes of freed heap behind that
// the allocator would otherwise keep for the rest of the run.
void returnFreedMemory();

} // namespace handbook
