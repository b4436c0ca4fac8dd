#pragma once

// The program's three windows, each reached through one program-wide reference. Start-up
// fills them in, in this order, and they live until the program ends.
class TForm1;
class TLogo;
class TForm3;

extern TForm1 *Form1; // the main window; closing it ends the program
extern TLogo *Logo; // the splash screen, shown once, modally
extern TForm3 *Form3; // the help window, shown on request
