// Splines: the tangent system and sampling, the boundary of the curve, the
// stored control points, handles, and drawing and hit tests at any zoom.
#include "tests/support/WorkClock.h"
#include "tests/model/objects/LayerTestSupport.h"
#include "tests/model/objects/SurfaceTestSupport.h"

#include "model/objects/MapSpline.h"
#include "model/geometry/SplineCurve.h"

#include <ogr_spatialref.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// Degrees to radians for the great-circle check: 40 degrees of arc is 40 × pi / 180 radians of the
// sphere's radius.
constexpr double kPi = 3.141592653589793;

// Builds a curve and samples it in one call so each case stays one expression; `truncate` goes to
// Sample unchanged, and the cases with truncated step counts rely on its default of true.
std::vector<CDoublePoint> Sampled(const std::vector<CDoublePoint>& control, bool truncate = true)
{
    std::vector<CDoublePoint> out;
    CSplineCurve(control).Sample(out, truncate);
    return out;
}

// The spline comes back owned by the caller. The float control points are set before any outline,
// length or boundary is asked for.
std::unique_ptr<CMapSpline> MakeSpline(const std::vector<CFloatPoint>& points)
{
    auto spline = std::make_unique<CMapSpline>();
    spline->SetControlPoints(points);
    return spline;
}

TEST(SplineCurve, TwoPointsHaveTheTangentsOfTenJacobiIterations)
{
    const CSplineCurve curve({{0, 0}, {40, 0}});
    // 40 + 20 * (-1/2)^10, the iteration approaching the exact tangent 40.
    EXPECT_EQ(curve.TangentX(0), 40.01953125f);
    EXPECT_EQ(curve.TangentX(1), 40.01953125f);
    EXPECT_EQ(curve.EndTangentX(0), 40.01953125f);
    EXPECT_EQ(curve.TangentY(0), 0.0f);
    // A 40-unit run at one step per 4 units gives 40 / 4 = 10 steps, so 11 points including both
    // ends.
    const std::vector<CDoublePoint> points = Sampled({{0, 0}, {40, 0}});
    ASSERT_EQ(points.size(), 11u);
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(points[i].y, 0.0);
        // The tolerance of 1 leaves room for the tangent being 40.0195 rather than 40, which moves
        // the inner samples slightly off an even 4-unit spacing.
        EXPECT_NEAR(points[i].x, 4.0 * i, 1.0);
    }
    // The last sample lands exactly on the end control point, not merely near it.
    EXPECT_EQ(points.back().x, 40.0);
}

TEST(SplineCurve, EachSegmentTakesOneStepPerFourUnitsOfItsLargerDifference)
{
    struct Case {
        std::vector<CDoublePoint> control;
        size_t count;
    };
    // Worked counts: (40, 0) is 40 / 4 = 10 steps, 11 points; (0, 8) is 8 / 4 = 2 steps, 3 points;
    // the shared point (40, 0) ends one segment and starts the next, hence 11 + 3. For (-17, 9),
    // 17 / 4 truncates to 4 steps, 5 points.
    const Case cases[] = {
        {{{0, 0}, {3, 2}}, 2},                   // k = 0 becomes 1: the two ends only
        {{{0, 0}, {40, 0}, {40, 8}}, 11 + 3},    // the middle control point twice
        {{{0, 0}, {-17, 9}}, 5},                 // truncated differences, any sign
        {{{0, 0}, {0, 0}, {40, 0}}, 11},         // a repeated point is passed once
        {{{5, 5}, {5, 5}}, 1},                   // nothing to join: the point itself
        {{}, 0},
    };
    for (const Case& c : cases) {
        // The expected counts differ between the cases, so tracing the count is enough to name the
        // failing case.
        SCOPED_TRACE(c.count);
        const std::vector<CDoublePoint> points = Sampled(c.control);
        ASSERT_EQ(points.size(), c.count);
        for (const CDoublePoint& p : points)
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    }
    // Index 10 ends the first segment and index 11 starts the second, so both hold the same point
    // (40, 0).
    const std::vector<CDoublePoint> three = Sampled({{0, 0}, {40, 0}, {40, 8}});
    EXPECT_EQ(three[10].x, 40.0);
    EXPECT_EQ(three[11].x, 40.0);
    EXPECT_EQ(three[11].y, 0.0);
}

TEST(SplineCurve, VastOrBrokenCoordinatesStayBounded)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Differences past any step count, and ones that are not finite.
    EXPECT_LE(CSplineCurve({{0, 0}, {3.0e38, 0}}).GetPointCount(), CSplineCurve::kMaxSegmentSteps + 1);
    // An infinite difference gives no step count at all, and the segment keeps only its two ends.
    EXPECT_EQ(CSplineCurve({{0, 0}, {inf, 0}}).GetPointCount(), 2);
    // Chords whose squares underflow give no ratio: they weigh equally.
    const std::vector<CDoublePoint> tiny = Sampled({{0, 0}, {1e-30, 0}, {2e-30, 1e-30}}, false);
    for (const CDoublePoint& p : tiny)
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

TEST(SplineCurve, ChordsOfVastlyDifferentLengthsKeepTheCurveFinite)
{
    // Each ratio of neighbouring chords is finite, its square or the
    // iteration's growth is not.
    const std::vector<std::vector<CDoublePoint>> cases = {
        {{0, -8577.5}, {1.125783954019979e-305, 1.5150721954858196e-154}, {0, 8.544283616667653e-305}},
        {{0, 0}, {1e30, 0}, {1e30, 1e-130}, {2e30, 5e29}},
        {{3e38, -3e38}, {-3e38, 3e38}, {-3e38, 3e38 + 1e-100}, {0, 0}},
    };
    for (const std::vector<CDoublePoint>& control : cases) {
        SCOPED_TRACE(control[1].x);
        // The double evaluation, bounded by the whole-curve cap for map curves rather than the
        // default cap.
        const CSplineCurveT<double> curve(control, CSplineCurve::kMaxMapCurvePoints);
        std::vector<CDoublePoint> points;
        curve.Sample(points, false);
        ASSERT_GE(points.size(), 2u);
        for (const CDoublePoint& p : points)
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << p.x << ", " << p.y;
        // The first sample is the first control point exactly, however extreme the following
        // chords.
        EXPECT_EQ(points.front().y, control.front().y);
        std::vector<CFloatPoint> stored;
        // CMapSpline stores floats, so here values below float range become zero and 3e38 + 1e-100
        // becomes 3e38. The stored spline therefore sees repeated or degenerate points the double
        // curve did not.
        for (const CDoublePoint& p : control)
            stored.emplace_back(p.x, p.y);
        const std::unique_ptr<CMapSpline> spline = MakeSpline(stored);
        // With no spatial reference the length is a plain planar sum, as the 40-unit equator line
        // checks below.
        EXPECT_TRUE(std::isfinite(spline->GetLength(nullptr)));
    }
    // The float evaluation, as the device sampling runs it.
    std::vector<CDoublePoint> device = Sampled({{0, 0}, {1e10, 0}, {1e10, 1e-12}, {0, 100}}, false);
    for (const CDoublePoint& p : device)
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << p.x << ", " << p.y;
}

TEST(SplineCurve, TheWholeCurveKeepsToItsBoundWhateverTheSegmentsAsk)
{
    // 20 000 segments of 300 km, each asking for the most steps a segment may take.
    std::vector<CDoublePoint> control;
    // 20 001 control points zigzagging by 300 000 units: each segment asks 300 000 / 4 = 75 000
    // steps, well past the per-segment cap.
    for (int i = 0; i <= 20000; ++i)
        control.emplace_back(300000.0 * i, i % 2 ? 300000.0 : 0.0);
    // With no explicit bound, the curve is held to kMaxCurvePoints however many segments ask for
    // their maximum.
    EXPECT_LE(CSplineCurve(control).GetPointCount(), CSplineCurve::kMaxCurvePoints);
    const CSplineCurve bounded(control, CSplineCurve::kMaxMapCurvePoints);
    EXPECT_LE(bounded.GetPointCount(), CSplineCurve::kMaxMapCurvePoints);
    // Under the map bound every one of the 20 000 segments still keeps at least its two ends.
    EXPECT_GE(bounded.GetPointCount(), 2 * 20000);
    // A bound that leaves room spreads it over the segments as their lengths ask.
    const CSplineCurve few({{0, 0}, {400000, 0}, {400040, 0}}, 1000);
    std::vector<CDoublePoint> points;
    few.Sample(points, false);
    EXPECT_LE((long long)points.size(), 1000);
    // More than 900 points shows the bound is spread out and used, not reduced to the segment
    // ends.
    EXPECT_GT(points.size(), 900u);
    EXPECT_EQ(points.back().x, 400040.0);
}

TEST(Spline, ALongSplineInMetresLoadsWithABoundedCurve)
{
    std::vector<CFloatPoint> control;
    for (int i = 0; i < 1000; ++i)
        control.emplace_back(300000.0f * (float)i, i % 2 ? 300000.0f : 0.0f);
    // The stopwatch covers loading, the outline and the length. testwork::Limit scales the
    // 2-second budget.
    const testwork::WorkStopwatch work;
    auto spline = MakeSpline(control);
    CArray<CFloatPoint, CFloatPoint&> points;
    spline->GetOutlinePoints(points);
    EXPECT_LE(points.GetSize(), CSplineCurve::kMaxMapCurvePoints);
    // Each segment is a diagonal with a 300 000 rise as well as a 300 000 run, so 999 runs alone
    // are a lower bound on the length.
    EXPECT_GT(spline->GetLength(nullptr), 999 * 300000.0);
    EXPECT_LT(work.Seconds(), testwork::Limit(2.0));
}

TEST(Spline, BoundaryHoldsTheCurveNotJustTheControlPoints)
{
    // The curve leaves (0, 0) heading down before it turns up towards (40, 40).
    auto spline = MakeSpline({{0, 0}, {40, 0}, {40, 40}});
    // In this rectangle `top` is the larger y and `bottom` the smaller, as the checks below show.
    const CDoubleRect b = spline->GetBoundary();
    // The dip below y = 0 exists only on the sampled curve; control points alone would give bottom
    // = 0.
    EXPECT_LT(b.bottom, -0.5);
    EXPECT_GE(b.right, 40.0);
    EXPECT_EQ(b.top, 40.0);
    // The curve does not swing left of its first point, so left stays at 0 exactly.
    EXPECT_EQ(b.left, 0.0);
}

TEST(Spline, HandlesAreTheControlPointsModuloTheirCount)
{
    auto spline = MakeSpline({{1, 1}, {2, 2}, {3, 3}});
    EXPECT_EQ(spline->GetHandleCount(), 3);
    // Handle 5 of 3 is 5 mod 3 = 2, the point (3, 3); -1 wraps to index 2 as well.
    EXPECT_EQ(spline->GetHandlePoint(5).x, 3.0f);
    EXPECT_EQ(spline->GetHandlePoint(-1).x, 3.0f);
    CMapSpline empty;
    // With no control points a handle query gives a point with x = 0 rather than failing.
    EXPECT_EQ(empty.GetHandlePoint(2).x, 0.0f);
    EXPECT_EQ(empty.GetHandleCount(), 0);
}

TEST(Spline, OutlineReplacesWhatTheArrayHeld)
{
    auto spline = MakeSpline({{0, 0}, {40, 0}});
    CArray<CFloatPoint, CFloatPoint&> outline;
    // Fifty sentinel points that must be gone after the call.
    for (int i = 0; i < 50; ++i) {
        CFloatPoint p(-1, -1);
        outline.Add(p);
    }
    spline->GetOutlinePoints(outline);
    // Only the 11 curve points of the 40-unit run remain.
    ASSERT_EQ(outline.GetSize(), 11);
    EXPECT_EQ(outline[0].x, 0.0f);
    EXPECT_EQ(outline[10].x, 40.0f);
}

TEST(Spline, LengthOnAGeographicReferenceSumsGreatCircleSegments)
{
    OGRSpatialReference wgs;
    // EPSG 4326 with traditional GIS order, so x is longitude and y latitude.
    wgs.importFromEPSG(4326);
    wgs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    // Along the equator from 0 to 40 degrees: 11 curve points, 10 segments on
    // the equator, whose lengths add up to 40 degrees of arc.
    auto spline = MakeSpline({{0, 0}, {40, 0}});
    EXPECT_EQ(spline->GetCurvePoints().size(), 11u);
    // 6 370 997 m × 40 × pi / 180 ≈ 4.448e6 m. Segments on the equator sum to the whole arc within
    // a millimetre.
    EXPECT_NEAR(spline->GetLength(&wgs), 6370997.0 * 40 * kPi / 180, 1e-3);
    // Without a reference the same curve measures 40 units, with float sampling error allowed.
    EXPECT_NEAR(spline->GetLength(nullptr), 40.0, 1e-4);
}

// ---------------------------------------------------------------- drawing

TEST(SplineDrawing, DrawsTheCurveAndHitsNearIt)
{
    // The view height matches the 100-pixel surface; device y is the view height minus map y, so
    // map y = 50 is device row 50.
    g_DefaultViewHeight = 100;
    Surface s(100);
    auto spline = MakeSpline({{10, 50}, {90, 50}});
    spline->GetStyle()->SetPenStyle(MAPPEN_SOLID);
    spline->GetStyle()->SetPenColor(RGB(0, 0, 0));
    spline->GetStyle()->SetPenWidth(1);
    double ox = 0, oy = 0, zoom = 1;
    const RECT client = s.Client();
    spline->Draw(&s.dc, &client, &ox, &oy, &zoom);
    // Row 40 is 10 pixels above the line, beyond a 1-pixel pen.
    EXPECT_TRUE(s.Inked(50, 50));
    EXPECT_FALSE(s.Inked(50, 40));
    // Two units off the line hits; ten units off misses.
    EXPECT_TRUE(spline->HitTest(50, 52, &ox, &oy, &zoom));
    EXPECT_FALSE(spline->HitTest(50, 60, &ox, &oy, &zoom));

    // Fewer than two control points draw nothing.
    Surface t(100);
    auto single = MakeSpline({{50, 50}});
    single->Draw(&t.dc, &client, &ox, &oy, &zoom);
    EXPECT_EQ(t.InkCount(), 0);
    // A single point is not a curve, so it is not hit even at its own position.
    EXPECT_FALSE(single->HitTest(50, 50, &ox, &oy, &zoom));
}

// Control points a trillion pixels apart: sampling one step per 4 pixels would
// take 10^11 points; the curve is refined only where the view sees it.
TEST(SplineDrawing, FarZoomSamplesOnlyWhatTheViewShows)
{
    g_DefaultViewHeight = 100;
    for (double far : {1.0e5, 1.0e12, 1.0e30}) {
        SCOPED_TRACE(far);
        Surface s(100);
        // Three collinear points on y = 50 whose ends lie far outside the 100-pixel view at zoom
        // 1.
        auto spline = MakeSpline({{-far, 50}, {50, 50}, {far, 50}});
        spline->GetStyle()->SetPenStyle(MAPPEN_SOLID);
        spline->GetStyle()->SetPenColor(RGB(0, 0, 0));
        spline->GetStyle()->SetPenWidth(1);
        double ox = 0, oy = 0, zoom = 1;
        const RECT client = s.Client();
        const testwork::WorkStopwatch work;
        spline->Draw(&s.dc, &client, &ox, &oy, &zoom);
        // x = 20 lies inside the view, where the curve must still be refined enough to hit.
        EXPECT_TRUE(spline->HitTest(20, 50, &ox, &oy, &zoom));
        EXPECT_FALSE(spline->HitTest(20, 70, &ox, &oy, &zoom));
        EXPECT_LT(work.Seconds(), testwork::Limit(2.0));
        // Ink reaching both edges shows the visible part was drawn across the whole view.
        EXPECT_TRUE(s.Inked(5, 50));
        EXPECT_TRUE(s.Inked(95, 50));
        EXPECT_FALSE(s.Inked(50, 30));
    }
}

TEST(SplineDrawing, ControlPointsThatAreNotFiniteDrawNothing)
{
    g_DefaultViewHeight = 100;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // One case has a NaN x and the other an infinite y, both in the middle control point.
    for (CFloatPoint bad : {CFloatPoint(nan, 10), CFloatPoint(10, inf)}) {
        Surface s(100);
        auto spline = MakeSpline({{10, 10}, bad, {90, 90}});
        double ox = 0, oy = 0, zoom = 1;
        const RECT client = s.Client();
        spline->Draw(&s.dc, &client, &ox, &oy, &zoom);
        spline->DrawTracking(&s.dc, &client, &ox, &oy, &zoom);
        // Neither plain nor tracking drawing may ink a single pixel.
        EXPECT_EQ(s.InkCount(), 0);
        // Device (10, 90) is map (10, 10), the first control point, and even that is not hit.
        EXPECT_FALSE(spline->HitTest(10, 90, &ox, &oy, &zoom));
    }
}

// ---------------------------------------------------------------- rows

class SplineRows : public LayerFile {};

TEST_F(SplineRows, ControlPointsAreStoredAsDoublePairs)
{
    auto spline = MakeSpline({{1.5f, -2.0f}, {40.0f, 0.25f}});
    // Adding the spline to the layer writes its row, which is read back here.
    layer->AddObject(spline.get(), TRUE);
    const Bytes stored = *Blob("mapeGeoData", spline->GetMapeID());
    // Two points × two doubles × 8 bytes = 32 bytes, x then y for each point.
    ASSERT_EQ(stored.size(), 32u);
    EXPECT_EQ(DoubleAt(stored, 0), 1.5);
    EXPECT_EQ(DoubleAt(stored, 8), -2.0);
    EXPECT_EQ(DoubleAt(stored, 16), 40.0);
    EXPECT_EQ(DoubleAt(stored, 24), 0.25);

    // Without a map the view height is the one last recorded, set here.
    layer->ClearMap();
    g_DefaultViewHeight = 100;
    Surface s(100);
    double ox = 0, oy = 0, zoom = 1;
    spline->MoveHandle(&s.dc, 1, 60, 90, &ox, &oy, &zoom);   // map (60, 10)
    const Bytes moved = *Blob("mapeGeoData", spline->GetMapeID());
    EXPECT_EQ(DoubleAt(moved, 16), 60.0);
    EXPECT_EQ(DoubleAt(moved, 24), 10.0);
    // The move is written at once, so no geometry change is left pending.
    EXPECT_FALSE(spline->IsGeometryModified());
    // MoveHandle does not wrap an out-of-range index as GetHandlePoint does; handle 7 of 2 leaves
    // the row unchanged.
    spline->MoveHandle(&s.dc, 7, 0, 0, &ox, &oy, &zoom);     // no such handle: nothing changes
    EXPECT_EQ(*Blob("mapeGeoData", spline->GetMapeID()), moved);
}

TEST_F(SplineRows, TheCountIsTheLengthOverSixteenAndCutRecordsKeepNoPoints)
{
    // Two 16-byte points, (0, 0) and (40, 0); the y values are left as zero bytes.
    Bytes geo(32, 0);
    MapRecord::PutDouble(geo.data(), 0.0);
    MapRecord::PutDouble(geo.data() + 16, 40.0);
    Bytes cut = geo;
    // 40 bytes is 2.5 points of 16 bytes.
    cut.resize(40);
    Scribble(cut, 32, 8);
    InsertRow(1, MAP_OBJECT_SPLINE, std::nullopt, RectRecord(0, 0, 40, 0), geo);
    // 15 bytes is less than one point.
    InsertRow(2, MAP_OBJECT_SPLINE, std::nullopt, RectRecord(1, 2, 3, 4), Bytes(15, 0xFF));
    // Two records and half of a third: no whole number of them, so damaged.
    InsertRow(3, MAP_OBJECT_SPLINE, std::nullopt, RectRecord(0, 0, 40, 0), cut);
    CMapSpline spline, shortRow, cutRow;
    LoadRow(&spline, 1);
    LoadRow(&shortRow, 2);
    LoadRow(&cutRow, 3);
    ASSERT_EQ(spline.GetHandleCount(), 2);
    EXPECT_EQ(spline.GetHandlePoint(1).x, 40.0f);
    // The boundary comes from the row's stored rectangle.
    EXPECT_EQ(spline.GetBoundary(), CDoubleRect(0.0, 0.0, 40.0, 0.0));
    EXPECT_EQ(shortRow.GetHandleCount(), 0);
    // A row with no whole point still keeps its stored rectangle as its boundary.
    EXPECT_EQ(shortRow.GetBoundary(), CDoubleRect(1.0, 2.0, 3.0, 4.0));
    EXPECT_EQ(cutRow.GetHandleCount(), 0);
}

}
