"""Cancel in every progress window, pressed with the mouse, under a window
manager. In a new map in WGS 84: the import of a shapefile of 20 000 points
and of a GPX file of 60 000 waypoints, each cancelled: no layer file is
written, the editor says so once the window is gone, and asks nothing more.
The shapefile imported whole: its .dbf holds fewer records than it has
shapes, and that warning shows with the progress window gone and above the
main window. The layer exported to a shapefile and to a GPX file, each
cancelled: no file is written. A receiver's log of 5 MB opened in the log
viewer, cancelled: no viewer opens. The same log drawn into a new layer,
cancelled: the saved layer file keeps none of its nodes.

The editor is held (SIGSTOP) from the key that starts the work and let run
in slices of ten milliseconds until its progress window shows; held, the
pointer moves to Cancel and clicks, so that the click reaches the window
while the work runs however fast this machine does it; let go, the editor
finds the click at its next step."""

import os
import re
import signal
import struct
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import editor_x as ex  # noqa: E402
from journey_shape import choose_file  # noqa: E402

POINTS = 20000
WAYPOINTS = 60000
RECORDS = 10
QUESTION = "^" + re.escape(ex.MAIN_TITLE) + "$"


def take_file(s, title, path, what):
    """Types `path` into the file dialog titled `title` and takes it, holding the
    editor from that key on: the work it starts has not begun."""
    s.wait_dialog(title, what=what)
    s.type(path)
    s.key("Return")
    os.kill(s.editor.pid, signal.SIGSTOP)


def make_points(folder):
    """A WGS 84 point shapefile made by ogr2ogr, whose .dbf is then cut to its
    first RECORDS records (its header's record count and its length)."""
    csv = os.path.join(folder, "points.csv")
    with open(csv, "w") as f:
        f.write("x,y,code\n")
        for i in range(POINTS):
            f.write("%.6f,%.6f,%d\n" % (15 + (i % 250) * 1e-4, 47 + (i // 250) * 1e-4, i))
    shp = os.path.join(folder, "points.shp")
    subprocess.run(["ogr2ogr", "-q", "-f", "ESRI Shapefile", shp, csv, "-oo", "X_POSSIBLE_NAMES=x",
                    "-oo", "Y_POSSIBLE_NAMES=y", "-a_srs", "EPSG:4326"], check=True, capture_output=True)
    dbf = os.path.join(folder, "points.dbf")
    with open(dbf, "r+b") as f:
        head = f.read(12)
        header_size, record_size = struct.unpack("<HH", head[8:12])
        f.seek(4)
        f.write(struct.pack("<I", RECORDS))
        f.truncate(header_size + RECORDS * record_size)
        f.seek(0, 2)
        f.write(b"\x1a")
    return shp


def make_gpx(folder):
    path = os.path.join(folder, "many.gpx")
    with open(path, "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n'
                '<gpx version="1.1" creator="journey" xmlns="http://www.topografix.com/GPX/1/1">\n')
        for i in range(WAYPOINTS):
            f.write('<wpt lat="%.7f" lon="%.7f"><name>w%d</name></wpt>\n' % (47 + i * 1e-6, 15 + i * 1e-6, i))
        f.write("</gpx>\n")
    return path


def nmea(body):
    checksum = 0
    for c in body.encode():
        checksum ^= c
    return "$%s*%02X\r\n" % (body, checksum)


def make_log(folder):
    """A log of 5 MB: GGA fixes of a walk, a new position each."""
    path = os.path.join(folder, "walk.nmea")
    with open(path, "w", newline="") as f:
        size, i = 0, 0
        while size < 5 << 20:
            lat, lon = 47 + i * 1e-6, 15 + i * 1e-6
            line = nmea("GPGGA,%02d%02d%02d,%02d%07.4f,N,%03d%07.4f,E,1,08,0.9,412.0,M,46.9,M,," % (
                (i // 3600) % 24, (i // 60) % 60, i % 60, int(lat), (lat % 1) * 60, int(lon), (lon % 1) * 60))
            f.write(line)
            size += len(line)
            i += 1
    return path


class CancelJourney(unittest.TestCase):
    def test_cancel_in_every_progress_window(self):
        with ex.Session("cancel", window_manager=True) as s:
            s.write_profile({"Settings": {"Coordination System": "4326"}})
            self.main = s.start_editor()
            s.info_tool_aside()
            s.menu("alt+f", "n")
            s.wait_window("Veltrin Terravue1$", what="the new map")
            s.locator_aside()
            shp = make_points(s.folder)

            # The shapefile's import, cancelled.
            cancelled = s.path("cancelled.klz")
            self.start_shape_import(s, shp, cancelled)
            self.cancel_and_acknowledge(s, "the shapefile import")
            self.assertFalse(os.path.exists(cancelled) or os.path.exists(cancelled + ".part"),
                             "a cancelled import wrote its layer file")

            # The GPX file's import, cancelled.
            gpx = make_gpx(s.folder)
            s.menu("alt+l", "i", "p")
            choose_file(s, "^Open$", gpx, "the GPX file dialog")
            known = set(s.windows(""))
            choose_file(s, "^Save As$", cancelled, "the new layer file dialog")
            s.wait_window(QUESTION, what="the question to keep points as nodes",
                          accept=lambda w: w not in known and s.focused() == w)
            s.key("Return")
            os.kill(s.editor.pid, signal.SIGSTOP)
            self.cancel_and_acknowledge(s, "the GPX import")
            self.assertFalse(os.path.exists(cancelled) or os.path.exists(cancelled + ".part"),
                             "a cancelled GPX import wrote its layer file")

            # The shapefile imported whole: the .dbf's shortfall is said above
            # the main window, the progress window gone.
            layer = s.path("points.klz")
            self.start_shape_import(s, shp, layer, hold=False)
            s.wait_window(r"^Progress", what="the progress window of the whole import")
            known = set(s.windows(""))
            warning = s.wait_window(QUESTION, what="the warning of the .dbf's records", timeout=300,
                                    accept=lambda w: w not in known and s.focused() == w)
            self.assertEqual(s.windows(r"^Progress"), [], "the progress window stays over the warning")
            order = ex.stacking(s)
            self.assertGreater(order.index(int(warning)), order.index(int(self.main)),
                               "the warning is under the main window")
            s.key("Return")
            s.wait_gone(warning, "the warning to close")
            question = s.wait_window(QUESTION, what="the question to add the layer",
                                     accept=lambda w: w != warning and s.focused() == w)
            s.key("Tab", "Return")  # No
            s.wait_gone(question, "the question to close")
            self.assertEqual(ex.rows(layer, "select count(*) from _MapGeoData"), [(POINTS,)])

            # Its exports, cancelled: no file of either.
            for key, out, what in (("e", "out.shp", "the shapefile export"), ("g", "out.gpx", "the GPX export")):
                s.menu("alt+l", key)
                choose_file(s, "^Open$", layer, "the layer file dialog")
                take_file(s, "^Save As$", s.path(out), "the file dialog of " + what)
                self.cancel_and_acknowledge(s, what)
                self.assertEqual([f for f in os.listdir(s.folder) if f.startswith("out.")], [],
                                 "the cancelled %s wrote files" % what)

            # A receiver's log in the viewer, cancelled: no viewer.
            log = make_log(s.folder)
            s.menu("alt+l", "i", "g")
            take_file(s, "^Open$", log, "the log file dialog")
            self.press_cancel(s, "the log viewer's reading")
            self.assertEqual(s.windows("^View Data Import$"), [], "the viewer opened after Cancel")
            # Back to the map, by its title bar, as a user would.
            mx, my, mw, _ = s.geometry(self.main)
            s.click(mx + mw // 2, my - 11)
            ex.wait_until(lambda: s.focused() == self.main, "the main window to have the keyboard")

            # The log drawn into a new layer, cancelled: the layer keeps none
            # of it, as the saved map shows.
            walk = s.path("walk.klz")
            s.menu("alt+g", "d")
            choose_file(s, "^Open$", log, "the log file dialog")
            name = s.wait_dialog("^Add new layer$", what="the new layer's name")
            s.type("walk")
            s.key("Return")
            s.wait_gone(name, "the new layer's name to close")
            take_file(s, "^Save As$", walk, "the new layer's file dialog")
            self.cancel_and_acknowledge(s, "the log's drawing")
            s.key("ctrl+s")
            choose_file(s, "^Save As$", s.path("walk.kwz"), "the map's save dialog")
            s.menu("alt+f", "x")
            self.assertEqual(s.wait_exit(), 0)
            self.assertEqual(ex.rows(walk, "select count(*) from _MapGeoData"), [(0,)],
                             "the layer keeps objects of a cancelled log")

    def start_shape_import(self, s, shp, layer, hold=True):
        s.menu("alt+l", "i", "s")
        choose_file(s, "^Open$", shp, "the shape file dialog")
        choose_file(s, "^Save As$", layer, "the new layer file dialog")
        s.wait_dialog("^Setting Properties$", what="the drawing properties dialog")
        s.key("Return")
        if hold:
            os.kill(s.editor.pid, signal.SIGSTOP)

    def press_cancel(self, s, what):
        """The editor, held, runs in slices until its progress window shows; held,
        Cancel is clicked; let go, the window closes."""
        deadline = time.monotonic() + 120 * ex.CEILING
        try:
            while True:
                shown = s.windows(r"^Progress")
                if shown:
                    break
                self.assertLess(time.monotonic(), deadline, "no progress window of " + what)
                os.kill(s.editor.pid, signal.SIGCONT)
                time.sleep(0.01)
                os.kill(s.editor.pid, signal.SIGSTOP)
            x, y, w, h = s.geometry(shown[-1])
            # Cancel stands right of the bar, ten pixels in from the corner.
            s.click(x + w - 30, y + h - 20)
        finally:
            os.kill(s.editor.pid, signal.SIGCONT)
        s.wait_gone(shown[-1], "the progress window of %s to close on Cancel" % what)

    def cancel_and_acknowledge(self, s, what):
        """Cancel, then the message that says so, with no progress window left."""
        known = set(s.windows(""))
        self.press_cancel(s, what)
        box = s.wait_window(QUESTION, what="the message that %s was cancelled" % what,
                            accept=lambda w: w not in known and s.focused() == w)
        self.assertEqual(s.windows(r"^Progress"), [], "a progress window stays after Cancel")
        s.key("Return")
        s.wait_gone(box, "the message to close")
        self.assertTrue(s.alive(), "the editor ended after Cancel in " + what)


if __name__ == "__main__":
    unittest.main()
