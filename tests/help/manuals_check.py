"""The manuals as a reader gets them: the PDF files the build wrote into Help/
beside the editor, read with poppler's pdfinfo, pdftotext and pdfimages.

Each has its source's title, a contents page whose every chapter and section
leads to the page that begins with that heading, every picture of its source,
and text in its own language; every committed picture is used."""

import os
import re
import subprocess
import sys
import unicodedata
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUILD = os.environ.get("KV_BUILD_DIR", os.path.join(ROOT, "build"))
HELP_SOURCES = os.path.join(ROOT, "help")
HELP = os.path.join(BUILD, "app", "Help")

MANUALS = {
    "Terravue User Manual.pdf": ("manual-en.md", "en"),
    "Terravue Benutzerhandbuch.pdf": ("manual-de.md", "de"),
}
# Words every page of running text in the language uses, and the other does not.
COMMON = {"en": {"the", "and", "of", "to", "is"}, "de": {"der", "die", "und", "das", "ist"}}


def run(*argv):
    return subprocess.run(argv, check=True, capture_output=True, text=True).stdout


def pdftotext(path, *options):
    """The text of the PDF, as pdftotext writes it to standard output."""
    return plain(run("pdftotext", *options, path, "-"))


def plain(text):
    """Ligatures apart, blanks single: the text as a reader would search it."""
    return re.sub(r"[ \t]+", " ", unicodedata.normalize("NFKC", text))


def source(name):
    """(front matter, [(level, heading)], [picture]) of a manual's source."""
    with open(os.path.join(HELP_SOURCES, name), encoding="utf-8") as f:
        text = f.read()
    _, front, body = text.split("---\n", 2)
    meta = dict(line.split(":", 1) for line in front.strip().splitlines())
    meta = {k.strip(): v.strip() for k, v in meta.items()}
    headings = [(len(m.group(1)), m.group(2).strip()) for m in re.finditer(r"^(#{1,2}) (.+)$", body, re.M)]
    pictures = re.findall(r"!\[[^\]]*\]\(([^)]+)\)", body) + [meta["cover"]]
    return meta, headings, pictures


def numbered(headings):
    """The headings with the numbers the manual gives them (1, 1.1, ...)."""
    chapter = section = 0
    out = []
    for level, text in headings:
        if level == 1:
            chapter, section = chapter + 1, 0
            out.append("%d %s" % (chapter, text))
        else:
            section += 1
            out.append("%d.%d %s" % (chapter, section, text))
    return out


class ManualsCheck(unittest.TestCase):
    def test_each_manual_is_whole_and_in_its_language(self):
        for pdf, (name, language) in MANUALS.items():
            with self.subTest(pdf=pdf):
                self.check_manual(os.path.join(HELP, pdf), *source(name), language)

    def test_every_committed_picture_is_used(self):
        used = {os.path.basename(p) for name, _ in MANUALS.values() for p in source(name)[2]}
        committed = set(os.listdir(os.path.join(HELP_SOURCES, "pictures")))
        self.assertEqual(committed - used, set(), "pictures that no manual shows")

    def check_manual(self, path, meta, headings, pictures, language):
        info = dict(line.split(":", 1) for line in run("pdfinfo", path).splitlines() if ":" in line)
        self.assertEqual(info["Title"].strip(), meta["title"])
        pages = int(info["Pages"])
        self.assertGreaterEqual(pages, len([h for h in headings if h[0] == 1]) + 2,
                                "fewer pages than chapters, title and contents")

        # The contents: "N Heading ... page" for every chapter and section, in
        # order, and each page begins that heading on one of its lines.
        contents = pdftotext(path, "-layout", "-f", "2", "-l", "4")
        wanted = numbered(headings)
        listed = []
        for line in contents.splitlines():
            m = re.match(r"\s*(\d+(?:\.\d+)? .+?)\s+(\d+)\s*$", line)
            if m:
                listed.append((m.group(1).strip(), int(m.group(2))))
        self.assertEqual([h for h, _ in listed], wanted, "the contents do not list the headings in order")
        for heading, page in listed:
            self.assertLessEqual(page, pages)
            text = pdftotext(path, "-layout", "-f", str(page), "-l", str(page))
            self.assertTrue(any(line.strip() == heading for line in text.splitlines()),
                            "%r is not on page %d, where the contents say it is" % (heading, page))

        # Every picture of the source is in the file: one image each at least.
        images = [line for line in run("pdfimages", "-list", path).splitlines()[2:] if line.strip()]
        self.assertGreaterEqual(len(images), len(set(pictures)), "pictures are missing")
        self.assertTrue(all(" image " in line for line in images), "an image is not a plain picture")

        # The language: its own common words are frequent, the other's rare.
        words = re.findall(r"[a-zäöüß]+", pdftotext(path).lower())
        other = "en" if language == "de" else "de"
        own = sum(1 for w in words if w in COMMON[language])
        foreign = sum(1 for w in words if w in COMMON[other])
        self.assertGreater(own, 400, "too little running text in the manual's language")
        self.assertLess(foreign * 10, own, "the text is not in the manual's language")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
