// Nodes: the symbol square, drawing the symbol centred on the device point,
// moving without saving, and the 8-byte geometry.
#include "tests/support/WorkClock.h"
#include "tests/model/objects/LayerTestSupport.h"
#include "tests/model/objects/SurfaceTestSupport.h"

#include "model/objects/MapNode.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/FontDatabase.h"
#include "platform/gdi/GdiObjects.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace {

TEST(Node, SymbolSquareHasAnOddSideAroundTheDevicePoint)
{
    struct Case {
        int height;
        CRect square;
    };
    // Node at the view origin, view height 400: device point (0, 400).
    const Case cases[] = {
        {-13, CRect(-6, 394, 7, 407)},
        {12, CRect(-6, 394, 7, 407)},
        {20, CRect(-10, 390, 11, 411)},
        {1, CRect(0, 400, 1, 401)},
    };
    g_DefaultViewHeight = 400;
    // The side is always odd: heights 12 and -13 both give 13 pixels (-6..7), 20 gives 21
    // (-10..11), and 1 gives a single pixel. The right and bottom bounds are exclusive, so the
    // square reaches half the side, rounded down, each way from the device point.
    for (const Case& c : cases) {
        CMapNode node;
        node.GetStyle()->SetSymbolSize(c.height);
        // The negative height goes straight into the font, as a loaded style could carry it,
        // instead of through SetSymbolSize.
        if (c.height < 0) {   // a stored style may hold a negative height
            LOGFONTW font = node.GetStyle()->GetSymbolFont();
            font.lfHeight = c.height;
            node.GetStyle()->SetSymbol(font, 0, '<');
        }
        double x = 0, y = 0, zoom = 1;
        EXPECT_EQ(node.GetDeviceRect(&x, &y, &zoom), c.square) << c.height;
    }
}

TEST(Node, MoveByShiftsThePositionWithoutSaving)
{
    CMapNode node;
    node.SetPosition(100, 100);
    node.SetFlags(0);
    double scale = 2;
    // The device offsets are multiplied by the scale: x becomes 100 + 10*2 = 120, and y falls by
    // 20 to 80 because device y grows downwards while map y grows upwards.
    node.MoveBy(10, 10, &scale);
    EXPECT_FLOAT_EQ(node.GetPosition().x, 120.0f);
    EXPECT_FLOAT_EQ(node.GetPosition().y, 80.0f);
    EXPECT_DOUBLE_EQ(node.GetBoundary().left, 120.0);
    EXPECT_TRUE(node.IsGeometryModified());
    // The boundary follows the position at once and both flags are raised, but nothing is written;
    // NodeRows checks that only SaveChanges stores the move.
    EXPECT_TRUE(node.IsBoundaryModified());
    // A node has no drag handles.
    EXPECT_EQ(node.GetHandleCount(), 0);
}

TEST(Node, GeometryRecordSetsThePositionAndTheBoundary)
{
    // x 1.5, y -2 as little-endian floats (a file of version 211).
    const BYTE record[8] = {0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00, 0x00, 0xC0};
    CMapNode node;
    node.SetFlags(0);
    // An 8-byte float-layout record sets the position and a zero-size boundary at it, and leaves
    // the geometry unmodified.
    EXPECT_TRUE(node.SetGeometry(record, 8, VertexLayout::Float));
    EXPECT_EQ(node.GetPosition().x, 1.5);
    EXPECT_EQ(node.GetPosition().y, -2.0);
    EXPECT_TRUE(node.GetBoundary() == CDoubleRect(1.5, -2.0, 1.5, -2.0));
    EXPECT_FALSE(node.IsGeometryModified());
    // Four bytes are too short: SetGeometry fails and the position from the last good record
    // stays.
    EXPECT_FALSE(node.SetGeometry(record, 4, VertexLayout::Float));
    EXPECT_EQ(node.GetPosition().x, 1.5);
    // A surveyed position keeps every digit in the double layout, and a
    // float-sized record is too short for it.
    BYTE wide[16];
    // In the double layout a vertex needs 16 bytes: an 8-byte record is rejected, the full one
    // restores the position exactly, and WriteGeometry writes the same 16 bytes back.
    PutVertexRecord(wide, CFloatPoint(391234.5678, 5827999.9012), VertexLayout::Double);
    EXPECT_FALSE(node.SetGeometry(wide, 8, VertexLayout::Double));
    EXPECT_TRUE(node.SetGeometry(wide, 16, VertexLayout::Double));
    EXPECT_EQ(node.GetPosition(), CFloatPoint(391234.5678, 5827999.9012));
    BYTE written[16];
    node.WriteGeometry(written);
    EXPECT_EQ(std::memcmp(written, wide, sizeof wide), 0);
}

// Where the symbol's ink lands: the centre of its bounding box is the node's
// device point (within the pixel that centring on a whole-pixel grid allows).
TEST(Node, DrawsItsSymbolCentredOnItsDevicePoint)
{
    AfxInitFonts();
    constexpr int kSize = 120;
    struct Case {
        double x, y;
        int symbolSize;
        char symbol;
        COLORREF colour;
    };
    const Case cases[] = {
        {30, 40, 13, '<', RGB(0, 0, 0)},
        {60, 60, 24, '<', RGB(200, 0, 0)},
        {85, 25, 30, 'A', RGB(0, 0, 255)},
        {50, 90, 20, '&', RGB(0, 128, 0)}, // no mnemonic prefix: the symbol is drawn
    };
    g_DefaultViewHeight = kSize;
    // Each case gets its own 32-bit bitmap filled white, so every non-white pixel afterwards is
    // the symbol's ink.
    for (const Case& c : cases) {
        CDC dc;
        ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
        CBitmap bitmap;
        ASSERT_TRUE(bitmap.CreateBitmap(kSize, kSize, 1, 32, nullptr));
        CBitmap* old = dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, kSize, kSize, RGB(255, 255, 255));

        CMapNode node;
        node.SetPosition(c.x, c.y);
        node.GetStyle()->SetSymbolSize(c.symbolSize);
        node.GetStyle()->SetSymbolChar(c.symbol);
        node.GetStyle()->SetSymbolColor(c.colour);
        double originX = 0, originY = 0, zoom = 1;
        const RECT client{0, 0, kSize, kSize};
        node.Draw(&dc, &client, &originX, &originY, &zoom);
        // View height 120 flips y, so map (30, 40), for example, lands on device (30, 80).
        const CPoint device = CFloatPoint(c.x, c.y).ToDevice(0, 0, 1, kSize);

        // These collect the bounding box of all non-white pixels, whose centre is then compared
        // with the device point.
        int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN, ink = 0;
        for (int py = 0; py < kSize; ++py) {
            for (int px = 0; px < kSize; ++px) {
                if (dc.GetPixel(px, py) == RGB(255, 255, 255))
                    continue;
                ++ink;
                left = std::min(left, px), right = std::max(right, px);
                top = std::min(top, py), bottom = std::max(bottom, py);
            }
        }
        SCOPED_TRACE(c.symbolSize);
        ASSERT_GT(ink, 0);
        EXPECT_NEAR((left + right) / 2.0, device.x, 1.5);
        EXPECT_NEAR((top + bottom) / 2.0, device.y, 1.5);
        // The symbol keeps to its square (a little slack for glyph overhang).
        EXPECT_LE(right - left + 1, c.symbolSize + 4);
        // The original bitmap goes back into the DC before this iteration's bitmap is destroyed.
        dc.SelectObject(old);
    }
}

// A symbol across the edge of the surface shows exactly the part a wider
// surface shows there; one wholly outside sets no pixel but leaves the text
// colour and background mode as a drawn one does.
TEST(Node, SymbolsAtAndBeyondTheEdgeDrawWhatIsVisible)
{
    AfxInitFonts();
    constexpr int kSize = 60, kShift = 40;
    g_DefaultViewHeight = kSize;
    // Draws one node on a fresh surface; text colour (1, 2, 3) and an opaque background are set
    // first, so the outside case can show that Draw replaces both.
    const auto draw = [](CDC& dc, CBitmap& bitmap, int width, double originX, double x) {
        EXPECT_TRUE(dc.CreateCompatibleDC(nullptr));
        EXPECT_TRUE(bitmap.CreateBitmap(width, kSize, 1, 32, nullptr));
        dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, width, kSize, RGB(255, 255, 255));
        dc.SetTextColor(RGB(1, 2, 3));
        dc.SetBkMode(OPAQUE);
        CMapNode node;
        node.SetPosition(x, 30);
        node.GetStyle()->SetSymbolSize(24);
        node.GetStyle()->SetSymbolChar('A');
        node.GetStyle()->SetSymbolColor(RGB(200, 0, 0));
        double oy = 0, zoom = 1;
        const RECT client{0, 0, width, kSize};
        node.Draw(&dc, &client, &originX, &oy, &zoom);
    };
    // With a 24-pixel symbol, x -3, 1 and 4 all reach past the left edge and 57 reaches past the
    // right, and each must still leave some ink.
    for (double x : {-3.0, 1.0, 4.0, kSize - 3.0}) {
        SCOPED_TRACE(x);
        CDC edge, wide;
        CBitmap edgeBits, wideBits;
        draw(edge, edgeBits, kSize, 0, x);
        // The wide surface is 40 pixels larger on each side and its origin sits 40 units further
        // left, so the same map point lands 40 pixels further right; column px of the narrow
        // surface must match column px + 40 of the wide one.
        draw(wide, wideBits, kSize + 2 * kShift, -kShift, x);
        int ink = 0;
        for (int py = 0; py < kSize; ++py) {
            for (int px = 0; px < kSize; ++px) {
                ASSERT_EQ(edge.GetPixel(px, py), wide.GetPixel(px + kShift, py)) << px << "," << py;
                ink += edge.GetPixel(px, py) != RGB(255, 255, 255);
            }
        }
        EXPECT_GT(ink, 0);
    }
    CDC outside;
    CBitmap outsideBits;
    // At x -30 the symbol spans about -42 to -18, wholly left of the surface, so every pixel stays
    // white, yet the text colour and background mode must end as they do after a drawn symbol.
    draw(outside, outsideBits, kSize, 0, -30);
    for (int py = 0; py < kSize; ++py)
        for (int px = 0; px < kSize; ++px)
            ASSERT_EQ(outside.GetPixel(px, py), RGB(255, 255, 255));
    EXPECT_EQ(outside.GetTextColor(), RGB(200, 0, 0));
    EXPECT_EQ(outside.GetBkMode(), TRANSPARENT);
}

// The hit test dismisses far nodes early; it must answer as the test of the
// symbol square does, at ordinary and at extreme origins, zooms, sizes and
// pixels.
TEST(Node, HitTestAnswersAsTheSymbolSquare)
{
    g_DefaultViewHeight = 100;
    int hits = 0, calls = 0;
    // Each node is placed at device x equal to `device` for the given origin and zoom; sizes reach
    // 1 << 21 and device x reaches 3e8, far beyond any window.
    for (double zoom : {1.0, 0.37, 1e-6, 1e3, 1e-12}) {
        for (double origin : {0.0, -123.4, 1e9, -1e12}) {
            for (int size : {0, 1, 13, 24, 1 << 21}) {
                for (double device : {3.0, 50.5, -40.0, 3e8}) {
                    CMapNode node;
                    node.SetPosition(origin + device * zoom, origin + 30 * zoom);
                    node.GetStyle()->SetSymbolSize(size);
                    double ox = origin, oy = origin, z = zoom;
                    const CDoubleRect square = node.GetDeviceBoundary(&ox, &oy, &z);
                    // Clamping the centre to ±1e9 before the int cast keeps a far square from
                    // overflowing the cast.
                    const int cx = (int)std::clamp((square.left + square.right) / 2, -1e9, 1e9);
                    const int cy = (int)std::clamp((square.bottom + square.top) / 2, -1e9, 1e9);
                    // The x probes are the int extremes, about ±2^20 and 0, a sweep across the
                    // whole square plus 8 pixels beyond it for sizes under 100, and 8 pixels each
                    // side of the centre for every size.
                    std::vector<int> xs{INT_MIN, INT_MAX, -(1 << 20), (1 << 20) - 1, 0};
                    for (int d = -size / 2 - 8; d <= size / 2 + 8 && size < 100; ++d)
                        xs.push_back(cx + d);
                    for (int d = -8; d <= 8; ++d)
                        xs.push_back(cx + d);
                    for (int x : xs) {
                        // The y probes sit one pixel outside each edge of the square, at its
                        // centre, and at 30.
                        for (int y : {cy - size / 2 - 1, cy, cy + size / 2 + 1, 30}) {
                            // The qualified call runs CMapObject's own HitTest, bypassing the
                            // node's override, so the early dismissal is checked against the plain
                            // square test.
                            const BOOL expected = node.CMapObject::HitTest(x, y, &ox, &oy, &z);
                            ASSERT_EQ(node.HitTest(x, y, &ox, &oy, &z), expected)
                                << zoom << " " << origin << " " << size << " " << device << " " << x << "," << y;
                            hits += expected != FALSE;
                            ++calls;
                        }
                    }
                }
            }
        }
    }
    // Both answers occur often enough for the comparison to mean something.
    EXPECT_GT(hits, calls / 20);
    EXPECT_GT(calls - hits, calls / 20);
}

TEST(Node, SelectedInANonEditableLayerInvertsItsSquareAndRestoresOnTheSecondDraw)
{
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateBitmap(40, 40, 1, 32, nullptr));
    CBitmap* old = dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, 40, 40, RGB(255, 255, 255));
    CMapLayer layer("L");
    // In a non-editable layer the selection shows as an inverted 13-pixel square around the node;
    // view height 40 maps map (20, 20) to device (20, 20).
    layer.SetEditable(0);
    CMapNode node;
    node.SetLayer(&layer);
    node.SetPosition(20, 20);
    node.GetStyle()->SetSymbolSize(13);
    g_DefaultViewHeight = 40;
    double x = 0, y = 0, zoom = 1;
    node.DrawSelected(&dc, nullptr, &x, &y, &zoom);
    EXPECT_EQ(dc.GetPixel(20, 20), RGB(0, 0, 0));
    // (14, 14), which is 20 - 6, is the square's first pixel and (13, 13) lies just outside; the
    // second DrawSelected inverts the square back to white.
    EXPECT_EQ(dc.GetPixel(14, 14), RGB(0, 0, 0));
    EXPECT_EQ(dc.GetPixel(13, 13), RGB(255, 255, 255));
    node.DrawSelected(&dc, nullptr, &x, &y, &zoom);
    EXPECT_EQ(dc.GetPixel(20, 20), RGB(255, 255, 255));
    dc.SelectObject(old);
}

// Positions, zooms and symbol heights at the edge of their types: the node's device square stays
// within the device range and drawing it (plain, selected, tracking) finishes at once.
TEST(Node, ExtremePositionsZoomsAndSymbolHeightsDrawBounded)
{
    Surface surface(40);
    CDC& dc = surface.dc;
    g_DefaultViewHeight = 40;
    // The cases are NaN and infinite positions, floats near their limit at a tiny zoom, a zoom of
    // 1e-300 that pushes even (20, 20) past any device range, and heights of INT_MIN and INT_MAX.
    const float nan = std::nanf(""), inf = INFINITY;
    const struct {
        float x, y;
        double zoom;
        int height;
    } cases[] = {{nan, nan, 1, 13}, {inf, -inf, 1, 13}, {3e38f, -3e38f, 1e-30, 13}, {20, 20, 1e-300, 13},
                 {20, 20, 1, INT_MIN}, {20, 20, 1, INT_MAX}, {-3e38f, 3e38f, 1, INT_MIN}};
    for (const auto& c : cases) {
        CMapNode node;
        node.SetPosition(c.x, c.y);
        LOGFONTW font = node.GetStyle()->GetSymbolFont();
        font.lfHeight = c.height;   // as a stored style may hold it
        node.GetStyle()->SetSymbol(font, 0, '<');
        double x = 0, y = 0, zoom = c.zoom;
        const CRect square = node.GetDeviceRect(&x, &y, &zoom);
        // The square's corner must stay within twice kDeviceCoordinateLimit, even when the
        // position is NaN.
        EXPECT_LE(std::abs(square.left), 2 * kDeviceCoordinateLimit) << c.x << " " << c.height;
        EXPECT_LE(std::abs(square.bottom), 2 * kDeviceCoordinateLimit) << c.y << " " << c.height;
        // The stopwatch times only the three draws, which must together finish under
        // testwork::Limit(5.0).
        const testwork::WorkStopwatch work;
        node.Draw(&dc, nullptr, &x, &y, &zoom);
        node.DrawSelected(&dc, nullptr, &x, &y, &zoom);
        node.DrawTracking(&dc, nullptr, &x, &y, &zoom);
        EXPECT_LT(work.Seconds(), testwork::Limit(5.0))
            << c.x << "," << c.y << " zoom " << c.zoom << " height " << c.height;
    }
}

class NodeRows : public LayerFile {};

// A node is where its geometry says: the boundary stored beside it (stale, damaged or NaN) does not
// move its symbol or its hit area.
TEST_F(NodeRows, StoredBoundaryDoesNotOverrideThePosition)
{
    Bytes geo(16);
    MapRecord::PutDouble(geo.data(), 4.0);
    MapRecord::PutDouble(geo.data() + 8, 5.0);
    const double nan = std::nan("");
    InsertRow(1, MAP_OBJECT_NODE, std::nullopt, RectRecord(nan, nan, nan, nan), geo);
    InsertRow(2, MAP_OBJECT_NODE, std::nullopt, RectRecord(100, 100, 200, 200), geo);
    // Row 1 stores a NaN boundary and row 2 one far from the point; both must load to the
    // zero-size boundary at the geometry's (4, 5).
    for (int id : {1, 2}) {
        CMapNode node;
        LoadRow(&node, id);
        EXPECT_DOUBLE_EQ(node.GetBoundary().left, 4.0) << id;
        EXPECT_DOUBLE_EQ(node.GetBoundary().right, 4.0) << id;
        EXPECT_DOUBLE_EQ(node.GetBoundary().bottom, 5.0) << id;
        EXPECT_DOUBLE_EQ(node.GetBoundary().top, 5.0) << id;
    }
}

TEST_F(NodeRows, GeometryIsSixteenLittleEndianBytesOfDoubles)
{
    // x and y are stored as doubles at offsets 0 and 8; a 15-byte blob is one byte short and
    // leaves the position at 0.
    Bytes geo(16);
    MapRecord::PutDouble(geo.data(), 1.5);
    MapRecord::PutDouble(geo.data() + 8, -2.25);
    InsertRow(1, MAP_OBJECT_NODE, std::nullopt, RectRecord(1.5, -2.25, 1.5, -2.25), geo);
    InsertRow(2, MAP_OBJECT_NODE, std::nullopt, RectRecord(0, 0, 0, 0), Bytes(15, 0xFF));
    CMapNode node, shortRow;
    LoadRow(&node, 1);
    LoadRow(&shortRow, 2);
    EXPECT_FLOAT_EQ(node.GetPosition().x, 1.5f);
    EXPECT_FLOAT_EQ(node.GetPosition().y, -2.25f);
    EXPECT_FLOAT_EQ(shortRow.GetPosition().x, 0.0f);
    EXPECT_FALSE(node.IsGeometryModified());

    // MoveBy scales the device offset: x becomes 1.5 + 3*0.5 = 3.0 and y becomes -2.25 - (-1*0.5)
    // = -1.75, which are the doubles saved below.
    double scale = 0.5;
    node.MoveBy(3, -1, &scale);
    EXPECT_EQ(Blob("mapeGeoData", 1), geo);   // moving does not save
    node.SaveChanges();
    const Bytes stored = *Blob("mapeGeoData", 1);
    ASSERT_EQ(stored.size(), 16u);
    EXPECT_EQ(DoubleAt(stored, 0), 3.0);
    EXPECT_EQ(DoubleAt(stored, 8), -1.75);
    EXPECT_FALSE(node.IsGeometryModified());
}

TEST_F(NodeRows, AddedNodesStayInTheLayersListOutsideTheIndex)
{
    CMapNode* node = new CMapNode;
    node->SetPosition(5, 6);
    // The node shows up in the layer's point-object list but not in the index, and its row is
    // written, with x 5 at offset 0 and the type column reading back as the text "5".
    layer->AddObject(node, TRUE);
    EXPECT_EQ(layer->GetPointObjects().GetCount(), 1);
    EXPECT_EQ(layer->GetIndex().Count(), 0);
    const Bytes stored = *Blob("mapeGeoData", node->GetMapeID());
    EXPECT_EQ(DoubleAt(stored, 0), 5.0);
    EXPECT_EQ(Text("mapeObjectType", node->GetMapeID()), "5");
}

}
