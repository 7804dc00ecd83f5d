"""Survey capture through the real program: RTK fixed within 5 cm is required
and an averaged node takes 10 fixes (the profile, as Preferences > GPS keeps
them). A receiver on a pseudo-terminal gives a fix within the requirement, one
in RTK float and one autonomous, the status line's last pane showing each in
the colour of its class (green, amber, red); then, once the user has picked GPS Device > Record Averaged
Node, it stands still for ten fixes within the requirement and two whose error
is a metre. Close Port tells what was held back. The saved layer holds the
first fix and one node at the mean of the ten, taken on the ellipsoid and
computed here independently, with their count and their deviations east and
north; no fix held back is a node, nor in the mean."""

import math
import os
import select
import struct
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import editor_x as ex  # noqa: E402
from journey_gps import connect_new_layer, front, journal_records, new_map_with_layer  # noqa: E402
from journey_gps import close_and_save_as, wait_saved_track  # noqa: E402
from journey_gpsfield import SATELLITES, PtyPlayer, checked, satellites_until_go, spoken_to, wait_box  # noqa: E402

MAKE_LAYER = os.path.join(ex.BUILD, "app", "MakeLayerFile")
NODE = 5

FIRST = (47.5, 8.5)          # RTK fixed, 2 cm: a node
FLOAT = (47.5001, 8.5001)    # RTK float: held back
AUTONOMOUS = (47.5003, 8.5003)   # a plain GPS fix: held back
STAND = (47.5002, 8.5002)    # where the antenna stands while the node is averaged
METRE = 1 / 111200.0
GREEN, AMBER, RED = (0, 128, 0), (255, 176, 0), (192, 0, 0)   # the status pane's three classes         # about a metre of latitude, in degrees


def standing():
    """The fixes while the antenna stands: (latitude, longitude, within). Ten
    within the requirement, millimetres apart; two of a metre's error, a metre
    off (were they in the mean, it would move by some 17 cm)."""
    fixes = []
    for i in range(10):
        fixes.append((STAND[0] + (i % 3 - 1) * 2e-8 + i * 1e-9, STAND[1] + (i % 4 - 1.5) * 3e-8, True))
        if i in (3, 6):
            fixes.append((STAND[0] + METRE, STAND[1] - METRE, False))
    return fixes


def epoch(n, lat, lon, quality, error):
    """The GGA and GST of fix `n` (a tenth of a second apart) at `lat`, `lon`."""
    clock = "1000%02d.%d" % (n // 10, n % 10)
    return (checked("GPGGA,%s,%s,%s,%d,14,0.6,400.000,M,48.000,M,1.0,0012"
                    % (clock, dm(lat, 2, "N", "S"), dm(lon, 3, "E", "W"), quality)) + "\r\n" +
            checked("GPGST,%s,0.5,0.02,0.01,45.0,%s,%s,0.040" % (clock, error, error)) + "\r\n").encode()


def dm(value, width, positive, negative):
    a = abs(value)
    d = int(a)
    return "%0*d%011.8f,%s" % (width, d, (a - d) * 60, negative if value < 0 else positive)


def as_written(value, width):
    """The degrees a receiver's sentence of `value` states, as dm writes them."""
    text, hemisphere = dm(value, width, "+", "-").split(",")
    degrees = int(text[:width]) + float(text[width:]) / 60
    return -degrees if hemisphere == "-" else degrees


def play(fd):
    """The receiver: silent until the editor speaks to it, then satellites until
    "go"; the first fix, the float one and the autonomous one, each followed by
    satellites until "go" again, then the standing fixes at 10 Hz, and
    satellites until its input ends."""
    if not spoken_to(fd):
        return

    def wait_go():
        satellites_until_go(fd)
    wait_go()
    # The first epoch ends with the next; the second, at the same place, is complete by itself.
    os.write(fd, epoch(0, FIRST[0], FIRST[1], 4, "0.020") + epoch(1, FIRST[0], FIRST[1], 4, "0.020"))
    wait_go()
    os.write(fd, epoch(2, FLOAT[0], FLOAT[1], 5, "0.020"))
    wait_go()
    os.write(fd, epoch(3, AUTONOMOUS[0], AUTONOMOUS[1], 1, "0.020"))
    wait_go()
    for n, (lat, lon, within) in enumerate(standing(), start=4):
        os.write(fd, epoch(n, lat, lon, 4, "0.004" if within else "1.000"))
        time.sleep(0.1)
    while not select.select([sys.stdin], [], [], 0.1)[0]:
        os.write(fd, SATELLITES)
    sys.stdin.read()


# WGS 84, for the mean computed independently of the program.
A, F = 6378137.0, 1 / 298.257223563
E2 = F * (2 - F)


def ecef(lat, lon, h):
    la, lo = math.radians(lat), math.radians(lon)
    n = A / math.sqrt(1 - E2 * math.sin(la) ** 2)
    return ((n + h) * math.cos(la) * math.cos(lo), (n + h) * math.cos(la) * math.sin(lo),
            (n * (1 - E2) + h) * math.sin(la))


def geodetic(x, y, z):
    lon = math.atan2(y, x)
    p = math.hypot(x, y)
    lat = math.atan2(z, p * (1 - E2))
    for _ in range(10):
        n = A / math.sqrt(1 - E2 * math.sin(lat) ** 2)
        h = p / math.cos(lat) - n
        lat = math.atan2(z, p * (1 - E2 * n / (n + h)))
    return math.degrees(lat), math.degrees(lon)


def mean_and_deviations(fixes, height):
    """The mean of the fixes in the earth-centred frame, as latitude and
    longitude, and the sample standard deviations in metres east and north
    about it."""
    points = [ecef(lat, lon, height) for lat, lon in fixes]
    mx, my, mz = (sum(p[k] for p in points) / len(points) for k in range(3))
    lat, lon = geodetic(mx, my, mz)
    la, lo = math.radians(lat), math.radians(lon)
    east, north = [], []
    for x, y, z in points:
        dx, dy, dz = x - mx, y - my, z - mz
        east.append(-math.sin(lo) * dx + math.cos(lo) * dy)
        north.append(-math.sin(la) * math.cos(lo) * dx - math.sin(la) * math.sin(lo) * dy + math.cos(la) * dz)
    sd = lambda v: math.sqrt(sum(d * d for d in v) / (len(v) - 1))  # noqa: E731
    return lat, lon, sd(east), sd(north)


def outcomes(track):
    return [r[2] for r in journal_records(track)]


class GpsQualityJourney(unittest.TestCase):
    def test_an_averaged_node_and_a_fix_held_back_for_its_quality(self):
        with ex.Session("gpsquality") as s:
            base, track, workspace = s.path("Base.klz"), s.path("Track.klz"), s.path("Survey.kwz")
            subprocess.run([MAKE_LAYER, base, "Base", "4326"], check=True, capture_output=True)
            receiver = PtyPlayer(s, __file__, [], {"GPS": {"Require Quality": "T", "Worst Fix": "4",
                                                           "Largest Horizontal Error": "0.05", "Average Fixes": "10"}})
            try:
                new_map_with_layer(s, base)
                s.info_tool_aside()
                gps, gx, gy = connect_new_layer(s, track, receiver.go)
                # The status line's last pane shows each fix's quality in the colour of its class:
                # the first fix is a node (green), the float one (amber) and the autonomous one (red) held back.
                mx, my, mw, mh = s.geometry(s.main)
                pane = (mx + mw // 2, my + mh - 18, mx + mw, my + mh)
                for shown, colour, what in ((["N", "R"], GREEN, "the first fix placed"),
                                            (["N", "R", "H"], AMBER, "the float fix held back"),
                                            (["N", "R", "H", "H"], RED, "the autonomous fix held back")):
                    if colour != GREEN:
                        receiver.go()
                    ex.wait_until(lambda: outcomes(track) == shown, what)
                    ex.wait_until(lambda: s.shot().count(pane, lambda rgb: ex.near(rgb, colour, 8)) > 100,
                                  what + " to be shown in its colour")
                    others = [c for c in (GREEN, AMBER, RED) if c != colour]
                    shot = s.shot()
                    self.assertEqual([shot.count(pane, lambda rgb: ex.near(rgb, c, 8)) for c in others], [0, 0],
                                     what + ": the pane shows another class's colour")

                front(s)
                s.menu("alt+g", "a")
                progress = s.wait_window("^Record Averaged Node$", what="the averaging progress window")
                receiver.go()
                s.wait_gone(progress, "the averaged node to be placed")
                ex.wait_until(lambda: len(outcomes(track)) == 17, "the averaged node in the journal")
                self.assertEqual(outcomes(track),
                                 ["N", "R", "H", "H"] + ["A" if w else "H" for _, _, w in standing()] + ["N"])
                # The last fix was within the requirement.
                ex.wait_until(lambda: s.shot().count(pane, lambda rgb: ex.near(rgb, GREEN, 8)) > 100,
                              "the last fix's quality to be shown green")

                s.click(gx + 483, gy + 20)  # Close Port: it tells the total held back
                box = wait_box(s, "the message of the fixes held back")
                s.key("Return")
                s.wait_gone(box, "the message to close")
                close_and_save_as(s, gps, gx, gy, workspace)
            finally:
                receiver.close()
            wait_saved_track(track)
            nodes = ex.rows(track, "select g.mapeGeoData, m.Latitude, m.Longitude, m.FixQuality, m.AveragedFixes, "
                                   "m.StdDevEast, m.StdDevNorth from _MapGeoData g join _MapMetaData m using (mapeID) "
                                   "where g.mapeObjectType=%d order by mapeID" % NODE)
            self.assertEqual(len(nodes), 2, "a fix held back became a node, or the averaged node is missing")
            first, averaged = nodes
            self.assertAlmostEqual(float(first[1]), FIRST[0], delta=1e-10)
            self.assertAlmostEqual(float(first[2]), FIRST[1], delta=1e-10)
            self.assertIsNone(first[4], "a single fix has an averaged count")

            within = [(as_written(lat, 2), as_written(lon, 3)) for lat, lon, w in standing() if w]
            # The fixes' height on the ellipsoid: 400 m above the geoid, which lies 48 m above it.
            lat, lon, east, north = mean_and_deviations(within, 448.0)
            self.assertEqual(averaged[4], 10)
            self.assertAlmostEqual(float(averaged[1]), lat, delta=1e-9, msg="the node is not at the mean of the ten")
            self.assertAlmostEqual(float(averaged[2]), lon, delta=1e-9, msg="the node is not at the mean of the ten")
            x, y = struct.unpack("<2d", averaged[0])
            self.assertAlmostEqual(x, lon, delta=1e-8)
            self.assertAlmostEqual(y, lat, delta=1e-8)
            # Deviations to the tenth of a millimetre, as the node keeps them.
            self.assertAlmostEqual(averaged[5], east, delta=0.00006)
            self.assertAlmostEqual(averaged[6], north, delta=0.00006)


if __name__ == "__main__":
    if len(sys.argv) > 1 and sys.argv[1] == "--play":
        play(int(sys.argv[2]))
    else:
        unittest.main()
