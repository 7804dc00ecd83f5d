"""The menus' look, pixel for pixel, against stored pictures in
tests/e2e/reference/: the File and View menus opened with the mouse on the menu
bar, and the Map menu opened from the keyboard (Alt+M, Down twice), then its
Drawing submenu (Right, Down twice).

A failure names how many pixels differ and keeps the picture seen beside the
reference as NAME.actual.png (in KV_E2E_FAILURES when that is set, else in
the reference folder).

After a deliberate change of the menus' look (a style, a border, a font, an
icon, the menu bar), look at the pictures of a run, then write them anew as the
references with one command, from the build folder's editor:

    KV_BUILD_DIR=build python3 tests/e2e/journey_menulook.py --update-references

The pictures depend on the fonts of tools/install-deps.sh; the harness keeps
the caller's desktop settings out, so they are the same on every machine."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import editor_x as ex  # noqa: E402

REFERENCES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "reference")
UPDATE = "--update-references" in sys.argv

# Pixels may differ by antialiasing only: a few, by a little.
CHANNEL_TOLERANCE = 40
MAX_DIFFERING = 12


def dark_columns(shot, band):
    """The runs of columns in band = (left, top, right, bottom) holding dark pixels,
    merged across gaps narrower than 6 pixels: the titles of a menu bar."""
    l, t, r, b = band
    cols = [x for x in range(l, r) if any(ex.dark(shot.pixel(x, y)) for y in range(t, b))]
    runs = []
    for x in cols:
        if runs and x - runs[-1][1] < 6:
            runs[-1][1] = x
        else:
            runs.append([x, x])
    return runs


class MenuLookJourney(unittest.TestCase):
    def test_menus_look_as_stored(self):
        with ex.Session("menulook", window_manager=True) as s:
            main = s.open_sample()
            mx, my, mw, mh = s.geometry(main)
            # The menu bar: the top band of the main window's client area.
            bar = (mx, my, mx + mw, my + 20)
            titles = dark_columns(s.settled_shot(bar), bar)
            self.assertGreaterEqual(len(titles), 8, "the menu bar shows no titles")
            failures = []

            # File and View (the first and third titles) with the mouse.
            for name, index in (("file", 0), ("view", 2)):
                left, right = titles[index]
                popup = self.popup(s, lambda: s.click((left + right) // 2, my + 10), "the %s menu" % name)
                self.check(s, popup, "menu_" + name + "_mouse", failures)
                s.key("Escape")
                s.wait_gone(popup, "the %s menu to close" % name)
                # Menu bar tracking ends with a second Escape where the first only closed the popup.
                s.key("Escape")

            # Map > Drawing from the keyboard, the pointer away from the menus.
            s.move(ex.SCREEN_W - 5, ex.SCREEN_H - 5)
            map_menu = self.popup(s, lambda: s.key("alt+m"), "the Map menu")
            s.key("Down", "Down")
            self.check(s, map_menu, "menu_map_keys", failures)
            drawing = self.popup(s, lambda: s.key("Right"), "the Drawing submenu")
            s.key("Down", "Down")
            self.check(s, drawing, "menu_map_drawing_keys", failures)
            s.key("Escape", "Escape", "Escape")
            s.wait_gone(map_menu, "the Map menu to close")
            self.assertTrue(s.alive())
            if failures:
                self.fail("\n".join(failures))

    # ---------------------------------------------------------------- helpers

    @staticmethod
    def popup(s, action, what):
        """Runs action and returns the window it opens."""
        known = set(s.windows(""))
        action()
        return s.wait_window("", what=what, accept=lambda w: w not in known)

    def check(self, s, window, name, failures):
        """Compares the window's pixels, once they settle, with the reference `name`;
        with --update-references writes them as the reference instead."""
        x, y, w, h = s.geometry(window)
        rect = (x, y, x + w, y + h)
        pixels = s.settled_shot(rect).region(rect)
        reference = os.path.join(REFERENCES, name + ".png")
        if UPDATE:
            os.makedirs(REFERENCES, exist_ok=True)
            ex.write_png(reference, w, h, pixels)
            return
        self.assertTrue(os.path.exists(reference), "no reference %s: run with --update-references" % reference)
        rw, rh, want = ex.read_png(reference)
        if (rw, rh) == (w, h):
            differing = sum(1 for i in range(0, len(want), 3)
                            if any(abs(a - b) > CHANNEL_TOLERANCE for a, b in zip(want[i:i + 3], pixels[i:i + 3])))
            if differing <= MAX_DIFFERING:
                return
            problem = "%s: %d pixels differ from the reference (at most %d may)" % (name, differing, MAX_DIFFERING)
        else:
            problem = "%s: %dx%d pixels, the reference %dx%d" % (name, w, h, rw, rh)
        folder = ex.FAILURES or REFERENCES
        os.makedirs(folder, exist_ok=True)
        actual = os.path.join(folder, name + ".actual.png")
        ex.write_png(actual, w, h, pixels)
        failures.append(problem + "; the picture seen: " + actual)


if __name__ == "__main__":
    if UPDATE:
        sys.argv.remove("--update-references")
    unittest.main()
