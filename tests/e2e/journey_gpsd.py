"""A receiver shared through gpsd, through the real program and a real gpsd:
the GPS Data window connects to the daemon (chosen beside the serial ports, at
the port the journey's gpsd listens on), records the receiver's log into the
sample map, and says so when gpsd goes away, keeping every node recorded; the
saved nodes are the log's fixes, the first included."""

import ctypes
import os
import select
import signal
import socket
import subprocess
import sys
import tempfile
import tty
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import editor_x as ex  # noqa: E402
from journey_gps import ZED_LOG, close_and_save_in_place, connect_new_layer, end_player  # noqa: E402
from journey_gps import journal_ends_at, placed_fixes, play_log, wait_played  # noqa: E402

NODE = 5
LINES_PER_SECOND = 100
SATELLITES = b"$GPGSV,1,1,04,03,03,111,40,04,15,270,41,06,01,010,42,13,06,292,43*72\r\n"


def play(fd, log, rate):
    """The receiver behind gpsd: satellites until the journey says "go" on its
    standard input (gpsd passes on only what comes once the editor watches),
    then the log's lines at a steady pace; it keeps the line open until its
    standard input ends."""
    while not select.select([sys.stdin], [], [], 0.1)[0]:
        os.write(fd, SATELLITES)
    sys.stdin.readline()
    play_log(fd, log, rate)
    sys.stdin.read()


def die_with_parent():
    """In the child: the kernel kills it when the journey dies, however it dies."""
    ctypes.CDLL(None).prctl(1, signal.SIGKILL)   # PR_SET_PDEATHSIG


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def listens(port):
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=5):
            return True
    except OSError:
        return False


class Gpsd:
    """A gpsd of the journey's own on a pseudo-terminal that a child process
    plays the receiver on: in the foreground, at a free port of the loopback,
    with a control socket of its own and read-only (it writes nothing to the
    receiver). Stopped at the end whatever happened."""

    def __init__(self, log, rate):
        master, self.slave = os.openpty()
        tty.setraw(self.slave)
        self.folder = tempfile.mkdtemp(prefix="kvgpsd")
        self.player = subprocess.Popen([sys.executable, __file__, "--play", str(master), log, str(rate)],
                                       pass_fds=(master,), stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        os.close(master)
        self.daemon = None
        # A port free when asked may be taken before gpsd binds it: then another.
        for _ in range(5):
            self.port = free_port()
            self.daemon = subprocess.Popen(["gpsd", "-N", "-n", "-b", "-S", str(self.port),
                                            "-F", os.path.join(self.folder, "control.sock"),
                                            os.ttyname(self.slave)],
                                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                           preexec_fn=die_with_parent)
            if ex.wait_until(lambda: self.daemon.poll() is not None or listens(self.port),
                             "gpsd to listen", timeout=60) and self.daemon.poll() is None:
                return
        raise AssertionError("gpsd did not start (tools/install-deps.sh installs it)")

    def go(self):
        self.player.stdin.write(b"go\n")
        self.player.stdin.flush()

    def stop(self):
        if self.daemon and self.daemon.poll() is None:
            self.daemon.terminate()
            try:
                self.daemon.wait(30)
            except subprocess.TimeoutExpired:
                self.daemon.kill()
                self.daemon.wait()

    def close(self):
        self.stop()
        os.close(self.slave)
        end_player(self.player)
        for name in os.listdir(self.folder):
            os.unlink(os.path.join(self.folder, name))
        os.rmdir(self.folder)


def choose_gpsd(s, port):
    """In the GPS Data window at (gx, gy): "gpsd", the last of the port list;
    a port that cannot be one, which Open Port refuses with a message; then
    the journey's port beside the host the window offers (localhost)."""
    def set_port(gx, gy, text):
        s.click(gx + 348, gy + 258)  # gpsd Port
        s.key("ctrl+a")
        s.type(text)

    def choose(gx, gy):
        known = set(s.windows(""))
        s.click(gx + 120, gy + 20)  # the port list
        popup = s.wait_window("", what="the port list", accept=lambda w: w not in known)
        s.key("End", "Return")
        s.wait_gone(popup, "the port list to close")
        set_port(gx, gy, "70000")
        s.click(gx + 387, gy + 20)  # Open Port
        refused = s.wait_window("^Error$", what="the message on a port that cannot be one")
        s.key("Return")
        s.wait_gone(refused, "the message to close")
        set_port(gx, gy, str(port))
    return choose


class GpsdJourney(unittest.TestCase):
    def test_record_through_gpsd_into_the_sample_map_and_lose_gpsd(self):
        with ex.Session("gpsd") as s:
            track = s.path("Track.klz")
            gpsd = Gpsd(ZED_LOG, LINES_PER_SECOND)
            try:
                s.open_sample()
                gps, gx, gy = connect_new_layer(s, track, choose=choose_gpsd(s, gpsd.port))
                status = (gx + 380, gy + 226, gx + 520, gy + 242)  # beyond "Receiver connected to gpsd ..."
                self.assertEqual(s.shot().count(status, ex.dark), 0, "the status says more than it is connected")
                gpsd.go()
                wait_played(gpsd.player)
                last = placed_fixes(ZED_LOG)[-1]
                ex.wait_until(lambda: journal_ends_at(track, last), "the editor to receive the log's last fix",
                              timeout=120)
                # gpsd goes away: at its next poll the window says the receiver is lost.
                gpsd.stop()
                ex.wait_until(lambda: s.shot().count(status, ex.dark) > 20, "the window to tell the receiver lost",
                              timeout=60)
                close_and_save_in_place(s, gps, gx, gy, track)
            finally:
                gpsd.close()

            # The log played once the recording had begun: every fix of it at
            # a new position is a node, the first included, with its degrees
            # and its time, in the log's order.
            nodes = ex.rows(track, "select g.mapeGeoData, m.Latitude, m.Longitude, m.Time from _MapGeoData g "
                                   "join _MapMetaData m using (mapeID) where g.mapeObjectType=%d order by mapeID"
                            % NODE)
            fixes = placed_fixes(ZED_LOG)
            self.assertEqual(len(nodes), len(fixes), "not every fix of the log is a node")
            for (_, latitude, longitude, clock), (lat, lon, time_, _, _) in zip(nodes, fixes):
                self.assertAlmostEqual(float(latitude), lat, delta=1e-10)
                self.assertAlmostEqual(float(longitude), lon, delta=1e-10)
                self.assertEqual(clock, time_)


if __name__ == "__main__":
    if len(sys.argv) > 1 and sys.argv[1] == "--play":
        play(int(sys.argv[2]), sys.argv[3], float(sys.argv[4]))
    else:
        unittest.main()
