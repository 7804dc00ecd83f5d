// A team member's first use of the database commands of the running program,
// against the tests' real server: each way a connection goes wrong told in
// words of its own (never the library's) and asked again with what was
// typed, a service and ~/.pgpass of the user's home found; the list of
// tables naming each geometry column, each a layer of its own that the
// workspace opens again; a table added beside the layer
// it was copied from named apart; a new table's name the server would cut
// short, or a database without PostGIS, asked again; the layer an export
// copies chosen by the user; a rename in the Layer Control kept with the
// layer's table; an import into a layer file telling the rows it leaves out
// and never replacing a file of the map.
#include "app/KolvoDoc.h"
#include "app/MainFrm.h"
#include "core/MapField.h"
#include "core/SQLiteDatabase.h"
#include "core/SQLiteStatement.h"
#include "dialogs/LayerControlDlg.h"
#include "gps/recording/GpsRecordingJournal.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapModel.h"
#include "model/layers/MapObject.h"
#include "model/objects/MapNode.h"
#include "model/store/LayerStore.h"
#include "model/store/PgLayerStore.h"
#include "model/store/PgTableStore.h"
#include "platform/controls/CComboBox.h"
#include "model/store/PgConnection.h"
#include "platform/controls/CListBox.h"
#include "platform/testing/DialogAnswerer.h"
#include "platform/testing/ModalRecorder.h"
#include "platform/testing/RefusingPort.h"
#include "platform/tools/ThrowawayPgCluster.h"
#include "resources/resource.h"
#include "tests/app/database/ConnectionDialogAnswer.h"
#include "tests/app/database/HomeAt.h"
#include "tests/app/gps/GpsTestSupport.h"
#include "tests/app/shell/AppTestSupport.h"
#include "tests/dialogs/layers/LayerDialogsTestSupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {
class FirstConnection : public apptest::AppTest {
protected:
    void Start(const char* name, CMainFrame*& frame, CKolvoDoc*& doc)
    {
        const CString workspace = m_folder.File(name);
        ASSERT_NO_FATAL_FAILURE(gpstest::WriteTrackWorkspace(workspace));
        frame = StartWithWorkspace(workspace);
        ASSERT_NE(frame, nullptr);
        doc = apptest::ActiveDocument(frame);
        ASSERT_NE(doc, nullptr);
    }

    // The test cluster's database as its superuser, as the map's calls take it.
    static std::shared_ptr<CPgConnection> SuperuserConnection(CThrowawayPgCluster& cluster)
    {
        return std::shared_ptr<CPgConnection>(CPgConnection::Connect(
            PgConnectionSettings{"", cluster.Folder().c_str(), std::to_string(cluster.Port()).c_str(),
                                 CThrowawayPgCluster::kTestDatabase, CThrowawayPgCluster::kSuperuser, ""},
            "", 10, [] { return true; }));
    }

    testsupport::TempFolder m_folder{"firstconnection"};
};

CString ItemText(CWnd& dialog, int id)
{
    CString text;
    dialog.GetDlgItemText(id, text);
    return text;
}

std::vector<CString> ListedLines(CWnd& dialog)
{
    std::vector<CString> lines;
    auto* list = static_cast<CListBox*>(dialog.GetDlgItem(IDC_DB_TABLES));
    for (int i = 0; list && i < list->GetCount(); ++i) {
        CString line;
        list->GetText(i, line);
        lines.push_back(line);
    }
    return lines;
}

std::string FileBytes(const CString& path)
{
    std::ifstream in(path.GetString(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
}

TEST_F(FirstConnection, EachWayAConnectionFailsIsToldInItsOwnWordsAndAskedAgainWithWhatWasTyped)
{
    CThrowawayPgCluster& cluster = CThrowawayPgCluster::ForTests();
    cluster.Psql("postgres", "DROP DATABASE IF EXISTS plain; CREATE DATABASE plain;");
    cluster.Psql("DROP TABLE IF EXISTS firstsight; CREATE TABLE firstsight (id serial PRIMARY KEY, geom geometry(Point, 0));");
    // The user's own home: a service of the team's server, its password in ~/.pgpass.
    const std::string home = m_folder.File("home").GetString();
    ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
    const std::string port = std::to_string(cluster.Port());
    std::ofstream(home + "/.pg_service.conf") << "[team]\nhost=127.0.0.1\nport=" << port << "\ndbname="
                                              << CThrowawayPgCluster::kTestDatabase << "\nuser=postgres\n";
    std::ofstream(home + "/.pgpass") << "127.0.0.1:" << port << ":*:postgres:" << CThrowawayPgCluster::kTestPassword
                                     << "\n";
    ASSERT_EQ(chmod((home + "/.pgpass").c_str(), 0600), 0);
    HomeAt user(home);
    const RefusingPort nothingThere;
    ASSERT_NE(nothingThere.Port(), 0);

    enum { kPrefer = 0, kDisable = 1, kRequire = 3, kVerifyFull = 5 };
    struct Case {
        const char* name;
        std::string service, host, port, database, user, password;
        int sslMode;
        const char* says;   // nullptr: the list of tables comes
    } cases[] = {
        {"wrong password", "", "127.0.0.1", port, "kvtest", "postgres", "wrong", kPrefer, "user name or the password"},
        {"unknown user", "", "127.0.0.1", port, "kvtest", "nobody", "", kPrefer, "user name or the password"},
        {"no server on the port", "", "127.0.0.1", std::to_string(nothingThere.Port()), "kvtest", "postgres", "",
         kPrefer, "cannot be reached"},
        {"no such database", "", cluster.Folder(), port, "nosuch", "postgres", "", kPrefer, "database does not exist"},
        {"no PostGIS", "", cluster.Folder(), port, "plain", "postgres", "", kPrefer, "no PostGIS"},
        // The server runs and answers: only the mode chosen cannot be met.
        {"SSL required", "", "127.0.0.1", port, "kvtest", "postgres", "kvsecret", kRequire, "does not offer SSL"},
        {"certificate checked", "", "127.0.0.1", port, "kvtest", "postgres", "kvsecret", kVerifyFull,
         "does not offer SSL"},
        {"unknown service", "nosuch", "", "", "", "", "", kPrefer, "service is not defined"},
        {"SSL refused by the user", "", "127.0.0.1", port, "kvtest", "postgres", "kvsecret", kDisable, nullptr},
        {"service and ~/.pgpass", "team", "", "", "", "", "", kPrefer, nullptr},
    };
    CMainFrame* frame = nullptr;
    CKolvoDoc* doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(Start("first.kwz", frame, doc));
    for (const Case& c : cases) {
        CString hostAgain, databaseAgain, passwordAgain, sslAgain;
        std::vector<CString> lines;
        DialogAnswerer answers;
        answers
            .Then([&](CWnd& dialog) {
                dialog.SetDlgItemText(IDC_DB_SERVICE, c.service.c_str());
                dialog.SetDlgItemText(IDC_DB_HOST, c.host.c_str());
                dialog.SetDlgItemText(IDC_DB_PORT, c.port.c_str());
                dialog.SetDlgItemText(IDC_DB_DATABASE, c.database.c_str());
                dialog.SetDlgItemText(IDC_DB_USER, c.user.c_str());
                dialog.SetDlgItemText(IDC_DB_PASSWORD, c.password.c_str());
                static_cast<CComboBox*>(dialog.GetDlgItem(IDC_DB_SSLMODE))->SetCurSel(c.sslMode);
                return DialogAnswerer::Press(dialog, IDOK);
            })
            .Then([&](CWnd& dialog) {
                hostAgain = ItemText(dialog, IDC_DB_HOST);
                databaseAgain = ItemText(dialog, IDC_DB_DATABASE);
                passwordAgain = ItemText(dialog, IDC_DB_PASSWORD);
                sslAgain = ItemText(dialog, IDC_DB_SSLMODE);
                lines = ListedLines(dialog);
                return IDCANCEL;
            });
        ModalRecorder boxes;
        Command(frame, ID_ADD_DATABASE_LAYER);

        ASSERT_EQ(answers.Dialogs().size(), 2u) << c.name;
        if (!c.says) {
            EXPECT_TRUE(boxes.Boxes().empty()) << c.name << ": " << boxes.Boxes()[0].text.GetString();
            EXPECT_EQ(answers.Dialogs()[1].caption, "Add Database Layer") << c.name;
            EXPECT_NE(std::find(lines.begin(), lines.end(), CString("public.firstsight  (POINT, SRID 0, about 0 rows)")),
                      lines.end())
                << c.name;
            continue;
        }
        ASSERT_EQ(boxes.Boxes().size(), 1u) << c.name;
        const CString& told = boxes.Boxes()[0].text;
        EXPECT_NE(told.Find(c.says), -1) << c.name << ": " << told.GetString();
        // The library's and the server's own words stay out of it.
        for (const char* raw : {"FATAL", "SSL was required", "connection to server", "pg_hba", "libpq"})
            EXPECT_EQ(told.Find(raw), -1) << c.name << ": " << told.GetString();
        // Asked again to be mended, with everything as it was typed.
        EXPECT_EQ(answers.Dialogs()[1].caption, "Database Connection") << c.name;
        EXPECT_EQ(hostAgain, c.host.c_str()) << c.name;
        EXPECT_EQ(databaseAgain, c.database.c_str()) << c.name;
        EXPECT_EQ(passwordAgain, c.password.c_str()) << c.name;
        const char* const modes[] = {"prefer", "disable", "allow", "require", "verify-ca", "verify-full"};
        EXPECT_EQ(sslAgain, modes[c.sslMode]) << c.name;
    }
    EXPECT_EQ(doc->GetMapModel()->GetLayerCount(), 1);
}

// A table of two geometry columns listed once, by its first column, could
// open no other: each column is a line naming it, and opens that column.
TEST_F(FirstConnection, TheListNamesTablesAsTheyAreAndEachGeometryColumnOfThem)
{
    CThrowawayPgCluster& cluster = CThrowawayPgCluster::ForTests();
    cluster.Psql("DROP SCHEMA IF EXISTS \"Field Data\" CASCADE; CREATE SCHEMA \"Field Data\";"
                 "CREATE TABLE \"Field Data\".\"we\"\"ird; ta ble\" (id serial PRIMARY KEY, geom geometry(Point, 4326));"
                 "INSERT INTO \"Field Data\".\"we\"\"ird; ta ble\" (geom) VALUES ('SRID=4326;POINT(1 2)');"
                 "DROP TABLE IF EXISTS twogeom; CREATE TABLE twogeom (id serial PRIMARY KEY, "
                 "route geometry(LineString, 0), camp geometry(Point, 0));"
                 "INSERT INTO twogeom (route, camp) VALUES ('LINESTRING(0 0, 9 9)', 'POINT(4 5)');");
    CMainFrame* frame = nullptr;
    CKolvoDoc* doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(Start("list.kwz", frame, doc));
    const std::string host = cluster.Folder(), port = std::to_string(cluster.Port());

    // Each line, the layer's name (where the test names it), and the nodes it shows of the table's one row.
    struct Line {
        CString text, layer;
        size_t nodes;
    };
    const Line quoted{"Field Data.we\"ird; ta ble  (POINT, SRID 4326, about 1 row)", "", 1};
    const Line camp{"public.twogeom  (POINT in camp, SRID 0, about 1 row)", "twogeom_(camp)", 1};
    const Line route{"public.twogeom  (LINESTRING in route, SRID 0, about 1 row)", "twogeom_(route)", 0};
    CMapModel* map = doc->GetMapModel();
    for (const Line& want : {quoted, camp, route}) {
        std::vector<CString> lines;
        DialogAnswerer answers;
        answers.Then(ConnectionDialogAnswer(host, port)).Then([&](CWnd& dialog) {
            lines = ListedLines(dialog);
            const auto at = std::find(lines.begin(), lines.end(), want.text);
            if (at == lines.end())
                return IDCANCEL;
            static_cast<CListBox*>(dialog.GetDlgItem(IDC_DB_TABLES))->SetCurSel((int)(at - lines.begin()));
            return DialogAnswerer::Press(dialog, IDOK);
        });
        ModalRecorder boxes;
        const int before = map->GetLayerCount();
        Command(frame, ID_ADD_DATABASE_LAYER);

        EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const CString& l) { return l.Find("twogeom") >= 0; }), 2)
            << "a line for each geometry column";
        ASSERT_NE(std::find(lines.begin(), lines.end(), want.text), lines.end()) << want.text.GetString();
        EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text.GetString();
        ASSERT_EQ(map->GetLayerCount(), before + 1) << want.text.GetString();
        CMapLayer* layer = map->GetLastLayer();
        if (!want.layer.IsEmpty()) {
            EXPECT_EQ(layer->GetName(), want.layer);
        }
        EXPECT_EQ(layer->GetObjectCount(), 1) << want.text.GetString();
        EXPECT_EQ(gpstest::PointObjects(layer).size(), want.nodes) << want.text.GetString();
    }
}

// An import dropped the rows of no geometry unsaid, and one into the file of
// a layer of the map deleted that file under its open layer.
TEST_F(FirstConnection, AnImportTellsTheRowsItLeavesOutAndNeverReplacesALayerOfTheMap)
{
    CThrowawayPgCluster& cluster = CThrowawayPgCluster::ForTests();
    cluster.Psql("DROP TABLE IF EXISTS patchy; CREATE TABLE patchy (id serial PRIMARY KEY, geom geometry(Point, 0));"
                 "INSERT INTO patchy (geom) VALUES (NULL), ('POINT EMPTY'), ('POINT(5 6)');");
    CMainFrame* frame = nullptr;
    CKolvoDoc* doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(Start("import.kwz", frame, doc));
    const std::string host = cluster.Folder(), port = std::to_string(cluster.Port());
    const CString file = m_folder.File("patchy.klz");
    const auto choosePatchy = [](CWnd& dialog) {
        const std::vector<CString> lines = ListedLines(dialog);
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].Find("public.patchy ") == 0)
                static_cast<CListBox*>(dialog.GetDlgItem(IDC_DB_TABLES))->SetCurSel((int)i);
        return DialogAnswerer::Press(dialog, IDOK);
    };
    CMapModel* map = doc->GetMapModel();
    {
        DialogAnswerer answers;
        answers.Then(ConnectionDialogAnswer(host, port)).Then(choosePatchy).ThenFile(file);
        ModalRecorder boxes;
        Command(frame, ID_IMPORT_DATABASE_LAYER);
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        const CString told = boxes.Boxes()[0].text;
        EXPECT_NE(told.Find("2 rows"), -1) << told.GetString();
        EXPECT_NE(told.Find("id 1: no geometry"), -1) << told.GetString();
        EXPECT_NE(told.Find("id 2: an empty point"), -1) << told.GetString();
    }
    ASSERT_EQ(map->GetLayerCount(), 2);
    ASSERT_EQ(map->GetLastLayer()->GetObjectCount(), 1);
    ASSERT_TRUE(map->IsOpenInMap(file));
    const std::string bytes = FileBytes(file);

    // The same table again into the file of the layer just made: asked for another file.
    CString offeredAgain;
    DialogAnswerer answers;
    answers.Then(ConnectionDialogAnswer(host, port)).Then(choosePatchy).ThenFile(file).Then([&](CWnd&) {
        return IDCANCEL;
    });
    ModalRecorder boxes;
    Command(frame, ID_IMPORT_DATABASE_LAYER);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(boxes.Boxes()[0].text.Find("is a layer of this map"), -1) << boxes.Boxes()[0].text.GetString();
    EXPECT_EQ(answers.Dialogs().size(), 4u) << "the file is asked again";
    EXPECT_EQ(map->GetLayerCount(), 2);
    EXPECT_EQ(map->GetLastLayer()->GetObjectCount(), 1);
    EXPECT_TRUE(std::filesystem::exists(file.GetString()));
    EXPECT_EQ(FileBytes(file), bytes);

    // The map's own call refuses it as well, before the table is read, the file kept.
    CString error;
    auto connection = SuperuserConnection(cluster);
    EXPECT_FALSE(map->ImportTableToFile(connection, "public", "patchy", file, nullptr, error));
    EXPECT_NE(error.Find("is a layer of this map"), -1) << error.GetString();
    EXPECT_EQ(FileBytes(file), bytes);
}

// Layer > Export Layer To Database advises adding the table with Add Database
// Layer: done in the same map, the table came back under the name of the
// layer it was copied from, and the map could not be saved any more.
TEST_F(FirstConnection, ATableAddedBesideTheLayerItWasCopiedFromTakesANameOfItsOwn)
{
    CThrowawayPgCluster& cluster = CThrowawayPgCluster::ForTests();
    cluster.Psql("DROP TABLE IF EXISTS \"Track\";");
    CMainFrame* frame = nullptr;
    CKolvoDoc* doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(Start("same.kwz", frame, doc));
    const std::string host = cluster.Folder(), port = std::to_string(cluster.Port());
    CMapModel* map = doc->GetMapModel();
    {
        DialogAnswerer answers;
        answers.Then(ConnectionDialogAnswer(host, port));
        ModalRecorder boxes;
        Command(frame, ID_EXPORT_DATABASE_LAYER);
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        ASSERT_NE(boxes.Boxes()[0].text.Find("Add Database Layer"), -1) << boxes.Boxes()[0].text.GetString();
    }
    // The same table twice: each a layer of its own name.
    for (int round = 0; round < 2; ++round) {
        DialogAnswerer answers;
        answers.Then(ConnectionDialogAnswer(host, port)).Then([&](CWnd& dialog) {
            const std::vector<CString> lines = ListedLines(dialog);
            for (size_t i = 0; i < lines.size(); ++i)
                if (lines[i].Find("public.Track ") == 0)
                    static_cast<CListBox*>(dialog.GetDlgItem(IDC_DB_TABLES))->SetCurSel((int)i);
            return DialogAnswerer::Press(dialog, IDOK);
        });
        ModalRecorder boxes;
        Command(frame, ID_ADD_DATABASE_LAYER);
        EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text.GetString();
    }
    std::vector<std::string> names;
    for (int i = 0; i < map->GetLayerCount(); ++i)
        names.push_back(map->GetLayerAt(i)->GetName().GetString());
    EXPECT_EQ(names, (std::vector<std::string>{"Track", "Track_2", "Track_3"}));

    ModalRecorder boxes;
    Command(frame, ID_FILE_SAVE);
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text.GetString();
    CSQLiteDatabase workspace;
    ASSERT_EQ(workspace.Open(m_folder.File("same.kwz")), 0);
    EXPECT_EQ(workspace.QueryInt("select count(*) from _TableLayer where TableName = 'Track' and "
                                 "LayerName in ('Track_2', 'Track_3');"),
              2);
}

// The server cut a longer table name short without a word: the export told
// of a table that was not there, and the table opened without its fields.
TEST_F(FirstConnection, ANameTheServerWouldCutShortIsAskedAgainNeverCut)
{
    CThrowawayPgCluster& cluster = CThrowawayPgCluster::ForTests();
    cluster.Psql("DROP TABLE IF EXISTS survey_b, long_field;");
    CMainFrame* frame = nullptr;
    CKolvoDoc* doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(Start("long.kwz", frame, doc));
    const std::string host = cluster.Folder(), port = std::to_string(cluster.Port());
    CMapModel* map = doc->GetMapModel();
    CMapLayer* track = map->GetLayerAt(0);
    track->AddField(CMapField("Owner", FIELD_TYPE_STRING, 40));
    const CString longName = "Survey_of_the_northern_boundary_markers_along_the_river_2026_team_b";   // 67 bytes

    CString typedAgain;
    DialogAnswerer answers;
    answers
        .Then([&](CWnd& dialog) {
            dialog.SetDlgItemText(IDC_DB_TABLE_NAME, longName);
            return ConnectionDialogAnswer(host, port)(dialog);
        })
        .Then([&](CWnd& dialog) {
            typedAgain = ItemText(dialog, IDC_DB_TABLE_NAME);
            dialog.SetDlgItemText(IDC_DB_TABLE_NAME, "survey_b");
            return DialogAnswerer::Press(dialog, IDOK);
        });
    ModalRecorder boxes;
    Command(frame, ID_EXPORT_DATABASE_LAYER);
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_NE(boxes.Boxes()[0].text.Find("longer than the database server keeps (63 bytes)"), -1)
        << boxes.Boxes()[0].text.GetString();
    EXPECT_EQ(typedAgain, longName);
    EXPECT_NE(boxes.Boxes()[1].text.Find("public.survey_b."), -1) << boxes.Boxes()[1].text.GetString();
    EXPECT_EQ(cluster.Psql("SELECT count(*) FROM pg_tables WHERE tablename LIKE 'Survey_of%'"), "0");
    EXPECT_EQ(cluster.Psql("SELECT fields FROM kv_layer_settings WHERE table_name = 'survey_b'"), "3,40,4f776e6572");

    // A field's name the server would cut is refused too, nothing made.
    track->AddField(CMapField(CString('f', 70), FIELD_TYPE_INTEGER, 0));
    CString error;
    auto connection = SuperuserConnection(cluster);
    EXPECT_FALSE(map->ExportLayerToTable(track, *connection, "public", "long_field", nullptr, error));
    EXPECT_NE(error.Find("The field name ffff"), -1) << error.GetString();
    EXPECT_EQ(cluster.Psql("SELECT to_regclass('long_field') IS NULL"), "t");
}

// A rename in the Layer Control reaches the workspace at once, as the file of
// a file layer moves at once; a database layer's row of its table kept the
// old name, and the map closed unsaved opened without the layer (its row
// taken for a file's that is not there).
TEST_F(FirstConnection, ADatabaseLayerRenamedInTheLayerControlKeepsItsTableInTheWorkspace)
{
    CThrowawayPgCluster& cluster = CThrowawayPgCluster::ForTests();
    cluster.Psql("DROP TABLE IF EXISTS plots;");
    CMainFrame* frame = nullptr;
    CKolvoDoc* doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(Start("rename.kwz", frame, doc));
    CMapModel* map = doc->GetMapModel();
    CString error;
    auto connection = SuperuserConnection(cluster);
    ASSERT_NE(map->NewTableLayer(connection, "public", "plots", error), nullptr) << error.GetString();
    {
        ModalRecorder boxes;
        Command(frame, ID_FILE_SAVE);
        ASSERT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text.GetString();
    }
    const auto rows = [this](const char* table) {
        CSQLiteDatabase workspace;
        EXPECT_EQ(workspace.Open(m_folder.File("rename.kwz")), 0);
        CSQLiteStatement stmt;
        workspace.Prepare(CString("select group_concat(LayerName, ' ') from (select LayerName from ") + table +
                              " order by rowid);",
                          stmt);
        return stmt.Step() == SQLITE_ROW ? stmt.ColumnText(0) : CString("<none>");
    };
    ASSERT_EQ(rows("_TableLayer"), "plots");

    DialogAnswerer answers;
    answers
        .Then([](CWnd& dialog) {
            CString current;
            auto& control = dynamic_cast<CLayerControlDlg&>(dialog);
            control.GetGrid().GetRowText(control.GetGrid().GetCurrentRow(), current);
            EXPECT_EQ(current, "plots");
            layertest::Click(dialog, IDC_LAYER_RENAME);
            return layertest::ClickButton(dialog, IDOK);
        })
        .Then([](CWnd& rename) {
            layertest::TypeInto(rename, IDC_LAYER_NAME, "Boundary plots");
            return layertest::ClickButton(rename, IDOK);
        });
    ModalRecorder boxes;
    Command(frame, ID_LAYER_CONTROL);
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text.GetString();
    ASSERT_EQ(map->GetLastLayer()->GetName(), "Boundary_plots");
    // Not saved: both rows of the workspace name the layer anew.
    EXPECT_EQ(rows("_LayerProperty"), "Track Boundary_plots");
    EXPECT_EQ(rows("_TableLayer"), "Boundary_plots");

    // Closed unsaved and opened again: the layer is there, read from its table.
    {
        ModalRecorder noSave({}, IDNO);
        m_app.CloseAllDocuments(FALSE);
        AfxTestProcessEvents();
    }
    ModalRecorder told;
    m_app.OpenDocumentFile(m_folder.File("rename.kwz"));
    AfxTestProcessEvents();
    EXPECT_TRUE(told.Boxes().empty()) << told.Boxes()[0].text.GetString();
    CKolvoDoc* reopened = apptest::ActiveDocument(frame);
    ASSERT_NE(reopened, nullptr);
    ASSERT_EQ(reopened->GetMapModel()->GetLayerCount(), 2);
    EXPECT_EQ(reopened->GetMapModel()->GetLastLayer()->GetName(), "Boundary_plots");
    EXPECT_EQ(reopened->GetMapModel()->GetLastLayer()->GetStore().GetKind(), LayerStoreKind::Table);
}

// Export Layer To Database copied the editable layer without saying which:
// a table just added is not made editable, and its export copied another.
TEST_F(FirstConnection, AnExportOfAMapOfSeveralLayersAsksWhichLayerIsCopied)
{
    CThrowawayPgCluster& cluster = CThrowawayPgCluster::ForTests();
    cluster.Psql("DROP TABLE IF EXISTS wells, wells_copy; CREATE TABLE wells (gid serial PRIMARY KEY, name text, "
                 "geom geometry(Point, 0)); INSERT INTO wells (name, geom) VALUES ('north', 'POINT(1 2)');");
    CMainFrame* frame = nullptr;
    CKolvoDoc* doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(Start("several.kwz", frame, doc));
    const std::string host = cluster.Folder(), port = std::to_string(cluster.Port());
    {
        DialogAnswerer answers;
        answers.Then(ConnectionDialogAnswer(host, port)).Then([&](CWnd& dialog) {
            const std::vector<CString> lines = ListedLines(dialog);
            for (size_t i = 0; i < lines.size(); ++i)
                if (lines[i].Find("public.wells ") == 0)
                    static_cast<CListBox*>(dialog.GetDlgItem(IDC_DB_TABLES))->SetCurSel((int)i);
            return DialogAnswerer::Press(dialog, IDOK);
        });
        ModalRecorder boxes;
        Command(frame, ID_ADD_DATABASE_LAYER);
        ASSERT_EQ(doc->GetMapModel()->GetLayerCount(), 2);
    }

    CString offered, tableOffered;
    std::vector<CString> entries;
    DialogAnswerer answers;
    answers
        .Then([&](CWnd& dialog) {
            auto* list = static_cast<CComboBox*>(dialog.GetDlgItem(IDC_LAYER_CHOOSER));
            if (!list) {
                ADD_FAILURE() << "asked no layer but " << answers.Dialogs().back().caption.GetString();
                return IDCANCEL;
            }
            for (int i = 0; i < list->GetCount(); ++i) {
                CString entry;
                list->GetLBText(i, entry);
                entries.push_back(entry);
            }
            if (list->GetCurSel() >= 0)
                list->GetLBText(list->GetCurSel(), offered);
            list->SetCurSel(1);
            return DialogAnswerer::Press(dialog, IDOK);
        })
        .Then([&](CWnd& dialog) {
            tableOffered = ItemText(dialog, IDC_DB_TABLE_NAME);
            dialog.SetDlgItemText(IDC_DB_TABLE_NAME, "wells_copy");
            return ConnectionDialogAnswer(host, port)(dialog);
        });
    ModalRecorder boxes;
    Command(frame, ID_EXPORT_DATABASE_LAYER);
    ASSERT_EQ(answers.Dialogs().size(), 2u);
    EXPECT_EQ(entries, (std::vector<CString>{"Track", "wells"}));
    EXPECT_EQ(offered, "Track") << "the editable layer is offered";
    EXPECT_EQ(tableOffered, "wells");
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(boxes.Boxes()[0].text.Find("The layer wells was copied"), -1) << boxes.Boxes()[0].text.GetString();
    EXPECT_EQ(cluster.Psql("SELECT name || ' ' || ST_AsText(geom) FROM wells_copy"), "north POINT(1 2)");
}

// A copy into a database without PostGIS ended the command at the copy; the
// database is asked again, as Add Database Layer asks it.
TEST_F(FirstConnection, AnExportIntoADatabaseWithoutPostgisIsAskedAgain)
{
    CThrowawayPgCluster& cluster = CThrowawayPgCluster::ForTests();
    cluster.Psql("postgres", "DROP DATABASE IF EXISTS plain; CREATE DATABASE plain;");
    cluster.Psql("DROP TABLE IF EXISTS track_kept;");
    CMainFrame* frame = nullptr;
    CKolvoDoc* doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(Start("plain.kwz", frame, doc));
    const std::string host = cluster.Folder(), port = std::to_string(cluster.Port());
    CString databaseAgain, tableAgain;
    DialogAnswerer answers;
    answers
        .Then([&](CWnd& dialog) {
            ConnectionDialogAnswer(host, port)(dialog);
            dialog.SetDlgItemText(IDC_DB_DATABASE, "plain");
            dialog.SetDlgItemText(IDC_DB_TABLE_NAME, "track_kept");
            return DialogAnswerer::Press(dialog, IDOK);
        })
        .Then([&](CWnd& dialog) {
            databaseAgain = ItemText(dialog, IDC_DB_DATABASE);
            tableAgain = ItemText(dialog, IDC_DB_TABLE_NAME);
            dialog.SetDlgItemText(IDC_DB_DATABASE, CThrowawayPgCluster::kTestDatabase);
            return DialogAnswerer::Press(dialog, IDOK);
        });
    ModalRecorder boxes;
    Command(frame, ID_EXPORT_DATABASE_LAYER);
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_NE(boxes.Boxes()[0].text.Find("no PostGIS"), -1) << boxes.Boxes()[0].text.GetString();
    EXPECT_EQ(databaseAgain, "plain");
    EXPECT_EQ(tableAgain, "track_kept");
    EXPECT_NE(boxes.Boxes()[1].text.Find("public.track_kept"), -1) << boxes.Boxes()[1].text.GetString();
    EXPECT_EQ(cluster.Psql("SELECT to_regclass('track_kept') IS NOT NULL"), "t");
}

// A save with a server out of reach saved nothing, the map's layer files
// neither, while its message spoke of the database layers alone: a
// surveyor out of the server's reach could not save the field's work.
TEST_F(FirstConnection, AServerOutOfReachAtTheSaveHoldsBackOnlyItsOwnLayers)
{
    CThrowawayPgCluster& cluster = CThrowawayPgCluster::ForTests();
    cluster.Psql("DROP TABLE IF EXISTS faraway;");
    CMainFrame* frame = nullptr;
    CKolvoDoc* doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(Start("faraway.kwz", frame, doc));
    CMapModel* map = doc->GetMapModel();
    CString error;
    auto connection = SuperuserConnection(cluster);
    CMapLayer* table = map->NewTableLayer(connection, "public", "faraway", error);
    ASSERT_NE(table, nullptr) << error.GetString();
    {
        ModalRecorder boxes;
        Command(frame, ID_FILE_SAVE);
        ASSERT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text.GetString();
    }
    CMapLayer* track = map->GetLayerAt(0);
    const auto stored = [&track]() {
        CSQLiteDatabase file;
        EXPECT_EQ(file.Open(track->GetFilePath()), 0);
        return file.QueryInt("select count(*) from _MapGeoData;");
    };
    ASSERT_EQ(stored(), 0);
    for (CMapLayer* layer : {track, table}) {
        auto* node = new CMapNode;
        node->SetPosition(10, 20);
        layer->AddObject(node, TRUE);
        node->SaveChanges();
    }
    doc->GetMapWnd()->SetModified(1);

    cluster.Stop();
    ModalRecorder boxes;
    Command(frame, ID_FILE_SAVE);
    cluster.Start();
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(boxes.Boxes()[0].text.Find("database layers were not saved"), -1) << boxes.Boxes()[0].text.GetString();
    EXPECT_NE(boxes.Boxes()[0].text.Find("Nothing of them is lost"), -1) << boxes.Boxes()[0].text.GetString();
    EXPECT_EQ(stored(), 1) << "the layer file's node was not saved";
    EXPECT_EQ(cluster.Psql("SELECT count(*) FROM faraway"), "0");
    EXPECT_TRUE(table->GetStore().HasChanges(*table->GetDatabase())) << "the table's node was let go";
    // Not saved whole: the map is not taken for saved, nor closed as if it were.
    EXPECT_TRUE(doc->GetMapWnd()->IsModified());

    // The server back: the next save writes the table's node.
    boxes.Clear();
    Command(frame, ID_FILE_SAVE);
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text.GetString();
    EXPECT_EQ(cluster.Psql("SELECT count(*) FROM faraway"), "1");
    EXPECT_FALSE(table->GetStore().HasChanges(*table->GetDatabase()));
}

// A workspace kept the table alone, and the layers of two geometry columns
// of one table both came back as its first: each column is kept and opens
// again, and a workspace written before keeps opening the first.
TEST_F(FirstConnection, AWorkspaceOpensEachGeometryColumnOfATableAgain)
{
    CThrowawayPgCluster& cluster = CThrowawayPgCluster::ForTests();
    cluster.Psql("DROP TABLE IF EXISTS pair; CREATE TABLE pair (id serial PRIMARY KEY, "
                 "route geometry(LineString, 0), camp geometry(Point, 0));"
                 "INSERT INTO pair (route, camp) VALUES ('LINESTRING(0 0, 9 9)', 'POINT(4 5)');");
    CMainFrame* frame = nullptr;
    CKolvoDoc* doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(Start("columns.kwz", frame, doc));
    auto connection = SuperuserConnection(cluster);
    for (const char* column : {"route", "camp"}) {
        CString error, notes;
        ASSERT_NE(doc->GetMapModel()->OpenTableLayer(connection, "public", "pair", nullptr, error, notes, nullptr,
                                                     column),
                  nullptr)
            << error.GetString();
    }
    const CString path = m_folder.File("columns.kwz");
    const auto save = [&] {
        ModalRecorder boxes;
        Command(frame, ID_FILE_SAVE);
        EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text.GetString();
    };
    const auto kept = [&path] {
        CSQLiteDatabase workspace;
        EXPECT_EQ(workspace.Open(path), 0);
        CSQLiteStatement stmt;
        workspace.Prepare("select group_concat(LayerName || ':' || GeometryColumn, ' ') from "
                          "(select * from _TableLayer order by rowid);",
                          stmt);
        return stmt.Step() == SQLITE_ROW ? stmt.ColumnText(0) : CString("<none>");
    };
    const auto reopen = [&] {
        {
            ModalRecorder noSave({}, IDNO);
            m_app.CloseAllDocuments(FALSE);
            AfxTestProcessEvents();
        }
        ModalRecorder told;
        m_app.OpenDocumentFile(path);
        AfxTestProcessEvents();
        EXPECT_TRUE(told.Boxes().empty()) << told.Boxes()[0].text.GetString();
        doc = apptest::ActiveDocument(frame);
        std::vector<CString> shown;
        for (int i = 0; doc && i < doc->GetMapModel()->GetLayerCount(); ++i)
            if (const CPgTableStore* store = TableOfStore(doc->GetMapModel()->GetLayerAt(i)->GetStore()))
                shown.push_back(doc->GetMapModel()->GetLayerAt(i)->GetName() + ":" + store->GetGeometryColumnName());
        return shown;
    };
    save();
    EXPECT_EQ(kept(), "pair_(route):route pair_(camp):camp");
    EXPECT_EQ(reopen(), (std::vector<CString>{"pair_(route):route", "pair_(camp):camp"}));
    // Each records into a journal of its own; the first column's keeps the table's name.
    ASSERT_NE(doc, nullptr);
    const CString routeJournal = CGpsRecordingJournal::LayerFileOf(*doc->GetMapModel()->GetLayerAt(1));
    const CString campJournal = CGpsRecordingJournal::LayerFileOf(*doc->GetMapModel()->GetLayerAt(2));
    EXPECT_NE(routeJournal, campJournal);
    EXPECT_NE(routeJournal.Find(".table-public.pair.route-"), -1) << routeJournal.GetString();
    EXPECT_NE(campJournal.Find(".table-public.pair-"), -1) << campJournal.GetString();

    // A workspace of before: its table's rows name no column.
    {
        CSQLiteDatabase workspace;
        ASSERT_EQ(workspace.Open(path), 0);
        workspace.ExecuteChecked("create table older as select LayerName, Service, Host, Port, DatabaseName, UserName, "
                                 "SslMode, SchemaName, TableName from _TableLayer order by rowid;");
        workspace.ExecuteChecked("drop table _TableLayer;");
        workspace.ExecuteChecked("alter table older rename to _TableLayer;");
    }
    EXPECT_EQ(reopen(), (std::vector<CString>{"pair_(route):camp", "pair_(camp):camp"}));
    // Written again, the rows name the column each opened.
    save();
    EXPECT_EQ(kept(), "pair_(route):camp pair_(camp):camp");
}
