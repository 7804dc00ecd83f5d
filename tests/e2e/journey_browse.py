"""The sample map's records: Layer > Browse Data shows the bar with a tab per
layer, a click on the Name header sorts the records, the query builder takes a
condition typed with Ctrl+Space completion, Select selects the matching area on
the map and highlights its record, and the condition saved as a query file
loads back and selects the same. With the bar shown, Layer Control (opened with
Alt+L from the condition's field) removes the layer whose records it lists:
Select then still works (on the layers left), and the bar's top edge, dragged,
makes it deeper; floated by a double click, its window's border sizes it."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import editor_x as ex  # noqa: E402

MATCH_BACK = (0, 160, 0)   # a matched record's cells


class BrowseJourney(unittest.TestCase):
    def test_sort_query_select_save_and_load(self):
        with ex.Session("browse", window_manager=True) as s:
            frame, shown, (ox, oy, width) = self.sample_with_bar(s)
            qbe, select = (ox + 37, oy + 15), (ox + width - 37, oy + 15)
            rows = (ox + 2, oy + 52, ox + 150, oy + 110)
            before = s.settled_shot(frame)
            self.assertGreater(before.count(rows, ex.dark), 20, "the Areas records are not listed")

            # A click on the Name header sorts the records by name: the rows change.
            s.click(ox + 76, oy + 44)
            sorted_once = s.settled_shot(frame)
            self.assertNotEqual(sorted_once.region(rows), before.region(rows), "sorting by Name changed no row")

            # QBE: the query builder; "Na" and Ctrl+Space complete the field name.
            condition = "Name like 'North%'"
            dialog = self.query_builder(s, qbe)
            self.type_condition(s, dialog, "Na", condition[len("Name"):])
            self.apply(s, dialog)
            s.click(*select)
            selected = s.settled_shot(frame)
            self.assertGreater(self.differing(before, selected, shown), 20, "Select left the map as it was")
            self.assertGreater(selected.count(rows, lambda p: ex.near(p, MATCH_BACK)), 50,
                               "the matching record is not highlighted")
            s.grab(s.path("selected.png"))

            # The same condition saved as a query file, loaded back and run again.
            query = s.path("north.txt")
            dialog = self.query_builder(s, qbe)
            self.type_condition(s, dialog, "Na", condition[len("Name"):])
            self.click_du(s, dialog, 293, 95)   # Save
            files = s.wait_dialog("^Save As$", what="the query file dialog")
            s.type(query)
            s.key("Return")
            s.wait_gone(files, "the query file dialog to close")
            saved = query + ".mqb"
            ex.wait_until(lambda: os.path.exists(saved), "the query file to be written")
            with open(saved, "rb") as f:
                self.assertEqual(f.read(), condition.encode())
            s.key("Escape")
            s.wait_gone(dialog, "the query builder to close")

            s.click(ox + 76, oy + 44)   # sorted the other way: the highlight follows the record
            dialog = self.query_builder(s, qbe)
            self.click_du(s, dialog, 293, 77)   # Load
            files = s.wait_dialog("^Open$", what="the query file dialog")
            s.type(saved)
            s.key("Return")
            s.wait_gone(files, "the query file dialog to close")
            self.apply(s, dialog)
            s.click(*select)
            again = s.settled_shot(frame)
            self.assertLess(self.differing(selected, again, shown), 20, "the loaded query selected something else")
            self.assertGreater(again.count(rows, lambda p: ex.near(p, MATCH_BACK)), 50,
                               "the loaded query's record is not highlighted")

    def test_layer_removed_while_shown_then_select_and_resize(self):
        with ex.Session("browse_remove", window_manager=True) as s:
            frame, shown, (ox, oy, width) = self.sample_with_bar(s)
            condition, select = (ox + 100, oy + 15), (ox + width - 37, oy + 15)
            rows = (ox + 2, oy + 52, ox + 150, oy + 110)

            # A condition typed for the Areas tab, then Areas removed in Layer Control,
            # opened with Alt+L from the condition's field.
            s.click(*condition)
            s.type("Name like '%'")
            s.menu("alt+l", "c")
            dialog = s.wait_dialog("^Layer Control$", what="the Layer Control")
            dx, dy, _, _ = s.geometry(dialog)
            s.click(dx + 30, dy + 35)            # the Areas row
            known = set(s.windows(""))
            s.click(dx + 363, dy + 199)          # Remove
            question = s.wait_window("", what="the question to remove the layer", accept=lambda w: w not in known)
            s.key("Return")                      # Yes
            s.wait_gone(question, "the question to close")
            s.click(dx + 179, dy + 232)          # OK
            s.wait_gone(dialog, "the Layer Control to close")

            # Select: the editor goes on, the bar lists the layers left.
            s.click(*select)
            after = s.settled_shot(frame)
            self.assertTrue(s.alive(), "the editor ended when Select ran after the layer went")
            self.assertGreater(after.count(rows, ex.dark), 20, "the bar lists no records after the removal")
            # The Water tab is first now; its lake and river are selected by a condition on it.
            s.click(*condition)
            s.type("mapeID > 0")
            s.click(*select)
            selected = s.settled_shot(frame)
            self.assertTrue(s.alive(), "the editor ended on Select")
            self.assertGreater(selected.count(rows, lambda p: ex.near(p, MATCH_BACK)), 50,
                               "the remaining layer's records are not highlighted")

            # The bar's top edge dragged up by 80 pixels: the map's window is 80 pixels less deep.
            x, edge = (frame[0] + frame[2]) // 2, shown[3] + 3
            s.drag([(x, edge), (x, edge - 40), (x, edge - 80)])
            deeper = ex.wait_until(lambda: self.shrunk_by(s, frame, shown, 80), "the bar to grow by the drag")
            self.assertEqual(deeper[1], shown[1])

            # A double click beside QBE floats the bar in a window of its own, which
            # the window manager sizes by its border: the bar follows, down to its minimum.
            s.double_click(ox + 72, deeper[3] + 12)
            floating = s.wait_window("^Browse Data$", what="the floating Browse Data window")
            s.run(["xdotool", "windowsize", floating, "640", "300"])
            ex.wait_until(lambda: s.geometry(floating)[2:] == (640, 300) or None,
                          "the floating window to keep the size it was given")
            fx, fy, fw, fh = s.geometry(floating)
            wide = s.settled_shot((fx, fy, fx + fw, fy + fh))
            # The Select button's face at the right of the wider bar.
            self.assertGreater(wide.count((fx + fw - 70, fy + 5, fx + fw - 10, fy + 25), ex.dark), 5,
                               "the bar did not take the window's new width")
            s.run(["xdotool", "windowsize", floating, "10", "10"])
            ex.wait_until(lambda: s.geometry(floating)[2:] == (37, 32) or None,
                          "the floating window to stop at the bar's minimum")

    # ---------------------------------------------------------------- helpers

    def sample_with_bar(self, s):
        """The sample map opened and Layer > Browse Data shown at the bottom of the
        frame: the frame's rectangle, the map window's box above the bar, and the
        bar's client origin and width (below the map's window and the bar's sizing
        edge, at the frame's inner left)."""
        main = s.open_sample()
        gx, gy, gw, gh = s.geometry(main)
        frame = (gx, gy, gx + gw, gy + gh)
        whole = ex.map_box(s.settled_shot(frame), frame)
        s.menu("alt+l", "b")
        shown = ex.wait_until(lambda: self.shrunk(s, frame, whole), "the Browse Data bar to show")
        return frame, shown, (gx + 5, shown[3] + 10, gw - 10)

    @staticmethod
    def shrunk(s, frame, whole):
        box = ex.map_box(s.shot(), frame)
        return box if box[3] < whole[3] - 40 else None

    @staticmethod
    def shrunk_by(s, frame, before, pixels):
        """The map's box once its bottom, where the bar begins, is `pixels` higher;
        looked for left in the frame and above the bar's old top, where only the
        map window's side runs that long."""
        left = (frame[0], frame[1], before[0] + 100, before[3])
        box = ex.map_box(s.shot(), left)
        return box if abs(box[3] - (before[3] - pixels)) <= 1 else None

    @staticmethod
    def differing(a, b, rect):
        l, t, r, bottom = rect
        return sum(1 for y in range(t, bottom, 2) for x in range(l, r, 2) if a.pixel(x, y) != b.pixel(x, y))

    def query_builder(self, s, qbe):
        s.click(*qbe)
        return s.wait_dialog("^Query$", what="the query builder")

    @staticmethod
    def click_du(s, dialog, x, y):
        """A click at dialog units (x, y) of the query builder's template (1.5 pixels each)."""
        dx, dy, _, _ = s.geometry(dialog)
        s.click(dx + x * 3 // 2, dy + y * 3 // 2)

    def type_condition(self, s, dialog, start, rest):
        self.click_du(s, dialog, 136, 66)   # the condition editor
        s.type(start)
        s.key("ctrl+space")
        s.key("Tab")   # the completion taken
        s.type(rest)

    def apply(self, s, dialog):
        self.click_du(s, dialog, 293, 33)   # Apply
        s.wait_gone(dialog, "the query builder to close")


if __name__ == "__main__":
    unittest.main()
