// BMP files built by hand: top-down files land row for row where the same
// file stored bottom-up puts them, indices beyond the file's palette show
// black, run lengths that leave the picture lose only those pixels, headers
// of versions not known here are read when they describe a plain picture,
// and a few bytes of run lengths that describe a huge picture are refused.
#include "raster/image/RasterImage.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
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
// A header of `headerSize` bytes holds the 40-byte form and zeros after it.
std::vector<BYTE> BmpFile(int32_t width, int32_t height, uint16_t bits, uint32_t colours,
                          const std::vector<BYTE>& rows, uint32_t compression = 0, uint32_t headerSize = 40)
{
    std::vector<BYTE> file = {'B', 'M'};
    const uint32_t pixelOffset = 14 + headerSize + 4 * colours;
    Le32(file, pixelOffset + uint32_t(rows.size()));
    Le32(file, 0);
    Le32(file, pixelOffset);
    Le32(file, headerSize);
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
    file.resize(file.size() + headerSize - 40, 0);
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

// The bytes of the picture's pixel rows that are in memory, a page at a
// time: a page of a fresh picture is there once something wrote to it.
uint64_t ResidentPixelBytes(CRasterImage& image)
{
    const uintptr_t page = (uintptr_t)sysconf(_SC_PAGESIZE);
    const uintptr_t from = reinterpret_cast<uintptr_t>(image.GetBits()) & ~(page - 1);
    const uintptr_t to = reinterpret_cast<uintptr_t>(image.GetBits()) + (uint64_t)image.GetEffWidth() * image.GetHeight();
    std::vector<unsigned char> pages((to - from + page - 1) / page);
    if (mincore(reinterpret_cast<void*>(from), to - from, pages.data()) != 0)
        return UINT64_MAX;
    uint64_t resident = 0;
    for (const unsigned char p : pages)
        resident += (p & 1) * page;
    return resident;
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

TEST(BmpRows, IndicesBeyondTheFilesPaletteShowBlack)
{
    // The file's palette has fewer entries than the depth allows; one pixel
    // names the first entry it lacks. The picture decodes, the index is kept,
    // and its colour is black, as the unread entries of the palette are.
    for (const uint16_t bits : {uint16_t(1), uint16_t(4), uint16_t(8)}) {
        for (const bool topDown : {false, true}) {
            SCOPED_TRACE(testing::Message() << bits << " bits" << (topDown ? ", top-down" : ""));
            const int32_t width = 9, height = 3;
            const uint32_t colours = bits == 1 ? 1 : 3;
            const size_t line = LineBytes(width, bits);
            const int perByte = 8 / bits;
            const long badX = 4;
            // Row 1 in the file's order: the middle row either way.
            std::vector<BYTE> rows(line * height, 0);
            rows[line + size_t(badX / perByte)] |= BYTE(colours << (8 - bits * (badX % perByte + 1)));
            std::vector<BYTE> file = BmpFile(width, topDown ? -height : height, bits, colours, rows);
            CRasterImage image = Decode(file);
            ASSERT_TRUE(image.IsValid()) << image.GetLastError();
            EXPECT_EQ(image.GetPixelIndex(badX, 1), colours);
            EXPECT_EQ(Colour(image, badX, 1), 0u);
            EXPECT_EQ(image.GetPixelIndex(badX - 1, 1), 0);
            EXPECT_EQ(Colour(image, 0, 0), 0u) << "entry 0 is the file's black";
        }
    }
    // Entry 1 of a two-entry grey palette is (17, 17, 17); entry 2 of it, black.
    std::vector<BYTE> file = BmpFile(2, 1, 8, 2, {0x01, 0x02, 0x00, 0x00});
    CRasterImage image = Decode(file);
    ASSERT_TRUE(image.IsValid()) << image.GetLastError();
    EXPECT_EQ(Colour(image, 0, 0), 0x111111u);
    EXPECT_EQ(Colour(image, 1, 0), 0u);
}

TEST(BmpRows, HeadersOfLaterVersionsAreReadWhenTheyDescribeAPlainPicture)
{
    // 44 and 66 bytes are no version known here: their first 40 bytes are
    // read, the rest passed over, when the picture is uncompressed, its
    // palette length unset and its stated size that of its rows.
    const std::vector<BYTE> rows = Pattern(5, 3, 24, 251);
    for (const uint32_t size : {44u, 66u, 200u}) {
        SCOPED_TRACE(size);
        std::vector<BYTE> plain = BmpFile(5, 3, 24, 0, rows, 0, size);
        std::vector<BYTE> known = BmpFile(5, 3, 24, 0, rows);
        CRasterImage image = Decode(plain);
        CRasterImage expected = Decode(known);
        ASSERT_TRUE(image.IsValid()) << image.GetLastError();
        for (long y = 0; y < 3; ++y)
            for (long x = 0; x < 5; ++x)
                EXPECT_EQ(Colour(image, x, y), Colour(expected, x, y));
        // The same with a palette length, a wrong size or another plane count.
        for (const size_t field : {size_t(14 + 32), size_t(14 + 20), size_t(14 + 12)}) {
            std::vector<BYTE> other = plain;
            other[field] ^= 1;
            CRasterImage refused = Decode(other);
            EXPECT_FALSE(refused.IsValid()) << field;
            EXPECT_STREQ(refused.GetLastError(), "Error reading BMP info");
        }
    }
    // Dimensions whose stated size would take more than 64 bits to check.
    std::vector<BYTE> huge = BmpFile(5, 3, 24, 0, rows, 0, 44);
    for (const size_t field : {size_t(14 + 4), size_t(14 + 8)})
        for (int i = 0; i < 4; ++i)
            huge[field + size_t(i)] = i == 3 ? 0x7F : 0xFF;
    huge[14 + 14] = 0xFF;
    huge[14 + 15] = 0xFF;
    EXPECT_STREQ(Decode(huge).GetLastError(), "Error reading BMP info");
    // Sizes of no version at or below 40 bytes stay refused.
    for (const uint32_t size : {13u, 39u}) {
        std::vector<BYTE> file = BmpFile(5, 3, 24, 0, rows);
        file[14] = BYTE(size);
        EXPECT_STREQ(Decode(file).GetLastError(), "Error reading BMP info") << size;
    }
}

// The size a file of run lengths claims.
struct ClaimedPicture {
    int32_t width, height;
    uint16_t bits;
    uint32_t compression;
};
constexpr uint32_t kClaimedRle8 = 1, kClaimedRle4 = 2;

TEST(BmpRows, RunLengthsOfHugePicturesAreRefusedBeforeAllocation)
{
    // A kilobyte that claims 40000 x 40000 pixels: 1.6 GB the picture would take.
    const ClaimedPicture cases[] = {
        {40000, 40000, 8, kClaimedRle8}, {0x7FFFFFFF, 64, 4, kClaimedRle4}, {65536, 65536, 4, kClaimedRle4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        std::vector<BYTE> file = BmpFile(c.width, c.height, c.bits, 2, {0x04, 0x01, 0x00, 0x01}, c.compression);
        CRasterImage image = Decode(file);
        EXPECT_FALSE(image.IsValid());
        EXPECT_STREQ(image.GetLastError(), "BMP picture too large: its pixels would take more than 1 GB");
    }
}

TEST(BmpRows, RunLengthsOutsideThePictureLoseOnlyThosePixels)
{
    const uint32_t kRle4 = 2, kRle8 = 1;
    struct Case {
        const char* what;
        uint32_t compression;
        std::vector<BYTE> codes;
        int rows[2][5]; // bottom row first
    };
    const Case cases[] = {
        {"a run past the row's end, then the next row", kRle8,
         {0x04, 0x01, 0x03, 0x02, 0x00, 0x00, 0x02, 0x03, 0x00, 0x01},
         {{1, 1, 1, 1, 2}, {3, 3, 0, 0, 0}}},
        {"an absolute block past the row's end", kRle8,
         {0x00, 0x02, 0x03, 0x00, 0x00, 0x03, 0x04, 0x05, 0x06, 0x00, 0x00, 0x00, 0x01, 0x07, 0x00, 0x01},
         {{0, 0, 0, 4, 5}, {7, 0, 0, 0, 0}}},
        {"runs on rows above the picture", kRle8,
         {0x01, 0x01, 0x00, 0x02, 0x00, 0x05, 0x05, 0x09, 0x00, 0x00, 0x00, 0x03, 0x01, 0x02, 0x03, 0x00, 0x00, 0x01},
         {{1, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}},
        {"an index beyond the palette in a run", kRle8,
         {0x02, 0x07, 0x00, 0x00, 0x01, 0x01, 0x00, 0x01},
         {{7, 7, 0, 0, 0}, {1, 0, 0, 0, 0}}},
        {"a four-bit run past the row's end", kRle4,
         {0x07, 0x12, 0x00, 0x00, 0x02, 0x34, 0x00, 0x01},
         {{1, 2, 1, 2, 1}, {3, 4, 0, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<BYTE> file = BmpFile(5, 2, c.compression == kRle4 ? 4 : 8, 2, c.codes, c.compression);
        CRasterImage image = Decode(file);
        ASSERT_TRUE(image.IsValid()) << image.GetLastError();
        for (long y = 0; y < 2; ++y)
            for (long x = 0; x < 5; ++x)
                EXPECT_EQ(image.GetPixelIndex(x, y), c.rows[y][x]) << x << "," << y;
    }

    // 16 million by 64 pixels from a few bytes: half a gigabyte of pixels the
    // runs never touch decodes, what the runs give in place and the rest 0.
    std::vector<BYTE> wide = BmpFile(16777215, 64, 4, 2, {0x06, 0x10, 0x00, 0x00, 0x04, 0x11, 0x00, 0x01}, kRle4);
    CRasterImage picture = Decode(wide);
    ASSERT_TRUE(picture.IsValid()) << picture.GetLastError();
    EXPECT_EQ(picture.GetPixelIndex(0, 0), 1);
    EXPECT_EQ(picture.GetPixelIndex(1, 0), 0);
    EXPECT_EQ(picture.GetPixelIndex(3, 1), 1);
    EXPECT_EQ(picture.GetPixelIndex(16777214, 63), 0);
}

// A few bytes of run lengths that claim a quarter of a gigabyte of pixels
// cost what their runs write, top-down as bottom-up: a top-down file's runs go
// to their rows as they are read, not into a picture turned over whole.
TEST(BmpRows, RunLengthsTouchTheRowsTheyWriteTopDownAsBottomUp)
{
    const ClaimedPicture cases[] = {{16384, 16384, 8, kClaimedRle8}, {127, 1 << 22, 4, kClaimedRle4}};
    // Row 0 of the file: four pixels of index 0x11 (1 at four bits); row 1:
    // two of 0x22 (2).
    const std::vector<BYTE> codes = {0x04, 0x11, 0x00, 0x00, 0x02, 0x22, 0x00, 0x01};
    for (const auto& c : cases) {
        for (const bool topDown : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << (topDown ? " top-down" : ""));
            std::vector<BYTE> file = BmpFile(c.width, topDown ? -c.height : c.height, c.bits, 4, codes, c.compression);
            CRasterImage image = Decode(file);
            ASSERT_TRUE(image.IsValid()) << image.GetLastError();
            // Two rows written: a few pages, huge ones included, of 256 MiB.
            const uint64_t rows = (uint64_t)image.GetEffWidth() * image.GetHeight();
            EXPECT_LT(ResidentPixelBytes(image), rows / 16) << rows;
            const long first = topDown ? c.height - 1 : 0, second = topDown ? c.height - 2 : 1;
            const int one = c.bits == 8 ? 0x11 : 1, two = c.bits == 8 ? 0x22 : 2;
            EXPECT_EQ(image.GetPixelIndex(3, first), one);
            EXPECT_EQ(image.GetPixelIndex(4, first), 0);
            EXPECT_EQ(image.GetPixelIndex(1, second), two);
            EXPECT_EQ(image.GetPixelIndex(0, topDown ? 0 : c.height - 1), 0);
        }
    }
}

} // namespace
