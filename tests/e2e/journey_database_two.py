"""Two tables of two databases of one server in one map: each opened with
Layer > Add Database Layer, a node of each dragged (the second table made the
editable layer in Layer Control first), and one Ctrl+S writes
both, as psql reads them in each database."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import editor_x as ex  # noqa: E402
import journey_database as jd  # noqa: E402
import journey_gps as jg  # noqa: E402
import pg_cluster  # noqa: E402

OTHER = "kvother"


def add_table_of(s, cluster, database):
    """Layer > Add Database Layer... on `database`, its only table opened."""
    jg.front(s)
    s.menu("alt+l", "d")
    s.wait_dialog("^Database Connection$", what="the connection dialog")
    host, port, _, user = cluster.settings()
    for value in (host, port, database, user):
        s.key("Tab")
        s.type(value)
    s.key("Return")
    tables = s.wait_dialog("^Add Database Layer$", what="the list of the database's tables")
    s.key("Return")
    s.wait_gone(tables, "the list of tables to close")


def ink(s, box, around, reach=25):
    """The middle of the ink within `reach` pixels of `around`, or None."""
    x0, y0 = around
    shot = s.settled_shot(box)
    xs, ys = [], []
    for y in range(y0 - reach, y0 + reach):
        for x in range(x0 - reach, x0 + reach):
            if ex.dark(shot.pixel(x, y)):
                xs.append(x)
                ys.append(y)
    return ((min(xs) + max(xs)) // 2, (min(ys) + max(ys)) // 2) if xs else None


class DatabaseTwoJourney(unittest.TestCase):
    def test_tables_of_two_databases_saved_together(self):
        with pg_cluster.Cluster() as cluster, ex.Session("db-two") as s:
            # Bravo in the middle of the first table's corners; Delta half way
            # from it to the top, in a table of another database.
            cluster.psql("CREATE TABLE sites(id serial PRIMARY KEY, name text, geom geometry(Point, 4326)); "
                         "INSERT INTO sites(name, geom) VALUES ('Charlie', 'SRID=4326;POINT(10 50)'), "
                         "('Alpha', 'SRID=4326;POINT(10.04 50.03)'), ('Bravo', 'SRID=4326;POINT(10.02 50.015)')")
            cluster.psql("CREATE DATABASE %s" % OTHER, database="postgres")
            cluster.psql("CREATE EXTENSION postgis; "
                         "CREATE TABLE stakes(id serial PRIMARY KEY, name text, geom geometry(Point, 4326)); "
                         "INSERT INTO stakes(name, geom) VALUES ('Delta', 'SRID=4326;POINT(10.02 50.0225)')",
                         database=OTHER)
            s.start_editor()
            s.info_tool_aside()
            jd.new_map(s)
            add_table_of(s, cluster, pg_cluster.DATABASE)
            view = jd.Map(s)
            bravo = ex.wait_until(lambda: ink(s, view.box, view.centre), "Bravo to be drawn")
            add_table_of(s, cluster, OTHER)
            # A quarter of the first table's height above the middle: half way to its top.
            above = (view.centre[0], view.centre[1] - (view.centre[1] - view.box[1]) // 2)
            delta = ex.wait_until(lambda: ink(s, view.box, above, reach=40), "Delta to be drawn")
            workspace = s.path("Two.kwz")
            jd.save_as(s, workspace)
            self.assertEqual(sorted(ex.rows(workspace, "select TableName from _TableLayer")), [("sites",), ("stakes",)])

            # Bravo right; then, stakes made the editable layer in Layer Control, Delta left.
            for (x, y), by in ((bravo, jd.STEP), (delta, -jd.STEP)):
                if by < 0:
                    jg.front(s)
                    s.menu("alt+l", "c")
                    control = s.wait_dialog("^Layer Control$", what="the Layer Control")
                    cx, cy, _, _ = s.geometry(control)
                    s.click(cx + 206, cy + 52)   # stakes' check box "editable"
                    s.click(cx + 179, cy + 232)   # OK
                    s.wait_gone(control, "the Layer Control to close")
                s.menu("alt+m", "t", "s")
                s.click(x, y)
                s.drag([(x, y), (x + by // 2, y), (x + by, y)])
                s.click(*view.empty)
                ex.wait_until(lambda: ink(s, view.box, (x + by, y), reach=6), "the node to be dragged")
            before = os.stat(workspace).st_mtime_ns
            jg.front(s)
            known = set(s.windows(""))
            s.key("ctrl+s")
            ex.wait_written(workspace, before, "the save to end")
            self.assertEqual([s.title(w) for w in s.windows("") if w not in known], [], "the save told something")
            (bx, by), = cluster.psql("SELECT ST_X(geom), ST_Y(geom) FROM sites WHERE name = 'Bravo'")
            (dx, dy), = cluster.psql("SELECT ST_X(geom), ST_Y(geom) FROM stakes", database=OTHER)
            self.assertGreater(float(bx), 10.02, "Bravo's drag was not written")
            self.assertLess(float(dx), 10.02, "Delta's drag was not written")
            self.assertAlmostEqual(float(by), 50.015, delta=0.0003)
            self.assertAlmostEqual(float(dy), 50.0225, delta=0.0003)


if __name__ == "__main__":
    unittest.main()
