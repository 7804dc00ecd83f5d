"""A GPS recording into a database layer while its server stops: a real
receiver's log is played on a pseudo-terminal that the profile maps to COM1,
the user records into the layer a table of a throwaway PostgreSQL cluster
keeps, and the cluster is stopped in the middle of the log. The recording goes
on into its journal; the save that follows is refused with a message and
keeps everything; once the cluster is back the same save succeeds, and psql
finds every fix of the log as a node with its degrees, and the track."""

import glob
import os
import subprocess
import sys
import tty
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import editor_x as ex  # noqa: E402
import journey_database as jd  # noqa: E402
import journey_gps as jg  # noqa: E402
import pg_cluster  # noqa: E402

LINES_PER_SECOND = 20   # the log's 244 lines in about twelve seconds: time to stop the server within them
NODE, POLYLINE = 5, 7


class GpsDatabaseJourney(unittest.TestCase):
    def test_a_recording_outlives_its_server_stopping(self):
        with pg_cluster.Cluster() as cluster, ex.Session("gpsdb") as s:
            base, workspace = s.path("Base.klz"), s.path("Walk.kwz")
            # A layer in WGS 84, so that the table's positions are the fixes' own degrees.
            subprocess.run([jd.MAKE_LAYER, base, "Base", "4326"], check=True, capture_output=True)
            master, slave = os.openpty()
            tty.setraw(slave)
            s.write_profile({"Serial Ports": {"COM1": os.ttyname(slave)}})
            player = None
            try:
                jd.export_three_nodes(s, cluster, base)
                jd.new_map(s)
                jd.add_table(s, cluster)
                jd.save_as(s, workspace)
                # The recording's journal stays beside the map under the table's name.
                journal = workspace + ".table-public." + jd.TABLE + "-*.recording.nmea"
                player = subprocess.Popen([sys.executable, jg.__file__, "--play", str(master), jg.LOG,
                                           str(LINES_PER_SECOND), journal],
                                          pass_fds=(master,), stdin=subprocess.PIPE, stdout=subprocess.PIPE)
                os.close(master)
                master = None
                self.journey(s, cluster, player, journal, workspace)
            finally:
                os.close(slave)
                if master is not None:
                    os.close(master)
                if player:
                    jg.end_player(player)

    def journey(self, s, cluster, player, journal, workspace):
        def working():
            # The "layer file" the journal's helpers take: the journal's name less its ending.
            found = glob.glob(journal)
            return found[0][:-len(".recording.nmea")] if found else os.path.join(s.folder, "none")

        # GPS Device > Serial Port Conn..., Open Port; not a new layer: the table's.
        jg.front(s)
        s.menu("alt+g", "s")
        gps = s.wait_window("^GPS Data$", what="the GPS Data window")
        gx, gy, _, _ = s.geometry(gps)
        known = set(s.windows(""))
        s.click(gx + 387, gy + 20)  # Open Port
        question = s.wait_window("", what="the new layer question", accept=lambda w: w not in known)
        s.key("n")
        s.wait_gone(question, "the question to close")

        # The server stops while the fixes come.
        ex.wait_until(lambda: jg.journal_fixes(working()) >= 5, "the recording's first fixes")
        cluster.stop()
        jg.wait_played(player)
        fixes = jg.placed_fixes(jg.LOG)
        ex.wait_until(lambda: jg.journal_ends_at(working(), fixes[-1]), "the editor to receive the log's last fix")
        self.assertGreater(jg.journal_fixes(working()), 5, "the recording stopped with the server")
        s.click(gx + 483, gy + 20)  # Close Port: the track goes into the layer
        s.click(gx + 483, gy + 208)  # Close
        s.wait_gone(gps, "the GPS Data window to close")

        # The save is refused with a message; nothing is lost.
        jg.save_refused(s)

        # The server back, the same save writes every fix.
        cluster.start()
        before = os.stat(workspace).st_mtime_ns
        jg.front(s)
        s.key("ctrl+s")
        ex.wait_written(workspace, before, "the save to end")
        self.assertEqual(cluster.psql("SELECT count(*) FROM %s WHERE kv_kind = %d" % (jd.TABLE, POLYLINE)),
                         [("1",)], "the track is not in the table")
        nodes = cluster.psql('SELECT "Latitude", "Longitude", ST_X(geom), ST_Y(geom) FROM %s '
                             'WHERE kv_kind = %d AND "Latitude" IS NOT NULL ORDER BY id' % (jd.TABLE, NODE))
        self.assertEqual(len(nodes), len(fixes), "not every fix of the log is a node in the table")
        for (latitude, longitude, x, y), (lat, lon, _, _, _) in zip(nodes, fixes):
            self.assertAlmostEqual(float(latitude), lat, delta=1e-10)
            self.assertAlmostEqual(float(longitude), lon, delta=1e-10)
            self.assertAlmostEqual(float(x), lon, delta=1e-5, msg="a node is not at its longitude")
            self.assertAlmostEqual(float(y), lat, delta=1e-5, msg="a node is not at its latitude")
        # Every fix is in the table: the journal went with the save.
        self.assertEqual(glob.glob(journal), [], "the journal of a recording saved whole stays")
        # The three nodes the table held before are there still.
        self.assertEqual(cluster.psql('SELECT count(*) FROM %s WHERE kv_kind = %d AND "Latitude" IS NULL'
                                      % (jd.TABLE, NODE)), [("3",)])


if __name__ == "__main__":
    unittest.main()
