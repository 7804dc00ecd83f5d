// Polygons and polylines: measures in the plane and on the sphere, the
// containment and hit tests, vertex insertion, points along the outline,
// splitting, clipping, and drawing on a memory surface.
#include "tests/model/polygons/PointListTestSupport.h"

#include "core/Settings.h"
#include "model/layers/MapLayer.h"
#include "model/polygons/MapPolyParts.h"
#include "model/polygons/MapPolygon.h"
#include "model/polygons/MapPolyline.h"

#include <ogr_spatialref.h>

#include <cmath>
#include <memory>
#include <random>
#include <utility>

namespace {
constexpr double kPi = 3.141592653589793;

// Builds a WGS84 geographic reference with the traditional GIS axis order, so x is read as
// longitude and y as latitude, matching the (lon, lat) pairs these tests pass to FillPoints.
OGRSpatialReference Geographic()
{
    OGRSpatialReference srs;
    srs.SetWellKnownGeogCS("WGS84");
    srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    return srs;
}

// Great-circle distance in metres by the spherical law of cosines on a sphere of radius 6370997 m.
// The cosine is clamped to 1 so that rounding just above 1 for equal or nearly equal points cannot
// make acos return NaN. For example, Great(0, 0, 1, 0) gives c = cos(1°) and about 111195 m.
double Great(double lon1, double lat1, double lon2, double lat2)
{
    const double k = kPi / 180;
    const double c = std::sin(lat1 * k) * std::sin(lat2 * k)
        + std::cos(lat1 * k) * std::cos(lat2 * k) * std::cos((lon1 - lon2) * k);
    return 6370997.0 * std::acos(std::min(1.0, c));
}

// Fixture for the tests that work in device pixels. It saves g_SnapPoints before setting it to 3
// and restores it in TearDown, so later tests see the earlier value.
class View : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_DefaultViewHeight = 100;
        m_nSnap = g_SnapPoints;
        // The hit and insert tests below count on this snap distance of 3 pixels.
        g_SnapPoints = 3;
    }
    void TearDown() override { g_SnapPoints = m_nSnap; }
    // With this 100-pixel client, origin (0, 0) and zoom 1, device (px, py) is map (px, 100 - py).
    // For example, device (30, 91) is map (30, 9).
    RECT client{0, 0, 100, 100};
    double x0 = 0, y0 = 0, zoom = 1;
    int m_nSnap = 0;
};
}

// ---------------------------------------------------------------- measures
TEST(PolygonMeasure, UnitSquareInThePlane)
{
    // A null reference means measures are taken in the plane. The closed square adds its closing
    // edge, giving a perimeter of 4. The same points as an open line give 3 and enclose no area.
    CMapPolygon square;
    FillPoints(square, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    EXPECT_DOUBLE_EQ(square.GetArea(nullptr), 1.0);
    EXPECT_DOUBLE_EQ(square.GetLength(nullptr), 4.0);
    CMapPolyline open;
    FillPoints(open, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    EXPECT_DOUBLE_EQ(open.GetLength(nullptr), 3.0);
    EXPECT_DOUBLE_EQ(open.GetArea(nullptr), 0.0);
}

// On a geographic map lengths run on the sphere of 6370997 m and areas on the
// one of 6378249 m; a repeated vertex (common in GPS tracks) adds nothing and
// never turns the whole into NaN.
TEST(PolygonMeasure, OneDegreeSquareOnTheSphereWithRepeatedVertices)
{
    OGRSpatialReference srs = Geographic();
    CMapPolygon square;
    FillPoints(square, {{0, 0}, {0, 0}, {1, 0}, {1, 1}, {1, 1}, {0, 1}});
    // The repeated vertices would add arcs of zero length here, so the expected perimeter is just
    // the four one-degree arcs.
    const double perimeter = Great(0, 0, 1, 0) + Great(1, 0, 1, 1) + Great(1, 1, 0, 1) + Great(0, 1, 0, 0);
    EXPECT_NEAR(square.GetLength(&srs), perimeter, 1e-6 * perimeter);
    // The band between the equator and 1 degree north, one degree wide.
    const double r = 6378249.0;
    // On a sphere of radius r, the zone between latitudes 0 and φ over a longitude span Δλ has
    // area r²·Δλ·(sin φ − sin 0). With Δλ = φ = 1°, this is about 4.0682e13 × 3.046e-4 ≈ 1.239e10
    // m², and the tolerance allows about 2.5e7 m².
    const double band = r * r * (kPi / 180) * std::sin(kPi / 180);
    EXPECT_NEAR(square.GetArea(&srs), band, 2e-3 * band);

    CMapPolyline track;
    FillPoints(track, {{0, 0}, {0, 0}, {1, 0}, {1, 0}});
    // The duplicated endpoints leave a single one-degree arc, about 111195 m.
    EXPECT_NEAR(track.GetLength(&srs), Great(0, 0, 1, 0), 1e-6);
    EXPECT_FALSE(std::isnan(track.GetLength(&srs)));

    CMapPolygon meridian;
    // Every vertex lies on longitude 5, and the ring goes up and comes back along the same
    // meridian, so it encloses exactly nothing.
    FillPoints(meridian, {{5, 0}, {5, 10}, {5, 20}, {5, 10}});
    EXPECT_DOUBLE_EQ(meridian.GetArea(&srs), 0.0);
}

TEST(PolygonMeasure, PointsAlongTheOutline)
{
    // polygon selects the closed or the open object. d is the distance along the outline. found, x
    // and y are the expected result.
    struct Case {
        bool polygon;
        double d;
        bool found;
        double x, y;
    };
    // The 4 by 4 square has a closed perimeter of 16 and an open length of 12. For d = 5, four
    // units reach (4, 0) and one more goes up to (4, 1). For d = 15, twelve units reach (0, 4) and
    // three more down the closing edge give (0, 1). For the line, d = 9.5 passes 8 and then goes
    // 1.5 left from (4, 4), giving (2.5, 4). A distance equal to the full length (16 closed, 12
    // open) is expected to find nothing.
    const Case cases[] = {
        {true, 0, true, 0, 0},   {true, 5, true, 4, 1},    {true, 15, true, 0, 1},
        {true, 16, false, 0, 0}, {false, 0, true, 0, 0},   {false, 9.5, true, 2.5, 4},
        {false, 12, false, 0, 0},
    };
    for (const Case& c : cases) {
        CMapPolygon polygon;
        CMapPolyline line;
        // Casting to the shared base lets one loop test both kinds. Both objects are built each
        // time, but only the chosen one is filled.
        CMapPointList& object = c.polygon ? (CMapPointList&)polygon : (CMapPointList&)line;
        FillPoints(object, {{0, 0}, {4, 0}, {4, 4}, {0, 4}});
        // Presetting -1 makes a case fail if the call reports success but never writes the point.
        double x = -1, y = -1;
        SCOPED_TRACE(c.d);
        EXPECT_EQ(object.GetPointAtDistance(c.d, &x, &y) != FALSE, c.found);
        if (c.found) {
            EXPECT_DOUBLE_EQ(x, c.x);
            EXPECT_DOUBLE_EQ(y, c.y);
        }
    }
    // A single vertex has no edge, so there is no point at distance 0 and its length is 0.
    CMapPolyline single;
    single.AddDoublePoint(1, 1);
    double x, y;
    EXPECT_FALSE(single.GetPointAtDistance(0, &x, &y));
    EXPECT_DOUBLE_EQ(single.GetLength(nullptr), 0.0);
}

TEST(PolygonMeasure, LabelPointIsTheMeanOfTheVertices)
{
    CMapPolygon polygon;
    FillPoints(polygon, {{0, 0}, {6, 0}, {6, 3}});
    // The mean of the three vertices is ((0 + 6 + 6) / 3, (0 + 0 + 3) / 3) = (4, 1). A polygon
    // with no vertices gives 0.
    EXPECT_FLOAT_EQ(polygon.GetLabelPoint().x, 4.0f);
    EXPECT_FLOAT_EQ(polygon.GetLabelPoint().y, 1.0f);
    EXPECT_FLOAT_EQ(CMapPolygon().GetLabelPoint().x, 0.0f);
}

// ---------------------------------------------------------------- containment
TEST(PolygonContains, CrossingNumberWithPointsLevelWithVertices)
{
    // A ring with a local minimum at (5, 0) and a local maximum at (5, 10).
    CMapPolygon ring;
    // The rows y = 0, 2 and 8 pass exactly through vertices, including the bottom at (5, 0). There
    // a crossing count must count each vertex the right number of times. (1, 0) and (-1, 2) lie
    // outside, and (1, 2) and (9, 8) lie inside. Both containment calls must agree on every case.
    FillPoints(ring, {{0, 2}, {5, 0}, {10, 2}, {10, 8}, {5, 10}, {0, 8}});
    struct Case {
        double x, y;
        bool inside;
    };
    const Case cases[] = {{5, 5, true},  {1, 0, false}, {5, 0.5, true}, {-1, 2, false},
                          {1, 2, true},  {9, 8, true},  {11, 5, false}, {5, 9.5, true}};
    for (const Case& c : cases) {
        // ContainsXY takes its coordinates by pointer, so copies of the case values are passed.
        double x = c.x, y = c.y;
        EXPECT_EQ(ring.ContainsXY(&x, &y) != FALSE, c.inside) << c.x << "," << c.y;
        EXPECT_EQ(ring.IsPointInside(CFloatPoint(c.x, c.y)) != FALSE, c.inside) << c.x << "," << c.y;
    }
}

TEST(PolygonContains, RectangleInsideOnlyWhenNoEdgeEntersIt)
{
    // A U whose notch reaches down between x = 4 and 6 to y = 4.
    CMapPolygon u;
    FillPoints(u, {{0, 0}, {10, 0}, {10, 10}, {6, 10}, {6, 4}, {4, 4}, {4, 10}, {0, 10}});
    // inside lies wholly in the left arm. overNotch spans x 1 to 9 at y 5 to 9, covering the notch
    // between x 4 and 6, which lies outside the U. partly runs past the right edge at x = 10.
    const CDoubleRect inside(1.0, 1.0, 3.0, 3.0), overNotch(1.0, 5.0, 9.0, 9.0), partly(8.0, 8.0, 12.0, 9.0);
    EXPECT_TRUE(u.ContainsRectangle(&inside));
    EXPECT_FALSE(u.ContainsRectangle(&overNotch));
    EXPECT_FALSE(u.ContainsRectangle(&partly));
}

// ---------------------------------------------------------------- editing at the cursor
TEST_F(View, InsertVertexTakesTheFirstNearEdgeClosingEdgeFirst)
{
    CMapPolygon polygon;
    // (30, 91) maps to (30, 9), one unit below the bottom edge and within the snap of 3. The
    // vertex is stored where the cursor is, not projected onto the edge. (30, 60) maps to (30,
    // 40), ten units from every edge, so nothing is inserted.
    FillPoints(polygon, {{10, 10}, {50, 10}, {50, 50}, {10, 50}});
    // Device (10, 70) is map (10, 30): on the closing edge.
    EXPECT_TRUE(polygon.InsertVertex(10, 70, &x0, &y0, &zoom));
    EXPECT_EQ(PointsOf(polygon).back(), XY(10, 30));
    // After an insertion, the cached device points no longer match the vertices and must be
    // rebuilt before the next hit test or drawing.
    EXPECT_TRUE(polygon.AreDevicePointsStale());
    EXPECT_TRUE(polygon.InsertVertex(30, 91, &x0, &y0, &zoom));
    EXPECT_EQ(PointsOf(polygon)[1], XY(30, 9));
    EXPECT_FALSE(polygon.InsertVertex(30, 60, &x0, &y0, &zoom));

    CMapPolyline line;
    FillPoints(line, {{10, 10}, {50, 10}});
    // (58, 90) maps to (58, 10), eight units past the end at (50, 10), which is more than the snap
    // of 3.
    EXPECT_FALSE(line.InsertVertex(58, 90, &x0, &y0, &zoom));   // beyond the last vertex
    EXPECT_TRUE(line.InsertVertex(30, 90, &x0, &y0, &zoom));
    EXPECT_EQ(PointsOf(line), (std::vector<XY>{{10, 10}, {30, 10}, {50, 10}}));
    CMapPolyline single;
    single.AddDoublePoint(10, 10);
    // A single vertex has no edge to insert into, so the call returns 0.
    EXPECT_EQ(single.InsertVertex(10, 90, &x0, &y0, &zoom), 0);
}

// ---------------------------------------------------------------- hit tests
TEST_F(View, PolygonHitsOnlyInsideItsCachedRing)
{
    CMapPolygon polygon;
    FillPoints(polygon, {{10, 10}, {50, 10}, {50, 50}, {10, 50}});
    // Never drawn: no device points, no hit anywhere.
    EXPECT_FALSE(polygon.HitTest(30, 70, &x0, &y0, &zoom));
    // (30, 70) maps to (30, 30), inside the square, yet the test expects no hit until
    // BuildDevicePoints has filled the cache.
    EXPECT_FALSE(CMapPolygon().HitTest(0, 0, &x0, &y0, &zoom));
    polygon.BuildDevicePoints(nullptr, &client, &x0, &y0, &zoom);
    EXPECT_TRUE(polygon.HitTest(30, 70, &x0, &y0, &zoom));
    // (70, 70) maps to (70, 30), right of the square.
    EXPECT_FALSE(polygon.HitTest(70, 70, &x0, &y0, &zoom));
}

TEST_F(View, PolylineHitUsesThePenWidthOnlyWithoutCachedPoints)
{
    CMapPolyline line;
    FillPoints(line, {{10, 50}, {90, 50}});
    line.GetStyle()->SetPenWidth(10.0f);
    // 7 pixels off: within half the pen (5) plus the snap distance (3).
    EXPECT_TRUE(line.HitTest(50, 57, &x0, &y0, &zoom));
    // Once the device points are cached, the point 7 pixels off misses while the one 3 pixels off
    // hits. The tolerance then comes down to the snap distance alone.
    line.BuildDevicePoints(nullptr, &client, &x0, &y0, &zoom);
    EXPECT_FALSE(line.HitTest(50, 57, &x0, &y0, &zoom));
    EXPECT_TRUE(line.HitTest(50, 53, &x0, &y0, &zoom));
}

// A polygon and a polyline of 10^6 random points seen so close that they are
// cut to the window, through which some hundred of their edges run: both are
// clipped (in n log n work, see ViewClipping) and hit where they lie. A
// point the polygon holds, as its even-odd rule says, is held by an odd
// number of the clipped rings, so it hits.
TEST_F(View, RowsOfAMillionRandomPointsAreHitAtAFarZoom)
{
    constexpr int kPoints = 1000000;
    // A fixed seed makes the million points, and so every expectation below, the same on each run.
    std::mt19937 random(17);
    std::uniform_real_distribution<double> coordinate(0.0, 100.0);
    CMapPolygon polygon;
    CMapPolyline line;
    for (int i = 0; i < kPoints; ++i) {
        const double x = coordinate(random), y = coordinate(random);
        polygon.AddDoublePoint(x, y);
        line.AddDoublePoint(x, y);
    }
    // 10^5 pixels to the map unit: the rows are 10^7 pixels wide.
    double fine = 1e-5, originX = 50.0, originY = 50.0;
    polygon.BuildDevicePoints(nullptr, &client, &originX, &originY, &fine);
    line.BuildDevicePoints(nullptr, &client, &originX, &originY, &fine);
    // Converts a device pixel to map coordinates with the same mapping as the fixture, scaled by
    // fine. For example, (10, 10) becomes (50.0001, 50.0009), so the window spans map 50 to 50.001
    // on both axes.
    const auto mapOf = [&](int px, int py) { return std::make_pair(originX + px * fine, originY + (100 - py) * fine); };
    int held = 0;
    // This samples a 5 by 5 grid at pixels 10, 30, 50, 70 and 90.
    for (int py = 10; py < 100; py += 20) {
        for (int px = 10; px < 100; px += 20) {
            // Only where the rule gives the same answer a few pixels around.
            bool same = true, inside = false;
            // d = 0 is the grid point itself, because (d > 0) zeroes both offsets. d = 1 to 4 are
            // the four diagonal neighbours 3 pixels away: (+3, −3), (−3, −3), (+3, +3) and (−3,
            // +3). The loop stops at the first neighbour whose answer differs.
            for (int d = 0; d < 5 && same; ++d) {
                auto [x, y] = mapOf(px + (d % 2 ? 3 : -3) * (d > 0), py + (d > 2 ? 3 : -3) * (d > 0));
                const bool here = polygon.ContainsXY(&x, &y) != 0;
                same = d == 0 || here == inside;
                inside = here;
            }
            // Only points that are inside with a stable answer are checked. A pixel beside a
            // boundary may round either way between containment and the drawn rings.
            if (same && inside) {
                ++held;
                EXPECT_TRUE(polygon.HitTest(px, py, &originX, &originY, &fine)) << px << ", " << py;
            }
        }
    }
    // Without this, a grid that never lands inside would pass without checking any hit.
    EXPECT_GT(held, 0);
    // The line is hit where its first edge across the window's middle row
    // crosses that row.
    const double rowY = originY + 50 * fine;
    double crossX = -1;
    // The scan walks the edges in order and keeps the first one that crosses the middle row within
    // pixels 10 to 90, away from the window border.
    for (int i = 1; i < kPoints && crossX < 0; ++i) {
        const CFloatPoint a = line.GetPoint(i - 1), b = line.GetPoint(i);
        // This skips edges whose ends lie on the same side of the row. An end exactly on the row
        // counts as below it.
        if ((a.y > rowY) == (b.y > rowY))
            continue;
        // Linear interpolation along the edge gives the x where it meets rowY.
        const double x = a.x + (rowY - a.y) * (b.x - a.x) / (b.y - a.y);
        if (x > originX + 10 * fine && x < originX + 90 * fine)
            crossX = x;
    }
    ASSERT_GE(crossX, 0);
    // The map x is turned back into a pixel by undoing mapOf and rounding to the nearest column.
    EXPECT_TRUE(line.HitTest((int)std::lround((crossX - originX) / fine), 50, &originX, &originY, &fine));
}

// ---------------------------------------------------------------- building shapes
TEST(PolygonShapes, EllipseOfSixtyFourVerticesFromPiOverSixteen)
{
    // The box has centre (20, 10) and semi-axes 20 and 10, hence the divisors 400 and 100 in the
    // ellipse equation below. The first vertex lies in the direction π/16 from the centre.
    CMapPolygon ellipse;
    const CDoubleRect box(0.0, 0.0, 40.0, 20.0);
    ellipse.MakeEllipse(&box);
    ASSERT_EQ(ellipse.GetPointCount(), 64);
    const CFloatPoint first = ellipse.GetPoint(0);
    EXPECT_NEAR(std::atan2(first.y - 10.0, first.x - 20.0), kPi / 16, 1e-6);
    for (const XY& p : PointsOf(ellipse))
        EXPECT_NEAR((p.first - 20) * (p.first - 20) / 400 + (p.second - 10) * (p.second - 10) / 100, 1.0, 1e-5);
    CMapPolygon rectangle;
    // The corners come out counter-clockwise from the box's minimum corner.
    rectangle.MakeRectangle(&box);
    EXPECT_EQ(PointsOf(rectangle), (std::vector<XY>{{0, 0}, {40, 0}, {40, 20}, {0, 20}}));
}

TEST(PolygonShapes, ClippedToARectangleGivesOnePolygonPerPiece)
{
    CMapPolygon u;
    FillPoints(u, {{0, 0}, {10, 0}, {10, 10}, {6, 10}, {6, 4}, {4, 4}, {4, 10}, {0, 10}});
    // Clipping to y ≥ 6 keeps the top 4 units of each arm, x 0 to 4 and 6 to 10. The notch bottom
    // at y = 4 lies below the window, so the arms come apart: 16 + 16 = 32.
    const CDoubleRect top(-1.0, 6.0, 11.0, 12.0);
    // The caller owns the returned collection. An empty result still comes back as an object with
    // zero parts.
    std::unique_ptr<CMapPolyPolygon> pieces(u.ClipToRectangle(&top));
    ASSERT_EQ(pieces->GetPartCount(), 2);
    double area = 0;
    // GetNextPart returns the part at pos and advances pos, ending with a null position.
    for (POSITION pos = pieces->GetHeadPartPosition(); pos;)
        area += static_cast<CMapPolygon*>(pieces->GetNextPart(pos))->GetArea(nullptr);
    EXPECT_DOUBLE_EQ(area, 32.0);
    const CDoubleRect away(20.0, 20.0, 30.0, 30.0);
    EXPECT_EQ(std::unique_ptr<CMapPolyPolygon>(u.ClipToRectangle(&away))->GetPartCount(), 0);
}

TEST(PolygonSplit, StraightCutGivesTheTwoHalves)
{
    CMapPolygon square;
    FillPoints(square, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    CMapPolyline cut;
    // The cut starts and ends outside the square, so it crosses twice, at (4, 0) and (4, 10). The
    // parts are 4 by 10 and 6 by 10.
    FillPoints(cut, {{4, -5}, {4, 15}});
    std::unique_ptr<CMapPolyPolygon> parts(square.SplitByLine(&cut));
    ASSERT_EQ(parts->GetPartCount(), 2);
    std::vector<double> areas;
    for (POSITION pos = parts->GetHeadPartPosition(); pos;) {
        auto* part = static_cast<CMapPolygon*>(parts->GetNextPart(pos));
        areas.push_back(part->GetArea(nullptr));
        EXPECT_EQ(part->GetPointCount(), 4);
    }
    // The part order is not checked, only the two areas.
    std::sort(areas.begin(), areas.end());
    EXPECT_DOUBLE_EQ(areas[0], 40.0);
    EXPECT_DOUBLE_EQ(areas[1], 60.0);
    EXPECT_EQ(square.GetPointCount(), 4);   // the polygon itself is left as it was
}

TEST(PolygonSplit, ACutSnappedToAVertexWhereTheLineBendsCountsThatCrossingOnce)
{
    CMapPolygon square;
    FillPoints(square, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    // Bent on the vertex (0, 0) and leaving through (10, 6): once crossing the
    // far edge, once bent on it too.
    for (auto points : {std::initializer_list<XY>{{-5, -2}, {0, 0}, {15, 9}},
                        std::initializer_list<XY>{{-5, -2}, {0, 0}, {10, 6}, {15, 6}}}) {
        // Both cuts run through the square from the corner (0, 0) to (10, 6). The slope 9 / 15
        // gives y = 6 at x = 10. The part below is a triangle of 10 × 6 / 2 = 30, and the rest is
        // 70.
        CMapPolyline cut;
        FillPoints(cut, points);
        std::unique_ptr<CMapPolyPolygon> parts(square.SplitByLine(&cut));
        ASSERT_EQ(parts->GetPartCount(), 2) << points.size();
        std::vector<double> areas;
        for (POSITION pos = parts->GetHeadPartPosition(); pos;)
            areas.push_back(static_cast<CMapPolygon*>(parts->GetNextPart(pos))->GetArea(nullptr));
        std::sort(areas.begin(), areas.end());
        EXPECT_DOUBLE_EQ(areas[0], 30.0);
        EXPECT_DOUBLE_EQ(areas[1], 70.0);
    }
}

TEST(PolygonSplit, LineThatDoesNotCrossTwiceLeavesOnePart)
{
    CMapPolygon square;
    FillPoints(square, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    // The first line starts inside and crosses only once. The second lies wholly to the right of
    // the square.
    for (auto points : {std::initializer_list<XY>{{5, 5}, {5, 15}}, std::initializer_list<XY>{{20, 0}, {20, 9}}}) {
        CMapPolyline cut;
        FillPoints(cut, points);
        std::unique_ptr<CMapPolyPolygon> parts(square.SplitByLine(&cut));
        ASSERT_EQ(parts->GetPartCount(), 1);
        // The single part keeps the original vertices in their order.
        EXPECT_EQ(PointsOf(*static_cast<CMapPolygon*>(parts->GetFirstPart())), PointsOf(square));
    }
}

TEST(PolygonSplit, RingCutAtTwoVerticesIntoTwoOpenLines)
{
    CMapPolygon square;
    FillPoints(square, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    // Each half runs forward around the ring from one split vertex to the other and includes both
    // ends. The first goes from (10, 0), the second from (0, 10).
    std::unique_ptr<CMapPolyPolyline> halves(square.SplitRingAt(CFloatPoint(10, 0), CFloatPoint(0, 10), FALSE));
    ASSERT_TRUE(halves);
    ASSERT_EQ(halves->GetPartCount(), 2);
    auto* first = static_cast<CMapPolyline*>(halves->GetFirstPart());
    auto* second = static_cast<CMapPolyline*>(halves->GetLastPart());
    EXPECT_EQ(PointsOf(*first), (std::vector<XY>{{10, 0}, {10, 10}, {0, 10}}));
    EXPECT_EQ(PointsOf(*second), (std::vector<XY>{{0, 10}, {0, 0}, {10, 0}}));
    // (5, 5) is not on the ring, so no split is returned.
    EXPECT_FALSE(square.SplitRingAt(CFloatPoint(5, 5), CFloatPoint(0, 10), FALSE));
}

// ---------------------------------------------------------------- drawing
TEST_F(View, PolygonFillsWithItsBrushAndOutlinesWithItsPen)
{
    CMapPolygon polygon;
    FillPoints(polygon, {{10, 10}, {50, 10}, {50, 50}, {10, 50}});
    CMapStyle* style = polygon.GetStyle();
    style->SetPenColor(RGB(255, 0, 0));
    style->SetPenWidth(0.0f);
    style->SetBrushStyle(MAPBRUSH_SOLID);
    style->SetBrushColor(RGB(0, 0, 255));
    // Map y 10 to 50 becomes device rows 90 to 50. (30, 70) is inside, (10, 70) and (30, 50) lie
    // on the outline, and the untouched background stays white.
    Surface surface(100);
    polygon.Draw(&surface.dc, &client, &x0, &y0, &zoom);
    EXPECT_EQ(surface.dc.GetPixel(30, 70), RGB(0, 0, 255));
    EXPECT_EQ(surface.dc.GetPixel(10, 70), RGB(255, 0, 0));
    EXPECT_EQ(surface.dc.GetPixel(30, 50), RGB(255, 0, 0));
    EXPECT_EQ(surface.dc.GetPixel(60, 70), RGB(255, 255, 255));
    EXPECT_EQ(surface.dc.GetPixel(30, 30), RGB(255, 255, 255));
}

TEST_F(View, PolylineDrawsItsPenAlongTheChainOnly)
{
    CMapPolyline line;
    FillPoints(line, {{10, 10}, {50, 10}, {50, 50}});
    line.GetStyle()->SetPenColor(RGB(0, 128, 0));
    line.GetStyle()->SetPenWidth(0.0f);
    line.GetStyle()->SetBrushStyle(MAPBRUSH_SOLID);
    Surface surface(100);
    line.Draw(&surface.dc, &client, &x0, &y0, &zoom);
    // The chain maps to (10, 90), (50, 90) and (50, 50). (30, 70) lies on x + y = 100, which is
    // where a closing edge from (50, 50) to (10, 90) would run.
    EXPECT_EQ(surface.dc.GetPixel(30, 90), RGB(0, 128, 0));
    EXPECT_EQ(surface.dc.GetPixel(50, 70), RGB(0, 128, 0));
    EXPECT_EQ(surface.dc.GetPixel(40, 70), RGB(255, 255, 255));   // nothing filled
    EXPECT_EQ(surface.dc.GetPixel(30, 70), RGB(255, 255, 255));   // no closing edge
}

// The rubber bands and the dragged vertex draw in NOTXOR: twice is nothing.
TEST_F(View, RubberBandsEraseExactly)
{
    CMapPolygon polygon;
    FillPoints(polygon, {{10, 10}, {60, 15}, {40, 70}, {15, 40}});
    CMapPolyline line;
    FillPoints(line, {{5, 5}, {90, 30}, {20, 80}});
    polygon.BuildDevicePoints(nullptr, &client, &x0, &y0, &zoom);
    line.BuildDevicePoints(nullptr, &client, &x0, &y0, &zoom);
    Surface surface(100);
    // The stock null brush is selected, so any fill these calls make paints nothing. The old brush
    // is put back afterwards.
    CGdiObject* oldBrush = surface.dc.SelectStockObject(NULL_BRUSH);
    for (CMapObject* object : {(CMapObject*)&polygon, (CMapObject*)&line}) {
        object->DrawTracking(&surface.dc, &client, &x0, &y0, &zoom);
        // One pass must mark more than 50 pixels, and a second pass over the same geometry must
        // restore every pixel to white.
        EXPECT_GT(surface.CountNot(RGB(255, 255, 255)), 50);
        object->DrawTracking(&surface.dc, &client, &x0, &y0, &zoom);
        EXPECT_EQ(surface.CountNot(RGB(255, 255, 255)), 0);
    }
    surface.dc.SelectObject(oldBrush);

    // Dragging vertex 2 of the polygon: each move erases the band of the
    // previous one, so going back shows exactly what the first move showed.
    const auto pixels = [&] {
        // Snapshots all 10^4 pixels so that whole frames can be compared.
        std::vector<COLORREF> all;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                all.push_back(surface.dc.GetPixel(x, y));
        return all;
    };
    // Device (45, 25) maps to (45, 75), which is where vertex 2 ends up after the last move.
    polygon.MoveHandle(&surface.dc, 2, 45, 25, &x0, &y0, &zoom);
    const std::vector<COLORREF> first = pixels();
    polygon.MoveHandle(&surface.dc, 2, 50, 20, &x0, &y0, &zoom);
    EXPECT_NE(pixels(), first);
    polygon.MoveHandle(&surface.dc, 2, 45, 25, &x0, &y0, &zoom);
    EXPECT_EQ(pixels(), first);
    EXPECT_EQ(PointsOf(polygon)[2], XY(45, 75));
}

TEST_F(View, SelectedHandlesInvertSquaresAndTheActiveOneAgain)
{
    CMapLayer layer("L");
    CMapPolyline line;
    // The line is given a layer before its selected handles are drawn.
    line.SetLayer(&layer);
    FillPoints(line, {{20, 20}, {70, 70}});
    line.SetActiveHandle(1);
    line.BuildDevicePoints(nullptr, &client, &x0, &y0, &zoom);
    Surface surface(100);
    line.DrawSelected(&surface.dc, &client, &x0, &y0, &zoom);
    // Vertex 0 maps to device (20, 80). Its handle turns pixels black from there to (23, 83) but
    // not (24, 84).
    EXPECT_EQ(surface.dc.GetPixel(20, 80), RGB(0, 0, 0));
    EXPECT_EQ(surface.dc.GetPixel(23, 83), RGB(0, 0, 0));
    EXPECT_EQ(surface.dc.GetPixel(24, 84), RGB(255, 255, 255));
    // The active handle at (70, 30) is inverted a second time there, while (73, 33) stays black.
    EXPECT_EQ(surface.dc.GetPixel(70, 30), RGB(255, 255, 255));   // inverted twice
    EXPECT_EQ(surface.dc.GetPixel(73, 33), RGB(0, 0, 0));
    // Drawing the selection again inverts the same pixels back, leaving the surface all white.
    line.DrawSelected(&surface.dc, &client, &x0, &y0, &zoom);
    EXPECT_EQ(surface.CountNot(RGB(255, 255, 255)), 0);
}
