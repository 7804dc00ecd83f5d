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

// Every pixel of the decoded image against the peer's rendering (top row first).
void ExpectPixels(CRasterImage& image, const PeerImage& reference, const std::string& what)
{
    ASSERT_EQ(image.GetWidth(), reference.width) << what;
    ASSERT_EQ(image.GetHeight(), reference.height) << what;
    int wrong = 0;
    for (long y = 0; y < (long)reference.height; ++y) {
        for (long x = 0; x < (long)reference.width; ++x) {
            const RGBQUAD c = image.GetPixelColor(x, (long)reference.height - 1 - y, false);
            const BYTE* r = reference.Pixel(x, y);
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
        ExpectPixels(image, reference, bmp);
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

TEST(BmpSuite, BadFilesAreRefusedWithAText)
{
    const char* bad[] = {"badbitcount", "badbitssize", "baddens1", "baddens2", "badfilesize", "badheadersize",
                         "badpalettesize", "badplanes", "badrle", "badrle4", "badrle4bis", "badrle4ter",
                         "badrlebis", "badrleter", "badwidth", "pal8badindex", "reallybig", "rgb16-880",
                         "rletopdown", "shortfile"};
    for (const char* name : bad) {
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
