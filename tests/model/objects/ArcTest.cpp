// Arcs, chords and pies: the whole-degree approximation, measures, handles,
// hit tests, the 56-byte record and drawing at ordinary and extreme zooms.
#include "tests/support/WorkClock.h"
#include "tests/model/objects/LayerTestSupport.h"
#include "tests/model/objects/SurfaceTestSupport.h"

#include "core/Measure.h"
#include "model/objects/MapArc.h"

#include <ogr_spatialref.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace {

// Tests CMapArc in its arc, chord and pie forms: the curve approximation with one vertex per whole
// parametric degree, length and area, handle positions, hit testing, coordinate transformation,
// GDI drawing at ordinary and enormous scales, and the stored database record. The helpers build
// an arc from an ellipse rectangle and two direction points, pull out its approximation points and
// give it a solid style. Hit and drawing tests first set the global g_DefaultViewHeight, because
// device y is that height minus world y at zoom 1. The record tests run on the LayerFile fixture
// and read the stored blob back by byte offset.
constexpr double kPi = 3.141592653589793;

// Returns the point at the given distance from the origin along the given angle. Distance 1000
// lies far outside the radius-100 ellipse used below, so only the direction of a start or end
// point matters.
CFloatPoint Direction(double degrees, double distance = 1000.0)
{
    return CFloatPoint(distance * std::cos(degrees * kPi / 180), distance * std::sin(degrees * kPi / 180));
}

// Sets the ends and the ellipse through one SetGeometry call instead of separate setters.
std::unique_ptr<CMapArc> MakeArc(int type, CDoubleRect ellipse, CFloatPoint start, CFloatPoint end)
{
    auto arc = std::make_unique<CMapArc>(type);
    CArcGeometry g;
    g.start = start;
    g.end = end;
    g.ellipse = ellipse;
    arc->SetGeometry(g);
    return arc;
}

// Copies the approximation out of the MFC array so that tests can index it and compare sizes.
std::vector<CFloatPoint> Points(CMapArc& arc)
{
    CArray<CFloatPoint, CFloatPoint&> a;
    arc.GetArcPoints(a, TRUE);
    return std::vector<CFloatPoint>(a.GetData(), a.GetData() + a.GetSize());
}

TEST(Arc, ApproximationHasOneVertexPerWholeDegreeFromStartToEnd)
{
    struct Case {
        int type;
        double startDeg, endDeg;
        size_t count;
        int firstDeg, lastDeg;
    };
    // Half degrees, so that truncation towards zero is not at the mercy of rounding.
    const Case cases[] = {
        {MAP_OBJECT_ARC, 350.5, 10.5, 20, -9, 10},    // through 0
        {MAP_OBJECT_ARC, 10.5, 350.5, 342, 10, 351},  // the long way round
        {MAP_OBJECT_ARC, 45.5, 45.5, 361, 45, 405},   // same direction: the whole ellipse
        {MAP_OBJECT_CHORD, 100.5, 200.5, 102, 100, 201},   // 200.5 is -159.5: truncated to -159
        {MAP_OBJECT_PIE, 350.5, 10.5, 21, -9, 10},    // and the centre last
    };
    // Radius 100 about the origin, so each expected vertex is 100 times the cosine and sine of its
    // whole degree.
    const CDoubleRect ellipse(-100.0, -100.0, 100.0, 100.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.startDeg);
        auto arc = MakeArc(c.type, ellipse, Direction(c.startDeg), Direction(c.endDeg));
        const std::vector<CFloatPoint> v = Points(*arc);
        ASSERT_EQ(v.size(), c.count);
        EXPECT_FLOAT_EQ(v.front().x, (float)(CosDegrees(c.firstDeg) * 100));
        EXPECT_FLOAT_EQ(v.front().y, (float)(SinDegrees(c.firstDeg) * 100));
        // A pie appends its centre after the curve, so its last curve vertex is second from the
        // end.
        const CFloatPoint last = c.type == MAP_OBJECT_PIE ? v[v.size() - 2] : v.back();
        EXPECT_FLOAT_EQ(last.x, (float)(CosDegrees(c.lastDeg) * 100));
        EXPECT_FLOAT_EQ(last.y, (float)(SinDegrees(c.lastDeg) * 100));
        if (c.type == MAP_OBJECT_PIE) {
            EXPECT_EQ(v.back().x, 0.0f);
            EXPECT_EQ(v.back().y, 0.0f);
        }
    }
}

TEST(Arc, ParametricAngleOfAFlattenedEllipseIsNotThePolarAngle)
{
    // (1, 1) on the ellipse (-2, -1, 2, 1) lies at parameter atan2(2, 1) = 63.43 degrees.
    auto arc = MakeArc(MAP_OBJECT_ARC, CDoubleRect(-2.0, -1.0, 2.0, 1.0), CFloatPoint(1, 1), CFloatPoint(-2, 0));
    // ParametricAngle returns radians.
    EXPECT_NEAR(arc->ParametricAngle(CFloatPoint(1, 1)) * 180 / kPi, 63.43, 0.01);
    const std::vector<CFloatPoint> v = Points(*arc);
    // Truncating 63.43 gives 63, and the vertex is scaled by the semi-axes 2 and 1.
    EXPECT_FLOAT_EQ(v.front().x, (float)(CosDegrees(63) * 2));
    EXPECT_FLOAT_EQ(v.front().y, (float)SinDegrees(63));
    // The end (-2, 0) is at parameter 180, so vertices run from 63 to 180 inclusive, which makes
    // 118.
    EXPECT_EQ(v.size(), 180u - 63u + 1u);
}

// On the unit circle from (1, 0) to (0, 1), the chord adds the closing segment sqrt(2) and has
// area pi/4 minus the triangle 0.5, and the pie adds two radii and covers the whole quarter disc.
TEST(Arc, QuarterOfTheUnitCircleMeasuresAsItsFigure)
{
    struct Case {
        int type;
        double length, area;
    };
    const Case cases[] = {
        {MAP_OBJECT_ARC, kPi / 2, 0.0},
        {MAP_OBJECT_CHORD, kPi / 2 + std::sqrt(2.0), kPi / 4 - 0.5},
        {MAP_OBJECT_PIE, kPi / 2 + 2.0, kPi / 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        auto arc = MakeArc(c.type, CDoubleRect(-1.0, -1.0, 1.0, 1.0), CFloatPoint(1, 0), CFloatPoint(0, 1));
        // Degrees 0 to 90 give 91 vertices, and the pie's centre makes 92.
        EXPECT_EQ(Points(*arc).size(), c.type == MAP_OBJECT_PIE ? 92u : 91u);
        // The 1e-3 tolerance covers the one-degree polygon, whose quarter area falls short by only
        // about 4e-5 (45 sin 1 degree = 0.78536 against 0.78540).
        EXPECT_NEAR(arc->GetLength(nullptr), c.length, 1e-3);
        EXPECT_NEAR(arc->GetArea(nullptr), c.area, 1e-3);
    }
}

TEST(Arc, EndHandlesLieOnTheEllipseAndTheCentreHasADefinedDirection)
{
    auto arc = MakeArc(MAP_OBJECT_ARC, CDoubleRect(-2.0, -1.0, 2.0, 1.0), CFloatPoint(1000, 1000),
                       CFloatPoint(0, 0));
    const CFloatPoint h4 = arc->GetHandlePoint(4);
    // The start direction (1000, 1000) is projected onto the ellipse x^2/4 + y^2 = 1 rather than
    // used as it stands.
    EXPECT_NEAR(h4.x * h4.x / 4 + h4.y * h4.y, 1.0, 1e-5);
    EXPECT_GT(h4.x, 0.0f);
    // The end at the centre: the point at parameter angle 0, not a division by zero.
    const CFloatPoint h5 = arc->GetHandlePoint(5);
    // Parameter angle 0 on a 2 by 1 ellipse about the origin is (2, 0).
    EXPECT_FLOAT_EQ(h5.x, 2.0f);
    EXPECT_FLOAT_EQ(h5.y, 0.0f);
    // Handle index -1 behaves as 5, the end handle.
    EXPECT_EQ(arc->GetHandlePoint(-1).x, h5.x);   // negative remainders are the end
    EXPECT_EQ(arc->GetHandlePoint(2).x, 2.0f);    // top-right corner
    EXPECT_EQ(arc->GetHandlePoint(2).y, 1.0f);

    // A new arc: an empty ellipse with both ends at its centre.
    CMapArc empty;
    const CFloatPoint h = empty.GetHandlePoint(4);
    // An empty ellipse must still give finite handles and points.
    EXPECT_TRUE(std::isfinite(h.x) && std::isfinite(h.y));
    for (const CFloatPoint& p : Points(empty))
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

TEST(Arc, HitTestIsInsideTheFigureForChordsAndPiesAndNearTheCurveForArcs)
{
    g_DefaultViewHeight = 200;   // device (x, 200 - y) at zoom 1
    struct Case {
        int type;
        bool onCurve, inChordSegment, inPieOnly, outside;
    };
    const Case cases[] = {
        {MAP_OBJECT_ARC, true, false, false, false},
        {MAP_OBJECT_CHORD, true, true, false, false},
        {MAP_OBJECT_PIE, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Centre (50, 50), radius 50, quarter from 0 to 90 degrees; the curve-side chord line is x
        // + y = 150.
        auto arc = MakeArc(c.type, CDoubleRect(0.0, 0.0, 100.0, 100.0), CFloatPoint(100, 50), CFloatPoint(50, 100));
        double ox = 0, oy = 0, zoom = 1;
        const auto hit = [&](double x, double y) { return (bool)arc->HitTest((int)x, (int)(200 - y), &ox, &oy, &zoom); };
        // (85, 85) is 49.5 from the centre, on the curve within hit distance.
        EXPECT_EQ(hit(85, 85), c.onCurve);
        // (80, 78) is 41 from the centre and 80 + 78 = 158 > 150, so it lies between chord and
        // curve.
        EXPECT_EQ(hit(80, 78), c.inChordSegment);
        // (60, 60) has 60 + 60 = 120 < 150: inside the pie's triangle part only.
        EXPECT_EQ(hit(60, 60), c.inPieOnly);
        EXPECT_EQ(hit(20, 20), c.outside);
    }
}

TEST(Arc, TransformMovesEndPointsAndEllipseTogether)
{
    OGRSpatialReference utm, wgs;
    // WGS 84 UTM zone 33N to geographic WGS 84, with traditional GIS order so that x stays
    // longitude.
    utm.importFromEPSG(32633);
    wgs.importFromEPSG(4326);
    utm.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    wgs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    std::unique_ptr<OGRCoordinateTransformation> ct(OGRCreateCoordinateTransformation(&utm, &wgs));
    ASSERT_TRUE(ct);
    auto arc = MakeArc(MAP_OBJECT_ARC, CDoubleRect(499000.0, 4999000.0, 501000.0, 5001000.0),
                       CFloatPoint(501000, 5000000), CFloatPoint(500000, 5001000));
    // Transform returns 1 when it moves the geometry.
    ASSERT_EQ(arc->Transform(ct.get()), 1);
    const CDoubleRect e = arc->GetEllipseRect();
    EXPECT_NEAR((e.left + e.right) / 2, 15.0, 1e-6);     // the zone's central meridian
    // Northing 5,000 km is roughly latitude 45.1 degrees.
    EXPECT_NEAR((e.top + e.bottom) / 2, 45.1, 0.1);
    // After a transform the boundary is the transformed ellipse rectangle itself.
    EXPECT_EQ(arc->GetBoundary(), e);
    EXPECT_TRUE(arc->IsGeometryModified());
    // The directions survive: still about a quarter from east to north.
    EXPECT_NEAR((double)Points(*arc).size(), 91.0, 1.0);
    // Without a transformation nothing moves.
    const CDoubleRect before = arc->GetEllipseRect();
    // A null transformation returns 0 and leaves the geometry untouched.
    EXPECT_EQ(arc->Transform(nullptr), 0);
    EXPECT_EQ(arc->GetEllipseRect(), before);
}

// ---------------------------------------------------------------- drawing

void SetSolidStyle(CMapObject& object, COLORREF pen, COLORREF brush)
{
    // A one-pixel solid pen and a solid brush make outlines and fills detectable as single pixel
    // colours.
    CMapStyle* style = object.GetStyle();
    style->SetPenStyle(MAPPEN_SOLID);
    style->SetPenWidth(1);
    style->SetPenColor(pen);
    style->SetBrushStyle(MAPBRUSH_SOLID);
    style->SetBrushColor(brush);
}

// Looks at the 3 by 3 block around the pixel, so one-pixel rounding of a drawn line does not fail
// a test.
bool InkNear(Surface& s, int x, int y)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (s.Inked(x + dx, y + dy))
                return true;
    return false;
}

// The quarter from 0 to 90 degrees of the circle through device (10, 10) to
// (110, 110), drawn on a fresh surface.
std::unique_ptr<CMapArc> DrawQuarter(Surface& s, int type)
{
    // With height 120, world (x, y) is device (x, 120 - y); start (200, 60) lies at 0 degrees and
    // end (60, 200) at 90 degrees from the centre (60, 60).
    g_DefaultViewHeight = 120;
    auto arc = MakeArc(type, CDoubleRect(10.0, 10.0, 110.0, 110.0), CFloatPoint(200, 60), CFloatPoint(60, 200));
    SetSolidStyle(*arc, RGB(0, 0, 0), RGB(255, 0, 0));
    double ox = 0, oy = 0, zoom = 1;
    const RECT client = s.Client();
    arc->Draw(&s.dc, &client, &ox, &oy, &zoom);
    return arc;
}

TEST(ArcDrawing, QuarterArcAndPieDrawWhereTheApproximationLies)
{
    Surface a(120);
    DrawQuarter(a, MAP_OBJECT_ARC);
    // Device (95, 25) is world (95, 95), the 45-degree point 60 + 35.4 of a radius-50 circle.
    EXPECT_TRUE(InkNear(a, 95, 25));    // 45 degrees: up and right on the screen
    EXPECT_FALSE(InkNear(a, 25, 95));   // 225 degrees is not part of it
    // Device (75, 45) is world (75, 75), inside the quarter, where only a filled figure would
    // paint.
    EXPECT_FALSE(a.Inked(75, 45));      // an arc is not filled

    Surface p(120);
    auto pie = DrawQuarter(p, MAP_OBJECT_PIE);
    // The pie paints its brush colour in the quarter and leaves the opposite quadrant at the white
    // background.
    EXPECT_EQ(p.dc.GetPixel(75, 45), RGB(255, 0, 0));
    EXPECT_EQ(p.dc.GetPixel(45, 75), RGB(255, 255, 255));

    // The rubber band drawn twice leaves nothing behind.
    Surface t(120);
    double ox = 0, oy = 0, zoom = 1;
    const RECT client = t.Client();
    pie->DrawTracking(&t.dc, &client, &ox, &oy, &zoom);
    EXPECT_GT(t.InkCount(), 0);
    pie->DrawTracking(&t.dc, &client, &ox, &oy, &zoom);
    EXPECT_EQ(t.InkCount(), 0);
}

// An upper half of a circle so large that its top runs straight across the
// view at device y = 60: the figure is clipped to the view in bounded time.
TEST(ArcDrawing, HugeFiguresDrawClippedInBoundedTime)
{
    g_DefaultViewHeight = 120;
    for (double radius : {2.0e4, 5.0e4, 1.0e9, 1.0e15}) {
        for (int type : {MAP_OBJECT_ARC, MAP_OBJECT_PIE}) {
            SCOPED_TRACE(radius);
            SCOPED_TRACE(type);
            Surface s(120);
            // The circle is centred radius below y = 60, so its top touches world and device y =
            // 60; the ends point east and west, making the upper half.
            const double cy = 60.0 - radius;
            auto arc = MakeArc(type, CDoubleRect(60.0 - radius, cy - radius, 60.0 + radius, 60.0),
                               CFloatPoint(60.0 + 2 * radius, cy), CFloatPoint(60.0 - 2 * radius, cy));
            SetSolidStyle(*arc, RGB(0, 0, 0), RGB(255, 0, 0));
            double ox = 0, oy = 0, zoom = 1;
            const RECT client = s.Client();
            const testwork::WorkStopwatch work;
            arc->Draw(&s.dc, &client, &ox, &oy, &zoom);
            // Drawing time must not grow with the radius.
            EXPECT_LT(work.Seconds(), testwork::Limit(2.0));
            // Over the 55 pixels either side of the top, a radius of 2e4 drops only 55^2 / (2 *
            // 2e4) = 0.076 pixel, so the curve runs straight along row 60.
            EXPECT_TRUE(InkNear(s, 5, 60));
            EXPECT_TRUE(InkNear(s, 60, 60));
            EXPECT_TRUE(InkNear(s, 115, 60));
            // Device (60, 30) is world y 90, above the curve, and must stay blank.
            EXPECT_FALSE(s.Inked(60, 30));
            // Device (60, 90) is world y 30, inside the half disc, which only the pie fills.
            EXPECT_EQ(s.dc.GetPixel(60, 90) == RGB(255, 0, 0), type == MAP_OBJECT_PIE);
        }
    }
}

TEST(ArcDrawing, CoordinatesThatAreNotFiniteDrawNothing)
{
    g_DefaultViewHeight = 120;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A NaN edge, one infinite edge, and an ellipse infinite on every side.
    const CDoubleRect ellipses[] = {CDoubleRect(nan, 0.0, 100.0, 100.0), CDoubleRect(0.0, 0.0, inf, 100.0),
                                    CDoubleRect(-inf, -inf, inf, inf)};
    for (const CDoubleRect& e : ellipses) {
        for (int type : {MAP_OBJECT_ARC, MAP_OBJECT_CHORD, MAP_OBJECT_PIE}) {
            Surface s(60);
            auto arc = MakeArc(type, e, CFloatPoint(1, 0), CFloatPoint(0, 1));
            SetSolidStyle(*arc, RGB(0, 0, 0), RGB(255, 0, 0));
            double ox = 0, oy = 0, zoom = 1;
            const RECT client = s.Client();
            arc->Draw(&s.dc, &client, &ox, &oy, &zoom);
            arc->DrawTracking(&s.dc, &client, &ox, &oy, &zoom);
            // Neither Draw nor DrawTracking may leave ink for non-finite geometry.
            EXPECT_EQ(s.InkCount(), 0) << type;
        }
    }
}

// ---------------------------------------------------------------- rows


class ArcRows : public LayerFile {};

TEST_F(ArcRows, GeometryIsTheSeventyTwoByteRecordOfDoubles)
{
    auto arc = MakeArc(MAP_OBJECT_CHORD, CDoubleRect(-1.5, -2.5, 3.5, 4.5), CFloatPoint(1.25f, -0.5f),
                       CFloatPoint(-3.0f, 2.0f));
    layer->AddObject(arc.get(), TRUE);
    const Bytes stored = *Blob("mapeGeoData", arc->GetMapeID());
    // Four doubles for the ends at offsets 0 to 31, eight reserved zero bytes, then four doubles
    // for the ellipse at offsets 40 to 71.
    ASSERT_EQ(stored.size(), 72u);
    EXPECT_EQ(DoubleAt(stored, 0), 1.25);
    EXPECT_EQ(DoubleAt(stored, 8), -0.5);
    EXPECT_EQ(DoubleAt(stored, 16), -3.0);
    EXPECT_EQ(DoubleAt(stored, 24), 2.0);
    EXPECT_EQ(Bytes(stored.begin() + 32, stored.begin() + 40), Bytes(8, 0));
    EXPECT_EQ(DoubleAt(stored, 40), -1.5);   // left
    // The larger y, 4.5, is stored at offset 48 as top and the smaller, -2.5, at offset 64 as
    // bottom.
    EXPECT_EQ(DoubleAt(stored, 48), 4.5);    // top
    EXPECT_EQ(DoubleAt(stored, 56), 3.5);    // right
    EXPECT_EQ(DoubleAt(stored, 64), -2.5);   // bottom
    EXPECT_EQ(Text("mapeObjectType", arc->GetMapeID()), "14");

    // A move is written as the same record.
    double scale = 0.5;
    // Device offsets (2, 4) at scale 0.5 become world (+1, -2), since device y runs down: start x
    // goes from 1.25 to 2.25 and y from -0.5 to -2.5.
    arc->MoveBy(2, 4, &scale);
    const Bytes moved = *Blob("mapeGeoData", arc->GetMapeID());
    EXPECT_EQ(DoubleAt(moved, 0), 2.25);
    EXPECT_EQ(DoubleAt(moved, 8), -2.5);
    EXPECT_EQ(DoubleAt(moved, 40), -0.5);
    EXPECT_EQ(DoubleAt(moved, 64), -4.5);
    // The move is written at once, so no unsaved change remains.
    EXPECT_FALSE(arc->IsGeometryModified());
}

TEST_F(ArcRows, ReadingIgnoresTheReservedBytesAndKeepsGeometryForShortRecords)
{
    CArcGeometry g;
    g.start = CFloatPoint(1, 2);
    g.end = CFloatPoint(3, 4);
    g.ellipse = CDoubleRect(-10.0, -20.0, 10.0, 20.0);
    const CArcGeometry::Record record = g.ToRecord();
    Bytes geo(record.begin(), record.end());
    // Fills the reserved bytes 32 to 39 with nonzero data, which reading must ignore.
    Scribble(geo, 32, 8);
    InsertRow(1, MAP_OBJECT_PIE, std::nullopt, RectRecord(-10, -20, 10, 20), geo);
    // Row 2 holds a record one byte short of 72.
    InsertRow(2, MAP_OBJECT_PIE, std::nullopt, RectRecord(5, 6, 7, 8), Bytes(geo.begin(), geo.begin() + 71));
    CMapArc pie(MAP_OBJECT_PIE), shortRow(MAP_OBJECT_PIE);
    LoadRow(&pie, 1);
    LoadRow(&shortRow, 2);
    CArcGeometry read;
    pie.GetGeometry(read);
    CArcGeometry copy;
    copy.Assign(read);
    // Assign copies every field that the record holds.
    EXPECT_EQ(copy.ToRecord(), read.ToRecord());
    EXPECT_EQ(read.start.x, 1.0f);
    EXPECT_EQ(read.end.y, 4.0f);
    EXPECT_EQ(read.ellipse, g.ellipse);
    // A short record leaves the ellipse empty but keeps the boundary taken from the row's
    // rectangle.
    EXPECT_EQ(shortRow.GetEllipseRect(), CDoubleRect());
    EXPECT_EQ(shortRow.GetBoundary(), CDoubleRect(5.0, 6.0, 7.0, 8.0));
}

TEST_F(ArcRows, CornerHandleThatChangesNothingWritesNothing)
{
    // Without a map the view height is the one last recorded, set here.
    layer->ClearMap();
    g_DefaultViewHeight = 200;
    auto arc = MakeArc(MAP_OBJECT_ARC, CDoubleRect(0.0, 0.0, 100.0, 100.0), CFloatPoint(100, 50),
                       CFloatPoint(50, 100));
    layer->AddObject(arc.get(), TRUE);
    Surface s(200);
    double ox = 0, oy = 0, zoom = 1;
    // Handle 2 is the top-right corner, at device (100, 100).
    arc->MoveHandle(&s.dc, 2, 100, 100, &ox, &oy, &zoom);
    // Moving the handle onto its own position draws the rubber band and erases it again.
    EXPECT_EQ(s.InkCount(), 0);   // the rubber band erased itself
    EXPECT_FALSE(arc->IsGeometryModified());
    // Device (120, 90) is world (120, 110) at view height 200.
    arc->MoveHandle(&s.dc, 2, 120, 90, &ox, &oy, &zoom);
    EXPECT_EQ(arc->GetEllipseRect(), CDoubleRect(0.0, 0.0, 120.0, 110.0));
    const Bytes stored = *Blob("mapeGeoData", arc->GetMapeID());
    // Offset 56 holds right and offset 48 holds top.
    EXPECT_EQ(DoubleAt(stored, 56), 120.0);
    EXPECT_EQ(DoubleAt(stored, 48), 110.0);
    EXPECT_GT(s.InkCount(), 0);   // the new rubber band
}


TEST_F(ArcRows, ACornerDraggedPastTheOppositeEdgeKeepsTheEllipseAsDrawn)
{
    layer->ClearMap();
    g_DefaultViewHeight = 200;
    auto arc = MakeArc(MAP_OBJECT_ARC, CDoubleRect(0.0, 0.0, 100.0, 100.0), CFloatPoint(100, 50),
                       CFloatPoint(50, 100));
    layer->AddObject(arc.get(), TRUE);
    Surface s(200);
    double ox = 0, oy = 0, zoom = 1;
    // The top-right corner goes past the left edge, and the drag goes on.
    arc->SetActiveHandle(2);
    // Dragging the right edge to -50 crosses the left edge at 0, so the rectangle is normalised to
    // run from -50 to 0.
    arc->MoveHandle(&s.dc, arc->GetActiveHandle(), -50, 100, &ox, &oy, &zoom);
    EXPECT_EQ(arc->GetEllipseRect(), CDoubleRect(-50.0, 0.0, 0.0, 100.0));
    // The drag carries on from handle 3, the corner now on the moving side.
    EXPECT_EQ(arc->GetActiveHandle(), 3);
    arc->MoveHandle(&s.dc, arc->GetActiveHandle(), -60, 100, &ox, &oy, &zoom);
    // The next step moves the left edge of the normalised rectangle instead.
    EXPECT_EQ(arc->GetEllipseRect(), CDoubleRect(-60.0, 0.0, 0.0, 100.0));
    EXPECT_EQ(arc->GetBoundary(), arc->GetEllipseRect());

    // It measures, hits and shows its handles as an arc made on that ellipse.
    auto drawn = MakeArc(MAP_OBJECT_ARC, CDoubleRect(-60.0, 0.0, 0.0, 100.0), CFloatPoint(100, 50),
                         CFloatPoint(50, 100));
    EXPECT_DOUBLE_EQ(arc->GetLength(nullptr), drawn->GetLength(nullptr));
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(arc->GetHandlePoint(i).x, drawn->GetHandlePoint(i).x) << i;
        EXPECT_EQ(arc->GetHandlePoint(i).y, drawn->GetHandlePoint(i).y) << i;
    }
    const std::vector<CFloatPoint> a = Points(*arc), b = Points(*drawn);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].x, b[i].x) << i;
        EXPECT_EQ(a[i].y, b[i].y) << i;
    }
    double hx = 0, hy = 0, hz = 1;
    // The middle approximation vertex in device terms at view height 200.
    const CPoint onCurve = a[a.size() / 2].ToDevice(0, 0, 1, 200);
    EXPECT_TRUE(arc->HitTest(onCurve.x, onCurve.y, &hx, &hy, &hz));
    const Bytes stored = *Blob("mapeGeoData", arc->GetMapeID());
    // The normalised rectangle is what gets stored.
    EXPECT_EQ(DoubleAt(stored, 40), -60.0);   // left
    EXPECT_EQ(DoubleAt(stored, 56), 0.0);     // right
}

}
