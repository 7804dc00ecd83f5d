// Closing a map whose database layer holds changes not saved to its server:
// they live only in the layer's working file, which goes with the map, so
// the close asks as for a changed layer file. Each answer is checked on the
// server through a connection of the test's own; a save that fails (the
// server stopped) is told once and keeps the map open with every change.
#include "tests/mapwindow/window/MapWindowTestSupport.h"
#include "tests/model/store/PgSocketSettings.h"
#include "tests/model/store/HeldServer.h"
#include "platform/tools/ThrowawayPgCluster.h"

#include "mapwindow/MUIDoc.h"
#include "model/store/PgConnection.h"
#include "model/store/PgLayerStore.h"

#include <deque>
#include <memory>
#include <string>

namespace mwtest {
namespace {

std::string Psql(const std::string& sql)
{
    return CThrowawayPgCluster::ForTests().Psql(sql);
}

// A new table `table` (a name not used before) opened as a layer of `doc`'s map, its first node saved.
CMapLayer* AddTableLayer(CMUIDoc& doc, const CString& table)
{
    CString error;
    CMapLayer* layer = doc.GetMapModel()->NewTableLayer(
        std::shared_ptr<CPgConnection>(CPgConnection::Connect(PgSocketSettings(), CString(), 10, nullptr)), "public",
        table, error);
    EXPECT_NE(layer, nullptr) << error.GetString();
    if (!layer)
        return nullptr;
    auto* node = new CMapNode;
    node->SetPosition(1, 2);
    layer->AddObject(node, TRUE);
    EXPECT_TRUE(doc.GetMapModel()->SaveTableLayers());
    return layer;
}

// A node added to `layer`, not saved; its id.
int AddNode(CMapLayer* layer)
{
    auto* node = new CMapNode;
    node->SetPosition(30, 40);
    layer->AddObject(node, TRUE);
    return node->GetMapeID();
}

bool OnServer(const CString& table, int id)
{
    return Psql("SELECT count(*) FROM " + std::string(table.GetString()) + " WHERE id = " + std::to_string(id)) == "1";
}

std::vector<CString> Captions(const ModalRecorder& boxes)
{
    std::vector<CString> captions;
    for (const MessageBoxRequest& box : boxes.Boxes())
        captions.push_back(box.caption);
    return captions;
}
}

TEST(DatabaseLayerClose, EachAnswerOfTheCloseQuestionIsKeptOnTheServerAndAFailedSaveKeepsTheMapOpen)
{
    CThrowawayPgCluster& cluster = CThrowawayPgCluster::ForTests();
    struct Case {
        const char* table;
        std::deque<int> answers;   // the map's question, then the layer's
        bool serverDown;
        bool removed;              // the layer removed from the map before the close
        bool closes;
        bool saved;
    };
    const Case cases[] = {
        {"close_yes", {IDYES}, false, false, true, true},
        {"close_layer_yes", {IDNO, IDYES}, false, false, true, true},
        {"close_layer_no", {IDNO, IDNO}, false, false, true, false},
        {"close_removed", {IDYES}, false, true, true, true},
        {"close_down", {IDYES}, true, false, false, false},
        {"close_layer_down", {IDNO, IDYES}, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        testsupport::TempFolder folder("kvdbclose");
        CMUIDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(MakeWorkspace(folder)));
        CMapLayer* layer = AddTableLayer(doc, c.table);
        ASSERT_NE(layer, nullptr);
        const int id = AddNode(layer);
        if (c.removed)
            doc.GetMapModel()->RetireLayer(layer);
        if (c.serverDown)
            cluster.Stop();
        ModalRecorder boxes(c.answers, IDOK);
        const BOOL closes = doc.SaveModified();
        if (c.serverDown)
            cluster.Start();
        EXPECT_EQ(closes != FALSE, c.closes);
        EXPECT_EQ(OnServer(c.table, id), c.saved);
        // Asked even though the map's own flag says unchanged; the layer by its name.
        std::vector<CString> asked = {"map.kwz"};
        if (c.answers.size() > 1)
            asked.push_back(c.table);
        if (!c.closes) {
            // One message for the failed save, which says nothing is lost.
            asked.push_back(boxes.Boxes().back().caption);
            EXPECT_NE(boxes.Boxes().back().text.Find("Nothing of them is lost"), -1)
                << boxes.Boxes().back().text.GetString();
            // Still open with the change, which saves once the server is back.
            EXPECT_TRUE(layer->HasUnsavedChanges());
            EXPECT_TRUE(doc.GetMapModel()->SaveTableLayers());
            EXPECT_TRUE(OnServer(c.table, id));
        }
        EXPECT_EQ(Captions(boxes), asked);
    }
}

TEST(DatabaseLayerClose, ALayerWithNothingUnsavedClosesWithoutAQuestion)
{
    testsupport::TempFolder folder("kvdbclose");
    CMUIDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(MakeWorkspace(folder)));
    CMapLayer* layer = AddTableLayer(doc, "close_clean");
    ASSERT_NE(layer, nullptr);
    // Another editor's save read into the working file is no change of this map's.
    Psql("UPDATE close_clean SET edited_by = 'other', row_version = row_version + 1");
    ASSERT_EQ(PollUntilRead(*doc.GetMapModel(), TableOfStore(layer->GetStore())->GetConnection()), 1);
    ModalRecorder boxes({}, IDCANCEL);
    EXPECT_TRUE(doc.SaveModified());
    EXPECT_TRUE(boxes.Boxes().empty());
}
}
