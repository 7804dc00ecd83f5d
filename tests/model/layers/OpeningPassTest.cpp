// How the opening's pass over a layer file's objects reads its pages: a
// layer of nodes, whose rows drawing never reads again, through a small
// cache without the memory map; a layer of indexed kinds, and a file whose
// saved index tells nothing, through the map that drawing reads again; and
// the connection's tune for reading back once the pass is over.
#include "tests/model/layers/LayersTestSupport.h"

#include "core/SQLiteDatabase.h"
#include "model/layers/LayerReadTune.h"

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
        const OpeningPassTune tune(*layer->GetDatabase());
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

}  // namespace
