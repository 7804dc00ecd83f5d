// Drawing images onto a device context: plain copies, scaling, clipping and
// composition with transparency and alpha, read back from the surface.
#include "ImageOpsTestSupport.h"

#include "platform/gdi/CDC.h"
#include "platform/testing/SurfaceProbe.h"

namespace {

constexpr COLORREF kGrey = RGB(100, 100, 100);

class RasterDrawTest : public ::testing::Test {
protected:
    void SetUp() override { surface.AttachTo(dc); }
    HDC Hdc() { return dc.GetSafeHdc(); }
    COLORREF At(int x, int y) const { return surface.GetPixel(x, y); }

    TestSurface surface{40, 40, kGrey};
    CDC dc;
};

// Image row 0 is the bottom row; on the surface it is drawn lowest.
TEST_F(RasterDrawTest, UnscaledDrawPutsBottomRowLowest)
{
    CRasterImage image;
    Fill24(image, 4, 3, [](long x, long y) { return Rgb(int(x * 50), int(y * 80), 7); });
    for (bool composite : {false, true}) {
        if (composite)
            image.AlphaCreate(), image.AlphaSet(255);
        surface.Fill(kGrey);
        EXPECT_EQ(image.Draw(Hdc(), 5, 6), 1);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(At(5 + x, 6 + y), RGB(x * 50, (2 - y) * 80, 7)) << composite << " " << x << "," << y;
        EXPECT_EQ(At(4, 6), kGrey);
        EXPECT_EQ(At(9, 6), kGrey);
        EXPECT_EQ(At(5, 9), kGrey);
    }
}

TEST_F(RasterDrawTest, RefusesWithoutBitmapContextSizeOrWhenDisabled)
{
    CRasterImage empty;
    EXPECT_EQ(empty.Draw(Hdc()), 0);
    CRasterImage image;
    Fill24(image, 2, 2, [](long, long) { return Rgb(255, 0, 0); });
    EXPECT_EQ(image.Draw(nullptr), 0);
    EXPECT_EQ(image.Draw(Hdc(), 0, 0, 0, 5), 0);
    image.Enable(false);
    EXPECT_EQ(image.Draw(Hdc()), 0);
    EXPECT_EQ(At(0, 0), kGrey);
}

// Nearest-neighbour scaling: halving samples every second column and row.
TEST_F(RasterDrawTest, ScalesByNearestNeighbour)
{
    CRasterImage image;
    Fill24(image, 20, 20, [](long x, long y) { return Rgb(int(x), int(y), 0); });
    EXPECT_EQ(image.Draw(Hdc(), 0, 0, 10, 10), 1);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(At(x, y), RGB(2 * x, 2 * (9 - y), 0)) << x << "," << y;
    EXPECT_EQ(At(10, 0), kGrey);

    surface.Fill(kGrey);
    CRasterImage small;
    Fill24(small, 2, 2, [](long x, long y) { return Rgb(int(x) * 200, int(y) * 200, 0); });
    EXPECT_EQ(small.Draw(Hdc(), 0, 0, 8, 8), 1);
    EXPECT_EQ(At(0, 0), RGB(0, 200, 0));
    EXPECT_EQ(At(7, 3), RGB(200, 200, 0));
    EXPECT_EQ(At(3, 4), RGB(0, 0, 0));
    EXPECT_EQ(At(7, 7), RGB(200, 0, 0));
}

TEST_F(RasterDrawTest, ClipRectangleLimitsDrawingAndIsLifted)
{
    CRasterImage image;
    Fill24(image, 10, 10, [](long, long) { return Rgb(255, 0, 0); });
    RECT clip{2, 2, 5, 5};
    EXPECT_EQ(image.Draw(Hdc(), 0, 0, -1, -1, &clip), 1);
    EXPECT_EQ(At(2, 2), RGB(255, 0, 0));
    EXPECT_EQ(At(4, 4), RGB(255, 0, 0));
    EXPECT_EQ(At(1, 1), kGrey);
    EXPECT_EQ(At(5, 5), kGrey);
    // The clip does not stay on the context.
    EXPECT_EQ(image.Draw(Hdc(), 20, 20), 1);
    EXPECT_EQ(At(29, 29), RGB(255, 0, 0));

    // A clip box away from the destination leaves everything as it was.
    surface.Fill(kGrey);
    RECT away{30, 30, 35, 35};
    EXPECT_EQ(image.Draw(Hdc(), 0, 0, 20, 20, &away), 1);
    EXPECT_EQ(At(0, 0), kGrey);
    EXPECT_EQ(At(31, 31), kGrey);
}

// One pixel composed over grey 100 for a table of alpha, alphaMax and palette alpha.
TEST_F(RasterDrawTest, ComposesAlphaAlphaMaxAndPaletteAlpha)
{
    struct Case {
        int pixelAlpha; // -1: no alpha channel
        int alphaMax;
        int paletteAlpha; // -1: true colour image
        int expectedRed;
    };
    const Case cases[] = {
        {255, 255, -1, 200},
        {128, 255, -1, (200 * 128 + 100 * 127) / 256},
        {0, 255, -1, 100},
        {255, 0, -1, 100},
        {255, 128, -1, (200 * 128 + 100 * 127) / 256},
        {-1, 255, 255, 200},
        {-1, 255, 0, 100},
        {-1, 255, 127, (200 * 127 + 100 * 128) / 256},
        {255, 127, 127, (200 * 63 + 100 * 192) / 256},
    };
    for (const Case& c : cases) {
        CRasterImage image;
        if (c.paletteAlpha < 0) {
            Fill24(image, 1, 1, [](long, long) { return Rgb(200, 0, 0); });
        } else {
            ASSERT_TRUE(image.Create(1, 1, 8));
            image.SetPaletteColor(0, 200, 0, 0, BYTE(c.paletteAlpha));
            image.SetPixelIndex(0, 0, 0);
            image.AlphaPaletteEnable(true);
        }
        if (c.pixelAlpha >= 0) {
            image.AlphaCreate();
            image.AlphaSet(0, 0, BYTE(c.pixelAlpha));
        }
        image.AlphaSetMax(BYTE(c.alphaMax));
        surface.Fill(kGrey);
        EXPECT_EQ(image.Draw(Hdc(), 3, 3), 1);
        EXPECT_EQ(GetRValue(At(3, 3)), c.expectedRed) << c.pixelAlpha << " " << c.alphaMax << " " << c.paletteAlpha;
        EXPECT_EQ(At(4, 3), kGrey);
    }
}

TEST_F(RasterDrawTest, TransparentIndexAndColourLeaveTheContext)
{
    CRasterImage palette;
    FillIndexed(palette, 2, 1, 8, [](long x, long) { return BYTE(x * 255); });
    palette.SetTransIndex(0);
    EXPECT_EQ(palette.Draw(Hdc(), 0, 0), 1);
    EXPECT_EQ(At(0, 0), kGrey);
    EXPECT_EQ(At(1, 0), RGB(255, 255, 255));

    CRasterImage rgb;
    Fill24(rgb, 2, 1, [](long x, long) { return x ? Rgb(9, 8, 7) : Rgb(0, 0, 0); });
    rgb.SetTransIndex(0);
    rgb.SetTransColor(Rgb(0, 0, 0));
    EXPECT_EQ(rgb.Draw(Hdc(), 0, 5, 4, 2), 1);
    EXPECT_EQ(At(0, 5), kGrey);
    EXPECT_EQ(At(1, 6), kGrey);
    EXPECT_EQ(At(2, 5), RGB(9, 8, 7));
    EXPECT_EQ(At(3, 6), RGB(9, 8, 7));
}

TEST_F(RasterDrawTest, Draw2MasksTheTransparentColourAndStretchCopies)
{
    CRasterImage image;
    Fill24(image, 2, 2, [](long x, long) { return x ? Rgb(10, 20, 30) : Rgb(255, 0, 255); });
    image.SetTransIndex(0);
    image.SetTransColor(Rgb(255, 0, 255));
    EXPECT_EQ(image.Draw2(Hdc(), 0, 0, 4, 4), 1);
    EXPECT_EQ(At(0, 0), kGrey);
    EXPECT_EQ(At(1, 3), kGrey);
    EXPECT_EQ(At(2, 0), RGB(10, 20, 30));
    EXPECT_EQ(At(3, 3), RGB(10, 20, 30));
    EXPECT_EQ(At(4, 0), kGrey);

    // Stretch ignores transparency.
    EXPECT_EQ(image.Stretch(Hdc(), 10, 10, 4, 4), 1);
    EXPECT_EQ(At(10, 10), RGB(255, 0, 255));
    EXPECT_EQ(At(13, 13), RGB(10, 20, 30));
    CRasterImage empty;
    EXPECT_EQ(empty.Stretch(Hdc(), 0, 0, 1, 1), 0);
}

// A picture with clear parts, stretched as a page is printed: on a context that
// counts in tenths of a millimetre upwards as on one that counts pixels, the
// clear half lets the paper show, and the opaque half is what the picture
// without clear parts puts there.
TEST_F(RasterDrawTest, StretchLetsTheContextShowThroughClearParts)
{
    // Left column red, right column black; the bottom row darker than the top.
    const auto pixel = [](long x, long y) { return x ? Rgb(0, 0, 0) : Rgb(y ? 250 : 150, 0, 0); };
    CRasterImage opaque, clear;
    Fill24(opaque, 2, 2, pixel);
    Fill24(clear, 2, 2, pixel);
    clear.AlphaCreate();
    for (long y = 0; y < 2; ++y) {
        clear.AlphaSet(0, y, 255);
        clear.AlphaSet(1, y, 0);
    }
    struct Case {
        const char* what;
        int mapMode;
        RECT r; // logical
    };
    // At 254 dots per inch a tenth of a millimetre is a pixel: the rectangle
    // covers pixels 10 .. 17 either way.
    for (const Case& c : {Case{"pixels", MM_TEXT, RECT{10, 10, 18, 18}},
                          Case{"a page's tenths of a millimetre", MM_LOMETRIC, RECT{10, -10, 18, -18}},
                          Case{"the same, upside down", MM_LOMETRIC, RECT{10, -18, 18, -10}}}) {
        SCOPED_TRACE(c.what);
        dc.SetPrinterDevice(254, SIZE{40, 40});
        const int old = dc.SetMapMode(c.mapMode);
        surface.Fill(kGrey);
        EXPECT_EQ(opaque.Stretch(Hdc(), c.r, SRCCOPY), 1);
        const COLORREF top = At(11, 11), bottom = At(11, 16);
        EXPECT_NE(top, bottom);
        EXPECT_EQ(At(16, 11), RGB(0, 0, 0));
        surface.Fill(kGrey);
        EXPECT_EQ(clear.Stretch(Hdc(), c.r, SRCCOPY), 1);
        dc.SetMapMode(old);
        EXPECT_EQ(At(11, 11), top);
        EXPECT_EQ(At(11, 16), bottom);
        EXPECT_EQ(At(16, 11), kGrey) << "a clear part";
        EXPECT_EQ(At(16, 16), kGrey) << "a clear part";
        EXPECT_EQ(At(9, 11), kGrey);
        EXPECT_EQ(At(18, 11), kGrey);
        EXPECT_EQ(At(11, 9), kGrey);
        EXPECT_EQ(At(11, 18), kGrey);
    }
}

TEST_F(RasterDrawTest, TileRepeatsAndCutsAtTheRectangle)
{
    CRasterImage image;
    Fill24(image, 3, 2, [](long x, long y) { return Rgb(int(x) * 100, int(y) * 100, 1); });
    RECT r{1, 1, 9, 6};
    EXPECT_EQ(image.Tile(Hdc(), &r), 1);
    for (int y = 1; y < 6; ++y)
        for (int x = 1; x < 9; ++x)
            ASSERT_EQ(At(x, y), RGB(((x - 1) % 3) * 100, (1 - (y - 1) % 2) * 100, 1)) << x << "," << y;
    EXPECT_EQ(At(9, 1), kGrey);
    EXPECT_EQ(At(1, 6), kGrey);
    EXPECT_EQ(At(0, 0), kGrey);
    EXPECT_EQ(image.Tile(Hdc(), nullptr), 0);
}

} // namespace
