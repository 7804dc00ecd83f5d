// Rows of 2^20 parts or holes of one vertex each (32 MiB in the layout the
// opening upgrades to): a polygon with holes opens, draws, hits and reads
// whole with heap work that grows with its row, counted in allocations,
// allocated bytes and the bytes held at once, not in time; the kinds whose
// parts are objects of their own refuse such a row by the limit they state,
// as the layer opens, and leave it in the file.
#include "tests/model/layers/RawRowsSupport.h"

#include "core/SQLiteDatabase.h"
#include "core/SQLiteException.h"
#include "model/geometry/StoredGeometry.h"
#include "model/polygons/MapAdvPolygon.h"
#include "model/polygons/MapPolyPolyline.h"
#include "model/polygons/MapPolyline.h"
#include "platform/testing/ModalRecorder.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>
#include <utility>

namespace {
std::atomic<long long> g_allocations{0};
std::atomic<long long> g_allocatedBytes{0};
// The bytes held now and the most held since the last HeapWork was made.
std::atomic<long long> g_liveBytes{0};
std::atomic<long long> g_peakBytes{0};

void* Allocate(std::size_t size) noexcept
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    g_allocatedBytes.fetch_add((long long)size, std::memory_order_relaxed);
    void* p = std::malloc(size ? size : 1);
    if (p) {
        const long long live = g_liveBytes.fetch_add((long long)malloc_usable_size(p)) + (long long)malloc_usable_size(p);
        for (long long peak = g_peakBytes; live > peak && !g_peakBytes.compare_exchange_weak(peak, live);) {
        }
    }
    return p;
}

void Release(void* p) noexcept
{
    if (p)
        g_liveBytes.fetch_sub((long long)malloc_usable_size(p));
    std::free(p);
}
}

// Every plain allocation of this program is counted; the aligned forms keep
// their own pair of functions.
void* operator new(std::size_t size)
{
    if (void* p = Allocate(size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size);
}
void operator delete(void* p) noexcept
{
    Release(p);
}
void operator delete[](void* p) noexcept
{
    Release(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    Release(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    Release(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    Release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    Release(p);
}

namespace {

using namespace rawrows;

constexpr int kParts = 1 << 20;

// The heap work done since it was made.
class HeapWork {
public:
    long long Allocations() const { return g_allocations - m_allocations; }
    long long Bytes() const { return g_allocatedBytes - m_bytes; }
    // The most bytes held at once beyond those held when it was made.
    long long PeakBytes() const { return g_peakBytes - m_live; }

private:
    long long m_allocations = g_allocations;
    long long m_bytes = g_allocatedBytes;
    long long m_live = g_peakBytes = g_liveBytes.load();
};

// A triangle, then `parts` runs of one vertex each after `separator`, spread
// over its lower part.
Blob HugeRow(std::pair<float, float> separator, int parts = kParts)
{
    Blob b = Records({{10, 10}, {90, 10}, {50, 90}});
    b.reserve(b.size() + 16 * (size_t)parts);
    for (int i = 0; i < parts; ++i) {
        PutFloat(b, separator.first), PutFloat(b, separator.second);
        PutFloat(b, 20 + (float)(i % 1024) * 0.05f), PutFloat(b, 20 + (float)(i / 1024) * 0.03f);
    }
    return b;
}

class HugeRows : public RawRowsTest {
protected:
    // Opens the file, draws the layer on `surface`, hits (50, 70) and reads
    // row 1 whole: the object hit and the object read.
    std::pair<std::unique_ptr<CMapObject>, std::unique_ptr<CMapObject>> OpenDrawHitAndRead(Surface& surface)
    {
        Open();
        surface.Draw(layer);
        double ox = 0, oy = 0, zoom = 1;
        std::unique_ptr<CMapObject> hit(layer->HitTest(50, 100 - 70, &ox, &oy, &zoom, TRUE));
        std::unique_ptr<CMapObject> object(layer->LoadObject(1, TRUE));
        if (object)
            object->LoadGeometry();
        return {std::move(hit), std::move(object)};
    }
};

// The kinds whose every part or ring is an object of its own, with the
// separator their runs take.
const struct {
    int type;
    std::pair<float, float> separator;
} kObjectPerPartKinds[] = {{MAP_OBJECT_POLYPOLYGON, kPart}, {MAP_OBJECT_POLYPOLYLINE, kPart},
                           {MAP_OBJECT_POLYADVPOLYGON, kHole}};

TEST_F(HugeRows, APolygonOfAMillionHolesOpensDrawsAndHitsWithHeapWorkInProportionToItsRow)
{
    MakeFile({{1, MAP_OBJECT_ADVPOLYGON, HugeRow(kHole), Bounds(10, 90, 90, 10)}});
    // The row in the double layout: the triangle, then a separator and a vertex per hole.
    const long long rowBytes = 16LL * (3 + 2LL * kParts);
    const HeapWork work;
    Surface surface;
    const auto [hit, object] = OpenDrawHitAndRead(surface);
    EXPECT_EQ(layer->GetObjectCount(), 1);
    // (50, 70) lies inside the triangle, above every hole.
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->GetMapeID(), 1);
    ASSERT_TRUE(object);
    EXPECT_EQ(object->GetHandleCount(), 3 + kParts);
    // An object per hole would take a thousand bytes and several allocations each.
    EXPECT_LT(work.Allocations(), 3LL * kParts);
    EXPECT_LT(work.Bytes(), 8 * rowBytes);
    EXPECT_LT(work.PeakBytes(), 8 * rowBytes);
    // The outline is drawn: the triangle's base row is inked.
    EXPECT_NE(surface.dc.GetPixel(50, 90), RGB(255, 255, 255));
}

// The kinds whose parts are objects of their own open, draw, hit and read a
// row with heap work in proportion to its parts up to their limit: each part
// costs the same few allocations, bytes and bytes held at once in a row of
// 2^12 parts and in one of 2^16 (an object per part in each reading).
TEST_F(HugeRows, MultiPartRowsOpenDrawHitAndReadWithHeapWorkLinearInTheirParts)
{
    for (const auto& kind : kObjectPerPartKinds) {
        SCOPED_TRACE(kind.type);
        struct PerPart {
            double allocations, bytes, peak;
        };
        std::vector<PerPart> perPart;
        for (const int parts : {1 << 12, 1 << 16}) {
            MakeFile({{1, kind.type, HugeRow(kind.separator, parts), Bounds(10, 90, 90, 10)}});
            const HeapWork work;
            {
                Surface surface;
                const auto [hit, object] = OpenDrawHitAndRead(surface);
                ASSERT_EQ(layer->GetObjectCount(), 1);
                ASSERT_TRUE(object);
                EXPECT_EQ(object->GetHandleCount(), 3 + parts);
            }
            perPart.push_back({(double)work.Allocations() / parts, (double)work.Bytes() / parts,
                               (double)work.PeakBytes() / parts});
            model.reset();
        }
        EXPECT_LT(perPart[0].allocations, 16.0);
        EXPECT_LT(perPart[0].bytes, 6000.0);
        EXPECT_LT(perPart[1].allocations, perPart[0].allocations * 1.05);
        EXPECT_LT(perPart[1].bytes, perPart[0].bytes * 1.05);
        // At most about 2.7 KB held at once a part, 85 times its 32 bytes in
        // the row: why these kinds keep their limit of parts.
        EXPECT_LT(perPart[0].peak, 4096.0);
        EXPECT_LT(perPart[1].peak, perPart[0].peak * 1.05);
    }
}

// A polygon with holes built hole by hole, as the shapefile import builds
// one, costs each hole its own vertices: bounds widened by every ring again
// at each hole would cost a list of all rings, a quadratic sum of bytes.
TEST_F(HugeRows, HolesAddedOneByOneCostHeapWorkInProportionToTheirNumber)
{
    constexpr int kHoles = 1 << 14;
    const HeapWork work;
    CMapAdvPolygon polygon;
    for (const CFloatPoint& p : {CFloatPoint(0, 0), CFloatPoint(1000, 0), CFloatPoint(500, 1000)})
        polygon.AppendPoint(p);
    for (int i = 0; i < kHoles; ++i) {
        auto* hole = new CMapPolygon;
        const float x = 300 + (float)(i % 128) * 3, y = 10 + (float)(i / 128) * 3;
        for (const CFloatPoint& p : {CFloatPoint(x, y), CFloatPoint(x + 1, y), CFloatPoint(x, y + 1)})
            hole->AppendPoint(p);
        polygon.AddInnerRing(hole);
    }
    EXPECT_LT(work.Allocations(), 8LL * kHoles);
    EXPECT_LT(work.Bytes(), 4096LL * kHoles);
    EXPECT_EQ(polygon.GetHandleCount(), 3 + 3 * kHoles);
    // The bounds hold the outer ring and every hole, the one beyond it too.
    auto* beyond = new CMapPolygon;
    for (const CFloatPoint& p : {CFloatPoint(10, 10), CFloatPoint(1500, 10), CFloatPoint(10, 20)})
        beyond->AppendPoint(p);
    polygon.AddInnerRing(beyond);
    const CDoubleRect bounds = polygon.GetBoundary();
    EXPECT_EQ(bounds.left, 0);
    EXPECT_EQ(bounds.right, 1500);
    EXPECT_EQ(std::min(bounds.top, bounds.bottom), 0);
    EXPECT_EQ(std::max(bounds.top, bounds.bottom), 1000);
}

TEST_F(HugeRows, KindsWithAnObjectPerPartRefuseARowOfMorePartsThanTheyHoldAndKeepIt)
{
    for (const auto& kind : kObjectPerPartKinds) {
        SCOPED_TRACE(kind.type);
        MakeFile({{1, kind.type, HugeRow(kind.separator), Bounds(10, 90, 90, 10)},
                  {2, MAP_OBJECT_POLYGON, Records({{60, 60}, {70, 60}, {70, 70}}), Bounds(60, 70, 70, 60)}});
        ModalRecorder boxes;
        const HeapWork work;
        Open();
        Surface().Draw(layer);
        EXPECT_LT(work.Allocations(), kParts / 8);
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        const std::string text = boxes.Boxes()[0].text.GetString();
        EXPECT_NE(text.find("id 1: the object has more parts and rings than a layer holds in one row (131072)"),
                  std::string::npos)
            << text;
        EXPECT_EQ(layer->GetObjectCount(), 1);
        model.reset();
        EXPECT_EQ(RawCount(), 2);
    }
}

// What the opening would refuse is never written: an object of more parts
// than a row holds is refused as it is added, one within the limit is stored.
TEST_F(HugeRows, AnObjectOfMorePartsThanARowHoldsIsRefusedBeforeItIsWritten)
{
    MakeFile({});
    Open();
    for (const int parts : {2, kMaxStoredPartObjects + 1}) {
        SCOPED_TRACE(parts);
        auto lines = std::make_unique<CMapPolyPolyline>();
        for (int i = 0; i < parts; ++i) {
            auto* part = new CMapPolyline;
            part->AppendPoint(CFloatPoint(10 + i % 80, 10));
            part->AppendPoint(CFloatPoint(10 + i % 80, 20));
            lines->AddPart(part);
        }
        if (parts <= kMaxStoredPartObjects) {
            layer->AddObject(lines.get(), TRUE);
            EXPECT_EQ(layer->GetDatabase()->QueryInt("select count(*) from _MapGeoData;"), 1);
            continue;
        }
        try {
            layer->AddObject(lines.get(), TRUE);
            ADD_FAILURE() << "stored";
        } catch (const CSQLiteException& e) {
            EXPECT_NE(std::string(e.GetMessage().GetString()).find("more parts and rings than a layer holds"),
                      std::string::npos);
        }
        EXPECT_EQ(lines->GetMapeID(), -1);
        EXPECT_EQ(layer->GetDatabase()->QueryInt("select count(*) from _MapGeoData;"), 1);
    }
}

TEST_F(HugeRows, TheLimitOfPartsIsARowOfThatManyRuns)
{
    // The last row a kind with an object per part holds, and one run more.
    for (const int runs : {kMaxStoredPartObjects, kMaxStoredPartObjects + 1}) {
        SCOPED_TRACE(runs);
        Blob b = Records({{10, 10}, {20, 20}});
        for (int i = 1; i < runs; ++i)
            PutFloat(b, FLT_MAX), PutFloat(b, FLT_MAX), PutFloat(b, 10 + (float)(i % 80)), PutFloat(b, 10);
        EXPECT_EQ(FindStoredGeometryFault(MAP_OBJECT_POLYPOLYLINE, b.data(), (int)b.size(), VertexLayout::Float) != nullptr,
                  runs > kMaxStoredPartObjects);
    }
}

}
