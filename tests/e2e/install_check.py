"""The editor as it is installed, two ways.

`cmake --install` into a fresh prefix: a stripped program, its data under share/
(the projection catalogue, the sample map and the manuals), an icon for the
desktop entry and the workspace type, a desktop entry desktop-file-validate
accepts; and the installed program started on the installed sample finds its
catalogue and draws the map.

The Debian package (`cpack -G DEB`), unpacked into a scratch root: the same
files under /usr and the copyright statement, dependencies that name every
library the program links and the fonts it draws with, each a package this
Debian has in a version it asks for; the program started as the desktop entry
starts it draws the sample, every toolkit plugin it loads on the way (the
platform plugin first of all) comes from a package the dependencies name, and
F1 opens the installed German manual. lintian finds no error in the package."""

import os
import re
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import editor_x as ex  # noqa: E402

DATA = os.path.join("share", "terravue-desktop")
SAMPLE = ("Sample.kwz", "Areas.klz", "Water.klz", "Roads.klz", "Places.klz", "Names.klz")
MANUALS = ("Terravue Benutzerhandbuch.pdf", "Terravue User Manual.pdf")


class InstallCheck(unittest.TestCase):
    def test_installed_tree_and_program(self):
        with ex.Session("install") as s:
            prefix = s.path("prefix")
            subprocess.run(["cmake", "--install", ex.BUILD, "--prefix", prefix], check=True, capture_output=True)
            self.check_tree(prefix)
            self.check_program_draws(s, [os.path.join(prefix, "bin", "mapeditor"),
                                         os.path.join(prefix, DATA, "sample", "Sample.kwz")])

    def test_debian_package(self):
        with ex.Session("package") as s:
            # Unpacked, the package is seen as a fresh system would install it;
            # compression is left out, which only costs the test time.
            subprocess.run(["cpack", "-G", "DEB", "-B", s.path("package"), "-D", "CPACK_DEBIAN_COMPRESSION_TYPE=none",
                            "--config", os.path.join(ex.BUILD, "CPackConfig.cmake")],
                           check=True, capture_output=True)
            packages = [f for f in os.listdir(s.path("package")) if f.endswith(".deb")]
            self.assertEqual(len(packages), 1, "cpack made no single package")
            package = os.path.join(s.path("package"), packages[0])
            root = s.path("root")
            subprocess.run(["dpkg-deb", "-x", package, root], check=True, capture_output=True)
            usr = os.path.join(root, "usr")
            self.check_tree(usr)
            copyright_file = os.path.join(usr, "share", "doc", "terravue-desktop", "copyright")
            self.assertTrue(os.path.isfile(copyright_file), "the package has no copyright statement")
            self.assertEqual(sorted(os.listdir(root)), ["usr"], "the package puts files outside /usr")
            self.assertEqual(sorted(os.listdir(usr)), ["bin", "share"], "the package holds more than the program")

            field = lambda name: subprocess.run(["dpkg-deb", "-f", package, name], check=True,  # noqa: E731
                                                capture_output=True, text=True).stdout.strip()
            self.assertEqual(field("Package"), "terravue-desktop")
            self.assertEqual(field("Architecture"), subprocess.run(["dpkg", "--print-architecture"], check=True,
                                                                   capture_output=True, text=True).stdout.strip())
            declared = self.check_dependencies(field("Depends"), os.path.join(usr, "bin", "mapeditor"))

            # Started as the desktop starts it: the entry's command with a workspace for %f.
            entry = open(os.path.join(usr, "share", "applications", "terravue-desktop.desktop")).read()
            command = re.search(r"^Exec=(.*)$", entry, re.M).group(1).split()
            self.assertEqual(command[1:], ["%f"], "the desktop entry does not hand over the file it opens")
            program = shutil.which(command[0], path=os.path.join(usr, "bin"))
            self.assertIsNotNone(program, "the desktop entry's program is not in the package's /usr/bin")
            opened = s.record_opener()
            self.check_program_draws(s, [program, os.path.join(usr, DATA, "sample", "Sample.kwz")])
            self.check_loaded_plugins(s.editor.pid, declared)
            s.key("F1")
            ex.wait_until(lambda: opened(), "F1 to hand the manual to the desktop")
            self.assertEqual(opened(), [os.path.join(usr, DATA, "Help", "Terravue Benutzerhandbuch.pdf")])

            # The package as Debian's checker sees it: errors fail, warnings are told.
            # The package made uncompressed for this test alone is not held against it.
            lint = subprocess.run(["lintian", "--tag-display-limit", "0", "--suppress-tags",
                                   "uses-no-compression-for-data-tarball", package], capture_output=True, text=True)
            print(lint.stdout, file=sys.stderr)
            errors = [line for line in lint.stdout.splitlines() if line.startswith("E:")]
            self.assertEqual((errors, lint.returncode), ([], 0), "lintian failed on the package: " + lint.stderr)

    # ---------------------------------------------------------------- checks

    def check_tree(self, prefix):
        def at(*parts):
            return os.path.join(prefix, *parts)
        program = at("bin", "mapeditor")
        sections = subprocess.run(["readelf", "-S", "-W", program], check=True, capture_output=True,
                                  text=True).stdout
        self.assertFalse(".symtab" in sections, "the installed program is not stripped")
        self.assertFalse(".debug_info" in sections, "the installed program carries debug information")

        self.assertFalse(os.path.exists(at("bin", "Projections.dat")), "data installed beside the program")
        self.assertTrue(os.path.isfile(at(DATA, "Projections.dat")), "no projection catalogue under share/")
        for name in SAMPLE:
            self.assertTrue(os.path.isfile(at(DATA, "sample", name)), "the sample's %s is not installed" % name)
        for name in MANUALS:
            with open(at(DATA, "Help", name), "rb") as f:
                self.assertEqual(f.read(5), b"%PDF-", "the manual %s is not installed" % name)

        entry = at("share", "applications", "terravue-desktop.desktop")
        icon = [line.split("=", 1)[1] for line in open(entry).read().splitlines() if line.startswith("Icon=")]
        self.assertEqual(len(icon), 1, "the desktop entry names no icon")
        self.assertTrue(os.path.isfile(at("share", "icons", "hicolor", "scalable", "apps", icon[0] + ".svg")),
                        "the desktop entry's icon is not installed")
        mime = open(at("share", "mime", "packages", "terravue-workspace.xml")).read()
        self.assertIn('<icon name="%s"/>' % icon[0], mime, "the workspace type names no icon")
        mime_type = re.search(r'<mime-type type="([^"]+)"', mime).group(1)
        self.assertIn("MimeType=%s;" % mime_type, open(entry).read(), "the desktop entry does not open workspaces")
        check = subprocess.run(["desktop-file-validate", entry], capture_output=True, text=True)
        self.assertEqual((check.returncode, check.stdout + check.stderr), (0, ""))

    def check_program_draws(self, s, command):
        """The installed program, started on the installed sample, finds the
        catalogue through the install layout: the map is drawn, and no message box
        says the catalogue is missing."""
        main = s.start_editor(*command[1:], program=command[0])
        s.wait_window("Sample", what="the installed sample map")
        gx, gy, gw, gh = s.geometry(main)
        shot = s.settled_shot((gx, gy, gx + gw, gy + gh))
        self.assertGreater(shot.count((gx, gy, gx + gw, gy + gh), lambda rgb: ex.near(rgb, (170, 210, 140), 12)),
                           2000, "the installed sample map is not drawn")
        others = s.messages(main)
        self.assertEqual(others, [], "the installed program showed a message")

    def check_dependencies(self, depends, program):
        """Every declared package is one this system knows, in a version the
        declaration accepts; every library the program links and the fonts it maps
        its faces to come from declared packages."""
        declared = set()
        for clause in depends.split(","):
            choices = []
            for choice in clause.split("|"):
                m = re.fullmatch(r"\s*([a-z0-9][a-z0-9+.-]+)(?:\s*\(\s*([<>=]+)\s*([^)\s]+)\s*\))?\s*", choice)
                self.assertIsNotNone(m, "a dependency that is not a Debian package: " + choice)
                choices.append(m.groups())
                declared.add(m.group(1))
            self.assertTrue(any(self.satisfied(*c) for c in choices),
                            "no package of this system satisfies the dependency " + clause.strip())

        needed = re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]",
                            subprocess.run(["readelf", "-d", "-W", program], check=True, capture_output=True,
                                           text=True).stdout)
        self.assertIn("libQt6Widgets.so.6", needed)
        found = {}
        word = "x86-64" if os.uname().machine == "x86_64" else ""  # the loader's word for this machine's libraries
        cache = subprocess.run(["/sbin/ldconfig", "-p"], check=True, capture_output=True, text=True).stdout
        for line in cache.splitlines():
            m = re.match(r"\s*(\S+) \(([^)]*)\) => (\S+)", line)
            if m and word in m.group(2):
                found.setdefault(m.group(1), m.group(3))
        for soname in needed:
            self.assertIn(soname, found, "the library %s is not on this system" % soname)
            self.assertIn(self.owner(found[soname]), declared,
                          "%s comes from a package the dependencies do not name" % soname)
        for face in ("Liberation Sans", "DejaVu Sans"):
            path = subprocess.run(["fc-match", "-f", "%{file}", face], check=True, capture_output=True,
                                  text=True).stdout
            self.assertIn(self.owner(path), declared, "the font %s comes from an undeclared package" % face)
        return declared

    def check_loaded_plugins(self, pid, declared):
        """The toolkit's plugins the running program has loaded (its memory map
        names their files), the platform plugin among them, each from a package the
        dependencies name: a package installed without its recommendations must
        still start."""
        with open("/proc/%d/maps" % pid) as maps:
            files = {line.split(None, 5)[5].strip() for line in maps if len(line.split(None, 5)) == 6}
        plugins = sorted(f for f in files if re.search(r"/qt6/plugins/[^/]+/[^/]+\.so$", f))
        self.assertTrue([f for f in plugins if "/plugins/platforms/" in f],
                        "the program loaded no platform plugin: %s" % plugins)
        for plugin in plugins:
            self.assertIn(self.owner(plugin), declared, "the plugin %s comes from a package the dependencies do "
                                                        "not name" % plugin)

    @staticmethod
    def satisfied(name, relation, version):
        have = subprocess.run(["dpkg-query", "-W", "-f=${Version}", name], capture_output=True, text=True)
        if have.returncode != 0 or not have.stdout:
            return False
        if not relation:
            return True
        op = {">=": "ge", "<=": "le", ">>": "gt", "<<": "lt", "=": "eq"}[relation]
        return subprocess.run(["dpkg", "--compare-versions", have.stdout, op, version]).returncode == 0

    @staticmethod
    def owner(path):
        """The package that installed a file, by its own path or the one behind the
        merged /usr."""
        real = os.path.realpath(path)
        for candidate in dict.fromkeys([path, real, re.sub(r"^/usr/", "/", real), "/usr" + real]):
            done = subprocess.run(["dpkg", "-S", candidate], capture_output=True, text=True)
            if done.returncode == 0:
                return done.stdout.split(":", 1)[0].split(",")[0].strip()
        return None


if __name__ == "__main__":
    unittest.main()
