"""Printing the sample map as a user does: File > Print, the print dialog's
output file typed in ("Print to File (PDF)", the one printer of a machine
without a print server), Print; the PDF holds one page that shows the map's
areas where the map window shows them, scaled alike. File > Print Preview opens
on the whole page, large, with no light lines across the map, and closes with
Escape. On paper chosen in File > Print Setup, small or large, the whole map
is printed inside the page, in its middle, or filling it as Print Setup says.

poppler's pdfinfo and pdftoppm read the PDF (poppler-utils)."""

import os
import re
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import editor_x as ex  # noqa: E402


# The sample's colours (tools/MakeSampleMap.cpp).
NORTH_DOWNS = (170, 210, 140)
EAST_WEALD = (200, 225, 160)

# Pages upright in points.
PAPERS = {"A4": (595, 842), "A6": (298, 420), "A3": (842, 1191)}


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

    def test_the_whole_map_on_small_and_large_paper(self):
        """File > Print Setup chooses the paper (its name typed into the dialog's
        first field, the list of page sizes), File > Print writes the PDF. On A6 the
        map shrinks into the page, whole: its areas span the same shape as on A4.
        On A3 it keeps the size it has on A4, in the middle of the page, or fills
        the page when Print Setup's placement says so. Print Setup's paper and
        placement outlive a restart of the editor."""
        with ex.Session("print-paper", window_manager=True) as s:
            s.env["CUPS_SERVER"] = s.path("no-print-server")
            s.env.pop("PRINTER", None)
            s.open_sample()
            areas = {}
            for paper in ("A4", "A6", "A3"):
                if paper != "A4":
                    self.print_setup(s, paper)
                pdf = self.print_pdf(s, paper)
                areas[paper] = self.printed_areas(s, pdf, paper)
            # Scaled to fill the page (Alt+L in the dialog's placement).
            self.print_setup(s, "A3", fill=True)
            areas["A3 filled"] = self.printed_areas(s, self.print_pdf(s, "A3 filled"), "A3")
            # The editor starts again: the page is still A3, filled.
            s.menu("alt+f", "x")
            s.wait_exit()
            s.open_sample()
            again = self.print_pdf(s, "A3 again")
            self.assert_paper(again, "A3", "Print Setup's paper was forgotten")
            areas["A3 again"] = self.printed_areas(s, again, "A3")

        def shape(box):
            return (box[2] - box[0]) / (box[3] - box[1])
        a4, a6, a3 = areas["A4"], areas["A6"], areas["A3"]
        print("areas in mm: A4 %s, A6 %s, A3 %s" % (a4, a6, a3), file=sys.stderr)
        # Cut at the page's edge, the A6 map's areas would span another shape.
        self.assertLess(abs(shape(a6) / shape(a4) - 1), 0.04, "the map on A6 is not the whole map")
        self.assertLess(a6[2] - a6[0], (a4[2] - a4[0]) * 0.6, "the map on A6 did not shrink")
        self.assertLess(abs((a3[2] - a3[0]) - (a4[2] - a4[0])), 2, "the map on A3 is not as large as on A4")
        # The areas lie about the map's middle, which is the page's (297 mm wide).
        self.assertLess(abs((a3[0] + a3[2]) / 2 - 297 / 2), 10, "the map on A3 is not in the middle of the page")
        # Filled, the map is as wide as the printable area, nearly the page's width.
        filled = areas["A3 filled"]
        self.assertGreater(filled[2] - filled[0], (a4[2] - a4[0]) * 1.35, "the map does not fill the A3 page")
        self.assertLess(abs(shape(filled) / shape(a4) - 1), 0.04)
        self.assertLess(abs((filled[2] - filled[0]) - (areas["A3 again"][2] - areas["A3 again"][0])), 2,
                        "Print Setup's placement was forgotten")
        self.assertLess(abs(shape(a3) / shape(a4) - 1), 0.04)

    @staticmethod
    def print_setup(s, paper, fill=False):
        s.menu("alt+f", "r")
        dialog = s.wait_dialog("Setup", what="the Print Setup dialog")
        # The list's search runs on from the chosen size: from its top, "A3" is A3,
        # not A3 Extra further down.
        s.key("Home")
        s.type(paper)
        s.key("alt+l" if fill else "alt+n")   # Scaled to fill, or Centred
        s.key("Return")
        s.wait_gone(dialog, "the Print Setup dialog to close")

    def print_pdf(self, s, name):
        pdf = s.path("zz %s.pdf" % name)
        s.menu("alt+f", "p")
        dialog = s.wait_dialog("^Print$", what="the print dialog")
        shown = set(s.windows(""))
        s.key("alt+f", "ctrl+a")
        s.type(pdf)
        ex.wait_until(lambda: set(s.windows("")) <= shown, "the completion list to go")
        s.key("Return")
        s.wait_gone(dialog, "the print dialog to close")
        ex.wait_until(lambda: os.path.exists(pdf) and b"%%EOF" in open(pdf, "rb").read()[-64:], "the PDF file")
        return pdf

    def assert_paper(self, pdf, paper, why=None):
        """The PDF's first page is of `paper`, to a point (sizes in millimetres
        round to whole points either way)."""
        info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True, check=True).stdout
        m = re.search(r"^Page size:\s+([\d.]+) x ([\d.]+) pts", info, re.M)
        size = (float(m.group(1)), float(m.group(2)))
        self.assertTrue(all(abs(a - b) <= 1.5 for a, b in zip(size, PAPERS[paper])),
                        "%s: the page of %s x %s points is not %s" % (why or "", size[0], size[1], paper))

    def printed_areas(self, s, pdf, paper):
        """The bounds in millimetres of the map's two large areas, which lie on
        either side of it, on the PDF's page, which must be of the paper asked for
        and hold them well inside its edges. Lines, symbols and labels print at
        the sizes the screen shows them, whatever the map's scale on the page:
        only the areas scale with it."""
        self.assert_paper(pdf, paper)
        dpi = 60
        page = self.render(s, pdf, dpi, paper)
        whole = (0, 0, page.width, page.height)
        found = [bounds(page, whole, colour) for colour in (NORTH_DOWNS, EAST_WEALD)]
        self.assertNotIn(None, found, "the %s page lacks an area of the map" % paper)
        # The areas' insides as bounds() finds them lie 2 pixels within their edges.
        box = (min(b[0] for b in found) - 2, min(b[1] for b in found) - 2, max(b[2] for b in found) + 2,
               max(b[3] for b in found) + 2)
        self.assertTrue(box[0] > 3 and box[1] > 3 and box[2] < page.width - 3 and box[3] < page.height - 3,
                        "the map's areas reach the %s page's edge: %s of %dx%d" % (paper, box, page.width,
                                                                                  page.height))
        return tuple(round(v * 25.4 / dpi, 1) for v in box)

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
