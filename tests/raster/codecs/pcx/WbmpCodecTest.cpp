// The WBMP codec: the file layout, our files read back in ourselves and in
// the peers (netpbm, ImageMagick), the peers' files decode to their pixels,
// and broken files are refused with a text.
#include "raster/image/RasterImage.h"
#include "tests/raster/codecs/pcx/PcxTestSupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace pcxtest;

namespace {

// Called by its full path, both in HavePeer and inside the command line.
const char* const kConvert = "/usr/bin/convert";

// A 1-bit image with a pattern; its palette is black, white or the other way round.
CRasterImage Pattern(DWORD width, DWORD height, bool inverted = false)
{
    // The image is 1 bpp. Both palette entries are set explicitly so that the inverted case swaps
    // which index means black.
    CRasterImage image(width, height, 1, 0);
    image.SetPaletteColor(0, inverted ? 255 : 0, inverted ? 255 : 0, inverted ? 255 : 0);
    image.SetPaletteColor(1, inverted ? 0 : 255, inverted ? 0 : 255, inverted ? 0 : 255);
    // The index mixes x/3, y*5 and x*y, so both indices appear along rows and along columns.
    for (long y = 0; y < (long)height; ++y)
        for (long x = 0; x < (long)width; ++x)
            image.SetPixelIndex(x, y, (BYTE)(((x / 3) ^ (y * 5) ^ (x * y)) & 1));
    return image;
}

// A black-and-white picture of the same pattern for the peers.
Picture PeerPattern(unsigned width, unsigned height)
{
    Picture picture(width, height);
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x) {
            // Black where (7x+3y) mod 5 is 0 or 1. Pixel (0,0) gives 0 and is black; pixel (1,0)
            // gives 7 mod 5 = 2 and is white.
            const unsigned char v = ((x * 7 + y * 3) % 5 < 2) ? 0 : 255;
            picture.Set(x, y, v, v, v);
        }
    return picture;
}

TEST(WbmpEncode, FileLayoutOfASmallImage)
{
    CRasterImage image(3, 2, 1, 0);
    image.SetPaletteColor(1, 255, 255, 255);
    // Image rows are stored bottom up, so row 1 is the top row, the one the file holds first.
    image.SetPixelIndex(0, 1, 1); // top row: white, black, white
    image.SetPixelIndex(2, 1, 1);
    image.SetPixelIndex(1, 0, 1); // bottom row: black, white, black
    const std::vector<unsigned char> file = Encode(image, RASTER_FORMAT_WBMP);
    // The expected bytes are type 0, fixed header 0, width 3 and height 2, then one byte per row
    // with white as a set bit from the high bit. The top row 1,0,1 is 0xA0 and the bottom row
    // 0,1,0 is 0x40.
    EXPECT_EQ(file, (std::vector<unsigned char>{0, 0, 3, 2, 0xA0, 0x40}));

    // White, black palette: the same picture, so the bits are inverted (and the
    // bits after the last pixel stay 0).
    CRasterImage inverted(3, 2, 1, 0);
    inverted.SetPaletteColor(0, 255, 255, 255);
    inverted.SetPaletteColor(1, 0, 0, 0);
    inverted.SetPixelIndex(1, 1, 1);
    inverted.SetPixelIndex(0, 0, 1);
    inverted.SetPixelIndex(2, 0, 1);
    // The written bits follow the colour, not the index, so both palettes give identical bytes.
    EXPECT_EQ(Encode(inverted, RASTER_FORMAT_WBMP), (std::vector<unsigned char>{0, 0, 3, 2, 0xA0, 0x40}));
}

TEST(WbmpEncode, RefusesWhatItCannotWrite)
{
    struct Case {
        DWORD width, height, bits;
    };
    // A width or height of 256 and depths of 24, 4 and 8 are refused, while the 255x255 image in
    // the round trip is written.
    for (const Case& c : {Case{256, 1, 1}, Case{1, 256, 1}, Case{4, 4, 24}, Case{4, 4, 4}, Case{4, 4, 8}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << "x" << c.bits);
        CRasterImage image(c.width, c.height, c.bits, 0);
        ASSERT_TRUE(image.IsValid());
        EXPECT_TRUE(Encode(image, RASTER_FORMAT_WBMP).empty());
        EXPECT_STREQ(image.GetLastError(), "Can't save this image as WBMP");
    }
    // An image that was never created fails too, with a text of its own.
    CRasterImage empty;
    EXPECT_TRUE(Encode(empty, RASTER_FORMAT_WBMP).empty());
    EXPECT_STREQ(empty.GetLastError(), "null image!!!");
}

TEST(WbmpRoundTrip, SizesAndPalettesReadBackWithTheSamePixels)
{
    struct Case {
        DWORD width, height;
        bool inverted;
    };
    // The cases cover a single pixel, widths that are not a multiple of 8, both palettes, and the
    // largest accepted size, 255x255.
    for (const Case& c : {Case{1, 1, false}, Case{13, 7, false}, Case{16, 3, true}, Case{200, 130, false},
                          Case{255, 255, true}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << (c.inverted ? " inverted" : ""));
        CRasterImage image = Pattern(c.width, c.height, c.inverted);
        const std::vector<unsigned char> file = Encode(image, RASTER_FORMAT_WBMP);
        ASSERT_FALSE(file.empty()) << image.GetLastError();
        CRasterImage again;
        ASSERT_TRUE(Decode(again, file, RASTER_FORMAT_WBMP)) << again.GetLastError();
        // The decoded image is 1-bit and typed as WBMP.
        EXPECT_EQ(again.GetBpp(), 1);
        EXPECT_EQ(again.GetType(), (DWORD)RASTER_FORMAT_WBMP);
        // Compared as shown colours, since an inverted palette need not come back with the same
        // indices.
        ExpectSame(Shown(again), Shown(image), "round trip");
    }
}

TEST(WbmpDecode, BrokenFilesFailWithAText)
{
    struct Case {
        const char* name;
        std::vector<unsigned char> file;
        const char* text;
    };
    // "three bytes" is shorter than the smallest header. In "size of five bytes", four
    // continuation bytes (high bit set) before 0x01 make a five-byte size, which is refused. In
    // "rows missing", width 9 needs 2 bytes a row, so 3 rows need 6 bytes but only 4 follow.
    const Case cases[] = {
        {"three bytes", {0, 0, 3}, "Not a WBMP"},
        {"type 1", {1, 0, 1, 1, 0}, "Unsupported WBMP type"},
        {"no width", {0, 0, 0, 2, 0, 0}, "Corrupted WBMP"},
        {"no height", {0, 0, 2, 0}, "Corrupted WBMP"},
        {"size of five bytes", {0, 0, 0x81, 0x81, 0x81, 0x81, 0x01, 1, 0}, "Corrupted WBMP"},
        {"size cut off", {0, 0, 0x81, 0x81}, "Corrupted WBMP"},
        {"rows missing", {0, 0, 9, 3, 0, 0, 0, 0}, "WBMP file is truncated"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRasterImage image;
        // A failed decode must leave no valid image and name its reason.
        EXPECT_FALSE(Decode(image, c.file, RASTER_FORMAT_WBMP));
        EXPECT_FALSE(image.IsValid());
        EXPECT_STREQ(image.GetLastError(), c.text);
    }
}

TEST(WbmpDecode, SingleByteSizesOfOlderFilesStillRead)
{
    // 200 x 2 with single-byte sizes: 25 bytes a row, the top row all white.
    std::vector<unsigned char> file = {0, 0, 200, 2};
    // The width 200 is stored as the single byte 200 rather than in the multibyte form, and the
    // decoder must still accept it.
    file.insert(file.end(), 25, 0xFF);
    file.insert(file.end(), 25, 0x00);
    CRasterImage image;
    ASSERT_TRUE(Decode(image, file, RASTER_FORMAT_WBMP)) << image.GetLastError();
    ASSERT_EQ(image.GetWidth(), 200u);
    ASSERT_EQ(image.GetHeight(), 2u);
    // The image's row 1 is the file's first row: pixel (199,1) is white and (0,0) is black.
    EXPECT_EQ(image.GetPixelGray(199, 1), 255);
    EXPECT_EQ(image.GetPixelGray(0, 0), 0);
}

TEST(WbmpPeers, NetpbmFilesDecodeToTheirPixels)
{
    if (!HavePeer("pbmtowbmp"))
        GTEST_SKIP() << "netpbm missing";
    testsupport::TempFolder folder("wbmppeer");
    const std::string dir = folder.Path() + "/";
    // 200 and 300 exceed 127, so pbmtowbmp writes them in more than one byte and the decoder has
    // to join those bytes.
    for (unsigned width : {1u, 13u, 200u, 300u}) {
        SCOPED_TRACE(width);
        const Picture source = PeerPattern(width, width == 300 ? 140 : 9);
        WritePbm(dir + "in.pbm", source);
        // Runs inside the temporary folder so the file names stay relative; a non-zero exit fails
        // the test.
        ASSERT_TRUE(RunPeer("cd '" + dir + "' && pbmtowbmp in.pbm > out.wbmp"));
        CRasterImage image;
        ASSERT_TRUE(Decode(image, ReadFile(dir + "out.wbmp"), RASTER_FORMAT_WBMP)) << image.GetLastError();
        ExpectSame(Shown(image), source, "pbmtowbmp");
    }
}

TEST(WbmpPeers, OurFilesReadBackInThePeersWithTheSamePixels)
{
    if (!HavePeer("wbmptopbm") || !HavePeer(kConvert))
        GTEST_SKIP() << "netpbm or ImageMagick missing";
    testsupport::TempFolder folder("wbmpwrite");
    const std::string dir = folder.Path() + "/";
    struct Case {
        DWORD width, height;
        bool inverted;
    };
    for (const Case& c : {Case{13, 7, false}, Case{16, 5, true}, Case{200, 150, false}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << (c.inverted ? " inverted" : ""));
        CRasterImage image = Pattern(c.width, c.height, c.inverted);
        // Saved to a file that both peers read; the expected picture is what our image shows.
        ASSERT_TRUE(image.Save((dir + "ours.wbmp").c_str(), RASTER_FORMAT_WBMP)) << image.GetLastError();
        const Picture expected = Shown(image);
        Picture netpbm, magick;
        ASSERT_TRUE(RunPeer("cd '" + dir + "' && wbmptopbm ours.wbmp > netpbm.pbm"));
        ASSERT_TRUE(ReadPnm(dir + "netpbm.pbm", netpbm));
        ExpectSame(netpbm, expected, "wbmptopbm");
        // -depth 8 makes convert write one byte per sample, the only PPM form ReadPnm accepts.
        ASSERT_TRUE(RunPeer("cd '" + dir + "' && " + kConvert + " wbmp:ours.wbmp -depth 8 ppm:magick.ppm"));
        ASSERT_TRUE(ReadPnm(dir + "magick.ppm", magick));
        ExpectSame(magick, expected, "convert");
    }
}

} // namespace
