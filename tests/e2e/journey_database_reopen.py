"""A map with a database layer saved while another session holds its rows,
reopened while its server is down, then again once the server is back. The
map lists the layer "shared" (a table of a throwaway cluster, copied from a
layer of three nodes). Its save waits under the progress window while
another session holds the rows; Escape cancels it with nothing written, and
once the rows are let go the next save writes the change. Then the layer
"far" on a server that takes connections and never answers is listed too.
With the cluster stopped, opening the map shows the progress window, whose
Cancel (Escape) gives the silent server up at once; one message tells of both
layers, the map opens without them, and a save keeps both listed. With the
cluster started again, the map opened in a new editor draws the table's
nodes; a node dragged there and the map closed, the layer's question
answered Yes, is on the server."""

import os
import socket
import sqlite3
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import editor_x as ex  # noqa: E402
import journey_database as jd  # noqa: E402
import journey_gps as jg  # noqa: E402
import pg_cluster  # noqa: E402


def list_silent_layer(workspace, port):
    """Adds the layer "far", kept in a table on 127.0.0.1:`port`, to the workspace's rows."""
    with sqlite3.connect(workspace) as db:
        db.execute("insert into _LayerProperty values('far', NULL, NULL, 0, 1, 0, 1, 1, '')")
        db.execute("insert into _TableLayer(LayerName, Service, Host, Port, DatabaseName, UserName, SslMode, "
                   "SchemaName, TableName) values('far', '', '127.0.0.1', ?, ?, ?, '', 'public', 'far')",
                   (str(port), pg_cluster.DATABASE, pg_cluster.SUPERUSER))


def listed_tables(workspace):
    return sorted(row[0] for row in ex.rows(workspace, "select LayerName from _TableLayer"))


def open_workspace(s, workspace):
    """A new editor, its map opened with File > Open."""
    s.start_editor()
    s.info_tool_aside()
    jg.front(s)
    s.menu("alt+f", "o")
    dialog = s.wait_dialog("^Open$", what="the Open dialog")
    s.type(workspace)
    s.key("Return")
    s.wait_gone(dialog, "the Open dialog to close")


def told_once(s, what):
    """The one message box the opening ends with, answered; the box."""
    box = s.wait_window("^" + ex.MAIN_TITLE + "$", what=what, accept=lambda w: w != s.main)
    s.key("Return")
    s.wait_gone(box, what + " to close")
    assert not [w for w in s.windows("^" + ex.MAIN_TITLE + "$") if w != s.main], "more than one message was shown"


def end_editor(s):
    s.editor.terminate()
    s.wait_exit()


class DatabaseReopenJourney(unittest.TestCase):
    def test_a_layer_on_a_stopped_server_stays_listed_and_opens_once_it_is_back(self):
        with pg_cluster.Cluster() as cluster, ex.Session("db-reopen") as s, \
                socket.socket(socket.AF_INET, socket.SOCK_STREAM) as silent:
            silent.bind(("127.0.0.1", 0))
            silent.listen(8)
            base = s.path("Base.klz")
            subprocess.run([jd.MAKE_LAYER, base, "Base"], check=True, capture_output=True)
            jd.export_three_nodes(s, cluster, base)
            jd.new_map(s)
            jd.add_table(s, cluster)
            self.assertIsNotNone(jd.Map(s).node(), "the table's nodes are not drawn")
            workspace = s.path("Team.kwz")
            jd.save_as(s, workspace)
            self.save_past_a_held_row(s, cluster, workspace)
            end_editor(s)
            list_silent_layer(workspace, silent.getsockname()[1])

            # The server down: the wait shows, Escape gives the silent server up.
            cluster.stop()
            open_workspace(s, workspace)
            progress = s.wait_dialog("^Opening", what="the progress window of the database layers")
            s.key("Escape")
            s.wait_gone(progress, "the progress window to close")
            told_once(s, "the word that the database layers are not opened")
            s.locator_aside()
            self.assertIsNone(jd.Map(s).node(), "a layer of a stopped server is drawn")
            # The rest of the map works: it saves, both layers still listed.
            before = os.stat(workspace).st_mtime_ns
            jg.front(s)
            s.key("ctrl+s")
            ex.wait_written(workspace, before, "the save to end")
            end_editor(s)
            self.assertEqual(listed_tables(workspace), ["far", "shared"])

            # The server back, the silent one gone: the table opens and is drawn.
            cluster.start()
            silent.close()
            open_workspace(s, workspace)
            told_once(s, "the word that the layer far is not opened")
            s.locator_aside()
            ex.wait_until(lambda: jd.Map(s).node(), "the table's nodes to be drawn")

            # The middle node dragged, the map closed unsaved: No to the map's
            # question, Yes to the layer's, and the drag is on the server.
            middle = int(cluster.psql("SELECT id FROM %s ORDER BY id" % jd.TABLE)[2][0])
            node_sql = "SELECT ST_X(geom), row_version FROM %s WHERE id = %d" % (jd.TABLE, middle)
            (x0, v0), = cluster.psql(node_sql)
            jd.Map(s).drag_node((jd.STEP, 0))
            jg.front(s)
            known = set(s.windows(""))
            s.menu("alt+f", "c")
            asked = s.wait_window("^Team.kwz$", what="the question to save the map", accept=lambda w: w not in known)
            s.key("n")
            s.wait_gone(asked, "the map's question to close")
            asked = s.wait_window("^" + jd.TABLE + "$", what="the question to save the layer",
                                  accept=lambda w: w not in known)
            s.key("y")
            s.wait_gone(asked, "the layer's question to close")
            (x1, v1), = ex.wait_until(lambda: [r for r in cluster.psql(node_sql) if int(r[1]) == int(v0) + 1],
                                      "the layer's save on the server")
            self.assertGreater(float(x1), float(x0))

    def save_past_a_held_row(self, s, cluster, workspace):
        """The node dragged; another session holds the table's rows: the save's
        progress window shows, Escape cancels it, one message tells so and
        nothing is written. Once the rows are let go, Ctrl+S writes the node."""
        versions = "SELECT string_agg(row_version::text, ' ' ORDER BY id) FROM " + jd.TABLE
        jd.Map(s).drag_node((jd.STEP, 0))
        holder = cluster.session()
        try:
            holder.stdin.write("BEGIN;\nSELECT 1 FROM %s FOR UPDATE;\n" % jd.TABLE)
            holder.stdin.flush()
            ex.wait_until(lambda: cluster.psql("SELECT count(*) FROM pg_stat_activity "
                                               "WHERE state = 'idle in transaction'") == [("1",)],
                          "the other session to hold the rows")
            jg.front(s)
            s.key("ctrl+s")
            progress = s.wait_dialog("^Saving", what="the progress window of the save")
            s.key("Escape")
            s.wait_gone(progress, "the progress window to close")
            told_once(s, "the word that the save was cancelled")
            self.assertEqual(cluster.psql(versions), [("1 1 1",)], "a cancelled save wrote rows")
        finally:
            holder.stdin.write("ROLLBACK;\n")
            holder.stdin.close()
            holder.wait()
        before = os.stat(workspace).st_mtime_ns
        jg.front(s)
        s.key("ctrl+s")
        ex.wait_written(workspace, before, "the save to end")
        self.assertEqual(cluster.psql(versions), [("1 1 2",)], "the save after the cancelled one wrote no node")


if __name__ == "__main__":
    unittest.main()
