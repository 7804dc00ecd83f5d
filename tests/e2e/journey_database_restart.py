"""A map with a table of another program open while its server goes away.
The node dragged and not yet saved, the server is restarted (pg_ctl
restart): Ctrl+S saves without the map being opened again. Dragged again and
the server stopped: Ctrl+S fails with one message, the drag stays on the
map, and once the server is started the same Ctrl+S writes it."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import editor_x as ex  # noqa: E402
import journey_database as jd  # noqa: E402
import journey_gps as jg  # noqa: E402
import pg_cluster  # noqa: E402

NODE = "SELECT ST_X(geom) FROM sites WHERE name = 'Bravo'"


class DatabaseRestartJourney(unittest.TestCase):
    def test_saves_across_a_restart_and_after_a_stop(self):
        with pg_cluster.Cluster() as cluster, ex.Session("db-restart") as s:
            # Bravo lies in the middle of the other two, where the view's middle is.
            cluster.psql("CREATE TABLE sites(id serial PRIMARY KEY, name text, geom geometry(Point, 4326)); "
                         "INSERT INTO sites(name, geom) VALUES ('Charlie', 'SRID=4326;POINT(10 50)'), "
                         "('Alpha', 'SRID=4326;POINT(10.04 50.03)'), ('Bravo', 'SRID=4326;POINT(10.02 50.015)')")
            s.start_editor()
            s.info_tool_aside()
            jd.new_map(s)
            jd.add_table(s, cluster)
            view = jd.Map(s)
            ex.wait_until(view.node, "the middle node to be drawn")
            workspace = s.path("Sites.kwz")
            jd.save_as(s, workspace)

            # Restarted under an unsaved drag: the next save writes it.
            view.drag_node((jd.STEP, 0))
            cluster.restart()
            self.save(s, workspace)
            first = float(cluster.psql(NODE)[0][0])
            self.assertGreater(first, 10.02, "the drag made before the restart was not written")

            # Stopped under the next drag: one message, the drag kept on the map.
            moved = view.drag_node((0, jd.STEP))
            cluster.stop()
            known = jg.save_refused(s)
            self.assertEqual([w for w in s.windows("") if w not in known], [], "more than one message was shown")
            self.assertIsNotNone(view.node_near(moved), "the drag is not on the map after the failed save")

            # Started again: the same Ctrl+S writes the drag.
            cluster.start()
            self.save(s, workspace)
            (x, y), = cluster.psql("SELECT ST_X(geom), ST_Y(geom) FROM sites WHERE name = 'Bravo'")
            self.assertEqual(float(x), first)
            self.assertLess(float(y), 50.015, "the drag made while the server was stopped was not written")

    @staticmethod
    def save(s, workspace):
        before = os.stat(workspace).st_mtime_ns
        jg.front(s)
        known = set(s.windows(""))
        s.key("ctrl+s")

        def done():
            told = [s.title(w) for w in s.windows("") if w not in known]
            assert not told, "the save asked or told: %r" % told
            return os.stat(workspace).st_mtime_ns != before and not os.path.exists(workspace + "-journal")
        ex.wait_until(done, "the save to end")


if __name__ == "__main__":
    unittest.main()
