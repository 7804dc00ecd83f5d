"""A team's server set up as the README tells a new administrator: its
commands, copied from the README as they stand, run as the postgres user
against a throwaway cluster that asks every member for her password. Each
member keeps the server in ~/.pg_service.conf and her password in ~/.pgpass,
written from the README's example with the cluster's place. The editor anna
connects by the service's name and her user name alone, copies a layer of
three nodes into a table and saves a drag of one: psql finds the rows saved
under her name. The viewer vera opens the table and is told at once that
her role may only read it; a drag of hers moves nothing, the status line
says why, and a save writes nothing."""

import os
import re
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import editor_x as ex  # noqa: E402
import journey_database as jd  # noqa: E402
import journey_gps as jg  # noqa: E402
import pg_cluster  # noqa: E402

README = os.path.join(os.path.dirname(__file__), "..", "..", "README.md")
TABLE = "parcels"
PASSWORDS = {"anna": "anna-secret", "vera": "vera-secret"}


def readme_setup():
    """The administrator's commands of the README's section on a team's server,
    in order (the block, then the viewer's command given inline), and the
    service file's example."""
    text = open(README, encoding="utf-8").read()
    section = text[text.index("Setting up a team's server"):]
    section = section[:section.index("\n## ")]
    commands = re.findall(r"^    ((?:createdb|psql) .*)$", section, re.M)
    commands += re.findall(r"`(psql [^`]*IN ROLE viewers[^`]*)`", section)
    service = re.search(r"^    (\[survey\]\n(?:    .*\n)+)", section, re.M).group(1)
    return commands, service.replace("    ", "")


def set_up_server(cluster):
    """Runs the README's commands as the postgres user; then every member but
    the superuser must give her password, as on a server reached over the
    network."""
    commands, service = readme_setup()
    assert len(commands) >= 8, "the README's set-up lost commands: %r" % commands
    env = ["env", "PGHOST=" + cluster.folder, "PGPORT=" + str(cluster.port),
           "PATH=%s:%s" % (pg_cluster.BIN, os.environ.get("PATH", "/usr/bin:/bin"))]
    for command in commands:
        for role, password in PASSWORDS.items():
            command = command.replace("CREATE ROLE %s LOGIN PASSWORD '...'" % role,
                                      "CREATE ROLE %s LOGIN PASSWORD '%s'" % (role, password))
        done = subprocess.run(cluster.run_as + env + ["sh", "-c", command], capture_output=True, text=True)
        assert done.returncode == 0, "the README's command failed: %s\n%s" % (command, done.stderr)
    with open(os.path.join(cluster.data, "pg_hba.conf"), "w") as hba:
        hba.write("local all postgres trust\nlocal all all scram-sha-256\n")
    cluster.reload()
    return service


def member_home(s, cluster, service, user):
    """The member's ~/.pg_service.conf (the README's, at the cluster's place)
    and ~/.pgpass, mode 0600."""
    home = s.env["HOME"]
    text = re.sub(r"^host=.*$", "host=" + cluster.folder, service, flags=re.M)
    text = re.sub(r"^port=.*$", "port=%d" % cluster.port, text, flags=re.M)
    with open(os.path.join(home, ".pg_service.conf"), "w") as f:
        f.write(text)
    pgpass = os.path.join(home, ".pgpass")
    with open(pgpass, "w") as f:
        f.write("%s:%d:survey:%s:%s\n" % (cluster.folder, cluster.port, user, PASSWORDS[user]))
    os.chmod(pgpass, 0o600)


def connect_by_service(s, user, table=None, caption="Export Layer To Database"):
    """The connection dialog: the service's name, the user's, and the new table's name when it asks for one."""
    s.wait_dialog("^%s$" % caption if table else "^Database Connection$", what="the connection dialog")
    s.type("survey")
    s.key("Tab", "Tab", "Tab", "Tab")   # past host, port and database, which the service gives
    s.type(user)
    if table:
        s.key("Tab", "Tab", "Tab", "Tab")   # past the password, SSL mode and schema
        s.type(table)
    s.key("Return")


def add_table_by_service(s, user):
    jg.front(s)
    s.menu("alt+l", "d")
    connect_by_service(s, user)
    tables = s.wait_dialog("^Add Database Layer$", what="the list of the database's tables")
    s.key("Return")
    s.wait_gone(tables, "the list of tables to close")


def told(s, known, what):
    """The text of the one new message box, answered."""
    box = s.wait_window("^" + ex.MAIN_TITLE + "$", what=what, accept=lambda w: w not in known and w != s.main)
    s.key("Return")
    s.wait_gone(box, what + " to close")


def psql_survey(cluster, sql):
    return cluster.psql(sql, database="survey")


class DatabaseTeamJourney(unittest.TestCase):
    def test_the_readme_set_up_gives_an_editor_and_a_viewer_their_rights(self):
        with pg_cluster.Cluster() as cluster, ex.Session("db-team-anna") as anna, \
                ex.Session("db-team-vera") as vera:
            service = set_up_server(cluster)
            member_home(anna, cluster, service, "anna")
            member_home(vera, cluster, service, "vera")

            # anna: a layer of three nodes copied into the table by the service's name.
            base = anna.path("Base.klz")
            subprocess.run([jd.MAKE_LAYER, base, "Base"], check=True, capture_output=True)
            anna.start_editor()
            anna.info_tool_aside()
            jd.new_map(anna)
            anna.menu("alt+f", "l")
            dialog = anna.wait_dialog("^Open$", what="the Load Layer dialog")
            anna.type(base)
            anna.key("Return")
            anna.wait_gone(dialog, "the Load Layer dialog to close")
            l, t, r, b = jd.Map(anna).box
            for x, y in ((l + 40, t + 40), (r - 40, b - 40), ((l + r) // 2, (t + b) // 2)):
                anna.menu("alt+m", "d", "n")
                anna.click(x, y)
            jg.front(anna)
            anna.menu("alt+l", "t")
            known = set(anna.windows(""))
            connect_by_service(anna, "anna", TABLE)
            told(anna, known, "the word that the layer was copied")
            rows = "SELECT id, ST_X(geom), row_version, edited_by FROM %s ORDER BY id" % TABLE
            self.assertEqual([r[2:] for r in psql_survey(cluster, rows)], [("1", "anna")] * 3)
            self.assertEqual(psql_survey(cluster, "SELECT tableowner FROM pg_tables WHERE tablename = '%s'" % TABLE),
                             [("editors",)], "the table is not the group's")
            jd.close_unsaved(anna)

            # anna opens the table in a new map, drags the middle node and saves.
            jd.new_map(anna)
            add_table_by_service(anna, "anna")
            workspace = anna.path("Team.kwz")
            jd.save_as(anna, workspace)
            jd.Map(anna).drag_node((jd.STEP, 0))
            before = os.stat(workspace).st_mtime_ns
            jg.front(anna)
            anna.key("ctrl+s")
            ex.wait_written(workspace, before, "anna's save to end")
            saved = psql_survey(cluster, rows)
            self.assertEqual(saved[2][2:], ("2", "anna"), "anna's drag was not saved under her name")

            # vera: told as the table opens that her role may only read it.
            vera.start_editor()
            vera.info_tool_aside()
            jd.new_map(vera)
            known = set(vera.windows(""))
            add_table_by_service(vera, "vera")
            box = vera.wait_window("^" + ex.MAIN_TITLE + "$", what="the word that the layer is read-only",
                                   accept=lambda w: w not in known and w != vera.main)
            self.assertTrue(vera.windows("^" + ex.MAIN_TITLE + "$"))
            vera.key("Return")
            vera.wait_gone(box, "the word to close")
            view = jd.Map(vera)
            ex.wait_until(view.node, "the table's nodes to be drawn for vera")

            # Her drag moves nothing; her save writes nothing.
            start = view.node()
            vera.menu("alt+m", "t", "s")
            vera.click(*start)
            vera.drag([start, (start[0] + jd.STEP // 2, start[1]), (start[0] + jd.STEP, start[1])])
            # The status line says why, at her first try (the frame's message
            # pane, left of the position: wider than its "Ready").
            gx, gy, gw, gh = vera.geometry(vera.main)
            note = (gx + 100, gy + gh - 15, gx + 480, gy + gh - 2)
            ex.wait_until(lambda: vera.settled_shot(note).count(note, ex.dark) > 50,
                          "the status line to say why the node does not move")
            vera.click(*view.empty)
            self.assertIsNotNone(view.node_near(start), "a read-only layer's node was dragged")
            jg.front(vera)
            vera.key("ctrl+s")
            self.assertEqual(psql_survey(cluster, rows), saved)


if __name__ == "__main__":
    unittest.main()
