// Rows of 2^20 parts or holes of one vertex each (32 MiB in the layout the
// opening upgrades to): a polygon with holes and each multi-part kind open,
// draw, hit and read whole with heap work that grows with the row, counted in
// allocations, allocated bytes and the bytes held at once, not in time; a row
// of more runs than the multi-part kinds' limit is refused as the layer
// opens, and left in the file.
#include "tests/model/layers/RawRowsSupport.h"

#include "core/SQLiteDatabase.h"
#include "core/SQLiteException.h"
#include "model/geometry/StoredGeometry.h"
#include "model/polygons/MapAdvPolygon.h"
#include "model/polygons/MapPolyAdvPolygon.h"
#include "model/polygons/MapPolyPolygon.h"
#include "model/polygons/MapPolyPolyline.h"
#include "model/polygons/MapPolyline.h"
#include "platform/testing/ModalRecorder.h"

#include <algorithm>
#include <atomic>
#include <functional>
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
    std::pair<std::unique_ptr<CMapObject>, std::unique_ptr<CMapObject>> OpenDrawHitAndRead(Surface& surface,
                                                                                          POINT at = {50, 30})
    {
        Open();
        surface.Draw(layer);
        double ox = 0, oy = 0, zoom = 1;
        std::unique_ptr<CMapObject> hit(layer->HitTest(at.x, at.y, &ox, &oy, &zoom, TRUE));
        std::unique_ptr<CMapObject> object(layer->LoadObject(1, TRUE));
        if (object)
            object->LoadGeometry();
        return {std::move(hit), std::move(object)};
    }
};

// The multi-part kinds, with the separator their runs take and a device
// point that hits the row (inside the triangle, or on its base for lines).
const struct {
    int type;
    std::pair<float, float> separator;
    POINT hit;
} kMultiPartKinds[] = {{MAP_OBJECT_POLYPOLYGON, kPart, {50, 30}},
                       {MAP_OBJECT_POLYPOLYLINE, kPart, {50, 90}},
                       {MAP_OBJECT_POLYADVPOLYGON, kHole, {50, 30}}};

// Areas, lengths and containment of a row of many parts are taken on its
// flat runs, without an object a part, and are what the part objects give.
TEST_F(HugeRows, MultiPartRowsAreMeasuredAndTestedWithoutPartObjects)
{
    constexpr int kManyParts = 1 << 14;
    for (const auto& kind : kMultiPartKinds) {
        SCOPED_TRACE(kind.type);
        MakeFile({{1, kind.type, HugeRow(kind.separator, kManyParts), Bounds(10, 10, 90, 90)}});
        Open();
        const std::unique_ptr<CMapObject> object(layer->LoadObject(1, TRUE));
        ASSERT_TRUE(object);
        object->LoadGeometry();
        // Inside the triangle, on a part's vertex, and outside every run.
        const CFloatPoint points[] = {{50, 60}, {20, 20}, {95, 95}};
        const auto measure = [&] {
            std::vector<double> values{object->GetArea(nullptr), object->GetLength(nullptr)};
            for (const CFloatPoint& p : points) {
                CDoublePoint d(p.x, p.y);
                values.push_back(object->ContainsPoint(&d));
                if (auto* polygons = dynamic_cast<CMapPolyPolygon*>(object.get()))
                    values.push_back(polygons->ContainsFloatPoint(&p));
                if (auto* withHoles = dynamic_cast<CMapPolyAdvPolygon*>(object.get()))
                    values.push_back(withHoles->ContainsFloatPoint(&p));
            }
            return values;
        };
        const HeapWork work;
        const std::vector<double> flat = measure();
        // An object per part would take several allocations each.
        EXPECT_LT(work.Allocations(), 64);
        EXPECT_GT(flat[1], 0.0);
        // Inside the triangle, its holes being single vertices.
        if (kind.type != MAP_OBJECT_POLYPOLYLINE) {
            EXPECT_EQ(flat[3], 1.0);
        }
        static_cast<CMapMultiPart*>(object.get())->GetFirstPart();
        EXPECT_GT(work.Allocations(), kManyParts);
        EXPECT_EQ(flat, measure());
        model.reset();
    }
}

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

// Each multi-part kind holds a row of 2^20 one-vertex parts (holes for the
// multi-part polygon with holes) flat: opening, drawing, hitting and reading
// it whole take a few allocations and a few times the row's bytes.
TEST_F(HugeRows, MultiPartRowsOfAMillionPartsOpenDrawHitAndReadWithHeapWorkInProportionToTheirRow)
{
    const long long rowBytes = 16LL * (3 + 2LL * kParts);
    for (const auto& kind : kMultiPartKinds) {
        SCOPED_TRACE(kind.type);
        MakeFile({{1, kind.type, HugeRow(kind.separator), Bounds(10, 90, 90, 10)}});
        const HeapWork work;
        {
            Surface surface;
            const auto [hit, object] = OpenDrawHitAndRead(surface, kind.hit);
            EXPECT_EQ(layer->GetObjectCount(), 1);
            ASSERT_TRUE(hit);
            EXPECT_EQ(hit->GetMapeID(), 1);
            ASSERT_TRUE(object);
            EXPECT_EQ(object->GetHandleCount(), 3 + kParts);
            EXPECT_EQ(object->GetStoredRunCount(), 1 + kParts);
            // The triangle's base row is inked.
            EXPECT_NE(surface.dc.GetPixel(50, 90), RGB(255, 255, 255));
        }
        // An object per part would take a thousand bytes and several
        // allocations each; filling a part with its holes takes the drawing
        // surface a buffer per figure.
        EXPECT_LT(work.Allocations(), 2LL * kParts);
        EXPECT_LT(work.Bytes(), 12 * rowBytes);
        EXPECT_LT(work.PeakBytes(), 8 * rowBytes);
        model.reset();
    }
}

// The bytes held at once a part of the row (32 bytes a part in it) stay the
// same few times its share from 2^12 parts to 2^16, and so do the bytes
// allocated: an object per part held 42 to 85 times them.
TEST_F(HugeRows, MultiPartRowsHoldAFewTimesTheirBytesAPartAtEverySize)
{
    for (const auto& kind : kMultiPartKinds) {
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
                const auto [hit, object] = OpenDrawHitAndRead(surface, kind.hit);
                ASSERT_EQ(layer->GetObjectCount(), 1);
                EXPECT_TRUE(hit);
                ASSERT_TRUE(object);
                EXPECT_EQ(object->GetHandleCount(), 3 + parts);
            }
            perPart.push_back({(double)work.Allocations() / parts, (double)work.Bytes() / parts,
                               (double)work.PeakBytes() / parts});
            RecordProperty("BytesHeldPerPartOf" + std::to_string(kind.type) + "At" + std::to_string(parts),
                           std::to_string((long long)perPart.back().peak));
            model.reset();
        }
        EXPECT_LT(perPart[1].allocations, perPart[0].allocations);
        EXPECT_LT(perPart[1].bytes, perPart[0].bytes * 1.05);
        EXPECT_LT(perPart[1].peak, perPart[0].peak * 1.05);
        EXPECT_LT(perPart[1].bytes, 12 * 32.0);
        EXPECT_LT(perPart[1].peak, 8 * 32.0);
    }
}

// A user's steps on a selected multi-part row (a triangle and then runs of
// one vertex), each with the undo copy its tool keeps: its selected drawing
// and handles, a handle hit and made active, the outline a drag of the row
// tracks, a move, a vertex dragged, one inserted into the triangle's base
// and deleted again, a one-vertex part or hole deleted (it goes whole), its
// measures, and a save. The view shows map (0, 0) to (100, 100) at one unit
// a pixel.
struct UserStep {
    const char* name;
    std::function<void()> run;
};

std::vector<UserStep> SelectedRowSteps(std::unique_ptr<CMapObject>& object, Surface& surface,
                                       std::vector<std::unique_ptr<CMapObject>>& copies)
{
    static double ox = 0, oy = 0, zoom = 1;
    const auto device = [&object](int vertex) { return object->GetHandlePoint(vertex).ToDevice(ox, oy, zoom, 100); };
    const auto undoCopy = [&] {
        object->LoadGeometry();
        copies.emplace_back(object->Clone(nullptr));
    };
    return {
        {"selected", [&] { object->DrawSelected(&surface.dc, &surface.client, &ox, &oy, &zoom); }},
        {"handle",
         [&, device, undoCopy] {
             undoCopy();
             const CPoint at = device(1);
             const int handle = object->HitTestHandle(at.x, at.y, &ox, &oy, &zoom);
             EXPECT_EQ(handle, 1);
             object->SetActiveHandle(handle);
             object->DrawHandles(&surface.dc, &surface.client, &ox, &oy, &zoom);
         }},
        {"track",
         [&] {
             for (int i = 0; i < 2; ++i)
                 object->DrawTracking(&surface.dc, &surface.client, &ox, &oy, &zoom);
         }},
        {"move",
         [&, undoCopy] {
             undoCopy();
             object->MoveBy(2, -1, &zoom);
         }},
        {"drag a vertex",
         [&, undoCopy] {
             undoCopy();
             object->MoveHandle(&surface.dc, 1, 86, 84, &ox, &oy, &zoom);
             object->MoveHandle(&surface.dc, 1, 88, 85, &ox, &oy, &zoom);
             object->SaveChanges();
             EXPECT_EQ(object->GetHandlePoint(1), CFloatPoint(88, 15));
         }},
        {"insert and delete",
         [&, device, undoCopy] {
             undoCopy();
             const CPoint a = device(0), b = device(1);
             const int vertices = object->GetPointCount();
             ASSERT_TRUE(object->InsertVertex((a.x + b.x) / 2, (a.y + b.y) / 2, &ox, &oy, &zoom));
             EXPECT_EQ(object->GetPointCount(), vertices + 1);
             auto* parts = static_cast<CMapPartList*>(object.get());
             ASSERT_TRUE(parts->DeleteVertex(1));
             const int runs = parts->GetStoredRunCount();
             ASSERT_TRUE(parts->DeleteVertex(vertices - 1));
             EXPECT_EQ(parts->GetStoredRunCount(), runs - 1);
             object->SaveChanges();
         }},
        {"measure",
         [&] {
             EXPECT_GT(object->GetLength(nullptr), 200.0);
             EXPECT_GE(object->GetArea(nullptr), 0.0);
         }},
    };
}

// The heap work of each step on a multi-part row stays a few times the row's
// bytes with no allocation a part, from 2^12 parts to 2^20, for each kind:
// read as the selection reads it (opening, drawing and hitting its layer are
// measured above), then through every step a user takes on it selected, and
// read back saved. A part object costs a thousand bytes and several allocations, and a
// step that made one for each part asked the whole for its vertices again
// for each: the first size fails such a step long before the second would end.
TEST_F(HugeRows, EveryUserStepOnARowOfAMillionPartsTakesWorkInProportionToTheRow)
{
    for (const auto& kind : kMultiPartKinds) {
        SCOPED_TRACE(kind.type);
        for (const int parts : {1 << 12, kParts}) {
            SCOPED_TRACE(parts);
            MakeFile({{1, kind.type, HugeRow(kind.separator, parts), Bounds(10, 90, 90, 10)}});
            const long long rowBytes = 16LL * (3 + 2LL * parts);
            Surface surface;
            std::unique_ptr<CMapObject> object;
            std::vector<std::unique_ptr<CMapObject>> copies;
            Open();
            layer->SetEditable(1);
            std::vector<UserStep> steps = {
                {"read",
                 [&] {
                     object.reset(layer->LoadObject(1, TRUE));
                     ASSERT_TRUE(object);
                     object->RefreshDevicePoints();
                 }},
            };
            for (UserStep& step : SelectedRowSteps(object, surface, copies))
                steps.push_back(std::move(step));
            for (const UserStep& step : steps) {
                SCOPED_TRACE(step.name);
                const HeapWork work;
                step.run();
                ASSERT_FALSE(HasFatalFailure());
                ASSERT_LT(work.Allocations(), 2LL * parts);
                ASSERT_LT(work.Bytes(), 8 * rowBytes);
            }
            // The row as saved: the triangle and every part but the one deleted.
            object.reset(layer->LoadObject(1, TRUE));
            ASSERT_TRUE(object);
            EXPECT_EQ(object->GetStoredRunCount(), parts);
            copies.clear();
            object.reset();
            model.reset();
        }
    }
}

// The same steps on a row whose part objects are made (as the boolean
// operations make them) cost each part the same at 2^9 parts and at 2^11:
// a part that asked for its vertices had its whole read and split the row
// for it alone, so that a row of twice the parts cost four times as much.
TEST_F(HugeRows, EveryUserStepThroughPartObjectsCostsEachPartTheSameAtEverySize)
{
    for (const auto& kind : kMultiPartKinds) {
        SCOPED_TRACE(kind.type);
        std::vector<double> perPart;
        for (const int parts : {1 << 9, 1 << 11}) {
            SCOPED_TRACE(parts);
            MakeFile({{1, kind.type, HugeRow(kind.separator, parts), Bounds(10, 90, 90, 10)}});
            Open();
            layer->SetEditable(1);
            Surface surface;
            std::vector<std::unique_ptr<CMapObject>> copies;
            std::unique_ptr<CMapObject> object(layer->LoadObject(1, TRUE));
            ASSERT_TRUE(object);
            // Parts made with no vertex in memory: each asks its whole for its run.
            object->UnloadGeometry();
            static_cast<CMapMultiPart*>(object.get())->GetFirstPart();
            const HeapWork work;
            object->RefreshDevicePoints();
            for (const UserStep& step : SelectedRowSteps(object, surface, copies)) {
                SCOPED_TRACE(step.name);
                step.run();
                ASSERT_FALSE(HasFatalFailure());
            }
            perPart.push_back((double)work.Bytes() / parts);
            copies.clear();
            object.reset();
            model.reset();
        }
        EXPECT_LT(perPart[1], perPart[0] * 1.1);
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

TEST_F(HugeRows, MultiPartKindsRefuseARowOfMorePartsThanTheyHoldAndKeepIt)
{
    for (const auto& kind : kMultiPartKinds) {
        SCOPED_TRACE(kind.type);
        // The triangle and the limit's number of parts: one run too many.
        MakeFile({{1, kind.type, HugeRow(kind.separator, kMaxStoredPartObjects), Bounds(10, 90, 90, 10)},
                  {2, MAP_OBJECT_POLYGON, Records({{60, 60}, {70, 60}, {70, 70}}), Bounds(60, 70, 70, 60)}});
        ModalRecorder boxes;
        const HeapWork work;
        Open();
        Surface().Draw(layer);
        EXPECT_LT(work.Allocations(), kMaxStoredPartObjects / 8);
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        const std::string text = boxes.Boxes()[0].text.GetString();
        EXPECT_NE(text.find("id 1: the object has more parts and rings than a layer holds in one row (2097152)"),
                  std::string::npos)
            << text;
        EXPECT_EQ(layer->GetObjectCount(), 1);
        model.reset();
        EXPECT_EQ(RawCount(), 2);
    }
}

// A polypolyline whose row would hold one run more than the limit: its count
// of runs stands in for two million part objects (gigabytes to build).
class TooManyRuns : public CMapPolyPolyline {
public:
    int GetStoredRunCount() override { return kMaxStoredPartObjects + 1; }
};

// What the opening would refuse is never written: an object of more parts
// than a row holds is refused as it is added, one within the limit is stored.
TEST_F(HugeRows, AnObjectOfMorePartsThanARowHoldsIsRefusedBeforeItIsWritten)
{
    MakeFile({});
    Open();
    for (const bool tooMany : {false, true}) {
        SCOPED_TRACE(tooMany);
        std::unique_ptr<CMapPolyPolyline> lines(tooMany ? new TooManyRuns : new CMapPolyPolyline);
        for (int i = 0; i < 2; ++i) {
            auto* part = new CMapPolyline;
            part->AppendPoint(CFloatPoint(10 + i, 10));
            part->AppendPoint(CFloatPoint(10 + i, 20));
            lines->AddPart(part);
        }
        if (!tooMany) {
            EXPECT_EQ(lines->GetStoredRunCount(), 2);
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
    // The last row a multi-part kind holds, and one run more.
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
