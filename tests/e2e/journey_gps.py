"""A GPS receiver recorded into a new layer: a pseudo-terminal plays a real
receiver's log at a steady pace, the profile maps COM1 to it, and the user opens
GPS Device > Serial Port Conn..., opens the port, answers the questions for a
new layer, closes the port and saves. The layer file holds a node at every fix
of the log, the first included, west longitudes negative, with its date and
height, and the track through them. A survey receiver's log recorded into the
sample map (UTM zone 33N) keeps every node within a millimetre of its fix as
PROJ transforms it in double precision."""

import contextlib
import functools
import glob
import os
import select
import shutil
import struct
import subprocess
import sys
import time
import tty
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import editor_x as ex  # noqa: E402

MAKE_LAYER = os.path.join(ex.BUILD, "app", "MakeLayerFile")
# A survey receiver west of Greenwich with GN and GP talkers: GGA and RMC only.
LOG = os.path.join(os.path.dirname(__file__), "..", "data", "nmea", "trimble-rtk.nmea")
LINES_PER_SECOND = 50   # the log's 244 lines in about five seconds
# A u-blox ZED-F9P (centimetre receiver) in New Zealand: minutes with five decimals.
ZED_LOG = os.path.join(os.path.dirname(__file__), "..", "data", "nmea", "ublox-zed-f9p-4gnss.nmea")
ZED_LINES_PER_SECOND = 100   # its 1015 lines in about ten seconds
SAMPLE = os.path.join(ex.BUILD, "app", "sample")

NODE, POLYLINE = 5, 7


SATELLITES = b"$GPGSV,1,1,04,03,03,111,40,04,15,270,41,06,01,010,42,13,06,292,43*72\r\n"


def play(fd, log, rate, journal):
    """The receiver: silent until the editor speaks to it (the editor sends its
    SiRF switch on connecting), then satellites alone until the recording has
    begun (its journal is there: `journal` may be a pattern), then the log's lines at a steady pace; it
    keeps the line open until its standard input ends."""
    heard = b""
    while b"$PSRF" not in heard:
        try:
            heard += os.read(fd, 256)
        except OSError:   # hung up: the journey ended first
            return
    while not glob.glob(journal):
        os.write(fd, SATELLITES)
        time.sleep(0.1)
    play_log(fd, log, rate)
    sys.stdin.read()


def play_log(fd, log, rate):
    """Writes the log's lines at a steady pace of `rate` lines a second, then
    tells the journey on standard output."""
    with open(log, "rb") as f:
        lines = f.read().splitlines(keepends=True)
    start = time.monotonic()
    for i, line in enumerate(lines):
        delay = start + i / rate - time.monotonic()
        if delay > 0:
            time.sleep(delay)
        os.write(fd, line)
    print("played", flush=True)


def nmea_degrees(value, hemisphere):
    raw = float(value)
    degrees = int(raw) // 100 + (raw - 100 * (int(raw) // 100)) / 60
    return -degrees if hemisphere in "SW" else degrees


def position_sentences(path):
    """(kind, fields, latitude field, time field) of the log's GGA, GLL and RMC
    sentences with a good checksum and both values and hemispheres, in order."""
    with open(path, "rb") as f:
        text = f.read().decode("latin-1")
    for line in text.replace("\r", "\n").split("\n"):
        if not line.startswith("$") or "*" not in line:
            continue
        body, _, check = line[1:].partition("*")
        if check[:2].upper() != "%02X" % functools.reduce(lambda a, c: a ^ ord(c), body, 0):
            continue
        f = body.split(",")
        kind = f[0][2:]
        at = {"GGA": (2, 1), "RMC": (3, 1), "GLL": (1, 5)}.get(kind)
        if not at:
            continue
        lat, clock = at
        if len(f) > lat + 3 and f[lat] and f[lat + 1] and f[lat + 2] and f[lat + 3]:
            yield kind, f, lat, clock


def log_fixes(path):
    """(latitude, longitude, time) of the log's GGA, GLL and RMC sentences with a
    good checksum, in order."""
    return [(nmea_degrees(f[lat], f[lat + 1]), nmea_degrees(f[lat + 2], f[lat + 3]),
             "%s:%s:%s" % (f[clock][0:2], f[clock][2:4], f[clock][4:]))
            for _, f, lat, clock in position_sentences(path)]


def placed_fixes(path):
    """(latitude, longitude, time, date, altitude) of the positions a recording
    of the log places, read on the log's own terms: the GGA, GLL and RMC
    sentences with a good checksum of one time of day (the fraction's trailing
    zeros aside) make one epoch, which another time or a second sentence of a
    kind it has ends; it is a fix when one of them says so (RMC and GLL status
    A and no mode N, GGA quality 1 to 8), at the first such sentence's position
    and time, with the date of its RMC and the height of its valid GGA; a fix
    at the position placed before adds nothing."""
    placed, epoch = [], None

    def close():
        if epoch and epoch["fix"] and (not placed or placed[-1][:2] != epoch["fix"][:2]):
            placed.append(epoch["fix"] + (epoch["date"], epoch["altitude"]))

    for kind, f, lat, clock in position_sentences(path):
        if len(f[0]) != 5:
            continue
        t = f[clock] if len(f) > clock else ""
        key = t.rstrip("0").rstrip(".") if "." in t else t
        if epoch is None or not key or key != epoch["clock"] or kind in epoch["kinds"]:
            close()
            epoch = {"clock": key, "kinds": set(), "fix": None, "date": "", "altitude": ""}
        epoch["kinds"].add(kind)
        if kind == "GGA":
            valid = len(f) > 6 and f[6] in "12345678" and len(f[6]) == 1
        elif kind == "RMC":
            valid = f[2] == "A" and not (len(f) > 12 and f[12] == "N")
        else:
            valid = len(f) > 6 and f[6] == "A" and not (len(f) > 7 and f[7] == "N")
        if valid and not epoch["fix"]:
            epoch["fix"] = (nmea_degrees(f[lat], f[lat + 1]), nmea_degrees(f[lat + 2], f[lat + 3]),
                            "%s:%s:%s" % (t[0:2], t[2:4], t[4:]))
        if kind == "RMC" and len(f) > 9 and len(f[9]) == 6 and not epoch["date"]:
            d = f[9]
            epoch["date"] = "%s-%s-%s" % ("20" + d[4:6] if int(d[4:6]) < 80 else "19" + d[4:6], d[2:4], d[0:2])
        if kind == "GGA" and valid and len(f) > 9:
            epoch["altitude"] = f[9]
    close()
    return placed


def journal_records(layer_file):
    """The fix records of the editor's journal beside the layer file, as lists
    of fields: what its reader has made of a recording, before the window
    polls it."""
    try:
        with open(layer_file + ".recording.nmea", "rb") as f:
            return [line.decode().strip().split(",") for line in f if line.startswith(b"@fix,")]
    except FileNotFoundError:
        return []


def journal_fixes(layer_file):
    """How many fixes the journal holds."""
    return len(journal_records(layer_file))


def journal_ends_at(layer_file, fix):
    """Whether the journal's last placed fix is `fix` (its latitude and longitude)."""
    placed = [r for r in journal_records(layer_file) if r[2] == "N"]
    if not placed:
        return False
    last = placed[-1]
    return (abs(nmea_degrees(last[6], last[7]) - fix[0]) < 1e-10 and
            abs(nmea_degrees(last[8], last[9]) - fix[1]) < 1e-10)


def close_and_save_in_place(s, gps, gx, gy, layer_file):
    """Close in the GPS Data window at (gx, gy), then Ctrl+S, which saves a
    map opened from its workspace in place; waits for the saved track."""
    s.click(gx + 483, gy + 208)  # Close
    s.wait_gone(gps, "the GPS Data window to close")
    front(s)
    s.key("ctrl+s")
    ex.wait_rows(layer_file, "select count(*) from _MapGeoData where mapeObjectType=%d" % POLYLINE, [(1,)],
                 "the saved track")


def close_and_save_as(s, gps, gx, gy, workspace):
    """Close in the GPS Data window at (gx, gy), then the map saved as `workspace`."""
    s.click(gx + 483, gy + 208)  # Close
    s.wait_gone(gps, "the GPS Data window to close")
    save_map_as(s, workspace)


def wait_saved_track(layer_file):
    """The track of the recording saved in the layer file."""
    ex.wait_rows(layer_file, "select count(*) from _MapGeoData where mapeObjectType=%d" % POLYLINE, [(1,)],
                 "the saved track")


def wait_played(player):
    """The player's word that it has written its whole log."""
    line = ex.wait_until(lambda: select.select([player.stdout], [], [], 0.1)[0] and player.stdout.readline(),
                         "the receiver to play its log", timeout=60)
    assert line.strip() == b"played", "the receiver did not play its log"


@contextlib.contextmanager
def receiver_on_com1(s, log, rate):
    """A pseudo-terminal that the profile maps to COM1, with a player of `log`
    at `rate` lines a second on its other end; yields the player."""
    master, slave = os.openpty()
    tty.setraw(slave)
    s.write_profile({"Serial Ports": {"COM1": os.ttyname(slave)}})
    journal = os.path.join(s.folder, "Track.klz.recording.nmea")
    player = subprocess.Popen([sys.executable, __file__, "--play", str(master), log, str(rate), journal],
                              pass_fds=(master,), stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    os.close(master)
    try:
        yield player
    finally:
        # The line hangs up with its last holder gone, which ends a
        # player still waiting to be spoken to.
        os.close(slave)
        end_player(player)


def end_player(player):
    """Ends a player's standard input, which ends it, and waits for it."""
    player.stdin.close()
    try:
        player.wait(10)
    except subprocess.TimeoutExpired:
        player.kill()
        player.wait()
    player.stdout.close()


def new_map_with_layer(s, layer_file):
    """Starts the editor, makes a new map and loads the layer file into it."""
    s.start_editor()
    s.menu("alt+f", "n")
    s.wait_window("Veltrin Terravue1$", what="the new map")
    s.locator_aside()
    s.menu("alt+f", "l")
    dialog = s.wait_dialog("^Open$", what="the Load Layer dialog")
    s.type(layer_file)
    s.key("Return")
    s.wait_gone(dialog, "the Load Layer dialog to close")


def save_refused(s):
    """Ctrl+S on the main window, which the editor must refuse: its message is
    taken with Return, and it must have been the only window the save showed."""
    front(s)
    known = set(s.windows(""))
    s.key("ctrl+s")
    told = s.wait_window("^" + ex.MAIN_TITLE + "$", what="the message that the save failed",
                         accept=lambda w: w not in known)
    s.key("Return")
    s.wait_gone(told, "the message to close")
    return known


def front(s):
    """Clicks the main window's status bar, which brings it forward with the
    keyboard, and waits until it has the keyboard: keys sent before would go to
    the window that had it (a loaded machine takes its time)."""
    mx, my, mw, mh = s.geometry(s.main)
    s.click(mx + mw // 2, my + mh - 8)
    ex.wait_until(lambda: s.focused() == s.main, "the main window to take the keyboard")


def connect_new_layer(s, layer_file, asked=lambda: None, choose=lambda gx, gy: None):
    """GPS Device > Serial Port Conn..., Open Port (COM1 at 4800 baud as the
    window offers, or what `choose` picks in the window first); the map has a
    layer, so the window asks whether to record into a new one (`asked` runs
    then): yes, "Track", stored at `layer_file`. The GPS Data window and its
    position."""
    front(s)
    s.menu("alt+g", "s")
    gps = s.wait_window("^GPS Data$", what="the GPS Data window")
    gx, gy, _, _ = s.geometry(gps)
    choose(gx, gy)
    known = set(s.windows(""))
    s.click(gx + 387, gy + 20)  # Open Port
    question = s.wait_window("", what="the new layer question", accept=lambda w: w not in known)
    asked()
    s.key("Return")
    s.wait_gone(question, "the question to close")
    s.wait_dialog("^Add new layer$", what="the layer name dialog")
    s.type("Track")
    s.key("Return")
    dialog = s.wait_dialog("^Save As$", what="the new layer's file dialog")
    s.type(layer_file)
    s.key("Return")
    s.wait_gone(dialog, "the layer file dialog to close")
    return gps, gx, gy


def save_map_as(s, workspace):
    """Ctrl+S on a map without a workspace: the Save As dialog, the name typed.
    A tool window a new map shows late (the locator) may take the keyboard
    between the main window taking it and the keys: the keys then went there,
    and are sent again once the main window has the keyboard back."""
    for _ in range(3):
        front(s)
        s.key("ctrl+s")
        try:
            ex.wait_until(lambda: s.windows("^Save As$") or s.focused() != s.main, "the Save As dialog")
        except AssertionError:
            break
        if s.windows("^Save As$"):
            break
    dialog = s.wait_dialog("^Save As$", what="the Save As dialog")
    s.type(workspace)
    s.key("Return")
    s.wait_gone(dialog, "the Save As dialog to close")


class GpsJourney(unittest.TestCase):
    def test_record_a_receiver_into_a_new_layer(self):
        with ex.Session("gps") as s:
            base, track, workspace = s.path("Base.klz"), s.path("Track.klz"), s.path("Walk.kwz")
            # A layer in WGS 84, so that the map's coordinates are the fixes' own degrees.
            subprocess.run([MAKE_LAYER, base, "Base", "4326"], check=True, capture_output=True)
            with receiver_on_com1(s, LOG, LINES_PER_SECOND) as player:
                self.journey(s, player, base, track, workspace)

    def journey(self, s, player, base, track, workspace):
        new_map_with_layer(s, base)
        gps, gx, gy = connect_new_layer(s, track)

        wait_played(player)
        # Every fix of the log has reached the editor once its journal holds the last.
        fixes = placed_fixes(LOG)
        ex.wait_until(lambda: journal_ends_at(track, fixes[-1]),
                      "the editor to receive the log's last fix")
        s.click(gx + 483, gy + 20)  # Close Port: the track goes into the layer
        s.click(gx + 483, gy + 208)  # Close
        s.wait_gone(gps, "the GPS Data window to close")

        save_map_as(s, workspace)
        ex.wait_rows(track, "select count(*) from _MapGeoData where mapeObjectType=%d" % POLYLINE, [(1,)],
                     "the saved track")
        self.assertEqual(ex.rows(workspace, "select LayerName from _LayerProperty"), [("Base",), ("Track",)])
        self.assertEqual(ex.rows(base, "select count(*) from _MapGeoData"), [(0,)], "the old layer was recorded into")

        # Every fix of the log at a new position is a node, the first
        # included, in the log's order, and carries its degrees, its time,
        # its date and its height.
        nodes = ex.rows(track, "select g.mapeGeoData, m.Latitude, m.Longitude, m.Time, m.Date, m.Altitude "
                               "from _MapGeoData g join _MapMetaData m using (mapeID) where g.mapeObjectType=%d "
                               "order by mapeID" % NODE)
        self.assertEqual(len(nodes), len(fixes), "not every fix of the log is a node")
        self.assertEqual(ex.rows(track, "select type from pragma_table_info('_MapMetaData') where name='Date'"),
                         [("DATE",)], "the date of a fix is not a DATE field")
        for (geometry, latitude, longitude, clock, date, altitude), (lat, lon, time_, day, height) in zip(nodes, fixes):
            self.assertAlmostEqual(float(latitude), lat, delta=1e-10)
            self.assertAlmostEqual(float(longitude), lon, delta=1e-10)
            self.assertEqual(clock, time_)
            self.assertEqual(date, day)
            self.assertEqual(altitude, float(height) if height else None)
            x, y = struct.unpack("<2d", geometry)
            self.assertAlmostEqual(x, lon, delta=1e-5, msg="a node is not at its longitude")
            self.assertAlmostEqual(y, lat, delta=1e-5, msg="a node is not at its latitude")

        # The track runs through the nodes, in their order.
        (line,), = ex.rows(track, "select mapeGeoData from _MapGeoData where mapeObjectType=%d" % POLYLINE)
        vertices = struct.unpack("<%dd" % (len(line) // 8), line)
        self.assertEqual([vertices[i:i + 2] for i in range(0, len(vertices), 2)],
                         [struct.unpack("<2d", n[0]) for n in nodes], "the track does not run through the nodes")

    def test_a_survey_receiver_keeps_its_millimetres_in_the_sample_map(self):
        with ex.Session("gpsutm") as s:
            for f in glob.glob(os.path.join(SAMPLE, "*.k[lw]z")):
                shutil.copy(f, s.folder)
            track = s.path("Track.klz")
            with receiver_on_com1(s, ZED_LOG, ZED_LINES_PER_SECOND) as player:
                s.start_editor(s.path("Sample.kwz"))
                s.wait_window("Sample", what="the sample map")
                s.locator_aside()
                gps, gx, gy = connect_new_layer(s, track)
                wait_played(player)
                last = placed_fixes(ZED_LOG)[-1]
                ex.wait_until(lambda: journal_ends_at(track, last),
                              "the editor to receive the log's last fix")
                s.click(gx + 483, gy + 20)  # Close Port
                close_and_save_in_place(s, gps, gx, gy, track)

            self.assertEqual(ex.rows(track, "select MapEVersion from _MapProperty where ROWID=1"), [(212,)])
            nodes = ex.rows(track, "select g.mapeGeoData, m.Latitude, m.Longitude from _MapGeoData g "
                                   "join _MapMetaData m using (mapeID) where g.mapeObjectType=%d order by mapeID"
                            % NODE)
            # The receiver stands nearly still, moving a few millimetres in one
            # coordinate or the other: every fix at a new position is a node,
            # the first included, at the receiver's own digits.
            fixes = placed_fixes(ZED_LOG)
            self.assertEqual(len(nodes), len(fixes), "not every fix of the log is a node")
            for (_, latitude, longitude), (lat, lon, _, _, _) in zip(nodes, fixes):
                self.assertAlmostEqual(float(latitude), lat, delta=1e-10)
                self.assertAlmostEqual(float(longitude), lon, delta=1e-10)
            # PROJ's own transformation of every fix of the log, in double precision.
            fixes = log_fixes(ZED_LOG)
            projected = subprocess.run(["cs2cs", "-f", "%.6f", "EPSG:4326", "EPSG:32633"],
                                       input="".join("%.12f %.12f\n" % (lat, lon) for lat, lon, _ in fixes),
                                       capture_output=True, text=True, check=True).stdout.split("\n")
            expected = [tuple(float(v) for v in line.split()[:2]) for line in projected if line.strip()]
            self.assertEqual(len(expected), len(fixes))
            for geometry, latitude, longitude in nodes:
                x, y = struct.unpack("<2d", geometry)
                nearest = min(expected, key=lambda e: (e[0] - x) ** 2 + (e[1] - y) ** 2)
                self.assertLess(max(abs(nearest[0] - x), abs(nearest[1] - y)), 0.001,
                                "a node at %r, %r (%s, %s) is more than a millimetre from PROJ's %r"
                                % (x, y, latitude, longitude, nearest))


if __name__ == "__main__":
    if len(sys.argv) > 1 and sys.argv[1] == "--play":
        play(int(sys.argv[2]), sys.argv[3], float(sys.argv[4]), sys.argv[5])
    else:
        unittest.main()
