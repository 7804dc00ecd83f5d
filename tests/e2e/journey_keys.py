"""The keyboard stays with the map after a question, and a change made in a dialog
is not lost: on the sample map the Places layer is made editable, a place selected, Delete asked and answered
with Esc, then the arrow keys move the place and Delete asks again; saved, the
Layer Control switches the Places labels on, and File > Exit asks to save them.
Exit without saving the map asks about saving only the layer that changed."""

import glob
import os
import shutil
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import editor_x as ex  # noqa: E402

SAMPLE = os.path.join(ex.BUILD, "app", "sample")
PLACE = (20, 20, 140)  # the places' colour (tools/MakeSampleMap.cpp)
PLACES_ROW, LABELLING, EDITABLE = 3, 1, 3  # the Layer Control's row of Places, two of its columns
OK_BUTTON = (179, 232)


class KeysJourney(unittest.TestCase):
    def test_keys_after_a_question_and_labels_asked_to_save(self):
        with ex.Session("keys") as s:
            for f in glob.glob(os.path.join(SAMPLE, "*.k[lw]z")):
                shutil.copy(f, s.folder)
            workspace, places = s.path("Sample.kwz"), s.path("Places.klz")
            count = ex.rows(places, "select count(*) from _MapGeoData")[0][0]
            main = s.start_editor(workspace)
            s.wait_window("Sample", what="the sample map")
            s.info_tool_aside()
            s.locator_aside()
            gx, gy, gw, gh = s.geometry(main)
            frame = (gx, gy, gx + gw, gy + gh)
            box = ex.map_box(s.settled_shot(frame), frame)
            px, py = ex.place_point(s.settled_shot(box), box, PLACE)
            left = self.left_of_place(s.settled_shot(box), px, py)
            self.layer_control(s, EDITABLE)

            # Selected, Delete asks; Esc keeps the place, and the keyboard is the map's again.
            s.click(px, py)
            self.ask_delete(s).answer("Escape")
            s.key("Right", "Right", "Right", "Right", "Right")
            moved = self.left_of_place(s.settled_shot(box), px, py)
            self.assertGreater(moved, left, "the arrow keys after the question did not move the place")
            self.ask_delete(s).answer("Return")
            s.key("ctrl+s")
            ex.wait_rows(places, "select count(*) from _MapGeoData", [(count - 1,)], "the deleted place saved")

            # Labels switched on in the Layer Control; Exit asks, and Yes saves them.
            self.assertEqual(ex.rows(workspace, "select AutoLabel from _LayerProperty where LayerName='Places'"),
                             [(0,)])
            self.layer_control(s, LABELLING)
            known = set(s.windows(""))
            s.key("alt+f")
            s.wait_window("", what="the File menu", accept=lambda w: w not in known)
            known = set(s.windows(""))
            s.key("x")
            question = s.wait_window("", what="the question to save the changed map",
                                     accept=lambda w: w not in known)
            s.key("Return")
            s.wait_gone(question, "the save question to close")
            self.assertEqual(s.wait_exit(), 0)
            self.assertEqual(ex.rows(workspace, "select AutoLabel from _LayerProperty where LayerName='Places'"),
                             [(1,)], "the labels switched on were not saved")

    def test_exit_without_saving_asks_only_about_the_changed_layer(self):
        with ex.Session("keys-exit") as s:
            for f in glob.glob(os.path.join(SAMPLE, "*.k[lw]z")):
                shutil.copy(f, s.folder)
            places = s.path("Places.klz")
            count = ex.rows(places, "select count(*) from _MapGeoData")[0][0]
            main = s.start_editor(s.path("Sample.kwz"))
            s.wait_window("Sample", what="the sample map")
            s.info_tool_aside()
            s.locator_aside()
            gx, gy, gw, gh = s.geometry(main)
            frame = (gx, gy, gx + gw, gy + gh)
            box = ex.map_box(s.settled_shot(frame), frame)
            px, py = ex.place_point(s.settled_shot(box), box, PLACE)
            # A place deleted: Places changes, the other four layers do not.
            self.layer_control(s, EDITABLE)
            s.click(px, py)
            self.ask_delete(s).answer("Return")

            known = set(s.windows(""))
            s.menu("alt+f", "x")
            question = s.wait_window("", what="the question to save the changed map",
                                     accept=lambda w: w not in known)
            s.key("n")
            s.wait_gone(question, "the map question to close")
            # The one layer question is Places', the first asked; No gives its change up.
            layer = s.wait_window("", what="the question to save the changed layer",
                                  accept=lambda w: w not in known and w != question)
            self.assertEqual(s.title(layer), "Places.klz", "a layer without changes was asked about first")
            s.key("n")
            self.assertEqual(s.wait_exit(), 0, "a question came for a layer without changes")
            self.assertEqual(ex.rows(places, "select count(*) from _MapGeoData"), [(count,)])

    # ---------------------------------------------------------------- helpers

    def layer_control(self, s, column):
        """Layer > Layer Control, a click on the Places row's box in `column`, OK."""
        known = set(s.windows(""))
        s.key("alt+l")
        s.wait_window("", what="the Layer menu", accept=lambda w: w not in known)
        s.key("c")
        dialog = s.wait_window("^Layer Control$", what="the Layer Control")
        dx, dy, _, _ = s.geometry(dialog)
        s.click(dx + 150 + 19 * column, dy + 35 + 16 * PLACES_ROW)
        s.click(dx + OK_BUTTON[0], dy + OK_BUTTON[1])
        s.wait_gone(dialog, "the Layer Control to close")

    def ask_delete(self, s):
        known = set(s.windows(""))
        s.key("Delete")
        question = s.wait_window("", what="the delete question", accept=lambda w: w not in known)
        return _Answer(s, question)

    @staticmethod
    def left_of_place(shot, x, y):
        """The first place-coloured pixel of the dot's row, searched from left of it."""
        for v in range(x - 30, x + 60):
            if ex.near(shot.pixel(v, y), PLACE, 12):
                return v
        raise AssertionError("the place is gone from its row")


class _Answer:
    """A question on screen, answered by one key."""

    def __init__(self, s, window):
        self.s, self.window = s, window

    def answer(self, key):
        self.s.key(key)
        self.s.wait_gone(self.window, "the question to close")


if __name__ == "__main__":
    unittest.main()
