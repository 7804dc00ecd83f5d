// The metafile decoder on metafiles written byte by byte: pixels at known
// places for the figures, text and bitmaps of placeable and enhanced
// metafiles, the picture sizes and their cap, and hostile files that must be
// refused with a text or drawn without harm.
#include "tests/raster/codecs/metafile/MetafileTestSupport.h"

#include "raster/codecs/RasterMetafileCodec.h"
#include "raster/stream/RasterStream.h"
#include "tests/support/WorkClock.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <fstream>
#include <string>

using namespace metafiletest;

namespace {

// RGB puts red in the low byte, so kRed is 0x0000FF and kBlue 0xFF0000.
constexpr COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255),
                   kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0), kMagenta = RGB(255, 0, 255),
                   kYellow = RGB(255, 255, 0), kCyan = RGB(0, 255, 255);

// WMF records here take a colour as two 16-bit words, low word first: kBlue gives Lo 0 and Hi 255,
// kRed gives Lo 255 and Hi 0.
int Lo(COLORREF c) { return (int)(c & 0xFFFF); }
int Hi(COLORREF c) { return (int)(c >> 16); }
int32_t FloatBits(float f) { return std::bit_cast<int32_t>(f); }

// The colour at column x, row y counted from the top.
COLORREF At(const CRasterImage& image, long x, long y)
{
    // GetPixelColor is asked for row GetHeight() - 1 - y, so the tests can give rows counted from
    // the top; in a 48-row image, row 0 maps to 47.
    const RGBQUAD q = image.GetPixelColor(x, (long)image.GetHeight() - 1 - y, false);
    return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

// Counts pixels in the half-open box x0..x1, y0..y1 whose three channels are all below 100, so
// text can be checked without naming its exact pixels.
int DarkPixels(const CRasterImage& image, long x0, long y0, long x1, long y1)
{
    int n = 0;
    for (long y = y0; y < y1; ++y)
        for (long x = x0; x < x1; ++x) {
            const COLORREF c = At(image, x, y);
            n += GetRValue(c) < 100 && GetGValue(c) < 100 && GetBValue(c) < 100;
        }
    return n;
}

// The enhanced metafiles in these tests are decoded with this same RASTER_FORMAT_WMF.
bool DecodeBytes(CRasterImage& image, std::vector<BYTE> bytes)
{
    return image.Decode(bytes.data(), (DWORD)bytes.size(), RASTER_FORMAT_WMF);
}

// The placeable picture of the first test: 1440 x 720 units at 1440 per inch.
WmfBuilder FiguresWmf()
{
    // The window is 1440 x 720 units on a 96 x 48 picture, so 15 units make a pixel: the red
    // rectangle covers columns 0-48 and rows 0-24, the blue line lies on row 40, the ellipse spans
    // columns 64-96 and rows 0-32, and the single pixel lands at 95,47.
    WmfBuilder w;
    w.Record(0x020B, {0, 0})                                    // window origin
        .Record(0x020C, {720, 1440})                            // window extent (y, x)
        .Record(0x02FC, {0, Lo(kRed), Hi(kRed), 0})             // 0: red brush
        .Record(0x012D, {0})
        .Record(0x02FA, {5, 0, 0, 0, 0})                        // 1: null pen
        .Record(0x012D, {1})
        .Record(0x041B, {360, 720, 0, 0})                       // rectangle 0,0 - 720,360
        .Record(0x02FA, {0, 30, 0, Lo(kBlue), Hi(kBlue)})       // 2: blue pen, 2 pixels wide
        .Record(0x012D, {2})
        .Record(0x0325, {2, 0, 600, 1440, 600})                 // polyline across at y 600
        .Record(0x02FC, {0, Lo(kGreen), Hi(kGreen), 0})         // 3: green brush
        .Record(0x012D, {3})
        .Record(0x012D, {1})
        .Record(0x0418, {480, 1440, 0, 960})                    // ellipse 960,0 - 1440,480
        .Record(0x041F, {Lo(kMagenta), Hi(kMagenta), 705, 1425}); // pixel at 1425,705
    // 4: a bold font 20 pixels high; black text without background.
    std::vector<BYTE> font;
    // The height of -300 units is 20 pixels at 15 units a pixel; width, escapement and orientation
    // follow, then weight 700.
    for (int v : {-300, 0, 0, 0, 700})
        Put16(font, (uint16_t)v);
    // Eight single-byte fields, then the face name with its terminating zero.
    font.insert(font.end(), {0, 0, 0, 0, 0, 0, 0, 0});
    for (char c : std::string("Sans"))
        font.push_back((BYTE)c);
    font.push_back(0);
    // The font is the fifth object created, so it takes index 4; SetTextColor with 0,0 gives
    // black.
    w.Raw(0x02FB, font).Record(0x012D, {4}).Record(0x0209, {0, 0}).Record(0x0102, {1});
    std::vector<BYTE> text;
    Put16(text, 2);
    // A count of 2, then the characters (an even count, so no pad byte), then y and x: 390 / 15 =
    // 26 and 30 / 15 = 2 put the text at pixel 2,26.
    text.insert(text.end(), {'H', 'H'});
    Put16(text, 390); // y
    Put16(text, 30);  // x
    w.Raw(0x0521, text);
    return w;
}

} // namespace

TEST(RasterMetafile, PlaceableFiguresTextAndPixels)
{
    CRasterImage image;
    // Build takes the box as left, top, right, bottom and then the units per inch; 1440 units at
    // 1440 per inch is one inch, which is 96 pixels at 96 dpi, and 720 units give 48.
    ASSERT_TRUE(DecodeBytes(image, FiguresWmf().Build(0, 0, 1440, 720, 1440))) << image.GetLastError();
    // 1440 x 720 units at 1440 per inch on a 96 dpi screen.
    ASSERT_EQ(image.GetWidth(), 96u);
    ASSERT_EQ(image.GetHeight(), 48u);
    EXPECT_EQ(image.GetBpp(), 24);
    EXPECT_EQ(image.GetType(), (DWORD)RASTER_FORMAT_WMF);

    EXPECT_EQ(At(image, 10, 10), kRed);
    EXPECT_EQ(At(image, 46, 22), kRed);
    EXPECT_EQ(At(image, 55, 10), kWhite) << "outside the rectangle: the window colour";
    EXPECT_EQ(At(image, 50, 40), kBlue);
    // The polyline crosses the whole width, so it shows at column 90 as well as at 50.
    EXPECT_EQ(At(image, 90, 40), kBlue);
    EXPECT_EQ(At(image, 50, 44), kWhite);
    EXPECT_EQ(At(image, 80, 16), kGreen);
    EXPECT_EQ(At(image, 65, 1), kWhite) << "a corner of the ellipse's box";
    EXPECT_EQ(At(image, 95, 47), kMagenta);
    EXPECT_GT(DarkPixels(image, 0, 25, 47, 39), 15) << "the text";
    EXPECT_EQ(DarkPixels(image, 50, 0, 96, 39), 0);
}

TEST(RasterMetafile, NegativeWindowExtentMirrorsThePicture)
{
    WmfBuilder w;
    // Window origin x 1440 with extent -1440 maps unit x to pixel (1440 - x) / 15, so the
    // rectangle's 0-720 lands on columns 96 down to 48.
    w.Record(0x020B, {0, 1440})
        .Record(0x020C, {720, -1440})
        .Record(0x02FC, {0, Lo(kRed), Hi(kRed), 0})
        .Record(0x012D, {0})
        .Record(0x041B, {360, 720, 0, 0});
    CRasterImage image;
    ASSERT_TRUE(DecodeBytes(image, w.Build(0, 0, 1440, 720, 1440))) << image.GetLastError();
    EXPECT_EQ(At(image, 80, 10), kRed);
    EXPECT_EQ(At(image, 10, 10), kWhite);
}

TEST(RasterMetafile, PlaceableFilesRefusedWithTheirText)
{
    const WmfBuilder w = FiguresWmf();
    struct Case {
        const char* what;
        std::vector<BYTE> bytes;
        const char* text;
    } cases[] = {
        {"wrong checksum", w.Build(0, 0, 1440, 720, 1440, 1), "corrupted WMF"},
        {"no units per inch", w.Build(0, 0, 1440, 720, 0), "corrupted WMF"},
        {"units per inch above 2540", w.Build(0, 0, 1440, 720, 2541), "corrupted WMF"},
        {"size past the end", w.Build(0, 0, 1440, 720, 1440, 0, 1), "corrupted WMF"},
        {"zero box", w.Build(0, 0, 0, 0, 1440), "empty WMF"},
        {"zero width", w.Build(100, 0, 100, 720, 1440), "empty WMF"},
        {"box turned inside out", w.Build(1440, 720, 0, 0, 1440), "empty WMF"},
        {"too small to scale to a pixel", w.Build(0, 0, 10, 10, 1440), "empty WMF"},
        {"header alone", w.Build(0, 0, 1440, 720, 1440), "corrupted WMF"},
    };
    // The last case keeps only the first 30 bytes of an otherwise sound file.
    cases[8].bytes.resize(30);
    // Checksum, units per inch of 0 or above 2540, and sizes past the end must give "corrupted
    // WMF"; boxes with no area, or 10 units at 1440 per inch (10 * 96 / 1440 = 0.67 pixel), must
    // give "empty WMF"; no image may stay valid.
    for (const Case& c : cases) {
        CRasterImage image;
        EXPECT_FALSE(DecodeBytes(image, c.bytes)) << c.what;
        EXPECT_STREQ(image.GetLastError(), c.text) << c.what;
        EXPECT_FALSE(image.IsValid()) << c.what;
    }
}

TEST(RasterMetafile, HostileRecordsAreSkippedOrEndThePlay)
{
    // Each picture draws a red rectangle over the left half, then the hostile
    // part, then a green one over the right half when play goes on.
    auto picture = [](auto hostile) {
        // Brush 0 is red and brush 1 green; the left square covers units 0-720, columns 0-48, and
        // the right one units 720-1440, so column 70 shows whether play went on and with which
        // brush.
        WmfBuilder w;
        w.Record(0x020C, {720, 1440})
            .Record(0x02FC, {0, Lo(kRed), Hi(kRed), 0})
            .Record(0x02FC, {0, Lo(kGreen), Hi(kGreen), 0})
            .Record(0x012D, {0})
            .Record(0x041B, {720, 720, 0, 0});
        hostile(w);
        w.Record(0x041B, {720, 1440, 0, 720});
        return w.Build(0, 0, 1440, 720, 1440);
    };
    struct Case {
        const char* what;
        std::vector<BYTE> bytes;
        COLORREF right; // after the hostile part
    } cases[] = {
        {"size field 0", picture([](WmfBuilder& w) { w.Record(0x012D, {1}).BadSize(0, 0x041B); }), kWhite},
        {"size past the end", picture([](WmfBuilder& w) { w.Record(0x012D, {1}).BadSize(0x7FFFFFFF, 0x041B); }),
         kWhite},
        {"more points than bytes", picture([](WmfBuilder& w) { w.Record(0x012D, {1}).Record(0x0324, {30000, 1, 2}); }),
         kGreen},
        {"polygons counting past the record",
         picture([](WmfBuilder& w) { w.Record(0x012D, {1}).Record(0x0538, {2, 60000, 60000, 0, 0}); }), kGreen},
        {"unknown record", picture([](WmfBuilder& w) { w.Record(0x012D, {1}).Record(0x0777, {1, 2, 3}); }), kGreen},
        {"object beyond the table", picture([](WmfBuilder& w) { w.Record(0x012D, {60000}); }), kRed},
        {"selected object deleted", picture([](WmfBuilder& w) { w.Record(0x012D, {1}).Record(0x01F0, {1}); }),
         kGreen},
        {"zero window extent refused", picture([](WmfBuilder& w) { w.Record(0x012D, {1}).Record(0x020C, {0, 0}); }),
         kGreen},
        {"restore with nothing saved", picture([](WmfBuilder& w) { w.Record(0x012D, {1}).Record(0x0127, {-5}); }),
         kGreen},
        {"deep SaveDC, restored to level 1", picture([](WmfBuilder& w) {
             // The first save keeps red as the brush before green is selected; restoring to level
             // 1 goes back to it, so the right half comes out red.
             w.Record(0x001E, {}).Record(0x012D, {1});
             for (int i = 0; i < 5000; ++i)
                 w.Record(0x001E, {});
             w.Record(0x0127, {1});
         }),
         kRed},
        {"deep SaveDC, restored one by one", picture([](WmfBuilder& w) {
             // Green is saved, red is selected, then 3000 more saves; 3001 relative restores undo
             // every save and bring back green.
             w.Record(0x012D, {1}).Record(0x001E, {}).Record(0x012D, {0});
             for (int i = 0; i < 3000; ++i)
                 w.Record(0x001E, {});
             for (int i = 0; i < 3001; ++i)
                 w.Record(0x0127, {-1});
         }),
         kGreen},
        {"text longer than its record", picture([](WmfBuilder& w) { w.Record(0x012D, {1}).Record(0x0521, {5000, 0}); }),
         kGreen},
        {"bitmap claiming more rows than it has", picture([](WmfBuilder& w) {
             std::vector<BYTE> p;
             // Raster operation 0x00CC0020 copies the source.
             Put32(p, 0x00CC0020u);
             Put16(p, 0);
             // Source 2 x 2 at 0,0 and destination 720 x 720 units at 0,0.
             for (int v : {2, 2, 0, 0, 720, 720, 0, 0})
                 Put16(p, (uint16_t)v);
             std::vector<BYTE> dib = Dib2x2(kBlue, kBlue, kBlue, kBlue);
             // Bytes 8 and 9 are the low half of the bitmap header's height, so the 2-row bitmap
             // claims 32767 rows.
             dib[8] = 0xFF, dib[9] = 0x7F; // height 32767
             p.insert(p.end(), dib.begin(), dib.end());
             w.Record(0x012D, {1}).Raw(0x0F43, p);
         }),
         kGreen},
    };
    for (const Case& c : cases) {
        CRasterImage image;
        const testwork::WorkStopwatch work;
        // Every case must still decode: white at column 70 means play ended at the bad record,
        // green that the record was skipped, and red that the green brush never took effect.
        ASSERT_TRUE(DecodeBytes(image, c.bytes)) << c.what << ": " << image.GetLastError();
        // Each hostile file must also finish within the time limit.
        EXPECT_LT(work.Seconds(), testwork::Limit(10)) << c.what;
        EXPECT_EQ(At(image, 20, 20), kRed) << c.what;
        EXPECT_EQ(At(image, 70, 20), c.right) << c.what;
    }
}

TEST(RasterMetafile, ObjectsTakeTheLowestFreeSlot)
{
    WmfBuilder w;
    // Deleting object 0 frees the lowest slot, so the blue brush takes index 0 and selecting 0
    // paints blue, while index 1 stays green.
    w.Record(0x020C, {720, 1440})
        .Record(0x02FC, {0, Lo(kRed), Hi(kRed), 0})     // 0
        .Record(0x02FC, {0, Lo(kGreen), Hi(kGreen), 0}) // 1
        .Record(0x01F0, {0})
        .Record(0x02FC, {0, Lo(kBlue), Hi(kBlue), 0})   // 0 again
        .Record(0x012D, {0})
        .Record(0x041B, {720, 720, 0, 0})
        .Record(0x012D, {1});
    // A table filled to its last slot: creations beyond it are dropped without a scan each.
    for (int i = 0; i < 70000; ++i)
        w.Record(0x02FC, {0, Lo(kRed), Hi(kRed), 0});
    // The right rectangle comes out green, so none of the 70000 extra creations may replace slot
    // 1.
    w.Record(0x041B, {720, 1440, 0, 720});
    CRasterImage image;
    const testwork::WorkStopwatch work;
    ASSERT_TRUE(DecodeBytes(image, w.Build(0, 0, 1440, 720, 1440))) << image.GetLastError();
    EXPECT_LT(work.Seconds(), testwork::Limit(10));
    EXPECT_EQ(At(image, 20, 20), kBlue);
    EXPECT_EQ(At(image, 70, 20), kGreen);
}

TEST(RasterMetafile, ExtremeBoxesAndCoordinatesStayBounded)
{
    // The widest box a placeable header can state, one unit high at one unit per inch.
    WmfBuilder w;
    // The ellipse, the round rectangle and the 0x081A figure reach the full 16-bit range of
    // coordinates.
    w.Record(0x02FC, {0, Lo(kBlue), Hi(kBlue), 0})
        .Record(0x012D, {0})
        .Record(0x020C, {1, 1})
        .Record(0x0418, {32767, 32767, -32768, -32768})
        .Record(0x061C, {32767, -32768, 32767, 32767, -32768, -32768})
        .Record(0x081A, {-32768, 32767, 32767, -32768, 32767, 32767, -32768, -32768});
    CRasterImage image;
    const testwork::WorkStopwatch work;
    // The box is 65535 units wide and 1 high at 1 unit per inch, which is 6291360 pixels wide at
    // 96 dpi; scaled down to the 4000-pixel cap, the height of 96 * 4000 / 6291360 falls under a
    // pixel and is raised to 1.
    ASSERT_TRUE(DecodeBytes(image, w.Build(-32768, 0, 32767, 1, 1))) << image.GetLastError();
    EXPECT_LT(work.Seconds(), testwork::Limit(20));
    EXPECT_EQ(image.GetWidth(), 4000u);
    EXPECT_EQ(image.GetHeight(), 1u) << "capped, yet never below one pixel";
    EXPECT_EQ(At(image, 2000, 0), kBlue) << "the figures far beyond the bitmap still cover it";
}

TEST(RasterMetafile, EnhancedFiguresTextAndBitmap)
{
    EmfBuilder e;
    // Object 1 is a red brush; the 50 x 25 rectangle is drawn with no outline.
    e.Record(39, {1, 0, (int32_t)kRed, 0})          // brush 1: red
        .Record(37, {1})
        .Record(37, {(int32_t)0x80000008})          // stock null pen
        .Record(43, {0, 0, 50, 25})                 // rectangle
        .Record(38, {2, 0, 2, 0, (int32_t)kBlue})   // pen 2: blue, 2 wide
        .Record(37, {2})
        .Record(87, {0, 0, 100, 50, 2, 0 | (40 << 16), 100 | (40 << 16)}) // 16-bit polyline
        .Record(39, {3, 0, (int32_t)kGreen, 0})
        .Record(37, {3})
        .Record(37, {(int32_t)0x80000008})
        .Record(42, {82, 0, 100, 18});               // ellipse
    // A 2 x 2 bitmap stretched over 60,0 - 80,20.
    {
        // The four colours fill the bitmap's top-left, top-right, bottom-left and bottom-right
        // pixels as the checks below read them; each source pixel covers 10 x 10 pixels.
        const std::vector<BYTE> dib = Dib2x2(kYellow, kCyan, kMagenta, kBlack);
        std::vector<BYTE> r;
        // Bounds, destination 60,0, source 0,0 sized 2 x 2, then a header offset of 80 (an 8-byte
        // record header plus these eighteen values), a header size of 40, bits at 120, the bits'
        // size, usage 0, the copy operation and a destination of 20 x 20.
        for (int32_t v : {60, 0, 80, 20, 60, 0, 0, 0, 2, 2, 80, 40, 80 + 40, (int32_t)dib.size() - 40, 0,
                          (int32_t)0x00CC0020, 20, 20})
            Put32(r, (uint32_t)v);
        r.insert(r.end(), dib.begin(), dib.end());
        e.Raw(81, r);
    }
    // Text "HH" at 5,26 in a 14-pixel font, transparent.
    {
        // Object index 4, then the font's height -14, width, escapement, orientation and weight
        // 700, eight byte fields and a 32-character UTF-16 face name.
        std::vector<BYTE> f;
        Put32(f, 4);
        for (int32_t v : {-14, 0, 0, 0, 700})
            Put32(f, (uint32_t)v);
        for (int i = 0; i < 8; ++i)
            f.push_back(0);
        for (int i = 0; i < 32; ++i)
            Put16(f, i < 4 ? (uint16_t)"Sans"[i] : 0);
        // Background mode 1 and text colour 0, black.
        e.Raw(82, f).Record(37, {4}).Record(18, {1}).Record(24, {0});
        std::vector<BYTE> t;
        // Bounds, graphics mode 1, two scale values, reference point 5,26, 2 characters at offset
        // 76 (8 header bytes plus these seventeen values), no options, an empty rectangle and no
        // spacing array.
        for (int32_t v : {0, 0, 0, 0, 1, 0, 0, 5, 26, 2, 76, 0, 0, 0, 0, 0, 0})
            Put32(t, (uint32_t)v);
        Put16(t, 'H');
        Put16(t, 'H');
        e.Raw(84, t);
    }
    CRasterImage image;
    ASSERT_TRUE(DecodeBytes(image, e.Build(RECT{0, 0, 100, 50}))) << image.GetLastError();
    ASSERT_EQ(image.GetWidth(), 100u);
    ASSERT_EQ(image.GetHeight(), 50u);
    EXPECT_EQ(image.GetBpp(), 24);
    EXPECT_EQ(At(image, 10, 10), kRed);
    EXPECT_EQ(At(image, 55, 10), kWhite);
    EXPECT_EQ(At(image, 30, 40), kBlue);
    EXPECT_EQ(At(image, 30, 44), kWhite);
    EXPECT_EQ(At(image, 91, 9), kGreen);
    EXPECT_EQ(At(image, 65, 5), kYellow);
    EXPECT_EQ(At(image, 75, 5), kCyan);
    EXPECT_EQ(At(image, 65, 15), kMagenta);
    EXPECT_EQ(At(image, 75, 15), kBlack);
    EXPECT_GT(DarkPixels(image, 0, 26, 40, 39), 10) << "the text";
}

TEST(RasterMetafile, EnhancedMappingWorldTransformAndClipping)
{
    EmfBuilder e;
    // Anisotropic mapping of a 1000 x 500 window onto a 100 x 50 viewport makes 10 units a pixel.
    e.Record(17, {8})                                        // anisotropic
        .Record(9, {1000, 500})                              // window extent
        .Record(11, {100, 50})                               // viewport extent
        .Record(39, {1, 0, (int32_t)kRed, 0})
        .Record(37, {1})
        .Record(37, {(int32_t)0x80000008})
        .Record(43, {500, 0, 1000, 250})                     // 50,0 - 100,25 in pixels
        .Record(35, {FloatBits(1), 0, 0, FloatBits(1), 0, FloatBits(250)}) // shift down 25 pixels
        .Record(39, {2, 0, (int32_t)kBlue, 0})
        .Record(37, {2})
        .Record(43, {0, 0, 250, 250})                        // 0,25 - 25,50
        .Record(36, {0, 0, 0, 0, 0, 0, 1})                   // identity again
        .Record(33, {})                                      // save
        .Record(30, {500, 250, 700, 500})                    // clip to 50,25 - 70,50
        .Record(39, {3, 0, (int32_t)kGreen, 0})
        .Record(37, {3})
        .Record(43, {0, 250, 1000, 500})
        .Record(34, {-1})                                    // restore: no clip
        .Record(37, {1})
        .Record(43, {900, 400, 1000, 500});                  // 90,40 - 100,50
    CRasterImage image;
    // The green rectangle spans the full width, yet the clip keeps only columns 50-70 of rows
    // 25-50.
    ASSERT_TRUE(DecodeBytes(image, e.Build(RECT{0, 0, 100, 50}))) << image.GetLastError();
    EXPECT_EQ(At(image, 75, 10), kRed);
    EXPECT_EQ(At(image, 25, 10), kWhite);
    EXPECT_EQ(At(image, 10, 40), kBlue);
    EXPECT_EQ(At(image, 30, 40), kWhite);
    EXPECT_EQ(At(image, 60, 30), kGreen);
    EXPECT_EQ(At(image, 80, 30), kWhite) << "outside the clip";
    EXPECT_EQ(At(image, 95, 45), kRed) << "the clip ended with the saved state";
}

TEST(RasterMetafile, EnhancedSizesAreCapped)
{
    // Sizes over 4000 are scaled down with the aspect kept: 8000 x 2000 halves to 4000 x 1000,
    // 1000 x 9000 gives 1000 * 4000 / 9000 = 444 by 4000, and a box about 2^31 wide and 3 high
    // keeps a width of 4000 and a height of 1; the box at -5,-5 is only shifted.
    struct Case {
        RECT bounds;
        DWORD width, height;
    } cases[] = {
        {{0, 0, 8000, 2000}, 4000, 1000},
        {{0, 0, 1000, 9000}, 444, 4000},
        {{-5, -5, 45, 15}, 50, 20},
        {{INT32_MIN / 2, 0, INT32_MAX / 2, 3}, 4000, 1},
    };
    for (const Case& c : cases) {
        EmfBuilder e;
        // A rectangle over the whole bounds, so the file holds one drawing record.
        e.Record(43, {c.bounds.left, c.bounds.top, c.bounds.right, c.bounds.bottom});
        CRasterImage image;
        ASSERT_TRUE(DecodeBytes(image, e.Build(c.bounds, 1))) << c.bounds.right << ": " << image.GetLastError();
        EXPECT_EQ(image.GetWidth(), c.width);
        EXPECT_EQ(image.GetHeight(), c.height);
    }
}

TEST(RasterMetafile, HostileEnhancedFiles)
{
    // Brush 1 red on the left half, then the hostile records, then the right half; white at column
    // 70 means play stopped there, red that it went on.
    auto withRed = [](auto hostile) {
        EmfBuilder e;
        e.Record(39, {1, 0, (int32_t)kRed, 0}).Record(37, {1}).Record(43, {0, 0, 50, 50});
        hostile(e);
        e.Record(43, {50, 0, 100, 50});
        return e;
    };
    struct Played {
        const char* what;
        std::vector<BYTE> bytes;
        COLORREF right;
    } played[] = {
        {"size 0", withRed([](EmfBuilder& e) { e.BadSize(43, 0); }).Build(RECT{0, 0, 100, 50}), kWhite},
        {"size not whole words", withRed([](EmfBuilder& e) { e.BadSize(43, 10); }).Build(RECT{0, 0, 100, 50}),
         kWhite},
        {"size past the end", withRed([](EmfBuilder& e) { e.BadSize(43, 0xFFFFFFF0u); }).Build(RECT{0, 0, 100, 50}),
         kWhite},
        {"points past the record",
         withRed([](EmfBuilder& e) { e.Record(3, {0, 0, 0, 0, 0x40000000, 1, 2}); }).Build(RECT{0, 0, 100, 50}), kRed},
        {"counts not matching the points",
         withRed([](EmfBuilder& e) { e.Record(8, {0, 0, 0, 0, 2, 3, 2, 2, 0, 0, 9, 9, 5, 5}); })
             .Build(RECT{0, 0, 100, 50}),
         kRed},
        {"text offset past the record",
         withRed([](EmfBuilder& e) {
             // 100000 characters at offset 0x7FFFFFF0 reach far past the 76-byte record.
             e.Record(84, {0, 0, 0, 0, 1, 0, 0, 5, 26, 100000, 0x7FFFFFF0, 0, 0, 0, 0, 0, 0});
         }).Build(RECT{0, 0, 100, 50}),
         kRed},
        {"bitmap offsets past the record",
         withRed([](EmfBuilder& e) {
             // The header offset of 80 is the record's very end, and a bits offset of -8 read as
             // unsigned is near 2^32.
             e.Record(81, {0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 80, 40, -8, 12, 0, 0x00CC0020, 20, 20});
         }).Build(RECT{0, 0, 100, 50}),
         kRed},
        {"singular world transform", withRed([](EmfBuilder& e) { e.Record(35, {0, 0, 0, 0, 0, 0}); })
                                         .Build(RECT{0, 0, 100, 50}),
         kRed},
        {"not-a-number world transform",
         withRed([](EmfBuilder& e) { e.Record(35, {0x7FC00000, 0, 0, FloatBits(1), 0, 0}); })
             .Build(RECT{0, 0, 100, 50}),
         kRed},
        {"huge extents", withRed([](EmfBuilder& e) {
             // A 1 x 1 window mapped onto INT32_MAX by INT32_MIN, then map mode 1 again before the
             // right half is drawn.
             e.Record(17, {8}).Record(9, {1, 1}).Record(11, {INT32_MAX, INT32_MIN}).Record(42, {-9, -9, 9, 9});
             e.Record(17, {1});
         }).Build(RECT{0, 0, 100, 50}),
         kRed},
        {"object index far out", withRed([](EmfBuilder& e) { e.Record(39, {0x7FFFFFFF, 0, 0, 0}).Record(37, {0x7FFFFFFF}); })
                                     .Build(RECT{0, 0, 100, 50}),
         kRed},
    };
    // The first three cases break a record's size field (0, 10 that is not a multiple of 4,
    // 0xFFFFFFF0), which ends the play; in the rest, such as 0x40000000 points of 8 bytes, which
    // make 2^33 and wrap to 0 in 32 bits, the bad record must be skipped and play must go on.
    for (const Played& c : played) {
        CRasterImage image;
        ASSERT_TRUE(DecodeBytes(image, c.bytes)) << c.what << ": " << image.GetLastError();
        EXPECT_EQ(At(image, 20, 20), kRed) << c.what;
        EXPECT_EQ(At(image, 70, 20), c.right) << c.what;
    }

    // One small file gives the refused cases their starting bytes.
    EmfBuilder e;
    e.Record(43, {0, 0, 10, 10});
    struct Refused {
        const char* what;
        std::vector<BYTE> bytes;
        const char* text;
    } refused[] = {
        {"byte count past the end", e.Build(RECT{0, 0, 100, 50}, 4, 4), "corrupted WMF"},
        {"byte count inside the header", e.Build(RECT{0, 0, 100, 50}, 4, -100), "corrupted WMF"},
        {"zero bounds", e.Build(RECT{0, 0, 0, 0}), "empty WMF"},
        {"bounds turned inside out", e.Build(RECT{100, 50, 0, 0}), "empty WMF"},
        {"too short for a header", std::vector<BYTE>(40, 0), "corrupted WMF"},
    };
    // The byte count cases, bounds with no area and 40 zero bytes must each be refused with its
    // text.
    for (const Refused& c : refused) {
        CRasterImage image;
        EXPECT_FALSE(DecodeBytes(image, c.bytes)) << c.what;
        EXPECT_STREQ(image.GetLastError(), c.text) << c.what;
    }
    std::vector<BYTE> badSignature = e.Build(RECT{0, 0, 100, 50});
    // Byte 40 lies in the header's " EMF" signature; one flipped bit is enough for the file to be
    // refused.
    badSignature[40] ^= 1;
    CRasterImage image;
    EXPECT_FALSE(DecodeBytes(image, badSignature));
    EXPECT_STREQ(image.GetLastError(), "corrupted WMF");
}

TEST(RasterMetafile, StreamsCancellingEncodingAndDetection)
{
    // Each form embedded after other bytes: decoding starts where the stream stands.
    for (std::vector<BYTE> picture : {FiguresWmf().Build(0, 0, 1440, 720, 1440), [] {
             EmfBuilder e;
             e.Record(39, {1, 0, (int32_t)kRed, 0}).Record(37, {1}).Record(43, {0, 0, 50, 25});
             return e.Build(RECT{0, 0, 96, 48});
         }()}) {
        // Seven unrelated bytes come before the picture, and the stream is moved past them before
        // decoding.
        std::vector<BYTE> bytes = {1, 2, 3, 4, 5, 6, 7};
        bytes.insert(bytes.end(), picture.begin(), picture.end());
        CRasterMemStream stream(bytes.data(), (DWORD)bytes.size());
        ASSERT_TRUE(stream.Seek(7, 0));
        CRasterImage image;
        ASSERT_TRUE(image.Decode(&stream, RASTER_FORMAT_WMF)) << image.GetLastError();
        // Both forms give 96 pixels: the WMF's one inch at 96 dpi and the EMF's 96-wide bounds.
        EXPECT_EQ(image.GetWidth(), 96u);
        EXPECT_EQ(At(image, 10, 10), kRed);

        // With RASTER_FORMAT_UNKNOWN the type must be found from the bytes themselves.
        CRasterImage detected;
        ASSERT_TRUE(detected.Decode(picture.data(), (DWORD)picture.size(), RASTER_FORMAT_UNKNOWN))
            << detected.GetLastError();
        EXPECT_EQ(detected.GetType(), (DWORD)RASTER_FORMAT_WMF);

        CRasterMemStream again(picture.data(), (DWORD)picture.size());
        CRasterMetafileCodec cancelled(RASTER_FORMAT_WMF);
        // SetEscape(1) before decoding makes Decode stop with "Cancelled" and leave no valid
        // image.
        cancelled.SetEscape(1);
        EXPECT_FALSE(cancelled.Decode(&again));
        EXPECT_STREQ(cancelled.GetLastError(), "Cancelled");
        EXPECT_FALSE(cancelled.IsValid());
    }

    CRasterMetafileCodec codec;
    // A null stream fails with no error text; Encode also fails on a null stream, and on an open
    // stream it sets the text below and writes nothing.
    EXPECT_FALSE(codec.Decode(nullptr));
    EXPECT_STREQ(codec.GetLastError(), "");
    EXPECT_FALSE(codec.Encode(nullptr));
    EXPECT_STREQ(codec.GetLastError(), "");
    CRasterMemStream out;
    ASSERT_TRUE(out.Open());
    EXPECT_FALSE(codec.Encode(&out));
    EXPECT_STREQ(codec.GetLastError(), "Save WMF not supported");
    EXPECT_EQ(out.Size(), 0);
}

// Writes the fixtures as the fuzz target's seeds when asked:
// KV_METAFILE_SEEDS=fuzz/corpus/decode_metafile test_raster_metafile --gtest_filter=*Seeds*
TEST(RasterMetafile, WriteFuzzSeeds)
{
    // Without the variable the test is skipped.
    const char* folder = std::getenv("KV_METAFILE_SEEDS");
    if (!folder)
        GTEST_SKIP() << "KV_METAFILE_SEEDS names no folder";
    // The EMF seed also carries the 16-bit polyline, a save, a clip and a restore.
    EmfBuilder e;
    e.Record(39, {1, 0, (int32_t)kRed, 0}).Record(37, {1}).Record(43, {0, 0, 50, 25}).Record(42, {10, 10, 40, 30});
    e.Record(87, {0, 0, 100, 50, 2, 0 | (40 << 16), 100 | (40 << 16)}).Record(33, {}).Record(30, {0, 0, 20, 20});
    e.Record(34, {-1});
    // The small WMF is 20 units at 96 per inch, a 20-pixel picture.
    const std::pair<const char*, std::vector<BYTE>> seeds[] = {
        {"figures.wmf", FiguresWmf().Build(0, 0, 1440, 720, 1440)},
        {"figures.emf", e.Build(RECT{0, 0, 100, 50})},
        {"small.wmf", WmfBuilder().Record(0x041B, {10, 10, 0, 0}).Build(0, 0, 20, 20, 96)},
    };
    for (const auto& [name, bytes] : seeds) {
        // One file per seed, under its name in the given folder; a failed write fails the test.
        std::ofstream out(std::string(folder) + "/" + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
        ASSERT_TRUE(out.good()) << name;
    }
}
