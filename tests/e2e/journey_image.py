"""A picture put on the map and registered, with the mouse and the keyboard only:
File > New, load a layer, Map > Drawing > Image, a click, the picture file,
two control points that give it map coordinates (row 0 at the smaller map y, so
the picture lies upside down), the brightness raised, Enabled ticked and the
transparent colour picked from the preview, OK; View Entire Map shows it where
and as the points put it, with the picked colour left out; save, File > Exit,
and start again with the saved file: the picture is drawn at the same place,
turned and brightened as before, and the layer file holds its row."""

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
# The picture's top band, then below it a left and a right part; the bands meet
# on the edges of the JPEG's 16-pixel blocks, so each part decodes to one colour.
BAND_ROWS, LEFT_COLUMNS = 48, 96
TOP, LEFT, RIGHT = (100, 60, 20), (20, 60, 100), (200, 200, 40)
# The colours Light(30, 0) makes of them.
TOP_LIT, LEFT_LIT, RIGHT_LIT = (130, 90, 50), (50, 90, 130), (230, 230, 70)


def colour_at(x, y):
    return TOP if y < BAND_ROWS else LEFT if x < LEFT_COLUMNS else RIGHT


def write_picture(folder):
    """The 200 x 100 picture, rows from the top: a JPEG made by cjpeg, or a BMP without it."""
    pixels = b"".join(bytes(colour_at(x, y)) for y in range(HEIGHT) for x in range(WIDTH))
    cjpeg = shutil.which("cjpeg")
    if cjpeg:
        ppm = os.path.join(folder, "field.ppm")
        with open(ppm, "wb") as f:
            f.write(b"P6\n%d %d\n255\n" % (WIDTH, HEIGHT) + pixels)
        jpeg = os.path.join(folder, "field.jpg")
        subprocess.run([cjpeg, "-quality", "95", "-outfile", jpeg, ppm], check=True)
        return jpeg
    stride = (WIDTH * 3 + 3) & ~3
    bmp = os.path.join(folder, "field.bmp")
    with open(bmp, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", 54 + stride * HEIGHT, 0, 0, 54))
        f.write(struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 24, 0, stride * HEIGHT, 2835, 2835, 0, 0))
        for y in reversed(range(HEIGHT)):
            f.write(b"".join(bytes(reversed(colour_at(x, y))) for x in range(WIDTH)) + b"\0" * (stride - WIDTH * 3))
    return bmp


def picture_box(shot, box, colour):
    """The bounding box (left, top, right, bottom; right and bottom excluded) of the
    pixels of a colour in box, and how many there are."""
    l, t, r, b = box
    xs, ys, n = [], [], 0
    for y in range(t, b):
        for x in range(l, r):
            if ex.near(shot.pixel(x, y), colour, 8):
                xs.append(x)
                ys.append(y)
                n += 1
    if not n:
        return None, 0
    return (min(xs), min(ys), max(xs) + 1, max(ys) + 1), n


def placed_parts(test, shot, box):
    """The boxes of the drawn picture's top band and left part, checked to lie as
    the points say: the band at the bottom (the picture upside down), the left part
    above it on the left (not mirrored), the right part not drawn at all."""
    band, band_count = picture_box(shot, box, TOP_LIT)
    left, left_count = picture_box(shot, box, LEFT_LIT)
    test.assertIsNotNone(band, "the registered picture is not drawn")
    test.assertIsNotNone(left, "the picture's lower left part is not drawn")
    test.assertLessEqual(left[3], band[1] + 2, "the picture is not upside down: its top band is not at the bottom")
    test.assertLessEqual(abs(left[0] - band[0]), 2, "the lower left part is not on the left: mirrored")
    test.assertLess(left[2], (band[0] + band[2]) // 2 + 2, "the lower left part is not on the left")
    _, right_count = picture_box(shot, box, RIGHT_LIT)
    test.assertLess(right_count, band_count // 20, "the transparent colour is drawn")
    whole = (band[0], left[1], band[2], band[3])
    middle = (left[1] + left[3]) // 2
    shown = shot.pixel((left[2] + whole[2]) // 2, middle)
    outside = shot.pixel(whole[0] - 4, middle)
    test.assertTrue(ex.near(shown, outside, 8), "the map does not show through: %r, not %r" % (shown, outside))
    return whole, band_count + left_count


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
            shot = s.settled_shot(preview)
            _, shown = picture_box(shot, preview, TOP_LIT)
            self.assertGreater(shown, 1000, "the preview does not show the brightened picture")
            # Transparent: Enabled, then Pick up and a click on the right part in the preview.
            right, _ = picture_box(shot, preview, RIGHT_LIT)
            self.assertIsNotNone(right, "the preview does not show the picture's right part")
            s.click(dx + int(18 * unit), dy + int(105 * unit))  # &Enabled
            s.click(dx + int(77 * unit), dy + int(106 * unit))  # &Pick up
            s.click((right[0] + right[2]) // 2, (right[1] + right[3]) // 2)
            s.click(dx + int(222 * unit), dy + int(231 * unit))  # OK
            s.wait_gone(registration, "the Image Registration dialog to close")

            # View > View Entire Map: the picture alone, 200 by 200 map units as the
            # points place it (scale 1 across, 2 down), so square on the screen.
            s.menu("alt+v", "e")
            where, count = placed_parts(self, s.settled_shot(box), box)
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
                         "from _MapGeoData", [(IMAGE, 292 + 2 * 16, 1)], "the image row")
            prop, bound = ex.rows(layer, "select mapeProperty, mapeBoundary from _MapGeoData")[0]
            self.assertEqual(struct.unpack_from("<ii", prop, 280), (30, 0), "brightness and contrast")
            flag, colour = struct.unpack_from("<iI", prop, 272)
            self.assertEqual(flag, 1, "transparency enabled")
            picked = (colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF)
            self.assertTrue(ex.near(picked, RIGHT_LIT, 8), "the picked colour: %r" % (picked,))
            self.assertEqual(struct.unpack_from("<iiff", prop, 308), (100, 50, 1100.0, 2100.0), "the second point")
            self.assertEqual(struct.unpack_from("<dddd", bound, 8), (1000.0, 2200.0, 1200.0, 2000.0),
                             "left, top, right, bottom")

            s.menu("alt+f", "x")
            self.assertEqual(s.wait_exit(), 0)

            # Started again with the file: the picture where it was, as bright as it was.
            main = s.start_editor(workspace)
            s.info_tool_aside()
            s.wait_window("Fields", what="the saved map")
            s.locator_aside()
            again, count_again = placed_parts(self, s.settled_shot(box), box)
            self.assertEqual(again, where, "the reopened picture moved")
            self.assertGreater(count_again, count * 0.95, "the reopened picture lost pixels")


if __name__ == "__main__":
    unittest.main()
