// The running program waiting for database servers: a server that never
// answers (a socket that takes connections and stays silent) or one that
// refuses. The wait shows in the program's progress window, whose Cancel,
// pressed through the window hooks, gives the wait up at once; a workspace's
// layers on such a server stay listed and unopened, told in one message, the
// server tried once for all of them, and the rest of the map opens and saves.
// A cancelled read leaves the other layers of its server following and
// saving. A cancelled Export To Database leaves no table behind.
#include "app/KolvoDoc.h"
#include "app/MainFrm.h"
#include "core/SQLiteDatabase.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapModel.h"
#include "model/layers/MapObject.h"
#include "model/objects/MapNode.h"
#include "model/store/PgConnection.h"
#include "model/store/PgLayerStore.h"
#include "model/store/PgTableStore.h"
#include "platform/testing/DialogAnswerer.h"
#include "platform/testing/GpsdPeer.h"
#include "platform/testing/ModalRecorder.h"
#include "platform/testing/SilentListener.h"
#include "resources/resource.h"
#include "tests/app/database/ConnectionDialogAnswer.h"
#include "tests/app/gps/GpsTestSupport.h"
#include "tests/app/shell/AppTestSupport.h"
#include "tests/dialogs/database/ProgressWatch.h"
#include "tests/model/store/PgSocketSettings.h"
#include "tests/model/store/HeldServer.h"
#include "platform/tools/ThrowawayPgCluster.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>


namespace {
struct TableRow {
    const char* layer;
    std::string host, port;
};

// Lists each row's table (of the same name) as a database layer of the workspace.
void AddTableLayers(const CString& workspace, const std::vector<TableRow>& rows)
{
    CSQLiteDatabase db;
    ASSERT_EQ(db.Open(workspace), 0);
    db.ExecuteChecked("create table _TableLayer(LayerName VARCHAR(255), Service TEXT, Host TEXT, Port TEXT, "
                      "DatabaseName TEXT, UserName TEXT, SslMode TEXT, SchemaName TEXT, TableName TEXT);");
    for (const TableRow& row : rows) {
        CString sql;
        sql.Format("insert into _LayerProperty values('%s', NULL, NULL, 0, 1, 0, 1, 1, '');", row.layer);
        db.ExecuteChecked(sql);
        sql.Format("insert into _TableLayer values('%s', '', '%s', '%s', '%s', '%s', '', 'public', '%s');", row.layer,
                   row.host.c_str(), row.port.c_str(), CThrowawayPgCluster::kTestDatabase, CThrowawayPgCluster::kSuperuser,
                   row.layer);
        db.ExecuteChecked(sql);
    }
}

std::vector<std::string> LayerNames(CMapModel* map)
{
    std::vector<std::string> names;
    for (int i = 0; i < map->GetLayerCount(); ++i)
        names.push_back(map->GetLayerAt(i)->GetName().GetString());
    return names;
}

int TableRows(const CString& workspace)
{
    CSQLiteDatabase db;
    db.Open(workspace);
    return db.QueryInt("select count(*) from _TableLayer;");
}

class ServerWait : public apptest::AppTest {
protected:
    // The program started with `workspace` opened.
    void Open(const CString& workspace, CMainFrame*& frame, CKolvoDoc*& doc)
    {
        frame = StartWithWorkspace(workspace);
        ASSERT_NE(frame, nullptr);
        doc = apptest::ActiveDocument(frame);
        ASSERT_NE(doc, nullptr);
    }

    // The program started with `workspace`, whose opening told one message: `told`.
    void OpenTold(const CString& workspace, CKolvoDoc*& doc, CString& told)
    {
        ModalRecorder boxes;
        CMainFrame* frame = nullptr;
        ASSERT_NO_FATAL_FAILURE(Open(workspace, frame, doc));
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        told = boxes.Boxes()[0].text;
    }

    testsupport::TempFolder m_folder{"serverwait"};
};
}

TEST_F(ServerWait, ACancelledWaitGivesUpThatServerOnceAndTheRestOfTheMapOpens)
{
    CThrowawayPgCluster& cluster = CThrowawayPgCluster::ForTests();
    cluster.Psql("DROP TABLE IF EXISTS plots; CREATE TABLE plots(gid serial PRIMARY KEY, geom geometry(Point)); "
                 "INSERT INTO plots(geom) VALUES ('POINT(1 2)');");
    SilentListener silent;
    ASSERT_NE(silent.Port(), 0);
    const CString workspace = m_folder.File("team.kwz");
    ASSERT_NO_FATAL_FAILURE(gpstest::WriteTrackWorkspace(workspace));
    const std::string silentPort = std::to_string(silent.Port());
    ASSERT_NO_FATAL_FAILURE(AddTableLayers(workspace, {{"north", "127.0.0.1", silentPort},
                                                       {"plots", cluster.Folder(), std::to_string(cluster.Port())},
                                                       {"south", "127.0.0.1", silentPort}}));

    ProgressWatch watch("Connecting to " + std::string(CThrowawayPgCluster::kSuperuser) + "@127.0.0.1");
    ModalRecorder boxes;
    CMainFrame* frame = nullptr;
    CKolvoDoc* doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(Open(workspace, frame, doc));

    // One wait for the silent server, cancelled; none for its second layer.
    EXPECT_EQ(watch.Shown("Connecting to postgres@127.0.0.1").size(), 1u);
    EXPECT_EQ(silent.Arrived(), 1);
    EXPECT_EQ(watch.Shown("Reading public.plots").size(), 1u);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    const CString told = boxes.Boxes()[0].text;
    EXPECT_NE(told.Find("The database layers north, south on postgres@127.0.0.1:" + CString(silentPort.c_str())), -1)
        << told.GetString();
    EXPECT_NE(told.Find("was cancelled"), -1) << told.GetString();
    EXPECT_EQ(told.Find("layer plots"), -1) << told.GetString();

    CMapModel* map = doc->GetMapModel();
    EXPECT_EQ(LayerNames(map), (std::vector<std::string>{"Track", "plots"}));
    EXPECT_EQ(map->GetLayerAt(1)->GetObjectCount(), 1);
    // The map saves, its unopened layers still listed.
    ASSERT_TRUE(map->SaveMapDatabase());
    EXPECT_EQ(TableRows(workspace), 3);
}

TEST_F(ServerWait, ATableAnotherSessionHoldsIsGivenUpAtCancelAndTheMapOpens)
{
    CThrowawayPgCluster& cluster = CThrowawayPgCluster::ForTests();
    cluster.Psql("DROP TABLE IF EXISTS plots; CREATE TABLE plots(gid serial PRIMARY KEY, geom geometry(Point)); "
                 "INSERT INTO plots(geom) VALUES ('POINT(1 2)');");
    // Another session holds the table: reading it would wait for as long.
    auto holder = CPgConnection::Connect(PgSocketSettings(), CString(), 10, nullptr);
    holder->Begin();
    holder->Exec("LOCK TABLE plots IN ACCESS EXCLUSIVE MODE");
    const CString workspace = m_folder.File("held.kwz");
    ASSERT_NO_FATAL_FAILURE(gpstest::WriteTrackWorkspace(workspace));
    ASSERT_NO_FATAL_FAILURE(
        AddTableLayers(workspace, {{"plots", cluster.Folder(), std::to_string(cluster.Port())}}));

    ProgressWatch watch("Reading public.plots");
    CKolvoDoc* doc = nullptr;
    CString told;
    ASSERT_NO_FATAL_FAILURE(OpenTold(workspace, doc, told));
    EXPECT_NE(told.Find("The database layer plots (table public.plots on"), -1) << told.GetString();
    EXPECT_NE(told.Find("cancelled"), -1) << told.GetString();
    EXPECT_EQ(LayerNames(doc->GetMapModel()), (std::vector<std::string>{"Track"}));
    holder->Rollback();
}

// Two layers of one server share its connection; the second's table is held
// by another session and its reading cancelled, which closes the connection.
// The first layer goes on: another editor's save appears in it, unasked, and
// its own change is saved.
TEST_F(ServerWait, ACancelledReadLeavesTheOtherLayerOfItsServerFollowingAndSaving)
{
    CThrowawayPgCluster& cluster = CThrowawayPgCluster::ForTests();
    auto maker = CPgConnection::Connect(PgSocketSettings(), CString(), 10, nullptr);
    for (const char* table : {"kept_first", "held_second"})
        CreateLayerTable(*maker, "public", table, 0, TableLayerSettings());
    auto holder = CPgConnection::Connect(PgSocketSettings(), CString(), 10, nullptr);
    holder->Begin();
    holder->Exec("LOCK TABLE held_second IN ACCESS EXCLUSIVE MODE");
    const CString workspace = m_folder.File("shared.kwz");
    ASSERT_NO_FATAL_FAILURE(gpstest::WriteTrackWorkspace(workspace));
    const std::string port = std::to_string(cluster.Port());
    ASSERT_NO_FATAL_FAILURE(
        AddTableLayers(workspace, {{"kept_first", cluster.Folder(), port}, {"held_second", cluster.Folder(), port}}));

    ProgressWatch watch("Reading public.held_second");
    ModalRecorder boxes;
    CMainFrame* frame = nullptr;
    CKolvoDoc* doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(Open(workspace, frame, doc));
    holder->Rollback();
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(boxes.Boxes()[0].text.Find("The database layer held_second"), -1) << boxes.Boxes()[0].text.GetString();
    CMapModel* map = doc->GetMapModel();
    ASSERT_EQ(LayerNames(map), (std::vector<std::string>{"Track", "kept_first"}));
    CMapLayer* layer = map->GetLayerAt(1);
    CPgConnection& shared = TableOfStore(layer->GetStore())->GetConnection();

    CMapModel other;
    CString error, notes;
    CMapLayer* theirs = other.OpenTableLayer(
        std::shared_ptr<CPgConnection>(CPgConnection::Connect(PgSocketSettings(), CString(), 10, nullptr)), "public",
        "kept_first", nullptr, error, notes);
    ASSERT_NE(theirs, nullptr) << error.GetString();
    auto* node = new CMapNode;
    node->SetPosition(3, 4);
    theirs->AddObject(node, TRUE);
    ASSERT_TRUE(other.SaveTableLayers());
    // Read at the look for others' saves, whether it opens the connection
    // again or the connection was opened before the save and is notified.
    int read = 0;
    do
        read += map->PollTableLayers();
    while (!shared.IsOpen() && shared.IsUsable());
    read += PollUntilRead(*map, shared);
    EXPECT_EQ(read, 1);
    EXPECT_EQ(layer->GetObjectCount(), 1);
    EXPECT_TRUE(map->TakeTableServerLoss().IsEmpty());

    auto* mine = new CMapNode;
    mine->SetPosition(5, 6);
    layer->AddObject(mine, TRUE);
    ASSERT_TRUE(map->SaveTableLayers());
    EXPECT_EQ(cluster.Psql("SELECT count(*) FROM kept_first"), "2");
}

TEST_F(ServerWait, AServerThatRefusesIsTriedOnceForAllItsLayers)
{
    const std::string port = std::to_string(GpsdPeer::FreePort());
    const CString workspace = m_folder.File("refused.kwz");
    ASSERT_NO_FATAL_FAILURE(gpstest::WriteTrackWorkspace(workspace));
    ASSERT_NO_FATAL_FAILURE(AddTableLayers(workspace, {{"north", "127.0.0.1", port}, {"south", "127.0.0.1", port}}));

    ProgressWatch watch;
    ModalRecorder boxes;
    CMainFrame* frame = nullptr;
    CKolvoDoc* doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(Open(workspace, frame, doc));

    EXPECT_EQ(watch.Shown("Connecting to").size(), 1u);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    const CString told = boxes.Boxes()[0].text;
    EXPECT_NE(told.Find("The database layers north, south on"), -1) << told.GetString();
    EXPECT_NE(told.Find("cannot be reached"), -1) << told.GetString();
    EXPECT_EQ(LayerNames(doc->GetMapModel()), (std::vector<std::string>{"Track"}));
}

// A server that wants a password the workspace does not keep answered: the
// message says how to open the layer rather than to wait for the server.
TEST_F(ServerWait, AServerThatWantsAPasswordSaysHowToOpenTheLayer)
{
    CThrowawayPgCluster& cluster = CThrowawayPgCluster::ForTests();
    const CString workspace = m_folder.File("password.kwz");
    ASSERT_NO_FATAL_FAILURE(gpstest::WriteTrackWorkspace(workspace));
    ASSERT_NO_FATAL_FAILURE(AddTableLayers(workspace, {{"guarded", "127.0.0.1", std::to_string(cluster.Port())}}));

    CKolvoDoc* doc = nullptr;
    CString told;
    ASSERT_NO_FATAL_FAILURE(OpenTold(workspace, doc, told));
    EXPECT_NE(told.Find("The database layer guarded on"), -1) << told.GetString();
    EXPECT_NE(told.Find("user name or the password"), -1) << told.GetString();
    EXPECT_NE(told.Find("~/.pgpass"), -1) << told.GetString();
    EXPECT_EQ(told.Find("reachable"), -1) << told.GetString();
    EXPECT_EQ(LayerNames(doc->GetMapModel()), (std::vector<std::string>{"Track"}));
}

TEST_F(ServerWait, CancellingAddDatabaseLayerOnASilentServerAddsNothingAndTellsNothing)
{
    const CString workspace = m_folder.File("add.kwz");
    ASSERT_NO_FATAL_FAILURE(gpstest::WriteTrackWorkspace(workspace));
    CMainFrame* frame = nullptr;
    CKolvoDoc* doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(Open(workspace, frame, doc));

    SilentListener silent;
    const std::string port = std::to_string(silent.Port());
    DialogAnswerer answers;
    answers.Then(ConnectionDialogAnswer("127.0.0.1", port));
    ProgressWatch watch("Connecting to");
    ModalRecorder boxes;
    Command(frame, ID_ADD_DATABASE_LAYER);

    EXPECT_EQ(watch.Shown("Connecting to").size(), 1u);
    EXPECT_EQ(silent.Arrived(), 1);
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text.GetString();
    EXPECT_EQ(answers.Dialogs().size(), 1u) << "no table list after a Cancel";
    EXPECT_EQ(LayerNames(doc->GetMapModel()), (std::vector<std::string>{"Track"}));
}

TEST_F(ServerWait, AnExportCancelledHalfWayLeavesNoTableOnTheServer)
{
    CThrowawayPgCluster& cluster = CThrowawayPgCluster::ForTests();
    cluster.Psql("DROP TABLE IF EXISTS \"Track\";");
    const CString workspace = m_folder.File("export.kwz");
    ASSERT_NO_FATAL_FAILURE(gpstest::WriteTrackWorkspace(workspace));
    CMainFrame* frame = nullptr;
    CKolvoDoc* doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(Open(workspace, frame, doc));
    // More nodes than the copy sends at once: the bar moves, and Cancel
    // comes when part of them is in the new table.
    CMapLayer* track = doc->GetMapModel()->GetLayerAt(0);
    for (int i = 0; i < 5000; ++i) {
        auto* node = new CMapNode;
        node->SetPosition(1000.5 + i, 2000.25);
        track->AddObject(node, TRUE);
        node->SaveChanges();
    }

    DialogAnswerer answers;
    answers.Then(ConnectionDialogAnswer(cluster.Folder(), std::to_string(cluster.Port())));
    ProgressWatch watch("Export [8");   // 4096 of 5000 copied
    ModalRecorder boxes;
    Command(frame, ID_EXPORT_DATABASE_LAYER);

    ASSERT_EQ(watch.Shown("Export [8").size(), 1u);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(boxes.Boxes()[0].text.Find("cancelled"), -1) << boxes.Boxes()[0].text.GetString();
    EXPECT_EQ(cluster.Psql("SELECT to_regclass('public.\"Track\"') IS NULL;"), "t");
    // The layer is as it was.
    EXPECT_EQ(LayerNames(doc->GetMapModel()), (std::vector<std::string>{"Track"}));
    EXPECT_EQ(track->GetObjectCount(), 5000);
}
