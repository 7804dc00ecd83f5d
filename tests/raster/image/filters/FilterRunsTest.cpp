// The convolution and the median take whole runs of a row where a pixel's
// neighbourhood lies inside the picture; here every pixel of each result is
// checked against the definitions computed pixel by pixel: every depth the
// filters take, sizes down to one pixel, odd widths, runs longer than the
// kernels' chunks, each kind of sum the kernel's weight leads to, each kind of
// factor, and selections.
#include "FiltersTestSupport.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <random>

namespace {

struct Size {
    long width, height;
};
const Size kSizes[] = {{1, 1}, {1, 7}, {7, 1}, {2, 2}, {3, 3}, {5, 4}, {9, 6}, {33, 5}, {1100, 4}};

enum class Depth { True, Grey, Colours8, Colours4, Mono };
const Depth kDepths[] = {Depth::True, Depth::Grey, Depth::Colours8, Depth::Colours4, Depth::Mono};

// A picture of `depth` with repeatable noise; `levels` few colours make ties.
void Picture(CRasterImage& image, Size size, Depth depth, int seed, int levels = 256)
{
    auto level = [&](long x, long y, int channel) { return Noise(x, y, seed + channel) % levels * (255 / std::max(1, levels - 1)); };
    if (depth == Depth::True) {
        Fill24(image, size.width, size.height,
               [&](long x, long y) { return Rgb(level(x, y, 0), level(x, y, 1), level(x, y, 2)); });
        return;
    }
    if (depth == Depth::Grey) {
        FillGrey(image, size.width, size.height, [&](long x, long y) { return level(x, y, 0); });
        return;
    }
    const DWORD bits = depth == Depth::Colours8 ? 8 : depth == Depth::Colours4 ? 4 : 1;
    ASSERT_TRUE(image.Create(DWORD(size.width), DWORD(size.height), bits, 0));
    if (bits == 8)
        image.SetStdPalette();
    else
        for (DWORD i = 0; i < (1u << bits); ++i)
            image.SetPaletteColor(BYTE(i), BYTE(i * 37 % 256), BYTE(i * 91 % 256), BYTE(i * 151 % 256));
    for (long y = 0; y < size.height; ++y)
        for (long x = 0; x < size.width; ++x)
            image.SetPixelIndex(x, y, BYTE(Noise(x, y, seed) % (1 << bits)));
}

// A selection over part of the interior and of the border.
void Select(CRasterImage& image)
{
    const LONG w = LONG(image.GetWidth()), h = LONG(image.GetHeight());
    RECT box{std::min(1, w - 1), h, std::max(1, w * 2 / 3), std::min(1, h - 1)};
    ASSERT_TRUE(image.SelectionAddRect(box));
}

// Indices of palette pictures, colours of true-colour ones.
::testing::AssertionResult SameImage(const CRasterImage& actual, const CRasterImage& expected)
{
    if (actual.GetWidth() != expected.GetWidth() || actual.GetHeight() != expected.GetHeight() ||
        actual.GetBpp() != expected.GetBpp())
        return ::testing::AssertionFailure() << "different sizes or depths";
    for (long y = 0; y < long(actual.GetHeight()); ++y)
        for (long x = 0; x < long(actual.GetWidth()); ++x) {
            const bool same = actual.IsIndexed()
                ? actual.GetPixelIndex(x, y) == expected.GetPixelIndex(x, y)
                : bool(RgbEq(actual.GetPixelColor(x, y, false), expected.GetPixelColor(x, y, false)));
            if (!same)
                return ::testing::AssertionFailure() << "pixel " << x << "," << y << " differs";
        }
    return ::testing::AssertionSuccess();
}

// What the definitions give, into `expected` (a copy of the picture): `pixel(x, y)`
// for each pixel the selection (if any) accepts.
template <class Pixel>
void Expect(const CRasterImage& original, CRasterImage& expected, Pixel pixel)
{
    expected = original;
    for (long y = 0; y < long(original.GetHeight()); ++y)
        for (long x = 0; x < long(original.GetWidth()); ++x)
            if (!original.SelectionIsValid() || original.SelectionIsInside(x, y))
                pixel(x, y);
}

BYTE Clamped(long long v) { return BYTE(std::clamp<long long>(v, 0, 255)); }

void ExpectConvolution(const CRasterImage& original, CRasterImage& expected, const std::vector<long>& kernel, long K,
                       long factor, long offset)
{
    const long k2 = K / 2, kmax = K - k2;
    const long w = long(original.GetWidth()), h = long(original.GetHeight());
    const bool grey = original.GetBpp() == 8 && original.IsGrayScale();
    Expect(original, expected, [&](long x, long y) {
        if (grey) {
            // Indices, away from the border by the strict rule; near it unchanged.
            if (!(y - k2 > 0 && y + kmax - 1 < h && x - k2 > 0 && x + kmax - 1 < w))
                return;
            long long sum = 0;
            for (long i = 0; i < K; ++i)
                for (long j = 0; j < K; ++j)
                    sum += kernel[size_t(i * K + j)] * original.GetPixelIndex(x + j - k2, y + i - k2);
            expected.SetPixelIndex(x, y, Clamped(offset + sum / (factor ? factor : 1)));
            return;
        }
        long long sums[3] = {};
        for (long i = 0; i < K; ++i)
            for (long j = 0; j < K; ++j) {
                const RGBQUAD c = original.GetPixelColor(x + j - k2, y + i - k2, true);
                const long long k = kernel[size_t(i * K + j)];
                sums[0] += k * c.rgbBlue, sums[1] += k * c.rgbGreen, sums[2] += k * c.rgbRed;
            }
        BYTE level[3];
        for (int c = 0; c < 3; ++c)
            level[c] = Clamped(factor ? offset + sums[c] / factor : offset + sums[c]);
        expected.SetPixelColor(x, y, RGBQUAD{level[0], level[1], level[2], 0}, false);
    });
}

void ExpectMedian(const CRasterImage& original, CRasterImage& expected, long K)
{
    const long k2 = K / 2;
    Expect(original, expected, [&](long x, long y) {
        // By grey level, equal greys in colour order, as the plain walk picks.
        std::vector<uint32_t> keys;
        for (long j = 0; j < K; ++j)
            for (long i = 0; i < K; ++i) {
                const RGBQUAD c = original.GetPixelColor(x + j - k2, y + i - k2, true);
                const uint32_t grey = uint32_t((601 * c.rgbGreen + 306 * c.rgbRed + 117 * c.rgbBlue) >> 10);
                keys.push_back(grey << 24 | uint32_t(c.rgbRed) << 16 | uint32_t(c.rgbGreen) << 8 | c.rgbBlue);
            }
        std::nth_element(keys.begin(), keys.begin() + long(keys.size() / 2), keys.end());
        const uint32_t chosen = keys[keys.size() / 2];
        expected.SetPixelColor(x, y, RGBQUAD{BYTE(chosen), BYTE(chosen >> 8), BYTE(chosen >> 16), 0}, false);
    });
}

std::vector<long> RandomKernel(long K, long largest, std::mt19937& random)
{
    std::uniform_int_distribution<long> weight(-largest, largest);
    std::vector<long> kernel(size_t(K * K));
    for (long& k : kernel)
        k = weight(random);
    return kernel;
}

TEST(RasterFilterRuns, ConvolutionMatchesTheDefinition)
{
    // The largest weight of an entry leads to each kind of sum: up to 7 in a
    // 3 x 3 kernel the 16-bit sums (at their bound when every entry is +-7),
    // 3000 the 32-bit sums divided in single precision, 600000 those divided in
    // double precision, 10^14 the 64-bit sums. A power of two as the factor
    // divides by a shift.
    struct Case {
        long K, largest, factor, offset;
        bool same; // every entry the largest weight
    } const cases[] = {
        {3, 4, 16, 0, false},     {3, 6, 0, 100, false},       {3, 7, 7, -20, false},   {3, 6, -16, 255, false},
        {3, 3, 1, 0, false},      {1, 5, 3, 2, false},         {2, 9, 4, 30, false},    {4, 5, -3, 128, false},
        {5, 2, 25, 0, false},     {3, 7, 1, 1L << 40, true},   {3, -7, 1, 16000, true}, {3, 7, 1, -16000, true},
        {3, -7, 8192, 1, true},   {3, 7, 8192, 0, true},       {3, 7, 16384, 255, true}, {3, 3000, 4099, 60, false},
        {3, 3000, 0, -500, false}, {5, 3000, 1 << 12, 7, false}, {3, 600000, 77777, 9, false},
        {3, 600000, 0, 0, false},  {3, 100000000000000L, 4000000000000000L, 128, false},
        {3, 5, 1L << 40, 200, false}, {3, 9, 3, 1L << 40, false}, {3, 9, 5, -(1L << 40), false},
    };
    std::mt19937 random(7);
    for (Depth depth : kDepths)
        for (const Size& size : kSizes)
            for (const Case& c : cases)
                for (bool selected : {false, true}) {
                    // The long runs once per depth and kind of sum: they take long under the sanitizers.
                    if (size.width > 100 && (selected || c.K != 3))
                        continue;
                    CRasterImage image, expected;
                    Picture(image, size, depth, int(c.largest % 97) + int(depth));
                    if (selected)
                        Select(image);
                    const std::vector<long> kernel =
                        c.same ? std::vector<long>(size_t(c.K * c.K), c.largest) : RandomKernel(c.K, c.largest, random);
                    ExpectConvolution(image, expected, kernel, c.K, c.factor, c.offset);
                    ASSERT_TRUE(image.Filter(kernel.data(), c.K, c.factor, c.offset));
                    ASSERT_TRUE(SameImage(image, expected))
                        << "depth " << int(depth) << ", " << size.width << " x " << size.height << ", K " << c.K
                        << ", weights up to " << c.largest << ", factor " << c.factor << ", offset " << c.offset
                        << (selected ? ", selected" : "");
                }
}

TEST(RasterFilterRuns, MedianMatchesTheDefinition)
{
    for (Depth depth : kDepths)
        for (const Size& size : kSizes)
            for (long K : {1, 2, 3, 4, 5})
                for (int levels : {256, 3})
                    for (bool selected : {false, true}) {
                        if (size.width > 100 && (selected || K > 3))
                            continue;
                        CRasterImage image, expected;
                        // Three levels a channel: many neighbours alike, and greys shared by different colours.
                        Picture(image, size, depth, int(K) + levels, levels);
                        if (selected)
                            Select(image);
                        ExpectMedian(image, expected, K);
                        ASSERT_TRUE(image.Median(K));
                        ASSERT_TRUE(SameImage(image, expected))
                            << "depth " << int(depth) << ", " << size.width << " x " << size.height << ", K " << K
                            << ", levels " << levels << (selected ? ", selected" : "");
                    }
}

// A filter builds its result in the block the previous one replaced: a chain
// of different filters on one image, with and without a selection, gives
// byte for byte what each step gives on a fresh copy of its input.
TEST(RasterFilterRuns, RepeatedFiltersGiveWhatFreshImagesGive)
{
    static const long blur[9] = {1, 2, 1, 2, 4, 2, 1, 2, 1};
    static const long edge[9] = {-1, -1, -1, -1, 8, -1, -1, -1, -1};
    static const long wide[25] = {1, 0, 2, 0, 1, 0, 3, 0, 3, 0, 2, 0, -9, 0, 2, 0, 3, 0, 3, 0, 1, 0, 2, 0, 1};
    using Step = bool (*)(CRasterImage&);
    const Step steps[] = {
        [](CRasterImage& i) { return i.Filter(blur, 3, 16, 0); },
        [](CRasterImage& i) { return i.Filter(edge, 3, 0, 128); },
        [](CRasterImage& i) { return i.Median(3); },
        [](CRasterImage& i) { return i.Filter(wide, 5, 7, 3); },
        [](CRasterImage& i) { return i.Dilate(3); },
        [](CRasterImage& i) { return i.Contour(); },
        [](CRasterImage& i) { return i.Erode(2); },
        [](CRasterImage& i) { return i.Filter(blur, 3, 16, 0); },
    };
    for (Depth depth : kDepths)
        for (const Size& size : {Size{9, 6}, Size{33, 5}, Size{7, 1}})
            for (int selectAt : {-1, 3}) {
                CRasterImage image;
                Picture(image, size, depth, 11 + int(depth));
                for (int n = 0; n < int(std::size(steps)); ++n) {
                    if (n == selectAt)
                        Select(image);
                    CRasterImage fresh(image);
                    ASSERT_TRUE(steps[n](image));
                    ASSERT_TRUE(steps[n](fresh));
                    // Every byte of the bitmap: header, palette, pixels and row padding.
                    ASSERT_EQ(image.GetSize(), fresh.GetSize());
                    ASSERT_EQ(std::memcmp(image.GetDIB(), fresh.GetDIB(), image.GetSize()), 0) << "depth " << int(depth) << ", " << size.width << " x "
                                                << size.height << ", step " << n
                                                << (selectAt >= 0 ? ", selected from step 3" : "");
                }
            }
}

} // namespace
