"""The editor under real X input: a virtual X server of its own (a window
manager where a journey needs one), the built program started as a user starts
it, xdotool for the mouse and the keyboard, screenshots read pixel by pixel.

Every wait polls for what the user would see (a window, a file, a process
ending) with a deadline; nothing sleeps for a fixed time. Each session picks a
free display number itself (Xvfb -displayfd), so sessions run side by side.
"""

import os
import re
import shutil
import sqlite3
import struct
import subprocess
import tempfile
import time
import urllib.parse
import urllib.request
import zlib

BUILD = os.environ.get("KV_BUILD_DIR", os.path.join(os.path.dirname(__file__), "..", "..", "build"))
EDITOR = os.environ.get("KV_EDITOR", os.path.join(BUILD, "app", "mapeditor"))
SAMPLE_DIR = os.path.join(BUILD, "app", "sample")
GRAB = os.environ.get("KV_GRAB", os.path.join(BUILD, "platform", "testing", "GrabScreen"))
FAILURES = os.environ.get("KV_E2E_FAILURES", "")

SCREEN_W, SCREEN_H = 1280, 900
# Where the journeys keep the map locator: right of the main window, below the Info Tool.
LOCATOR_PLACE = (960, 600)
MAIN_TITLE = "Terravue Desktop"
# Tool windows the main window and a map's window open by themselves.
TOOL_WINDOWS = ("Info Tool", "MapLocator")


# Every wait is a ceiling, never a pause: a passing run does not wait longer for a
# higher one, while a sanitized editor on a two-core machine needs the room.
CEILING = float(os.environ.get("KV_E2E_CEILING", "3"))


def wait_until(probe, what, timeout=30.0, interval=0.03):
    """Polls `probe` until it returns something true, which is returned."""
    deadline = time.monotonic() + timeout * CEILING
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(interval)


class Shot:
    """A screenshot: rows of RGB triples, read from the binary PPM the camera writes."""

    def __init__(self, path):
        with open(path, "rb") as f:
            data = f.read()
        fields, pos = [], 0
        while len(fields) < 4:
            while data[pos:pos + 1].isspace():
                pos += 1
            if data[pos:pos + 1] == b"#":
                pos = data.index(b"\n", pos)
                continue
            end = pos
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[pos:end])
            pos = end
        assert fields[0] == b"P6" and fields[3] == b"255", "not an 8-bit binary PPM"
        self.width, self.height = int(fields[1]), int(fields[2])
        self.pixels = data[pos + 1:]
        self.path = path

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.pixels[i:i + 3])

    def count(self, rect, test):
        """How many pixels in rect = (left, top, right, bottom), right and bottom excluded, pass test(rgb)."""
        left, top, right, bottom = rect
        n = 0
        for y in range(max(top, 0), min(bottom, self.height)):
            row = 3 * y * self.width
            for x in range(max(left, 0), min(right, self.width)):
                i = row + 3 * x
                if test(tuple(self.pixels[i:i + 3])):
                    n += 1
        return n

    def region(self, rect):
        left, top, right, bottom = rect
        return b"".join(self.pixels[3 * (y * self.width + left):3 * (y * self.width + right)]
                        for y in range(top, bottom))


def write_png(path, width, height, rgb):
    """Writes rows of RGB triples as an 8-bit PNG, every row unfiltered: the
    journeys' reference pictures, readable by any viewer."""
    raw = b"".join(b"\0" + rgb[3 * width * y:3 * width * (y + 1)] for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def read_png(path):
    """(width, height, RGB bytes) of an 8-bit RGB PNG without interlace, any row filter."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path + " is not a PNG"
    pos, idat, header = 8, [], None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    assert (depth, colour, interlace) == (8, 2, 0), path + " is not an 8-bit RGB PNG without interlace"
    raw = zlib.decompress(b"".join(idat))
    stride = 3 * width
    out = bytearray(stride * height)
    prior = bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = row[i - 3] if i >= 3 else 0
            b = prior[i]
            c = prior[i - 3] if i >= 3 else 0
            if kind == 1:
                row[i] = (row[i] + a) & 255
            elif kind == 2:
                row[i] = (row[i] + b) & 255
            elif kind == 3:
                row[i] = (row[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        out[y * stride:(y + 1) * stride] = row
        prior = row
    return width, height, bytes(out)


def near(rgb, want, tolerance=24):
    return all(abs(a - b) <= tolerance for a, b in zip(rgb, want))


class Session:
    """One virtual X server, maybe a window manager, and the editor started on it."""

    def __init__(self, name, window_manager=False):
        self.name = name
        self.folder = tempfile.mkdtemp(prefix="kv-e2e-" + name + "-")
        self.procs = []
        self.editor = None
        self._start_x(window_manager)

    # ------------------------------------------------------------ life

    def _start_x(self, window_manager):
        read_fd, write_fd = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0",
                                 "%dx%dx24" % (SCREEN_W, SCREEN_H), "-dpi", "96", "-nolisten", "tcp", "-noreset"],
                                pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        self.procs.append(xvfb)
        with os.fdopen(read_fd) as f:
            number = f.readline().strip()
        assert number, "Xvfb named no display"
        home = os.path.join(self.folder, "home")
        runtime = os.path.join(self.folder, "runtime")
        for d in (home, runtime):
            os.makedirs(d, mode=0o700)
        self.env = dict(os.environ, DISPLAY=":" + number, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                        XDG_DATA_HOME=os.path.join(home, ".local", "share"), XDG_RUNTIME_DIR=runtime,
                        QT_QPA_PLATFORM="xcb", LC_ALL="C.UTF-8")
        # Pictures compared with stored references need the same fonts, sizes and
        # style on every machine: nothing of the caller's desktop set-up leaks in.
        for v in ("WAYLAND_DISPLAY", "SESSION_MANAGER", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
                  "QT_ENABLE_HIGHDPI_SCALING", "QT_FONT_DPI", "QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE",
                  "FONTCONFIG_FILE", "FONTCONFIG_PATH"):
            self.env.pop(v, None)
        if window_manager:
            wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.procs.append(wm)
            wait_until(lambda: "window id" in self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False),
                       "the window manager")

    def close(self):
        if self.editor and self.editor.poll() is None:
            self.editor.kill()
            self.editor.wait()
        for p in reversed(self.procs):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
        shutil.rmtree(self.folder, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, kind, value, tb):
        if kind is not None and FAILURES:
            try:
                os.makedirs(FAILURES, exist_ok=True)
                if os.path.exists(self.path("editor.log")):
                    shutil.copy(self.path("editor.log"), os.path.join(FAILURES, self.name + ".log"))
                self.grab(os.path.join(FAILURES, self.name + ".png"))
            except Exception:
                pass
        self.close()

    def run(self, argv, check=True, timeout=20):
        done = subprocess.run(argv, env=self.env, capture_output=True, text=True, timeout=timeout)
        if check and done.returncode != 0:
            raise AssertionError("%s failed: %s" % (" ".join(argv), done.stderr.strip()))
        return done.stdout

    def path(self, name):
        return os.path.join(self.folder, name)

    def write_profile(self, sections):
        """Writes the editor's profile, as a user who edited it before starting the
        editor: {section: {entry: value}}. Names are encoded as the profile encodes them."""
        folder = os.path.join(self.env["XDG_CONFIG_HOME"], "Kolvo powered Applications")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, MAIN_TITLE + ".ini"), "w") as f:
            for section, entries in sections.items():
                f.write("[%s]\n" % section.replace(" ", "%20"))
                for entry, value in entries.items():
                    f.write("%s=%s\n" % (entry.replace(" ", "%20"), value))
                f.write("\n")

    def record_opener(self, status=0):
        """Puts a stand-in for the desktop's opener (xdg-open, which the program's
        hand-over of a document to the desktop runs) first on the editor's PATH: it
        notes each document it is given instead of showing it, and exits with
        `status` (xdg-open's 3: no program shows the document). Returns a function
        that lists the paths given so far. Call before start_editor."""
        folder = self.path("opener")
        os.makedirs(folder)
        noted = self.path("opened.txt")
        opener = os.path.join(folder, "xdg-open")
        with open(opener, "w") as f:
            f.write('#!/bin/sh\nprintf "%%s\\n" "$1" >> "%s"\nexit %d\n' % (noted, status))
        os.chmod(opener, 0o755)
        self.env["PATH"] = folder + os.pathsep + self.env.get("PATH", "/usr/bin:/bin")
        # Qt picks a desktop's own opener by its session variables: none here.
        for v in ("XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"):
            self.env.pop(v, None)

        def opened():
            if not os.path.exists(noted):
                return []
            urls = [urllib.parse.urlparse(line) for line in open(noted).read().splitlines()]
            return [urllib.request.url2pathname(u.path) if u.scheme == "file" else u.geturl() for u in urls]
        return opened

    def copy_sample(self):
        """The built sample map copied into this session's folder; returns its workspace.
        A map holds its layer files for itself: journeys side by side that opened the
        build's own copy would find it held and get it read-only."""
        for name in os.listdir(SAMPLE_DIR):
            if name.endswith((".kwz", ".klz")):
                shutil.copy(os.path.join(SAMPLE_DIR, name), self.folder)
        return self.path("Sample.kwz")

    def open_sample(self):
        """The editor started on a copy of the sample map, once its window shows,
        with the Info Tool and the map locator moved off the map; returns the main window."""
        return self.open_map(self.copy_sample())

    def open_map(self, workspace):
        """The editor started on the workspace of the sample's layers (a copy the journey
        may have changed), as open_sample starts it; returns the main window."""
        main = self.start_editor(workspace)
        self.wait_window("Sample", what="the sample map")
        self.info_tool_aside()
        self.locator_aside()
        return main

    # ------------------------------------------------------------ the editor

    def start_editor(self, *files, program=None):
        """Starts the program as the run command does and waits for its main window.
        The splash screen, which has the keyboard focus, is closed with Escape as a
        user in a hurry does."""
        with open(self.path("editor.log"), "ab") as log:
            self.editor = subprocess.Popen([program or EDITOR, *files], env=self.env, cwd=self.folder,
                                           stdout=subprocess.DEVNULL, stderr=log)
        splash = self.wait_window("^" + re.escape(MAIN_TITLE) + "$", what="the splash screen")
        self.key("Escape")
        self.main = self.wait_window("^" + re.escape(MAIN_TITLE), what="the main window",
                                     accept=lambda w: w != splash)
        return self.main

    def info_tool_aside(self):
        """Waits for the Info Tool, which opens with the main window, and moves it off the map."""
        self.run(["xdotool", "windowmove", self.wait_window("^Info Tool$"), "900", "100"])

    def locator_aside(self):
        """Waits for the map locator, which a map's window shows over the middle of the
        main window, and moves it off the map and the dialogs below the Info Tool, as a
        user would drag it; returns it."""
        locator = self.wait_window("^MapLocator$", what="the map locator")
        x, y = LOCATOR_PLACE

        def placed():
            # The client area lies within a window manager's frame at the place.
            gx, gy = self.geometry(locator)[:2]
            return 0 <= gx - x < 20 and 0 <= gy - y < 40

        if not placed():
            gx, gy, gw, gh = self.geometry(locator)
            covered = (gx, gy, gx + gw, gy + gh)

            def painted(shot):
                # Its client's right column: its black frame round a map, or the
                # white ground of a map without layers.
                column = {shot.pixel(gx + gw - 1, v) for v in range(gy, gy + gh)}
                return shot if column in ({(0, 0, 0)}, {(255, 255, 255)}) else None

            seen = wait_until(lambda: painted(self.settled_shot(covered)), "the map locator to paint").region(covered)
            self.run(["xdotool", "windowmove", locator, str(x), str(y)])
            wait_until(placed, "the map locator to move aside")
            # The screen keeps its picture where it was until the windows under it repaint.
            wait_until(lambda: self.settled_shot(covered).region(covered) != seen,
                       "the windows under the map locator to repaint")
        return locator

    # Ceilings, not timings: an editor built with the sanitizers on a loaded
    # machine takes many seconds to write its files and free its memory.
    def wait_exit(self, timeout=60):
        try:
            return self.editor.wait(timeout * CEILING)
        except subprocess.TimeoutExpired:
            raise AssertionError("the editor did not end")

    def alive(self):
        return self.editor is not None and self.editor.poll() is None

    # ------------------------------------------------------------ windows

    def windows(self, pattern):
        """The editor's visible top-level windows (menus and message boxes too) whose
        title matches the regular expression, oldest first."""
        if self.editor is None:
            return []
        ids = self.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.editor.pid)], check=False).split()
        return [w for w in ids if re.search(pattern, self.title(w))]

    def messages(self, main):
        """Titles of the visible windows besides `main` and the tool windows that open
        with it (Info Tool, MapLocator): what the editor said or asked."""
        return [self.title(w) for w in self.windows("") if w != main and self.title(w) not in TOOL_WINDOWS]

    def wait_window(self, pattern, what=None, timeout=40, accept=None):
        def probe():
            assert self.editor is None or self.editor.poll() is None, \
                "the editor ended while waiting for " + (what or pattern)
            ids = [w for w in self.windows(pattern) if accept is None or accept(w)]
            return ids[-1] if ids else None
        return wait_until(probe, what or "a window named " + pattern, timeout)

    def wait_dialog(self, pattern, what=None, timeout=40):
        """A new window that has the keyboard: keys typed before Qt hands a just-mapped
        dialog the focus would go to the window under it and lose their first characters."""
        window = self.wait_window(pattern, what, timeout)
        wait_until(lambda: self.focused() == window, (what or pattern) + " to take the keyboard", timeout)
        return window

    def wait_gone(self, window, what, timeout=30):
        wait_until(lambda: window not in self.windows(""), what, timeout)

    def title(self, window):
        return self.run(["xdotool", "getwindowname", window], check=False).rstrip("\n")

    def geometry(self, window):
        """(x, y, width, height) of a window's client area on the screen."""
        # xwininfo, not xdotool, whose position is off by the decorations under a window manager.
        out = self.run(["xwininfo", "-id", window])
        values = dict(line.strip().split(":", 1) for line in out.splitlines() if ":" in line)
        return tuple(int(values[k]) for k in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))

    def focused(self):
        return self.run(["xdotool", "getwindowfocus"], check=False).strip()

    # ------------------------------------------------------------ input

    def move(self, x, y):
        # --sync waits for the pointer to move, which it never does when it is there already.
        where = dict(v.split("=", 1) for v in self.run(["xdotool", "getmouselocation", "--shell"]).split())
        if (int(where["X"]), int(where["Y"])) != (x, y):
            self.run(["xdotool", "mousemove", "--sync", str(x), str(y)])

    def click(self, x, y, button=1, repeat=1):
        self.move(x, y)
        self.run(["xdotool", "click", "--repeat", str(repeat), "--delay", "80", str(button)])

    def double_click(self, x, y):
        self.click(x, y, repeat=2)

    def drag(self, points, button=1):
        """Presses at the first point, moves through the others, releases at the last."""
        x, y = points[0]
        self.move(x, y)
        self.run(["xdotool", "mousedown", str(button)])
        for x, y in points[1:]:
            self.move(x, y)
        self.run(["xdotool", "mouseup", str(button)])

    def key(self, *keys):
        self.run(["xdotool", "key", "--delay", "40", *keys])

    def type(self, text):
        self.run(["xdotool", "type", "--delay", "10", text])

    def menu(self, *keys):
        """Opens the menu of the first key chord and the submenu of each key after it
        but the last, waiting until each shows before the next key: a key pressed
        before its submenu opens goes to the menu above and may pick another item."""
        for i, key in enumerate(keys):
            known = set(self.windows(""))
            self.key(key)
            if i < len(keys) - 1:
                self.wait_window("", what="the menu of " + " ".join(keys[:i + 1]),
                                 accept=lambda w: w not in known)

    # ------------------------------------------------------------ pictures

    def grab(self, path):
        self.run([GRAB, path])
        return path

    def shot(self):
        """The whole screen now, after the editor has handled what it was sent."""
        # One file, overwritten: a picture is read whole at once, and a journey
        # takes hundreds of them at 3.5 MB each (a failure keeps its own PNG).
        return Shot(self.grab(self.path("shot.ppm")))

    def settled_shot(self, rect, timeout=10):
        """A screenshot once rect stops changing: the editor repaints from its own queue."""
        last = [None]

        def probe():
            s = self.shot()
            part = s.region(rect)
            if part == last[0]:
                return s
            last[0] = part
            return None
        return wait_until(probe, "the screen to settle", timeout, interval=0.15)


def wait_written(path, before, what, timeout=30.0):
    """Waits until the file at `path`, last changed at `before` (st_mtime_ns), is written again and
    its save has ended: SQLite writes it in place, and the save's journal lies beside it until the
    commit (a reader, or the editor ended, meets it half written meanwhile)."""
    def done():
        return os.stat(path).st_mtime_ns != before and not os.path.exists(path + "-journal")
    return wait_until(done, what, timeout)


def rows(path, sql, *args):
    """Rows of a query on a file the editor wrote, read with SQLite as any reader would."""
    con = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
    try:
        return con.execute(sql, args).fetchall()
    finally:
        con.close()


def wait_rows(path, sql, want, what, timeout=60):
    """The rows of sql once they are `want`: the editor writes after its dialog has gone."""
    seen = [None]

    def probe():
        try:
            seen[0] = rows(path, sql)
        except sqlite3.Error as e:
            seen[0] = e
            return False
        return seen[0] == want
    try:
        wait_until(probe, what, timeout)
    except AssertionError:
        raise AssertionError("%s: %r, not %r" % (what, seen[0], want))


def dark(rgb):
    return sum(rgb) < 200


def place_point(shot, box, colour):
    """The middle of a place's dot inside box: the first run of its colour, from the top."""
    l, t, r, b = box
    for y in range(t + 10, b - 10):
        xs = [x for x in range(l + 10, r - 10) if near(shot.pixel(x, y), colour, 12)]
        if len(xs) >= 3:
            end = xs[0]
            while end + 1 in xs:
                end += 1
            x = (xs[0] + end) // 2
            ys = [v for v in range(y, min(y + 20, b)) if near(shot.pixel(x, v), colour, 12)]
            return x, (ys[0] + ys[-1]) // 2
    raise AssertionError("no place to be seen on the sample map")


def map_box(shot, area):
    """The client area of the map window within area = (left, top, right, bottom),
    right and bottom excluded, found by its sunken frame: a black line down its left
    side and along its top, the longest vertical black line in area."""
    left, top, right, bottom = area
    black = (0, 0, 0)
    best = (0, 0, 0)  # length, x, first y
    for x in range(left, right):
        y = top
        while y < bottom:
            if shot.pixel(x, y) == black:
                start = y
                while y < bottom and shot.pixel(x, y) == black:
                    y += 1
                if y - start > best[0]:
                    best = (y - start, x, start)
            y += 1
    length, x0, y0 = best
    assert length >= 100, "no map window to be seen"
    x1 = x0
    while x1 + 1 < right and shot.pixel(x1 + 1, y0) == black:
        x1 += 1
    # The frame's top line stops two pixels short of the client's right edge.
    return x0 + 1, y0 + 1, x1 + 3, y0 + length


def stacking(session):
    """The window manager's stacking order of its clients, bottom first."""
    out = session.run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"])
    return [int(v.strip(), 16) for v in out.split("#", 1)[1].split(",")] if "#" in out else []
