#pragma once

namespace handbook {

// Whether the tool's standard output is a terminal (a person reads it) rather than a file or pipe.
bool standardOutputIsTerminal();

} // namespace handbook
