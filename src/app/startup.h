#pragma once

namespace handbook {

// The program's entry: creates the three windows in order and runs the event loop until the
// main window closes. Arguments are handed to the toolkit only (its own platform flags).
int runHandbook(int argc, char **argv);

} // namespace handbook
