"""A table of 100,000 points opened with Layer > Add Database Layer: the
progress window shows, and its Cancel (Escape) gives the opening up with one
message and no layer left behind (the map saved then lists none). The map
goes on working: the table opened again to the end is drawn, and the map
saved lists it."""

import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import editor_x as ex  # noqa: E402
import journey_database as jd  # noqa: E402
import journey_gps as jg  # noqa: E402
import pg_cluster  # noqa: E402

ROWS = 100000


def choose_table(s, cluster):
    jg.front(s)
    s.menu("alt+l", "d")
    jd.connect(s, cluster)
    tables = s.wait_dialog("^Add Database Layer$", what="the list of the database's tables")
    s.key("Return")
    s.wait_gone(tables, "the list of tables to close")


def layers(workspace):
    """How many layers the workspace lists, and the tables among them (a
    workspace that never had one holds no list of tables)."""
    tables = ex.rows(workspace, "select count(*) from sqlite_master where name = '_TableLayer'")[0][0]
    return ex.rows(workspace, "select count(*) from _LayerProperty")[0][0], \
        ex.rows(workspace, "select TableName from _TableLayer") if tables else []


class DatabaseLargeJourney(unittest.TestCase):
    def test_a_large_table_opening_cancelled_then_opened(self):
        with pg_cluster.Cluster() as cluster, ex.Session("db-large") as s:
            # A grid of points, 317 to a row.
            cluster.psql("CREATE TABLE big(id serial PRIMARY KEY, name text, geom geometry(Point, 4326)); "
                         "INSERT INTO big(name, geom) SELECT 'p' || g, ST_SetSRID(ST_MakePoint("
                         "10 + (g %% 317) * 0.0001, 50 + (g / 317) * 0.0001), 4326) "
                         "FROM generate_series(1, %d) g; ANALYZE big" % ROWS)
            s.start_editor()
            s.info_tool_aside()
            jd.new_map(s)

            # The progress window, cancelled: one message, no layer.
            known = set(s.windows(""))
            choose_table(s, cluster)
            progress = s.wait_dialog("^Opening", what="the progress window of the opening")
            s.key("Escape")
            s.wait_gone(progress, "the progress window to close")
            told = s.wait_window("^" + ex.MAIN_TITLE + "$", what="the word that the opening was cancelled",
                                 accept=lambda w: w not in known)
            s.key("Return")
            s.wait_gone(told, "the word to close")
            self.assertEqual([s.title(w) for w in s.windows("") if w not in known], [], "more was shown")
            view = jd.Map(s)
            self.assertEqual(s.settled_shot(view.box).count(view.box, ex.dark), 0, "a cancelled layer is drawn")
            workspace = s.path("Big.kwz")
            jd.save_as(s, workspace)
            self.assertEqual(layers(workspace), (0, []), "the cancelled opening left a layer")

            # Opened again to the end: drawn, and saved with the map.
            known = set(s.windows(""))
            started = time.monotonic()
            choose_table(s, cluster)
            ex.wait_until(lambda: not [w for w in s.windows("^Opening") if w not in known]
                          and s.settled_shot(view.box).count(view.box, ex.dark) > 1000,
                          "the table to be opened and drawn", timeout=120)
            print("opened %d rows in %.1f s" % (ROWS, time.monotonic() - started), file=sys.stderr)
            self.assertEqual([s.title(w) for w in s.windows("") if w not in known], [], "the opening told something")
            before = os.stat(workspace).st_mtime_ns
            jg.front(s)
            s.key("ctrl+s")
            ex.wait_written(workspace, before, "the save to end")
            self.assertEqual(layers(workspace), (1, [("big",)]))


if __name__ == "__main__":
    unittest.main()
