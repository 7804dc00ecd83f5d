// Labels: the stored record, setters and modified bits, copies, saving their
// columns and drawing.
#include "tests/support/WorkClock.h"
#include "core/MapLabel.h"
#include "core/SQLiteDatabase.h"
#include "core/SQLiteStatement.h"
#include "platform/base/DeviceCoordinates.h"
#include "tests/core/values/ValuesTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

namespace {

// Sets each checked font-block field to a distinct value, so a field that is skipped on write or
// read shows in the byte comparison. FixtureRecord writes the same values by hand.
MapLabelFontBlock SampleBlock()
{
    MapLabelFontBlock b = MapLabelFontBlock::Defaults();
    b.font.lfHeight = 20;
    b.font.lfEscapement = b.font.lfOrientation = 450;
    b.font.lfWeight = 700;
    b.textColor = 0x0000FF;
    b.backColor = 0x00FF00;
    b.background = 1;
    b.line = 1;
    b.lineColor = 0xFF0000;
    b.reserved = 0x0BADF00D;
    return b;
}

// The record in `layout`: the anchor (12.5, -3.25), then the font block.
std::vector<BYTE> FixtureRecord(VertexLayout layout = VertexLayout::Double)
{
    // The record is zero-filled first, so every byte not written below must also be zero in the
    // label's own record.
    std::vector<BYTE> r((size_t)CMapLabel::RecordSize(layout), 0);
    PutVertexRecord(r.data(), CFloatPoint(12.5, -3.25), layout);
    // The font block starts right after the anchor, whose size depends on the layout. Inside it a
    // wide-character LOGFONT fills 92 bytes, with the face name at 28, followed by six 32-bit
    // words.
    BYTE* b = r.data() + VertexRecordSize(layout);   // the font block
    Put32(&b[0], 20);            // lfHeight
    Put32(&b[8], 450);           // lfEscapement
    Put32(&b[12], 450);          // lfOrientation
    Put32(&b[16], 700);          // lfWeight
    b[23] = 1;                   // lfCharSet
    PutFace(&b[28], u"Arial");
    Put32(&b[92], 0x0000FF);     // text colour
    Put32(&b[96], 0x00FF00);     // background colour
    Put32(&b[100], 1);           // background flag
    Put32(&b[104], 1);           // line flag
    Put32(&b[108], 0xFF0000);    // line colour
    Put32(&b[112], 0x0BADF00D);  // reserved word
    return r;
}

// Copies a record into a vector so gtest can compare and print it byte by byte.
std::vector<BYTE> Bytes(const CMapLabel::Record& record)
{
    return std::vector<BYTE>(record.begin(), record.end());
}

TEST(MapLabel, RecordRoundTripsAtItsOffsets)
{
    CMapLabel label;
    label.SetAnchor(CFloatPoint(12.5, -3.25));
    label.SetFontBlock(SampleBlock());
    // ToRecord gives the double layout. WriteRecord writes the requested layout into a caller
    // buffer, here kFloatRecordSize bytes for the float one.
    EXPECT_EQ(Bytes(label.ToRecord()), FixtureRecord());
    std::vector<BYTE> old(CMapLabel::kFloatRecordSize);
    label.WriteRecord(old.data(), VertexLayout::Float);
    EXPECT_EQ(old, FixtureRecord(VertexLayout::Float));

    // Either layout reads into the same label, which writes the double one.
    for (const VertexLayout layout : {VertexLayout::Float, VertexLayout::Double}) {
        const std::vector<BYTE> fixture = FixtureRecord(layout);
        GuardedBuffer exact(fixture.data(), fixture.size());
        CMapLabel read;
        // The fallback point (99, 99) goes unused because the record holds a placed anchor.
        ASSERT_TRUE(read.ReadRecord(exact.data(), CMapLabel::RecordSize(layout), CFloatPoint(99, 99), layout));
        EXPECT_EQ(Bytes(read.ToRecord()), FixtureRecord());
        // Escapement 450 in tenths of a degree reads as rotation 45. A successful read counts as a
        // change, so IsModified is set.
        EXPECT_EQ(read.GetRotation(), 45);
        EXPECT_EQ(read.GetAnchor().x, 12.5);
        EXPECT_TRUE(read.IsModified());
    }
}

TEST(MapLabel, AnchorKeepsEveryDigitInTheDoubleLayout)
{
    CMapLabel label;
    // Coordinates of this size lose digits in a 32-bit float: 5827999.9012 would round to a whole
    // number. The double layout keeps them, so the read anchor compares equal.
    label.SetAnchor(CFloatPoint(391234.5678, 5827999.9012));
    const CMapLabel::Record record = label.ToRecord();
    CMapLabel read;
    ASSERT_TRUE(read.ReadRecord(record.data(), CMapLabel::kRecordSize, CFloatPoint(0, 0), VertexLayout::Double));
    EXPECT_EQ(read.GetAnchor(), CFloatPoint(391234.5678, 5827999.9012));
}

TEST(MapLabel, UnplacedShortOrMissingRecordsTakeTheLabelPoint)
{
    for (const VertexLayout layout : {VertexLayout::Float, VertexLayout::Double}) {
        const int size = CMapLabel::RecordSize(layout);
        std::vector<BYTE> unplaced = FixtureRecord(layout);
        // An anchor of FLT_MAX in both coordinates is read as unplaced, so the label takes the
        // given point, (5, 6) here.
        PutVertexRecord(unplaced.data(), CFloatPoint(FLT_MAX, FLT_MAX), layout);
        CMapLabel a;
        EXPECT_TRUE(a.ReadRecord(unplaced.data(), size, CFloatPoint(5, 6), layout));
        EXPECT_EQ(a.GetAnchor().x, 5.0);
        EXPECT_EQ(a.GetAnchor().y, 6.0);
        EXPECT_EQ(a.GetFontBlock().lineColor, 0xFF0000u); // the block is still read

        const std::vector<BYTE> fixture = FixtureRecord(layout);
        // A buffer one byte short of the record fails the read. The anchor falls back to the given
        // point (7, 8), and the font block stays as it was, byte for byte.
        GuardedBuffer shortRecord(fixture.data(), (size_t)size - 1);
        CMapLabel b;
        const MapLabelFontBlock before = b.GetFontBlock();
        EXPECT_FALSE(b.ReadRecord(shortRecord.data(), size - 1, CFloatPoint(7, 8), layout));
        EXPECT_EQ(b.GetAnchor().y, 8.0);
        EXPECT_EQ(0, std::memcmp(&b.GetFontBlock(), &before, sizeof before));

        CMapLabel c;
        // A null pointer with size 0 fails the same way and still sets the anchor to the given
        // point.
        EXPECT_FALSE(c.ReadRecord(nullptr, 0, CFloatPoint(1, 2), layout));
        EXPECT_EQ(c.GetAnchor().x, 1.0);
    }
}

TEST(MapLabel, SettersAndModifiedBits)
{
    CMapLabel label;
    EXPECT_FALSE(label.IsModified());
    // SetRotation takes tenths of a degree, and integer division truncates toward zero: 450 gives
    // 45 and -455 gives -45. Setting a value already held leaves the modified bit clear.
    label.SetRotation(450, 0);
    EXPECT_TRUE(label.IsModified());
    label.SetModified(false);
    label.SetRotation(450, 0);
    EXPECT_FALSE(label.IsModified());
    EXPECT_EQ(label.GetRotation(), 45);
    label.SetRotation(-455, 0);
    EXPECT_EQ(label.GetRotation(), -45);

    label.SetModified(false);
    // None of these setters may set the bit here, while a real change such as a new background
    // colour does.
    label.SetTextColor(label.GetTextColor());
    label.SetAnchor(label.GetAnchor());
    label.SetShowLine(1);
    label.SetBackground(1);
    EXPECT_FALSE(label.IsModified());
    label.SetBackColor(0x123456);
    EXPECT_TRUE(label.IsModified());

    // The text has its own modified bit, separate from the properties bit, and follows the same
    // rule for an unchanged text.
    label.SetText("abc");
    EXPECT_TRUE(label.IsTextModified());
    label.SetTextModified(false);
    label.SetText("abc");
    EXPECT_FALSE(label.IsTextModified());
}

TEST(MapLabel, CopiesAndClones)
{
    CSQLiteDatabase db;
    CMapLabel label;
    label.SetText("text");
    label.SetAnchor(CFloatPoint(1, 2));
    label.SetFontBlock(SampleBlock());
    label.SetMapeID(17);
    label.SetDatabase(&db);
    label.Select();
    label.SetDrawable(true);

    // A copy keeps the text and record but starts unselected, unmodified and without a database.
    // Clone keeps everything, including mapeID, database, selection and the drawable flag.
    const CMapLabel copy(label);
    EXPECT_EQ(copy.GetText(), "text");
    EXPECT_EQ(copy.ToRecord(), label.ToRecord());
    EXPECT_FALSE(copy.IsSelected());
    EXPECT_FALSE(copy.IsModified());
    EXPECT_EQ(copy.GetDatabase(), nullptr);

    const auto clone = label.Clone();
    EXPECT_EQ(clone->GetMapeID(), 17);
    EXPECT_EQ(clone->GetDatabase(), &db);
    EXPECT_TRUE(clone->IsSelected());
    EXPECT_TRUE(clone->IsDrawable());
    EXPECT_EQ(clone->ToRecord(), label.ToRecord());
}

// ---------------------------------------------------------------- storage

class LabelStorage : public ::testing::Test {
protected:
    // Each test gets a fresh file database with the geometry table and two empty rows, ids 1 and
    // 2. A save to one row can then be checked against the other, which must stay untouched.
    void SetUp() override
    {
        ASSERT_EQ(m_db.Open(m_path.c_str()), 0);
        Run("create table _MapGeoData(mapeID INTEGER PRIMARY KEY,mapeLabelProp BLOB, mapeLabelText VARCHAR(255), "
            "mapeProperty BLOB, mapeBoundary BLOB, mapeGeoData BLOB, mapeObjectType SMALLINT, mapeAttribute INT "
            "UNSIGNED, mapeSelHandle INT)");
        Run("insert into _MapGeoData(mapeID) values(1);");
        Run("insert into _MapGeoData(mapeID) values(2);");
    }
    void Run(const char* sql)
    {
        CSQLiteStatement st;
        ASSERT_EQ(m_db.Prepare(sql, st), 0) << sql;
        // Requiring SQLITE_DONE (101) fails the test on any statement that errors or returns rows.
        ASSERT_EQ(st.Execute(), 101) << sql;
    }
    // Column 1 (record) and 2 (text) of a row; the record is empty for NULL.
    std::vector<BYTE> StoredRecord(int id)
    {
        CSQLiteStatement st;
        CString sql;
        sql.Format("select mapeLabelProp from _MapGeoData where mapeID=%d;", id);
        m_db.Prepare(sql, st);
        st.Step();
        const BYTE* p = (const BYTE*)st.ColumnBlob(0);
        return std::vector<BYTE>(p, p + st.ColumnBytes(0));
    }
    CString StoredText(int id)
    {
        CSQLiteStatement st;
        CString sql;
        sql.Format("select mapeLabelText from _MapGeoData where mapeID=%d;", id);
        m_db.Prepare(sql, st);
        st.Step();
        return st.ColumnText(0);
    }

    TempPath m_path{"labels.klz"};
    CSQLiteDatabase m_db;
};

TEST_F(LabelStorage, SaveWritesOnlyTheChangedColumnsOfItsRow)
{
    CMapLabel label;
    label.SetMapeID(2);
    label.SetDatabase(&m_db);
    // The text holds an apostrophe and a CR LF pair, and both must come back unchanged from the
    // text column.
    label.SetText("O'Hara's\r\nsecond line");
    label.Save();
    EXPECT_EQ(StoredText(2), "O'Hara's\r\nsecond line");
    // Only the text bit was set by this point, so Save writes only the text column.
    EXPECT_TRUE(StoredRecord(2).empty()); // properties unchanged: column left NULL
    EXPECT_TRUE(label.IsTextModified());  // the caller clears the bits
    EXPECT_EQ(StoredText(1), "");

    // With the text bit cleared and the properties changed, the second Save writes the record
    // column with exactly the bytes ToRecord gives.
    label.SetTextModified(false);
    label.SetFontBlock(SampleBlock());
    label.SetAnchor(CFloatPoint(10, 20));
    label.Save();
    const CMapLabel::Record expected = label.ToRecord();
    EXPECT_EQ(StoredRecord(2), std::vector<BYTE>(expected.begin(), expected.end()));
}

TEST_F(LabelStorage, MoveByShiftsTheAnchorAndSaves)
{
    CMapLabel label;
    label.SetMapeID(1);
    label.SetDatabase(&m_db);
    label.SetAnchor(CFloatPoint(100, 200));
    label.SetDeviceRect(RECT{10, 10, 50, 30});
    // MoveBy shifts the device rectangle by the pixel offset as given, and the anchor by the
    // offset times the zoom with y turned over. So (5, -3) at zoom 2 moves (100, 200) to (110,
    // 206), and the rectangle moves to (15, 7, 55, 27).
    const double zoom = 2.0;
    label.MoveBy(5, -3, &zoom);
    EXPECT_EQ(label.GetAnchor().x, 110.0f);
    EXPECT_EQ(label.GetAnchor().y, 206.0f);
    const RECT r = label.GetDeviceRect();
    EXPECT_EQ(r.left, 15);
    EXPECT_EQ(r.top, 7);
    EXPECT_EQ(r.right, 55);
    EXPECT_EQ(r.bottom, 27);
    const CMapLabel::Record expected = label.ToRecord();
    EXPECT_EQ(StoredRecord(1), std::vector<BYTE>(expected.begin(), expected.end()));
}

TEST(MapLabel, LabelsOutsideLayersMoveAndSaveWithoutADatabase)
{
    // A label built from a temporary has no database: Save must not fail, and the label stays
    // modified. MoveBy still works from the origin: (4, 4) at zoom 0.5 gives (2, -2).
    CMapLabel copy(CMapLabel{});
    copy.SetText("clipboard copy");
    const double zoom = 0.5;
    copy.MoveBy(4, 4, &zoom);
    copy.SetRotation(900, 1);
    copy.Save();
    EXPECT_EQ(copy.GetAnchor().x, 2.0f);
    EXPECT_EQ(copy.GetAnchor().y, -2.0f);
    EXPECT_TRUE(copy.IsModified());
}

// ---------------------------------------------------------------- drawing

struct Ink {
    COLORREF color;
    // Matches one exact colour, so InkBox bounds only the pixels drawn in it.
    bool operator()(COLORREF c) const { return c == color; }
};

// Draws `label` on a white 200 x 200 canvas with the view origin at (0, 0),
// one map unit per pixel.
void DrawLabel(PixelCanvas& canvas, CMapLabel& label)
{
    const double ox = 0, oy = 0, zoom = 1;
    label.Draw(canvas.dc(), RECT{0, 0, canvas.width(), canvas.height()}, &ox, &oy, &zoom);
}

CMapLabel TextLabel(const char* text, int tenths)
{
    CMapLabel label;
    MapLabelFontBlock b = MapLabelFontBlock::Defaults();
    b.font.lfHeight = 24;
    b.textColor = RGB(0, 0, 0);
    label.SetFontBlock(b);
    label.SetRotation(tenths, 0);
    label.SetText(text);
    // With y turned over on the 200-pixel view and origin 0, map y 140 lands on device y 200 - 140
    // = 60.
    label.SetAnchor(CFloatPoint(60, 140)); // device (60, 60)
    return label;
}

TEST(MapLabelDrawing, FirstLineHangsFromTheAnchor)
{
    PixelCanvas canvas(200, 200);
    CMapLabel label = TextLabel("HH", 0);
    DrawLabel(canvas, label);
    // Corner 0 is the anchor's device point. At rotation 0, corners 1 and 3 share its y and x, so
    // the box is upright and corner 2 is its far corner.
    EXPECT_EQ(label.GetCorner(0), CPoint(60, 60));
    const CRect ink = canvas.InkBox(Ink{RGB(0, 0, 0)});
    ASSERT_FALSE(ink.IsRectEmpty());
    const CPoint c2 = label.GetCorner(2);
    EXPECT_GE(ink.left, 60);
    EXPECT_GE(ink.top, 60);
    EXPECT_LE(ink.right, c2.x + 1);
    EXPECT_LE(ink.bottom, c2.y);
    EXPECT_LT(ink.left, 60 + 6);     // the letters start at the anchor, not somewhere inside the box
    EXPECT_EQ(label.GetCorner(1).y, 60);
    EXPECT_EQ(label.GetCorner(3).x, 60);
}

TEST(MapLabelDrawing, FollowingLinesStepByTheFirstLineHeight)
{
    // Each case gives the direction in which following lines step: down at rotation 0, and right
    // at 900 tenths.
    struct { int tenths; int dx; int dy; } cases[] = {{0, 0, 1}, {900, 1, 0}};
    for (const auto& c : cases) {
        PixelCanvas one(200, 200), two(200, 200);
        CMapLabel single = TextLabel("HH", c.tenths);
        CMapLabel twoLines = TextLabel("HH\r\nHH", c.tenths);
        DrawLabel(one, single);
        DrawLabel(two, twoLines);
        const CPoint p0 = single.GetCorner(0), p3 = single.GetCorner(3);
        // h is the distance from corner 0 to corner 3 of the one-line label, along y when upright
        // and along x when turned.
        const int h = (c.dy ? p3.y - p0.y : p3.x - p0.x); // the first line's height
        ASSERT_GT(h, 10) << c.tenths;
        const CRect first = one.InkBox(Ink{RGB(0, 0, 0)});
        const CRect both = two.InkBox(Ink{RGB(0, 0, 0)});
        // The second line is the first one moved by one line height.
        EXPECT_EQ(both.left, first.left) << c.tenths;
        EXPECT_EQ(both.top, first.top) << c.tenths;
        EXPECT_EQ(both.right, first.right + c.dx * h) << c.tenths;
        EXPECT_EQ(both.bottom, first.bottom + c.dy * h) << c.tenths;
        // Every pixel inside the one-line ink box must reappear, shifted by one line height, in
        // the two-line drawing.
        for (int y = first.top; y < first.bottom; ++y)
            for (int x = first.left; x < first.right; ++x)
                ASSERT_EQ(one.at(x, y), two.at(x + c.dx * h, y + c.dy * h)) << c.tenths << " at " << x << "," << y;
    }
}

TEST(MapLabelDrawing, TrailingLineBreakDrawsOneLine)
{
    PixelCanvas a(200, 200), b(200, 200);
    CMapLabel one = TextLabel("HH", 0), trailing = TextLabel("HH\r\n", 0);
    DrawLabel(a, one);
    DrawLabel(b, trailing);
    // A trailing CR LF adds no empty line: the far corner and the ink box match the one-line
    // label.
    EXPECT_EQ(trailing.GetCorner(2), one.GetCorner(2));
    EXPECT_EQ(b.InkBox(IsNotWhite), a.InkBox(IsNotWhite));
}

TEST(MapLabelDrawing, FrameBackgroundAndSelection)
{
    PixelCanvas canvas(200, 200);
    CMapLabel label = TextLabel("H", 0);
    label.SetShowLine(1);
    label.SetLineColor(RGB(255, 0, 0));
    label.SetBackground(1);
    label.SetBackColor(RGB(0, 255, 0));
    DrawLabel(canvas, label);
    const CPoint c0 = label.GetCorner(0), c2 = label.GetCorner(2);
    ASSERT_GT(c2.x - c0.x, 4);
    // The frame runs along the top and left edges of the box.
    EXPECT_EQ(canvas.at((c0.x + c2.x) / 2, c0.y), RGB(255, 0, 0));
    EXPECT_EQ(canvas.at(c0.x, (c0.y + c2.y) / 2), RGB(255, 0, 0));
    // The opaque background fills the box behind the text, and nothing outside it.
    const CRect box(c0.x + 1, c0.y + 1, c2.x - 1, c2.y - 1);
    int green = 0;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            green += canvas.at(x, y) == RGB(0, 255, 0);
    EXPECT_GT(green, box.Width() * box.Height() / 3);
    EXPECT_EQ(canvas.at(c2.x + 3, c2.y + 3), RGB(255, 255, 255));

    // A selected label inverts a square around corner 0: white outside the box turns black.
    PixelCanvas selected(200, 200);
    CMapLabel marked = TextLabel("H", 0);
    marked.Select();
    DrawLabel(selected, marked);
    // A point 3 pixels up and left of corner 0 is inverted, while one 4 pixels away is not, which
    // fixes the square's reach.
    EXPECT_EQ(selected.at(c0.x - 3, c0.y - 3), RGB(0, 0, 0));
    EXPECT_EQ(selected.at(c0.x - 4, c0.y - 4), RGB(255, 255, 255));
}

TEST(MapLabelDrawing, CornersHitTestAndXorOutline)
{
    PixelCanvas canvas(200, 200);
    CMapLabel label = TextLabel("HH", 0);
    // A corner index outside 0 to 3 gives (0, 0).
    EXPECT_EQ(label.GetCorner(5), CPoint(0, 0));
    DrawLabel(canvas, label);
    const CPoint c = label.GetCorner(2);
    // A point 3 pixels inside corner 2 hits index 2; the point 3 pixels to its right hits nothing
    // and gives -1.
    EXPECT_EQ(label.HitTestCorner(POINT{c.x - 3, c.y - 3}), 2);
    EXPECT_EQ(label.HitTestCorner(POINT{c.x + 3, c.y}), -1);
    EXPECT_EQ(label.HitTestCorner(POINT{60, 60}), 0);
    // At rotation 0 the device bounds run from corner 0 to corner 2.
    const RECT bounds = label.GetDeviceBounds();
    EXPECT_EQ(bounds.left, 60);
    EXPECT_EQ(bounds.top, 60);
    EXPECT_EQ(bounds.right, c.x);
    EXPECT_EQ(bounds.bottom, c.y);

    std::vector<COLORREF> before;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            before.push_back(canvas.at(x, y));
    // The call leaves R2_NOTXORPEN set on the DC. Drawing the outline a second time restores every
    // pixel, which the loop below checks.
    label.DrawOutlineXor(canvas.dc());
    EXPECT_EQ(canvas.dc()->GetROP2(), R2_NOTXORPEN);
    EXPECT_NE(canvas.at((60 + c.x) / 2, 60), RGB(255, 255, 255));
    label.DrawOutlineXor(canvas.dc());
    size_t i = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            ASSERT_EQ(canvas.at(x, y), before[i++]) << x << "," << y;
}

TEST(MapLabelDrawing, EmptyTextDrawsNothing)
{
    PixelCanvas canvas(50, 50);
    // A default label has empty text, and even with the frame on nothing is drawn.
    CMapLabel label;
    label.SetShowLine(1);
    DrawLabel(canvas, label);
    EXPECT_TRUE(canvas.InkBox(IsNotWhite).IsRectEmpty());
}

// Anchors whose device position saturates (NaN, infinite, far away, or a tiny zoom), turned a little,
// with an opaque background and a frame: each draw finishes at once (the fill once scanned 2^31
// rows for them) and leaves the canvas inside the view untouched; the corners stay within the
// device range.
TEST(MapLabelDrawing, SaturatedAnchorsDrawInBoundedTime)
{
    const float nan = std::nanf(""), inf = INFINITY;
    struct Case {
        float x, y;
        double zoom;
    } cases[] = {{nan, nan, 1}, {inf, -inf, 1}, {-inf, inf, 1}, {3e38f, -3e38f, 1}, {60, 140, 1e-300},
                 {60, nan, 1}, {-3e38f, 0, 1e-30}};
    // Turns of 1 and 359 degrees, a quarter turn and -1 degree, so the box's edges are slanted or
    // swapped.
    for (int tenths : {10, 3590, 900, -10}) {
        for (const Case& c : cases) {
            PixelCanvas canvas(200, 200);
            CMapLabel label = TextLabel("HH\r\nH", tenths);
            label.SetBackground(1);
            label.SetBackColor(RGB(0, 255, 0));
            label.SetShowLine(1);
            label.SetAnchor(CFloatPoint(c.x, c.y));
            label.Select();
            const double ox = 0, oy = 0;
            const testwork::WorkStopwatch work;
            label.Draw(canvas.dc(), RECT{0, 0, 200, 200}, &ox, &oy, &c.zoom);
            EXPECT_LT(work.Seconds(), testwork::Limit(5.0)) << c.x << "," << c.y << " zoom " << c.zoom << " turn " << tenths;
            for (int i = 0; i < 4; ++i) {
                // Every corner coordinate must stay within ±kDeviceCoordinateLimit, even when the
                // computed position is NaN or infinite.
                EXPECT_LE(std::abs(label.GetCorner(i).x), kDeviceCoordinateLimit);
                EXPECT_LE(std::abs(label.GetCorner(i).y), kDeviceCoordinateLimit);
            }
            if (c.zoom == 1) {
                EXPECT_TRUE(canvas.InkBox(IsNotWhite).IsRectEmpty()) << c.x << "," << c.y << " turn " << tenths;
            }
        }
    }
}

} // namespace
