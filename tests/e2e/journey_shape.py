"""Shapefiles through Layer > Import Layer > Shape File...: three shapefiles made
by GDAL (polygons, polylines, points), each written as a new layer file with the
drawing properties it was given and added to the map on Yes; the map shows
them. Then Layer > Export Layer To Shape File writes the polygon layer back,
and ogrinfo reads it: its shape type, features and values.

A journey of values imports a GDAL-made shapefile with empty numbers, a 64-bit
integer, a 200-character text, the two names GDAL cut from population_2010 and
population_2020, and six-decimal fractions, exports it from the menus and reads
it back with ogrinfo value for value; a copy of its layer file whose fields carry
the long names again exports them under GDAL's unique short names.

A second journey imports WGS 84 shapefiles with their .prj into the sample map,
which is in UTM zone 33 north, and exports them again: the positions the
program wrote are those "ogr2ogr -t_srs EPSG:32633" gives for the same files,
the hole is a hole, and the exported .prj names the map's system.

A third imports a Plotwise handheld's PDB file through Layer > Import Layer >
handheld PDB file into a new layer of the sample map: each node lies where PROJ
puts its WGS 84 position in UTM zone 33 north, to the micrometre, not at a
screen pixel, and the track runs through them."""

import csv
import io
import json
import os
import re
import shutil
import sqlite3
import struct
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


# In WGS 84 degrees, on the sample map's sheet (tools/MakeSampleMap.cpp: UTM 33 north
# from 500000 E, 5200000 N).
WGS84_FEATURES = {
    "fields": [({"type": "Polygon", "coordinates": [
        [[15.004, 46.948], [15.004, 46.962], [15.024, 46.962], [15.024, 46.948], [15.004, 46.948]],
        [[15.010, 46.952], [15.016, 46.952], [15.016, 46.958], [15.010, 46.958], [15.010, 46.952]]]}, "meadow")],
    "wells": [({"type": "Point", "coordinates": [15.0123, 46.9567]}, "w1"),
              ({"type": "Point", "coordinates": [15.0311, 46.9502]}, "w2")],
}


# Latitude and longitude in WGS 84, a short walk on the sample map's sheet.
HANDHELD = [(46.9567123, 15.0123456), (46.9569871, 15.0127654), (46.9572468, 15.0125012)]

NODE, POLYLINE = 5, 7


def make_pdb(path, positions):
    """A Plotwise database as the handheld writes it: the Palm OS header (big
    endian), one record-list entry, and a 34-byte record per position."""
    header = bytearray(78)
    header[0:4] = b"walk"
    header[60:64] = b"Data"
    header[64:68] = b"pltW"
    struct.pack_into(">H", header, 76, len(positions))
    first = 78 + 8
    entry = struct.pack(">IB3s", first, 0, b"\0\0\1")
    records = b"".join(struct.pack(">Hdddd", i + 1, lat, lon, 0.0, 0.0) for i, (lat, lon) in enumerate(positions))
    with open(path, "wb") as f:
        f.write(bytes(header) + entry + records)


def make_shapefile(folder, name, features=FEATURES):
    collection = {"type": "FeatureCollection", "features": [
        {"type": "Feature", "properties": {"Name": label}, "geometry": geometry}
        for geometry, label in features[name]]}
    source = os.path.join(folder, name + ".geojson")
    with open(source, "w") as f:
        json.dump(collection, f)
    target = os.path.join(folder, name + ".shp")
    subprocess.run(["ogr2ogr", "-q", "-f", "ESRI Shapefile", target, source], check=True)
    return target


class ShapeJourney(unittest.TestCase):
    def test_import_three_kinds_and_export_one(self):
        with ex.Session("shape") as s:
            # New maps in WGS 84, the system GDAL's GeoJSON shapefiles state: nothing to transform.
            s.write_profile({"Settings": {"Coordination System": "4326"}})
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
            out = s.path("export.shp")
            self.export_layer(s, s.path("parcels.klz"), out)

            summary = subprocess.run(["ogrinfo", "-al", "-so", out], capture_output=True, text=True, check=True).stdout
            self.assertIn("Geometry: Polygon", summary)
            self.assertIn("Feature Count: 2", summary)
            self.assertIn("Name: String", summary)
            full = subprocess.run(["ogrinfo", "-al", out], capture_output=True, text=True, check=True).stdout
            self.assertIn("Name (String) = north", full)
            self.assertIn("POLYGON ((70 0,70 30,100 30,70 0))", full)
            self.assertTrue(s.alive(), "the editor ended")

    def test_wgs84_shapefiles_land_in_the_utm_sample_map_where_gdal_puts_them(self):
        with ex.Session("shapeprj") as s:
            main = s.open_sample()
            gx, gy, gw, gh = s.geometry(main)
            frame = (gx, gy, gx + gw, gy + gh)
            self.map = ex.map_box(s.settled_shot(frame), frame)
            before = s.settled_shot(self.map)

            for name in ("fields", "wells"):
                source = make_shapefile(s.folder, name, WGS84_FEATURES)
                self.assertTrue(os.path.exists(source[:-4] + ".prj"), "ogr2ogr wrote no .prj")
                self.import_shapefile(s, source, s.path(name + ".klz"))
            after = s.settled_shot(self.map)
            self.assertNotEqual(after.region(self.map), before.region(self.map), "the imported layers are not drawn")

            for name in ("fields", "wells"):
                out = s.path(name + "-out.shp")
                self.export_layer(s, s.path(name + ".klz"), out)
                expected = s.path(name + "-gdal.shp")
                subprocess.run(["ogr2ogr", "-q", "-t_srs", "EPSG:32633", expected, s.path(name + ".shp")], check=True)
                got, want = vertices(out), vertices(expected)
                self.assertEqual(len(got), len(want), name)
                for (x, y), (wx, wy) in zip(got, want):
                    # To the 32-bit float a layer keeps a coordinate in.
                    self.assertAlmostEqual(x, wx, delta=abs(wx) * 1.2e-7, msg=name)
                    self.assertAlmostEqual(y, wy, delta=abs(wy) * 1.2e-7, msg=name)
                summary = subprocess.run(["ogrinfo", "-al", "-so", out], capture_output=True, text=True,
                                         check=True).stdout
                self.assertIn("UTM zone 33N", summary)
            # The meadow keeps its hole: its area is GDAL's, the hole (a seventh of it) taken out,
            # to what moving each vertex by a float's step (half a metre here) changes.
            self.assertAlmostEqual(area(s.path("fields-out.shp")), area(s.path("fields-gdal.shp")),
                                   delta=area(s.path("fields-gdal.shp")) * 2e-3)
            self.assertTrue(s.alive(), "the editor ended")

    def test_gdal_values_come_back_value_for_value(self):
        with ex.Session("shapevalues") as s:
            s.write_profile({"Settings": {"Coordination System": "4326"}})
            s.start_editor()
            s.info_tool_aside()
            s.menu("alt+f", "n")
            s.wait_window("Veltrin Terravue1$", what="the new map")
            s.locator_aside()

            source = make_census(s.folder)
            self.assertEqual(ogr_fields(source), [("population", "Integer"), ("populati_1", "Integer"),
                                                  ("households", "Integer64"), ("depth", "Real"),
                                                  ("note", "String")])
            layer = s.path("census.klz")
            # A copy of the new layer file, taken before the map opens it, with
            # the fields' long names given back.
            renamed = s.path("renamed.klz")

            def copy_renamed():
                shutil.copy(layer, renamed)
                with sqlite3.connect(renamed) as db:
                    db.execute("alter table _MapMetaData rename column population to population_2010")
                    db.execute("alter table _MapMetaData rename column populati_1 to population_2020")
            self.import_shapefile(s, source, layer, before_yes=copy_renamed)
            # Empty numbers stay empty in the layer file; the 64-bit count stays whole.
            self.assertEqual(ex.rows(layer, "select typeof(populati_1), households, depth, length(note) "
                                            "from _MapMetaData order by mapeID"),
                             [("null", 12345678901, 3.141593, 200), ("integer", None, None, None),
                              ("integer", -9000000000000000, 1e-06, 3)])

            out = s.path("census-out.shp")
            self.export_layer(s, layer, out)
            self.assertEqual(ogr_fields(out), ogr_fields(source))
            self.assert_same_values(ogr_values(out), ogr_values(source))

            out = s.path("renamed-out.shp")
            self.export_layer(s, renamed, out)
            self.assertEqual(ogr_fields(out), ogr_fields(source))
            self.assert_same_values(ogr_values(out), ogr_values(source))
            self.assertTrue(s.alive(), "the editor ended")

    def assert_same_values(self, got, want):
        self.assertEqual(len(got), len(want))
        for row, (g, w) in enumerate(zip(got, want)):
            self.assertEqual(g.keys(), w.keys(), row)
            for name in w:
                kind, value = w[name]
                self.assertEqual(g[name][0], kind, (row, name))
                if kind == "Real" and value != "(null)":
                    self.assertEqual(float(g[name][1]), float(value), (row, name))
                else:
                    self.assertEqual(g[name][1], value, (row, name))

    def test_a_handheld_pdb_lands_in_the_utm_sample_map_where_proj_puts_it(self):
        with ex.Session("shapepdb") as s:
            s.open_sample()
            pdb = s.path("walk.PDB")
            make_pdb(pdb, HANDHELD)
            layer = s.path("Handheld.klz")
            s.menu("alt+l", "i", "h")
            known = set(s.windows(""))
            choose_file(s, "^Open$", pdb, "the PDB file dialog")
            # The map has an active layer: Yes to a new one, named and stored.
            question = s.wait_window("^" + re.escape(ex.MAIN_TITLE) + "$", what="the new layer question",
                                     accept=lambda w: w not in known and s.focused() == w)
            s.key("Return")
            s.wait_gone(question, "the question to close")
            s.wait_dialog("^Add new layer$", what="the layer name dialog")
            s.type("Handheld")
            s.key("Return")
            choose_file(s, "^Save As$", layer, "the new layer's file dialog")
            mx, my, mw, mh = s.geometry(s.main)
            s.click(mx + mw // 2, my + mh - 8)   # the status bar: the main window takes the keyboard
            s.key("ctrl+s")   # the sample's own workspace: saved in place
            ex.wait_rows(layer, "select count(*) from _MapGeoData where mapeObjectType=%d" % POLYLINE, [(1,)],
                         "the saved track")

            nodes = ex.rows(layer, "select g.mapeGeoData, m.Latitude, m.Longitude from _MapGeoData g "
                                   "join _MapMetaData m using (mapeID) where g.mapeObjectType=%d order by mapeID"
                            % NODE)
            self.assertEqual(len(nodes), len(HANDHELD))
            projected = subprocess.run(["cs2cs", "-f", "%.9f", "EPSG:4326", "EPSG:32633"],
                                       input="".join("%.12f %.12f\n" % p for p in HANDHELD),
                                       capture_output=True, text=True, check=True).stdout.split("\n")
            expected = [tuple(float(v) for v in line.split()[:2]) for line in projected if line.strip()]
            for (geometry, latitude, longitude), (lat, lon), (ex_, ey) in zip(nodes, HANDHELD, expected):
                self.assertAlmostEqual(float(latitude), lat, places=6)
                self.assertAlmostEqual(float(longitude), lon, places=6)
                x, y = struct.unpack("<2d", geometry)
                self.assertLess(max(abs(x - ex_), abs(y - ey)), 1e-6,
                                "a node at %r, %r is not where PROJ puts %r, %r: %r" % (x, y, lat, lon, (ex_, ey)))
            (line,), = ex.rows(layer, "select mapeGeoData from _MapGeoData where mapeObjectType=%d" % POLYLINE)
            vertices = struct.unpack("<%dd" % (len(line) // 8), line)
            self.assertEqual([vertices[i:i + 2] for i in range(0, len(vertices), 2)],
                             [struct.unpack("<2d", n[0]) for n in nodes], "the track does not run through the nodes")
            self.assertTrue(s.alive(), "the editor ended")

    def export_layer(self, s, layer, shapefile):
        s.menu("alt+l", "e")
        choose_file(s, "^Open$", layer, "the layer file dialog")
        s.wait_dialog("^Save As$", what="the shape file dialog")
        self.known = set(s.windows(""))
        s.type(shapefile)
        s.key("Return")
        box = s.wait_window("^" + re.escape(ex.MAIN_TITLE) + "$", what="the conversion's message",
                            accept=lambda w: w not in self.known and s.focused() == w)
        s.key("Return")
        s.wait_gone(box, "the message to close")

    def import_shapefile(self, s, shapefile, layer, before_yes=None):
        s.menu("alt+l", "i", "s")
        choose_file(s, "^Open$", shapefile, "the shape file dialog")
        choose_file(s, "^Save As$", layer, "the new layer file dialog")
        dialog = s.wait_dialog("^Setting Properties$", what="the drawing properties dialog")
        self.known = set(s.windows(""))
        s.key("Return")
        s.wait_gone(dialog, "the drawing properties dialog to close")
        # The question is the new window with the program's title: a file field's
        # completion list, a window of its own, may show up late on a loaded machine.
        # Its Return waits for it to have the keyboard.
        question = s.wait_window("^" + re.escape(ex.MAIN_TITLE) + "$", what="the question to add the layer",
                                 accept=lambda w: w not in self.known and s.focused() == w)
        if before_yes:
            before_yes()
        s.key("Return")  # Yes, the default button
        s.wait_gone(question, "the question to close")


def make_census(folder):
    """A point shapefile made by ogr2ogr with nulls, a 64-bit integer, a 200-character
    text and six-decimal fractions; GDAL cuts population_2010 and population_2020 to
    the unique names population and populati_1."""
    rows = [{"population_2010": 1200, "population_2020": None, "households": 12345678901,
             "depth": 3.141593, "note": "n" * 200},
            {"population_2010": None, "population_2020": 1350, "households": None, "depth": None, "note": None},
            {"population_2010": 0, "population_2020": -5, "households": -9000000000000000,
             "depth": 0.000001, "note": "end"}]
    collection = {"type": "FeatureCollection", "features": [
        {"type": "Feature", "properties": row, "geometry": {"type": "Point", "coordinates": [10 + i, 20 + i]}}
        for i, row in enumerate(rows)]}
    source = os.path.join(folder, "census.geojson")
    with open(source, "w") as f:
        json.dump(collection, f)
    target = os.path.join(folder, "census.shp")
    subprocess.run(["ogr2ogr", "-q", "-f", "ESRI Shapefile", target, source], check=True, capture_output=True)
    return target


def ogrinfo(shapefile):
    return subprocess.run(["ogrinfo", "-ro", "-al", shapefile], capture_output=True, text=True, check=True).stdout


def ogr_fields(shapefile):
    """(name, type) of each field, as ogrinfo lists them."""
    return re.findall(r"^(\w+): (\w+) \(\d+\.\d+\)$", ogrinfo(shapefile), re.M)


def ogr_values(shapefile):
    """Each feature's values as ogrinfo shows them: name -> (type, text)."""
    features = []
    for line in ogrinfo(shapefile).splitlines():
        if line.startswith("OGRFeature("):
            features.append({})
        found = re.match(r"^  (\w+) \((\w+)\) = (.*)$", line)
        if found and features:
            features[-1][found.group(1)] = (found.group(2), found.group(3))
    return features


def choose_file(s, title, path, what):
    """Types `path` into the file dialog titled `title` and takes it."""
    dialog = s.wait_dialog(title, what=what)
    s.type(path)
    s.key("Return")
    s.wait_gone(dialog, what + " to close")


def vertices(shapefile):
    """Every vertex of every feature, in order, as ogr2ogr writes them out in WKT."""
    text = subprocess.run(["ogr2ogr", "-f", "CSV", "/vsistdout/", shapefile, "-lco", "GEOMETRY=AS_WKT"],
                          capture_output=True, text=True, check=True).stdout
    points = []
    for row in csv.DictReader(io.StringIO(text)):
        for x, y in re.findall(r"(-?[0-9.]+(?:e[-+]?[0-9]+)?) (-?[0-9.]+(?:e[-+]?[0-9]+)?)", row["WKT"]):
            points.append((float(x), float(y)))
    return points


def area(shapefile):
    """GDAL's area of the first feature."""
    layer = os.path.splitext(os.path.basename(shapefile))[0]
    text = subprocess.run(["ogr2ogr", "-f", "CSV", "/vsistdout/", shapefile, "-dialect", "sqlite", "-sql",
                           'select ST_Area(geometry) as a from "%s"' % layer],
                          capture_output=True, text=True, check=True).stdout
    return float(next(csv.DictReader(io.StringIO(text)))["a"])


if __name__ == "__main__":
    unittest.main()
