// Colours between RGB and HSL, YUV, YIQ and XYZ; channel images split and
// combined; hue palettes and tinting.
#include "FiltersTestSupport.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Directory of the bmpsuite pictures under the KV_TEST_DATA_DIR root.
const std::string kSuite = std::string(KV_TEST_DATA_DIR) + "/bmpsuite/g/";

// RGBtoHSL packs its result into an RGBQUAD: hue in rgbRed, saturation in rgbGreen and lightness
// in rgbBlue, each on a 0 to 255 scale, with rgbReserved left at 0.
TEST(RasterColorSpace, RgbToHslKnownAnswers)
{
    struct Case {
        int r, g, b, hue, saturation, lightness;
    } const cases[] = {
        {100, 100, 100, 170, 0, 100}, // grey: the hue is 170 by convention
        {255, 0, 0, 0, 255, 128},     {0, 255, 0, 85, 255, 128}, {0, 0, 255, 170, 255, 128},
        {255, 0, 10, 254, 255, 128},  // Bd 40 - Gd 42 wraps modulo 256
        {0, 0, 0, 170, 0, 0},         {255, 255, 255, 170, 0, 255},
        {128, 64, 64, 0, 85, 96},     // dark red: q = max + min
        {255, 192, 192, 0, 255, 224}, // light red: q = 510 - max - min
    };
    for (const Case& c : cases) {
        const RGBQUAD hsl = CRasterImage::RGBtoHSL(Rgb(c.r, c.g, c.b));
        EXPECT_EQ(int(hsl.rgbRed), c.hue) << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ(int(hsl.rgbGreen), c.saturation) << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ(int(hsl.rgbBlue), c.lightness) << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ(int(hsl.rgbReserved), 0);
    }
}

// HueToRGB takes the hue in degrees and wraps it into 0 to 360 once. It then rises from m1 over 0
// to 60, stays at m2 up to 180, falls back over 180 to 240 and stays at m1 beyond.
TEST(RasterColorSpace, HueToRgbWrapsOnceAndFollowsTheFourSegments)
{
    const float m1 = 0.2f, m2 = 0.8f;
    // 400 wraps to 40, in the rising part, giving m1 + (m2 - m1) * 40 / 60, with 1/60 in single
    // precision.
    EXPECT_FLOAT_EQ(ImageProbe::HueToRGB(m1, m2, 400), m1 + (m2 - m1) * 40 * 0.016666668f);
    EXPECT_FLOAT_EQ(ImageProbe::HueToRGB(m1, m2, -30), m1); // 330
    EXPECT_FLOAT_EQ(ImageProbe::HueToRGB(m1, m2, 120), m2);
    // 210 lies on the falling part, 30 degrees before 240, so the result is m1 + (m2 - m1) * 30 /
    // 60.
    EXPECT_FLOAT_EQ(ImageProbe::HueToRGB(m1, m2, 210), m1 + (m2 - m1) * 30 * 0.016666668f);
    EXPECT_FLOAT_EQ(ImageProbe::HueToRGB(m1, m2, 300), m1);
}

TEST(RasterColorSpace, HslToRgbKnownAnswersAndTheColorrefForm)
{
    // Lightness 128 is slightly above one half, and the float arithmetic truncates.
    EXPECT_TRUE(RgbEq(CRasterImage::HSLtoRGB(Rgb(0, 255, 128)), Rgb(254, 1, 1)));
    // Pure green at lightness 127 comes back as 254, one step short of full.
    EXPECT_TRUE(RgbEq(CRasterImage::HSLtoRGB(Rgb(85, 255, 127)), Rgb(0, 254, 0)));
    // Saturation 0 gives a grey equal to the lightness whatever the hue; lightness 255 gives
    // white.
    EXPECT_TRUE(RgbEq(CRasterImage::HSLtoRGB(Rgb(170, 0, 100)), Rgb(100, 100, 100)));
    EXPECT_TRUE(RgbEq(CRasterImage::HSLtoRGB(Rgb(40, 0, 255)), Rgb(255, 255, 255)));
    // COLORREF holds red (the hue) in its low byte.
    const COLORREF hsl = 0 | (255u << 8) | (128u << 16);
    // The COLORREF overload and the RGBQUAD one agree for the same hue, saturation and lightness.
    EXPECT_TRUE(RgbEq(CRasterImage::HSLtoRGB(hsl), CRasterImage::HSLtoRGB(Rgb(0, 255, 128))));
}

TEST(RasterColorSpace, LinearSpacesKnownAnswers)
{
    // White has Y 255 and both colour differences at their midpoint of 128.
    EXPECT_TRUE(RgbEq(CRasterImage::RGBtoYUV(Rgb(255, 255, 255)), Rgb(255, 128, 128)));
    EXPECT_TRUE(RgbEq(CRasterImage::YUVtoRGB(Rgb(0, 255, 128)), Rgb(0, 0, 224))); // green -43 clamped
    EXPECT_TRUE(RgbEq(CRasterImage::RGBtoYUV(Rgb(255, 0, 0)), Rgb(76, 85, 255))); // V 255.6 clamped
    EXPECT_TRUE(RgbEq(CRasterImage::RGBtoYIQ(Rgb(255, 255, 255)), Rgb(255, 127, 128))); // I 127.97
    EXPECT_TRUE(RgbEq(CRasterImage::YIQtoRGB(Rgb(100, 128, 128)), Rgb(100, 100, 100)));
    // White's X is 242 while Y and Z reach 255; black maps to black.
    EXPECT_TRUE(RgbEq(CRasterImage::RGBtoXYZ(Rgb(255, 255, 255)), Rgb(242, 255, 255)));
    EXPECT_TRUE(RgbEq(CRasterImage::RGBtoXYZ(Rgb(0, 0, 0)), Rgb(0, 0, 0)));
}

// The largest channel difference of a conversion there and back over a grid
// of colours, leaving out those whose converted channels reach a limit (and
// so lost their value to clamping).
int WorstRoundTrip(RGBQUAD (*there)(RGBQUAD), RGBQUAD (*back)(RGBQUAD), bool skipClamped)
{
    // The grid steps by 5 from 0 to 255, which gives 52 levels a channel and 52^3 = 140608
    // colours.
    int worst = 0;
    for (int r = 0; r < 256; r += 5)
        for (int g = 0; g < 256; g += 5)
            for (int b = 0; b < 256; b += 5) {
                const RGBQUAD converted = there(Rgb(r, g, b));
                if (skipClamped
                    && (std::min({converted.rgbRed, converted.rgbGreen, converted.rgbBlue}) == 0
                        || std::max({converted.rgbRed, converted.rgbGreen, converted.rgbBlue}) == 255))
                    continue;
                const RGBQUAD c = back(converted);
                // worst keeps the largest absolute difference over the three channels of every
                // colour checked.
                worst = std::max({worst, std::abs(c.rgbRed - r), std::abs(c.rgbGreen - g), std::abs(c.rgbBlue - b)});
            }
    return worst;
}

// Each space goes there and back over the grid. YUV and YIQ leave out colours clamped on the way,
// while HSL and XYZ count every colour, and each worst difference must stay within its bound.
TEST(RasterColorSpace, RoundTripsStayWithinTheirRounding)
{
    using Fn = RGBQUAD (*)(RGBQUAD);
    // Fn maps RGBQUAD to RGBQUAD, so the HSL entry needs a static_cast to pick that overload of
    // HSLtoRGB over the COLORREF one.
    struct Case {
        const char* name;
        Fn there, back;
        bool skipClamped;
        int bound;
    } const cases[] = {
        // The hue has 256 steps to a turn and 42 to a sixth of it.
        {"HSL", &CRasterImage::RGBtoHSL, static_cast<Fn>(&CRasterImage::HSLtoRGB), false, 12},
        {"YUV", &CRasterImage::RGBtoYUV, &CRasterImage::YUVtoRGB, true, 2},
        {"YIQ", &CRasterImage::RGBtoYIQ, &CRasterImage::YIQtoRGB, true, 3},
        {"XYZ", &CRasterImage::RGBtoXYZ, &CRasterImage::XYZtoRGB, false, 4},
    };
    for (const Case& c : cases) {
        const int worst = WorstRoundTrip(c.there, c.back, c.skipClamped);
        EXPECT_LE(worst, c.bound) << c.name;
    }
}

// Only the channel images passed in are written; the others keep their old size and pixels.
TEST(RasterColorSpace, SplitsWriteOnlyTheRequestedChannelImages)
{
    CRasterImage image;
    Fill24(image, 3, 2, [](long x, long y) { return Rgb(int(10 * x), int(100 + y), int(200 + x + y)); });
    // first is a 1 x 1 true-colour image holding (1, 2, 3) and third a 2 x 2 palette image; both
    // are left out of the split to show they stay as they were.
    CRasterImage first(1, 1, 24, 0), second, third(2, 2, 8, 0);
    first.SetPixelColor(0, 0, Rgb(1, 2, 3), false);
    ASSERT_TRUE(image.SplitRGB(nullptr, &second, nullptr));
    // The green channel comes out as an 8-bit grey image the size of the picture; at (2, 1) its
    // level is 100 + 1 = 101.
    ASSERT_EQ(second.GetBpp(), 8);
    EXPECT_TRUE(second.IsGrayScale());
    EXPECT_EQ(second.GetWidth(), 3u);
    EXPECT_EQ(second.GetPixelIndex(2, 1), 101);
    EXPECT_EQ(first.GetWidth(), 1u); // untouched
    EXPECT_TRUE(RgbEq(first.GetPixelColor(0, 0, false), Rgb(1, 2, 3)));
    EXPECT_EQ(third.GetWidth(), 2u);

    // Asking for no channel at all, or splitting an empty picture, fails.
    EXPECT_FALSE(image.SplitRGB(nullptr, nullptr, nullptr));
    EXPECT_FALSE(image.SplitCMYK(nullptr, nullptr, nullptr, nullptr));
    CRasterImage empty;
    EXPECT_FALSE(empty.SplitHSL(&first, &second, &third));

    // Every channel of every space is its conversion of the pixel.
    CRasterImage a, b, c;
    // The three YUV images hold Y, U and V in the order RGBtoYUV packs them into rgbRed, rgbGreen
    // and rgbBlue.
    ASSERT_TRUE(image.SplitYUV(&a, &b, &c));
    const RGBQUAD yuv = CRasterImage::RGBtoYUV(image.GetPixelColor(2, 1, false));
    EXPECT_EQ(a.GetPixelIndex(2, 1), yuv.rgbRed);
    EXPECT_EQ(b.GetPixelIndex(2, 1), yuv.rgbGreen);
    EXPECT_EQ(c.GetPixelIndex(2, 1), yuv.rgbBlue);
}

TEST(RasterColorSpace, SplitCmykOfWhiteAndOfAColour)
{
    CRasterImage image;
    Fill24(image, 2, 1, [](long x, long) { return x ? Rgb(200, 100, 50) : Rgb(255, 255, 255); });
    CRasterImage c, m, y, k;
    ASSERT_TRUE(image.SplitCMYK(&c, &m, &y, &k));
    // White has no cyan, magenta or yellow, and its K image holds 255.
    EXPECT_EQ(c.GetPixelIndex(0, 0), 0);
    EXPECT_EQ(m.GetPixelIndex(0, 0), 0);
    EXPECT_EQ(y.GetPixelIndex(0, 0), 0);
    EXPECT_EQ(k.GetPixelIndex(0, 0), 255);
    // For (200, 100, 50) each ink is 255 minus its channel, giving 55, 155 and 205; K equals the
    // pixel's grey level.
    EXPECT_EQ(c.GetPixelIndex(1, 0), 55);
    EXPECT_EQ(m.GetPixelIndex(1, 0), 155);
    EXPECT_EQ(y.GetPixelIndex(1, 0), 205);
    EXPECT_EQ(k.GetPixelIndex(1, 0), image.GetPixelGray(1, 0));
}

// A picture made by others, split into each space and combined back.
TEST(RasterColorSpace, SplitAndCombineRestoreABmpSuitePicture)
{
    CRasterImage picture;
    // If the file does not load, the failure message shows GetLastError.
    ASSERT_TRUE(picture.Load((kSuite + "rgb24.bmp").c_str(), RASTER_FORMAT_BMP)) << picture.GetLastError();
    // Spaces 0 and 7 take the default branch, split into RGB channels and must come back exactly.
    // Spaces 1, 2 and 4 split into HSL, YUV and XYZ and keep the bounds of the single-colour round
    // trips.
    struct Case {
        long space;
        int bound; // as the single-colour round trips
    } const cases[] = {{0, 0}, {7, 0}, {1, 12}, {2, 2}, {4, 4}};
    for (const Case& k : cases) {
        CRasterImage a, b, c, result;
        bool split = false;
        switch (k.space) {
        case 1: split = picture.SplitHSL(&a, &b, &c); break;
        case 2: split = picture.SplitYUV(&a, &b, &c); break;
        case 4: split = picture.SplitXYZ(&a, &b, &c); break;
        default: split = picture.SplitRGB(&a, &b, &c); break;
        }
        ASSERT_TRUE(split);
        // Combine gets the space code and no alpha image, and must build a 24-bit picture of the
        // original size.
        ASSERT_TRUE(result.Combine(&a, &b, &c, nullptr, k.space));
        ASSERT_EQ(result.GetBpp(), 24);
        ASSERT_EQ(result.GetWidth(), picture.GetWidth());
        int worst = 0;
        for (long y = 0; y < long(picture.GetHeight()); ++y)
            for (long x = 0; x < long(picture.GetWidth()); ++x) {
                const RGBQUAD p = picture.GetPixelColor(x, y, false), q = result.GetPixelColor(x, y, false);
                worst = std::max({worst, std::abs(p.rgbRed - q.rgbRed), std::abs(p.rgbGreen - q.rgbGreen),
                                  std::abs(p.rgbBlue - q.rgbBlue)});
            }
        EXPECT_LE(worst, k.bound) << "space " << k.space;
    }
}

TEST(RasterColorSpace, CombineResamplesChannelsTakesAlphaAndMayBuildIntoAChannel)
{
    CRasterImage red, green, blue, alpha;
    FillGrey(red, 4, 2, [](long x, long) { return int(50 * x); });
    // green is half the size of the others, and Combine resamples it in place to 4 wide before
    // reading it.
    FillGrey(green, 2, 1, [](long x, long) { return x ? 200 : 100; }); // half the size
    FillGrey(blue, 4, 2, [](long, long y) { return int(10 + y); });
    FillGrey(alpha, 4, 2, [](long x, long y) { return int(x + 4 * y); });
    // The result replaces the first channel image itself.
    ASSERT_TRUE(red.Combine(&red, &green, &blue, &alpha, 0));
    ASSERT_EQ(red.GetBpp(), 24);
    EXPECT_EQ(green.GetWidth(), 4u); // resampled in place
    // At (3, 1) red is 50 * 3 = 150, green comes from the right half at 200 and blue is 10 + 1 =
    // 11; the alpha is 3 + 4 * 1 = 7.
    EXPECT_TRUE(RgbEq(red.GetPixelColor(3, 1, false), Rgb(150, 200, 11)));
    EXPECT_TRUE(RgbEq(red.GetPixelColor(0, 0, false), Rgb(0, 100, 10)));
    ASSERT_TRUE(red.AlphaIsValid());
    EXPECT_EQ(red.AlphaGet(3, 1), 7);

    CRasterImage result;
    // A missing second channel makes Combine fail.
    EXPECT_FALSE(result.Combine(&blue, nullptr, &blue, nullptr, 0));
    // A channel image without a palette contributes 0.
    CRasterImage colour(4, 2, 24, 0);
    // With blue in both the first and third slots, (1, 1) gets 11 in red and blue and 0 in green.
    ASSERT_TRUE(result.Combine(&blue, &colour, &blue, nullptr, 0));
    EXPECT_TRUE(RgbEq(result.GetPixelColor(1, 1, false), Rgb(11, 0, 11)));
}

TEST(RasterColorSpace, HuePaletteRunsThroughTheHues)
{
    // An 8-bit picture has 256 palette entries for HuePalette to fill.
    CRasterImage image(4, 4, 8, 0);
    image.HuePalette(1);
    const RGBQUAD red = image.GetPaletteColor(0), green = image.GetPaletteColor(85), blue = image.GetPaletteColor(170);
    // Entries 0, 85 and 170 lie a third of the hue circle apart and come out mostly red, green and
    // blue.
    EXPECT_TRUE(red.rgbRed > red.rgbGreen && red.rgbRed > red.rgbBlue);
    EXPECT_TRUE(green.rgbGreen > green.rgbRed && green.rgbGreen > green.rgbBlue);
    EXPECT_TRUE(blue.rgbBlue > blue.rgbRed && blue.rgbBlue > blue.rgbGreen);
    // With correction 1, entry 200 has hue 200 at saturation 240 and lightness 120.
    EXPECT_TRUE(RgbEq(image.GetPaletteColor(200), CRasterImage::HSLtoRGB(Rgb(200, 240, 120))));
    // A correction of 2 runs twice round: entry 128 has hue 256 -> 0.
    image.HuePalette(2);
    EXPECT_TRUE(RgbEq(image.GetPaletteColor(128), image.GetPaletteColor(0)));
    // A NaN or a huge correction is only run, and nothing is checked after it.
    image.HuePalette(NAN);
    image.HuePalette(1e30f);
    CRasterImage trueColour(2, 2, 24, 0);
    trueColour.HuePalette(1); // nothing to fill
    // A true-colour picture has no palette, and HuePalette does not make one.
    EXPECT_EQ(trueColour.GetPalette(), nullptr);
}

TEST(RasterColorSpace, ColorizeKeepsLightnessAndThePaletteAlpha)
{
    CRasterImage image;
    Fill24(image, 2, 1, [](long x, long) { return x ? Rgb(40, 40, 40) : Rgb(200, 200, 200); });
    // The box covers column 1 only, so pixel 0 keeps its grey.
    RECT box{1, 1, 2, 0};
    ASSERT_TRUE(image.SelectionAddRect(box));
    // Hue 0 at full saturation tints the dark grey toward red.
    ASSERT_TRUE(image.Colorize(0, 255));
    EXPECT_TRUE(RgbEq(image.GetPixelColor(0, 0, false), Rgb(200, 200, 200))); // not selected
    const RGBQUAD tinted = image.GetPixelColor(1, 0, false);
    EXPECT_GT(tinted.rgbRed, tinted.rgbGreen);
    // Tinting keeps lightness: grey 40 has lightness 40, and so does its tinted colour.
    EXPECT_EQ(CRasterImage::RGBtoHSL(tinted).rgbBlue, 40);

    CRasterImage palette(2, 2, 8, 0);
    palette.SetGrayPalette();
    palette.SetPaletteColor(7, 70, 70, 70, 99);
    // On a palette picture Colorize rewrites the entries: entry 7 turns green for hue 85 and keeps
    // its alpha of 99.
    ASSERT_TRUE(palette.Colorize(85, 200));
    const RGBQUAD entry = palette.GetPaletteColor(7);
    EXPECT_GT(entry.rgbGreen, entry.rgbRed);
    EXPECT_EQ(entry.rgbReserved, 99);
    CRasterImage empty;
    // Colorize of an empty picture fails.
    EXPECT_FALSE(empty.Colorize(0, 0));
}

} // namespace
