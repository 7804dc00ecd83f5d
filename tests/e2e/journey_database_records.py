"""A table another program made, edited from the menus a new user finds:
opened with Layer > Add Database Layer, its middle node dragged, the drag
undone and redone (Ctrl+Z, Ctrl+Y); Layer > Browse Data sorts its records by
name, a height typed into a cell, a condition selects a record. The save
writes the node where the redo left it and the height typed, as psql reads
them. Then Layer > Layer Structure adds a field, gives the height field
another type (removed and added again under its name) and removes the name
field: the next save adds the column, retypes the height column with its
values kept, and drops the name column once the user said yes."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import editor_x as ex  # noqa: E402
import journey_database as jd  # noqa: E402
import journey_gps as jg  # noqa: E402
import pg_cluster  # noqa: E402

MATCH_BACK = (0, 160, 0)   # a matched record's cells


class DatabaseRecordsJourney(unittest.TestCase):
    def test_undo_redo_and_browse_saved_then_the_structure_saved(self):
        with pg_cluster.Cluster() as cluster, ex.Session("db-records", window_manager=True) as s:
            # Bravo lies in the middle of the other two, where the view's middle is.
            cluster.psql("CREATE TABLE sites(id serial PRIMARY KEY, name text, height double precision, "
                         "geom geometry(Point, 4326)); "
                         "INSERT INTO sites(name, height, geom) VALUES "
                         "('Charlie', 3.125, 'SRID=4326;POINT(10 50)'), "
                         "('Alpha', 1.5, 'SRID=4326;POINT(10.04 50.03)'), "
                         "('Bravo', 2.25, 'SRID=4326;POINT(10.02 50.015)')")
            s.start_editor()
            s.info_tool_aside()
            jd.new_map(s)
            jd.add_table(s, cluster)
            view = jd.Map(s)
            start = ex.wait_until(view.node, "the middle node to be drawn")

            # Dragged, undone, redone.
            moved = view.drag_node((jd.STEP, 0))
            jg.front(s)
            s.key("ctrl+z")
            ex.wait_until(lambda: view.node_near(start), "the drag to be undone")
            s.key("ctrl+y")
            ex.wait_until(lambda: view.node_near(moved), "the drag to be redone")

            # Browse Data: sorted by name, a height typed, a condition selects Bravo.
            gx, gy, gw, gh = s.geometry(s.main)
            frame = (gx, gy, gx + gw, gy + gh)
            s.menu("alt+l", "b")
            bar = ex.wait_until(lambda: self.bar_origin(s, frame, view.box), "the Browse Data bar to show")
            ox, oy = bar
            rows = [oy + 46 + 15 * i for i in range(3)]
            name_x, height_x = ox + 75, ox + 125
            first = (ox + 55, rows[0] - 5, ox + 100, rows[0] + 5)   # the first record's name
            unsorted = s.settled_shot(frame).region(first)
            s.click(name_x, oy + 30)   # the name header
            ex.wait_until(lambda: s.settled_shot(frame).region(first) != unsorted, "the records to be sorted by name")
            # Sorted: Alpha, Bravo, Charlie. Alpha's height, clicked twice, takes a value.
            s.click(height_x, rows[0])
            s.double_click(height_x, rows[0])
            s.key("ctrl+a")
            s.type("9.75")
            s.key("Return")
            s.click(ox + 350, oy)   # the condition
            s.type("name like 'B%'")
            s.click(ox + gw - 52, oy)   # Select
            ex.wait_until(lambda: s.settled_shot(frame).count((ox, rows[1] - 5, ox + 140, rows[1] + 5),
                                                              lambda p: ex.near(p, MATCH_BACK)) > 50,
                          "Bravo's record to be highlighted")

            # Saved: the node where the redo left it, the height typed.
            workspace = s.path("Sites.kwz")
            jg.save_map_as(s, workspace)
            values = "SELECT id, name, height::text, ST_X(geom) > 10.021 FROM sites ORDER BY id"
            ex.wait_until(lambda: cluster.psql(values) == [("1", "Charlie", "3.125", "f"), ("2", "Alpha", "9.75", "t"),
                                                           ("3", "Bravo", "2.25", "t")],
                          "the drag and the typed height in the table")

            # Layer Structure: a field added, height retyped, name removed.
            jg.front(s)
            s.menu("alt+l", "s")
            dialog = s.wait_dialog("^Layer data structure$", what="the layer data structure dialog")
            dx, dy, _, _ = s.geometry(dialog)
            s.click(dx + 31, dy + 101)   # height
            s.click(dx + 130, dy + 292)   # Remove
            s.click(dx + 48, dy + 292)   # Add: a text field
            s.type("height")
            s.click(dx + 48, dy + 292)
            s.type("note")
            s.click(dx + 31, dy + 86)   # name
            s.click(dx + 130, dy + 292)
            known = set(s.windows(""))
            s.click(dx + 243, dy + 292)   # OK
            question = s.wait_window("", what="the question to keep the changes", accept=lambda w: w not in known)
            s.key("Return")
            s.wait_gone(question, "the question to close")
            s.wait_gone(dialog, "the layer data structure dialog to close")

            # The next save asks before it drops the name column: yes.
            known = set(s.windows(""))
            jg.front(s)
            s.key("ctrl+s")
            asked = s.wait_window("", what="the question to drop the name column", accept=lambda w: w not in known)
            s.key("y")
            s.wait_gone(asked, "the question to close")
            columns = "SELECT column_name, data_type FROM information_schema.columns " \
                      "WHERE table_name = 'sites' ORDER BY ordinal_position"
            ex.wait_until(lambda: cluster.psql(columns) == [("id", "integer"), ("height", "character varying"),
                                                            ("geom", "USER-DEFINED"), ("note", "character varying")],
                          "the table's columns to follow the layer's fields")
            self.assertEqual(cluster.psql("SELECT id, height, note IS NULL FROM sites ORDER BY id"),
                             [("1", "3.125", "t"), ("2", "9.75", "t"), ("3", "2.25", "t")])
            # The bar shows what the table kept: the retyped field's values, in its first column.
            cells = [(ox + 52, y - 5, ox + 95, y + 5) for y in rows]
            ex.wait_until(lambda: (lambda shot: all(shot.count(c, ex.dark) > 5 for c in cells))(s.settled_shot(frame)),
                          "the bar to show the heights the table kept")

    @staticmethod
    def bar_origin(s, frame, whole):
        """The bar's condition row, found below the map window once that is shallower."""
        box = ex.map_box(s.shot(), frame)
        return (frame[0] + 5, box[3] + 25) if box[3] < whole[3] - 40 else None


if __name__ == "__main__":
    unittest.main()
