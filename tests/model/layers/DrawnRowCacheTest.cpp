// The rows a layer keeps between drawings: a kept row reads back exactly as it
// was offered, whatever its size; rows it may not keep are refused; a changed
// row or another state of the file is never answered from the cache; and the
// budget holds.
#include "model/layers/DrawnRowCache.h"

#include "model/geometry/StoredGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

struct Row {
    int type = 4;
    bool own = false;
    std::vector<BYTE> style;      // empty: none
    bool boundary = true;
    std::vector<BYTE> vertices;   // bytes as stored
    bool noVertices = false;      // mapeGeoData NULL

    CDrawnRow View() const
    {
        CDrawnRow row;
        row.type = type;
        row.ownStyle = own;
        row.style = style.empty() ? nullptr : style.data();
        row.hasBoundary = boundary;
        row.boundary = CDoubleRect(-1.5, 2.25, 1e9, 3.0e-7);
        row.vertices = noVertices ? nullptr : vertices.data();
        row.count = (int)(vertices.size() / VertexRecordSize(VertexLayout::Double));
        return row;
    }
};

std::vector<BYTE> Bytes(size_t n, int seed)
{
    std::vector<BYTE> bytes(n);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = (BYTE)(i * 31 + (size_t)seed);
    return bytes;
}

void ExpectSame(const CDrawnRow& got, const CDrawnRow& offered)
{
    EXPECT_EQ(got.type, offered.type);
    EXPECT_EQ(got.ownStyle, offered.ownStyle);
    ASSERT_EQ(got.style != nullptr, offered.style != nullptr);
    if (got.style) {
        EXPECT_EQ(std::memcmp(got.style, offered.style, CMapStyle::kRecordSize), 0);
    }
    EXPECT_TRUE(got.hasBoundary);
    EXPECT_EQ(got.boundary, offered.boundary);
    ASSERT_EQ(got.vertices != nullptr, offered.vertices != nullptr);
    ASSERT_EQ(got.count, offered.count);
    if (got.count > 0) {
        EXPECT_EQ(std::memcmp(got.vertices, offered.vertices, (size_t)got.count * VertexRecordSize(VertexLayout::Double)), 0);
    }
}

TEST(DrawnRowCache, KeptRowsReadBackAsOffered)
{
    CDrawnRowCache cache;
    cache.Validate(1, 1);
    std::vector<Row> rows(6);
    rows[0].vertices = Bytes(6 * 16, 1);
    rows[1].own = true;
    rows[1].style = Bytes(CMapStyle::kRecordSize, 2);
    rows[1].vertices = Bytes(3 * 16, 3);
    rows[2].own = true;
    rows[2].style = rows[1].style;   // a style shared with another row
    rows[2].vertices = Bytes(16, 4);
    rows[3].noVertices = true;       // no geometry column
    rows[4].type = 2;                // a present but empty geometry column
    rows[4].vertices.reserve(1);
    rows[5].vertices = Bytes((size_t{5} << 20) + 8 * 3, 5);   // larger than any block
    const int ids[] = {1, 2, 70000, 0, 1 << 20, CDrawnRowCache::kLargestId};
    for (size_t i = 0; i < rows.size(); ++i)
        cache.Offer(ids[i], rows[i].View());
    EXPECT_EQ(cache.Count(), rows.size());
    // Small rows kept after the large one still go with the others.
    Row late;
    late.vertices = Bytes(16, 9);
    cache.Offer(3, late.View());
    for (size_t i = 0; i < rows.size(); ++i) {
        CDrawnRow got;
        ASSERT_TRUE(cache.Find(ids[i], got)) << ids[i];
        ExpectSame(got, rows[i].View());
    }
    CDrawnRow got;
    ASSERT_TRUE(cache.Find(3, got));
    ExpectSame(got, late.View());
    for (int id : {-1, 4, 69999, CDrawnRowCache::kLargestId - 1})
        EXPECT_FALSE(cache.Find(id, got)) << id;
    EXPECT_LE(cache.HeldBytes(), cache.GetBudget());
}

TEST(DrawnRowCache, RowsItMayNotKeepAreRefused)
{
    CDrawnRowCache cache;
    Row plain;
    plain.vertices = Bytes(32, 1);
    cache.Offer(1, plain.View());   // before any state of the file is known
    cache.Validate(5, 9);
    Row noBoundary = plain;
    noBoundary.boundary = false;
    Row ownWithoutStyle = plain;
    ownWithoutStyle.own = true;
    cache.Offer(2, noBoundary.View());
    cache.Offer(3, ownWithoutStyle.View());
    cache.Offer(-4, plain.View());
    cache.Offer(CDrawnRowCache::kLargestId + 1, plain.View());
    EXPECT_EQ(cache.Count(), 0u);
    // The first offer of an id stands.
    cache.Offer(6, plain.View());
    Row other;
    other.vertices = Bytes(8, 2);
    cache.Offer(6, other.View());
    CDrawnRow got;
    ASSERT_TRUE(cache.Find(6, got));
    ExpectSame(got, plain.View());
}

TEST(DrawnRowCache, ForgottenRowsAndOtherStatesOfTheFileAreNotAnswered)
{
    CDrawnRowCache cache;
    cache.Validate(3, 10);
    Row row;
    row.vertices = Bytes(24, 1);
    for (int id = 1; id <= 5; ++id)
        cache.Offer(id, row.View());
    cache.Forget(2);
    cache.Forget(99);
    cache.Forget(-1);
    CDrawnRow got;
    EXPECT_FALSE(cache.Find(2, got));
    EXPECT_TRUE(cache.Find(3, got));
    EXPECT_EQ(cache.Count(), 4u);
    // A forgotten row may be kept again as it now stands.
    Row changed;
    changed.vertices = Bytes(40, 7);
    cache.Offer(2, changed.View());
    ASSERT_TRUE(cache.Find(2, got));
    ExpectSame(got, changed.View());

    cache.Validate(3, 10);
    EXPECT_EQ(cache.Count(), 5u);
    // Another state empties the cache; the memory it kept stays for the next rows.
    const size_t held = cache.HeldBytes();
    for (const auto& [version, mark] : {std::pair{4LL, 10LL}, std::pair{3LL, 11LL}}) {
        cache.Offer(1, row.View());
        cache.Validate(version, mark);
        EXPECT_EQ(cache.Count(), 0u);
        EXPECT_LE(cache.HeldBytes(), held);
        EXPECT_FALSE(cache.Find(1, got));
    }
}

TEST(DrawnRowCache, TheBudgetHolds)
{
    CDrawnRowCache cache;
    cache.Validate(1, 1);
    cache.SetBudget(size_t{1} << 20);
    Row row;
    row.own = true;
    row.vertices = Bytes(800, 3);
    int kept = 0;
    for (int id = 0; id < 4000; ++id) {
        row.style = Bytes(CMapStyle::kRecordSize, id % 50);   // 50 different records
        cache.Offer(id, row.View());
        CDrawnRow got;
        kept += cache.Find(id, got);
    }
    EXPECT_GT(kept, 100);
    EXPECT_LT(kept, 4000);
    EXPECT_EQ(cache.Count(), (size_t)kept);
    EXPECT_LE(cache.HeldBytes(), cache.GetBudget());
    // A row larger than the whole budget is not kept.
    CDrawnRowCache small;
    small.Validate(1, 1);
    small.SetBudget(size_t{1} << 20);
    Row large;
    large.vertices = Bytes(size_t{2} << 20, 1);
    small.Offer(1, large.View());
    EXPECT_EQ(small.Count(), 0u);
    EXPECT_LE(small.HeldBytes(), small.GetBudget());
}

// Emptied, the cache keeps its memory and fills it again: the rows kept next
// read back exactly, none of the rows before is answered, and what is held
// does not grow when the same rows come again, also rows of other sizes,
// rows larger than a chunk and rows in their own styles. Released, or with a
// budget lowered below it, the memory goes.
TEST(DrawnRowCache, EmptiedItFillsItsMemoryAgain)
{
    CDrawnRowCache cache;
    cache.Validate(1, 1);
    std::vector<Row> rows(3000);
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i].vertices = Bytes(16 * (1 + i % 40), (int)i);
        rows[i].own = i % 7 == 0;
        if (rows[i].own)
            rows[i].style = Bytes(CMapStyle::kRecordSize, (int)(i % 3));
    }
    rows[1500].vertices = Bytes((size_t{5} << 20) + 16, 8);   // larger than a chunk
    for (size_t i = 0; i < rows.size(); ++i)
        cache.Offer((int)i * 3, rows[i].View());
    const size_t held = cache.HeldBytes();
    cache.Clear();
    EXPECT_EQ(cache.Count(), 0u);
    EXPECT_EQ(cache.HeldBytes(), held - 3 * (2 * CMapStyle::kRecordSize + 64));   // less the style records
    cache.Validate(2, 1);
    CDrawnRow got;
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_FALSE(cache.Find((int)i * 3, got)) << i;
    // The same rows under other ids, in another order.
    for (size_t i = rows.size(); i-- > 0;)
        cache.Offer((int)i * 3 + 1, rows[i].View());
    EXPECT_EQ(cache.Count(), rows.size());
    EXPECT_LE(cache.HeldBytes(), held + (size_t{5} << 20) + 4096);
    for (size_t i = 0; i < rows.size(); ++i) {
        ASSERT_TRUE(cache.Find((int)i * 3 + 1, got)) << i;
        ExpectSame(got, rows[i].View());
        EXPECT_FALSE(cache.Find((int)i * 3, got)) << i;
    }
    cache.Release();
    EXPECT_EQ(cache.Count(), 0u);
    EXPECT_EQ(cache.HeldBytes(), 0u);

    for (size_t i = 0; i < rows.size(); ++i)
        cache.Offer((int)i, rows[i].View());
    EXPECT_EQ(cache.Count(), 0u);   // no state of the file known since the release
    cache.Validate(3, 1);
    for (size_t i = 0; i < rows.size(); ++i)
        cache.Offer((int)i, rows[i].View());
    cache.SetBudget(cache.HeldBytes() / 2);
    cache.Clear();
    EXPECT_LE(cache.HeldBytes(), cache.GetBudget());
}

TEST(DrawnRowCache, DevicePointsServeOnlyTheViewTheyWereMadeFor)
{
    CDrawnRowCache cache;
    cache.Validate(1, 1);
    const uint32_t first = cache.SetView(10, 20, 0.5, 100);
    EXPECT_NE(first, 0u);
    EXPECT_EQ(cache.SetView(10, 20, 0.5, 100), first);
    Row row;
    row.vertices = Bytes(5 * 16, 3);
    const POINT points[] = {{1, 2}, {3, 4}, {-5, 6}};
    EXPECT_NE(cache.Offer(7, row.View(), first, points, 3), nullptr);
    // Points a drawing makes into the entry Offer hands back are those found.
    CKeptPoints* room = cache.Offer(11, row.View());
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->view, 0u);
    std::memcpy(room->Points(), points, sizeof points);
    room->count = 3;
    room->view = first;
    EXPECT_EQ(cache.Offer(11, row.View()), nullptr);   // kept already
    cache.Offer(8, row.View());                       // drawn without points
    cache.Offer(9, row.View(), first, points, 6);     // more points than vertices: none kept
    cache.Offer(10, row.View(), 0, points, 3);        // drawn for no kept view
    CDrawnRow got;
    for (int id : {7, 11}) {
        ASSERT_TRUE(cache.Find(id, got));
        ASSERT_NE(got.kept, nullptr);
        EXPECT_EQ(got.kept->view, first);
        ASSERT_EQ(got.kept->count, 3);
        EXPECT_EQ(std::memcmp(got.kept->Points(), points, sizeof points), 0);
        ExpectSame(got, row.View());
    }
    EXPECT_EQ(got.kept, room);
    for (int id : {8, 9, 10}) {
        ASSERT_TRUE(cache.Find(id, got));
        EXPECT_EQ(got.kept->view, 0u) << id;
    }
    // Any change of the view gives a new stamp; coming back gives another.
    std::vector<uint32_t> stamps{first};
    const double changes[][4] = {{10.5, 20, 0.5, 100}, {10.5, 20.5, 0.5, 100}, {10.5, 20.5, 1, 100},
                                 {10.5, 20.5, 1, 99}, {10, 20, 0.5, 100}};
    for (const auto& c : changes) {
        const uint32_t stamp = cache.SetView(c[0], c[1], c[2], (int)c[3]);
        EXPECT_EQ(std::count(stamps.begin(), stamps.end(), stamp), 0);
        stamps.push_back(stamp);
    }
}

}
