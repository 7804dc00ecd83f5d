"""A throwaway PostgreSQL cluster with PostGIS for the journeys, as the C++
tests make theirs (platform/tools/ThrowawayPgCluster.h): initdb into a temporary
folder, the server listening on that folder's Unix socket only, the database
"kvtest" with the extension; stopped and removed at the end. psql runs as
the superuser through the socket, as a team's administrator would look at
the server."""

import os
import pwd
import shutil
import subprocess
import tempfile

BIN = os.environ.get("KV_PG_BIN", "/usr/lib/postgresql/15/bin")
DATABASE = "kvtest"
SUPERUSER = "postgres"


class Cluster:
    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="kv-e2e-pg-")
        self.data = os.path.join(self.folder, "data")
        self.run_as = []
        if os.geteuid() == 0:
            # The server refuses root: its folder becomes the postgres user's.
            pg = pwd.getpwnam("postgres")
            os.chown(self.folder, pg.pw_uid, pg.pw_gid)
            self.run_as = ["runuser", "-u", "postgres", "--"]
        self.port = 0
        self.running = False
        try:
            self._run([BIN + "/initdb", "-D", self.data, "-U", SUPERUSER, "-A", "trust", "-E", "UTF8",
                       "--no-locale", "--no-sync"])
            with open(os.path.join(self.data, "postgresql.conf"), "a") as conf:
                # The socket alone: journeys side by side never meet on a port.
                conf.write("listen_addresses = ''\nunix_socket_directories = '%s'\nfsync = off\n"
                           "full_page_writes = off\nshared_buffers = 16MB\nmax_connections = 20\n" % self.folder)
            base = 20000 + os.getpid() % 20000
            for attempt in range(20):
                if self._try_start(base + attempt * 7):
                    self.port = base + attempt * 7
                    break
            assert self.port, "the journey's cluster did not start"
            self.psql("CREATE DATABASE %s;" % DATABASE, database="postgres")
            self.psql("CREATE EXTENSION postgis;")
        except BaseException:
            self.close()
            raise

    def _run(self, argv):
        done = subprocess.run(self.run_as + argv, capture_output=True, text=True)
        if done.returncode != 0:
            raise AssertionError("%s failed: %s" % (" ".join(argv), (done.stdout + done.stderr).strip()))
        return done.stdout

    def _try_start(self, port):
        done = subprocess.run(self.run_as + [BIN + "/pg_ctl", "-D", self.data, "-o", "-p %d" % port,
                                             "-l", os.path.join(self.folder, "server.log"), "-w", "-t", "60",
                                             "start"], capture_output=True)
        self.running = done.returncode == 0
        return self.running

    def psql(self, sql, database=DATABASE):
        """The rows of sql, unaligned, fields split by '|', as a list of tuples of text."""
        out = self._run([BIN + "/psql", "-X", "-q", "-A", "-t", "-v", "ON_ERROR_STOP=1", "-h", self.folder,
                         "-p", str(self.port), "-U", SUPERUSER, "-d", database, "-c", sql])
        return [tuple(line.split("|")) for line in out.splitlines() if line]

    def session(self):
        """A psql session of its own that reads statements from its standard
        input, as another editor's open transaction."""
        return subprocess.Popen(self.run_as + [BIN + "/psql", "-X", "-q", "-h", self.folder, "-p", str(self.port),
                                               "-U", SUPERUSER, "-d", DATABASE],
                                stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                text=True)

    def stop(self):
        """Stops the server at once, as a crash or a cut cable ends it."""
        self._run([BIN + "/pg_ctl", "-D", self.data, "-m", "immediate", "-w", "stop"])
        self.running = False

    def restart(self):
        """Restarts the server as an administrator does (pg_ctl restart, its
        sessions ended at once and the server back on the same socket)."""
        # Its log goes to the file: the server keeps the output it is given open.
        self._run([BIN + "/pg_ctl", "-D", self.data, "-m", "fast", "-w", "-t", "60",
                   "-l", os.path.join(self.folder, "server.log"), "restart"])
        self.running = True

    def reload(self):
        """Makes the running server read its configuration files again (pg_hba.conf among them)."""
        self._run([BIN + "/pg_ctl", "-D", self.data, "reload"])

    def start(self):
        assert self._try_start(self.port), "the journey's cluster did not start again"

    def settings(self):
        """What the user types into the connection dialog: host (the socket's folder), port, database, user."""
        return self.folder, str(self.port), DATABASE, SUPERUSER

    def close(self):
        if self.running:
            try:
                self.stop()
            except AssertionError:
                pass
        shutil.rmtree(self.folder, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *args):
        self.close()
