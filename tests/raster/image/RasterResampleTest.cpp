// Scaling by nearest pixel, bicubic, bilinear and area average, and thumbnails.
#include "ImageOpsTestSupport.h"

#include "raster/image/RasterHalving.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

TEST(RasterResample, SameSizeCopiesIntoTheTargetOnly)
{
    CRasterImage image;
    Fill24(image, 5, 3, Label);
    image.AlphaCreate();
    ASSERT_TRUE(image.AlphaIsValid());
    CRasterImage copy;
    // At the same size the rows and the alpha channel are copied into the target. Each row is 15
    // bytes: five pixels of three bytes.
    ASSERT_TRUE(image.Resample(5, 3, 0, &copy));
    ASSERT_TRUE(copy.AlphaIsValid());
    for (long y = 0; y < 3; ++y)
        ASSERT_EQ(0, memcmp(copy.GetBits(DWORD(y)), image.GetBits(DWORD(y)), 15));
    // A zero or negative size is refused.
    EXPECT_FALSE(image.Resample(0, 3, 0, &copy));
    EXPECT_FALSE(image.Resample(5, -3, 0, &copy));
}

TEST(RasterResample, AreaAverageOfBlocks)
{
    CRasterImage image;
    Fill24(image, 4, 4, [](long x, long y) { return Rgb(int(10 * x + 40 * y), int(x * y), 200); });
    CRasterImage half;
    // Halving averages each 2 x 2 block and rounds down. For block (0,0) the reds are 0, 10, 40
    // and 50, which gives 100 / 4 = 25.
    ASSERT_TRUE(image.Resample(2, 2, 0, &half));
    for (long v = 0; v < 2; ++v)
        for (long u = 0; u < 2; ++u) {
            int red = 0, green = 0;
            for (long y = 2 * v; y < 2 * v + 2; ++y)
                for (long x = 2 * u; x < 2 * u + 2; ++x) {
                    red += image.GetPixelColor(x, y, false).rgbRed;
                    green += image.GetPixelColor(x, y, false).rgbGreen;
                }
            EXPECT_TRUE(RgbEq(half.GetPixelColor(u, v, false), Rgb(red / 4, green / 4, 200))) << u << "," << v;
        }
}

TEST(RasterResample, AreaAverageOfLargeFactorsDoesNotOverflow)
{
    // 600 x 600 white pixels into 2 x 2: each result pixel gathers
    // 1000 x 300 x 300 x 255, beyond 32 bits.
    CRasterImage image(600, 600, 24, 0);
    image.Clear(255);
    // With a null target the picture itself is resized, as the reads that follow show.
    ASSERT_TRUE(image.Resample(2, 2, 0, nullptr));
    for (long y = 0; y < 2; ++y)
        for (long x = 0; x < 2; ++x)
            EXPECT_TRUE(RgbEq(image.GetPixelColor(x, y, false), Rgb(255, 255, 255)));
}

TEST(RasterResample, AreaAverageOfUnevenFactorsStaysInsideTheResult)
{
    // Scales just above 1 accumulate rounding in the column and row edges.
    const long sizes[][4] = {{1001, 7, 1000, 6}, {7, 7, 3, 3}, {1000, 3, 999, 2}, {33, 1001, 32, 1000}, {3, 3, 1, 1}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(testing::Message() << s[0] << "x" << s[1] << " -> " << s[2] << "x" << s[3]);
        // Braces are used so that the DWORD sizes select the constructor that takes width, height,
        // depth and a last argument of 0.
        CRasterImage image{DWORD(s[0]), DWORD(s[1]), 24, 0};
        image.Clear(100);
        ASSERT_TRUE(image.Resample(s[2], s[3], 0, nullptr));
        ASSERT_EQ(image.GetWidth(), DWORD(s[2]));
        // Every result pixel is an average of 100s (the last row and column may lose a rounding unit).
        for (long y = 0; y < s[3]; ++y)
            for (long x = 0; x < s[2]; ++x) {
                const int red = image.GetPixelColor(x, y, false).rgbRed;
                ASSERT_GE(red, 95) << x << "," << y;
                ASSERT_LE(red, 100) << x << "," << y;
            }
    }
}

// The area average as a walk over every source pixel in turn, in the
// definition's own steps: the bytes of the result rows, bottom row first.
std::vector<BYTE> AreaAverageWalk(const CRasterImage& image, long newWidth, long newHeight)
{
    // Weights are kept in thousandths (A). S is the total weight of one result pixel, A x xScale x
    // yScale. For 4 x 4 to 2 x 2, S is 4000: four whole pixels at ch x A each, so dividing by S
    // gives their mean.
    constexpr int64_t A = 1000;
    const long width = long(image.GetWidth()), height = long(image.GetHeight());
    const float xScale = float(width) / float(newWidth), yScale = float(height) / float(newHeight);
    const int64_t S = int64_t(double(A) * double(xScale) * double(yScale));
    const size_t rowBytes = 3 * size_t(newWidth);
    std::vector<BYTE> result(rowBytes * size_t(newHeight), 0);
    // acc gathers the current result row, three bytes per column. carry gathers the part of a
    // straddling source row that belongs to the next row. The six extra slots take writes at i + 3
    // past the last column, which put never reads.
    std::vector<int64_t> acc(rowBytes + 6, 0), carry(rowBytes + 6, 0);
    long v = 0;
    size_t outPos = 0;
    auto put = [&](int64_t value) {
        // The bounds drop anything past the last result row or column, so spill at the right or
        // bottom edge is discarded.
        if (v < newHeight && outPos < rowBytes)
            result[size_t(v) * rowBytes + outPos++] = BYTE(std::clamp<int64_t>(value / S, 0, 255));
    };
    float endY = yScale - 1;
    for (long y = 0; y < height; ++y) {
        float endX = xScale - 1;
        size_t i = 0;
        long u = 0;
        // A source row at or past endY straddles two result rows. When it ends exactly on the
        // boundary, as at y = 1 when halving 4 rows, wy is 0 and nothing reaches carry.
        const bool split = !(float(y) < endY);
        const int64_t wy = split ? int64_t((float(y) - endY) * float(A)) : 0;
        for (long x = 0; x < width; ++x) {
            const RGBQUAD c = image.GetPixelColor(x, y, false);
            const int64_t ch[3] = {c.rgbBlue, c.rgbGreen, c.rgbRed};
            // Once u reaches newWidth every later pixel counts as inside. Its sums then land in
            // the slack slots, past rowBytes.
            const bool inside = float(x) < endX || u >= newWidth;
            const int64_t wx = inside ? 0 : int64_t((float(x) - endX) * float(A));
            for (int j = 0; j < 3; ++j) {
                // The four branches cover the four cases: the pixel lies wholly in one result
                // pixel, straddles columns, straddles rows, or straddles both. Each corner weight
                // is truncated to whole thousandths, as in the definition.
                if (!split && inside) {
                    acc[i + size_t(j)] += ch[j] * A;
                } else if (!split) {
                    acc[i] += (A - wx) * ch[j];
                    acc[i + 3] += wx * ch[j];
                    ++i;
                } else if (inside) {
                    acc[i + size_t(j)] += (A - wy) * ch[j];
                    carry[i + size_t(j)] += wy * ch[j];
                } else {
                    acc[i] += (A - wy) * (A - wx) * ch[j] / A;
                    // The straddle at the bottom-right completes column u of the current row, so
                    // it is emitted here in left-to-right order.
                    put(acc[i]);
                    carry[i] += wy * (A - wx) * ch[j] / A;
                    acc[i + 3] += (A - wy) * wx * ch[j] / A;
                    // The assignment starts column u + 1 of the next row. It overwrites whatever
                    // the swapped-in old row left in that slot. Column 0 is reset at 434 instead.
                    carry[i + 3] = wy * wx * ch[j] / A;
                    ++i;
                }
            }
            if (!inside) {
                endX += xScale;
                ++u;
            }
        }
        if (!split)
            continue;
        // If the walk ran out of source columns before the last straddle, the last column was
        // never emitted, so it is flushed here.
        if (u < newWidth)
            for (int j = 0; j < 3; ++j)
                put(acc[i + size_t(j)]);
        // The finished row's buffer becomes carry for the following row. Its first three slots are
        // zeroed because no earlier straddle assigns them.
        std::swap(acc, carry);
        carry[0] = carry[1] = carry[2] = 0;
        ++v;
        outPos = 0;
        endY += yScale;
    }
    // If rounding kept the last source row from reaching endY, the final row was never emitted, so
    // it is emitted here.
    if (v < newHeight)
        for (size_t k = 0; k < rowBytes; ++k)
            put(acc[k]);
    return result;
}

TEST(RasterResample, AreaAverageMatchesThePixelWalk)
{
    // Halves, thirds, uneven and large factors, scales just above 1, one-pixel
    // results, odd widths (padded rows); noise over the whole range of levels.
    const long sizes[][4] = {{4, 4, 2, 2},     {5472, 6, 2736, 3}, {9, 7, 3, 2},    {10, 10, 4, 4},   {17, 13, 7, 5},
                             {1001, 7, 1000, 6}, {7, 7, 3, 3},     {1000, 3, 999, 2}, {33, 1001, 32, 1000},
                             {3, 3, 1, 1},     {600, 5, 2, 1},     {5, 600, 1, 2},  {31, 29, 1, 28},  {29, 31, 28, 1},
                             {640, 480, 213, 161}, {255, 9, 254, 4}, {18, 6, 9, 3},  {2, 2, 1, 1},  {14, 22, 7, 11}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(testing::Message() << s[0] << "x" << s[1] << " -> " << s[2] << "x" << s[3]);
        CRasterImage image;
        // Every fifth diagonal is white, so the sums reach 255. The other pixels spread over all
        // levels.
        Fill24(image, s[0], s[1], [](long x, long y) {
            const unsigned n = unsigned(x * 2654435761u ^ y * 40503u);
            return (x + y) % 5 == 0 ? Rgb(255, 255, 255) : Rgb(int(n % 256), int(n / 256 % 256), int(n / 65536 % 256));
        });
        const std::vector<BYTE> expected = AreaAverageWalk(image, s[2], s[3]);
        CRasterImage result;
        ASSERT_TRUE(image.Resample(s[2], s[3], 0, &result));
        // Only 3 x width bytes per row are compared, which leaves the row padding out.
        for (long y = 0; y < s[3]; ++y)
            ASSERT_EQ(0, std::memcmp(result.GetBits(DWORD(y)), expected.data() + size_t(y) * 3 * size_t(s[2]),
                                     3 * size_t(s[2])))
                << "row " << y;
    }
}

// A target that already holds a picture of the result's size and depth lends
// its block; the result must not show any of its old bytes: row padding,
// palette, rows a stop leaves unwritten, all as in a fresh block.
TEST(RasterResample, ReusedTargetGivesTheBytesOfAFreshOne)
{
    struct Case {
        long width, height, newWidth, newHeight;
        DWORD bits;
        int mode;
        bool stop, withAlpha;
    };
    const Case cases[] = {
        {10, 8, 5, 4, 24, 0, false, false},     // halving, rows of 15 bytes padded to 16
        {14, 6, 7, 3, 24, 0, false, true},      // halving, odd width, alpha
        {142, 10, 71, 5, 24, 0, false, false},  // halving through the wide path, padded
        {17, 13, 7, 5, 24, 0, false, false},    // uneven shrink
        {31, 29, 1, 28, 24, 0, false, false},   // one column
        {29, 31, 28, 1, 24, 0, false, false},   // one row
        {14, 6, 7, 3, 24, 0, true, false},      // halving stopped
        {17, 13, 7, 5, 24, 0, true, false},     // uneven shrink stopped
        {5, 3, 9, 7, 24, 0, false, false},      // bilinear enlargement
        {6, 4, 3, 2, 24, 1, false, false},      // nearest
        {7, 5, 11, 3, 24, 2, false, false},     // bicubic
        {9, 7, 5, 3, 24, 1, true, false},       // nearest stopped
        {9, 7, 4, 3, 8, 0, false, false},       // palette, bilinear
        {9, 7, 5, 3, 8, 1, true, true},         // palette stopped, alpha
        {9, 5, 5, 3, 4, 1, false, false},       // half-byte pixels, partial last byte
        {13, 5, 7, 3, 1, 2, false, false},      // one-bit pixels
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " -> " << c.newWidth << "x" << c.newHeight
                                        << ", " << c.bits << " bits, mode " << c.mode << (c.stop ? ", stopped" : ""));
        CRasterImage image;
        if (c.bits == 24) {
            Fill24(image, c.width, c.height, [](long x, long y) {
                const unsigned n = unsigned(x * 2654435761u ^ y * 40503u);
                return Rgb(int(n % 256), int(n / 256 % 256), int(n / 65536 % 256));
            });
        } else {
            FillIndexed(image, c.width, c.height, c.bits,
                        [&](long x, long y) { return BYTE((x * 37 + y * 11) % (1 << c.bits)); });
        }
        if (c.withAlpha) {
            image.AlphaCreate();
            ASSERT_TRUE(image.AlphaIsValid());
            for (long y = 0; y < c.height; ++y)
                for (long x = 0; x < c.width; ++x)
                    image.AlphaSet(x, y, BYTE(x * 20 + y));
        }
        // With the escape flag set to 1, Resample still has to return true. Rows left unwritten
        // must match those of a fresh result.
        image.SetEscape(c.stop ? 1 : 0);

        CRasterImage fresh;
        ASSERT_TRUE(image.Resample(c.newWidth, c.newHeight, c.mode, &fresh));

        CRasterImage reused(DWORD(c.newWidth), DWORD(c.newHeight), c.bits, 0);
        ASSERT_TRUE(reused.IsValid());
        const DWORD pixelBytes = reused.GetEffWidth() * reused.GetHeight();
        // 0xA5 in the pixels and 0x5A in the palette make any byte the resample leaves over stand
        // out against the fresh result.
        std::memset(reused.GetBits(0), 0xA5, pixelBytes);
        if (reused.GetPaletteSize())
            std::memset(reused.GetPalette(), 0x5A, reused.GetPaletteSize());
        const void* lent = reused.GetDIB();
        ASSERT_TRUE(image.Resample(c.newWidth, c.newHeight, c.mode, &reused));
        // The target's block has to be reused, not reallocated, and the whole DIB is then compared
        // byte by byte, header, palette and padding included.
        EXPECT_EQ(reused.GetDIB(), lent) << "the target's block is kept";

        ASSERT_EQ(reused.GetSize(), fresh.GetSize());
        const BYTE* got = static_cast<const BYTE*>(reused.GetDIB());
        const BYTE* want = static_cast<const BYTE*>(fresh.GetDIB());
        for (DWORD k = 0; k < fresh.GetSize(); ++k)
            ASSERT_EQ(got[k], want[k]) << "byte " << k << " of " << fresh.GetSize();
        ASSERT_EQ(reused.AlphaIsValid(), fresh.AlphaIsValid());
        if (fresh.AlphaIsValid()) {
            // The alpha channels are compared over newWidth x newHeight bytes.
            EXPECT_EQ(0, std::memcmp(reused.AlphaGetBits(), fresh.AlphaGetBits(),
                                     size_t(c.newWidth) * size_t(c.newHeight)));
        }
    }
}

TEST(RasterResample, TargetsThatCannotLendKeepTheirPixelsOrGetAFreshBlock)
{
    CRasterImage image;
    Fill24(image, 8, 6, Label);
    // A failure leaves the target as it was.
    CRasterImage kept;
    Fill24(kept, 4, 3, Label);
    // A result of 200000 x 200000 is expected to fail, and the target must keep its old picture.
    EXPECT_FALSE(image.Resample(200000, 200000, 0, &kept));
    ASSERT_TRUE(kept.IsValid());
    EXPECT_TRUE(RgbEq(kept.GetPixelColor(3, 2, false), Label(3, 2)));
    // A target of another size is replaced by a fresh block.
    CRasterImage expected;
    ASSERT_TRUE(image.Resample(4, 3, 0, &expected));
    CRasterImage other(5, 3, 24, 0);
    other.Clear(0xA5);
    // A target of another width gets a fresh block, whose bytes must equal those of a fresh
    // result.
    ASSERT_TRUE(image.Resample(4, 3, 0, &other));
    ASSERT_EQ(other.GetSize(), expected.GetSize());
    EXPECT_EQ(0, std::memcmp(other.GetDIB(), expected.GetDIB(), expected.GetSize()));
}

TEST(RasterResample, WideHalvingMatchesThePlainLoop)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> level(0, 255);
    // Every count below 20 is tried, then every seventh count from 20 to 76.
    for (size_t pixels = 1; pixels < 80; pixels += pixels < 20 ? 1 : 7) {
        SCOPED_TRACE(pixels);
        // Exactly the bytes the kernel may touch, so that a read or write past
        // them is caught; the extremes test the sums' width.
        std::vector<BYTE> a(6 * pixels), b(6 * pixels), wide(3 * pixels), plain(3 * pixels);
        for (int round = 0; round < 3; ++round) {
            for (size_t k = 0; k < a.size(); ++k) {
                // Round 0 is all 255, the largest sums. Round 1 sets the high four bits of b.
                // Round 2 is fully random. The fixed seed makes failures repeatable.
                a[k] = round == 0 ? 255 : BYTE(level(random));
                b[k] = round == 0 ? 255 : round == 1 ? BYTE(level(random) | 0xF0) : BYTE(level(random));
            }
            HalveRow24(a.data(), b.data(), wide.data(), pixels);
            HalveRow24Plain(a.data(), b.data(), plain.data(), pixels);
            ASSERT_EQ(wide, plain) << "round " << round;
        }
    }
}

TEST(RasterResample, BilinearEnlargementRepeatsTheLastColumnAndRow)
{
    CRasterImage image;
    Fill24(image, 2, 2, [](long x, long y) { return Rgb(int(100 * x), int(100 * y), 0); });
    ASSERT_TRUE(image.Resample(4, 4, 0, nullptr));
    // The enlargement samples at 0, 0.5, 1 and 1.5 source pixels. The last sample takes the last
    // column (or row) as it is, giving 0, 50, 100, 100.
    const int expected[4] = {0, 50, 100, 100};
    for (long x = 0; x < 4; ++x)
        EXPECT_EQ(image.GetPixelColor(x, 0, false).rgbRed, expected[x]);
    for (long y = 0; y < 4; ++y)
        EXPECT_EQ(image.GetPixelColor(0, y, false).rgbGreen, expected[y]);
}

TEST(RasterResample, NearestAndBicubicModes)
{
    CRasterImage image;
    Fill24(image, 6, 4, Label);
    CRasterImage nearest;
    ASSERT_TRUE(image.Resample(3, 2, 1, &nearest));
    // Halving with the nearest pixel makes result (2,1) a copy of source (4,2).
    EXPECT_TRUE(RgbEq(nearest.GetPixelColor(2, 1, false), image.GetPixelColor(4, 2, false)));

    CRasterImage flat;
    Fill24(flat, 7, 5, [](long, long) { return Rgb(90, 160, 30); });
    ASSERT_TRUE(flat.Resample(11, 3, 2, nullptr));
    for (long y = 0; y < 3; ++y)
        for (long x = 0; x < 11; ++x) {
            const RGBQUAD c = flat.GetPixelColor(x, y, false);
            // The weights sum to 1 up to single-precision rounding.
            EXPECT_NEAR(c.rgbRed, 90, 1);
            EXPECT_NEAR(c.rgbGreen, 160, 1);
            EXPECT_NEAR(c.rgbBlue, 30, 1);
        }
    // Palette images go through their palette and keep it.
    CRasterImage grey;
    FillIndexed(grey, 4, 4, 8, [](long x, long) { return BYTE(x * 60); });
    ASSERT_TRUE(grey.Resample(2, 2, 1, nullptr));
    EXPECT_EQ(grey.GetBpp(), 8u);
    // Indices 0, 60, 120 and 180 run along x. Result column 1 takes source column 2, so its index
    // is 120, and the depth stays 8 bits.
    EXPECT_EQ(grey.GetPixelIndex(1, 0), 120);
}

TEST(RasterResample, ThumbnailCentresTheShrunkPictureOnTheCanvas)
{
    CRasterImage image(400, 200, 24, 0);
    image.Clear(50);
    CRasterImage thumb;
    // 400 x 200 shrinks to 100 x 50 on a 100 x 100 canvas. That leaves rows 0 to 24 and 75 to 99
    // in the canvas colour.
    ASSERT_TRUE(image.Thumbnail(100, 100, Rgb(255, 0, 0), &thumb));
    // Because a target is given, the picture itself keeps its size.
    EXPECT_EQ(image.GetWidth(), 400u);
    ASSERT_EQ(thumb.GetWidth(), 100u);
    ASSERT_EQ(thumb.GetHeight(), 100u);
    EXPECT_TRUE(RgbEq(thumb.GetPixelColor(50, 24, false), Rgb(255, 0, 0)));
    EXPECT_TRUE(RgbEq(thumb.GetPixelColor(50, 25, false), Rgb(50, 50, 50)));
    EXPECT_TRUE(RgbEq(thumb.GetPixelColor(50, 74, false), Rgb(50, 50, 50)));
    EXPECT_TRUE(RgbEq(thumb.GetPixelColor(50, 75, false), Rgb(255, 0, 0)));

    // A zero frame size is refused, with or without a target, and the picture is left as it was.
    EXPECT_FALSE(image.Thumbnail(0, 100, Rgb(0, 0, 0), &thumb));
    EXPECT_FALSE(image.Thumbnail(100, 0, Rgb(0, 0, 0), nullptr));
    EXPECT_EQ(image.GetWidth(), 400u);

    // A strip far longer than the frame keeps one row.
    CRasterImage strip(2000, 3, 24, 0);
    strip.Clear(9);
    // The height would be 3 x 10 / 2000, well under one row, and one row is kept.
    ASSERT_TRUE(strip.Thumbnail(10, 10, Rgb(0, 0, 0), nullptr));
    EXPECT_EQ(strip.GetWidth(), 10u);
}

} // namespace
