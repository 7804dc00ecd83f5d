"""Windows, menus and the toolbar as a user meets them with two maps open: a click
on the title bar of the map behind brings it forward; the Window menu lists
both maps and chooses either; in Map > Drawing a letter that two items share
goes to the first, and again to the next (L, Enter: Line; L, L, Enter: Split
Polygon, as the pressed toolbar button shows); and after File > New and New
Layer the drawing buttons are enabled at once, with the pointer left alone.

The Info Tool beside the dialogs: a dialog opened where the Info Tool stands
shows over it, whole, and takes the clicks there. And a message box with a
short text is wide enough for the window manager to show its whole title."""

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

    def test_dialogs_show_over_the_info_tool(self):
        with ex.Session("infotool", window_manager=True) as s:
            for f in glob.glob(os.path.join(SAMPLE, "*.k[lw]z")):
                shutil.copy(f, s.folder)
            s.start_editor(s.path("Sample.kwz"))
            main = s.wait_window("Sample", what="the sample map")
            info = s.wait_window("^Info Tool$", what="the Info Tool")
            # The window manager shows the program's icon (a map sheet with a red
            # route and a blue mark) for the main window and the tool windows.
            for window, name in ((main, "the main window"), (info, "the Info Tool")):
                self.assertTrue(self.shows_program_icon(s, window), name + " shows no program icon")
            for keys, title in ((("alt+l", "c"), "^Layer Control$"), (("alt+m", "o"), "^Map Property$"),
                                (("alt+f", "o"), "^Open$")):
                # The dialog alone, the Info Tool out of its way.
                s.run(["xdotool", "windowmove", info, "1000", "680"])
                s.menu(*keys)
                dialog = s.wait_dialog(title, what="the dialog " + title)
                dx, dy, dw, dh = s.geometry(dialog)
                area = (dx, dy, dx + dw, dy + dh)
                alone = s.settled_shot(area)
                s.key("Escape")
                s.wait_gone(dialog, "the dialog to close")
                # Again, with the Info Tool where its buttons are.
                covered = (dx + dw - 200, dy + dh - 100, dx + dw, dy + dh)
                s.run(["xdotool", "windowmove", info, str(covered[0]), str(covered[1])])
                s.menu(*keys)
                dialog = s.wait_dialog(title, what="the dialog " + title + " again")
                self.assertEqual(s.geometry(dialog)[:2], (dx, dy))
                shot = s.settled_shot(area)
                self.assertTrue(shot.region(covered) == alone.region(covered),
                                title + ": the Info Tool hides part of the dialog")
                order = ex.stacking(s)
                self.assertGreater(order.index(int(dialog)), order.index(int(info)), title + " is below the Info Tool")
                # A click there is the dialog's: it keeps the keyboard.
                s.click(dx + dw - 4, dy + dh - 4)
                ex.wait_until(lambda: s.focused() == dialog, title + " to keep the keyboard after the click")
                s.key("Escape")
                s.wait_gone(dialog, "the dialog to close")

            # The program's title as the window manager shows it on a wide box (the
            # help document, which the project does not ship, is missing) ...
            s.key("F1")
            box = s.wait_dialog("^" + re.escape(ex.MAIN_TITLE) + "$", what="the missing manual's message")
            whole = self.title_width(s, box)
            s.key("Return")
            s.wait_gone(box, "the message to close")
            # ... and on a short one: a file opened as a layer that is none.
            with open(s.path("notes.mpl"), "w") as f:
                f.write("not a layer")
            s.menu("alt+f", "o")
            dialog = s.wait_dialog("^Open$", what="the open dialog")
            s.type(s.path("notes.mpl"))
            ex.wait_until(lambda: s.focused() == dialog, "the file name to be typed")
            s.key("Return")
            s.wait_gone(dialog, "the open dialog to close")
            box = s.wait_dialog("^" + re.escape(ex.MAIN_TITLE) + "$", what="the message that the layer did not open")
            short = self.title_width(s, box)
            print("the title %d pixels wide on a wide box, %d on a short one (%d wide)"
                  % (whole, short, s.geometry(box)[2]), file=sys.stderr)
            self.assertGreater(whole, 40)
            self.assertGreaterEqual(short, whole - 1, "the short message's title is cut")
            s.key("Return")
            s.wait_gone(box, "the message to close")
            s.editor.kill()

    @staticmethod
    def shows_program_icon(s, window):
        """Whether the window's icon for the window manager holds the program
        icon's route red and mark blue."""
        text = s.run(["xprop", "-id", window, "-notype", "32c", "_NET_WM_ICON"], check=False)
        if "=" not in text:
            return False
        numbers = [int(n) for n in re.findall(r"\d+", text.split("=", 1)[1])]
        pixels = numbers[2:2 + numbers[0] * numbers[1]] if len(numbers) > 2 else []
        colours = {p & 0xFFFFFF for p in pixels if p >> 24 == 0xFF}
        return 0xC8281E in colours and 0x14148C in colours

    @staticmethod
    def title_width(s, window):
        """The width of the title the window manager writes (white on the active
        window's bar) between the window's icon and its buttons."""
        x, y, w, h = s.geometry(window)
        top = int(s.run(["xprop", "-id", window, "_NET_FRAME_EXTENTS"]).split("=")[1].split(",")[2])
        bar = (x, y - top, x + w, y)
        shot = s.settled_shot(bar)
        columns = [c for c in range(x + 24, x + w - 70)
                   if any(min(shot.pixel(c, r)) >= 235 for r in range(y - top + 2, y - 2))]
        return columns[-1] - columns[0] + 1 if columns else 0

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
