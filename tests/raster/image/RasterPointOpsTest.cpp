// Lookup tables, brightness and contrast, gamma, thresholds, noise, the mean
// and the mixing of two images.
#include "ImageOpsTestSupport.h"

#include <cmath>

namespace {

// Level i of a 24-bit picture after the operation, read from pixel (i, 0).
template <class Op>
std::vector<int> LevelsAfter(Op op)
{
    // The ramp puts level x in all three channels of pixel x, so levels[i] is the green value that
    // level i became. A failed operation is reported through EXPECT, but the levels are still
    // returned.
    CRasterImage image;
    Fill24(image, 256, 1, [](long x, long) { return Rgb(int(x), int(x), int(x)); });
    EXPECT_TRUE(op(image));
    std::vector<int> levels;
    for (long x = 0; x < 256; ++x)
        levels.push_back(image.GetPixelColor(x, 0, false).rgbGreen);
    return levels;
}

TEST(RasterPointOps, LightMapsLevelsThroughBrightnessAndContrast)
{
    // Each case gives the brightness and contrast passed to Light, one input level, and the level
    // expected for it. With contrast 0 the mapping is not exactly the identity: 129 gives 128 and
    // 255 gives 254. The huge arguments in the last row expect the clamped ends 0 and 255.
    struct Case {
        long brightness, contrast;
        int level, expected;
    } const cases[] = {
        {0, 0, 0, 0},     {0, 0, 128, 128}, {0, 0, 129, 128}, {0, 0, 255, 254},  // c slightly below 1
        {20, 0, 0, 20},   {20, 0, 128, 148}, {20, 0, 250, 255},                     // shifted and clamped
        {0, -100, 0, 128}, {0, -100, 255, 128},                                     // flattened
        {0, 100, 0, 0},   {0, 100, 64, 0},  {0, 100, 130, 131}, {0, 100, 192, 255}, // stretched
        {-1000000, 0, 255, 0}, {0, 2000000000L, 129, 255}, {0, -2000000000L, 129, 0},
    };
    // Every case builds a fresh ramp through LevelsAfter, so no case sees the output of another.
    for (const Case& c : cases) {
        const auto levels = LevelsAfter([&](CRasterImage& image) { return image.Light(c.brightness, c.contrast); });
        EXPECT_EQ(levels[size_t(c.level)], c.expected)
            << "Light(" << c.brightness << ", " << c.contrast << ") of " << c.level;
    }
}

TEST(RasterPointOps, GammaOfOneIsTheIdentityAndNonPositiveGammaIsRefused)
{
    const auto same = LevelsAfter([](CRasterImage& image) { return image.Gamma(1); });
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(same[size_t(i)], i);
    // Gamma 2.2 raises the middle (level 64 must come out above 64) but leaves both ends where
    // they are.
    const auto brighter = LevelsAfter([](CRasterImage& image) { return image.Gamma(2.2f); });
    EXPECT_EQ(brighter[0], 0);
    EXPECT_EQ(brighter[255], 255);
    EXPECT_GT(brighter[64], 64);
    const auto extreme = LevelsAfter([](CRasterImage& image) { return image.Gamma(0.001f); });
    EXPECT_EQ(extreme[200], 0);   // 255 x (200/255)^1000
    EXPECT_EQ(extreme[254], 5);   // 255 x (254/255)^1000, past the overflow of 254^1000
    // The top level is (255/255)^1000 = 1 times 255, so it stays 255 even at this extreme.
    EXPECT_EQ(extreme[255], 255);

    // One 2 x 2 picture is reused for all four refusals. After each one the error text must be
    // non-empty.
    CRasterImage image(2, 2, 24, 0);
    for (float g : {0.0f, -1.0f, std::nanf(""), INFINITY}) {
        EXPECT_FALSE(image.Gamma(g)) << g;
        EXPECT_STRNE(image.GetLastError(), "");
    }
}

TEST(RasterPointOps, LutOnTrueColourMapsTheRowFillerToo)
{
    // Clear(7) sets every byte of both rows, the filler byte included, so the check below can tell
    // whether Lut also maps the filler.
    CRasterImage image(1, 2, 24, 0); // rows of 3 pixel bytes and one filler byte
    image.Clear(7);
    BYTE table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = BYTE(i + 1);
    ASSERT_TRUE(image.Lut(table));
    // Two rows of four bytes each (three pixel bytes and one filler) give eight bytes, and every
    // one must be 7 mapped through the table to 8.
    for (DWORD i = 0; i < 8; ++i)
        EXPECT_EQ(image.GetBits(0)[i], 8);
    // A null table is refused instead of being read.
    EXPECT_FALSE(image.Lut(nullptr));
}

TEST(RasterPointOps, LutWithASelectionChangesGreyPixelsButColourPalettes)
{
    BYTE invert[256];
    for (int i = 0; i < 256; ++i)
        invert[i] = BYTE(255 - i);
    // Every pixel of this indexed picture is 10. The selection rectangle below keeps column 3
    // outside it.
    CRasterImage grey;
    FillIndexed(grey, 4, 1, 8, [](long, long) { return BYTE(10); });
    ASSERT_TRUE(grey.SelectionAddRect(RECT{0, 1, 2, 0}));
    ASSERT_TRUE(grey.Lut(invert));
    // Inside the selection the index itself goes through the table: 255 - 10 = 245. Column 3,
    // outside, keeps 10.
    EXPECT_EQ(grey.GetPixelIndex(0, 0), 245);
    EXPECT_EQ(grey.GetPixelIndex(3, 0), 10);

    CRasterImage colour(4, 1, 8, 0);
    colour.Clear(1);
    colour.SetStdPalette();
    ASSERT_TRUE(colour.SelectionAddRect(RECT{0, 1, 2, 0}));
    ASSERT_TRUE(colour.Lut(invert));
    // The pixel outside the selection still shows a new colour because the palette entry that
    // every pixel shares was rewritten.
    EXPECT_EQ(colour.GetPixelIndex(3, 0), 1); // pixels stay; the palette changed under all of them
    EXPECT_TRUE(RgbEq(colour.GetPixelColor(3, 0, false), Rgb(0x7F, 0xFF, 0xFF)));
}

TEST(RasterPointOps, PerChannelLutWritesTheAlphaChannel)
{
    CRasterImage image;
    Fill24(image, 2, 1, [](long, long) { return Rgb(10, 20, 30); });
    image.AlphaCreate();
    ASSERT_TRUE(image.AlphaIsValid());
    BYTE red[256], green[256], blue[256], opacity[256];
    for (int i = 0; i < 256; ++i) {
        red[i] = BYTE(i + 1);
        green[i] = BYTE(i + 2);
        blue[i] = BYTE(i + 3);
        opacity[i] = BYTE(255 - i);
    }
    ASSERT_TRUE(image.Lut(red, green, blue, opacity));
    EXPECT_TRUE(RgbEq(image.GetPixelColor(1, 0, false), Rgb(11, 22, 33)));
    // The opacity table maps a to 255 - a, so alpha 0 here means AlphaCreate had set 255.
    EXPECT_EQ(image.AlphaGet(1, 0), 0);
    ASSERT_TRUE(image.Lut(red, green, blue, nullptr));
    // A null opacity table leaves the alpha channel as the previous call left it.
    EXPECT_EQ(image.AlphaGet(1, 0), 0);
    // A missing colour table makes the call fail.
    EXPECT_FALSE(image.Lut(red, nullptr, blue, nullptr));
}

TEST(RasterPointOps, ShiftRgbClampsEachChannel)
{
    CRasterImage image;
    Fill24(image, 2, 2, [](long, long) { return Rgb(250, 5, 100); });
    // Each channel is clamped on its own: 250 + 10 goes to 255, 5 - 10 goes to 0, and 100 +
    // LONG_MAX goes to 255 rather than wrapping.
    ASSERT_TRUE(image.ShiftRGB(10, -10, LONG_MAX));
    EXPECT_TRUE(RgbEq(image.GetPixelColor(1, 1, false), Rgb(255, 0, 255)));
    // LONG_MIN drives red to 0, while blue keeps the 255 from the previous step.
    ASSERT_TRUE(image.ShiftRGB(LONG_MIN, 0, 0));
    EXPECT_TRUE(RgbEq(image.GetPixelColor(1, 1, false), Rgb(0, 0, 255)));
}

TEST(RasterPointOps, ThresholdMakesATwoColourImage)
{
    CRasterImage image;
    Fill24(image, 256, 1, [](long x, long) { return Rgb(int(x), int(x), int(x)); });
    ASSERT_TRUE(image.Threshold(128));
    ASSERT_EQ(image.GetBpp(), 1u);
    for (long x = 0; x < 256; ++x)
        ASSERT_EQ(image.GetPixelIndex(x, 0), x > 128 ? 1 : 0) << x;
    EXPECT_TRUE(RgbEq(image.GetPaletteColor(1), Rgb(255, 255, 255)));
}

TEST(RasterPointOps, MeanAveragesTheSelectionBox)
{
    CRasterImage image;
    Fill24(image, 4, 20, [](long, long y) { return Rgb(int(y), int(y), int(y)); });
    // Row y has level y, so the mean of the twenty rows is (0 + ... + 19) / 20 = 9.5.
    EXPECT_FLOAT_EQ(image.Mean(), 9.5f);
    ASSERT_TRUE(image.SelectionAddRect(RECT{0, 20, 4, 10}));
    EXPECT_FLOAT_EQ(image.Mean(), 14.5f); // rows 10 .. 19
    CRasterImage empty(0, 0, 24, 0);
    // A picture with no pixels yields 0 instead of dividing by a zero count.
    EXPECT_EQ(empty.Mean(), 0.0f);
}

TEST(RasterPointOps, NoiseStaysWithinItsLevel)
{
    CRasterImage image(16, 16, 24, 0);
    image.Clear(128);
    // The copy is taken before any noise is added, so Noise(0) can be checked on untouched pixels.
    CRasterImage calm(image);
    ASSERT_TRUE(calm.Noise(0));
    for (long x = 0; x < 16; ++x)
        ASSERT_TRUE(RgbEq(calm.GetPixelColor(x, 3, false), Rgb(128, 128, 128)));
    // A level of 20 is expected to move each red value by at most 10 either way from 128.
    ASSERT_TRUE(image.Noise(20));
    for (long y = 0; y < 16; ++y)
        for (long x = 0; x < 16; ++x)
            ASSERT_NEAR(image.GetPixelColor(x, y, false).rgbRed, 128, 10);
    ASSERT_TRUE(image.Noise(LONG_MAX)); // saturates, nothing more
}

TEST(RasterPointOps, MixCombinesByOperation)
{
    CRasterImage back;
    Fill24(back, 4, 4, Label);
    CRasterImage white(3, 3, 24, 0);
    white.Clear(255);

    CRasterImage added(back);
    // The white 3 x 3 source overlaps columns and rows 0 to 2. Adding it there saturates every
    // channel at 255.
    added.Mix(white, CRasterImage::OpAdd, 0, 0);
    EXPECT_TRUE(RgbEq(added.GetPixelColor(2, 2, false), Rgb(255, 255, 255)));
    EXPECT_TRUE(RgbEq(added.GetPixelColor(3, 3, false), back.GetPixelColor(3, 3, false))); // outside the overlap

    CRasterImage unchanged(back);
    // ImageOpType(9) is a value the test expects Mix to ignore. Every row must stay
    // byte-identical: 12 bytes, four pixels of three bytes.
    unchanged.Mix(white, CRasterImage::ImageOpType(9), 0, 0);
    for (long y = 0; y < 4; ++y)
        ASSERT_EQ(0, memcmp(unchanged.GetBits(DWORD(y)), back.GetBits(DWORD(y)), 12));

    // Offsets move the source; beyond any size nothing overlaps.
    CRasterImage shifted(back);
    // With offsets of 2 the expected results put pixel (0,0) under the source but leave (1,1)
    // uncovered.
    shifted.Mix(white, CRasterImage::OpAdd, 2, 2);
    EXPECT_TRUE(RgbEq(shifted.GetPixelColor(0, 0, false), Rgb(255, 255, 255)));
    EXPECT_TRUE(RgbEq(shifted.GetPixelColor(1, 1, false), back.GetPixelColor(1, 1, false)));
    CRasterImage far(back);
    // With the most extreme offsets, every row must come out byte-identical to the back image.
    far.Mix(white, CRasterImage::OpAdd, LONG_MIN, LONG_MAX);
    for (long y = 0; y < 4; ++y)
        ASSERT_EQ(0, memcmp(far.GetBits(DWORD(y)), back.GetBits(DWORD(y)), 12));
}

TEST(RasterPointOps, SourceBlendShowsTheSourceNearTheTransparentColour)
{
    CRasterImage back;
    Fill24(back, 3, 1, [](long x, long) { return x == 0 ? Rgb(0, 0, 0) : x == 1 ? Rgb(8, 8, 8) : Rgb(60, 60, 60); });
    back.SetTransColor(Rgb(0, 0, 0)); // transIndex stays -1: GetTransColor is transColor
    CRasterImage src(3, 1, 24, 0);
    src.Clear(200);
    back.Mix(src, CRasterImage::OpSrcBlend, 0, 0);
    // A pixel equal to the transparent colour takes the source colour outright.
    EXPECT_TRUE(RgbEq(back.GetPixelColor(0, 0, false), Rgb(200, 200, 200)));
    EXPECT_TRUE(RgbEq(back.GetPixelColor(1, 0, false), Rgb(104, 104, 104))); // 8 x 8/16 + 200 x 8/16
    // Level 60 lies far enough from black that the back colour is kept.
    EXPECT_TRUE(RgbEq(back.GetPixelColor(2, 0, false), Rgb(60, 60, 60)));
}

TEST(RasterPointOps, MixFromSkipsTheSourcesTransparentPixels)
{
    CRasterImage src;
    Fill24(src, 2, 1, [](long x, long) { return x == 0 ? Rgb(0, 0, 0) : Rgb(9, 9, 9); });
    CRasterImage target(4, 4, 24, 0);
    target.Clear(100);
    // With offsets (1,1) the source's pixel x lands at (x + 1, 1). Its black pixel 0 is skipped,
    // and its pixel 1 is drawn at (2,1).
    target.MixFrom(src, 1, 1);
    EXPECT_TRUE(RgbEq(target.GetPixelColor(1, 1, false), Rgb(100, 100, 100))); // black is transColor
    EXPECT_TRUE(RgbEq(target.GetPixelColor(2, 1, false), Rgb(9, 9, 9)));
    // With an alpha channel only black pixels of alpha 0 are skipped.
    src.AlphaCreate();
    ASSERT_TRUE(src.AlphaIsValid());
    target.MixFrom(src, 0, 0);
    // After AlphaCreate the black pixel is drawn, so its alpha is not 0.
    EXPECT_TRUE(RgbEq(target.GetPixelColor(0, 0, false), Rgb(0, 0, 0)));
    target.MixFrom(src, 3, 3); // partly outside
    // The source pixel that lands at (3,3) is drawn even though its neighbour falls outside the
    // target.
    EXPECT_TRUE(RgbEq(target.GetPixelColor(3, 3, false), Rgb(0, 0, 0)));
}

} // namespace
