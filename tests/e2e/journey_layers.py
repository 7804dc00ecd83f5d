"""The sample map's layers through Layer > Layer Control: the "Data View" switch
of the Places layer, applied, shows the quick-info tip over a place, moving
away hides it, and a click on it leaves the keyboard with the editor; a layer
renamed and another hidden are saved into the workspace and the layer files,
and the map reopens that way. A layer removed there leaves the map at once and
the workspace file only at the save: closed without saving, the file is as it
was, and the map opens again with the layer."""

import glob
import os
import shutil
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import editor_x as ex  # noqa: E402

SAMPLE = os.path.join(ex.BUILD, "app", "sample")

# The sample's colours (tools/MakeSampleMap.cpp).
PLACE = (20, 20, 140)
LAKE = (150, 190, 235)

# The Layer Control's grid, in pixels from the dialog's client origin: the rows
# (the sample's layers from the bottom up) and the switch columns.
AREAS, WATER, ROADS, PLACES, NAMES = range(5)
VISIBLE, DATA_VIEW = 0, 5


def row_y(row):
    return 35 + 16 * row


def column_x(column):
    return 150 + 19 * column


OK_BUTTON, APPLY_BUTTON, CANCEL_BUTTON, RENAME_BUTTON = (179, 232), (363, 232), (269, 232), (362, 174)
REMOVE_BUTTON = (362, 200)
SAVED_LAYERS = [("Areas",), ("Lakes",), ("Roads",), ("Places",), ("Names",)]


class LayersJourney(unittest.TestCase):
    def test_layer_control_data_view_rename_and_visibility(self):
        with ex.Session("layers") as s:
            for f in glob.glob(os.path.join(SAMPLE, "*.k[lw]z")):
                shutil.copy(f, s.folder)
            workspace = s.path("Sample.kwz")
            main = s.start_editor(workspace)
            s.wait_window("Sample", what="the sample map")
            s.info_tool_aside()
            s.locator_aside()
            gx, gy, gw, gh = s.geometry(main)
            frame = (gx, gy, gx + gw, gy + gh)
            first = s.settled_shot(frame)
            box = ex.map_box(first, frame)
            place = ex.place_point(first, box, PLACE)
            ink = self.black(first, box)

            # The Places layer shows no tip while its Data View is off.
            s.move(place[0] - 1, place[1])
            known = set(s.windows(""))
            s.move(*place)
            deadline = time.monotonic() + 1.2  # the tip comes 0.5 s after the pointer stops
            while time.monotonic() < deadline:
                self.assertEqual(set(s.windows("")) - known, set(), "a tip appeared with Data View off")
                time.sleep(0.1)
            s.move(box[0] + 5, box[1] + 5)

            # Data View switched on and applied; Cancel then keeps what Apply did.
            dialog, dx, dy = self.layer_control(s)
            s.click(dx + column_x(DATA_VIEW), dy + row_y(PLACES))
            s.click(dx + APPLY_BUTTON[0], dy + APPLY_BUTTON[1])
            s.click(dx + CANCEL_BUTTON[0], dy + CANCEL_BUTTON[1])
            s.wait_gone(dialog, "the Layer Control to close")

            # Resting on a place shows the tip, its tail at the pointer, with text in it.
            s.move(place[0] - 1, place[1])
            known = set(s.windows(""))
            s.move(*place)
            tip = s.wait_window("", what="the quick-info tip", accept=lambda w: w not in known, timeout=5)
            tx, ty, tw, th = s.geometry(tip)
            self.assertLessEqual(abs(tx + tw - 12 - place[0]), 2, "the tip's tail is not at the pointer")
            self.assertLessEqual(abs(ty + th - 10 - place[1]), 2, "the tip's tail is not at the pointer")
            body = (tx + 12, ty + 8, tx + tw - 12, ty + th - 25)
            self.assertGreater(s.settled_shot(body).count(body, ex.dark), 60, "the tip shows no text")
            s.move(place[0] + 40, place[1] + 40)
            s.wait_gone(tip, "the tip to go when the pointer moves away")

            # A click that lands on the tip leaves the keyboard with the editor: with the
            # pointer parked off it, Alt+V opens the View menu.
            s.move(place[0] - 1, place[1])
            known = set(s.windows(""))
            s.move(*place)
            tip = s.wait_window("", what="the quick-info tip again", accept=lambda w: w not in known, timeout=5)
            tx, ty, tw, th = s.geometry(tip)
            s.click(tx + tw // 2, ty + 12)
            s.wait_gone(tip, "the tip to go when the pointer leaves its place")
            s.move(ex.SCREEN_W - 4, ex.SCREEN_H - 4)
            known = set(s.windows(""))
            s.key("alt+v")
            menu = s.wait_window("", what="the View menu after a click on the tip", timeout=5,
                                 accept=lambda w: w not in known)
            s.key("Escape")
            s.wait_gone(menu, "the View menu to close")

            # Water renamed to Lakes, the Names layer hidden.
            dialog, dx, dy = self.layer_control(s)
            s.click(dx + 30, dy + row_y(WATER))
            s.click(dx + RENAME_BUTTON[0], dy + RENAME_BUTTON[1])
            rename = s.wait_dialog("^Rename layer$", what="the rename dialog")
            s.type("Lakes")
            s.key("Return")
            s.wait_gone(rename, "the rename dialog to close")
            s.click(dx + column_x(VISIBLE), dy + row_y(NAMES))
            s.click(dx + OK_BUTTON[0], dy + OK_BUTTON[1])
            s.wait_gone(dialog, "the Layer Control to close")
            hidden = s.settled_shot(box)
            self.assertLess(self.black(hidden, box), ink - 300, "the hidden Names layer is still drawn")
            self.assertGreater(self.count(hidden, box, LAKE), 1000, "the renamed layer is no longer drawn")

            s.key("ctrl+s")
            ex.wait_rows(workspace, "select LayerName, Visible from _LayerProperty",
                         [("Areas", 1), ("Lakes", 1), ("Roads", 1), ("Places", 1), ("Names", 0)],
                         "the saved workspace's layers")
            self.assertFalse(os.path.exists(s.path("Water.klz")), "the old layer file is still there")
            self.assertEqual(ex.rows(s.path("Lakes.klz"), "select count(*) from _MapGeoData"), [(2,)],
                             "the renamed layer file lost its objects")

            # Reopened, the map shows the renamed layer and keeps the names hidden.
            self.exit(s)
            main = s.start_editor(workspace)
            s.wait_window("Sample", what="the saved map")
            s.info_tool_aside()
            s.locator_aside()
            again = s.settled_shot(box)
            self.assertGreater(self.count(again, box, LAKE), 1000, "the renamed layer did not reopen")
            self.assertLess(self.black(again, box), ink - 300, "the hidden Names layer reopened visible")

            # Lakes removed: gone from the map, still in the workspace file.
            with open(workspace, "rb") as f:
                saved = f.read()
            dialog, dx, dy = self.layer_control(s)
            s.click(dx + 30, dy + row_y(WATER))
            known = set(s.windows(""))
            s.click(dx + REMOVE_BUTTON[0], dy + REMOVE_BUTTON[1])
            question = s.wait_window("", what="the question whether to remove the layer",
                                     accept=lambda w: w not in known)
            s.key("y")
            s.wait_gone(question, "the question to close")
            s.click(dx + OK_BUTTON[0], dy + OK_BUTTON[1])
            s.wait_gone(dialog, "the Layer Control to close")
            ex.wait_until(lambda: self.count(s.settled_shot(box), box, LAKE) < 100, "the removed layer to go")
            self.assertEqual(ex.rows(workspace, "select LayerName from _LayerProperty order by rowid"),
                             SAVED_LAYERS, "the removal was written before the save")

            # File > Close, No to the map's question and to each layer's: the
            # workspace file is as it was, and the map reopens with Lakes.
            s.menu("alt+f", "c")
            for _ in range(8):
                question = ex.wait_until(lambda: not s.windows("Sample") or
                                         [w for w in s.windows("") if w not in known],
                                         "a question to save, or the map to close")
                if question is True:
                    break
                s.key("n")
                s.wait_gone(question[-1], "the question to close")
            self.assertEqual(s.windows("Sample"), [], "the map did not close")
            with open(workspace, "rb") as f:
                self.assertEqual(f.read(), saved, "the workspace file changed without a save")
            self.exit(s)
            s.start_editor(workspace)
            s.wait_window("Sample", what="the map opened again")
            s.info_tool_aside()
            s.locator_aside()
            self.assertGreater(self.count(s.settled_shot(box), box, LAKE), 1000, "the removed layer did not come back")

    # ---------------------------------------------------------------- helpers

    def layer_control(self, s):
        known = set(s.windows(""))
        s.key("alt+l")
        s.wait_window("", what="the Layer menu", accept=lambda w: w not in known)
        s.key("c")
        dialog = s.wait_window("^Layer Control$", what="the Layer Control")
        dx, dy, _, _ = s.geometry(dialog)
        return dialog, dx, dy

    def exit(self, s):
        known = set(s.windows(""))
        s.key("alt+f")
        s.wait_window("", what="the File menu", accept=lambda w: w not in known)
        s.key("x")
        self.assertEqual(s.wait_exit(), 0)

    @staticmethod
    def count(shot, rect, colour):
        return shot.count(rect, lambda rgb: ex.near(rgb, colour, 12))

    @staticmethod
    def black(shot, rect):
        """Pixels of the names' black text (and the few black outlines)."""
        return shot.count(rect, lambda rgb: max(rgb) < 90)


if __name__ == "__main__":
    unittest.main()
