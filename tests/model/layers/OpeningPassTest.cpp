// How the opening's pass over a layer file's objects reads its pages: a
// layer of nodes, whose rows drawing never reads again, through a small
// cache without the memory map; a layer of indexed kinds, and a file whose
// saved index tells nothing, through the map that drawing reads again; the
// connection's tune for reading back once the pass is over; and the layer's
// bounds taken from the nodes and texts as the pass loads them.
#include "tests/model/layers/LayersTestSupport.h"

#include "core/SQLiteDatabase.h"
#include "model/layers/LayerReadTune.h"

#include <cmath>

namespace {

constexpr long long kMapped = 1073741824;

class OpeningPass : public LayerTest {
protected:
    long long MmapSize() const { return layer->GetDatabase()->QueryInt64("PRAGMA mmap_size;"); }
    int CacheSize() const { return layer->GetDatabase()->QueryInt("PRAGMA cache_size;"); }

    // Whether a pass over the layer's file now would read without the map;
    // the connection's pragmas say the same while it lasts.
    bool PassUnmapped() const
    {
        CSQLiteDatabase& db = *layer->GetDatabase();
        const OpeningPassTune tune(db, StoredIdRange(db));
        EXPECT_EQ(MmapSize(), tune.Unmapped() ? 0 : kMapped);
        return tune.Unmapped();
    }
    void ExpectTunedForReading() const
    {
        EXPECT_EQ(MmapSize(), kMapped);
        EXPECT_EQ(CacheSize(), -32768);
    }
};

TEST_F(OpeningPass, NodesAreReadOnceWithoutTheMapAndTheTuneIsBackAfterwards)
{
    for (int i = 0; i < 40; ++i)
        AddNode(i, 2 * i);
    AddBoxId(0, 0, 10, 10);
    SaveAndReopen();
    ExpectTunedForReading();
    EXPECT_TRUE(PassUnmapped());
    ExpectTunedForReading();
    // The nodes the unmapped pass of the reopening loaded are those stored.
    ASSERT_EQ(layer->GetPointObjects().GetCount(), 40);
    EXPECT_EQ(layer->GetObjectCount(), 41);
    const auto* last = static_cast<const CMapNode*>(layer->GetPointObjects().GetTail());
    EXPECT_EQ(last->GetPosition().x, 39.0f);
    EXPECT_EQ(last->GetPosition().y, 78.0f);
}

TEST_F(OpeningPass, IndexedKindsAndFilesWithoutASavedIndexAreReadThroughTheMap)
{
    for (int i = 0; i < 8; ++i)
        AddBoxId(i, i, i + 1, i + 1);
    AddNode(1, 1);
    SaveAndReopen();
    EXPECT_FALSE(PassUnmapped());

    // Once nodes are most of the rows, the same file is read without the map.
    for (int i = 0; i < 200; ++i)
        AddNode(i, i);
    SaveAndReopen();
    EXPECT_TRUE(PassUnmapped());
    layer->GetDatabase()->Execute("delete from _MapProperty where ROWID=2;");
    EXPECT_FALSE(PassUnmapped());
    ExpectTunedForReading();
}

// A union that takes in a NaN depends on the order of its steps: a text
// whose stored boundary has a NaN edge, loaded before a node, leaves the
// bounds as the walk over the point list after the indexed objects makes
// them (the node's edge counts), not as a union of the nodes and texts alone
// taken into the indexed objects' one would (the NaN would hide the node).
TEST_F(OpeningPass, ATextWithANaNBoundaryLeavesTheBoundsAsTheWalkOverThePointsMakesThem)
{
    AddBoxId(10, 10, 20, 20);
    auto* text = new CMapText;
    text->SetText("x");
    text->PlaceAt(CDoubleRect(12.0, 12.0, 14.0, 14.0), 1.0);
    layer->AddObject(text, TRUE);
    const int textId = text->GetMapeID();
    AddNode(5, 15);
    SaveAndReopen();
    EXPECT_EQ(layer->GetBounds().left, 5.0);

    const CDoubleRect::Record nan = CDoubleRect(std::nan(""), 12.0, 14.0, 14.0).ToRecord();
    CSQLiteStatement stmt;
    ASSERT_EQ(layer->GetDatabase()->Prepare("update _MapGeoData set mapeBoundary=? where mapeID=?;", stmt), SQLITE_OK);
    stmt.BindBlob(0, nan.data(), CDoubleRect::kRecordSize, SQLITE_TRANSIENT);
    stmt.BindInt64(1, textId);
    ASSERT_EQ(stmt.Execute(), SQLITE_DONE);
    SaveAndReopen();
    EXPECT_EQ(layer->GetBounds().left, 5.0);
}

}  // namespace
