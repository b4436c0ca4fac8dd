#pragma once

#include <functional>

class QWidget;

namespace handbook {

// The program's entry: creates the three windows in order and runs the event loop until the
// main window closes. Arguments are handed to the toolkit only (its own platform flags).
int runHandbook(int argc, char **argv);

// Readies the process as the program starts, before the application object exists: the web
// engine's switches and schemes, the engine's log, and where the graphics libraries keep their
// caches. runHandbook calls it.
void prepareProcess();

// Creates the main window, the splash screen and the help window, in that order, filling in the
// program-wide references; `created` sees each window as soon as it exists.
void createWindowSet(const std::function<void(QWidget *)> &created = {});

// createWindowSet as the program starts: the splash screen is put on screen, modal, as soon as it
// exists, and painted before the help window is made; the help window's page is held back until
// the splash screen's movie is on screen, or the splash screen has gone.
void startWindowSet(const std::function<void(QWidget *)> &created = {});

// Releases the three windows, the reverse of createWindowSet.
void releaseWindowSet();

} // namespace handbook
