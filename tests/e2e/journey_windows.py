"""Windows, menus and the toolbar as a user meets them with two maps open: a click
on the title bar of the map behind brings it forward; the Window menu lists
both maps and chooses either; in Map > Drawing a letter that two items share
goes to the first, and again to the next (L, Enter: Line; L, L, Enter: Split
Polygon, as the pressed toolbar button shows); and after File > New and New
Layer the drawing buttons are enabled at once, with the pointer left alone."""

import glob
import os
import re
import shutil
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import editor_x as ex  # noqa: E402

SAMPLE = os.path.join(ex.BUILD, "app", "sample")

# The Drawing toolbar, from the main window's client origin (the menu bar's top
# left): its first button's middle and the distance between buttons, in the
# order of resources/ShellToolbars.cpp.
DRAWING_BAR = (20, 79)
BUTTON_PITCH = 25
LINE, POLYGON, SPLIT_POLYGON = 0, 3, 15


def button_rect(mx, my, index):
    x, y = mx + DRAWING_BAR[0] + BUTTON_PITCH * index, my + DRAWING_BAR[1]
    return x - 10, y - 10, x + 11, y + 11


def coloured(rgb):
    """A pixel of a picture drawn in colour: disabled buttons are drawn in greys."""
    return max(rgb) - min(rgb) > 60


class WindowsJourney(unittest.TestCase):
    def test_two_maps_their_windows_menus_and_toolbar(self):
        with ex.Session("windows", window_manager=True) as s:
            # The sample map twice, each copy with layer files of its own.
            maps = []
            for name in ("North", "South"):
                folder = s.path(name.lower())
                os.makedirs(folder)
                for f in glob.glob(os.path.join(SAMPLE, "*.klz")):
                    shutil.copy(f, folder)
                maps.append(os.path.join(folder, name + ".kwz"))
                shutil.copy(os.path.join(SAMPLE, "Sample.kwz"), maps[-1])
            main = s.start_editor(*maps)
            self.wait_active(s, main, "South")
            s.info_tool_aside()
            s.locator_aside()
            mx, my, mw, mh = s.geometry(main)
            frame = (mx, my, mx + mw, my + mh)

            # North lies behind, cascaded up and to the left: a click on the part
            # of its title bar in sight brings it forward.
            shot = s.settled_shot(frame)
            north = ex.map_box(shot, frame)
            south = ex.map_box(shot, (north[0] + 1, frame[1], frame[2], frame[3]))
            self.assertGreater(south[0], north[0])
            self.assertGreater(south[1], north[1])
            hidden = (south[0] + 20, south[1] + 20, south[0] + 120, south[1] + 60)
            before = shot.region(hidden)
            s.click(north[0] + 150, north[1] - 14)
            self.wait_active(s, main, "North")
            after = s.settled_shot(frame)
            self.assertEqual(ex.map_box(after, frame)[:2], north[:2])
            self.assertTrue(after.region(hidden) != before,
                            "North came forward in name only: South still covers its map")

            # The Window menu lists both maps, numbered: each number activates its map.
            s.menu("alt+w", "2")
            self.wait_active(s, main, "South")
            s.menu("alt+w", "1")
            self.wait_active(s, main, "North")

            # Map > Drawing: L highlights the first of the two L items, Line;
            # L again the next, Split Polygon.
            line = button_rect(mx, my, LINE)
            split = button_rect(mx, my, SPLIT_POLYGON)
            self.drawing_menu(s, "l", "Return")
            chosen_line = s.settled_shot(frame)
            self.drawing_menu(s, "l", "l", "Return")
            chosen_split = s.settled_shot(frame)
            # Neither was current before (the Select tool is): the chosen one's button is pressed.
            self.assertTrue(chosen_line.region(line) != shot.region(line), "L, Enter did not choose Line")
            self.assertTrue(chosen_line.region(split) == shot.region(split), "L, Enter chose Split Polygon")
            self.assertTrue(chosen_split.region(split) != shot.region(split), "L, L, Enter did not choose Split Polygon")
            self.assertTrue(chosen_split.region(line) == shot.region(line), "L, L, Enter left Line chosen")

            # A new map has no layer to draw into: its drawing buttons are grey.
            # New Layer, answered from the keyboard, enables them with no pointer move.
            s.menu("alt+f", "n")
            s.wait_window("Veltrin Terravue1$", what="the new map")
            s.locator_aside()
            polygon = button_rect(mx, my, POLYGON)
            bar = (line[0], line[1], split[2], split[3])
            empty = s.settled_shot(frame)
            self.assertEqual(empty.count(bar, coloured), 0, "drawing buttons enabled without a layer")
            s.menu("alt+l", "n")
            dialog = s.wait_dialog("^Add new layer$", what="the layer name dialog")
            s.type("Sketch")
            s.key("Return")
            s.wait_gone(dialog, "the layer name dialog to close")
            dialog = s.wait_dialog("^Save As$", what="the new layer's file dialog")
            s.type(s.path("Sketch.klz"))
            s.key("Return")
            s.wait_gone(dialog, "the layer file dialog to close")
            dialog = s.wait_dialog("^Layer data structure$", what="the layer data structure dialog")
            s.key("Return")
            s.wait_gone(dialog, "the layer data structure dialog to close")
            where = s.run(["xdotool", "getmouselocation", "--shell"])
            enabled = s.settled_shot(frame)
            self.assertEqual(s.run(["xdotool", "getmouselocation", "--shell"]), where)
            self.assertGreater(enabled.count(polygon, coloured), 10, "the Polygon button is still grey")
            self.assertGreater(enabled.count(bar, coloured), 100, "the drawing buttons are still grey")

            # Exit: the questions to save the new map and its layer answered No.
            known = set(s.windows(""))
            s.menu("alt+f", "x")
            for _ in range(4):
                question = ex.wait_until(lambda: not s.alive() or [w for w in s.windows("") if w not in known],
                                         "a question to save, or the end")
                if question is True:
                    break
                s.key("n")
                s.wait_gone(question[-1], "the question to close")
            self.assertEqual(s.wait_exit(), 0)

    # ---------------------------------------------------------------- helpers

    @staticmethod
    def wait_active(s, main, name):
        """The main window's title names the active map."""
        pattern = re.escape(name) + r"\.kwz"
        ex.wait_until(lambda: re.search(pattern, s.title(main)), "the main window's title to name " + name)

    @staticmethod
    def drawing_menu(s, *keys):
        """Map > Drawing, then `keys`; waits until the menus have closed."""
        known = set(s.windows(""))
        s.menu("alt+m", "d")
        ex.wait_until(lambda: len([w for w in s.windows("") if w not in known]) >= 2, "the Drawing submenu")
        s.key(*keys)
        ex.wait_until(lambda: not [w for w in s.windows("") if w not in known], "the menus to close")


if __name__ == "__main__":
    unittest.main()
