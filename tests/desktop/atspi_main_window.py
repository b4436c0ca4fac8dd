#!/usr/bin/python3
"""The main window as a screen reader sees it, read over AT-SPI with pyatspi.

  atspi_main_window.py PROGRAM CONTENT_FOLDER

Starts the program in the content folder, with Qt's accessibility bridge on, and checks:
every window listed is a frame or a dialog on screen, named by its caption, and nothing else is
listed (no hidden window, no offscreen one of the web engine); every control exposes its name;
the contents tree and the result list expose their rows; the hidden list of page paths shows
nothing to assistive technology.
"""

import os
import subprocess
import sys
import time
import unittest

import pyatspi

PROGRAM, CONTENT = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
del sys.argv[1:3]
CAPTION = 'Электронный справочник "Самбрен"'
WORD = "насос"


def wait_for(what, find, seconds=60.0, poke=None):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = find()
        if found:
            return found
        if poke:
            poke()
        time.sleep(0.2)
    raise AssertionError(f"timed out waiting for {what}")


def states(acc):
    return acc.getState().getStates()


def showing(acc):
    return pyatspi.STATE_SHOWING in states(acc)


def walk(acc, skip=lambda a: False, depth=0):
    """Every descendant of acc, depth first, not entering the subtrees `skip` accepts."""
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is None:
            continue
        yield child
        if depth < 40 and not skip(child):
            yield from walk(child, skip, depth + 1)


def windows(app):
    """The application's top-level windows as a screen reader lists them: (role, name, showing)."""
    listed = []
    for i in range(app.childCount):
        w = app.getChildAtIndex(i)
        if w is not None:
            listed.append((w.getRoleName(), w.name, showing(w)))
    return listed


def expected_titles(word):
    """The first line of every index file holding the word, in file order 0..35."""
    titles = []
    for n in range(36):
        with open(os.path.join(CONTENT, "poisk", f"{n}.txt"), "rb") as f:
            text = f.read().decode("cp1251")
        if word in text:
            titles.append(text.splitlines()[0] if text else "")
    return titles


class MainWindowOverAtSpi(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        try:
            cls.start()
        except BaseException:
            cls.tearDownClass()  # a program left running would hold the test until its time-out
            raise

    @classmethod
    def start(cls):
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
        env.pop("QT_QPA_PLATFORM", None)
        cls.process = subprocess.Popen([PROGRAM], cwd=CONTENT, env=env)
        desktop = pyatspi.Registry.getDesktop(0)

        def app():
            for i in range(desktop.childCount):
                a = desktop.getChildAtIndex(i)
                if a is not None and a.get_process_id() == cls.process.pid:
                    return a
            return None

        cls.app = wait_for("the program on the accessibility bus", app)
        # The splash screen comes first, alone.
        cls.splash_windows = wait_for("the splash screen", lambda: windows(cls.app), 60)

        def main_window():
            for i in range(cls.app.childCount):
                w = cls.app.getChildAtIndex(i)
                if w is not None and w.name == CAPTION and w.getRole() == pyatspi.ROLE_FRAME and showing(w):
                    return w
            return None

        # The splash screen closes on any key; its timer closes it anyway.
        def press_enter():
            pyatspi.Registry.generateKeyboardEvent(0xFF0D, None, pyatspi.KEY_SYM)

        cls.window = wait_for("the main window", main_window, 60, press_enter)

        # It counts as showing while the splash screen still holds it back; it is on screen once
        # the X server has mapped it. The splash screen's native window carries the same name
        # (the program's, for a window without a caption) and may come first: the main window is
        # the one of the normal window type, the splash screen a dialog.
        def run(*command):
            return subprocess.run(command, capture_output=True, text=True, timeout=10).stdout

        def mapped():
            for line in run("xwininfo", "-root", "-tree").splitlines():
                words = line.split()
                if not words or f'"{CAPTION}"' not in line:
                    continue
                normal = "_NET_WM_WINDOW_TYPE_NORMAL" in run("xprop", "-id", words[0], "_NET_WM_WINDOW_TYPE")
                if normal and "Map State: IsViewable" in run("xwininfo", "-id", words[0]):
                    return True
            return False

        wait_for("the main window on screen", mapped, 60, press_enter)
        cls.viewer = cls.find_named("Страница справочника")

    @classmethod
    def tearDownClass(cls):
        cls.process.terminate()
        try:
            cls.process.wait(20)
        except subprocess.TimeoutExpired:
            cls.process.kill()

    @classmethod
    def outside_pages(cls, acc):
        # The page's own document tree comes from the web engine; it is not ours to read here.
        return acc.name in ("Страница справочника", "Страница справки")

    @classmethod
    def controls(cls):
        return list(walk(cls.window, cls.outside_pages))

    @classmethod
    def find_named(cls, name, role=None):
        found = [a for a in walk(cls.window, cls.outside_pages)
                 if a.name == name and (role is None or a.getRole() == role)]
        if not found:
            raise AssertionError(f"no control named {name!r}")
        return found

    @classmethod
    def press(cls, button):
        action = button.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        action.doAction(names.index("Press") if "Press" in names else 0)

    def test_0_windows_are_named_frames_and_dialogs_on_screen(self):
        self.assertEqual(self.splash_windows, [("dialog", CAPTION, True)])
        # Once the splash screen has closed, the main window alone: the closed splash screen,
        # the help window not yet opened and the web engine's offscreen windows are not listed.
        def main_window_alone():
            listed = windows(self.app)
            return listed if len(listed) == 1 else None

        self.assertEqual(wait_for("the splash screen gone", main_window_alone, 10), [("frame", CAPTION, True)])

    def test_1_toolbar_buttons_and_pane_controls_have_names(self):
        toolbar = {"Содержание": 1, "Поиск": 2, "Справка": 2, "Назад": 1, "Печать": 1, "Вперед": 1}
        buttons = [a.name for a in self.controls() if a.getRole() == pyatspi.ROLE_PUSH_BUTTON]
        for name, count in toolbar.items():
            self.assertGreaterEqual(buttons.count(name), count, f"buttons named {name!r}: {buttons}")
        self.assertEqual(self.find_named("Введите слово для поиска")[0].getRole(), pyatspi.ROLE_TEXT)
        self.assertEqual(self.find_named("Результат поиска", pyatspi.ROLE_LIST)[0].getRole(), pyatspi.ROLE_LIST)
        self.assertTrue(self.find_named("Содержание", pyatspi.ROLE_TREE))
        self.assertTrue(self.viewer)

    def test_2_panes_show_and_the_tree_lists_its_topics(self):
        for name in ("Содержание", "Поиск"):
            toggle = [b for b in self.find_named(name, pyatspi.ROLE_PUSH_BUTTON)
                      if b.queryComponent().getExtents(pyatspi.DESKTOP_COORDS).height < 32][0]
            self.press(toggle)
        tree = self.find_named("Содержание", pyatspi.ROLE_TREE)[0]
        wait_for("the contents tree on screen", lambda: showing(tree), 10)
        # Qt 6.4 reports a tree's items as the cells of a one-column table.
        topics = [a.name for a in walk(tree) if a.getRole() in (pyatspi.ROLE_TREE_ITEM, pyatspi.ROLE_TABLE_CELL)]
        self.assertIn("1.1. Основные положения механики", topics)
        self.assertIn("5.2.3 Насосы гидросистемы", topics)
        self.assertEqual(len(topics), 48)

    def test_3_result_list_reads_its_rows_and_the_path_list_stays_silent(self):
        field = self.find_named("Введите слово для поиска", pyatspi.ROLE_TEXT)[0]
        wait_for("the search field on screen", lambda: showing(field), 10)
        field.queryEditableText().setTextContents(WORD)
        search = [b for b in self.find_named("Поиск", pyatspi.ROLE_PUSH_BUTTON)
                  if b.queryComponent().getExtents(pyatspi.DESKTOP_COORDS).width > 60][0]
        self.press(search)
        results = self.find_named("Результат поиска", pyatspi.ROLE_LIST)[0]
        expected = expected_titles(WORD)
        self.assertTrue(expected, "the sample has no index file with the word")

        def rows():
            names = [a.name for a in walk(results) if a.getRole() == pyatspi.ROLE_LIST_ITEM]
            return names if len(names) == len(expected) else None

        self.assertEqual(wait_for("the result rows", rows, 10), expected)

        # The page paths beside the titles: nothing shows them, nothing names them.
        for acc in self.controls():
            name = acc.name or ""
            self.assertNotIn(".mht", name.lower(), f"{acc.getRoleName()} {name!r} is read out")
            if acc.getRole() == pyatspi.ROLE_LIST and acc.name != "Результат поиска":
                self.assertFalse(showing(acc), "a list other than the result list is showing")
                self.assertNotIn(pyatspi.STATE_VISIBLE, states(acc), "the hidden list says it is visible")
                self.assertEqual(acc.childCount, 0, "the hidden list exposes rows")

    def test_4_help_window_names_its_tree_and_viewer(self):
        # Of the two "Справка" buttons, the help window's is the one further right.
        help_button = max(self.find_named("Справка", pyatspi.ROLE_PUSH_BUTTON),
                          key=lambda b: b.queryComponent().getExtents(pyatspi.DESKTOP_COORDS).x)
        self.press(help_button)

        def help_window():
            for i in range(self.app.childCount):
                w = self.app.getChildAtIndex(i)
                if w is not None and w.name == "Справка" and showing(w):
                    return w
            return None

        window = wait_for("the help window on screen", help_window, 20)
        self.assertEqual(sorted(windows(self.app)), sorted([("frame", CAPTION, True), ("frame", "Справка", True)]))
        named = {a.name: a for a in walk(window, self.outside_pages)}
        self.assertIn("Страница справки", named)
        tree = named.get("Содержание справки")
        self.assertIsNotNone(tree, sorted(n for n in named if n))
        self.assertEqual(tree.getRole(), pyatspi.ROLE_TREE)
        items = [a.name for a in walk(tree) if a.getRole() in (pyatspi.ROLE_TREE_ITEM, pyatspi.ROLE_TABLE_CELL)]
        self.assertIn("Содержание", items)


if __name__ == "__main__":
    unittest.main(verbosity=2)
