"""GPX through Layer > Import Layer > GPX File... into the sample map, which is in
UTM zone 33 north: a waypoint, a route and a track with timed points become a
new layer file, the route's and track's points kept as nodes on Yes, and the
layer is added and drawn. Then Layer > Export Layer To GPX File... writes it
back, and OGR and GPSBabel read the same waypoint, route and track, their
positions (within 1e-9 degree) and times."""

import os
import re
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import editor_x as ex  # noqa: E402
from journey_shape import choose_file  # noqa: E402

# On the sample map's sheet (UTM 33 north from 500000 E, 5200000 N).
WAYPOINT = (15.012345678912, 46.956789123456)
TRACK = [(15.004, 46.948, "2024-05-06T07:08:09.125Z"), (15.014, 46.955, "2024-05-06T07:09:10Z"),
         (15.024, 46.961, "2024-05-06T07:10:11.500Z")]

GPX = ('<?xml version="1.0" encoding="UTF-8"?>\n'
       '<gpx version="1.1" creator="journey" xmlns="http://www.topografix.com/GPX/1/1">\n'
       '<wpt lat="%.12f" lon="%.12f"><ele>412.5</ele><name>Spring</name></wpt>\n'
       '<rte><name>Road</name><rtept lat="46.950" lon="15.006"/><rtept lat="46.958" lon="15.020"/></rte>\n'
       '<trk><name>Walk</name><trkseg>%s</trkseg></trk>\n</gpx>\n') % (
    WAYPOINT[1], WAYPOINT[0],
    "".join('<trkpt lat="%r" lon="%r"><time>%s</time></trkpt>' % (lat, lon, t) for lon, lat, t in TRACK))


def ogr_points(path, layer):
    """(lon, lat, time) of every point of a layer of a GPX file, as ogr2ogr lists them."""
    text = subprocess.run(["ogr2ogr", "-f", "CSV", "/vsistdout/", path, layer, "-lco", "GEOMETRY=AS_XY"],
                          capture_output=True, text=True, check=True).stdout
    lines = text.splitlines()
    head = lines[0].split(",")
    rows = [dict(zip(head, line.split(","))) for line in lines[1:]]
    return [(float(r["X"]), float(r["Y"]), r.get("time", "")) for r in rows]


class GpxJourney(unittest.TestCase):
    def test_import_into_the_sample_map_and_export_again(self):
        with ex.Session("gpx") as s:
            main = s.open_sample()
            gx, gy, gw, gh = s.geometry(main)
            frame = (gx, gy, gx + gw, gy + gh)
            box = ex.map_box(s.settled_shot(frame), frame)
            before = s.settled_shot(box)

            source = s.path("walk.gpx")
            with open(source, "w") as f:
                f.write(GPX)
            layer = s.path("walk.klz")
            s.menu("alt+l", "i", "p")
            choose_file(s, "^Open$", source, "the GPX file dialog")
            known = set(s.windows(""))
            choose_file(s, "^Save As$", layer, "the new layer file dialog")
            for what in ("the question to keep the points as nodes", "the question to add the layer"):
                question = s.wait_window("^" + re.escape(ex.MAIN_TITLE) + "$", what=what,
                                         accept=lambda w: w not in known and s.focused() == w)
                # Taken before the answer: the next question may come before this one is seen gone.
                known = set(s.windows(""))
                s.key("Return")  # Yes, the default button
                s.wait_gone(question, what + " to close")

            after = s.settled_shot(box)
            self.assertNotEqual(after.region(box), before.region(box), "the imported layer is not drawn")
            # The waypoint, the route and its two points as nodes, the track
            # and its three points as nodes.
            self.assertEqual(ex.rows(layer, "select mapeObjectType, Kind from _MapGeoData join _MapMetaData "
                                            "using (mapeID) order by mapeID"),
                             [(5, "waypoint"), (7, "route"), (5, "route point"), (5, "route point"), (7, "track"),
                              (5, "track point"), (5, "track point"), (5, "track point")])
            self.assertEqual(ex.rows(layer, "select Time from _MapMetaData where Kind = 'track point' order by mapeID"),
                             [(t,) for _, _, t in TRACK])

            out = s.path("export.gpx")
            s.menu("alt+l", "g")
            choose_file(s, "^Open$", layer, "the layer file dialog")
            s.wait_dialog("^Save As$", what="the GPX file dialog")
            known = set(s.windows(""))
            s.type(out)
            s.key("Return")
            closing = s.wait_window("^" + re.escape(ex.MAIN_TITLE) + "$", what="the conversion's message",
                                    accept=lambda w: w not in known and s.focused() == w)
            s.key("Return")
            s.wait_gone(closing, "the message to close")

            # The points of the route and the track are theirs, not waypoints.
            waypoints = ogr_points(out, "waypoints")
            self.assertEqual(len(waypoints), 1)
            self.assertAlmostEqual(waypoints[0][0], WAYPOINT[0], delta=1e-9)
            self.assertAlmostEqual(waypoints[0][1], WAYPOINT[1], delta=1e-9)
            route = ogr_points(out, "route_points")
            self.assertEqual(len(route), 2)
            self.assertAlmostEqual(route[1][0], 15.020, delta=1e-9)
            self.assertAlmostEqual(route[1][1], 46.958, delta=1e-9)
            track = ogr_points(out, "track_points")
            self.assertEqual(len(track), 3)
            for (lon, lat, t), (want_lon, want_lat, want_t) in zip(track, TRACK):
                self.assertAlmostEqual(lon, want_lon, delta=1e-9)
                self.assertAlmostEqual(lat, want_lat, delta=1e-9)
                self.assertEqual(t.replace("/", "-").replace(" ", "T").replace("+00", "Z"), want_t)
            babel = subprocess.run(["gpsbabel", "-i", "gpx", "-f", out, "-o", "gpx", "-F", "-"],
                                   capture_output=True, text=True, check=True).stdout
            self.assertEqual((babel.count("<rte>"), babel.count("<trk>")), (1, 1))
            self.assertEqual(re.findall(r"<time>([^<]*)</time>", babel)[-3:],
                             ["2024-05-06T07:08:09.125Z", "2024-05-06T07:09:10Z", "2024-05-06T07:10:11.500Z"])
            self.assertTrue(s.alive(), "the editor ended")


if __name__ == "__main__":
    unittest.main()
