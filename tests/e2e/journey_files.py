"""Files as a user meets them: a text file named .kwz is refused at Ctrl+O with a
message, opens nothing and stays out of the recent files; a new map saved under
a name comes back as the first recent file after a restart; two workspaces that
share their layer files open together, the second drawing them read-only, said
once, with Layer Control Editable boxes that do not change, drawing them again
without a word after the first has saved them, and the files whole and as they
were once both maps have closed; a layer file of the oldest version, drawn and
closed answering No, stays byte for byte as it was."""

import glob
import os
import re
import shutil
import sqlite3
import struct
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import editor_x as ex  # noqa: E402

SAMPLE = os.path.join(ex.BUILD, "app", "sample")
NORTH_DOWNS = (170, 210, 140)  # tools/MakeSampleMap.cpp
PLACE = (20, 20, 140)

# The Layer Control's grid, in pixels from the dialog's client origin
# (journey_layers.py): a row of the sample and two switch columns.
ROADS = 2
VISIBLE, EDITABLE = 0, 3
CANCEL_BUTTON = (269, 232)


def cell(dx, dy, row, column):
    x, y = dx + 150 + 19 * column, dy + 35 + 16 * row
    return x, y, (x - 6, y - 6, x + 7, y + 7)


def make_version_200(path, table):
    """The layer file of nodes at `path` as the oldest writer left one: its positions two
    floats, its objects and values in one table named after the layer, version 200, no
    saved index."""
    db = sqlite3.connect(path)
    rows = db.execute("select g.*, m.Name from _MapGeoData g left join _MapMetaData m on m.mapeID = g.mapeID")
    rows = rows.fetchall()
    db.execute("create table %s(mapeID INTEGER PRIMARY KEY, mapeLabelProp BLOB, mapeLabelText VARCHAR(255), "
               "mapeProperty BLOB, mapeBoundary BLOB, mapeGeoData BLOB, mapeObjectType SMALLINT, mapeAttribute "
               "INT UNSIGNED, mapeSelHandle INT, Name VARCHAR(40))" % table)
    for row in rows:
        row = list(row)
        assert row[6] == 5, "only nodes are narrowed here"
        row[5] = struct.pack("<ff", *struct.unpack("<dd", row[5]))
        db.execute("insert into %s values (?,?,?,?,?,?,?,?,?,?)" % table, row)
    db.execute("drop table _MapGeoData")
    db.execute("drop table _MapMetaData")
    db.execute("update _MapProperty set MapEVersion=200 where ROWID=1")
    db.execute("delete from _MapProperty where ROWID=2")
    db.commit()
    db.execute("vacuum")
    db.close()


def recent_files(s):
    """The recent-file entries of the profile the editor wrote at its end."""
    ini = os.path.join(s.env["XDG_CONFIG_HOME"], "Kolvo powered Applications", ex.MAIN_TITLE + ".ini")
    if not os.path.exists(ini):
        return []
    with open(ini) as f:
        return re.findall(r"^File\d+=(.+)$", f.read(), re.M)


class FilesJourney(unittest.TestCase):
    def test_a_text_file_named_kwz_is_refused_at_open(self):
        with ex.Session("files-text") as s:
            notes = s.path("notes.kwz")
            text = "Shopping list\nbread\nmilk\n"
            with open(notes, "w") as f:
                f.write(text)
            main = s.start_editor()
            known = set(s.windows(""))
            s.key("ctrl+o")
            dialog = s.wait_dialog("^Open$", what="the Open dialog")
            s.type(notes)
            s.key("Return")
            # The dialog's completion list is a window of its own, which may outlive
            # the dialog: the message is the new window with the program's title.
            s.wait_gone(dialog, "the Open dialog to close")
            box = s.wait_window("^" + re.escape(ex.MAIN_TITLE) + "$", what="the message that it is no map",
                                accept=lambda w: w not in known)
            s.key("Return")
            s.wait_gone(box, "the message to close")
            self.assertEqual(s.windows("notes"), [], "a map window opened for the text file")
            self.assertEqual(s.title(main), ex.MAIN_TITLE)
            mx, my, mw, mh = s.geometry(main)
            s.click(mx + mw // 2, my + mh // 2)  # the frame takes the keyboard back
            s.menu("alt+f", "x")
            self.assertEqual(s.wait_exit(), 0)
            with open(notes) as f:
                self.assertEqual(f.read(), text, "the text file was changed")
            self.assertNotIn(notes, recent_files(s))

    def test_a_map_saved_under_a_name_is_the_first_recent_file(self):
        with ex.Session("files-recent") as s:
            workspace = s.path("Field survey.kwz")
            s.start_editor()
            s.menu("alt+f", "n")
            s.wait_window("Veltrin Terravue1$", what="the new map")
            s.locator_aside()
            s.key("ctrl+s")
            dialog = s.wait_dialog("^Save As$", what="the Save As dialog of a map never saved")
            s.type(workspace)
            s.key("Return")
            s.wait_gone(dialog, "the Save As dialog to close")
            ex.wait_until(lambda: ex.rows(workspace, "select count(*) from _MapProperty") == [(1,)]
                          if os.path.exists(workspace) else False, "the saved workspace")
            s.menu("alt+f", "x")
            self.assertEqual(s.wait_exit(), 0)
            self.assertEqual(recent_files(s)[:1], [workspace])

            s.start_editor()
            s.menu("alt+f", "1")
            s.wait_window(r"Field survey\.kwz", what="the first recent entry's map")

    def test_two_workspaces_sharing_their_layer_files_open_together(self):
        with ex.Session("files-shared") as s:
            for f in glob.glob(os.path.join(SAMPLE, "*.klz")):
                shutil.copy(f, s.folder)
            north, south = s.path("North.kwz"), s.path("South.kwz")
            for path in (north, south):
                shutil.copy(os.path.join(SAMPLE, "Sample.kwz"), path)
            layers = sorted(glob.glob(s.path("*.klz")))
            counts = {f: ex.rows(f, "select count(*) from _MapGeoData") for f in layers}

            main = s.start_editor(north, south)
            # The second map says once that it reads the files another map holds.
            # Each held file is found held after SQLite's busy wait: give it time.
            box = s.wait_window("^" + re.escape(ex.MAIN_TITLE) + "$", what="the read-only message",
                                accept=lambda w: w != main, timeout=90)
            # Return before the message has the keyboard would go to the map under it.
            ex.wait_until(lambda: s.focused() == box, "the read-only message to take the keyboard")
            s.key("Return")
            s.wait_gone(box, "the message to close")
            s.wait_window(r"South\.kwz", what="the second map")
            s.info_tool_aside()
            s.locator_aside()
            self.assertEqual([w for w in s.windows("^" + re.escape(ex.MAIN_TITLE) + "$") if w != main], [],
                             "a second message")

            gx, gy, gw, gh = s.geometry(main)
            frame = (gx, gy, gx + gw, gy + gh)
            shot = s.settled_shot(frame)
            # The second map's window lies cascaded over the first, to its right.
            first = ex.map_box(shot, frame)
            area = ex.map_box(shot, (first[0] + 1, frame[1], frame[2], frame[3]))
            self.assertGreater(shot.count(area, lambda rgb: ex.near(rgb, NORTH_DOWNS, 12)), 2000,
                               "the shared layers are not drawn")

            # Its Layer Control: a Visible box changes when clicked; an Editable box says why
            # the layer may not be edited, and stays clear.
            s.click(area[2] - 6, area[3] - 6)  # the map, where nothing lies, takes the keyboard
            known = set(s.windows(""))
            s.key("alt+l")
            s.wait_window("", what="the Layer menu", accept=lambda w: w not in known)
            s.key("c")
            dialog = s.wait_window("^Layer Control$", what="the Layer Control")
            dx, dy, _, _ = s.geometry(dialog)
            x, y, rect = cell(dx, dy, ROADS, VISIBLE)
            before = s.settled_shot(rect).region(rect)
            s.click(x, y)
            self.assertNotEqual(s.settled_shot(rect).region(rect), before, "the Visible box did not change")
            x, y, rect = cell(dx, dy, ROADS, EDITABLE)
            inside = (x - 3, y - 3, x + 4, y + 4)   # the tick, within any focus mark

            def ticked():
                return s.settled_shot(rect).count(inside, lambda rgb: max(rgb) < 90)
            clear = ticked()
            known = set(s.windows(""))
            s.click(x, y)
            why = s.wait_window("^" + re.escape(ex.MAIN_TITLE) + "$", what="why the layer may not be edited",
                                accept=lambda w: w not in known)
            ex.wait_until(lambda: s.focused() == why, "the message to take the keyboard")
            s.key("Return")
            s.wait_gone(why, "the message to close")
            self.assertEqual(ticked(), clear, "the Editable box of a read-only layer was ticked")
            s.click(dx + CANCEL_BUTTON[0], dy + CANCEL_BUTTON[1])
            s.wait_gone(dialog, "the Layer Control to close")

            # The first map, which holds the files, saves them while the second reads
            # them; the second, drawing its whole map again, draws them without a word.
            known = set(s.windows(""))
            s.menu("alt+w", "1")
            ex.wait_until(lambda: re.search(r"North\.kwz", s.title(main)), "the first map to come forward")
            s.key("ctrl+s")
            s.menu("alt+w", "2")
            ex.wait_until(lambda: re.search(r"South\.kwz", s.title(main)), "the second map to come forward")
            s.menu("alt+v", "e")
            shot = s.settled_shot(frame)
            self.assertEqual([w for w in s.windows("^" + re.escape(ex.MAIN_TITLE) + "$")
                              if w != main and w not in known], [], "a message at the second map's drawing")
            area = ex.map_box(shot, (first[0] + 1, frame[1], frame[2], frame[3]))
            self.assertGreater(shot.count(area, lambda rgb: ex.near(rgb, NORTH_DOWNS, 12)), 2000,
                               "the shared layers are not drawn after the first map saved them")

            # Both maps saved and closed: the files hold what they held, whole.
            s.key("ctrl+s")
            s.menu("alt+f", "x")
            self.assertEqual(s.wait_exit(), 0)
            for f in layers:
                self.assertEqual(ex.rows(f, "select count(*) from _MapGeoData"), counts[f], f)
                self.assertEqual(ex.rows(f, "pragma integrity_check"), [("ok",)], f)

    def test_an_old_layer_file_closed_unsaved_stays_as_it_was(self):
        with ex.Session("files-old") as s:
            workspace = s.copy_sample()
            places = s.path("Places.klz")
            make_version_200(places, "Places")
            with open(places, "rb") as f:
                before = f.read()

            main = s.open_map(workspace)
            gx, gy, gw, gh = s.geometry(main)
            frame = (gx, gy, gx + gw, gy + gh)
            shot = s.settled_shot(frame)
            box = ex.map_box(shot, frame)
            self.assertIsNotNone(ex.place_point(shot, box, PLACE), "the old file's places are not drawn")

            # File > Exit, every question to save answered No.
            known = set(s.windows(""))
            s.menu("alt+f", "x")
            deadline = time.monotonic() + 60
            while s.alive() and time.monotonic() < deadline:
                asked = [w for w in s.windows("") if w not in known]
                if asked:
                    known.update(asked)
                    s.key("n")
                time.sleep(0.3)
            self.assertEqual(s.wait_exit(), 0)
            with open(places, "rb") as f:
                self.assertTrue(f.read() == before, "the old layer file changed without a save")


if __name__ == "__main__":
    unittest.main()
