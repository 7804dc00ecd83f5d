// The BMP codec against files made by others: BMP Suite's good files decode
// to the suite's reference pixels, its bad files are refused with a text; and
// the files we write read back in ImageMagick with the same pixels.
#include "raster/image/RasterImage.h"
#include "tests/raster/codecs/PeerImage.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kSuite = std::string(KV_TEST_DATA_DIR) + "/bmpsuite/";

// The bits of each channel (red, green, blue) a file stores; 8 for the
// channels it stores whole.
struct ChannelBits {
    int red = 8, green = 8, blue = 8;
};

// Every pixel of the decoded image against the peer's rendering (top row first).
// A channel of fewer than 8 bits decodes to its bits at the top of the byte,
// the rest 0: the rendering, which rescales them, agrees in those top bits.
void ExpectPixels(CRasterImage& image, const PeerImage& reference, const std::string& what, ChannelBits bits = {})
{
    ASSERT_EQ(image.GetWidth(), reference.width) << what;
    ASSERT_EQ(image.GetHeight(), reference.height) << what;
    const auto top = [](BYTE v, int n) { return BYTE(v & (0xFF << (8 - n))); };
    int wrong = 0;
    for (long y = 0; y < (long)reference.height; ++y) {
        for (long x = 0; x < (long)reference.width; ++x) {
            const RGBQUAD c = image.GetPixelColor(x, (long)reference.height - 1 - y, false);
            const BYTE* p = reference.Pixel(x, y);
            const BYTE r[3] = {top(p[0], bits.red), top(p[1], bits.green), top(p[2], bits.blue)};
            if (c.rgbRed != r[0] || c.rgbGreen != r[1] || c.rgbBlue != r[2]) {
                if (++wrong <= 3)
                    ADD_FAILURE() << what << ": pixel " << x << "," << y << " is " << (int)c.rgbRed << ","
                                  << (int)c.rgbGreen << "," << (int)c.rgbBlue << ", expected " << (int)r[0] << ","
                                  << (int)r[1] << "," << (int)r[2];
            }
        }
    }
    EXPECT_EQ(wrong, 0) << what;
}

TEST(BmpSuite, GoodFilesDecodeToTheReferencePixels)
{
    std::ifstream pairs(kSuite + "expected.txt");
    std::string bmp, png;
    int checked = 0;
    while (pairs >> bmp >> png) {
        SCOPED_TRACE(bmp);
        CRasterImage image;
        ASSERT_TRUE(image.Load((kSuite + "g/" + bmp).c_str(), RASTER_FORMAT_BMP)) << image.GetLastError();
        const PeerImage reference = PeerImage::Read(kSuite + "ref/" + png);
        ASSERT_TRUE(reference.valid) << png;
        // The 16-bit files store 5 bits a channel, green 6 in the 5-6-5 ones.
        ChannelBits bits;
        if (bmp.rfind("rgb16", 0) == 0)
            bits = {5, bmp.find("565") != std::string::npos ? 6 : 5, 5};
        ExpectPixels(image, reference, bmp, bits);
        ++checked;
    }
    EXPECT_EQ(checked, 26);
    // The non-square one has no same-size rendering: it decodes at its stored size.
    CRasterImage nonSquare((kSuite + "g/pal8nonsquare.bmp").c_str(), RASTER_FORMAT_BMP);
    ASSERT_TRUE(nonSquare.IsValid()) << nonSquare.GetLastError();
    EXPECT_EQ(nonSquare.GetWidth(), 127u);
    EXPECT_EQ(nonSquare.GetHeight(), 32u);
}

TEST(BmpSuite, ColourTablesOfDeeperPicturesAreNotPalettes)
{
    // rgb24pal's 24-bit picture with a colour table of 300 entries, more than
    // any palette holds: the table is passed over, as a file header's pixel
    // offset or, in a bare packed bitmap, its length says.
    std::ifstream in(kSuite + "g/rgb24pal.bmp", std::ios::binary);
    std::vector<BYTE> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(file.size(), 25654u);
    const auto put32 = [&file](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            file[at + size_t(i)] = BYTE(v >> (8 * i));
    };
    file.insert(file.begin() + 1078, 44 * 4, 0x5A);
    put32(2, uint32_t(file.size()));
    put32(10, 1078 + 44 * 4);
    put32(14 + 32, 300);
    std::vector<BYTE> bare(file.begin() + 14, file.end());
    const PeerImage reference = PeerImage::Read(kSuite + "ref/rgb24.png");
    ASSERT_TRUE(reference.valid);
    for (std::vector<BYTE>* bytes : {&file, &bare}) {
        CRasterImage image(bytes->data(), DWORD(bytes->size()), RASTER_FORMAT_BMP);
        ASSERT_TRUE(image.IsValid()) << image.GetLastError();
        EXPECT_EQ(image.GetBpp(), 24);
        ExpectPixels(image, reference, bytes == &file ? "with a file header" : "bare");
    }
}

TEST(BmpSuite, FilesThatBendTheRulesDecodeAsTheirPictures)
{
    // A lying file or image size, a density of 10^7 to 1, planes other than
    // 1, a palette longer than 256 entries: none of it changes how the pixels
    // read, so they decode to the suite's picture of the same pixels.
    const struct {
        const char* file;
        const char* reference;
        ChannelBits bits;
    } cases[] = {
        {"badbitssize", "pal1", {}},     {"badfilesize", "pal1", {}},        {"baddens1", "pal1", {}},
        {"baddens2", "pal1", {}},        {"badplanes", "pal1", {}},          {"badpalettesize", "pal8", {}},
        // Run lengths stored top-down: decoded from the top row.
        {"rletopdown", "pal8", {}},
        // 8 bits of red, 8 of green and no blue: blue reads 0.
        {"rgb16-880", "rgb16-880", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        CRasterImage image;
        ASSERT_TRUE(image.Load((kSuite + "b/" + c.file + ".bmp").c_str(), RASTER_FORMAT_BMP)) << image.GetLastError();
        const PeerImage reference = PeerImage::Read(kSuite + "ref/" + c.reference + ".png");
        ASSERT_TRUE(reference.valid) << c.reference;
        ExpectPixels(image, reference, c.file, c.bits);
    }
    CRasterImage dense;
    ASSERT_TRUE(dense.Load((kSuite + "b/baddens1.bmp").c_str(), RASTER_FORMAT_BMP));
    EXPECT_EQ(dense.GetXDPI(), 762000);
    EXPECT_EQ(dense.GetYDPI(), 0);
}

TEST(BmpSuite, RunsOutsideThePictureAndIndicesBeyondThePaletteStillDecode)
{
    // Runs past the rows' ends and above the top row: those pixels are
    // dropped, the rest of the picture decodes.
    for (const char* name : {"badrle", "badrlebis", "badrleter", "badrle4", "badrle4bis", "badrle4ter"}) {
        SCOPED_TRACE(name);
        CRasterImage image;
        ASSERT_TRUE(image.Load((kSuite + "b/" + name + ".bmp").c_str(), RASTER_FORMAT_BMP)) << image.GetLastError();
        EXPECT_EQ(image.GetWidth(), 127u);
        EXPECT_EQ(image.GetHeight(), 64u);
    }
    // A palette of 101 colours and indices up to 255: the indices are kept,
    // and those with no colour in the file show black.
    CRasterImage image;
    ASSERT_TRUE(image.Load((kSuite + "b/pal8badindex.bmp").c_str(), RASTER_FORMAT_BMP)) << image.GetLastError();
    int beyond = 0, within = 0;
    for (long y = 0; y < 64; ++y)
        for (long x = 0; x < 127; ++x) {
            const BYTE index = image.GetPixelIndex(x, y);
            const RGBQUAD c = image.GetPixelColor(x, y, false);
            if (index >= 101) {
                ++beyond;
                EXPECT_EQ(c.rgbRed | c.rgbGreen | c.rgbBlue, 0) << x << "," << y;
            } else {
                ++within;
            }
        }
    EXPECT_GT(beyond, 100);
    EXPECT_GT(within, 100);
}

TEST(BmpSuite, BadFilesAreRefusedWithAText)
{
    // Pictures too large to hold, a bit count of no depth, a width below 0, a
    // header of no known version that is not a plain picture (its palette
    // length is set), and pixels cut short.
    for (const char* name : {"badbitcount", "badheadersize", "badwidth", "reallybig", "shortfile"}) {
        SCOPED_TRACE(name);
        CRasterImage image;
        EXPECT_FALSE(image.Load((kSuite + "b/" + name + ".bmp").c_str(), RASTER_FORMAT_BMP));
        EXPECT_FALSE(image.IsValid());
        EXPECT_STRNE(image.GetLastError(), "");
    }
}

// An image of every depth with a pattern that uses the whole palette.
CRasterImage Pattern(DWORD bits, DWORD width, DWORD height)
{
    CRasterImage image(width, height, bits, 0);
    if (bits == 8)
        image.SetStdPalette();
    else if (bits == 4)
        image.SetStdPalette();
    else if (bits == 1)
        image.SetPaletteColor(1, 255, 255, 255);
    for (long y = 0; y < (long)height; ++y) {
        for (long x = 0; x < (long)width; ++x) {
            if (bits == 24)
                image.SetPixelColor(x, y, RGBQUAD{(BYTE)(x * 7), (BYTE)(y * 11), (BYTE)(x * y), 0});
            else
                image.SetPixelIndex(x, y, (BYTE)((x + 3 * y) % (1 << bits)));
        }
    }
    return image;
}

TEST(BmpWrite, ImageMagickReadsTheSamePixelsAtEveryDepth)
{
    testsupport::TempFolder folder("bmpwrite");
    for (DWORD bits : {1u, 4u, 8u, 24u}) {
        for (DWORD width : {1u, 13u, 33u}) {
            SCOPED_TRACE(testing::Message() << bits << " bits, width " << width);
            CRasterImage image = Pattern(bits, width, 5);
            const std::string path = folder.Path() + "/out" + std::to_string(bits) + "_" + std::to_string(width) + ".bmp";
            ASSERT_TRUE(image.Save(path.c_str(), RASTER_FORMAT_BMP)) << image.GetLastError();
            const PeerImage peer = PeerImage::Read(path);
            ASSERT_TRUE(peer.valid);
            ExpectPixels(image, peer, path);
        }
    }
}

TEST(BmpWrite, FileLayoutOfAnEightBitImage)
{
    CRasterImage image(3, 2, 8, 0);
    image.SetGrayPalette();
    BYTE* buffer = nullptr;
    long size = 0;
    ASSERT_TRUE(image.Encode(buffer, size, RASTER_FORMAT_BMP));
    ASSERT_EQ(size, 14 + 40 + 1024 + 8);
    EXPECT_EQ(buffer[0], 'B');
    EXPECT_EQ(buffer[1], 'M');
    EXPECT_EQ(buffer[10] | (buffer[11] << 8), 1078);
    EXPECT_EQ(buffer[2] | (buffer[3] << 8), 14 + 40 + 1024 + 8);
    BYTE* again = buffer;
    EXPECT_FALSE(image.Encode(again, size, RASTER_FORMAT_BMP)); // the target must be empty
    free(buffer);
}

} // namespace
