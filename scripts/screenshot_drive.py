#!/usr/bin/python3
"""Readies the main window for the README's picture, through the accessibility bus (so that it
finds the controls wherever the skin's frame puts them): both panes shown, a word searched for,
a topic opened by a click on its row. Prints the window's frame as X Y WIDTH HEIGHT.

  screenshot_drive.py PID
"""

import subprocess
import sys
import time

import pyatspi

CAPTION = 'Электронный справочник "Самбрен"'


def wait_for(find, seconds=60.0, what="the main window"):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = find()
        if found:
            return found
        time.sleep(0.2)
    sys.exit(f"screenshot: waited in vain for {what}")


def walk(acc):
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is not None:
            yield child
            if child.name not in ("Страница справочника",):
                yield from walk(child)


def main(pid):
    desktop = pyatspi.Registry.getDesktop(0)

    def window():
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is None or app.get_process_id() != pid:
                continue
            for j in range(app.childCount):
                w = app.getChildAtIndex(j)
                # The splash screen carries the same caption and comes first: the main window is
                # the one with the toolbar.
                if w is not None and w.name == CAPTION and pyatspi.STATE_SHOWING in w.getState().getStates() \
                        and any(a.name == "Содержание" and a.getRole() == pyatspi.ROLE_PUSH_BUTTON for a in walk(w)):
                    return w
        return None

    win = wait_for(window)

    # The window counts as showing from the start, while the splash screen still holds it back;
    # it is on screen once the X server has mapped it.
    # The splash screen's X window has the same name: the main window is the mapped one of its size.
    def mapped():
        size = win.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", CAPTION],
                               capture_output=True, text=True, timeout=10)
        for wid in found.stdout.split():
            info = subprocess.run(["xwininfo", "-id", wid], capture_output=True, text=True, timeout=10)
            if "Map State: IsViewable" in info.stdout and f"Width: {size.width}" in info.stdout \
                    and f"Height: {size.height}" in info.stdout:
                return True
        return False

    wait_for(mapped, 60, "the main window on screen")

    def named(name, role):
        # The controls on screen now, walked afresh each time.
        return [a for a in walk(win) if a.name == name and a.getRole() == role
                and pyatspi.STATE_SHOWING in a.getState().getStates()]

    def extents(acc):
        return acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)

    def press(acc):
        acc.queryAction().doAction(0)
        time.sleep(0.5)

    for name in ("Содержание", "Поиск"):
        press(named(name, pyatspi.ROLE_PUSH_BUTTON)[0])  # the toolbar's: the panes are hidden
    field = wait_for(lambda: named("Введите слово для поиска", pyatspi.ROLE_TEXT), 10, "the search field")[0]
    field.queryEditableText().setTextContents("насос")
    press(max(named("Поиск", pyatspi.ROLE_PUSH_BUTTON), key=lambda b: extents(b).width))
    results = named("Результат поиска", pyatspi.ROLE_LIST)[0]
    wait_for(lambda: any(a.getRole() == pyatspi.ROLE_LIST_ITEM for a in walk(results)), 10, "results")
    # A real click on a topic row: the tree opens pages on mouse clicks.
    tree = named("Содержание", pyatspi.ROLE_TREE)[0]
    row = [a for a in walk(tree) if a.name == "1.3.1 Электрическая цепь постоянного тока "][0]
    box = extents(row)
    subprocess.run(["xdotool", "mousemove", str(box.x + 20), str(box.y + box.height // 2), "click", "1",
                    "mousemove", "0", "0"], check=True, timeout=10)
    time.sleep(3)  # the page renders
    frame = extents(win)
    print(frame.x, frame.y, frame.width, frame.height)


if __name__ == "__main__":
    main(int(sys.argv[1]))
