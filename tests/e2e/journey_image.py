"""A picture put on the map and registered, with the mouse and the keyboard only:
File > New, load a layer, Map > Drawing > Image, a click, the picture file,
two control points that give it map coordinates, the brightness raised, OK;
View Entire Map shows it where the points put it; save, File > Exit, and start
again with the saved file: the picture is drawn at the same place, brightened,
and the layer file holds its row."""

import os
import shutil
import struct
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import editor_x as ex  # noqa: E402

MAKE_LAYER = os.path.join(ex.BUILD, "app", "MakeLayerFile")
IMAGE = 13
WIDTH, HEIGHT = 200, 100
COLOUR = (100, 60, 20)
# The colour Light(30, 0) makes of COLOUR.
BRIGHTENED = (130, 90, 50)


def write_picture(folder):
    """A 200 x 100 picture of one colour: a JPEG made by cjpeg, or a BMP without it."""
    pixels = bytes(COLOUR) * (WIDTH * HEIGHT)
    cjpeg = shutil.which("cjpeg")
    if cjpeg:
        ppm = os.path.join(folder, "field.ppm")
        with open(ppm, "wb") as f:
            f.write(b"P6\n%d %d\n255\n" % (WIDTH, HEIGHT) + pixels)
        jpeg = os.path.join(folder, "field.jpg")
        subprocess.run([cjpeg, "-quality", "95", "-outfile", jpeg, ppm], check=True)
        return jpeg
    stride = (WIDTH * 3 + 3) & ~3
    row = bytes(reversed(COLOUR)) * WIDTH + b"\0" * (stride - WIDTH * 3)
    bmp = os.path.join(folder, "field.bmp")
    with open(bmp, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", 54 + stride * HEIGHT, 0, 0, 54))
        f.write(struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 24, 0, stride * HEIGHT, 2835, 2835, 0, 0))
        f.write(row * HEIGHT)
    return bmp


def picture_box(shot, box):
    """The bounding box (left, top, right, bottom; right and bottom excluded) of the
    brightened picture's pixels in box, and how many there are."""
    l, t, r, b = box
    xs, ys, n = [], [], 0
    for y in range(t, b):
        for x in range(l, r):
            if ex.near(shot.pixel(x, y), BRIGHTENED, 8):
                xs.append(x)
                ys.append(y)
                n += 1
    if not n:
        return None, 0
    return (min(xs), min(ys), max(xs) + 1, max(ys) + 1), n


class ImageJourney(unittest.TestCase):
    def test_a_registered_picture_keeps_its_place_and_light(self):
        with ex.Session("image") as s:
            layer = s.path("Fields.klz")
            workspace = s.path("Fields.kwz")
            picture = write_picture(s.folder)
            subprocess.run([MAKE_LAYER, layer, "Fields"], check=True, capture_output=True)

            main = s.start_editor()
            s.info_tool_aside()
            s.menu("alt+f", "n")
            s.wait_window("Veltrin Terravue1$", what="the new map")
            s.locator_aside()
            s.menu("alt+f", "l")
            dialog = s.wait_dialog("^Open$", what="the Load Layer dialog")
            s.type(layer)
            s.key("Return")
            s.wait_gone(dialog, "the Load Layer dialog to close")

            gx, gy, gw, gh = s.geometry(main)
            frame = (gx, gy, gx + gw, gy + gh)
            box = ex.map_box(s.settled_shot(frame), frame)
            l, t, r, b = box

            # Map > Drawing > Image and a click on the map: the picture's file.
            s.menu("alt+m", "d", "i")
            s.click(l + 100, t + 100)
            dialog = s.wait_dialog("^Open image file$", what="the image file dialog")
            s.type(picture)
            s.key("Return")
            s.wait_gone(dialog, "the image file dialog to close")

            # Image Registration: two control points through New, typed into the
            # point dialog field by field. The dialog's units are 1.5 pixels.
            registration = s.wait_dialog("^Image Registration$", what="the Image Registration dialog")
            dx, dy, dw, dh = s.geometry(registration)
            unit = dw / 307.0
            for values in (("0", "0", "1000", "2000"), ("100", "50", "1100", "2100")):
                s.click(dx + int(275 * unit), dy + int(26 * unit))  # New
                point = s.wait_dialog("^Dialog$", what="the control point dialog")
                for i, value in enumerate(values):
                    if i:
                        s.key("Tab")
                    s.key("ctrl+a")
                    s.type(value)
                s.key("Return")
                s.wait_gone(point, "the control point dialog to close")
            # The Brightness slider: its thumb (at 0, the middle) takes the keyboard.
            s.click(dx + int(53 * unit), dy + int(201 * unit))
            s.key(*(["Right"] * 30))
            preview = (dx + int(120 * unit), dy + int(105 * unit), dx + int(270 * unit), dy + int(195 * unit))
            _, shown = picture_box(s.settled_shot(preview), preview)
            self.assertGreater(shown, 1000, "the preview does not show the brightened picture")
            s.click(dx + int(222 * unit), dy + int(231 * unit))  # OK
            s.wait_gone(registration, "the Image Registration dialog to close")

            # View > View Entire Map: the picture alone, 200 by 200 map units as the
            # points place it (scale 1 across, 2 down), so square on the screen.
            s.menu("alt+v", "e")
            placed = s.settled_shot(box)
            where, count = picture_box(placed, box)
            self.assertIsNotNone(where, "the registered picture is not drawn")
            width, height = where[2] - where[0], where[3] - where[1]
            self.assertGreater(width, 100, "the picture is drawn too small")
            self.assertLessEqual(abs(width - height), 2, "the picture is not drawn square: %r" % (where,))

            # Save asks for the new map's workspace; the layer holds the image row with
            # its two points, the brightness and the registered rectangle.
            s.key("ctrl+s")
            dialog = s.wait_dialog("^Save As$", what="the Save As dialog")
            s.type(workspace)
            s.key("Return")
            ex.wait_rows(layer, "select mapeObjectType, length(mapeProperty), mapeGeoData is not null "
                         "from _MapGeoData", [(IMAGE, 292 + 2 * 24, 1)], "the image row")
            prop, bound = ex.rows(layer, "select mapeProperty, mapeBoundary from _MapGeoData")[0]
            self.assertEqual(struct.unpack_from("<ii", prop, 280), (30, 0), "brightness and contrast")
            self.assertEqual(struct.unpack_from("<iidd", prop, 316), (100, 50, 1100.0, 2100.0), "the second point")
            self.assertEqual(struct.unpack_from("<dddd", bound, 8), (1000.0, 2200.0, 1200.0, 2000.0),
                             "left, top, right, bottom")

            s.menu("alt+f", "x")
            self.assertEqual(s.wait_exit(), 0)

            # Started again with the file: the picture where it was, as bright as it was.
            main = s.start_editor(workspace)
            s.info_tool_aside()
            s.wait_window("Fields", what="the saved map")
            s.locator_aside()
            again, count_again = picture_box(s.settled_shot(box), box)
            self.assertEqual(again, where, "the reopened picture moved")
            self.assertGreater(count_again, count * 0.95, "the reopened picture lost pixels")


if __name__ == "__main__":
    unittest.main()
