// Saving a map's database layers while their server makes the save wait: a
// row another session holds, or a server that stopped answering. The save
// waits under the program's progress window; its Cancel, pressed through the
// window hooks, rolls the whole transaction back (checked through a second
// connection), keeps every change of the map for the next save and tells it
// once; that next save writes everything. A conflict met while waiting is put
// to the user only once the progress window is down.
#include "app/KolvoDoc.h"
#include "app/MainFrm.h"
#include "core/SQLiteException.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapModel.h"
#include "model/objects/MapNode.h"
#include "model/store/LayerStore.h"
#include "model/store/PgConnection.h"
#include "model/store/PgLayerStore.h"
#include "model/store/PgTableStore.h"
#include "platform/testing/DialogAnswerer.h"
#include "platform/testing/ModalRecorder.h"
#include "platform/tools/ThrowawayPgCluster.h"
#include "tests/app/gps/GpsTestSupport.h"
#include "tests/app/shell/AppTestSupport.h"
#include "tests/dialogs/database/ProgressWatch.h"
#include "tests/model/store/HeldServer.h"
#include "tests/model/store/PgSocketSettings.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string Psql(const std::string& sql)
{
    return CThrowawayPgCluster::ForTests().Psql(sql);
}

std::shared_ptr<CPgConnection> Connect()
{
    return std::shared_ptr<CPgConnection>(CPgConnection::Connect(PgSocketSettings(), CString(), 10, nullptr));
}

// The rows of table `name` as "id x y version|..." in id order.
std::string TableRows(const char* name)
{
    return Psql(std::string("SELECT string_agg(id || ' ' || ST_X(geom) || ' ' || ST_Y(geom) || ' ' || row_version, "
                            "'|' ORDER BY id) FROM ") +
                name);
}

class SaveWait : public apptest::AppTest {
protected:
    // The program started with a map of one file layer, to which the tables
    // are added.
    void Start()
    {
        const CString workspace = m_folder.File("team.kwz");
        ASSERT_NO_FATAL_FAILURE(gpstest::WriteTrackWorkspace(workspace));
        frame = StartWithWorkspace(workspace);
        ASSERT_NE(frame, nullptr);
        CKolvoDoc* doc = apptest::ActiveDocument(frame);
        ASSERT_NE(doc, nullptr);
        map = doc->GetMapModel();
        connection = Connect();
    }

    // A new table `name` of nodes at `positions`, saved, on top of the map.
    CMapLayer* AddTable(const char* name, const std::vector<std::pair<double, double>>& positions)
    {
        Psql(std::string("DROP TABLE IF EXISTS ") + name + ";");
        CString error;
        CMapLayer* layer = map->NewTableLayer(connection, "public", name, error);
        EXPECT_NE(layer, nullptr) << error.GetString();
        if (!layer)
            return nullptr;
        for (const auto& [x, y] : positions) {
            auto* node = new CMapNode;
            node->SetPosition(x, y);
            layer->AddObject(node, TRUE);
            node->SaveChanges();
        }
        EXPECT_TRUE(map->SaveTableLayers());
        return layer;
    }

    // Every node of `layer` moved by (dx, dy) in the map, not saved.
    static void MoveAll(CMapLayer* layer, double dx, double dy)
    {
        for (CMapObject* object : gpstest::PointObjects(layer)) {
            auto* node = static_cast<CMapNode*>(object);
            node->SetPosition(node->GetPosition().x + dx, node->GetPosition().y + dy);
            node->SetGeometryModified();
            node->SetBoundaryModified();
            node->SaveChanges();
        }
    }

    static std::vector<double> Xs(CMapLayer* layer)
    {
        std::vector<double> xs;
        for (CMapObject* object : gpstest::PointObjects(layer))
            xs.push_back(static_cast<CMapNode*>(object)->GetPosition().x);
        std::sort(xs.begin(), xs.end());
        return xs;
    }

    static bool HasChanges(CMapLayer* layer) { return layer->GetStore().HasChanges(*layer->GetDatabase()); }

    testsupport::TempFolder m_folder{"savewait"};
    CMainFrame* frame = nullptr;
    CMapModel* map = nullptr;
    std::shared_ptr<CPgConnection> connection;
};
}

TEST_F(SaveWait, ASaveHeldByAnotherSessionsRowLockIsCancelledWholeAndSavesOnceTheLockIsGone)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    CMapLayer* north = AddTable("north", {{100, 200}, {110, 210}});
    CMapLayer* south = AddTable("south", {{300, 400}, {310, 410}});
    ASSERT_TRUE(north && south);
    const std::string northBefore = TableRows("north"), southBefore = TableRows("south");
    MoveAll(north, 5, 0);
    MoveAll(south, 5, 0);
    // Another session holds the later row of south: its update waits for it.
    auto holder = Connect();
    holder->Begin();
    holder->Exec("SELECT 1 FROM south WHERE id = (SELECT max(id) FROM south) FOR UPDATE");

    ModalRecorder boxes;
    {
        ProgressWatch watch("Saving public.south on ");
        Command(frame, ID_FILE_SAVE);
        EXPECT_FALSE(watch.Shown("Saving public.south on ").empty());
        EXPECT_FALSE(watch.AnyOpen()) << "the progress window stays up";
    }
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    const CString told = boxes.Boxes()[0].text;
    EXPECT_NE(told.Find("was cancelled: nothing of it was written, and every change is kept"), -1) << told.GetString();
    EXPECT_NE(told.Find("north"), -1) << told.GetString();
    EXPECT_NE(told.Find("south"), -1) << told.GetString();
    // Nothing of either layer on the server; the map as the user left it.
    EXPECT_EQ(TableRows("north"), northBefore);
    EXPECT_EQ(TableRows("south"), southBefore);
    EXPECT_EQ(Xs(north), (std::vector<double>{105, 115}));
    EXPECT_EQ(Xs(south), (std::vector<double>{305, 315}));
    EXPECT_TRUE(HasChanges(north));
    EXPECT_TRUE(HasChanges(south));

    holder->Rollback();
    boxes.Clear();
    Command(frame, ID_FILE_SAVE);
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text.GetString();
    EXPECT_EQ(Psql("SELECT string_agg(ST_X(geom) || ' ' || row_version, '|' ORDER BY id) FROM north"), "105 2|115 2");
    EXPECT_EQ(Psql("SELECT string_agg(ST_X(geom) || ' ' || row_version, '|' ORDER BY id) FROM south"), "305 2|315 2");
    EXPECT_FALSE(HasChanges(north));
    EXPECT_FALSE(HasChanges(south));
}

TEST_F(SaveWait, ASaveToAServerThatStoppedAnsweringIsCancelledAndSavesOnceItAnswers)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    CMapLayer* quiet = AddTable("quiet", {{100, 200}});
    ASSERT_NE(quiet, nullptr);
    const std::string before = TableRows("quiet");
    MoveAll(quiet, 0, 7);

    ModalRecorder boxes;
    {
        StoppedBackend hung(connection->GetBackendPid());
        ASSERT_TRUE(hung.Stopped());
        ProgressWatch watch("Saving public.quiet on ");
        Command(frame, ID_FILE_SAVE);
        EXPECT_FALSE(watch.Shown("Saving public.quiet on ").empty());
    }
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(boxes.Boxes()[0].text.Find("quiet was cancelled"), -1) << boxes.Boxes()[0].text.GetString();
    EXPECT_EQ(TableRows("quiet"), before);
    EXPECT_TRUE(HasChanges(quiet));

    boxes.Clear();
    Command(frame, ID_FILE_SAVE);
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text.GetString();
    EXPECT_EQ(Psql("SELECT ST_Y(geom) || ' ' || row_version FROM quiet"), "207 2");
}

TEST_F(SaveWait, AConflictMetWhileWaitingIsAskedWithTheProgressWindowDownAndKeepTheirsReadsTheRowAgain)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    CMapLayer* shared = AddTable("shared", {{100, 200}});
    ASSERT_NE(shared, nullptr);
    MoveAll(shared, 9, 0);
    // Another editor's save under way: the row is held until it commits,
    // which it does once this save waits for it.
    auto other = Connect();
    other->Begin();
    other->Exec("UPDATE shared SET row_version = row_version + 1, edited_by = 'anna'");
    bool committed = false;
    ProgressWatch watch("Saving public.shared on ", [&](HWND) {
        if (!std::exchange(committed, true))
            other->Commit();
    });
    bool windowUp = true;
    DialogAnswerer answers;
    answers.Then([&](CWnd& dialog) {
        windowUp = watch.AnyOpen();
        return DialogAnswerer::Press(dialog, IDOK);   // every object "keep theirs"
    });
    ModalRecorder boxes;
    Command(frame, ID_FILE_SAVE);

    EXPECT_TRUE(committed);
    ASSERT_EQ(answers.Dialogs().size(), 1u);
    EXPECT_EQ(answers.Dialogs()[0].caption, "Conflicting Changes in shared");
    EXPECT_FALSE(windowUp) << "the conflict dialog opened over the progress window";
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text.GetString();
    // Theirs kept: the row as the other editor left it, here and on the server.
    EXPECT_EQ(Xs(shared), (std::vector<double>{100}));
    EXPECT_EQ(Psql("SELECT ST_X(geom) || ' ' || row_version || ' ' || edited_by FROM shared"), "100 2 anna");
    EXPECT_FALSE(HasChanges(shared));
}

TEST_F(SaveWait, KeepTheirsWaitingForALockedTableIsCancelledWithTheMapAsItWas)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    CMapLayer* shared = AddTable("held", {{100, 200}});
    ASSERT_NE(shared, nullptr);
    MoveAll(shared, 9, 0);
    Psql("UPDATE held SET row_version = row_version + 1, edited_by = 'anna'");
    // Once the conflict is asked, another session takes the whole table, so
    // that reading the row again waits.
    auto holder = Connect();
    DialogAnswerer answers;
    answers.Then([&](CWnd& dialog) {
        holder->Begin();
        holder->Exec("LOCK TABLE held IN ACCESS EXCLUSIVE MODE");
        return DialogAnswerer::Press(dialog, IDOK);
    });
    ModalRecorder boxes;
    {
        ProgressWatch watch("Reading public.held on ");
        Command(frame, ID_FILE_SAVE);
        EXPECT_FALSE(watch.Shown("Reading public.held on ").empty());
    }
    ASSERT_EQ(answers.Dialogs().size(), 1u);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(boxes.Boxes()[0].text.Find("held was cancelled"), -1) << boxes.Boxes()[0].text.GetString();
    // The node neither lost nor read: shown where the user left it, still a change.
    EXPECT_EQ(Xs(shared), (std::vector<double>{109}));
    EXPECT_EQ(shared->GetObjectCount(), 1);
    EXPECT_TRUE(HasChanges(shared));
    holder->Rollback();
}

namespace {
// Every commit of the cluster waits for a standby that never comes, until
// the setting goes again: a server slow to confirm a save.
class CommitsAwaitAStandby {
public:
    explicit CommitsAwaitAStandby(CPgConnection& waiting)
    {
        Psql("ALTER SYSTEM SET synchronous_standby_names = 'nobody';");
        Psql("SELECT pg_reload_conf();");
        // The server's sessions take the setting when they next read it.
        for (int i = 0; i < 1000 && waiting.Exec("SHOW synchronous_standby_names").Text(0, 0) != "nobody"; ++i)
            Sleep(10);
    }
    ~CommitsAwaitAStandby() { Lift(); }
    CommitsAwaitAStandby(const CommitsAwaitAStandby&) = delete;
    CommitsAwaitAStandby& operator=(const CommitsAwaitAStandby&) = delete;
    void Lift()
    {
        if (std::exchange(m_lifted, true))
            return;
        Psql("ALTER SYSTEM RESET synchronous_standby_names;");
        Psql("SELECT pg_reload_conf();");
    }

private:
    bool m_lifted = false;
};
}

TEST_F(SaveWait, ASaveCancelledWhileTheServerCommitsIsFoundKeptByTheNextSaveWhichWritesNothingTwice)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    CMapLayer* doubt = AddTable("doubt", {{100, 200}});
    ASSERT_NE(doubt, nullptr);
    MoveAll(doubt, 3, 0);
    auto* added = new CMapNode;
    added->SetPosition(500, 600);
    doubt->AddObject(added, TRUE);
    added->SaveChanges();

    ModalRecorder boxes;
    {
        CommitsAwaitAStandby slow(*connection);
        ASSERT_EQ(connection->Exec("SHOW synchronous_standby_names").Text(0, 0), "nobody");
        ProgressWatch watch("Committing public.doubt on ");
        Command(frame, ID_FILE_SAVE);
        EXPECT_FALSE(watch.Shown("Committing public.doubt on ").empty());
    }
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(boxes.Boxes()[0].text.Find("cancelled while the server was committing it"), -1)
        << boxes.Boxes()[0].text.GetString();
    EXPECT_TRUE(HasChanges(doubt));

    // The commit held (the standby was only awaited): the next save takes its
    // rows as saved and writes them over themselves, no insert twice, no conflict.
    boxes.Clear();
    DialogAnswerer noConflict(IDCANCEL);
    Command(frame, ID_FILE_SAVE);
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text.GetString();
    EXPECT_TRUE(noConflict.Dialogs().empty());
    EXPECT_EQ(Psql("SELECT string_agg(ST_X(geom) || ' ' || row_version, '|' ORDER BY id) FROM doubt"), "103 3|500 2");
    EXPECT_FALSE(HasChanges(doubt));
}

// A new object when the layer's reserve of ids is spent and its server
// stopped answering: the wait shows the progress window, whose Cancel adds
// nothing and says so once; the server back, the next object gets its id and
// is saved.
TEST_F(SaveWait, ANewObjectWaitingForIdsFromAServerThatStoppedAnsweringIsCancelledAndAddsNothing)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    CMapLayer* layer = AddTable("spent", {{100, 200}});
    ASSERT_NE(layer, nullptr);
    CPgTableStore& table = static_cast<CPgLayerStore&>(layer->GetStore()).GetTable();
    const int before = layer->GetObjectCount();
    {
        StoppedBackend hung(connection->GetBackendPid());
        ASSERT_TRUE(hung.Stopped());
        while (table.NewIdAtHand())
            table.TakeNewId();
        ProgressWatch watch("Waiting for new object ids from public.spent on ");
        auto node = std::make_unique<CMapNode>();
        node->SetPosition(1, 2);
        try {
            layer->AddObject(node.get(), TRUE);
            ADD_FAILURE() << "an object added without an id";
        } catch (const CSQLiteException& e) {
            EXPECT_NE(e.GetMessage().Find("No object was added to the layer spent"), -1) << e.GetMessage().GetString();
        }
        EXPECT_FALSE(watch.Shown("Waiting for new object ids from public.spent on ").empty());
        EXPECT_FALSE(watch.AnyOpen()) << "the progress window stays up";
    }
    EXPECT_EQ(layer->GetObjectCount(), before);

    auto* node = new CMapNode;
    node->SetPosition(3, 4);
    layer->AddObject(node, TRUE);
    node->SaveChanges();
    ASSERT_TRUE(map->SaveTableLayers());
    EXPECT_EQ(Psql("SELECT count(*) || ' ' || max(ST_X(geom)) FROM spent"), "2 100");
    EXPECT_EQ(Psql("SELECT ST_Y(geom) FROM spent WHERE id = " + std::to_string(node->GetMapeID())), "4");
}
