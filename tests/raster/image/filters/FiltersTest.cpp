// Convolution, erosion and dilation, median, contour, jitter, diffusion repair
// and the unsharp mask: known answers, the borders, refusals, and ImageMagick
// as the peer for the morphology and the median.
#include "FiltersTestSupport.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <set>

namespace {

// An all-ones 3 x 3 kernel. With a factor of 9 it gives the truncated mean of each neighbourhood.
const long kBox[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};

TEST(RasterFilters, BoxBlurOfAGreyImageAveragesInsideAndKeepsTheBorder)
{
    const long w = 7, h = 6;
    CRasterImage image, original;
    FillGrey(image, w, h, [](long x, long y) { return Noise(x, y); });
    // The copy is taken before filtering, so the expected sums read only unfiltered neighbours and
    // never pixels the filter has already written.
    original = image;
    ASSERT_TRUE(image.Filter(kBox, 3, 9, 0));
    for (long y = 0; y < h; ++y)
        for (long x = 0; x < w; ++x) {
            // Rows and columns 0 and 1, the top row and the right column keep their values.
            const bool inside = y >= 2 && y <= h - 2 && x >= 2 && x <= w - 2;
            // With w = 7 and h = 6 the averaged block is x 2 ... 5 by y 2 ... 4. Every other pixel
            // expects its original index.
            int expected = original.GetPixelIndex(x, y);
            if (inside) {
                int sum = 0;
                for (long dy = -1; dy <= 1; ++dy)
                    for (long dx = -1; dx <= 1; ++dx)
                        sum += original.GetPixelIndex(x + dx, y + dy);
                // Integer division truncates: a neighbourhood sum of 1000 expects 111.
                expected = sum / 9;
            }
            EXPECT_EQ(image.GetPixelIndex(x, y), expected) << x << "," << y;
        }
}

TEST(RasterFilters, SobelOnTrueColourFindsTheEdgeWithClampingAndOffset)
{
    // Columns 0 ... 2 black, 3 ... 5 level 40; the kernel's rows run upwards.
    const long sobel[9] = {-1, 0, 1, -2, 0, 2, -1, 0, 1};
    // atEdge is the level expected on both sides of the step, flat the level in column 0, and
    // atRight the level in column 5.
    struct Case {
        long factor, offset;
        int atEdge, flat, atRight;
    } const cases[] = {
        {1, 0, 160, 0, 0},      // 40 x (1 + 2 + 1)
        {8, 128, 148, 128, 108},
        {0, 100, 255, 100, 0},  // factor 0: the unscaled sum
        {-1, 0, 0, 0, 160},     // negative, clamped
    };
    // Worked numbers: factor 8 and offset 128 give 160 / 8 + 128 = 148 at the edge and -160 / 8 +
    // 128 = 108 on the right. Factor 0 gives 160 + 100 = 260, clamped to 255, and -160 + 100,
    // clamped to 0. Factor -1 gives -160 at the edge, clamped to 0, and 160 on the right.
    for (const Case& c : cases) {
        CRasterImage image;
        Fill24(image, 6, 4, [](long x, long) { return x >= 3 ? Rgb(40, 40, 40) : Rgb(0, 0, 0); });
        ASSERT_TRUE(image.Filter(sobel, 3, c.factor, c.offset));
        // Pixels (2, 1) and (3, 2) both straddle the step between columns 2 and 3, so each sees
        // the full response. Green and red are checked because all three channels are equal.
        EXPECT_EQ(image.GetPixelColor(2, 1, false).rgbGreen, c.atEdge) << c.factor;
        EXPECT_EQ(image.GetPixelColor(3, 2, false).rgbRed, c.atEdge) << c.factor;
        // Column 0 has no difference across it, so only the offset remains there.
        EXPECT_EQ(image.GetPixelColor(0, 1, false).rgbBlue, c.flat) << c.factor;
        // Outside the right edge reads as pixel (0, 0): black, a falling edge.
        EXPECT_EQ(image.GetPixelColor(5, 1, false).rgbRed, c.atRight) << c.factor;
    }
}

// The refusals covered: a zero or negative kernel size, a null kernel, single weights at the
// limits of long, a 256 x 256 kernel, morphology sizes 0, -1 and 256, and filters on an image with
// no pixels.
TEST(RasterFilters, KernelSizesAndWeightsOutOfRangeAreRefused)
{
    CRasterImage image(4, 4, 24, 0);
    const long huge[1] = {LONG_MAX};
    const long lowest[1] = {LONG_MIN};
    EXPECT_FALSE(image.Filter(kBox, 0, 1, 0));
    EXPECT_FALSE(image.Filter(kBox, -3, 1, 0));
    EXPECT_FALSE(image.Filter(nullptr, 3, 1, 0));
    EXPECT_FALSE(image.Filter(huge, 1, 1, 0));
    EXPECT_FALSE(image.Filter(lowest, 1, 1, 0));
    // After the LONG_MIN refusal, the last-error text must be non-empty.
    EXPECT_STRNE(image.GetLastError(), "");
    std::vector<long> big(size_t(256) * 256, 1);
    EXPECT_FALSE(image.Filter(big.data(), 256, 1, 0));
    // A pointer to member runs the same three sizes through Erode, Dilate and Median, which share
    // one signature.
    for (auto op : {&CRasterImage::Erode, &CRasterImage::Dilate, &CRasterImage::Median}) {
        EXPECT_FALSE((image.*op)(0));
        EXPECT_FALSE((image.*op)(-1));
        EXPECT_FALSE((image.*op)(256));
    }
    CRasterImage empty;
    EXPECT_FALSE(empty.Filter(kBox, 3, 9, 0));
    EXPECT_FALSE(empty.Median(3));
    EXPECT_FALSE(empty.Contour());
    EXPECT_FALSE(empty.UnsharpMask(1, 1, 0));
    EXPECT_FALSE(empty.Repair(1, 1, 0));
}

// Factors and offsets at the limits of long must give a level clamped to 0 ... 255 rather than one
// that wraps.
TEST(RasterFilters, ExtremeFactorsAndOffsetsClampWithoutOverflow)
{
    const long one[1] = {1};
    CRasterImage grey, colour;
    FillGrey(grey, 5, 5, [](long, long) { return 200; });
    Fill24(colour, 3, 3, [](long, long) { return Rgb(200, 200, 200); });
    ASSERT_TRUE(grey.Filter(one, 1, LONG_MIN, LONG_MAX));
    EXPECT_EQ(grey.GetPixelIndex(2, 2), 255);
    // A factor of -1 makes the sum -200. With an offset of LONG_MIN the expected level is 0.
    ASSERT_TRUE(colour.Filter(one, 1, -1, LONG_MIN));
    EXPECT_EQ(colour.GetPixelColor(1, 1, false).rgbRed, 0);
    // The picture is 0 after the previous call, so the expected 255 comes from the offset LONG_MAX
    // alone.
    ASSERT_TRUE(colour.Filter(one, 1, 0, LONG_MAX));
    EXPECT_EQ(colour.GetPixelColor(1, 1, false).rgbRed, 255);
}

// A white 3 x 3 square with one white pixel apart, on black.
void Shapes(CRasterImage& image)
{
    // There are ten white pixels: the square at x 2 ... 4, y 2 ... 4, and the dot at (7, 5), two
    // columns clear of the square.
    Fill24(image, 10, 8, [](long x, long y) {
        const bool square = x >= 2 && x <= 4 && y >= 2 && y <= 4;
        const bool dot = x == 7 && y == 5;
        return square || dot ? Rgb(255, 255, 255) : Rgb(0, 0, 0);
    });
}

// Red at 255 counts as white, which is enough for the black-and-white pictures of these tests.
int WhiteCount(CRasterImage& image)
{
    int count = 0;
    for (long y = 0; y < long(image.GetHeight()); ++y)
        for (long x = 0; x < long(image.GetWidth()); ++x)
            count += image.GetPixelColor(x, y, false).rgbRed == 255;
    return count;
}

// Each operation changes its image in place, so every check starts from its own copy.
TEST(RasterFilters, ErodeAndDilateOnABinaryPicture)
{
    CRasterImage eroded, dilated, same;
    Shapes(eroded);
    Shapes(dilated);
    Shapes(same);
    ASSERT_TRUE(eroded.Erode(3));
    EXPECT_EQ(WhiteCount(eroded), 1); // the square's centre; the dot is gone
    EXPECT_EQ(eroded.GetPixelColor(3, 3, false).rgbRed, 255);
    ASSERT_TRUE(dilated.Dilate(3));
    // The square grows to 5 x 5 = 25 at x 1 ... 5, y 1 ... 5, and the dot grows to 3 x 3 = 9 at x
    // 6 ... 8, y 4 ... 6. They do not overlap, so the count is 34.
    EXPECT_EQ(WhiteCount(dilated), 25 + 9);
    // (8, 6) is the far corner of the dot's block and (5, 5) the corner of the square's. (6, 2)
    // lies outside both.
    EXPECT_EQ(dilated.GetPixelColor(8, 6, false).rgbGreen, 255);
    EXPECT_EQ(dilated.GetPixelColor(5, 5, false).rgbGreen, 255);
    EXPECT_EQ(dilated.GetPixelColor(6, 2, false).rgbGreen, 0);
    CRasterImage reference;
    Shapes(reference);
    // Size 1 covers the pixel alone, so erode followed by dilate must give the picture back
    // exactly.
    ASSERT_TRUE(same.Erode(1));
    ASSERT_TRUE(same.Dilate(1));
    EXPECT_TRUE(SamePixels(same, reference));
}

TEST(RasterFilters, MedianRemovesSaltNoise)
{
    CRasterImage image;
    Fill24(image, 9, 7, [](long x, long y) {
        // At most two grains in any 3 x 3 neighbourhood; pixel (0, 0), read
        // outside the picture, is clean.
        return (x * 7 + y * 3 + 5) % 11 == 0 ? Rgb(255, 255, 255) : Rgb(30, 60, 90);
    });
    // With at most two white values among nine, the median is the clean (30, 60, 90) at every
    // pixel, borders included.
    ASSERT_TRUE(image.Median(3));
    for (long y = 0; y < 7; ++y)
        for (long x = 0; x < 9; ++x)
            ASSERT_TRUE(RgbEq(image.GetPixelColor(x, y, false), Rgb(30, 60, 90))) << x << "," << y;
    CRasterImage dot, reference;
    Shapes(dot);
    Shapes(reference);
    // Median(1) must change nothing. Median(3) then sees the dot as one white value among nine, so
    // it turns black.
    ASSERT_TRUE(dot.Median(1));
    EXPECT_TRUE(SamePixels(dot, reference));
    ASSERT_TRUE(dot.Median(3));
    EXPECT_EQ(dot.GetPixelColor(7, 5, false).rgbRed, 0); // the isolated dot
}

TEST(RasterFilters, ContourOfAUniformPictureIsWhite)
{
    CRasterImage image;
    Fill24(image, 4, 3, [](long, long) { return Rgb(90, 20, 200); });
    ASSERT_TRUE(image.Contour());
    for (long y = 0; y < 3; ++y)
        for (long x = 0; x < 4; ++x)
            EXPECT_TRUE(RgbEq(image.GetPixelColor(x, y, false), Rgb(255, 255, 255)));
    // A brighter neighbour darkens a pixel by the neighbour's level.
    Fill24(image, 3, 3, [](long x, long y) { return x == 1 && y == 1 ? Rgb(100, 0, 0) : Rgb(0, 0, 0); });
    ASSERT_TRUE(image.Contour());
    // (0, 0) neighbours the 100 pixel: 255 - 100 = 155. (1, 1) has only darker neighbours and
    // becomes 255.
    EXPECT_EQ(image.GetPixelColor(0, 0, false).rgbRed, 155);
    EXPECT_EQ(image.GetPixelColor(1, 1, false).rgbRed, 255);
}

TEST(RasterFilters, JitterMovesPixelsOnlyAmongThemselves)
{
    CRasterImage image, original;
    // Red steps by 20, green by 25 and blue is 7. A pixel that keeps those steps was moved, not
    // blended.
    Fill24(image, 12, 9, [](long x, long y) { return Rgb(int(x * 20), int(y * 25), 7); });
    original = image;
    ASSERT_TRUE(image.Jitter(0));
    EXPECT_TRUE(SamePixels(image, original));
    // Radius 2 may move pixels. For LONG_MAX and LONG_MIN + 1 the test expects every pixel to stay
    // where it was.
    for (long radius : {2L, LONG_MAX, LONG_MIN + 1}) {
        ASSERT_TRUE(image.Jitter(radius));
        for (long y = 0; y < 9; ++y)
            for (long x = 0; x < 12; ++x) {
                const RGBQUAD c = image.GetPixelColor(x, y, false);
                EXPECT_TRUE(c.rgbRed % 20 == 0 && c.rgbGreen % 25 == 0 && c.rgbBlue == 7);
                if (radius != 2) {
                    EXPECT_TRUE(RgbEq(c, original.GetPixelColor(x, y, false))) << "fell back";
                }
            }
        // Restoring the original makes each radius start from the same picture, which the
        // unchanged check compares against.
        image = original;
    }
    // A palette picture moves indices, and the alpha channel moves along.
    CRasterImage grey;
    // The index and the alpha both hold x + 6y (0 ... 35). Their equality after Jitter shows that
    // each alpha value moved with its index.
    FillGrey(grey, 6, 6, [](long x, long y) { return int(x + 6 * y); });
    grey.AlphaCreate();
    for (long y = 0; y < 6; ++y)
        for (long x = 0; x < 6; ++x)
            grey.AlphaSet(x, y, BYTE(x + 6 * y));
    ASSERT_TRUE(grey.Jitter(3));
    for (long y = 0; y < 6; ++y)
        for (long x = 0; x < 6; ++x)
            EXPECT_EQ(grey.AlphaGet(x, y), grey.GetPixelIndex(x, y));
}

TEST(RasterFilters, FiltersChangeOnlyTheSelectionAndStopUnchanged)
{
    CRasterImage image, original;
    Fill24(image, 8, 8, [](long x, long y) { return Rgb(Noise(x, y), Noise(x, y, 2), Noise(x, y, 3)); });
    original = image;
    // The RECT fields are left, top, right and bottom. The check below takes the selection as x 2
    // ... 5 by y 2 ... 5, which is 16 pixels.
    RECT box{2, 6, 6, 2};
    ASSERT_TRUE(image.SelectionAddRect(box));
    ASSERT_TRUE(image.Dilate(3));
    int changed = 0;
    for (long y = 0; y < 8; ++y)
        for (long x = 0; x < 8; ++x) {
            const bool selected = x >= 2 && x < 6 && y >= 2 && y < 6;
            const bool same = RgbEq(image.GetPixelColor(x, y, false), original.GetPixelColor(x, y, false));
            if (!selected) {
                EXPECT_TRUE(same) << x << "," << y;
            }
            changed += !same;
        }
    // More than 8 of the 16 selected pixels must change, which proves the dilation ran inside the
    // selection.
    EXPECT_GT(changed, 8);
    EXPECT_TRUE(image.SelectionIsValid());

    CRasterImage stopped = original;
    // With the escape set, all three filters must fail. After clearing it, the copy must still
    // match the original, so no partial result is left.
    stopped.SetEscape(1);
    EXPECT_FALSE(stopped.Filter(kBox, 3, 9, 0));
    EXPECT_FALSE(stopped.Median(3));
    EXPECT_FALSE(stopped.UnsharpMask(2, 1, 0));
    stopped.SetEscape(0);
    EXPECT_TRUE(SamePixels(stopped, original));
}

TEST(RasterFilters, PalettePicturesGetTheNearestEntries)
{
    // The test relies on index 255 being white and index 0 being black in the standard palette.
    CRasterImage image(6, 5, 8, 0);
    image.SetStdPalette();
    for (long y = 0; y < 5; ++y)
        for (long x = 0; x < 6; ++x)
            image.SetPixelIndex(x, y, BYTE(x == 3 && y == 2 ? 255 : 0)); // white dot on black
    ASSERT_TRUE(image.Dilate(3));
    EXPECT_EQ(image.GetBpp(), 8);
    // (2, 1) is a diagonal neighbour of the dot at (3, 2), so it turns white. (0, 0) is out of
    // reach and stays black.
    EXPECT_TRUE(RgbEq(image.GetPixelColor(2, 1, false), Rgb(255, 255, 255)));
    EXPECT_TRUE(RgbEq(image.GetPixelColor(0, 0, false), Rgb(0, 0, 0)));
}

// Interior pixels (the peer's borders follow their own rule) against ImageMagick.
TEST(RasterFilters, MorphologyAndMedianAgreeWithThePeer)
{
    // Each case pairs our method at size 3 with the ImageMagick option taken as its 3 x 3
    // equivalent.
    struct Case {
        const char* name;
        const char* operation;
        bool (CRasterImage::*op)(long);
        bool grey; // the peer's median is per channel: equal to ours on grey pictures
    } const cases[] = {
        {"erode", "-morphology Erode Square:1", &CRasterImage::Erode, false},
        {"dilate", "-morphology Dilate Square:1", &CRasterImage::Dilate, false},
        {"median", "-statistic Median 3x3", &CRasterImage::Median, true},
    };
    const long w = 23, h = 17;
    for (const Case& c : cases) {
        CRasterImage image;
        Fill24(image, w, h, [&](long x, long y) {
            return c.grey ? Rgb(Noise(x, y), Noise(x, y), Noise(x, y)) : Rgb(Noise(x, y), Noise(x, y, 5), Noise(x, y, 9));
        });
        std::vector<BYTE> peer;
        // If /usr/bin/convert is absent or fails, the test is skipped rather than failed.
        if (!PeerConvert(image, c.operation, peer))
            GTEST_SKIP() << "ImageMagick's convert is missing";
        // The peer has already read the picture, so our in-place filter cannot affect its input.
        ASSERT_TRUE((image.*c.op)(3));
        int wrong = 0;
        // Only x 1 ... w - 2 and y 1 ... h - 2 are compared, since the two border rules differ.
        for (long y = 1; y < h - 1; ++y)
            for (long x = 1; x < w - 1; ++x)
                wrong += !RgbEq(image.GetPixelColor(x, y, false), PeerPixel(peer, w, h, x, y));
        EXPECT_EQ(wrong, 0) << c.name;
    }
}

TEST(RasterFilters, RepairKeepsUniformPicturesAndTheChannelBorder)
{
    CRasterImage uniform, reference;
    Fill24(uniform, 6, 5, [](long, long) { return Rgb(10, 120, 230); });
    reference = uniform;
    // With a third argument of 0, a uniform picture must come back exactly. With 2, the YUV round
    // trip may shift each channel by up to 2.
    ASSERT_TRUE(uniform.Repair(0.5f, 3, 0));
    EXPECT_TRUE(SamePixels(uniform, reference));
    ASSERT_TRUE(uniform.Repair(0.5f, 3, 2)); // through YUV and back: its rounding
    const RGBQUAD c = uniform.GetPixelColor(3, 2, false);
    EXPECT_NEAR(c.rgbRed, 10, 2);
    EXPECT_NEAR(c.rgbGreen, 120, 2);
    EXPECT_NEAR(c.rgbBlue, 230, 2);

    ImageProbe probe;
    CRasterImage channel;
    FillGrey(channel, 7, 6, [](long x, long y) { return Noise(x, y); });
    const CRasterImage before = channel;
    // The outer ring of the 7 x 6 channel must keep its values, and at least one inner pixel must
    // change.
    ASSERT_TRUE(probe.RepairChannel(&channel, 0.25f));
    int changed = 0;
    for (long y = 0; y < 6; ++y)
        for (long x = 0; x < 7; ++x) {
            const bool border = x == 0 || y == 0 || x == 6 || y == 5;
            const bool same = channel.GetPixelIndex(x, y) == before.GetPixelIndex(x, y);
            if (border) {
                EXPECT_TRUE(same);
            }
            changed += !same;
        }
    EXPECT_GT(changed, 0);
    // A lone bright pixel diffuses: Ixx = Iyy = -2 x 100, no gradient at the centre.
    FillGrey(channel, 3, 3, [](long x, long y) { return x == 1 && y == 1 ? 100 : 0; });
    ASSERT_TRUE(probe.RepairChannel(&channel, 0.25f));
    EXPECT_EQ(channel.GetPixelIndex(1, 1), 0); // 100 + 0.25 x (-400), clamped
    EXPECT_FALSE(probe.RepairChannel(nullptr, 1));

    CRasterImage image(4, 4, 24, 0);
    EXPECT_FALSE(image.Repair(NAN, 1, 0));
}

// Repair must keep the alpha channel and its values: 33 at (2, 1) and 255 wherever AlphaCreate
// left it.
TEST(RasterFilters, RepairKeepsTheAlphaChannel)
{
    CRasterImage image;
    Fill24(image, 5, 4, [](long x, long y) { return Rgb(Noise(x, y), 50, 50); });
    image.AlphaCreate();
    image.AlphaSet(2, 1, 33);
    ASSERT_TRUE(image.Repair(0.1f, 2, 1));
    ASSERT_TRUE(image.AlphaIsValid());
    EXPECT_EQ(image.AlphaGet(2, 1), 33);
    EXPECT_EQ(image.AlphaGet(0, 0), 255);
}

TEST(RasterFilters, ConvolveMatrixAndBlurLine)
{
    ImageProbe probe;
    float* matrix = nullptr;
    // Radius 0 still yields 5 taps. The checks require them to sum to 1, be symmetric and fall
    // away from the centre.
    ASSERT_EQ(probe.gen_convolve_matrix(0, &matrix), 5);
    double sum = 0;
    for (int i = 0; i < 5; ++i)
        sum += matrix[i];
    EXPECT_NEAR(sum, 1.0, 1e-6);
    EXPECT_FLOAT_EQ(matrix[0], matrix[4]);
    EXPECT_FLOAT_EQ(matrix[1], matrix[3]);
    EXPECT_GT(matrix[2], matrix[1]);
    EXPECT_GT(matrix[1], matrix[0]);
    // Row i of the table holds v x matrix[i] at index i x 256 + v, so entry 2 x 256 + 10 is 10 x
    // matrix[2].
    float* table = probe.gen_lookup_table(matrix, 5);
    ASSERT_NE(table, nullptr);
    EXPECT_FLOAT_EQ(table[2 * 256 + 10], 10 * matrix[2]);

    // A constant line stays constant, whether the kernel is longer than it or not.
    for (int n : {3, 5, 12}) {
        // n = 3 is shorter than the 5 taps. Each pixel is 3 bytes, all set to 77.
        std::vector<BYTE> source(size_t(n) * 3, 77), target(source.size(), 0);
        probe.blur_line(table, matrix, 5, source.data(), target.data(), n, 3);
        for (BYTE v : target)
            EXPECT_EQ(v, 77) << n;
    }
    // A step is smoothed symmetrically.
    std::vector<BYTE> step(12, 0), out(12, 0);
    std::fill(step.begin() + 6, step.end(), 200);
    // Columns 0 and 11 lie beyond the reach of the 5 taps and keep their levels. out[5] + out[6] =
    // 200 shows the step is smoothed symmetrically.
    probe.blur_line(table, matrix, 5, step.data(), out.data(), 12, 1);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[11], 200);
    EXPECT_GT(out[5], 0);
    EXPECT_LT(out[6], 200);
    EXPECT_EQ(int(out[5]) + int(out[6]), 200);
    // Both buffers came from the probe's generators and are released with std::free.
    std::free(table);
    std::free(matrix);

    // NaN, infinite and ±1001 radii must return length 0 and leave the pointer null.
    for (float radius : {NAN, INFINITY, 1001.0f, -1001.0f}) {
        EXPECT_EQ(probe.gen_convolve_matrix(radius, &matrix), 0);
        EXPECT_EQ(matrix, nullptr);
    }
}

TEST(RasterFilters, UnsharpMaskSharpensTrueColourAndGreyButNotColourPalettes)
{
    CRasterImage colour;
    Fill24(colour, 16, 4, [](long x, long) { return x < 8 ? Rgb(60, 60, 60) : Rgb(180, 180, 180); });
    CRasterImage grey;
    FillGrey(grey, 16, 4, [](long x, long) { return x < 8 ? 60 : 180; });
    // A 60 | 180 step at column 8 is sharpened in a true-colour picture and in a grey one.
    ASSERT_TRUE(colour.UnsharpMask(1, 1, 0));
    ASSERT_TRUE(grey.UnsharpMask(1, 1, 0));
    EXPECT_EQ(grey.GetBpp(), 8);
    EXPECT_LT(colour.GetPixelColor(7, 2, false).rgbRed, 60); // overshoot on both sides
    EXPECT_GT(colour.GetPixelColor(8, 2, false).rgbRed, 180);
    EXPECT_EQ(colour.GetPixelColor(0, 2, false).rgbRed, 60);
    // At each column of row 2, the grey result must equal the colour result's blue channel.
    for (long x = 0; x < 16; ++x)
        EXPECT_EQ(grey.GetPixelIndex(x, 2), colour.GetPixelColor(x, 2, false).rgbBlue) << x;

    // A threshold above every difference leaves the picture as it was.
    CRasterImage calm;
    FillGrey(calm, 16, 4, [](long x, long) { return x < 8 ? 60 : 180; });
    const CRasterImage before = calm;
    ASSERT_TRUE(calm.UnsharpMask(1, 5, 1000));
    EXPECT_TRUE(SamePixels(calm, before));

    CRasterImage palette(4, 4, 8, 0);
    palette.SetStdPalette();
    // An 8-bit picture with the standard colour palette is refused, and so is the 4-bit
    // grey-palette picture below.
    EXPECT_FALSE(palette.UnsharpMask(1, 1, 0));
    CRasterImage fourBit(4, 4, 4, 0);
    for (int i = 0; i < 16; ++i)
        fourBit.SetPaletteColor(BYTE(i), BYTE(i), BYTE(i), BYTE(i)); // grey by the palette's rule
    EXPECT_FALSE(fourBit.UnsharpMask(1, 1, 0));
    // A NaN second argument and a first argument of 5000 are both refused.
    EXPECT_FALSE(colour.UnsharpMask(1, NAN, 0));
    EXPECT_FALSE(colour.UnsharpMask(5000, 1, 0));
}

} // namespace
