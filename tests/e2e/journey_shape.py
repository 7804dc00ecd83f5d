"""Shapefiles through Layer > Import Layer > Shape File...: three shapefiles made
by GDAL (polygons, polylines, points), each written as a new layer file with the
drawing properties it was given and added to the map on Yes; the map shows
them. Then Layer > Export Layer To Shape File writes the polygon layer back,
and ogrinfo reads it: its shape type, features and values."""

import json
import os
import re
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import editor_x as ex  # noqa: E402

FEATURES = {
    "parcels": [({"type": "Polygon", "coordinates": [[[0, 0], [0, 40], [60, 40], [60, 0], [0, 0]]]}, "north"),
                ({"type": "Polygon", "coordinates": [[[70, 0], [70, 30], [100, 30], [70, 0]]]}, "south")],
    "roads": [({"type": "LineString", "coordinates": [[0, 50], [100, 50]]}, "main")],
    "wells": [({"type": "Point", "coordinates": [50, 20]}, "w1")],
}


def make_shapefile(folder, name):
    collection = {"type": "FeatureCollection", "features": [
        {"type": "Feature", "properties": {"Name": label}, "geometry": geometry}
        for geometry, label in FEATURES[name]]}
    source = os.path.join(folder, name + ".geojson")
    with open(source, "w") as f:
        json.dump(collection, f)
    target = os.path.join(folder, name + ".shp")
    subprocess.run(["ogr2ogr", "-q", "-f", "ESRI Shapefile", target, source], check=True)
    return target


class ShapeJourney(unittest.TestCase):
    def test_import_three_kinds_and_export_one(self):
        with ex.Session("shape") as s:
            main = s.start_editor()
            s.info_tool_aside()
            s.menu("alt+f", "n")
            s.wait_window("Veltrin Terravue1$", what="the new map")
            s.locator_aside()
            gx, gy, gw, gh = s.geometry(main)
            frame = (gx, gy, gx + gw, gy + gh)
            self.map = ex.map_box(s.settled_shot(frame), frame)
            empty = s.settled_shot(self.map).count(self.map, ex.dark)

            for name in ("parcels", "roads", "wells"):
                self.import_shapefile(s, make_shapefile(s.folder, name), s.path(name + ".klz"))

            # Polygons (0..100 wide) and the line fill the view once the first layer fitted it.
            drawn = s.settled_shot(self.map)
            self.assertGreater(drawn.count(self.map, ex.dark) - empty, 300, "the imported layers are not drawn")
            self.assertEqual(ex.rows(s.path("parcels.klz"),
                                     "select mapeObjectType from _MapGeoData order by mapeID"), [(6,), (6,)])
            self.assertEqual(ex.rows(s.path("parcels.klz"), "select Name from _MapMetaData order by mapeID"),
                             [("north",), ("south",)])

            # The polygon layer, open in the map, exported back.
            s.menu("alt+l", "e")
            dialog = s.wait_dialog("^Open$", what="the layer file dialog")
            s.type(s.path("parcels.klz"))
            s.key("Return")
            s.wait_gone(dialog, "the layer file dialog to close")
            dialog = s.wait_dialog("^Save As$", what="the shape file dialog")
            out = s.path("export.shp")
            self.known = set(s.windows(""))
            s.type(out)
            s.key("Return")
            box = s.wait_window("^" + re.escape(ex.MAIN_TITLE) + "$", what="the conversion's message",
                                accept=lambda w: w not in self.known and s.focused() == w)
            s.key("Return")
            s.wait_gone(box, "the message to close")

            summary = subprocess.run(["ogrinfo", "-al", "-so", out], capture_output=True, text=True, check=True).stdout
            self.assertIn("Geometry: Polygon", summary)
            self.assertIn("Feature Count: 2", summary)
            self.assertIn("Name: String", summary)
            full = subprocess.run(["ogrinfo", "-al", out], capture_output=True, text=True, check=True).stdout
            self.assertIn("Name (String) = north", full)
            self.assertIn("POLYGON ((70 0,70 30,100 30,70 0))", full)
            self.assertTrue(s.alive(), "the editor ended")

    def import_shapefile(self, s, shapefile, layer):
        s.menu("alt+l", "i")
        s.key("s")
        dialog = s.wait_dialog("^Open$", what="the shape file dialog")
        s.type(shapefile)
        s.key("Return")
        s.wait_gone(dialog, "the shape file dialog to close")
        dialog = s.wait_dialog("^Save As$", what="the new layer file dialog")
        s.type(layer)
        s.key("Return")
        s.wait_gone(dialog, "the new layer file dialog to close")
        dialog = s.wait_dialog("^Setting Properties$", what="the drawing properties dialog")
        self.known = set(s.windows(""))
        s.key("Return")
        s.wait_gone(dialog, "the drawing properties dialog to close")
        # The question is the new window with the program's title: a file field's
        # completion list, a window of its own, may show up late on a loaded machine.
        # Its Return waits for it to have the keyboard.
        question = s.wait_window("^" + re.escape(ex.MAIN_TITLE) + "$", what="the question to add the layer",
                                 accept=lambda w: w not in self.known and s.focused() == w)
        s.key("Return")  # Yes, the default button
        s.wait_gone(question, "the question to close")


if __name__ == "__main__":
    unittest.main()
