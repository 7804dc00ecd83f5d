// BMP files built by hand: top-down files land row for row where the same
// file stored bottom-up puts them, palette indices are checked against the
// file's palette within the picture's width only, and a few bytes of run
// lengths that describe a huge picture are refused or read without touching
// every pixel.
#include "raster/image/RasterImage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <vector>

namespace {

void Le32(std::vector<BYTE>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(BYTE(v >> (8 * i)));
}

void Le16(std::vector<BYTE>& out, uint16_t v)
{
    out.push_back(BYTE(v));
    out.push_back(BYTE(v >> 8));
}

// A BMP file of `rows` (already padded to 4 bytes, in file order) with a
// palette of `colours` grey entries; a negative height marks a top-down file.
std::vector<BYTE> BmpFile(int32_t width, int32_t height, uint16_t bits, uint32_t colours,
                          const std::vector<BYTE>& rows, uint32_t compression = 0)
{
    std::vector<BYTE> file = {'B', 'M'};
    const uint32_t pixelOffset = 14 + 40 + 4 * colours;
    Le32(file, pixelOffset + uint32_t(rows.size()));
    Le32(file, 0);
    Le32(file, pixelOffset);
    Le32(file, 40);
    Le32(file, uint32_t(width));
    Le32(file, uint32_t(height));
    Le16(file, 1);
    Le16(file, bits);
    Le32(file, compression);
    Le32(file, uint32_t(rows.size()));
    Le32(file, 2835);
    Le32(file, 2835);
    Le32(file, colours);
    Le32(file, 0);
    for (uint32_t i = 0; i < colours; ++i)
        for (BYTE c : {BYTE(i * 17), BYTE(i * 17), BYTE(i * 17), BYTE(0)})
            file.push_back(c);
    file.insert(file.end(), rows.begin(), rows.end());
    return file;
}

size_t LineBytes(int32_t width, uint16_t bits)
{
    return size_t((width * bits + 31) / 32) * 4;
}

// Rows whose bytes differ everywhere, padding included.
std::vector<BYTE> Pattern(int32_t width, int32_t height, uint16_t bits, BYTE modulo)
{
    std::vector<BYTE> rows(LineBytes(width, bits) * size_t(height));
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = BYTE((i * 37 + i / 7) % modulo);
    return rows;
}

// The same rows in the opposite order.
std::vector<BYTE> Reversed(const std::vector<BYTE>& rows, size_t line)
{
    std::vector<BYTE> out;
    for (size_t at = rows.size(); at >= line; at -= line)
        out.insert(out.end(), rows.begin() + long(at - line), rows.begin() + long(at));
    return out;
}

CRasterImage Decode(std::vector<BYTE>& file)
{
    return CRasterImage(file.data(), DWORD(file.size()), RASTER_FORMAT_BMP);
}

uint32_t Colour(const CRasterImage& image, long x, long y)
{
    const RGBQUAD c = image.GetPixelColor(x, y, false);
    return uint32_t(c.rgbRed) << 16 | uint32_t(c.rgbGreen) << 8 | c.rgbBlue;
}

TEST(BmpRows, TopDownFilesMatchTheirBottomUpTwin)
{
    struct Case {
        int32_t width, height;
        uint16_t bits;
    };
    // Widths that leave padding, heights odd and even.
    for (const Case c : {Case{7, 5, 24}, Case{3, 4, 24}, Case{9, 3, 8}, Case{13, 6, 4}, Case{21, 5, 1}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << c.bits << " bits");
        const uint32_t colours = c.bits <= 8 ? 1u << c.bits : 0;
        const std::vector<BYTE> rows = Pattern(c.width, c.height, c.bits, 251);
        std::vector<BYTE> bottomUp = BmpFile(c.width, c.height, c.bits, colours, rows);
        std::vector<BYTE> topDown =
            BmpFile(c.width, -c.height, c.bits, colours, Reversed(rows, LineBytes(c.width, c.bits)));
        CRasterImage expected = Decode(bottomUp);
        CRasterImage image = Decode(topDown);
        ASSERT_TRUE(expected.IsValid()) << expected.GetLastError();
        ASSERT_TRUE(image.IsValid()) << image.GetLastError();
        ASSERT_EQ(image.GetHeight(), DWORD(c.height));
        for (DWORD y = 0; y < DWORD(c.height); ++y)
            for (long x = 0; x < c.width; ++x)
                ASSERT_EQ(Colour(image, x, long(y)), Colour(expected, x, long(y))) << x << "," << y;
    }
}

TEST(BmpRows, ShortTopDownFileIsRefused)
{
    const std::vector<BYTE> rows = Pattern(7, 5, 24, 251);
    std::vector<BYTE> file = BmpFile(7, -5, 24, 0, rows);
    ASSERT_GT(file.size(), 3u);
    file.erase(file.end() - 3, file.end());
    CRasterImage image = Decode(file);
    EXPECT_FALSE(image.IsValid());
    EXPECT_STRNE(image.GetLastError(), "");
}

TEST(BmpRows, PaletteIndicesAreCheckedWithinTheWidthOnly)
{
    struct Case {
        uint16_t bits;
        int32_t width;
        uint32_t colours;
        long badX; // the one pixel given the first missing entry, or -1
        bool topDown;
    };
    for (const Case c : {Case{8, 5, 3, -1, false}, Case{8, 5, 3, 4, false}, Case{8, 5, 3, 0, true},
                         Case{4, 5, 3, -1, false}, Case{4, 5, 3, 4, false}, Case{4, 6, 3, 1, true},
                         Case{1, 9, 1, -1, false}, Case{1, 9, 1, 8, false}, Case{1, 9, 1, 0, true}}) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, width " << c.width << ", bad x " << c.badX);
        const int32_t height = 3;
        const size_t line = LineBytes(c.width, c.bits);
        // Valid indices everywhere, and every bit beyond the width set: the
        // padding names no pixel and must not count.
        std::vector<BYTE> rows(line * height, 0);
        const int perByte = 8 / c.bits;
        for (int32_t y = 0; y < height; ++y) {
            BYTE* row = rows.data() + line * size_t(y);
            for (long x = c.width; x < long(line) * perByte; ++x)
                row[x / perByte] |= BYTE(((1u << c.bits) - 1) << (8 - c.bits * (x % perByte + 1)));
            if (c.badX >= 0 && y == 1)
                row[c.badX / perByte] |= BYTE(c.colours << (8 - c.bits * (c.badX % perByte + 1)));
        }
        std::vector<BYTE> file = BmpFile(c.width, c.topDown ? -height : height, c.bits, c.colours, rows);
        CRasterImage image = Decode(file);
        if (c.badX < 0) {
            EXPECT_TRUE(image.IsValid()) << image.GetLastError();
        } else {
            EXPECT_FALSE(image.IsValid());
            EXPECT_STREQ(image.GetLastError(), "palette index out of range");
        }
    }
}

TEST(BmpRows, RunLengthsOfHugePicturesAreRefusedBeforeAllocation)
{
    // A kilobyte that claims 40000 x 40000 pixels: 1.6 GB the picture would take.
    const uint32_t kRle8 = 1, kRle4 = 2;
    const struct {
        int32_t width, height;
        uint16_t bits;
        uint32_t compression;
    } cases[] = {{40000, 40000, 8, kRle8}, {0x7FFFFFFF, 64, 4, kRle4}, {65536, 65536, 4, kRle4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        std::vector<BYTE> file = BmpFile(c.width, c.height, c.bits, 2, {0x04, 0x01, 0x00, 0x01}, c.compression);
        CRasterImage image = Decode(file);
        EXPECT_FALSE(image.IsValid());
        EXPECT_STREQ(image.GetLastError(), "BMP picture too large: its pixels would take more than 1 GB");
    }
}

TEST(BmpRows, RunLengthIndicesAreCheckedAsTheyAreDecoded)
{
    const uint32_t kRle4 = 2, kRle8 = 1;
    // Two colours: runs of index 1 are fine, index 2 names no colour.
    std::vector<BYTE> good = BmpFile(5, 2, 8, 2, {0x03, 0x01, 0x00, 0x00, 0x02, 0x01, 0x00, 0x01}, kRle8);
    CRasterImage image = Decode(good);
    ASSERT_TRUE(image.IsValid()) << image.GetLastError();
    EXPECT_EQ(image.GetPixelIndex(2, 0), 1);
    EXPECT_EQ(image.GetPixelIndex(2, 1), 0);
    for (const std::vector<BYTE>& codes : {std::vector<BYTE>{0x03, 0x01, 0x01, 0x02, 0x00, 0x01},
                                           std::vector<BYTE>{0x00, 0x03, 0x01, 0x00, 0x07, 0x00, 0x00, 0x01}}) {
        std::vector<BYTE> bad = BmpFile(5, 2, 8, 2, codes, kRle8);
        CRasterImage refused = Decode(bad);
        EXPECT_FALSE(refused.IsValid());
        EXPECT_STREQ(refused.GetLastError(), "palette index out of range");
    }

    // 16 million by 64 pixels from a few bytes: half a gigabyte of pixels the
    // runs never touch, which no check reads through.
    std::vector<BYTE> wide = BmpFile(16777215, 64, 4, 2, {0x06, 0x10, 0x00, 0x00, 0x04, 0x11, 0x00, 0x01}, kRle4);
    const std::clock_t start = std::clock();
    CRasterImage picture = Decode(wide);
    const double seconds = double(std::clock() - start) / CLOCKS_PER_SEC;
    ASSERT_TRUE(picture.IsValid()) << picture.GetLastError();
    EXPECT_EQ(picture.GetPixelIndex(0, 0), 1);
    EXPECT_EQ(picture.GetPixelIndex(1, 0), 0);
    EXPECT_EQ(picture.GetPixelIndex(3, 1), 1);
    EXPECT_EQ(picture.GetPixelIndex(16777214, 63), 0);
    EXPECT_LT(seconds, 0.5);
    std::vector<BYTE> wideBad = BmpFile(16777215, 64, 4, 2, {0x06, 0x10, 0x02, 0x23, 0x00, 0x01}, kRle4);
    EXPECT_STREQ(Decode(wideBad).GetLastError(), "palette index out of range");
}

} // namespace
