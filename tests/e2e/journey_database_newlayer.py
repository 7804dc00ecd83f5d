"""A new layer kept in a database table from the first click to a new
process: File > New, Layer > New Layer with the database as its place (the
connection typed as a psql user would), a field added, two nodes drawn, the map saved as a
workspace and the editor ended. psql finds the nodes in the table. The
workspace opened by a new editor draws them where they were, pixel for pixel;
one node dragged and saved reaches the table, the other stays as it was to
the last digit, and the layer's structure lists the field. Add Database Layer
in the new editor offers the connection typed before, and connects on OK."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import editor_x as ex  # noqa: E402
import journey_database as jd  # noqa: E402
import journey_gps as jg  # noqa: E402
import pg_cluster  # noqa: E402

TABLE = "plots"
NODES = "SELECT id, ST_X(geom)::text, ST_Y(geom)::text, row_version FROM %s ORDER BY id" % TABLE


class DatabaseNewLayerJourney(unittest.TestCase):
    def test_a_new_table_layer_drawn_saved_and_opened_by_a_new_editor(self):
        with pg_cluster.Cluster() as cluster, ex.Session("db-newlayer") as s:
            workspace = s.path("Plots.kwz")
            s.start_editor()
            s.info_tool_aside()
            jd.new_map(s)

            # Layer > New Layer: its name, the database as its place, the connection.
            jg.front(s)
            s.menu("alt+l", "n")
            s.wait_dialog("^Add new layer$", what="the layer name dialog")
            s.type("Plots")
            s.key("Tab", "space", "Return")   # the check box of the database table, then OK
            jd.connect(s, cluster, TABLE, caption="New Layer In Database")
            # A text field added in the data structure dialog, as a new file layer's.
            structure = s.wait_dialog("^Layer data structure$", what="the new layer's data structure")
            dx, dy, _, _ = s.geometry(structure)
            s.click(dx + 48, dy + 292)   # Add (the dialog takes no Alt+letter)
            s.type("Owner")
            known = set(s.windows(""))
            s.click(dx + 243, dy + 292)   # OK
            question = s.wait_window("", what="the question to keep the changes", accept=lambda w: w not in known)
            s.key("Return")
            s.wait_gone(question, "the question to close")
            s.wait_gone(structure, "the data structure dialog to close")

            # Two nodes, at a third and two thirds of the view's width.
            view = jd.Map(s)
            l, t, r, b = view.box
            at = [(l + (r - l) // 3, (t + b) // 2), (l + 2 * (r - l) // 3, (t + b) // 2)]
            for x, y in at:
                s.menu("alt+m", "d", "n")
                s.click(x, y)
            s.click(*view.empty)
            drawn = s.settled_shot(view.box)
            for x, y in at:
                self.assertGreater(drawn.count((x - 4, y - 4, x + 5, y + 5), ex.dark), 0, "a node is not drawn")

            jg.save_map_as(s, workspace)
            ex.wait_until(lambda: os.path.exists(workspace), "the workspace to be written")
            saved = ex.wait_until(lambda: (lambda rows: rows if len(rows) == 2 else None)(cluster.psql(NODES)),
                                  "the nodes in the table")
            self.assertEqual(ex.rows(workspace, "select TableName from _TableLayer"), [(TABLE,)])
            self.assertEqual(cluster.psql("SELECT data_type FROM information_schema.columns WHERE table_name = '%s' "
                                          "AND column_name = 'Owner'" % TABLE), [("text",)],
                             "the field added has no column")

            # File > Exit; nothing is left to ask.
            jg.front(s)
            s.menu("alt+f", "x")
            self.assertEqual(s.wait_exit(), 0)

            # A new editor with the workspace: the same picture, from the table.
            s.start_editor(workspace)
            s.info_tool_aside()
            s.wait_window("Plots", what="the saved map")
            s.locator_aside()
            again = jd.Map(s)
            self.assertEqual(again.box, view.box)
            reopened = s.settled_shot(view.box)
            if reopened.region(view.box) != drawn.region(view.box):
                differing = sum(1 for y in range(t, b) for x in range(l, r) if drawn.pixel(x, y) != reopened.pixel(x, y))
                self.fail("the reopened map differs from the saved one in %d pixels" % differing)

            # The first node dragged right and saved: written, the other untouched.
            s.menu("alt+m", "t", "s")
            x, y = at[0]
            s.click(x, y)
            s.drag([(x, y), (x + jd.STEP // 2, y), (x + jd.STEP, y)])
            s.click(*again.empty)
            before = os.stat(workspace).st_mtime_ns
            jg.front(s)
            s.key("ctrl+s")
            ex.wait_written(workspace, before, "the save to end")
            now = cluster.psql(NODES)
            self.assertEqual(len(now), 2)
            self.assertEqual(now[0][3], "2", "the dragged node was not written")
            self.assertGreater(float(now[0][1]), float(saved[0][1]))
            self.assertEqual(now[0][2], saved[0][2], "a drag along the row moved the node up or down")
            self.assertEqual(now[1], saved[1], "the node not dragged changed")

            # Layer > Layer Structure lists the field, read back from the table.
            jg.front(s)
            s.menu("alt+l", "s")
            dialog = s.wait_window("^Layer data structure$", what="the layer data structure dialog")
            dx, dy, _, _ = s.geometry(dialog)
            row = (dx + 14, dy + 80, dx + 110, dy + 94)   # the list's first row, the name column
            self.assertGreater(s.settled_shot(row).count(row, ex.dark), 20, "the field is not listed")
            s.key("Escape")
            s.wait_gone(dialog, "the layer data structure dialog to close")

            # Layer > Add Database Layer in the new editor offers the connection
            # typed before the restart: OK alone lists the database's tables.
            jg.front(s)
            s.menu("alt+l", "d")
            s.wait_dialog("^Database Connection$", what="the connection dialog")
            s.key("Return")
            tables = s.wait_dialog("^Add Database Layer$", what="the tables of the connection remembered")
            s.key("Escape")
            s.wait_gone(tables, "the list of tables to close")


if __name__ == "__main__":
    unittest.main()
