// The point-list base: vertex editing and joining, the geometry BLOB in a
// layer file (owned, borrowed, saved), and the device-point cache.
#include "tests/model/objects/LayerTestSupport.h"
#include "tests/model/polygons/PointListTestSupport.h"

#include "model/layers/MapObjectKinds.h"
#include "model/polygons/MapPolygon.h"
#include "model/polygons/MapPolyline.h"
#include "model/layers/RowStatements.h"
#include "platform/base/MessageBox.h"

#include <cmath>
#include <cstring>

namespace {
// Two little-endian doubles a vertex.
Bytes GeometryBlob(std::initializer_list<XY> points)
{
    // Each point becomes 16 bytes, x at offset 0 and y at offset 8, so {{1, 2}, {3, 4}} gives a
    // 32-byte BLOB.
    Bytes blob;
    for (const XY& p : points) {
        BYTE b[16];
        MapRecord::PutDouble(b, p.first);
        MapRecord::PutDouble(b + 8, p.second);
        blob.insert(blob.end(), b, b + 16);
    }
    return blob;
}
}

// ---------------------------------------------------------------- editing
TEST(PointList, AppendingSetsThenWidensTheBoundary)
{
    CMapPolyline line;
    line.AddDoublePoint(3, 4);
    // The first vertex sets the boundary to a zero-size rectangle on itself rather than widening
    // an empty one, and the first allocation holds 20 vertices.
    EXPECT_EQ(line.GetBoundary(), CDoubleRect(3.0, 4.0, 3.0, 4.0));
    EXPECT_EQ(line.GetCapacity(), 20);
    line.AddDoublePoint(-1, 9);
    EXPECT_EQ(line.GetBoundary(), CDoubleRect(-1.0, 4.0, 3.0, 9.0));
    EXPECT_TRUE(line.IsGeometryLoaded());
    EXPECT_TRUE(line.IsGeometryModified());
    // Nineteen more make 21 vertices, one past the first capacity of 20, so the array grows by
    // another 20 to 40.
    for (int i = 0; i < 19; ++i)
        line.AddDoublePoint(i, i);
    EXPECT_EQ(line.GetCapacity(), 40);
}

TEST(PointList, DeletingOutsideTheVerticesChangesNothing)
{
    CMapPolyline line;
    FillPoints(line, {{0, 0}, {5, 5}, {10, 0}});
    // Both -1 and 3 (the vertex count) are out of range and return false without touching the
    // vertices.
    EXPECT_FALSE(line.DeletePoint(-1));
    EXPECT_FALSE(line.DeletePoint(3));
    EXPECT_EQ(line.GetPointCount(), 3);
    // Removing (5, 5) also lowers the boundary's top from 5 to 0, so the rectangle is recomputed
    // from the vertices that remain rather than kept.
    EXPECT_TRUE(line.DeletePoint(1));
    EXPECT_EQ(PointsOf(line), (std::vector<XY>{{0, 0}, {10, 0}}));
    EXPECT_EQ(line.GetBoundary(), CDoubleRect(0.0, 0.0, 10.0, 0.0));
}

TEST(PointList, RemoveDuplicatePointsTakesOneOfEachPairPerStep)
{
    struct Case {
        std::initializer_list<XY> in;
        std::vector<XY> out;
    };
    const Case cases[] = {
        {{{1, 1}, {1, 1}, {1, 1}, {2, 2}}, {{1, 1}, {1, 1}, {2, 2}}},
        {{{1, 1}, {1, 1}, {2, 2}}, {{1, 1}, {2, 2}}},
        {{{1, 1}, {2, 2}}, {{1, 1}, {2, 2}}},
    };
    for (const Case& c : cases) {
        CMapPolyline line;
        FillPoints(line, c.in);
        line.RemoveDuplicatePoints();
        EXPECT_EQ(PointsOf(line), c.out);
    }
}

TEST(PointList, JoinAtEndsJoinsAtTheFirstSharedEndInTestOrder)
{
    struct Case {
        const char* name;
        std::initializer_list<XY> a, b;
        bool joined;
        std::vector<XY> out;
    };
    const Case cases[] = {
        {"first-first", {{1, 0}, {2, 0}}, {{1, 0}, {0, 0}}, true, {{0, 0}, {1, 0}, {2, 0}}},
        {"last-first", {{0, 0}, {1, 0}}, {{1, 0}, {2, 0}}, true, {{0, 0}, {1, 0}, {2, 0}}},
        {"first-last", {{1, 0}, {2, 0}}, {{-1, 0}, {0, 0}, {1, 0}}, true, {{-1, 0}, {0, 0}, {1, 0}, {2, 0}}},
        {"last-last", {{0, 0}, {1, 0}}, {{2, 0}, {1, 0}}, true, {{0, 0}, {1, 0}, {2, 0}}},
        {"none", {{0, 0}, {1, 0}}, {{5, 5}, {6, 6}}, false, {{0, 0}, {1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMapPolyline a, b;
        FillPoints(a, c.a);
        FillPoints(b, c.b);
        // The shared vertex appears once in each result. In first-first, b is reversed and goes
        // before a; in last-last, b is reversed and goes after a. With no shared end, FALSE comes
        // back and a is left as it was.
        EXPECT_EQ(a.JoinAtEnds(&b) != FALSE, c.joined);
        EXPECT_EQ(PointsOf(a), c.out);
    }
}

TEST(PointList, InsertAndPrependLeaveTheFlagsToTheCaller)
{
    CMapPolyline line;
    FillPoints(line, {{0, 0}, {10, 0}});
    // Setting the flags to the loaded bit alone clears every other bit, so the checks below show
    // that InsertPointAt and PrependPoint set neither the stale-index nor the modified bit.
    line.SetFlags(CMapObject::kGeometryLoaded);
    const double xy[2] = {5, 0};
    line.InsertPointAt(1, xy);
    line.PrependPoint(CFloatPoint(-5, 0));
    EXPECT_EQ(PointsOf(line), (std::vector<XY>{{-5, 0}, {0, 0}, {5, 0}, {10, 0}}));
    EXPECT_FALSE(line.IsIndexStale());
    EXPECT_FALSE(line.IsGeometryModified());
    // The boundary is still widened to take in the prepended vertex at x = -5.
    EXPECT_DOUBLE_EQ(line.GetBoundary().left, -5.0);
}

TEST(PointList, SameGeometryComparesStoredBytes)
{
    CMapPolyline a, b;
    // 0.0 and -0.0 compare equal as doubles but differ in their sign bit, so a byte comparison
    // tells them apart.
    FillPoints(a, {{0.0, 1}});
    FillPoints(b, {{-0.0, 1}});
    EXPECT_FALSE(a.IsSameGeometry(&b));
    EXPECT_TRUE(a.DiffersGeometry(&b));
    CMapPolyline c;
    FillPoints(c, {{0.0, 1}});
    EXPECT_TRUE(a.IsSameGeometry(&c));
}

TEST(PointList, CloneOwnsACopyAndKeepsTheIdWithoutTarget)
{
    CMapPolygon polygon;
    FillPoints(polygon, {{0, 0}, {4, 0}, {4, 3}});
    polygon.SetMapeID(12);
    std::unique_ptr<CMapObject> clone(polygon.Clone(nullptr));
    auto* copy = dynamic_cast<CMapPolygon*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetMapeID(), 12);
    EXPECT_EQ(PointsOf(*copy), PointsOf(polygon));
    // Distinct point buffers show the clone owns its own copy of the vertices.
    EXPECT_NE(copy->GetPoints(), polygon.GetPoints());
    EXPECT_EQ(copy->GetBoundary(), polygon.GetBoundary());
    // An empty polyline still clones to its own kind.
    std::unique_ptr<CMapObject> line(CMapPolyline().Clone(nullptr));
    EXPECT_EQ(line->GetType(), MAP_OBJECT_POLYLINE);
}

// A polygon's ring closes from its last vertex to its first; a polyline's
// chain does not.
TEST(PointList, QueriesOnTheVerticesCloseOnlyRings)
{
    CMapPolygon polygon;
    CMapPolyline line;
    for (CMapPointList* object : {(CMapPointList*)&polygon, (CMapPointList*)&line})
        FillPoints(*object, {{0, 0}, {10, 0}, {10, 10}});
    CFloatPoint onClosingEdge(5, 5.5);
    double tolerance = 1;
    EXPECT_TRUE(polygon.IsNearPoint(&onClosingEdge, &tolerance));
    EXPECT_FALSE(line.IsNearPoint(&onClosingEdge, &tolerance));
    // (5, 5.5) lies 0.5 / √2 ≈ 0.354 from the closing edge y = x of the ring; the chain lacks that
    // edge, and its nearest segment, x = 10, is 5 away.
    EXPECT_NEAR(polygon.GetDistance(onClosingEdge), 0.5 / std::sqrt(2.0), 1e-6);
    EXPECT_NEAR(line.GetDistance(onClosingEdge), 5.0, 1e-6);

    CArray<CFloatPoint, CFloatPoint&> ring, chain;
    polygon.GetOutlinePoints(ring);
    line.GetOutlinePoints(chain);
    // The ring's outline gets one more point than its three vertices to close it, and the chain's
    // outline gets none.
    EXPECT_EQ(ring.GetSize(), 4);
    EXPECT_EQ(chain.GetSize(), 3);

    CFloatPoint centre(7, 3);
    double radius = 7.7;   // every vertex is within, the boundary corner (0, 10) is not
    EXPECT_TRUE(line.IsWithinCircle(&centre, &radius));
    // At 7.5 the vertices (0, 0) and (10, 10), each √58 ≈ 7.62 from the centre, fall outside.
    radius = 7.5;
    EXPECT_FALSE(line.IsWithinCircle(&centre, &radius));

    const CFloatPoint around[4] = {CFloatPoint(-1, -1), CFloatPoint(11, -1), CFloatPoint(11, 11), CFloatPoint(-1, 11)};
    EXPECT_TRUE(line.IsInsidePolygon(around, 4));
    const CFloatPoint left[3] = {CFloatPoint(-1, -1), CFloatPoint(6, -1), CFloatPoint(-1, 11)};
    // This triangle leaves out the vertices (10, 0) and (10, 10), so the line is not wholly inside
    // it.
    EXPECT_FALSE(line.IsInsidePolygon(left, 3));

    line.ReverseDirection(true);
    EXPECT_EQ(PointsOf(line), (std::vector<XY>{{10, 10}, {10, 0}, {0, 0}}));
}

TEST(PointList, KindTableBuildsPolygonsAndPolylines)
{
    std::unique_ptr<CMapObject> polygon(CreateObjectOfKind(MAP_OBJECT_POLYGON));
    std::unique_ptr<CMapObject> polyline(CreateObjectOfKind(MAP_OBJECT_POLYLINE));
    EXPECT_NE(dynamic_cast<CMapPolygon*>(polygon.get()), nullptr);
    EXPECT_NE(dynamic_cast<CMapPolyline*>(polyline.get()), nullptr);
}

// ---------------------------------------------------------------- the geometry in a layer file
class PointListRows : public LayerFile {
protected:
    void TearDown() override
    {
        // Both statements are globals shared by every object; finalizing them here stops one
        // test's prepared statement from reaching the next test's layer file.
        g_LayerQueryStatement.Finalize();
        g_CurrentRowStatement.Finalize();
    }

    void InsertLine(int id, const Bytes& geo)
    {
        // Each row is a polyline with a default style, a fixed rectangle, and whatever geometry
        // bytes the case supplies.
        InsertRow(id, MAP_OBJECT_POLYLINE, StyleRecord(CMapStyle()), RectRecord(0, 0, 1, 1), geo);
    }
};

TEST_F(PointListRows, GeometryBlobLoadsAsWholeVertices)
{
    struct Case {
        Bytes geo;
        int count;
    };
    Bytes remainder = GeometryBlob({{1.5, -2}});
    // Sixteen bytes of one vertex plus 12 stray bytes: only whole 16-byte records count, so this
    // loads one vertex.
    remainder.insert(remainder.end(), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    const Case cases[] = {{Bytes{}, 0}, {remainder, 1}, {GeometryBlob({{1, 2}, {3, 4}}), 2}};
    int id = 1;
    for (const Case& c : cases) {
        InsertLine(id, c.geo);
        CMapPolyline line;
        LoadRow(&line, id++);
        line.LoadGeometry();
        EXPECT_EQ(line.GetPointCount(), c.count);
        // Loading allocates the stored count plus 20 spare slots, even for an empty BLOB.
        EXPECT_EQ(line.GetCapacity(), c.count + 20);
        EXPECT_TRUE(line.IsGeometryLoaded());
    }
}

// A run longer than the blocks it is read in: every double arrives unrounded,
// and a coordinate that is no finite number in the float range refuses the
// whole geometry wherever it lies, at either edge of a block or at the end.
TEST_F(PointListRows, LongRunLoadsEveryDigitOrNothingWhenAnyCoordinateIsOutOfRange)
{
    constexpr int kCount = 2 * 1024 + 5;
    auto run = [] {
        std::vector<XY> points;
        for (int i = 0; i < kCount; ++i)
            points.emplace_back(512345.678901 + i * 0.001, 5827999.9 - i * 0.013);
        return points;
    };
    auto blobOf = [](const std::vector<XY>& points) {
        Bytes blob;
        for (const XY& p : points) {
            const Bytes one = GeometryBlob({p});
            blob.insert(blob.end(), one.begin(), one.end());
        }
        return blob;
    };
    int id = 1;
    InsertLine(id, blobOf(run()));
    CMapPolyline sound;
    LoadRow(&sound, id++);
    sound.LoadGeometry();
    // The coordinates carry more digits than a float holds, so equality here means the doubles
    // were kept without narrowing.
    EXPECT_EQ(PointsOf(sound), run());
    EXPECT_EQ(sound.GetCapacity(), kCount + 20);

    struct Case {
        int at;
        bool y;
        double value;
    };
    // Indices 1023 and 1024 straddle the 1024th vertex, 2047 is the last of the second 1024, and
    // kCount - 1 is the final vertex; ±1.0e39 exceeds the largest float.
    const Case cases[] = {{0, false, std::nan("")},         {1023, true, 1.0e39}, {1024, false, -INFINITY},
                          {kCount - 1, true, std::nan("")}, {2047, false, -1.0e39}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        std::vector<XY> points = run();
        (c.y ? points[c.at].second : points[c.at].first) = c.value;
        InsertLine(id, blobOf(points));
        CMapPolyline line;
        LoadRow(&line, id++);
        line.LoadGeometry();
        // One bad coordinate anywhere leaves the polyline with no vertices at all, not with the
        // ones read before it.
        EXPECT_EQ(line.GetPointCount(), 0);
    }
}

TEST_F(PointListRows, SavedGeometryIsLittleEndianDoublePairs)
{
    auto* line = new CMapPolyline;
    FillPoints(*line, {{1.25, -2.5}, {5827999.9012, 3}});
    layer->AddObject(line, TRUE);
    const int id = line->GetMapeID();
    EXPECT_EQ(*Blob("mapeGeoData", id), GeometryBlob({{1.25, -2.5}, {5827999.9012, 3}}));

    CMapPolyline stored;
    LoadRow(&stored, id);
    stored.AddDoublePoint(7, 8);   // fetches the stored vertices before appending
    stored.SaveChanges();
    // The save writes the two stored vertices followed by the appended one, not the appended one
    // alone.
    EXPECT_EQ(*Blob("mapeGeoData", id), GeometryBlob({{1.25, -2.5}, {5827999.9012, 3}, {7, 8}}));
    delete line;
}

TEST_F(PointListRows, UnstoredObjectSavesNothing)
{
    CMapPolygon polygon;
    polygon.SetLayer(layer);
    FillPoints(polygon, {{0, 0}, {1, 0}, {1, 1}});
    polygon.GetStyle()->SetModified(true);
    // The polygon has a layer but was never added to it; the save writes no row and leaves the
    // style's modified mark set.
    polygon.SaveChanges();
    EXPECT_TRUE(polygon.GetStyle()->IsModified());
    EXPECT_EQ(Db()->QueryInt("select count(*) from _MapGeoData;"), 0);
}

// A load while another object borrows its geometry through the shared row
// statement reads this object's own row, so a save keeps the stored vertices.
TEST_F(PointListRows, LoadWhileAnotherObjectBorrowsReadsItsOwnRow)
{
    InsertLine(1, GeometryBlob({{1, 1}, {2, 2}}));
    InsertLine(2, GeometryBlob({{5, 5}, {6, 6}, {7, 7}}));
    CMapPolyline borrower, editor;
    LoadRow(&borrower, 1);
    LoadRow(&editor, 2);
    // A return of 1 with the borrowed flag set means the vertices come from the shared current-row
    // statement, not from an owned copy.
    ASSERT_EQ(borrower.AttachGeometry(), 1);
    EXPECT_TRUE(borrower.IsGeometryBorrowed());
    EXPECT_EQ(PointsOf(borrower), (std::vector<XY>{{1, 1}, {2, 2}}));

    // The borrower still holds the shared statement at this point, yet the editor reads the
    // vertices of row 2 and not those of row 1.
    editor.LoadGeometry();
    EXPECT_EQ(PointsOf(editor), (std::vector<XY>{{5, 5}, {6, 6}, {7, 7}}));
    editor.SaveChanges();
    EXPECT_EQ(*Blob("mapeGeoData", 2), GeometryBlob({{5, 5}, {6, 6}, {7, 7}}));

    // A borrowed geometry is never written; ending the borrow drops it.
    borrower.SaveChanges();
    borrower.DetachGeometry();
    // After the borrow ends, the object has no vertices left, and the shared statement is emptied.
    EXPECT_EQ(borrower.GetPointCount(), 0);
    EXPECT_TRUE(g_CurrentRowStatement.IsEmpty());
}

TEST_F(PointListRows, BorrowingInALayerLoopStepsToTheRowAndStopsAtTheEnd)
{
    InsertLine(1, GeometryBlob({{1, 1}}));
    InsertLine(2, GeometryBlob({{2, 2}, {3, 3}}));
    // The test prepares the layer loop's query itself and stands it on the first row, id 1.
    Db()->Prepare("select * from _MapGeoData order by mapeID;", g_LayerQueryStatement);
    ASSERT_EQ(g_LayerQueryStatement.Step(), SQLITE_ROW);

    CMapPolyline second;
    second.SetLayer(layer);
    second.SetMapeID(2);
    // Attaching id 2 steps the loop forward from row 1 to row 2 and borrows that row's two
    // vertices.
    ASSERT_EQ(second.AttachGeometry(), 1);
    EXPECT_EQ(PointsOf(second), (std::vector<XY>{{2, 2}, {3, 3}}));
    second.DetachGeometry();

    // An id the loop does not hold ends the search at the last row instead
    // of starting the statement over and over.
    CMapPolyline absent;
    absent.SetLayer(layer);
    absent.SetMapeID(9);
    // A return of 0 means no borrow took place and no vertices were read.
    EXPECT_EQ(absent.AttachGeometry(), 0);
    EXPECT_EQ(absent.GetPointCount(), 0);
    EXPECT_FALSE(absent.IsGeometryBorrowed());
}

TEST_F(PointListRows, ObjectWithoutItsRowDrawsNothing)
{
    CMapPolyline orphan;
    orphan.SetLayer(layer);
    orphan.SetMapeID(5);
    // No row has id 5; attaching still returns 1, but yields zero vertices, so there is nothing to
    // draw.
    ASSERT_EQ(orphan.AttachGeometry(), 1);
    EXPECT_EQ(orphan.GetPointCount(), 0);
    orphan.DetachGeometry();
}

// The map's paint builds each object from its row and draws it with the
// vertices borrowed from the row its query stands on.
TEST_F(PointListRows, MapPaintDrawsStoredPolygonsAndPolylines)
{
    auto* polygon = new CMapPolygon;
    FillPoints(*polygon, {{10, 10}, {40, 10}, {40, 40}, {10, 40}});
    polygon->GetStyle()->SetBrushStyle(MAPBRUSH_SOLID);
    polygon->GetStyle()->SetBrushColor(RGB(0, 0, 255));
    polygon->GetStyle()->SetPenColor(RGB(255, 0, 0));
    polygon->GetStyle()->SetPenWidth(0.0f);
    layer->AddObject(polygon, TRUE);
    auto* line = new CMapPolyline;
    FillPoints(*line, {{60, 20}, {90, 20}});
    line->GetStyle()->SetPenColor(RGB(0, 128, 0));
    line->GetStyle()->SetPenWidth(0.0f);
    layer->AddObject(line, TRUE);
    // Deleting the in-memory objects leaves the rows as the only source, so the paint below must
    // rebuild both from the file.
    delete polygon;
    delete line;

    Surface surface(100);
    RECT client = surface.Client();
    double x0 = 0, y0 = 0, zoom = 1;
    model.Draw(&surface.dc, &client, &x0, &y0, &zoom);
    // Map (25, 25) shows at device (25, 75) because device y is 100 minus map y; (75, 80) lies on
    // the green line at map y 20.
    EXPECT_EQ(surface.dc.GetPixel(25, 75), RGB(0, 0, 255));
    EXPECT_EQ(surface.dc.GetPixel(10, 75), RGB(255, 0, 0));
    EXPECT_EQ(surface.dc.GetPixel(75, 80), RGB(0, 128, 0));
    EXPECT_EQ(surface.dc.GetPixel(50, 50), RGB(255, 255, 255));
    // The paint leaves the layer query statement empty once it is done.
    EXPECT_TRUE(g_LayerQueryStatement.IsEmpty());
}

// ---------------------------------------------------------------- the device-point cache
class DevicePoints : public ::testing::Test {
protected:
    void SetUp() override { g_DefaultViewHeight = 100; }
    RECT client{0, 0, 100, 100};
    double x0 = 0, y0 = 0, zoom = 1;
};

TEST_F(DevicePoints, VerticesWithinOnePixelStepCollapseToOne)
{
    CMapPolyline line;
    FillPoints(line, {{10, 10}, {10.5, 10.2}, {10.9, 10.9}, {11, 11}});
    line.BuildDevicePoints(nullptr, &client, &x0, &y0, &zoom);
    ASSERT_EQ(line.GetDeviceCache()->GetChunkCount(), 1);
    // The first vertex maps to device (10, 90); the next three fall within one pixel of it and add
    // no device point.
    EXPECT_EQ(line.GetDeviceCache()->GetPointCount(), 1);
    EXPECT_EQ(line.GetDeviceCache()->GetChunk(0)->GetAt(0).x, 10);
    EXPECT_EQ(line.GetDeviceCache()->GetChunk(0)->GetAt(0).y, 90);
}

TEST_F(DevicePoints, RebuildsOnlyWhenStaleOrZoomed)
{
    CMapPolyline line;
    FillPoints(line, {{10, 10}, {20, 20}});
    line.BuildDevicePoints(nullptr, &client, &x0, &y0, &zoom);
    const double moved[2] = {30, 30};
    line.SetPoint(1, moved);
    line.BuildDevicePoints(nullptr, &client, &x0, &y0, &zoom);
    // SetPoint alone does not mark the cache stale, so the rebuild keeps the old device x of 20.
    EXPECT_EQ(line.GetDeviceCache()->GetChunk(0)->GetAt(1).x, 20);
    line.InvalidateDevicePoints();
    line.BuildDevicePoints(nullptr, &client, &x0, &y0, &zoom);
    EXPECT_EQ(line.GetDeviceCache()->GetChunk(0)->GetAt(1).x, 30);
    double half = 0.5;
    line.CheckDeviceZoom(&half);
    // A zoom different from the cached one empties the cache.
    EXPECT_EQ(line.GetDeviceCache()->GetPointCount(), 0);
    line.BuildDevicePoints(nullptr, &client, &x0, &y0, &half);
    // At zoom 0.5 the map x 30 lands at device x 60: a device coordinate is the map coordinate
    // divided by the zoom.
    EXPECT_EQ(line.GetDeviceCache()->GetChunk(0)->GetAt(1).x, 60);
}

TEST_F(DevicePoints, ShiftAndHeightChangeMoveTheCachedPoints)
{
    CMapPolygon polygon;
    FillPoints(polygon, {{10, 10}, {20, 10}, {20, 20}});
    polygon.BuildDevicePoints(nullptr, &client, &x0, &y0, &zoom);
    CMapObject* object = &polygon;
    object->ShiftDevicePoints(5, -3);
    EXPECT_EQ(polygon.GetDeviceCache()->GetChunk(0)->GetAt(0).x, 15);
    // The shift moves both the cached points, (10, 90) to (15, 87), and the cached device
    // rectangle.
    EXPECT_EQ(polygon.GetDeviceCache()->GetChunk(0)->GetAt(0).y, 87);
    EXPECT_EQ(polygon.GetDeviceCache()->GetDeviceRect().left, 15);
    object->AdjustDeviceHeight(110);
    // A height of 110 instead of the default 100 moves every cached y down by 10, from 87 to 97.
    EXPECT_EQ(polygon.GetDeviceCache()->GetChunk(0)->GetAt(0).y, 97);
}

TEST_F(DevicePoints, HandleSquaresLeaveOutTheirRightAndBottomEdges)
{
    CMapPolyline line;
    FillPoints(line, {{10, 10}, {50, 50}});
    struct Case {
        int x, y, handle;
    };
    // Handle 0 sits at device (10, 90): x 7 and y 87, three pixels before it, still hit, while x
    // 13 and y 93, three pixels after, miss. Map (50, 50) is device (50, 50), which is handle 1.
    const Case cases[] = {{10, 90, 0}, {7, 90, 0}, {13, 90, -1}, {10, 87, 0}, {10, 93, -1}, {50, 50, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(line.HitTestHandle(c.x, c.y, &x0, &y0, &zoom), c.handle) << c.x << "," << c.y;
}

// At a zoom where the object spans far beyond the 16-bit device range, the
// cache holds only the pieces in a window around the client area.
TEST_F(DevicePoints, FarZoomKeepsOnlyThePiecesNearTheView)
{
    CMapPolyline line;
    FillPoints(line, {{-1e6, 0.05}, {1e6, 0.05}, {1e6, 1e6}});
    double fine = 0.001;
    // At zoom 0.001 the line's x range of ±1e6 becomes ±1e9 device pixels.
    line.BuildDevicePoints(nullptr, &client, &x0, &y0, &fine);
    const CDevicePointCache* cache = line.GetDeviceCache();
    ASSERT_TRUE(cache->IsClipped());
    ASSERT_GE(cache->GetPointCount(), 2);
    for (int c = 0; c < cache->GetChunkCount(); ++c) {
        for (int i = 0; i < cache->GetChunk(c)->GetCount(); ++i) {
            const POINT p = cache->GetChunk(c)->GetAt(i);
            EXPECT_GE(p.x, -500);
            EXPECT_LE(p.x, 600);
        }
    }
    Surface surface(100);
    line.Draw(&surface.dc, &client, &x0, &y0, &fine);
    // Map y 0.05 at zoom 0.001 is 50 pixels up, so the horizontal piece crosses device (50, 50).
    EXPECT_NE(surface.dc.GetPixel(50, 50), RGB(255, 255, 255));

    // A small scroll reuses the shifted pieces.
    double scrolledY = 0.1;
    // Moving the origin to y 0.1 is 100 pixels at this zoom, so the cached pieces are shifted by
    // that same 100 before the rebuild.
    line.ShiftDevicePoints(0, 100);
    line.BuildDevicePoints(nullptr, &client, &x0, &scrolledY, &fine);
    EXPECT_EQ(cache->GetDeviceRect().top, -300);
    // Scrolled 2000 pixels up the line lies below the window: it is cut again,
    // nothing is kept and nothing of the old pieces is drawn.
    double farY = 2.0;
    // Another 1900 pixels brings the total shift to 2000, matching farY 2.0 at zoom 0.001.
    line.ShiftDevicePoints(0, 1900);
    line.BuildDevicePoints(nullptr, &client, &x0, &farY, &fine);
    EXPECT_EQ(cache->GetDeviceRect().top, -400);
    EXPECT_EQ(cache->GetPointCount(), 0);
}

// Long chunks are drawn as a path; the result is the same figure.
TEST(DevicePointArray, LongChunksDrawTheSameFilledFigure)
{
    // One count just below the path threshold and one at it, so both ways of drawing must fill the
    // same square.
    for (const int count : {CDevicePointArray::kPathThreshold - 1, CDevicePointArray::kPathThreshold}) {
        CDevicePointArray ring;
        ring.Reserve(count);
        // A square 10..50 walked point by point along its four sides.
        const int side = count / 4;
        for (int i = 0; i < count; ++i) {
            const int s = std::min(i / side, 3), k = i - s * side;
            const int len = s == 3 ? count - 3 * side : side;
            const int t = 40 * k / len;
            const POINT corners[4] = {{10 + t, 10}, {50, 10 + t}, {50 - t, 50}, {10, 50 - t}};
            ring.Append(corners[s]);
        }
        Surface surface(60);
        CBrush brush(RGB(0, 0, 255));
        CBrush* old = surface.dc.SelectObject(&brush);
        ring.Draw(&surface.dc, TRUE);
        surface.dc.SelectObject(old);
        SCOPED_TRACE(count);
        EXPECT_EQ(surface.dc.GetPixel(30, 30), RGB(0, 0, 255));
        // The outline on the left edge is drawn in the DC's default black pen.
        EXPECT_EQ(surface.dc.GetPixel(10, 30), RGB(0, 0, 0));
        EXPECT_EQ(surface.dc.GetPixel(5, 30), RGB(255, 255, 255));
    }
}
