"""A surveyor's table through the editor and back, with the menus only: a
table another program made (every kind of value this program's fields hold,
empty values, dates, texts of quotes, blanks and accents, coordinates to the
last digit) taken into a layer file
(Layer > Import Layer > Database Layer...), that layer copied into a new
table (Layer > Export Layer To Database...), and the new table taken into a
second file. psql reads every value and position of the new table as the
first holds it, and the two files hold the same values and shapes."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import editor_x as ex  # noqa: E402
import journey_database as jd  # noqa: E402
import journey_gps as jg  # noqa: E402
import pg_cluster  # noqa: E402

SURVEY = """
CREATE TABLE survey (gid serial PRIMARY KEY, name text, count bigint, small smallint, ratio double precision,
                     done boolean, seen date, geom geometry(Geometry, 0));
INSERT INTO survey (name, count, small, ratio, done, seen, geom) VALUES
  ('O''Neil "quoted"; drop', 9007199254740993, -32768, 0.1, true, '2024-02-29',
   'POINT(500000.123456789012 5400000.987654321098)'),
  ('  ', -1, 32767, 1e-300, false, '0001-01-01', 'POINT(-0.000000000000001 1e15)'),
  (NULL, NULL, NULL, NULL, NULL, NULL, 'LINESTRING(10 10, 20.5 30.25, 40.125 -7.0000000001)'),
  ('Ünïcødé ✓', 0, 0, -123456789.123456789, true, '9999-12-31',
   'POLYGON((0 0, 40 0, 40 60, 0 60, 0 0), (10 10, 20 10, 20 20, 10 10))');
"""
# Each row's values as text (NULL apart from an empty text, numbers to the
# last digit) and its shape's bytes, in the order of its position: the keys
# differ between the tables, the rows' order of making does not.
VALUES = ("SELECT quote_nullable(name), quote_nullable(count), quote_nullable(small), quote_nullable(ratio), "
          "quote_nullable(done), quote_nullable(seen), ST_AsText(geom), encode(ST_AsBinary(geom), 'hex') FROM %s "
          "ORDER BY ST_XMin(geom), ST_YMin(geom)")
FILE_VALUES = "select Name, count, small, ratio, done, seen from _MapMetaData order by mapeID"
FILE_SHAPES = "select mapeObjectType, hex(mapeGeoData) from _MapGeoData order by mapeID"


def import_table(s, cluster, pick, path):
    """Layer > Import Layer > Database Layer...: the `pick`th table listed (0
    the first), taken into the layer file `path`, opened on top of the map."""
    jg.front(s)
    s.menu("alt+l", "i", "d")
    jd.connect(s, cluster)
    tables = s.wait_dialog("^Import Database Layer$", what="the list of tables to import from")
    for _ in range(pick):
        s.key("Down")
    s.key("Return")
    s.wait_gone(tables, "the list of tables to close")
    dialog = s.wait_dialog("^Save As$", what="the new layer file's dialog")
    s.type(path)
    s.key("Return")
    s.wait_gone(dialog, "the file dialog to close")
    ex.wait_until(lambda: os.path.exists(path), "the layer file to be written")


class DatabaseRoundTripJourney(unittest.TestCase):
    def test_a_table_taken_into_a_file_and_copied_back_keeps_every_value(self):
        with pg_cluster.Cluster() as cluster, ex.Session("db-roundtrip") as s:
            cluster.psql(SURVEY)
            first, second = s.path("Survey.klz"), s.path("Again.klz")
            s.start_editor()
            s.info_tool_aside()
            jd.new_map(s)

            import_table(s, cluster, 0, first)
            jg.front(s)
            s.menu("alt+l", "t")
            known = set(s.windows(""))
            jd.connect(s, cluster, "survey_back")
            told = s.wait_window("^" + ex.MAIN_TITLE + "$", what="the word that the layer was copied",
                                 accept=lambda w: w not in known)
            s.key("Return")
            s.wait_gone(told, "the word to close")
            import_table(s, cluster, 1, second)

            # The new table holds what the first did, to the last digit.
            original = cluster.psql(VALUES % "survey")
            self.assertEqual(len(original), 4)
            self.assertEqual(cluster.psql(VALUES % "survey_back"), original)
            self.assertIn(("NULL", "NULL", "NULL", "NULL", "NULL", "NULL",
                           "LINESTRING(10 10,20.5 30.25,40.125 -7.0000000001)"), [r[:7] for r in original])
            # And the two files hold the same values and shapes.
            self.assertEqual(ex.rows(second, FILE_VALUES), ex.rows(first, FILE_VALUES))
            self.assertEqual(ex.rows(second, FILE_SHAPES), ex.rows(first, FILE_SHAPES))
            self.assertEqual(len(ex.rows(first, FILE_SHAPES)), 4)


if __name__ == "__main__":
    unittest.main()
