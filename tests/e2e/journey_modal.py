"""Modal dialogs own the input. On the sample map, each modal dialog that the
menus open is shown in turn, and under it a click on the main window's menu bar,
a click on a toolbar button (New), an accelerator (Ctrl+N) and clicks on the
map window's own close, maximise and minimise buttons do nothing: no menu
opens, no map is made, the map stays open where it was and the editor runs on;
Escape then closes the dialog, and neither does the window manager's close
button of the main window. After Layer Control the menu bar is drawn active again;
Escape after the Projections dialog closes the dialog it came from; a double
click on QBE of the floating Browse Data bar opens one Query dialog, in front of
the bar, with the keyboard. The editor says nothing on stderr about a painter
used while it could not paint."""

import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import editor_x as ex  # noqa: E402

# The dialogs the menus open on the sample map: the keys that open each (the
# first opens a menu, the rest choose in it) and its title.
DIALOGS = [
    (("alt+f", "o"), "^Open$"),
    (("alt+f", "r"), "^Page Setup$"),
    (("alt+f", "e"), "^Preferences"),
    (("alt+l", "n"), "^Add new layer$"),
    (("alt+l", "c"), "^Layer Control$"),
    (("alt+l", "s"), "^Layer data structure$"),
    (("alt+m", "o"), "^Map Property$"),
    (("alt+h", "a"), "^About Terravue Desktop$"),
]


class ModalJourney(unittest.TestCase):
    def test_modal_dialogs_own_the_input(self):
        with ex.Session("modal", window_manager=True) as s:
            main = s.open_sample()
            mx, my, mw, _ = s.geometry(main)
            bar = (mx, my, mx + mw, my + 20)
            # The main window active: its menu bar drawn as an active window's.
            s.click(mx + mw // 2, my + 10 + 20 + 200)
            active_bar = s.settled_shot(bar).region(bar)
            # The map window's caption buttons, right of its caption above the map.
            frame = (mx, my, mx + mw, my + 600)
            box = ex.map_box(s.settled_shot(frame), frame)
            caption = [(box[2] - 11 - 20 * i, box[1] - 15) for i in range(3)]   # close, maximise, minimise

            for keys, title in DIALOGS:
                with self.subTest(dialog=title):
                    dialog = self.open_dialog(s, keys, title)
                    known = set(s.windows(""))
                    s.click(mx + 18, my + 10)           # the File menu on the bar
                    s.click(mx + 20, my + 30)           # New on the Standard toolbar
                    wait_focus(s, dialog, title)
                    s.key("ctrl+n")                     # New's accelerator
                    wait_focus(s, dialog, title)
                    for x, y in caption:
                        s.click(x, y)
                        wait_focus(s, dialog, title)
                    s.key("Escape")
                    s.wait_gone(dialog, title + " to close on Escape")
                    self.assertTrue(s.alive(), "the editor ended under " + title)
                    self.assertEqual(set(s.windows("")) - known, set(),
                                     "a window opened under " + title)
                    self.assertEqual(s.windows("Veltrin"), [], "a map was made under " + title)
                    self.assertTrue(s.windows("Sample"), "the map closed under " + title)
                    self.assertEqual(ex.map_box(s.settled_shot(frame), frame), box,
                                     "the map window moved, grew or shrank under " + title)

                    if title == "^Layer Control$":
                        # The bar is drawn active again once the dialog has gone.
                        ex.wait_until(lambda: s.settled_shot(bar).region(bar) == active_bar,
                                      "the menu bar to be drawn active after Layer Control")

            # The window manager's close button of the main window does nothing either.
            close_button = (mx + mw - 10, my - 11)
            dialog = self.open_dialog(s, ("alt+l", "c"), "^Layer Control$")
            s.click(*close_button)
            wait_focus(s, dialog, "Layer Control after a click on the main window's close button")
            s.key("Escape")
            s.wait_gone(dialog, "Layer Control to close on Escape")
            self.assertTrue(s.alive(), "the main window's close button ended the editor under a dialog")
            self.assertTrue(s.windows("Sample"), "the map closed by the main window's close button under a dialog")

            # Escape after the Projections dialog reaches the Map Property dialog it came from.
            for attempt in range(3):
                with self.subTest(attempt=attempt):
                    parent = self.open_dialog(s, ("alt+m", "o"), "^Map Property$")
                    px, py, _, _ = s.geometry(parent)
                    s.click(px + 55, py + 178)          # Projection
                    projections = s.wait_dialog("^Projections$", what="the Projections dialog")
                    s.key("Escape")
                    s.wait_gone(projections, "the Projections dialog to close")
                    wait_focus(s, parent, "Map Property after the Projections dialog")
                    s.key("Escape")
                    s.wait_gone(parent, "Map Property to close on Escape")

            # A double click on QBE of the floating Browse Data bar: one Query dialog,
            # in front of the bar, with the keyboard.
            floating = self.float_browse_bar(s, main)
            fx, fy, _, _ = s.geometry(floating)
            s.double_click(fx + 37, fy + 15)
            query = s.wait_dialog("^Query$", what="the query builder")
            # Alt+L opens no menu while the dialog runs: a second dialog, had one
            # opened, would have taken the keyboard from the first by then.
            wait_focus(s, query, "the query builder")
            self.assertEqual(s.windows("^Query$"), [query], "more than one query builder opened")
            order = ex.stacking(s)
            self.assertGreater(order.index(int(query)), order.index(int(floating)),
                               "the query builder is behind the bar")
            # The double click's second click may have landed on the dialog, which
            # opens over the button, and opened a list there: Escape closes that first.
            def escaped():
                if query not in s.windows("^Query$"):
                    return True
                s.key("Escape")
                return False
            ex.wait_until(escaped, "the query builder to close on Escape", interval=0.5)
            # Something the editor handles after the double click's clicks. The
            # keyboard may have gone to the floating bar with the dialog: the
            # main window's status bar takes it back first.
            mx, my, mw, mh = s.geometry(main)
            s.click(mx + mw // 2, my + mh - 8)
            ex.wait_until(lambda: s.focused() == main, "the main window to take the keyboard")
            menu = self.open_menu(s, "alt+l")
            s.key("Escape")
            s.wait_gone(menu, "the Layer menu to close")
            self.assertEqual(s.windows("^Query$"), [], "a second query builder opened")

            # Without a dialog the map window's maximise button acts (the places
            # clicked above were its buttons), and the main window's close button
            # ends the editor.
            mx, my, mw, mh = s.geometry(main)
            frame = (mx, my, mx + mw, my + mh)
            box = ex.map_box(s.settled_shot(frame), frame)
            s.click(box[2] - 31, box[1] - 15)
            ex.wait_until(lambda: ex.map_box(s.settled_shot(frame), frame)[2] > box[2] + 20,
                          "the map window to grow on its maximise button")
            s.click(*close_button)
            s.wait_exit()
            with open(s.path("editor.log"), errors="replace") as f:
                said = [line for line in f if re.search("Painter not active|QPainter", line)]
            self.assertEqual(said, [], "the editor used a painter that could not paint")

    # ---------------------------------------------------------------- helpers

    @staticmethod
    def open_menu(s, key):
        known = set(s.windows(""))
        s.key(key)
        return s.wait_window("", what="the menu of " + key, accept=lambda w: w not in known)

    def open_dialog(self, s, keys, title):
        s.menu(*keys)
        return s.wait_dialog(title, what=title)

    def float_browse_bar(self, s, main):
        """Layer > Browse Data, floated by a double click beside its QBE button."""
        gx, gy, gw, gh = s.geometry(main)
        frame = (gx, gy, gx + gw, gy + gh)
        whole = ex.map_box(s.settled_shot(frame), frame)
        s.menu("alt+l", "b")
        shown = ex.wait_until(lambda: shrunk(s, frame, whole), "the Browse Data bar to show")
        s.double_click(gx + 5 + 72, shown[3] + 12)
        return s.wait_window("^Browse Data$", what="the floating Browse Data window")


def shrunk(s, frame, whole):
    box = ex.map_box(s.shot(), frame)
    return box if box[3] < whole[3] - 40 else None


def wait_focus(s, window, what):
    ex.wait_until(lambda: s.focused() == window, what + " to keep the keyboard")


if __name__ == "__main__":
    unittest.main()
