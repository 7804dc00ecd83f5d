"""The map locator on the sample map, shown by the map's window as it opens,
without taking the keyboard: it shows the whole map with a red frame around
what the map window shows; zooming in shrinks the frame, a click in the locator
brings the clicked place to the middle of the map window, a drag acts on its
press alone, and View > MapLocator hides it and shows it again."""

import glob
import os
import shutil
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import editor_x as ex  # noqa: E402

SAMPLE = os.path.join(ex.BUILD, "app", "sample")

# The sample's colours (tools/MakeSampleMap.cpp).
NORTH_DOWNS = (170, 210, 140)
LAKE = (150, 190, 235)
RED = (255, 0, 0)


class LocatorJourney(unittest.TestCase):
    def test_locator_follows_the_view_both_ways(self):
        with ex.Session("locator", window_manager=True) as s:
            for f in glob.glob(os.path.join(SAMPLE, "*.k[lw]z")):
                shutil.copy(f, s.folder)
            main = s.start_editor(s.path("Sample.kwz"))
            s.wait_window("Sample", what="the sample map")
            s.info_tool_aside()
            # The map's window shows the locator; dragged aside, clear of the main window.
            locator = s.locator_aside()
            self.assertNotEqual(s.focused(), locator, "the locator took the keyboard")
            lx, ly, lw, lh = s.geometry(locator)
            area = (lx, ly, lx + lw, ly + lh)
            shot = s.settled_shot(area)
            self.assertGreater(self.count(shot, area, NORTH_DOWNS), 200, "the locator shows no map")
            whole = self.bounds(shot, area, RED)
            self.assertIsNotNone(whole, "the locator shows no frame of the view")

            gx, gy, gw, gh = s.geometry(main)
            frame = (gx, gy, gx + gw, gy + gh)
            box = ex.map_box(s.settled_shot(frame), frame)
            l, t, r, b = box

            # Zoom in twice in the middle: the red frame shrinks.
            self.command(s, "alt+m", "t", "i")
            s.click((l + r) // 2, (t + b) // 2)
            s.click((l + r) // 2, (t + b) // 2)
            shot = s.settled_shot(area)
            zoomed = self.bounds(shot, area, RED)
            self.assertIsNotNone(zoomed, "the frame left the locator after zooming in")
            self.assertLess(zoomed[2] - zoomed[0], (whole[2] - whole[0]) * 0.75, "the frame did not shrink")

            # A click on the lake in the locator brings the lake to the map's middle.
            lake = self.find(shot, area, LAKE)
            self.assertIsNotNone(lake, "the locator shows no lake")
            before = s.settled_shot(box)
            s.click(*lake)
            after = s.settled_shot(box)
            cx, cy = (l + r) // 2, (t + b) // 2
            middle = (cx - 3, cy - 3, cx + 4, cy + 4)
            self.assertGreater(self.count(after, middle, LAKE), 30, "the lake did not come to the map's middle")
            self.assertGreater(self.count(after, box, LAKE), self.count(before, box, LAKE),
                               "the map did not move to the lake")
            moved = self.bounds(s.settled_shot(area), area, RED)
            self.assertLess(abs((moved[0] + moved[2]) // 2 - lake[0]), 6, "the frame did not follow the click")

            # A drag in the locator from the North Downs, away from the frame: the
            # press decides, so the pressed place comes to the map's middle and the
            # frame goes there; moving with the button down and letting go far
            # off moves nothing further.
            shot = s.settled_shot(area)
            frame_box = self.bounds(shot, area, RED)
            # The frame around the pressed place must fit inside the locator.
            half = (frame_box[2] - frame_box[0]) // 2 + 4, (frame_box[3] - frame_box[1]) // 2 + 4
            inner = (lx + half[0], ly + half[1], lx + lw - half[0], ly + lh - half[1])
            downs = self.find(shot, inner, NORTH_DOWNS, away_from=frame_box)
            self.assertIsNotNone(downs, "the locator shows no North Downs away from the frame")
            release = (downs[0] + (40 if downs[0] < lx + lw // 2 else -40),
                       downs[1] + (25 if downs[1] < ly + lh // 2 else -25))
            s.drag([downs, ((downs[0] + release[0]) // 2, (downs[1] + release[1]) // 2), release])
            dragged = s.settled_shot(box)
            self.assertGreater(self.count(dragged, middle, NORTH_DOWNS), 30,
                               "the pressed place did not come to the map's middle")
            frame_after = self.bounds(s.settled_shot(area), area, RED)
            self.assertIsNotNone(frame_after, "the frame left the locator after the drag")
            centre = ((frame_after[0] + frame_after[2]) // 2, (frame_after[1] + frame_after[3]) // 2)
            self.assertLess(abs(centre[0] - downs[0]), 6, "the frame did not go to the pressed place")
            self.assertLess(abs(centre[1] - downs[1]), 6, "the frame did not go to the pressed place")
            self.assertEqual(frame_after[2] - frame_after[0], frame_box[2] - frame_box[0], "the drag changed the zoom")
            # Nothing moves once the button is up: the map stays as it was after the drag.
            s.move(lx + lw + 40, ly + lh // 2)
            self.assertEqual(s.settled_shot(box).region(box), dragged.region(box), "the map moved after the drag")

            # View > MapLocator of the main window, active again, hides it and shows it again.
            s.run(["xdotool", "windowactivate", "--sync", main])
            self.command(s, "alt+v", "l")
            s.wait_gone(locator, "the locator to hide")
            self.command(s, "alt+v", "l")
            self.assertEqual(s.wait_window("^MapLocator$", what="the locator shown again"), locator)
            self.assertNotEqual(s.focused(), locator, "the locator took the keyboard")

            # View > Info Tool hides and shows the Info Tool; shown again it leaves the
            # keyboard with the map, so Alt+letter still opens the menus.
            info = s.wait_window("^Info Tool$")
            self.command(s, "alt+v", "i")
            s.wait_gone(info, "the Info Tool to hide")
            self.command(s, "alt+v", "i")
            info = s.wait_window("^Info Tool$", what="the Info Tool shown again")
            self.assertNotEqual(s.focused(), info, "the Info Tool took the keyboard")
            s.menu("alt+v", "Escape")

    # ---------------------------------------------------------------- helpers

    def command(self, s, *keys):
        """A menu command by its mnemonics, once the menu has opened."""
        known = set(s.windows(""))
        s.key(keys[0])
        s.wait_window("", what="the menu of " + keys[0], accept=lambda w: w not in known)
        s.key(*keys[1:])

    @staticmethod
    def count(shot, rect, colour):
        return shot.count(rect, lambda rgb: ex.near(rgb, colour, 12))

    @staticmethod
    def bounds(shot, rect, colour):
        l, t, r, b = rect
        xs, ys = [], []
        for y in range(t, b):
            for x in range(l, r):
                if ex.near(shot.pixel(x, y), colour, 12):
                    xs.append(x)
                    ys.append(y)
        return (min(xs), min(ys), max(xs) + 1, max(ys) + 1) if xs else None

    @staticmethod
    def find(shot, rect, colour, away_from=None):
        """A point of `colour` with the same colour 3 pixels around it, at least
        30 pixels outside the rectangle away_from when that is given."""
        l, t, r, b = rect
        for y in range(b - 6, t + 6, -2):
            for x in range(l + 6, r - 6, 2):
                if away_from and (away_from[0] - 30 < x < away_from[2] + 30
                                  and away_from[1] - 30 < y < away_from[3] + 30):
                    continue
                if all(ex.near(shot.pixel(x + i, y + j), colour, 12) for i in (-3, 0, 3) for j in (-3, 0, 3)):
                    return x, y
        return None


if __name__ == "__main__":
    unittest.main()
