// Lines: the 16-byte end-point record, end points and handles, hit tests and
// drawing in device pixels, also at zooms whose device coordinates leave the
// int range, and rubber bands that erase themselves.
#include "tests/model/objects/DrawingTestSupport.h"
#include "tests/model/objects/LayerTestSupport.h"
#include "tests/model/objects/MercatorTestSupport.h"

#include "core/Settings.h"
#include "model/objects/MapLine.h"
#include "model/polygons/MapPointList.h"
#include "model/polygons/MapPolyline.h"

#include <ogr_spatialref.h>

#include <cmath>
#include <memory>

namespace {

// Returns a new line from (x1, y1) to (x2, y2) that the caller owns, which is why every use here
// wraps it in a unique_ptr.
CMapLine* MakeLine(double x1, double y1, double x2, double y2)
{
    CMapLine* line = new CMapLine;
    line->SetPoints(CDoublePoint(x1, y1), CDoublePoint(x2, y2));
    return line;
}

TEST(Line, EndPointsHandlesAndMeasures)
{
    // A 3-4-5 triangle: the line from the origin to (3, 4) is exactly 5 long, and the radius,
    // distance and length checks below rely on that.
    std::unique_ptr<CMapLine> line(MakeLine(0, 0, 3, 4));
    EXPECT_EQ(line->GetType(), MAP_OBJECT_LINE);
    // A line built by SetPoints reports modified geometry; LineRows shows that loading and saving
    // clear the flag.
    EXPECT_TRUE(line->IsGeometryModified());
    EXPECT_EQ(line->GetHandleCount(), 2);
    // Handle 3 and handle -1 both read as the end point and -2 as the start, so indexes outside
    // 0..1 still get an answer.
    EXPECT_EQ(line->GetHandlePoint(3).x, 3.0f);
    EXPECT_EQ(line->GetHandlePoint(-2).x, 0.0f);
    EXPECT_EQ(line->GetHandlePoint(-1).x, 3.0f);
    EXPECT_EQ(line->GetPointCount(), 2);

    CFloatPoint centre(0, 0);
    double radius = 5.0;
    // Centred on the start, the circle must reach the far end at distance 5: radius 5 holds the
    // line, while 4.9 leaves (3, 4) outside.
    EXPECT_TRUE(line->IsWithinCircle(&centre, &radius));
    radius = 4.9;
    EXPECT_FALSE(line->IsWithinCircle(&centre, &radius));

    double x = -1, y = -1;
    // Distances run from the start along the line: -0.5 lies before it, 5.0 lands exactly on the
    // end (3, 4), and 6.0 runs past the length.
    EXPECT_FALSE(line->GetPointAtDistance(-0.5, &x, &y));
    EXPECT_TRUE(line->GetPointAtDistance(5.0, &x, &y));
    EXPECT_DOUBLE_EQ(x, 3.0);
    EXPECT_DOUBLE_EQ(y, 4.0);
    EXPECT_FALSE(line->GetPointAtDistance(6.0, &x, &y));
    EXPECT_DOUBLE_EQ(line->GetLength(nullptr), 5.0);

    // (1.5, 2) is the midpoint; (3, 0) lies |4*3 - 3*0| / 5 = 2.4 from the line through the origin
    // with direction (3, 4).
    CFloatPoint onLine(1.5f, 2.0f), off(3.0f, 0.0f);
    double tolerance = 0.01;
    EXPECT_TRUE(line->IsNearPoint(&onLine, &tolerance));
    EXPECT_FALSE(line->IsNearPoint(&off, &tolerance));
    EXPECT_NEAR(line->GetDistance(off), 2.4, 1e-6);

    // Reversing swaps the ends, so the start becomes (3, 4).
    line->ReverseDirection(true);
    EXPECT_EQ(line->GetStartPoint().x, 3.0f);
    EXPECT_EQ(line->GetEndPoint().x, 0.0f);
}

TEST(Line, ZeroLengthLineOnTheSphereMeasuresZero)
{
    OGRSpatialReference wgs;
    wgs.SetWellKnownGeogCS("WGS84");
    // Both ends at one place must measure exactly 0, with no rounding residue.
    std::unique_ptr<CMapLine> point(MakeLine(12.5, 47.25, 12.5, 47.25));
    EXPECT_EQ(point->GetLength(&wgs), 0.0);
    std::unique_ptr<CMapLine> degree(MakeLine(0, 0, 0, 1));
    // One degree along the meridian from (0, 0) to (0, 1) is the arc 6370997 * pi / 180, about
    // 111195.
    EXPECT_NEAR(degree->GetLength(&wgs), 6370997.0 * 3.141592653589793 / 180.0, 1e-3);
}

// Device pixels equal map units: origin (0, 0), zoom 1 and no flipping.
TEST(Line, HitToleranceIsHalfThePenAndTheSnapDistance)
{
    // View height 0 gives the unflipped pixels described above; the global snap distance is saved
    // so it can be put back when the cases are done.
    g_DefaultViewHeight = 0;
    const int snap = g_SnapPoints;
    g_SnapPoints = 2;
    struct Case {
        float penWidth;
        int x, y;
        bool hit;
    };
    // (6, 2) lies 3.6 pixels from the line (0, 0)-(30, 40); (4, 0) 3.2.
    const Case cases[] = {
        {3.0f, 6, 2, false}, {3.4f, 6, 2, true}, {3.0f, 4, 0, true}, {0.0f, 4, 0, false}, {0.0f, 15, 20, true},
    };
    // The tolerance is pen/2 + snap: pen 3 gives 3.5, which misses (6, 2) at 3.6 but catches (4,
    // 0) at 3.2; pen 3.4 gives 3.7 and catches (6, 2); pen 0 leaves 2, too little for (4, 0),
    // while (15, 20) on the line still hits.
    double originX = 0, originY = 0, zoom = 1;
    for (const Case& c : cases) {
        std::unique_ptr<CMapLine> line(MakeLine(0, 0, 30, 40));
        line->GetStyle()->SetPenWidth(c.penWidth);
        EXPECT_EQ(line->HitTest(c.x, c.y, &originX, &originY, &zoom), c.hit) << c.penWidth << " " << c.x;
    }
    g_SnapPoints = snap;
}

// At zoom 1e-6 the ends lie 1e12 pixels away, far past the int range: the
// line keeps its direction instead of running between saturated corners.
TEST(Line, FarZoomKeepsTheDirectionInHitTestsAndDrawing)
{
    // At zoom 1e-6 a map unit is 1e6 pixels, so the ends land near ±1e12 pixels, yet the line
    // still passes through the device origin with slope 2.
    double originX = 0, originY = 0, zoom = 1e-6;
    g_DefaultViewHeight = 0;
    std::unique_ptr<CMapLine> line(MakeLine(-1e6, -2e6, 1e6, 2e6));   // device y = 2x
    EXPECT_TRUE(line->HitTest(100, 200, &originX, &originY, &zoom));
    EXPECT_FALSE(line->HitTest(100, 100, &originX, &originY, &zoom));

    Canvas canvas(300, 600);
    // View height 600 now flips y, so ink must run from (100, 400) to (250, 100), and the mirrored
    // points (100, 100) and (250, 400) must stay clear.
    g_DefaultViewHeight = 600;
    line->GetStyle()->SetPenWidth(1);
    line->Draw(&canvas.dc, &canvas.client, &originX, &originY, &zoom);
    // Device y = 600 - 2x on the client.
    EXPECT_TRUE(canvas.InkNear(100, 400));
    EXPECT_TRUE(canvas.InkNear(250, 100));
    EXPECT_FALSE(canvas.InkNear(100, 100));
    EXPECT_FALSE(canvas.InkNear(250, 400));
}

TEST(Line, FarEndIsCutToTheClientAreaWidenedByThreePixels)
{
    Canvas canvas(800, 600);
    g_DefaultViewHeight = 600;
    double originX = 0, originY = 0, zoom = 1;
    // Device points (-40000, 100) and (500, 100).
    std::unique_ptr<CMapLine> line(MakeLine(-40000, 500, 500, 500));
    // Map y 500 becomes device y 600 - 500 = 100; the start at x -40000 lies far left of the
    // client, yet ink must begin at column 0 and reach column 499.
    line->Draw(&canvas.dc, &canvas.client, &originX, &originY, &zoom);
    EXPECT_NE(canvas.At(0, 100), Canvas::kWhite);
    EXPECT_NE(canvas.At(499, 100), Canvas::kWhite);
    EXPECT_EQ(canvas.At(500, 100), Canvas::kWhite);   // LineTo leaves out the last pixel
    EXPECT_EQ(canvas.At(300, 99), Canvas::kWhite);

    // Both ends beyond 32767 and the line outside the window: nothing at all.
    Canvas empty(200, 200);
    // Device y is 600 + 50000 down to 600 + 49000, far below the 200-pixel window, and both x ends
    // lie past ±32767; counting white pixels against the total shows that not one pixel was set.
    std::unique_ptr<CMapLine> outside(MakeLine(-50000, -50000, 50000, -49000));
    outside->Draw(&empty.dc, &empty.client, &originX, &originY, &zoom);
    const std::vector<COLORREF> pixels = empty.Snapshot();
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), Canvas::kWhite), (long)pixels.size());
}

TEST(Line, RubberBandDrawnTwiceErasesItself)
{
    struct Case {
        double x1, y1, x2, y2, zoom;
    };
    const Case cases[] = {
        {10, 10, 150, 90, 1},
        {-1e6, -2e6, 1e6, 2e6, 1e-6},
        {-50000, 30, 50, 120, 1},
    };
    // Each case draws the band twice over a blue square, and the second pass must restore every
    // pixel, blue included. The cases are an ordinary line, the far zoom from above, and an end
    // 50000 pixels off the client.
    for (const Case& c : cases) {
        Canvas canvas(200, 200);
        g_DefaultViewHeight = 200;
        canvas.dc.FillSolidRect(40, 40, 60, 60, RGB(0, 0, 255));
        const std::vector<COLORREF> before = canvas.Snapshot();
        std::unique_ptr<CMapLine> line(MakeLine(c.x1, c.y1, c.x2, c.y2));
        double originX = 0, originY = 0, zoom = c.zoom;
        line->DrawTracking(&canvas.dc, &canvas.client, &originX, &originY, &zoom);
        EXPECT_NE(canvas.Snapshot(), before) << c.x1;
        line->DrawTracking(&canvas.dc, &canvas.client, &originX, &originY, &zoom);
        EXPECT_EQ(canvas.Snapshot(), before) << c.x1;
    }
}

TEST(Line, MoveHandleDragsOneEndAsARubberBand)
{
    Canvas canvas(100, 100);
    g_DefaultViewHeight = 100;
    // Map y 90 is device y 100 - 90 = 10; MoveHandle to device (50, 80) moves handle 1, the end,
    // to map (50, 20).
    std::unique_ptr<CMapLine> line(MakeLine(10, 90, 50, 90));   // device y 10
    double originX = 0, originY = 0, zoom = 1;
    const std::vector<COLORREF> blank = canvas.Snapshot();
    line->DrawTracking(&canvas.dc, &canvas.client, &originX, &originY, &zoom);
    line->MoveHandle(&canvas.dc, 1, 50, 80, &originX, &originY, &zoom);
    EXPECT_EQ(line->GetStartPoint().x, 10.0f);
    EXPECT_EQ(line->GetEndPoint().x, 50.0f);
    EXPECT_EQ(line->GetEndPoint().y, 20.0f);
    // The old band is gone, the new one is there.
    EXPECT_EQ(canvas.At(30, 10), Canvas::kWhite);
    EXPECT_TRUE(canvas.InkNear(30, 45));
    // MoveHandle leaves the new band drawn, so one more tracking draw must bring back the blank
    // canvas.
    line->DrawTracking(&canvas.dc, &canvas.client, &originX, &originY, &zoom);
    EXPECT_EQ(canvas.Snapshot(), blank);
}

TEST(Line, CrossingsWithRectanglesAndPointLists)
{
    std::unique_ptr<CMapLine> line(MakeLine(-5, 5, 25, 5));
    // The line y = 5 from x -5 to 25 crosses the rectangle's left and right edges at x 0 and x 20.
    std::unique_ptr<CMapPointList> crossings(line->IntersectRect(CDoubleRect(0.0, 0.0, 20.0, 10.0), FALSE));
    ASSERT_EQ(crossings->GetPointCount(), 2);
    EXPECT_EQ(crossings->GetPoint(0).x, 20.0f);   // the right edge is tried before the left
    EXPECT_EQ(crossings->GetPoint(1).x, 0.0f);
    // With TRUE, the crossing at x 0, the one nearer the line's start at -5, comes first.
    crossings.reset(line->IntersectRect(CDoubleRect(0.0, 0.0, 20.0, 10.0), TRUE));
    EXPECT_EQ(crossings->GetPoint(0).x, 0.0f);

    // A zigzag crossed three times; with insert it gains the crossings as vertices.
    CMapPolyline zigzag;
    for (const auto& p : {CFloatPoint(0, 0), CFloatPoint(4, 10), CFloatPoint(8, 0), CFloatPoint(12, 10)})
        zigzag.AddPoint(p);
    // y = 5 meets each zigzag segment halfway up, at x 2, 6 and 10. Inserting the crossings grows
    // the zigzag from 4 to 7 points, with each crossing placed just after its segment's first
    // vertex, at indexes 1, 3 and 5.
    crossings.reset(line->IntersectPointList(&zigzag, TRUE, TRUE));
    ASSERT_EQ(crossings->GetPointCount(), 3);
    EXPECT_FLOAT_EQ(crossings->GetPoint(0).x, 2.0f);
    EXPECT_FLOAT_EQ(crossings->GetPoint(1).x, 6.0f);
    EXPECT_FLOAT_EQ(crossings->GetPoint(2).x, 10.0f);
    ASSERT_EQ(zigzag.GetPointCount(), 7);
    EXPECT_FLOAT_EQ(zigzag.GetPoint(1).x, 2.0f);
    EXPECT_FLOAT_EQ(zigzag.GetPoint(3).x, 6.0f);
    EXPECT_FLOAT_EQ(zigzag.GetPoint(5).x, 10.0f);
}

class LineRows : public LayerFile {};

TEST_F(LineRows, GeometryIsThirtyTwoLittleEndianBytesOfDoubles)
{
    // Start x, start y, end x and end y are stored as doubles at offsets 0, 8, 16 and 24.
    Bytes geo(32);
    MapRecord::PutDouble(geo.data(), 1.5);
    MapRecord::PutDouble(geo.data() + 8, -2.25);
    MapRecord::PutDouble(geo.data() + 16, 10.0);
    MapRecord::PutDouble(geo.data() + 24, 20.5);
    InsertRow(1, MAP_OBJECT_LINE, std::nullopt, RectRecord(1.5, -2.25, 10, 20.5), geo);
    // A 31-byte blob is one byte short of four doubles; loading it leaves the end at 0 instead of
    // reading those bytes.
    InsertRow(2, MAP_OBJECT_LINE, std::nullopt, RectRecord(0, 0, 0, 0), Bytes(31, 0xFF));
    CMapLine line, shortRow;
    LoadRow(&line, 1);
    LoadRow(&shortRow, 2);
    EXPECT_EQ(line.GetStartPoint().x, 1.5f);
    EXPECT_EQ(line.GetStartPoint().y, -2.25f);
    EXPECT_EQ(line.GetEndPoint().x, 10.0f);
    EXPECT_EQ(line.GetEndPoint().y, 20.5f);
    EXPECT_EQ(shortRow.GetEndPoint().x, 0.0f);
    EXPECT_FALSE(line.IsGeometryModified());

    // A dragged end is written only when the object is saved.
    Canvas canvas(100, 100);
    double originX = 0, originY = 0, zoom = 1;
    g_DefaultViewHeight = 100;
    // Handle 1, the end, moves to device (40, 70), which is map (40, 30) with view height 100; the
    // stored blob keeps its old bytes until SaveChanges.
    line.MoveHandle(&canvas.dc, 1, 40, 70, &originX, &originY, &zoom);
    EXPECT_EQ(Blob("mapeGeoData", 1), geo);
    line.SaveChanges();
    const Bytes stored = *Blob("mapeGeoData", 1);
    ASSERT_EQ(stored.size(), 32u);
    EXPECT_EQ(DoubleAt(stored, 0), 1.5);
    EXPECT_EQ(DoubleAt(stored, 16), 40.0);
    EXPECT_EQ(DoubleAt(stored, 24), (double)(line.GetViewHeight() - 70));
    EXPECT_FALSE(line.IsGeometryModified());
}

TEST_F(LineRows, LineDrawnBackwardsIsIndexedAndFoundLikeAnyOther)
{
    // Lines are not the layer's to keep: the test owns this one.
    const std::unique_ptr<CMapLine> line(MakeLine(10, 10, 0, 0));
    layer->AddObject(line.get(), TRUE);
    // Although the line is drawn from (10, 10) to (0, 0), its boundary is still ordered, with left
    // below right and bottom below top.
    const CDoubleRect b = line->GetBoundary();
    EXPECT_TRUE(b.left == 0 && b.bottom == 0 && b.right == 10 && b.top == 10);
    // AddObject writes the row: the blob stored under the line's new mapeID holds the full 32
    // bytes.
    EXPECT_EQ(Blob("mapeGeoData", line->GetMapeID())->size(), 32u);
    int found = 0;
    // The callback counts each reported entry through its context pointer; a search of the box
    // around (5, 5), in the middle of the line, must return 1.
    const auto count = [](int, void* context) {
        ++*static_cast<int*>(context);
        return true;
    };
    EXPECT_EQ(layer->GetIndex().Search(CRTree::Rect{4, 4, 6, 6}, count, &found), 1);
    double x = 5, y = 5;
    EXPECT_TRUE(line->ContainsXY(&x, &y));
}

}

namespace {

// Both ends are transformed or neither: a latitude past the pole has no Mercator point.
TEST(Line, TransformMovesBothEndsOrNeither)
{
    // (1, 1) in degrees becomes about (111319.49, 111325.14): the Mercator y grows faster than
    // latitude, so y ends up above x, and the boundary's top follows the transformed end.
    std::unique_ptr<OGRCoordinateTransformation> ct = DegreesToMercator();
    ASSERT_TRUE(ct);
    std::unique_ptr<CMapLine> line(MakeLine(0, 0, 1, 1));
    EXPECT_EQ(line->Transform(ct.get()), 1);
    EXPECT_NEAR(line->GetEndPoint().x, 111319.49, 0.1);
    EXPECT_NEAR(line->GetBoundary().top, 111325.14, 0.1);

    // Latitude 95 has no Mercator point, so Transform returns 0, and even the start (10, 10),
    // which alone could be transformed, keeps its degrees.
    std::unique_ptr<CMapLine> toPole(MakeLine(10, 10, 10, 95));
    EXPECT_EQ(toPole->Transform(ct.get()), 0);
    EXPECT_EQ(toPole->GetStartPoint().x, 10.0f);
    EXPECT_EQ(toPole->GetEndPoint().y, 95.0f);
}

}
