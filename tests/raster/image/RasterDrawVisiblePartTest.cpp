// Draw's work on the visible part only: each destination pixel inside the
// context's clip box takes exactly the source pixel the nearest-neighbour
// rule names, whether the image shrinks, grows, lies partly off the surface,
// is clipped, or is drawn in several bands; pixels outside stay untouched.
#include "ImageOpsTestSupport.h"

#include "platform/base/Bands.h"
#include "platform/gdi/CDC.h"
#include "platform/testing/SurfaceProbe.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr COLORREF kGrey = RGB(100, 100, 100);

COLORREF Ref(RGBQUAD c)
{
    return RGB(c.rgbRed, c.rgbGreen, c.rgbBlue);
}

// The source pixel (column, stored row) that screen pixel (sx, sy) shows for
// the image drawn at (x, y, cx, cy), computed as the rule states it.
std::pair<long, long> SourceOf(long width, long height, long x, long y, long cx, long cy, long sx, long sy)
{
    if (cx == width && cy == height)
        return {sx - x, height - 1 - (sy - y)};
    const float fx = (float)width / (float)cx;
    const float fy = (float)height / (float)cy;
    const long column = std::clamp((long)std::floor((float)(sx - x) * fx), 0L, width - 1);
    const long row = std::clamp(height - (long)std::ceil((float)(sy + 1 - y) * fy), 0L, height - 1);
    return {column, row};
}

// Checks every pixel of the surface: inside the destination and `visible`,
// the source pixel's colour (blended with `under` by `alpha` when not 255);
// elsewhere `under`.
::testing::AssertionResult Drawn(const TestSurface& surface, CRasterImage& image, long x, long y, long cx, long cy,
                                 RECT visible, COLORREF under, unsigned alpha = 255)
{
    const long width = (long)image.GetWidth(), height = (long)image.GetHeight();
    for (int sy = 0; sy < surface.Height(); ++sy)
        for (int sx = 0; sx < surface.Width(); ++sx) {
            const bool inside = sx >= x && sx < x + cx && sy >= y && sy < y + cy && sx >= visible.left &&
                                sx < visible.right && sy >= visible.top && sy < visible.bottom;
            COLORREF expected = under;
            if (inside) {
                const auto [column, row] = SourceOf(width, height, x, y, cx, cy, sx, sy);
                const RGBQUAD c = image.GetPixelColor(column, row, false);
                expected = Ref(c);
                if (alpha != 255) {
                    const auto mix = [alpha](int a, int b) { return (a * (int)alpha + b * (255 - (int)alpha)) / 256; };
                    expected = RGB(mix(c.rgbRed, GetRValue(under)), mix(c.rgbGreen, GetGValue(under)),
                                   mix(c.rgbBlue, GetBValue(under)));
                }
            }
            if (surface.GetPixel(sx, sy) != expected)
                return ::testing::AssertionFailure() << "pixel " << sx << "," << sy << " is " << std::hex
                                                     << surface.GetPixel(sx, sy) << ", not " << expected;
        }
    return ::testing::AssertionSuccess();
}

TEST(RasterDrawVisiblePart, EveryVisiblePixelTakesTheSourcePixelTheRuleNames)
{
    const struct {
        const char* name;
        long width, height, bits;
        long x, y, cx, cy;
        RECT update; // the surface's clip, as a window's update region
    } cases[] = {
        {"shrunk by an uneven factor", 37, 23, 24, 3, 2, 15, 11, {0, 0, 40, 30}},
        {"grown, rows repeated", 5, 4, 24, 1, 1, 23, 17, {0, 0, 40, 30}},
        {"palette image shrunk", 41, 29, 8, 0, 0, 13, 9, {0, 0, 40, 30}},
        {"4-bit image grown", 7, 5, 4, 2, 3, 30, 20, {0, 0, 40, 30}},
        {"partly off the surface", 50, 40, 24, -12, -7, 35, 28, {0, 0, 40, 30}},
        {"unscaled, larger than the surface", 60, 50, 24, -10, -5, 60, 50, {0, 0, 40, 30}},
        {"unscaled palette image, clipped", 30, 20, 8, 4, 4, 30, 20, {10, 6, 25, 19}},
        {"shrunk into a clipped window", 300, 200, 24, 0, 0, 40, 30, {7, 3, 31, 22}},
    };
    for (const auto& c : cases) {
        CRasterImage image;
        if (c.bits == 24)
            Fill24(image, c.width, c.height, Label);
        else
            FillIndexed(image, c.width, c.height, (DWORD)c.bits,
                        [](long x, long y) { return (BYTE)((x * 3 + y * 5) % 16); });
        TestSurface surface(40, 30, kGrey);
        CDC dc;
        surface.AttachTo(dc, &c.update);
        EXPECT_EQ(image.Draw(dc.GetSafeHdc(), c.x, c.y, c.cx, c.cy), 1) << c.name;
        EXPECT_TRUE(Drawn(surface, image, c.x, c.y, c.cx, c.cy, c.update, kGrey)) << c.name;
    }
}

TEST(RasterDrawVisiblePart, AClipRectangleLimitsTheWorkAndThePixels)
{
    CRasterImage image;
    Fill24(image, 400, 300, Label);
    TestSurface surface(40, 30, kGrey);
    CDC dc;
    surface.AttachTo(dc);
    RECT clip{5, 4, 17, 26};
    EXPECT_EQ(image.Draw(dc.GetSafeHdc(), -3, -2, 45, 33, &clip), 1);
    EXPECT_TRUE(Drawn(surface, image, -3, -2, 45, 33, clip, kGrey));
}

// A visible part taller than one band is drawn band by band, plain and
// composed, without a seam: every row as the rule names it.
TEST(RasterDrawVisiblePart, BandsJoinWithoutASeam)
{
    CRasterImage image;
    Fill24(image, 301, 211, Label);
    for (const bool composite : {false, true}) {
        if (composite) {
            image.AlphaCreate();
            image.AlphaSet(128);
        }
        TestSurface surface(2000, 800, kGrey);
        CDC dc;
        surface.AttachTo(dc);
        EXPECT_EQ(image.Draw(dc.GetSafeHdc(), 0, -10, 2000, 820), 1);
        EXPECT_TRUE(Drawn(surface, image, 0, -10, 2000, 820, RECT{0, 0, 2000, 800}, kGrey, composite ? 128 : 255))
            << (composite ? "composed" : "plain");
    }
}

// A large visible part is filled, and copied to the surface, by several
// threads side by side: every pixel as one thread alone makes it, shrunk or
// grown, plain or composed, palette or true colour, upright or mirrored, with
// the picture's edge and the clip cutting the bands anywhere.
TEST(RasterDrawVisiblePart, BandsOnSeveralThreadsDrawAsOneThread)
{
    const struct {
        const char* name;
        long width, height, bits;
        long x, y, cx, cy;
        bool composed, mirrored;
    } cases[] = {
        {"shrunk", 1203, 901, 24, -3, 5, 601, 447, false, false},
        {"grown", 97, 61, 24, 1, -2, 613, 419, false, false},
        {"palette, shrunk", 999, 777, 8, 0, 0, 600, 430, false, false},
        {"4-bit, grown", 33, 29, 4, 7, 3, 590, 411, false, false},
        {"composed with alpha", 801, 603, 24, 2, 1, 597, 428, true, false},
        {"mirrored on a page", 701, 503, 24, 0, 0, 600, 430, true, true},
    };
    for (const auto& c : cases) {
        CRasterImage image;
        if (c.bits == 24)
            Fill24(image, c.width, c.height, Label);
        else
            FillIndexed(image, c.width, c.height, (DWORD)c.bits, [](long x, long y) { return (BYTE)((x * 3 + y * 5) % 16); });
        if (c.composed) {
            image.AlphaCreate();
            for (long y = 0; y < c.height; ++y)
                for (long x = 0; x < c.width; ++x)
                    image.AlphaSet(x, y, (BYTE)((x * 7 + y * 3) % 256));
        }
        const RECT update{5, 3, 593, 427};
        auto draw = [&](int bands) {
            const int previous = AfxSetMaxBands(bands);
            TestSurface surface(600, 430, kGrey);
            CDC dc;
            surface.AttachTo(dc, &update);
            if (c.mirrored)
                image.Stretch(dc.GetSafeHdc(), c.x + c.cx, c.y + c.cy, -c.cx, -c.cy, SRCCOPY);
            else
                image.Draw(dc.GetSafeHdc(), c.x, c.y, c.cx, c.cy);
            AfxSetMaxBands(previous);
            return surface;
        };
        const TestSurface one = draw(1), several = draw(4);
        EXPECT_TRUE(one == several) << c.name;
        EXPECT_NE(one.GetPixel(300, 200), kGrey) << c.name;
    }
}

} // namespace
