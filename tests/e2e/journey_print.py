"""Printing the sample map as a user does: File > Print, the print dialog's
output file typed in ("Print to File (PDF)", the one printer of a machine
without a print server), Print; the PDF holds one page that shows the map's
areas where the map window shows them, scaled alike. File > Print Preview opens
on the whole page, large, with no light lines across the map, and closes with
Escape.

poppler's pdfinfo and pdftoppm read the PDF (poppler-utils)."""

import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import editor_x as ex  # noqa: E402


# The sample's colours (tools/MakeSampleMap.cpp).
NORTH_DOWNS = (170, 210, 140)


def bounds(shot, rect, colour):
    """The bounds of the inside of an area of `colour`: pixels whose neighbours 2
    pixels around share it (the blend of two other colours along an edge may
    come near it)."""
    l, t, r, b = rect
    xs, ys = [], []
    for y in range(max(t, 2), min(b, shot.height - 2)):
        for x in range(max(l, 2), min(r, shot.width - 2)):
            if all(ex.near(shot.pixel(x + i, y + j), colour, 12) for i in (-2, 0, 2) for j in (-2, 0, 2)):
                xs.append(x)
                ys.append(y)
    return (min(xs), min(ys), max(xs) + 1, max(ys) + 1) if xs else None


def fills(shot, rect):
    """The inside of the map's filled areas within rect: pixels, neither white nor
    dark, whose neighbours 2 pixels around have their colour. Lines and texts,
    which a printer draws at its own widths and sizes, leave them out."""
    l, t, r, b = rect
    found = {}
    for y in range(max(t, 2), min(b, shot.height - 2)):
        for x in range(max(l, 2), min(r, shot.width - 2)):
            rgb = shot.pixel(x, y)
            if sum(rgb) > 690 or ex.dark(rgb):
                continue
            if all(ex.near(shot.pixel(x + i, y + j), rgb, 12) for i in (-2, 2) for j in (-2, 2)):
                found[(x - l, y - t)] = rgb
    return found


def agreement(want, seen, slack=3):
    """The share of `want` with a pixel of nearly its colour within `slack` in `seen`."""
    if not want:
        return 0.0
    hits = 0
    for (x, y), rgb in want.items():
        if any(ex.near(seen.get((x + i, y + j), (-99, -99, -99)), rgb, 16)
               for i in range(-slack, slack + 1) for j in range(-slack, slack + 1)):
            hits += 1
    return hits / len(want)


class PrintJourney(unittest.TestCase):
    def test_print_to_pdf_and_preview(self):
        with ex.Session("print", window_manager=True) as s:
            # No print server: the print dialog offers the PDF file alone, and a
            # machine's own printers stay out of the test.
            s.env["CUPS_SERVER"] = s.path("no-print-server")
            s.env.pop("PRINTER", None)
            main = s.open_sample()
            gx, gy, gw, gh = s.geometry(main)
            frame = (gx, gy, gx + gw, gy + gh)
            screen = s.settled_shot(frame)
            box = ex.map_box(screen, frame)
            downs = bounds(screen, box, NORTH_DOWNS)
            self.assertIsNotNone(downs, "the map window shows no North Downs")

            # File > Print: the output file typed into "Output file" (Alt+F).
            # A name no file of the folder begins with: the field's completion list,
            # a window of its own that would take the Return, then shows nothing.
            pdf = s.path("zz printed map.pdf")
            s.menu("alt+f", "p")
            dialog = s.wait_dialog("^Print$", what="the print dialog")
            shown = set(s.windows(""))
            s.key("alt+f", "ctrl+a")
            s.type(pdf)
            ex.wait_until(lambda: set(s.windows("")) <= shown, "the completion list to go")
            s.key("Return")
            s.wait_gone(dialog, "the print dialog to close")
            ex.wait_until(lambda: os.path.exists(pdf) and b"%%EOF" in open(pdf, "rb").read()[-64:], "the PDF file")
            info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True, check=True).stdout
            pages = [line.split(":", 1)[1].strip() for line in info.splitlines() if line.startswith("Pages:")]
            self.assertEqual(pages, ["1"], "the map does not fit one page")

            # The page at a low resolution gives the printed map's scale against
            # the window's; rendered again at the window's scale, its areas lie
            # where the window's do.
            first = self.render(s, pdf, 48, "coarse")
            page = (0, 0, first.width, first.height)
            self.assertGreater(first.count(page, lambda rgb: sum(rgb) < 690), 2000, "the page is blank")
            printed = bounds(first, page, NORTH_DOWNS)
            self.assertIsNotNone(printed, "the page shows no North Downs")
            dpi = 48 * (downs[2] - downs[0]) / (printed[2] - printed[0])
            # A coarse page measures the area to a pixel or two: refine once.
            for name in ("finer", "fine"):
                fine = self.render(s, pdf, dpi, name)
                printed = bounds(fine, (0, 0, fine.width, fine.height), NORTH_DOWNS)
                self.assertIsNotNone(printed, "the page shows no North Downs")
                dpi *= (downs[2] - downs[0]) / (printed[2] - printed[0])
            self.assertLess(abs((printed[2] - printed[0]) - (downs[2] - downs[0])), 3, "the scale did not match")
            self.assertLess(abs((printed[3] - printed[1]) - (downs[3] - downs[1])), 4,
                            "the printed map is stretched against the window's")
            # The window's map area, placed on the page by the North Downs.
            dx, dy = printed[0] - downs[0], printed[1] - downs[1]
            window_fills = fills(screen, box)
            page_fills = fills(fine, (box[0] + dx, box[1] + dy, box[2] + dx, box[3] + dy))
            self.assertGreater(len(window_fills), 5000, "the window shows too little of the map to compare")
            # The printed labels (sized by the printer) cover parts of the areas.
            on_page = agreement(window_fills, page_fills)
            in_window = agreement(page_fills, window_fills)
            print("areas on the page: %.3f, page's areas in the window: %.3f" % (on_page, in_window), file=sys.stderr)
            self.assertGreater(on_page, 0.8, "the window's areas are not on the page")
            self.assertGreater(in_window, 0.9, "the page shows areas the window does not")

            # File > Print Preview opens on the whole page, large, and closes with Escape.
            s.menu("alt+f", "v")
            preview = s.wait_dialog("Print Preview", what="the print preview")
            px, py, pw, ph = s.geometry(preview)
            area = (px, py, px + pw, py + ph)
            shot = ex.wait_until(lambda: self.showing(s.settled_shot(area), area), "the preview to show the map")
            shown = bounds(shot, area, NORTH_DOWNS)
            # The page's scale on the screen, from the North Downs' width there and
            # on the page: the whole A4 page (297 mm high) fits the preview's
            # height, and takes most of it.
            per_inch = (shown[2] - shown[0]) * dpi / (printed[2] - printed[0])
            page_height = per_inch * 297 / 25.4
            print("page on the preview: %.0f of %d pixels high" % (page_height, ph), file=sys.stderr)
            self.assertLess(page_height, ph, "the page does not fit the preview")
            self.assertGreater(page_height, ph * 0.6, "the preview shows the page small")
            # No light line across the North Downs: a row of them has about as many
            # of their pixels as the rows beside it.
            rows = [shot.count((shown[0], y, shown[2], y + 1), lambda rgb: ex.near(rgb, NORTH_DOWNS, 12))
                    for y in range(shown[1], shown[3])]
            seams = [shown[1] + i for i in range(1, len(rows) - 1)
                     if rows[i] * 2 < min(rows[i - 1], rows[i + 1]) and min(rows[i - 1], rows[i + 1]) > 20]
            self.assertEqual(seams, [], "light lines across the map in the preview")
            s.key("Escape")
            s.wait_gone(preview, "the print preview to close")
            self.assertTrue(s.alive())
            s.wait_window("Sample", what="the map after the preview")

    @staticmethod
    def showing(shot, area):
        """The shot once the preview shows the North Downs."""
        return shot if shot.count(area, lambda rgb: ex.near(rgb, NORTH_DOWNS, 12)) > 40 else None

    @staticmethod
    def render(s, pdf, dpi, name):
        stem = s.path("page-" + name)
        subprocess.run(["pdftoppm", "-r", "%.3f" % dpi, "-f", "1", "-l", "1", "-singlefile", pdf, stem], check=True)
        return ex.Shot(stem + ".ppm")


if __name__ == "__main__":
    unittest.main()
