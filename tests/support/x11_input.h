#pragma once

// Real input events for window tests: key presses and mouse clicks made by the X server itself
// (XTest), so they reach the program the way a user's do: through the server, the window
// system plugin and Qt's event delivery, to whichever control the server and Qt pick.
// Needs the xcb platform (a DISPLAY test).

#include <QPoint>
#include <QStringList>

namespace xinput {

// Whether the application runs on an X server that offers XTest.
bool available();

// Presses the modifier keys in order, clicks the key, releases the modifiers. Keys are X keysym
// names: "a", "Return", "Escape", "Tab", "Left", "F5", "Shift_L", "Alt_L", "Control_L",
// "Cyrillic_ya" (a key the server's layout lacks is mapped onto a spare key code first).
void key(const QString &keysym, const QStringList &modifiers = {});

// Moves the pointer to a global position and clicks a button there (1 left, 3 right).
void click(QPoint global, int button = 1);

} // namespace xinput
