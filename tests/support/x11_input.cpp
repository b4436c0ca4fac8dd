/*
 * Sends key and button events through XTest on the X connection Qt already holds, which is
 * borrowed here and so not closed. Each call looks the connection up afresh; without a
 * QGuiApplication or on another platform it is null, and key and click do nothing. Key names go
 * from keysym to key code, and a missing one changes the server's keyboard mapping, which is not
 * restored afterwards.
 */
#include "support/x11_input.h"

#include <QGuiApplication>

// Xlib's macros (None, KeyPress, Bool...) stay in this file.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace xinput {

namespace {

Display *display()
{
    const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

KeyCode keyCodeFor(Display *dpy, const QString &name)
{
    const KeySym sym = XStringToKeysym(name.toLatin1().constData());
    if (sym == NoSymbol)
        return 0;
    KeyCode code = XKeysymToKeycode(dpy, sym);
    if (code != 0)
        return code;
    // Not in the layout: give it a key code that has no symbol yet.
    int low = 0, high = 0;
    XDisplayKeycodes(dpy, &low, &high);
    int perCode = 0;
    KeySym *map = XGetKeyboardMapping(dpy, KeyCode(low), high - low + 1, &perCode);
    for (int c = high; c >= low && code == 0; --c) {
        bool empty = true;
        // The map holds perCode symbols per key code, starting at low: with low 8 and perCode 7,
        // code 10 owns entries 14 to 20.
        for (int i = 0; i < perCode; ++i)
            empty = empty && map[(c - low) * perCode + i] == NoSymbol;
        if (empty)
            code = KeyCode(c);
    }
    XFree(map);
    if (code != 0) {
        // The same symbol fills the plain and shifted columns, so a held Shift does not change it.
        KeySym syms[2] = { sym, sym };
        XChangeKeyboardMapping(dpy, code, 2, syms, 1);
        XSync(dpy, False);
    }
    return code;
}

} // namespace

bool available()
{
    Display *dpy = display();
    int event = 0, error = 0, major = 0, minor = 0;
    return dpy && XTestQueryExtension(dpy, &event, &error, &major, &minor);
}

void key(const QString &keysym, const QStringList &modifiers)
{
    Display *dpy = display();
    if (!dpy)
        return;
    QList<KeyCode> held;
    for (const QString &modifier : modifiers) {
        const KeyCode code = keyCodeFor(dpy, modifier);
        XTestFakeKeyEvent(dpy, code, True, CurrentTime);
        // Prepending makes the release order the reverse of the press order.
        held.prepend(code);
    }
    const KeyCode code = keyCodeFor(dpy, keysym);
    XTestFakeKeyEvent(dpy, code, True, CurrentTime);
    XTestFakeKeyEvent(dpy, code, False, CurrentTime);
    for (KeyCode modifier : held)
        XTestFakeKeyEvent(dpy, modifier, False, CurrentTime);
    // Waits until the server has processed the requests; Qt may still have to deliver the events.
    XSync(dpy, False);
}

void click(QPoint global, int button)
{
    Display *dpy = display();
    if (!dpy)
        return;
    XTestFakeMotionEvent(dpy, -1, global.x(), global.y(), CurrentTime);
    XTestFakeButtonEvent(dpy, unsigned(button), True, CurrentTime);
    XTestFakeButtonEvent(dpy, unsigned(button), False, CurrentTime);
    XSync(dpy, False);
}

} // namespace xinput
