"""Takes the pictures of the user manuals (help/pictures/) from the real editor,
each on a virtual X server of its own with a window manager, driven as the
journeys drive it (tests/e2e/editor_x.py):

    KV_BUILD_DIR=build python3 tools/take-manual-pictures.py [NAME ...]

Builds nothing: the editor of KV_BUILD_DIR (build/ by default) is used as it is.
Without names every picture is taken again. The pictures are committed, so that
building the manuals needs no X server; take them again after a change of what
they show, look at them, and commit them with the text that describes them.
They are cropped to the windows they show, with their frames, and stored as
palette PNGs (ImageMagick), which keeps screenshots small and sharp."""

import os
import re
import select
import shutil
import subprocess
import sys
import tempfile
import tty

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
import editor_x as ex  # noqa: E402
import journey_gps  # noqa: E402

OUT = os.path.join(ROOT, "help", "pictures")
SAMPLE = os.path.join(ex.BUILD, "app", "sample", "Sample.kwz")
MAKE_LAYER = os.path.join(ex.BUILD, "app", "MakeLayerFile")
SCENES = {}
PLACE = (20, 20, 140)  # the sample's places are dark blue dots


def scene(function):
    SCENES[function.__name__.replace("_", "-")] = function
    return function


# ---------------------------------------------------------------- helpers

def frame(s, window):
    """(left, top, right, bottom) of a window with the frame the window manager drew."""
    x, y, w, h = s.geometry(window)
    out = s.run(["xprop", "-id", window, "_NET_FRAME_EXTENTS"], check=False)
    m = re.search(r"=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)", out)
    left, right, top, bottom = (int(v) for v in m.groups()) if m else (0, 0, 0, 0)
    return x - left, y - top, x + w + right, y + h + bottom


def union(*rects):
    return (min(r[0] for r in rects), min(r[1] for r in rects), max(r[2] for r in rects), max(r[3] for r in rects))


def save(s, name, *rects):
    """The screen inside the given rectangles (left, top, right, bottom), once it
    has settled, as help/pictures/NAME.png: the smallest rectangle around them,
    white where none of them lies."""
    rects = [(max(r[0], 0), max(r[1], 0), min(r[2], ex.SCREEN_W), min(r[3], ex.SCREEN_H)) for r in rects]
    left, top, right, bottom = union(*rects)
    shot = s.settled_shot((left, top, right, bottom))
    rows = []
    for y in range(top, bottom):
        row = bytearray(b"\xff" * 3 * (right - left))
        for l, t, r, b in rects:
            if t <= y < b:
                row[3 * (l - left):3 * (r - left)] = shot.pixels[3 * (y * shot.width + l):3 * (y * shot.width + r)]
        rows.append(bytes(row))
    with tempfile.NamedTemporaryFile(suffix=".ppm") as ppm:
        ppm.write(b"P6\n%d %d\n255\n" % (right - left, bottom - top) + b"".join(rows))
        ppm.flush()
        path = os.path.join(OUT, name + ".png")
        subprocess.run(["convert", ppm.name, "-dither", "None", "-colors", "256", "-strip",
                        "-define", "png:compression-level=9", "PNG8:" + path], check=True)
    print("%s: %dx%d, %d bytes" % (path, right - left, bottom - top, os.path.getsize(path)))


def new_window(s, keys, pattern="", what="a window"):
    """A menu command from the keyboard (menu()) and the window it opens."""
    known = set(s.windows(""))
    menu(s, *keys)
    return s.wait_window(pattern, what=what, accept=lambda w: w not in known)


def start(s, *files, size=(900, 640)):
    """The editor at the given size at the screen's top left, the Info Tool beside it."""
    main = s.start_editor(*files)
    if files:
        s.wait_window(r"\.kwz", what="the map")
    s.run(["xdotool", "windowsize", main, str(size[0]), str(size[1])])
    s.run(["xdotool", "windowmove", main, "4", "24"])
    info = s.wait_window("^Info Tool$")
    s.run(["xdotool", "windowmove", info, str(size[0] + 16), "150"])
    s.info = info
    s.main = main
    return main


def fill_map(s, main):
    """Lets the map's window fill the main window (Window > Tile) and shows the
    whole map in it; returns the map window's box."""
    gx, gy, gw, gh = s.geometry(main)
    area = (gx, gy, gx + gw, gy + gh)
    before = ex.map_box(s.settled_shot(area), area)
    menu(s, "alt+w", "t")
    ex.wait_until(lambda: ex.map_box(s.shot(), area)[2] > before[2] + 100, "the map to fill the window")
    menu(s, "alt+v", "e")  # View Entire Map
    return ex.map_box(s.settled_shot(area), area)


def menu(s, *keys):
    """A menu command from the keyboard: the first chord opens the menu, the rest
    choose. The pointer goes off the map first, so that no quick-info tip shows in
    the picture."""
    s.move(ex.SCREEN_W - 4, ex.SCREEN_H - 4)
    ex.wait_until(lambda: not [w for w in s.windows("") if w != s.main and s.title(w) == ex.MAIN_TITLE],
                  "the tip to go")
    s.menu(*keys)


def click_du(s, window, x, y):
    """A click at dialog units (x, y) of a dialog's template (1.5 pixels each)."""
    dx, dy, _, _ = s.geometry(window)
    s.click(dx + x * 3 // 2, dy + y * 3 // 2)


def sample(s):
    """The sample map copied into the session's folder, which the scene may change."""
    folder = os.path.dirname(SAMPLE)
    for name in os.listdir(folder):
        if name.endswith((".kwz", ".klz")):
            shutil.copy(os.path.join(folder, name), s.folder)
    return s.path("Sample.kwz")


def sample_on_screen(s):
    """The editor with the sample map filling it; returns the map window's box."""
    main = start(s, sample(s))
    return fill_map(s, main)


def popups(s, known):
    """Frames of the windows opened since `known` (menus), oldest first."""
    return [frame(s, w) for w in s.windows("") if w not in known]


# ---------------------------------------------------------------- scenes

@scene
def main_window(s):
    box = sample_on_screen(s)
    # A place selected: the Info Tool lists its record.
    s.click(*ex.place_point(s.settled_shot(box), box, PLACE))
    save(s, "main-window", frame(s, s.main), frame(s, s.info))


@scene
def menu_drawing(s):
    sample_on_screen(s)
    known = set(s.windows(""))
    menu(s, "alt+m", "d")
    ex.wait_until(lambda: len(popups(s, known)) == 2, "the Drawing submenu")
    menus = popups(s, known)
    ml, mt, _, _ = frame(s, s.main)
    bar = (ml, mt, max(m[2] for m in menus), menus[0][1])
    save(s, "menu-drawing", bar, *menus)


# The dialogs that a menu command opens on the sample map, shown as they open:
# picture name, the command's keys, the dialog's title.
DIALOGS = {
    "layer-control": (["alt+l", "c"], "^Layer Control$"),
    "layer-structure": (["alt+l", "s"], "^Layer data structure$"),
    "preferences": (["alt+f", "e"], "^Preferences"),
    "map-property": (["alt+m", "o"], "^Map Property$"),
}


def dialog_scene(name, keys, title):
    def take(s):
        sample_on_screen(s)
        save(s, name, frame(s, new_window(s, keys, title, "the dialog " + title)))
    SCENES[name] = take


for name, (keys, title) in DIALOGS.items():
    dialog_scene(name, keys, title)


@scene
def object_properties(s):
    l, t, r, b = sample_on_screen(s)
    s.click(l + (r - l) * 53 // 100, t + (b - t) * 86 // 100)  # inside the lake
    dialog = new_window(s, ["alt+o", "p"], "^Object Properties$", "the object property sheet")
    save(s, "object-properties", frame(s, dialog))


def browse_bar(s):
    """Layer > Browse Data on the sample: (x, y) of the bar's top left, inside its border."""
    sample_on_screen(s)
    menu(s, "alt+l", "b")
    gx, gy, gw, gh = s.geometry(s.main)
    area = (gx, gy, gx + gw, gy + gh)
    ex.wait_until(lambda: ex.map_box(s.shot(), area)[3] < gy + gh - 150, "the Browse Data bar to show")
    _, _, _, b = ex.map_box(s.shot(), area)
    return gx + 6, b + 2


@scene
def browse_data(s):
    ox, oy = browse_bar(s)
    s.drag([(ox + 101, oy + 44), (ox + 180, oy + 44), (ox + 250, oy + 44)])  # the Name column wider
    s.click(ox + 300, oy + 15)  # the condition
    s.type("Name like 'North%'")
    s.click(ox + s.geometry(s.main)[2] - 12 - 37, oy + 15)  # Select
    save(s, "browse-data", frame(s, s.main))


@scene
def query(s):
    ox, oy = browse_bar(s)
    s.click(ox + 37, oy + 15)  # QBE
    dialog = s.wait_dialog("^Query$", what="the query builder")
    click_du(s, dialog, 136, 66)  # the condition editor
    s.type("Name like 'North%'")
    save(s, "query", frame(s, dialog))


@scene
def projections(s):
    sample_on_screen(s)
    dialog = new_window(s, ["alt+m", "o"], "^Map Property$", "the Map Property dialog")
    known = set(s.windows(""))
    click_du(s, dialog, 37, 119)  # Projection
    chooser = s.wait_window("^Projections$", what="the Projections dialog", accept=lambda w: w not in known)
    save(s, "projections", frame(s, chooser))


@scene
def print_preview(s):
    sample_on_screen(s)
    preview = new_window(s, ["alt+f", "v"], "", "the print preview")
    s.run(["xdotool", "windowsize", preview, "560", "640"])
    ex.wait_until(lambda: s.geometry(preview)[3] >= 600, "the print preview to grow")
    save(s, "print-preview", frame(s, preview))


@scene
def label_options(s):
    sample_on_screen(s)
    control = new_window(s, ["alt+l", "c"], "^Layer Control$", "the Layer Control")
    click_du(s, control, 30, 56)  # the Places row
    known = set(s.windows(""))
    click_du(s, control, 242, 48)  # Label...
    dialog = s.wait_dialog("^Label options$", what="the label options")
    known = set(s.windows(""))
    click_du(s, dialog, 75, 20)  # Label with field
    s.wait_window("", what="the list of fields", accept=lambda w: w not in known)
    s.key("Down", "Return")
    save(s, "label-options", frame(s, dialog))


def new_map(s, layer, name, epsg=None, size=(900, 640)):
    """The editor without a file, File > New and File > Load Layer of a new layer file
    (tools/MakeLayerFile.cpp) named `name`, in the given system; returns the map's box."""
    subprocess.run([MAKE_LAYER, layer, name] + ([str(epsg)] if epsg else []), check=True, capture_output=True)
    main = start(s, size=size)
    menu(s, "alt+f", "n")
    s.wait_window("Veltrin Terravue1$", what="the new map")
    menu(s, "alt+f", "l")
    dialog = s.wait_dialog("^Open$", what="the Load Layer dialog")
    s.type(layer)
    s.key("Return")
    s.wait_gone(dialog, "the Load Layer dialog to close")
    return fill_map(s, main)


def tool(s, letter):
    """A drawing tool from Map > Drawing, by its letter."""
    menu(s, "alt+m", "d")
    s.key(letter)


# A metric system for the new map of the drawing picture, so that the status
# bar shows positions in metres: UTM zone 33 north, the sample's.
METRIC_EPSG = 32633


@scene
def drawing(s):
    # New maps take the system of the preferences (Settings > Coordination System).
    s.write_profile({"Settings": {"Coordination System": str(METRIC_EPSG)}})
    l, t, r, b = new_map(s, s.path("Sketch.klz"), "Sketch", METRIC_EPSG)
    s.locator_aside()  # beside the main window, out of the picture

    def at(x, y):
        return l + x, t + y
    tool(s, "p")
    for x, y in ((60, 60), (240, 40), (300, 150)):
        s.click(*at(x, y))
    s.double_click(*at(120, 200))
    tool(s, "y")
    for x, y in ((360, 80), (440, 140), (520, 90)):
        s.click(*at(x, y))
    s.double_click(*at(640, 180))
    tool(s, "r")
    s.drag([at(380, 260), at(450, 300), at(520, 360)])
    tool(s, "e")
    s.drag([at(560, 260), at(620, 300), at(700, 380)])
    tool(s, "n")
    s.click(*at(200, 320))
    tool(s, "t")
    s.click(*at(240, 340))
    s.click(*at(150, 100))  # the polygon selected: its handles show
    save(s, "drawing", frame(s, s.main))


def play_receiver(s, log, rate):
    """A pseudo-terminal that plays a receiver's log (the GPS journey's player),
    mapped to COM1 in the profile; returns the player, which says "played"."""
    master, slave = os.openpty()
    tty.setraw(slave)
    s.write_profile({"Serial Ports": {"COM1": os.ttyname(slave)}})
    player = subprocess.Popen([sys.executable, os.path.join(ROOT, "tests", "e2e", "journey_gps.py"), "--play",
                               str(master), log, str(rate)],
                              pass_fds=(master,), stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    os.close(master)
    s.procs.append(player)
    s.slave = slave
    return player


@scene
def gps_data(s):
    player = play_receiver(s, os.path.join(ROOT, "tests", "data", "nmea", "sirf2-haicom305n.nmea"), 50)
    new_map(s, s.path("Base.klz"), "Base", 4326, size=(700, 560))
    s.locator_aside()  # beside the main window, out of the picture
    s.run(["xdotool", "windowmove", s.info, "720", "380"])  # out of the picture
    gps, _, _ = journey_gps.connect_new_layer(s, s.path("Track.klz"))
    ready, _, _ = select.select([player.stdout], [], [], 60)
    assert ready and player.stdout.readline().strip() == b"played", "the receiver did not play its log"
    s.run(["xdotool", "windowmove", gps, "720", "60"])
    ex.wait_until(lambda: s.geometry(gps)[0] >= 720, "the GPS Data window to move beside the map")
    save(s, "gps-data", frame(s, s.main), frame(s, gps))
    os.close(s.slave)
    player.stdin.close()


@scene
def gps_log_view(s):
    start(s)
    menu(s, "alt+f", "n")
    s.wait_window("Veltrin Terravue1$", what="the new map")
    menu(s, "alt+l", "i")
    s.key("g")
    s.wait_dialog("^Open$", what="the open dialog of the log")
    s.type(os.path.join(ROOT, "tests", "data", "nmea", "sirf2-haicom305n.nmea"))
    s.key("Return")
    viewer = s.wait_window("^View Data Import$", what="the log viewer")
    save(s, "gps-log-view", frame(s, viewer))


@scene
def shape_settings(s):
    sample_on_screen(s)
    source = s.path("wells.geojson")
    with open(source, "w") as f:
        f.write('{"type": "FeatureCollection", "features": [{"type": "Feature", "properties": {"Name": "w1"}, '
                '"geometry": {"type": "Point", "coordinates": [505000, 5202000]}}]}')
    shapefile = s.path("wells.shp")
    subprocess.run(["ogr2ogr", "-q", "-f", "ESRI Shapefile", shapefile, source], check=True)
    menu(s, "alt+l", "i")
    s.key("s")
    s.wait_dialog("^Open$", what="the shape file dialog")
    s.type(shapefile)
    s.key("Return")
    s.wait_dialog("^Save As$", what="the new layer file dialog")
    s.type(s.path("Wells.klz"))
    s.key("Return")
    dialog = s.wait_dialog("^Setting Properties$", what="the drawing properties dialog")
    save(s, "shape-settings", frame(s, dialog))


@scene
def image_registration(s):
    l, t, r, b = sample_on_screen(s)
    # A picture to place: the sample's own map, toned as an old paper scan.
    shot = s.settled_shot((l, t, r, b))
    scan = s.path("scan.jpg")
    subprocess.run(["convert", shot.path, "-crop", "%dx%d+%d+%d" % (r - l, b - t, l, t), "+repage",
                    "-modulate", "100,40", "-sepia-tone", "70%", "-quality", "90", scan], check=True)
    tool(s, "i")
    s.click(l + 80, t + 80)
    s.wait_dialog("^Open image file$", what="the image file dialog")
    s.type(scan)
    s.key("Return")
    dialog = s.wait_dialog("^Image Registration$", what="the Image Registration dialog")
    dx, dy, dw, _ = s.geometry(dialog)
    unit = dw / 307.0
    for values in (("0", "0", "500300", "5204100"), (str(r - l), str(b - t), "506800", "5199900")):
        s.click(dx + int(275 * unit), dy + int(26 * unit))  # New
        point = s.wait_dialog("^Dialog$", what="the control point dialog")
        for i, value in enumerate(values):
            if i:
                s.key("Tab")
            s.key("ctrl+a")
            s.type(value)
        s.key("Return")
        s.wait_gone(point, "the control point dialog to close")
    save(s, "image-registration", frame(s, dialog))


def main():
    names = sys.argv[1:] or list(SCENES)
    unknown = [n for n in names if n not in SCENES]
    if unknown:
        sys.exit("no such picture: " + ", ".join(unknown) + " (known: " + ", ".join(SCENES) + ")")
    os.makedirs(OUT, exist_ok=True)
    for name in names:
        with ex.Session("picture-" + name, window_manager=True) as s:
            SCENES[name](s)


if __name__ == "__main__":
    main()
