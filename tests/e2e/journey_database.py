"""Two editors on one database table, each a program of its own under its own
X server, driven with real input. The first copies a layer of three nodes
into a table of a throwaway PostgreSQL cluster (Layer > Export Layer To
Database...); then each opens the table in a new map (Layer > Add Database
Layer...) and both drag the middle node. The first saves; the second's save
meets the conflict dialog, keeps its own position, and the first editor's map
shows that position without reopening. Then both drag it again, the second
saves first, and the first keeps theirs. psql reads each outcome from the
server. Last, Layer > New Layer makes a new layer as a table of the server."""

import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import editor_x as ex  # noqa: E402
import journey_gps as jg  # noqa: E402
import pg_cluster  # noqa: E402

MAKE_LAYER = os.path.join(ex.BUILD, "app", "MakeLayerFile")
TABLE = "shared"
STEP = 60   # pixels each drag moves the node


def connect(s, cluster, table=None, caption="Export Layer To Database"):
    """Fills the connection dialog as a psql user would (the socket's folder as
    the host), the new table's name when it asks for one, and connects."""
    s.wait_dialog("^%s$" % caption if table else "^Database Connection$", what="the connection dialog")
    host, port, database, user = cluster.settings()
    for value in (host, port, database, user):
        s.key("Tab")   # from the service, which stays empty
        s.type(value)
    if table:
        s.key("Tab", "Tab", "Tab", "Tab")   # past the password, SSL mode and schema
        s.type(table)
    s.key("Return")


def new_map(s):
    jg.front(s)
    s.menu("alt+f", "n")
    window = s.wait_window(r"Veltrin Terravue\d+$", what="the new map")
    s.locator_aside()
    return window


def add_table(s, cluster):
    """Layer > Add Database Layer...: connects and opens the only table listed."""
    jg.front(s)
    s.menu("alt+l", "d")
    connect(s, cluster)
    tables = s.wait_dialog("^Add Database Layer$", what="the list of the database's tables")
    s.key("Return")
    s.wait_gone(tables, "the list of tables to close")


def save_as(s, workspace):
    jg.save_map_as(s, workspace)
    ex.wait_until(lambda: os.path.exists(workspace), "the workspace to be written")


class Map:
    """The map window of a session: its client box, found on the screen."""

    def __init__(self, s):
        self.s = s
        gx, gy, gw, gh = s.geometry(s.main)
        frame = (gx, gy, gx + gw, gy + gh)
        self.box = ex.map_box(s.settled_shot(frame), frame)
        l, t, r, b = self.box
        self.centre = ((l + r) // 2, (t + b) // 2)
        self.empty = ((l + r) // 2, t + 12)   # the view's top edge: nothing drawn there

    def node(self):
        """The middle of the ink near the view's middle, where the middle node
        and every place it is dragged to lie; None when there is none."""
        cx, cy = self.centre
        reach = 2 * STEP + 20
        shot = self.s.settled_shot(self.box)
        xs, ys = [], []
        for y in range(cy - reach, cy + reach):
            for x in range(cx - reach, cx + reach):
                if ex.dark(shot.pixel(x, y)):
                    xs.append(x)
                    ys.append(y)
        if not xs:
            return None
        return (min(xs) + max(xs)) // 2, (min(ys) + max(ys)) // 2

    def drag_node(self, by):
        """Select tool; the node clicked, dragged by `by` pixels, let go."""
        self.s.menu("alt+m", "t", "s")
        x, y = self.node()
        self.s.click(x, y)
        self.s.drag([(x, y), (x + by[0] // 2, y + by[1] // 2), (x + by[0], y + by[1])])
        self.s.click(*self.empty)
        moved = ex.wait_until(lambda: self.node_near((x + by[0], y + by[1])), "the node to be dragged")
        return moved

    def node_near(self, want, tolerance=4):
        at = self.node()
        return at if at and abs(at[0] - want[0]) <= tolerance and abs(at[1] - want[1]) <= tolerance else None


def export_three_nodes(s, cluster, base):
    """The editor started, a new map, the empty layer `base` loaded, two nodes
    at its corners and one in its middle drawn, the layer copied into the
    table; the map closed without saving."""
    s.start_editor()
    s.info_tool_aside()
    new_map(s)
    s.menu("alt+f", "l")
    dialog = s.wait_dialog("^Open$", what="the Load Layer dialog")
    s.type(base)
    s.key("Return")
    s.wait_gone(dialog, "the Load Layer dialog to close")
    l, t, r, b = Map(s).box
    for x, y in ((l + 40, t + 40), (r - 40, b - 40), ((l + r) // 2, (t + b) // 2)):
        s.menu("alt+m", "d", "n")   # the tool places one node
        s.click(x, y)
    jg.front(s)
    s.menu("alt+l", "t")
    known = set(s.windows(""))
    connect(s, cluster, TABLE)
    told = s.wait_window("^" + ex.MAIN_TITLE + "$", what="the word that the layer was copied",
                         accept=lambda w: w not in known)
    assert cluster.psql("SELECT count(*) FROM %s" % TABLE) == [("3",)], "the table does not hold the layer's nodes"
    s.key("Return")
    s.wait_gone(told, "the word to close")
    close_unsaved(s)


def close_unsaved(s):
    """File > Close, every question to save (the map's, the layer's) answered No."""
    known = set(s.windows(""))
    s.menu("alt+f", "c")

    def closed():
        # A question is answered only once it has the keyboard (a key sent before
        # would go to the window under it), and the map counts as closed only
        # when none is left open: the main window's title can lose the map's
        # name while the layer's question is still up.
        asked = [w for w in s.windows("") if w not in known]
        if asked and s.focused() in asked:
            s.key("n")
        return not asked and not s.windows(r"Veltrin Terravue\d+$")   # the map's window, and the main window's title
    ex.wait_until(closed, "the map to close", interval=0.3)


class DatabaseJourney(unittest.TestCase):
    def test_two_editors_meet_a_conflict_and_each_choice_holds(self):
        with pg_cluster.Cluster() as cluster, ex.Session("db-first") as a, ex.Session("db-second") as b:
            self.cluster = cluster
            base = a.path("Base.klz")
            subprocess.run([MAKE_LAYER, base, "Base"], check=True, capture_output=True)
            export_three_nodes(a, cluster, base)
            node = int(cluster.psql('SELECT id FROM %s ORDER BY id' % TABLE)[2][0])
            self.node_sql = 'SELECT ST_X(geom), ST_Y(geom), row_version, edited_by FROM %s WHERE id = %d' % (TABLE, node)
            x0, y0, version, _ = self.row()
            self.assertEqual(version, 1)

            # Each editor opens the table in a new map and saves it as a workspace.
            maps, self.workspaces = {}, {}
            for s, name in ((a, "First"), (b, "Second")):
                if s is b:
                    b.start_editor()
                    b.info_tool_aside()
                new_map(s)
                add_table(s, cluster)
                maps[s] = Map(s)
                self.assertIsNotNone(maps[s].node(), "the table's middle node is not drawn")
                self.workspaces[s] = s.path(name + ".kwz")
                save_as(s, self.workspaces[s])
            ma, mb = maps[a], maps[b]
            start = ma.node()

            # Both drag the node: the first right, the second down. The first saves.
            ma.drag_node((STEP, 0))
            mb.drag_node((0, STEP))
            self.save(a)
            x1, y1, _, _ = ex.wait_until(lambda: self.row(version=2), "the first editor's save")
            self.assertGreater(x1, x0)
            self.assertAlmostEqual(y1, y0, delta=(x1 - x0) * 0.05)

            # The second save meets the conflict and keeps mine: written over theirs.
            dialog = self.save(b, conflict=True)
            b.key("Tab", "Return")   # Keep Mine, the button after the list
            b.key("Tab", "Tab", "Return")   # past Keep Theirs to Save
            b.wait_gone(dialog, "the conflict dialog to close")
            x2, y2, _, editor = ex.wait_until(lambda: self.row(version=3), "the second editor's save")
            self.assertAlmostEqual(x2, x0, delta=(y0 - y2) * 0.05)
            self.assertLess(y2, y0)
            self.assertEqual(editor, pg_cluster.SUPERUSER)
            # The first editor's map shows it without reopening.
            ex.wait_until(lambda: ma.node_near((start[0], start[1] + STEP)),
                          "the first editor's map to show the second's saved node")

            # Both drag it again; the second saves first, the first keeps theirs.
            ma.drag_node((-STEP, 0))
            mb.drag_node((STEP, 0))
            self.save(b)
            x3, y3, _, _ = ex.wait_until(lambda: self.row(version=4), "the second editor's next save")
            self.assertGreater(x3, x0)
            self.assertAlmostEqual(y3, y2, delta=(x3 - x0) * 0.05)
            dialog = self.save(a, conflict=True)
            a.key("Return")   # Save, every object left at "keep theirs"
            a.wait_gone(dialog, "the conflict dialog to close")
            ex.wait_until(lambda: ma.node_near((start[0] + STEP, start[1] + STEP)),
                          "the first editor's map to show the node it gave way to")
            # Nothing of the first editor's drag was written; a save after it writes nothing.
            self.save(a)
            self.assertEqual(self.row(), (x3, y3, 4, pg_cluster.SUPERUSER))
            self.assertEqual(cluster.psql("SELECT count(*) FROM %s" % TABLE), [("3",)])

            # Layer > New Layer, kept in a database table: made on the server, opened as a layer.
            jg.front(a)
            a.menu("alt+l", "n")
            a.wait_dialog("^Add new layer$", what="the layer name dialog")
            a.type("fresh")
            a.key("Tab", "space", "Return")   # the check box of the database table, then OK
            connect(a, cluster, "fresh", caption="New Layer In Database")
            structure = a.wait_dialog("^Layer data structure$", what="the new layer's data structure")
            a.key("Escape")
            a.wait_gone(structure, "the data structure dialog to close")
            self.assertEqual(cluster.psql("SELECT count(*) FROM geometry_columns WHERE f_table_name = 'fresh'"),
                             [("1",)], "the new layer is not a table of the database")
            self.assertEqual(cluster.psql("SELECT count(*) FROM fresh"), [("0",)])

    # ---------------------------------------------------------------- helpers

    def row(self, version=None):
        """The middle node's position, version and last editor in the table;
        None while its version is not `version`."""
        (x, y, v, editor), = self.cluster.psql(self.node_sql)
        row = (float(x), float(y), int(v), editor)
        return row if version is None or row[2] == version else None

    def save(self, s, conflict=False):
        """Ctrl+S on a map saved before: with `conflict`, the conflict dialog it
        meets; else once the workspace was written anew, the save's last step."""
        workspace = self.workspaces[s]
        before = os.stat(workspace).st_mtime_ns
        jg.front(s)
        s.key("ctrl+s")
        if conflict:
            return s.wait_dialog("^Conflicting Changes in " + TABLE + "$", what="the conflict dialog")
        ex.wait_written(workspace, before, "the save to end")
        return None


if __name__ == "__main__":
    unittest.main()
