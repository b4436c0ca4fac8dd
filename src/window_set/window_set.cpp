/*
 * Defines the three window pointers, null until start-up assigns them.
 */
#include "window_set/window_set.h"

TForm1 *Form1 = nullptr;
TLogo *Logo = nullptr;
TForm3 *Form3 = nullptr;
