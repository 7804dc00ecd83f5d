// Layer > Add Database Layer as a new user meets it: the dialog asks only
// what a connection needs, a connection that failed asks again with what
// was typed, and the list of tables tells how many rows a table holds even
// when the server has never counted them. The last connection made is
// offered by every database command and after a restart, its password
// never written down but not asked again in the session.
#include "app/KolvoDoc.h"
#include "app/MainFrm.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapModel.h"
#include "model/layers/MapObject.h"
#include "model/store/LayerStore.h"
#include "platform/base/Profile.h"
#include "platform/controls/CButton.h"
#include "platform/controls/CComboBox.h"
#include "platform/controls/CListBox.h"
#include "platform/testing/DialogAnswerer.h"
#include "platform/testing/ModalRecorder.h"
#include "platform/tools/ThrowawayPgCluster.h"
#include "resources/resource.h"
#include "tests/app/database/ConnectionDialogAnswer.h"
#include "tests/app/database/HomeAt.h"
#include "tests/app/gps/GpsTestSupport.h"
#include "tests/app/shell/AppTestSupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {
// Each test starts the program on its own workspace in the fixture's folder. The database tests
// share one cluster from CThrowawayPgCluster::ForTests, so each test first drops or creates the
// tables and schemas it counts on.
class ConnectionDialog : public apptest::AppTest {
protected:
    // The program started with a workspace of one layer, Track.
    void Start(const char* name, CMainFrame*& frame, CKolvoDoc*& doc)
    {
        const CString workspace = m_folder.File(name);
        // An ASSERT inside a void helper returns only from the helper, so callers wrap Start in
        // ASSERT_NO_FATAL_FAILURE to stop the test too; frame and doc stay as the caller set them
        // when setup fails.
        ASSERT_NO_FATAL_FAILURE(gpstest::WriteTrackWorkspace(workspace));
        frame = StartWithWorkspace(workspace);
        ASSERT_NE(frame, nullptr);
        doc = apptest::ActiveDocument(frame);
        ASSERT_NE(doc, nullptr);
    }

    // Every workspace, home folder and service file a test writes is placed under this folder, so
    // tests never pass a path outside it.
    testsupport::TempFolder m_folder{"connectiondialog"};
};

CString ItemText(CWnd& dialog, int id)
{
    // Filled by GetDlgItemText and returned, so callers can compare a control's text in one
    // expression.
    CString text;
    dialog.GetDlgItemText(id, text);
    return text;
}

// The connection dialog's fields as the user sees them.
struct Offered {
    // Of fills these by aggregate initialisation in declaration order, so reordering the members
    // would silently swap the fields it reads.
    CString service, host, port, database, user, password, sslMode, schema;

    static Offered Of(CWnd& dialog)
    {
        return {ItemText(dialog, IDC_DB_SERVICE), ItemText(dialog, IDC_DB_HOST),     ItemText(dialog, IDC_DB_PORT),
                ItemText(dialog, IDC_DB_DATABASE), ItemText(dialog, IDC_DB_USER),   ItemText(dialog, IDC_DB_PASSWORD),
                ItemText(dialog, IDC_DB_SSLMODE),  ItemText(dialog, IDC_DB_SCHEMA)};
    }
};

std::string FileText(const CString& path)
{
    // Binary mode keeps the bytes as they are on disk, so searching for the password or host finds
    // them exactly as written.
    std::ifstream in(path.GetString(), std::ios::binary);
    // Reads the whole file into one string; a file that cannot be opened yields an empty string,
    // so a later find simply reports npos.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Shown once the dialog is: the dialog may not be on the screen yet.
bool Visible(CWnd& dialog, int id)
{
    // A control absent from this dialog gives a null pointer, which counts as not visible.
    CWnd* item = dialog.GetDlgItem(id);
    // Only the control's own WS_VISIBLE flag is tested, not whether its parents are shown, so
    // hidden rows are told apart before the dialog reaches the screen.
    return item && (item->GetStyle() & WS_VISIBLE) != 0;
}
}

TEST_F(ConnectionDialog, AFailedConnectionAsksAgainWithWhatWasTypedAndTheListCountsRowsNeverAnalysed)
{
    // The catalogue's row estimate for `uncounted` stays 0 while it really holds 3 rows, which is
    // what the table list must see through.
    CThrowawayPgCluster& cluster = CThrowawayPgCluster::ForTests();
    // A table whose index was built while it was empty: the catalogue says 0 rows.
    cluster.Psql("DROP TABLE IF EXISTS uncounted; CREATE TABLE uncounted (id serial PRIMARY KEY, geom geometry(Point, 0)); "
                 "CREATE INDEX ON uncounted USING gist (geom); "
                 "INSERT INTO uncounted (geom) SELECT ST_MakePoint(i, i) FROM generate_series(1, 3) i;");
    CMainFrame* frame = nullptr;
    CKolvoDoc* doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(Start("add.kwz", frame, doc));

    const std::string host = cluster.Folder(), port = std::to_string(cluster.Port());
    // Starts true so that if the first answer never runs, the EXPECT_FALSE after the command fails
    // instead of passing by default.
    bool tableRowsShown = true;
    CString hostAgain, databaseAgain, userAgain;
    std::vector<CString> lines;
    DialogAnswerer answers;
    // Each Then answers the next modal dialog in the order it opens: the first connection, the
    // same dialog asked again after the failure, then the table list.
    answers
        .Then([&](CWnd& dialog) {
            // The table is chosen from a list afterwards: no schema or table name is asked.
            tableRowsShown = Visible(dialog, IDC_DB_SCHEMA) || Visible(dialog, IDC_DB_SCHEMA_LABEL) ||
                             Visible(dialog, IDC_DB_TABLE_NAME) || Visible(dialog, IDC_DB_TABLE_LABEL);
            // ...and the buttons take the place of those rows, not a gap below them.
            CRect ok, schema;
            dialog.GetDlgItem(IDOK)->GetWindowRect(&ok);
            dialog.GetDlgItem(IDC_DB_SCHEMA)->GetWindowRect(&schema);
            // OK's top lying above the schema field's bottom means the buttons moved up into the
            // space of the hidden rows.
            EXPECT_LT(ok.top, schema.bottom);
            dialog.SetDlgItemText(IDC_DB_HOST, host.c_str());
            dialog.SetDlgItemText(IDC_DB_PORT, port.c_str());
            // A database that does not exist makes the first OK fail, so the message box and the
            // second connection dialog appear.
            dialog.SetDlgItemText(IDC_DB_DATABASE, "no_such_database");
            dialog.SetDlgItemText(IDC_DB_USER, CThrowawayPgCluster::kSuperuser);
            return DialogAnswerer::Press(dialog, IDOK);
        })
        .Then([&](CWnd& dialog) {
            // Read before anything is changed, to prove the second dialog comes back with what was
            // typed the first time.
            hostAgain = ItemText(dialog, IDC_DB_HOST);
            databaseAgain = ItemText(dialog, IDC_DB_DATABASE);
            userAgain = ItemText(dialog, IDC_DB_USER);
            // Only the database is corrected; host, port and user are left exactly as the dialog
            // offers them.
            dialog.SetDlgItemText(IDC_DB_DATABASE, CThrowawayPgCluster::kTestDatabase);
            return DialogAnswerer::Press(dialog, IDOK);
        })
        .Then([&](CWnd& dialog) {
            auto* list = static_cast<CListBox*>(dialog.GetDlgItem(IDC_DB_TABLES));
            for (int i = 0; i < list->GetCount(); ++i) {
                CString line;
                list->GetText(i, line);
                lines.push_back(line);
            }
            // Cancel adds no layer, which the layer count of 1 after the command confirms.
            return DialogAnswerer::Press(dialog, IDCANCEL);
        });
    ModalRecorder boxes;
    Command(frame, ID_ADD_DATABASE_LAYER);

    EXPECT_FALSE(tableRowsShown);
    // Exactly one box: the failed connection's error; the corrected connection shows none.
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(boxes.Boxes()[0].text.Find("database does not exist"), -1) << boxes.Boxes()[0].text.GetString();
    ASSERT_EQ(answers.Dialogs().size(), 3u);
    EXPECT_EQ(answers.Dialogs()[1].caption, "Database Connection");
    EXPECT_EQ(hostAgain, host.c_str());
    EXPECT_EQ(databaseAgain, "no_such_database");
    EXPECT_EQ(userAgain, CThrowawayPgCluster::kSuperuser);
    // Dialogs()[1] is the connection dialog asked again, and only the third dialog is the table
    // list, told apart by caption.
    EXPECT_EQ(answers.Dialogs()[2].caption, "Add Database Layer");
    // The listed line is schema.table, two spaces, then geometry type, SRID and the row count;
    // "about 3 rows" matches the three rows inserted, not the catalogue's 0.
    EXPECT_NE(std::find(lines.begin(), lines.end(), CString("public.uncounted  (POINT, SRID 0, about 3 rows)")),
              lines.end())
        << (lines.empty() ? "no table listed" : lines[0].GetString());
    EXPECT_EQ(doc->GetMapModel()->GetLayerCount(), 1);
}

TEST_F(ConnectionDialog, AnExportToATakenNameOrAMissingSchemaAsksAgainWithWhatWasTyped)
{
    CThrowawayPgCluster& cluster = CThrowawayPgCluster::ForTests();
    // A `Track` table with a single column `kept` makes the layer's own name taken; `track_copy`
    // is dropped so that the second name is free.
    cluster.Psql("DROP TABLE IF EXISTS \"Track\", track_copy; CREATE TABLE \"Track\" (kept int);");
    CMainFrame* frame = nullptr;
    CKolvoDoc* doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(Start("export.kwz", frame, doc));
    // Layer 0 is the workspace's Track; its object count is what the exported table must hold.
    CMapLayer* track = doc->GetMapModel()->GetLayerAt(0);

    const std::string host = cluster.Folder(), port = std::to_string(cluster.Port());
    CString tableAgain, hostAgain, schemaAgain;
    DialogAnswerer answers;
    // The table name is left as the dialog offers it, the layer's name, so the first OK meets the
    // taken name.
    answers.Then(ConnectionDialogAnswer(host, port))   // the layer's own name, taken
        .Then([&](CWnd& dialog) {
            tableAgain = ItemText(dialog, IDC_DB_TABLE_NAME);
            hostAgain = ItemText(dialog, IDC_DB_HOST);
            // A schema that does not exist makes the second OK fail too, this time on the schema.
            dialog.SetDlgItemText(IDC_DB_SCHEMA, "nowhere");
            dialog.SetDlgItemText(IDC_DB_TABLE_NAME, "track_copy");
            return DialogAnswerer::Press(dialog, IDOK);
        })
        .Then([&](CWnd& dialog) {
            // The third dialog must still show the missing schema that was typed, not a default.
            schemaAgain = ItemText(dialog, IDC_DB_SCHEMA);
            dialog.SetDlgItemText(IDC_DB_SCHEMA, "public");
            return DialogAnswerer::Press(dialog, IDOK);
        });
    ModalRecorder boxes;
    Command(frame, ID_EXPORT_DATABASE_LAYER);

    ASSERT_EQ(answers.Dialogs().size(), 3u);
    EXPECT_EQ(tableAgain, "Track");
    EXPECT_EQ(hostAgain, host.c_str());
    EXPECT_EQ(schemaAgain, "nowhere");
    // Three boxes in order: the taken name, the missing schema, and the success naming
    // public.track_copy.
    ASSERT_EQ(boxes.Boxes().size(), 3u);
    EXPECT_NE(boxes.Boxes()[0].text.Find("A table named Track is already"), -1) << boxes.Boxes()[0].text.GetString();
    EXPECT_NE(boxes.Boxes()[1].text.Find("schema nowhere is not"), -1) << boxes.Boxes()[1].text.GetString();
    EXPECT_NE(boxes.Boxes()[2].text.Find("public.track_copy"), -1) << boxes.Boxes()[2].text.GetString();
    // Psql returns its output as a string, so the count is compared with the layer's object count
    // in text.
    EXPECT_EQ(cluster.Psql("SELECT count(*) FROM track_copy"), std::to_string(track->GetObjectCount()));
    // The existing Track table still has only its `kept` column, so the export did not replace it.
    EXPECT_EQ(cluster.Psql("SELECT string_agg(column_name, ',') FROM information_schema.columns "
                           "WHERE table_name = 'Track'"),
              "kept");
}

// The connection of an export, typed once with its password over TCP: Add
// Database Layer offers it and connects with the password left empty (kept
// in the session's memory), the profile holds the connection and never the
// password, and read anew from its file, as the next start reads it, New
// Layer offers it with the export's schema and makes its table there.
TEST_F(ConnectionDialog, TheLastConnectionIsOfferedByEveryCommandAndAfterARestartItsPasswordNeverWritten)
{
    CThrowawayPgCluster& cluster = CThrowawayPgCluster::ForTests();
    // CASCADE removes whatever earlier runs left inside the schema before it is made anew.
    cluster.Psql("DROP SCHEMA IF EXISTS field CASCADE; CREATE SCHEMA field;");
    // A home without ~/.pgpass: the server asks for the password on TCP.
    const std::string home = m_folder.File("home").GetString();
    // mkdir returning 0 requires that the home folder does not already exist.
    ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
    // `user` stays in scope to the end of the test, so every command below runs with this home.
    HomeAt user(home);
    CMainFrame* frame = nullptr;
    CKolvoDoc* doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(Start("remember.kwz", frame, doc));
    const CString port = std::to_string(cluster.Port()).c_str();
    // What every later dialog must offer back: the password stays empty because it is never shown
    // again, even after it was typed.
    const Offered typed{"", "127.0.0.1", port, CThrowawayPgCluster::kTestDatabase, CThrowawayPgCluster::kSuperuser,
                        "", "disable", "field"};
    // `schema` is false for Add Database Layer, whose dialog hides the schema row; `where` labels
    // each failure with the command that showed the dialog.
    const auto expectOffered = [&typed](const Offered& shown, bool schema, const char* where) {
        EXPECT_EQ(shown.service, typed.service) << where;
        EXPECT_EQ(shown.host, typed.host) << where;
        EXPECT_EQ(shown.port, typed.port) << where;
        EXPECT_EQ(shown.database, typed.database) << where;
        EXPECT_EQ(shown.user, typed.user) << where;
        EXPECT_EQ(shown.sslMode, typed.sslMode) << where;
        EXPECT_TRUE(shown.password.IsEmpty()) << where;
        if (schema) {
            EXPECT_EQ(shown.schema, typed.schema) << where;
        }
    };
    {
        DialogAnswerer answers;
        answers.Then([&](CWnd& dialog) {
            dialog.SetDlgItemText(IDC_DB_HOST, typed.host);
            dialog.SetDlgItemText(IDC_DB_PORT, typed.port);
            dialog.SetDlgItemText(IDC_DB_DATABASE, typed.database);
            dialog.SetDlgItemText(IDC_DB_USER, typed.user);
            dialog.SetDlgItemText(IDC_DB_PASSWORD, CThrowawayPgCluster::kTestPassword);
            // The SSL mode is a combo box, so it is chosen by its text; -1 searches the list from
            // its start.
            static_cast<CComboBox*>(dialog.GetDlgItem(IDC_DB_SSLMODE))->SelectString(-1, typed.sslMode);
            dialog.SetDlgItemText(IDC_DB_SCHEMA, typed.schema);
            dialog.SetDlgItemText(IDC_DB_TABLE_NAME, "exported_track");
            return DialogAnswerer::Press(dialog, IDOK);
        });
        ModalRecorder boxes;
        Command(frame, ID_EXPORT_DATABASE_LAYER);
        // The only box is the success message naming field.exported_track.
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        ASSERT_NE(boxes.Boxes()[0].text.Find("field.exported_track"), -1) << boxes.Boxes()[0].text.GetString();
    }
    const std::string profile = FileText(AfxGetProfilePath());
    EXPECT_NE(profile.find("127.0.0.1"), std::string::npos) << profile;
    // The host reaching the profile while the password does not is the rule this test keeps.
    EXPECT_EQ(profile.find(CThrowawayPgCluster::kTestPassword), std::string::npos) << profile;

    // No layer holds the connection: only the password kept in memory lets OK connect.
    {
        Offered shown;
        std::vector<CString> lines;
        DialogAnswerer answers;
        answers
            .Then([&](CWnd& dialog) {
                // Captured before OK; OK connects with the empty password field only because the
                // session kept the typed password.
                shown = Offered::Of(dialog);
                return DialogAnswerer::Press(dialog, IDOK);
            })
            .Then([&](CWnd& dialog) {
                auto* list = static_cast<CListBox*>(dialog.GetDlgItem(IDC_DB_TABLES));
                // The list is checked for null, since a failed connection would bring back a
                // dialog without it.
                for (int i = 0; list && i < list->GetCount(); ++i) {
                    CString line;
                    list->GetText(i, line);
                    lines.push_back(line);
                }
                return DialogAnswerer::Press(dialog, IDCANCEL);
            });
        ModalRecorder boxes;
        Command(frame, ID_ADD_DATABASE_LAYER);
        expectOffered(shown, false, "Add Database Layer");
        // The streamed text is evaluated only when the expectation fails, that is, when a box was
        // shown.
        EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text.GetString();
        ASSERT_EQ(answers.Dialogs().size(), 2u);
        EXPECT_EQ(answers.Dialogs()[1].caption, "Add Database Layer");
        // Find returning 0 means the line starts with the exported table's name.
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const CString& l) { return l.Find("field.exported_track") == 0; }));
    }

    // The profile dropped from memory and read from its file, as a new process reads it.
    m_app.SetRegistryKey("Kolvo powered Applications");
    {
        Offered shown;
        DialogAnswerer answers;
        answers
            .Then([](CWnd& name) {
                // The first dialog names the layer; checking IDC_LAYER_IN_DATABASE leads on to the
                // database connection dialog.
                name.SetDlgItemText(IDC_LAYER_NAME, "Plots");
                static_cast<CButton*>(name.GetDlgItem(IDC_LAYER_IN_DATABASE))->SetCheck(BST_CHECKED);
                return DialogAnswerer::Press(name, IDOK);
            })
            .Then([&](CWnd& dialog) {
                shown = Offered::Of(dialog);
                return DialogAnswerer::Press(dialog, IDOK);
            })
            .Then([](CWnd&) { return IDCANCEL; });   // the new layer's data structure, left as it is
        ModalRecorder boxes;
        Command(frame, ID_NEW_LAYER);
        // At least two dialogs, since the run may open more after the connection before the one
        // left as it is.
        ASSERT_GE(answers.Dialogs().size(), 2u);
        EXPECT_EQ(answers.Dialogs()[1].caption, "New Layer In Database");
        // The schema is checked here because the New Layer dialog shows it and must offer the
        // export's `field`.
        expectOffered(shown, true, "New Layer");
        EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text.GetString();
    }
    // The table name is quoted so its capital letter is kept; to_regclass gives NULL for a missing
    // table, and psql prints `t` for true.
    EXPECT_EQ(cluster.Psql("SELECT to_regclass('field.\"Plots\"') IS NOT NULL"), "t");
}

// A service remembered that is gone from ~/.pg_service.conf since is offered,
// told as one typed is, and asked again with what the dialog showed.
TEST_F(ConnectionDialog, ARememberedServiceGoneFromTheServiceFileIsToldAndAskedAgain)
{
    CThrowawayPgCluster& cluster = CThrowawayPgCluster::ForTests();
    cluster.Psql("CREATE TABLE IF NOT EXISTS serviced (id serial PRIMARY KEY, geom geometry(Point, 0));");
    const std::string home = m_folder.File("home").GetString();
    ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
    const std::string services = home + "/.pg_service.conf";
    // The `team` service points at the cluster's socket folder with its database and superuser, so
    // naming the service is enough to connect.
    std::ofstream(services) << "[team]\nhost=" << cluster.Folder() << "\nport=" << cluster.Port()
                            << "\ndbname=" << CThrowawayPgCluster::kTestDatabase
                            << "\nuser=" << CThrowawayPgCluster::kSuperuser << "\n";
    HomeAt user(home);
    CMainFrame* frame = nullptr;
    CKolvoDoc* doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(Start("service.kwz", frame, doc));
    {
        DialogAnswerer answers;
        answers
            .Then([](CWnd& dialog) {
                // Only the service is given; the other fields are blanked so the connection comes
                // wholly from the service file.
                dialog.SetDlgItemText(IDC_DB_SERVICE, "team");
                for (int id : {IDC_DB_HOST, IDC_DB_PORT, IDC_DB_DATABASE, IDC_DB_USER})
                    dialog.SetDlgItemText(id, "");
                return DialogAnswerer::Press(dialog, IDOK);
            })
            .Then([](CWnd& dialog) { return DialogAnswerer::Press(dialog, IDCANCEL); });
        ModalRecorder boxes;
        Command(frame, ID_ADD_DATABASE_LAYER);
        // No box and the table list as the second dialog show that the service connected and was
        // remembered.
        ASSERT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text.GetString();
        ASSERT_EQ(answers.Dialogs().size(), 2u);
        ASSERT_EQ(answers.Dialogs()[1].caption, "Add Database Layer");
    }
    // Truncated and rewritten without `team`, so the remembered service no longer exists.
    std::ofstream(services, std::ios::trunc) << "[other]\nhost=" << cluster.Folder() << "\n";

    Offered first, again;
    DialogAnswerer answers;
    answers
        .Then([&](CWnd& dialog) {
            // Read before OK: the remembered service is offered with an empty host.
            first = Offered::Of(dialog);
            return DialogAnswerer::Press(dialog, IDOK);
        })
        .Then([&](CWnd& dialog) {
            again = Offered::Of(dialog);
            return DialogAnswerer::Press(dialog, IDCANCEL);
        });
    ModalRecorder boxes;
    Command(frame, ID_ADD_DATABASE_LAYER);
    EXPECT_EQ(first.service, "team");
    EXPECT_TRUE(first.host.IsEmpty());
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    // The missing service is told in a box just as a typed unknown service would be.
    EXPECT_NE(boxes.Boxes()[0].text.Find("service is not defined"), -1) << boxes.Boxes()[0].text.GetString();
    ASSERT_EQ(answers.Dialogs().size(), 2u);
    EXPECT_EQ(answers.Dialogs()[1].caption, "Database Connection");
    // The connection dialog asked again still shows the service as it was offered.
    EXPECT_EQ(again.service, "team");
}

// A workspace of a database layer whose server asks for a password, closed
// and opened again in the same session: the password typed for the layer
// opens it, without ~/.pgpass and without being asked.
TEST_F(ConnectionDialog, AWorkspaceOpenedAgainInTheSessionTakesThePasswordTypedForItsServer)
{
    CThrowawayPgCluster& cluster = CThrowawayPgCluster::ForTests();
    // One row, so the reopened layer must hold exactly one object.
    cluster.Psql("DROP TABLE IF EXISTS reached; CREATE TABLE reached (id serial PRIMARY KEY, geom geometry(Point, 0)); "
                 "INSERT INTO reached (geom) VALUES ('POINT(1 2)');");
    const std::string home = m_folder.File("home").GetString();
    ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
    HomeAt user(home);
    CMainFrame* frame = nullptr;
    CKolvoDoc* doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(Start("again.kwz", frame, doc));
    const std::string port = std::to_string(cluster.Port());
    {
        DialogAnswerer answers;
        answers
            .Then([&](CWnd& dialog) {
                // The service is cleared so only host, port, database and user decide the
                // connection.
                dialog.SetDlgItemText(IDC_DB_SERVICE, "");
                dialog.SetDlgItemText(IDC_DB_HOST, "127.0.0.1");
                dialog.SetDlgItemText(IDC_DB_PORT, port.c_str());
                dialog.SetDlgItemText(IDC_DB_DATABASE, CThrowawayPgCluster::kTestDatabase);
                dialog.SetDlgItemText(IDC_DB_USER, CThrowawayPgCluster::kSuperuser);
                dialog.SetDlgItemText(IDC_DB_PASSWORD, CThrowawayPgCluster::kTestPassword);
                return DialogAnswerer::Press(dialog, IDOK);
            })
            .Then([](CWnd& dialog) {
                auto* list = static_cast<CListBox*>(dialog.GetDlgItem(IDC_DB_TABLES));
                for (int i = 0; list && i < list->GetCount(); ++i) {
                    CString line;
                    list->GetText(i, line);
                    // The trailing space keeps a table whose name only starts with `reached` from
                    // matching.
                    if (line.Find("public.reached ") == 0) {
                        list->SetCurSel(i);
                        return DialogAnswerer::Press(dialog, IDOK);
                    }
                }
                // With no matching line the list is cancelled, and the layer count assertion below
                // fails.
                return DialogAnswerer::Press(dialog, IDCANCEL);
            });
        ModalRecorder boxes;
        Command(frame, ID_ADD_DATABASE_LAYER);
        ASSERT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text.GetString();
        // Two layers: the workspace's Track and the added `reached`.
        ASSERT_EQ(doc->GetMapModel()->GetLayerCount(), 2);
        Command(frame, ID_FILE_SAVE);
        ASSERT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text.GetString();
    }
    const std::string saved = FileText(m_folder.File("again.kwz"));
    EXPECT_NE(saved.find("reached"), std::string::npos);
    // The saved workspace names the table but does not contain the password.
    EXPECT_EQ(saved.find(CThrowawayPgCluster::kTestPassword), std::string::npos);
    {
        // No queued answers and IDNO for any box, so a prompt to save while closing is declined.
        ModalRecorder noSave({}, IDNO);
        m_app.CloseAllDocuments(FALSE);
        AfxTestProcessEvents();
    }
    ModalRecorder told;
    // Opening must neither ask for a password nor report a failure, which the empty `told` checks.
    m_app.OpenDocumentFile(m_folder.File("again.kwz"));
    AfxTestProcessEvents();
    EXPECT_TRUE(told.Boxes().empty()) << told.Boxes()[0].text.GetString();
    CKolvoDoc* reopened = apptest::ActiveDocument(frame);
    ASSERT_NE(reopened, nullptr);
    ASSERT_EQ(reopened->GetMapModel()->GetLayerCount(), 2);
    // The last layer is read again from the server's table, with the one row inserted above.
    EXPECT_EQ(reopened->GetMapModel()->GetLastLayer()->GetStore().GetKind(), LayerStoreKind::Table);
    EXPECT_EQ(reopened->GetMapModel()->GetLastLayer()->GetObjectCount(), 1);
}
