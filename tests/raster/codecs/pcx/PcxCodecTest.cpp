// The PCX codec: our files read back in ourselves and in the peers (netpbm,
// ImageMagick) with the same pixels; the peers' files at every layout decode
// to the pixels they were made from; hand-made files pin the layouts and the
// refusals of hostile input.
#include "raster/image/RasterImage.h"
#include "tests/raster/codecs/pcx/PcxTestSupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace pcxtest;

namespace {

// The full path is both checked with HavePeer and spliced into the shell commands, so the peer
// tests skip, rather than fail, on a machine without it.
const char* const kConvert = "/usr/bin/convert";

// An image whose pixels use the whole palette (or many colours), with an
// alpha ramp when asked; 1-bit images get the palette white, black when
// `inverted`.
CRasterImage Pattern(DWORD bits, DWORD width, DWORD height, bool withAlpha = false, bool inverted = false)
{
    CRasterImage image(width, height, bits, 0);
    // Only 4- and 8-bit images get the standard palette; 1-bit images get the two entries set
    // below, and 24-bit images use none.
    if (bits == 4 || bits == 8)
        image.SetStdPalette();
    // The default palette is 0 black and 1 white; `inverted` swaps them to 0 white and 1 black, so
    // both orders reach the encoder.
    if (bits == 1) {
        image.SetPaletteColor(0, inverted ? 255 : 0, inverted ? 255 : 0, inverted ? 255 : 0);
        image.SetPaletteColor(1, inverted ? 0 : 255, inverted ? 0 : 255, inverted ? 0 : 255);
    }
    if (withAlpha)
        image.AlphaCreate();
    // Palette images take index (x / 2 + 3 * y) modulo the palette size, e.g. 4 bits at (5, 2)
    // gives (2 + 6) % 16 = 8. True colour fills blue, green and red in RGBQUAD order, each
    // wrapping through the BYTE cast: blue at x = 40 is 280, stored as 24.
    for (long y = 0; y < (long)height; ++y)
        for (long x = 0; x < (long)width; ++x) {
            if (bits == 24)
                image.SetPixelColor(x, y, RGBQUAD{(BYTE)(x * 7), (BYTE)(y * 11 + x / 9), (BYTE)(x * y), 0});
            else
                image.SetPixelIndex(x, y, (BYTE)((x / 2 + 3 * y) % (1 << bits)));
            // Alpha is x * 40 + y, also wrapped to a byte, so it differs along both axes; at the
            // widest alpha case (width 5) it stays below 256.
            if (withAlpha)
                image.AlphaSet(x, y, (BYTE)(x * 40 + y));
        }
    return image;
}

// One round-trip case: depth, width (height is fixed at 6 by the callers), and the `withAlpha` and
// `inverted` flags passed on to Pattern.
struct Depth {
    DWORD bits;
    DWORD width;
    bool alpha;
    bool inverted;
};

// The widths mix a single pixel, a part-filled last byte (1 bit, 13 wide), whole bytes (16), odd
// byte counts (8 bits, 7 wide) and long lines (130 and 70).
const Depth kDepths[] = {{1, 1, false, false},  {1, 13, false, false}, {1, 16, false, true}, {4, 5, false, false},
                         {4, 16, false, false}, {8, 7, false, false},  {8, 130, false, false}, {24, 9, false, false},
                         {24, 70, false, false}, {24, 5, true, false}};

// Builds the trace label, e.g. {1, 16, false, true} becomes "1bit_w16_inverted" and {24, 5, true,
// false} becomes "24bit_w5_alpha".
std::string Name(const Depth& d)
{
    return std::to_string(d.bits) + "bit_w" + std::to_string(d.width) + (d.alpha ? "_alpha" : "")
           + (d.inverted ? "_inverted" : "");
}

// The loops run over the expected image's size, and ASSERT_EQ stops at the first mismatch,
// reporting its x,y.
void ExpectSameAlpha(const CRasterImage& actual, const CRasterImage& expected)
{
    ASSERT_TRUE(actual.AlphaIsValid());
    for (long y = 0; y < (long)expected.GetHeight(); ++y)
        for (long x = 0; x < (long)expected.GetWidth(); ++x)
            ASSERT_EQ(actual.AlphaGet(x, y), expected.AlphaGet(x, y)) << x << "," << y;
}

// Each case is encoded to memory, decoded back, and compared for depth, resolution, presence of
// alpha, the shown pixels and, where present, every alpha value.
TEST(PcxRoundTrip, EveryDepthReadsBackWithTheSamePixels)
{
    for (const Depth& d : kDepths) {
        SCOPED_TRACE(Name(d));
        CRasterImage image = Pattern(d.bits, d.width, 6, d.alpha, d.inverted);
        // Different DPI on the two axes, so a swap of x and y in the header would fail the check
        // below.
        image.SetXDPI(300);
        image.SetYDPI(150);
        const std::vector<unsigned char> file = Encode(image, RASTER_FORMAT_PCX);
        // A PCX header alone is 128 bytes, so a file no larger means the encoder wrote no pixel
        // data; its error text is printed.
        ASSERT_GT(file.size(), 128u) << image.GetLastError();
        CRasterImage again;
        ASSERT_TRUE(Decode(again, file, RASTER_FORMAT_PCX)) << again.GetLastError();
        EXPECT_EQ(again.GetBpp(), d.bits);
        EXPECT_EQ(again.GetXDPI(), 300);
        EXPECT_EQ(again.GetYDPI(), 150);
        EXPECT_EQ(again.AlphaIsValid(), d.alpha);
        ExpectSame(Shown(again), Shown(image), Name(d));
        if (d.alpha)
            ExpectSameAlpha(again, image);
    }
}

// The layouts the peers write, with the option that makes each, and what the
// header must say so that the case tests what it means to.
struct PeerLayout {
    const char* name;
    int colours;            // distinct colours in the source picture
    const char* command;    // makes out.pcx from in.ppm
    // Expected value of header byte 3 in the peer's file.
    int bitsPerPixel;
    // Expected value of header byte 65 in the peer's file.
    int planes;
    bool exact = true;      // false: the peer chose its own colours, so its own reading is the reference
};

// Each row's bitsPerPixel and planes are asserted against the peer's header, so a peer that picks
// another layout for this many colours fails the row instead of silently testing a different
// layout.
const PeerLayout kPeerLayouts[] = {
    {"netpbm 1 plane of 1 bit", 2, "ppmtopcx in.ppm > out.pcx", 1, 1},
    {"netpbm 2 planes of 1 bit", 4, "ppmtopcx in.ppm > out.pcx", 1, 2},
    {"netpbm 3 planes of 1 bit", 8, "ppmtopcx in.ppm > out.pcx", 1, 3},
    {"netpbm 4 planes of 1 bit", 16, "ppmtopcx in.ppm > out.pcx", 1, 4},
    {"netpbm packed 2 bits", 4, "ppmtopcx -packed in.ppm > out.pcx", 2, 1},
    {"netpbm packed 4 bits", 16, "ppmtopcx -packed in.ppm > out.pcx", 4, 1},
    {"netpbm 8 bits", 200, "ppmtopcx in.ppm > out.pcx", 8, 1},
    {"netpbm 8 bits of few colours", 5, "ppmtopcx -8bit in.ppm > out.pcx", 8, 1},
    {"netpbm 24 bits", 500, "ppmtopcx in.ppm > out.pcx", 8, 3},
    {"netpbm 24 bits of few colours", 3, "ppmtopcx -24bit in.ppm > out.pcx", 8, 3},
    {"ImageMagick true colour", 500, "/usr/bin/convert in.ppm -type truecolor out.pcx", 8, 3},
    {"ImageMagick palette", 200, "/usr/bin/convert in.ppm -type palette out.pcx", 8, 1, false},
    {"ImageMagick palette of few colours", 5, "/usr/bin/convert in.ppm -type palette out.pcx", 8, 1},
};

// `colours` distinct colours over a 37 x 11 picture (black and white for 2).
Picture SourcePicture(int colours)
{
    // 37 x 11 is 407 pixels, so for 500 colours every pixel gets its own index.
    Picture picture(37, 11);
    for (unsigned y = 0; y < picture.height; ++y)
        for (unsigned x = 0; x < picture.width; ++x) {
            // Indices run along each row and continue onto the next, e.g. 5 colours at (3, 1)
            // gives (3 + 37) % 5 = 0.
            const int i = (int)((x + 37 * y) % (unsigned)colours);
            // With 2 colours, index 1 is white and 0 is black; otherwise red is i * 37 wrapped to
            // a byte, green (i >> 8) * 90 + i % 5, blue i % 7 * 40. For i = 9 that is (77, 4, 80).
            if (colours == 2)
                picture.Set(x, y, i ? 255 : 0, i ? 255 : 0, i ? 255 : 0);
            else
                picture.Set(x, y, (unsigned char)(i * 37), (unsigned char)((i >> 8) * 90 + i % 5),
                            (unsigned char)(i % 7 * 40));
        }
    return picture;
}

TEST(PcxPeers, FilesOfEveryLayoutDecodeToTheirPixels)
{
    // Both peers are needed, since rows use ppmtopcx and convert, and an inexact row also reads
    // back with convert.
    if (!HavePeer("ppmtopcx") || !HavePeer(kConvert))
        GTEST_SKIP() << "netpbm or ImageMagick missing";
    testsupport::TempFolder folder("pcxpeer");
    const std::string dir = folder.Path() + "/";
    for (const PeerLayout& layout : kPeerLayouts) {
        SCOPED_TRACE(layout.name);
        const Picture source = SourcePicture(layout.colours);
        WritePpm(dir + "in.ppm", source);
        // Each command runs inside the temporary folder, which is quoted so a path with spaces
        // still works; every row overwrites in.ppm and out.pcx.
        ASSERT_TRUE(RunPeer("cd '" + dir + "' && " + layout.command));
        const std::vector<unsigned char> file = ReadFile(dir + "out.pcx");
        ASSERT_GT(file.size(), 128u);
        ASSERT_EQ(file[3], layout.bitsPerPixel);
        ASSERT_EQ(file[65], layout.planes);
        Picture expected = source;
        // For a palette the peer chose itself, convert's own reading of out.pcx replaces the
        // source as the expected picture.
        if (!layout.exact) {
            ASSERT_TRUE(RunPeer("cd '" + dir + "' && " + kConvert + " out.pcx -depth 8 peer.ppm"));
            ASSERT_TRUE(ReadPnm(dir + "peer.ppm", expected));
        }
        CRasterImage image;
        ASSERT_TRUE(Decode(image, file, RASTER_FORMAT_PCX)) << image.GetLastError();
        ExpectSame(Shown(image), expected, layout.name);
    }
}

// Each pixel's alpha comes from its column, i / 8 (i is the column in ImageMagick's -fx), so the 7
// columns carry different alpha values.
TEST(PcxPeers, ImageMagickAlphaPlaneBecomesTheAlphaChannel)
{
    if (!HavePeer(kConvert))
        GTEST_SKIP() << "ImageMagick missing";
    testsupport::TempFolder folder("pcxalpha");
    const std::string dir = folder.Path() + "/";
    ASSERT_TRUE(RunPeer(std::string("cd '") + dir + "' && " + kConvert
                    + " -size 7x3 gradient:red-blue -alpha set -channel A -fx 'i/8' -type TrueColorAlpha out.pcx"));
    const std::vector<unsigned char> file = ReadFile(dir + "out.pcx");
    ASSERT_GT(file.size(), 128u);
    // A fourth plane in a true colour file is the alpha plane this test is about.
    ASSERT_EQ(file[65], 4);
    CRasterImage image;
    ASSERT_TRUE(Decode(image, file, RASTER_FORMAT_PCX)) << image.GetLastError();
    // The four planes decode to a 24-bit image with a separate alpha channel.
    EXPECT_EQ(image.GetBpp(), 24);
    ASSERT_TRUE(image.AlphaIsValid());
    // The peer's own reading of the alpha plane, top row first.
    ASSERT_TRUE(RunPeer("cd '" + dir + "' && " + kConvert + " out.pcx -alpha extract -depth 8 alpha.pgm"));
    Picture alpha;
    ASSERT_TRUE(ReadPnm(dir + "alpha.pgm", alpha));
    ASSERT_EQ(alpha.width, 7u);
    // The PGM lists the top row first while AlphaGet row 0 is the bottom, hence row 2 - y for a
    // 3-row image.
    for (unsigned y = 0; y < 3; ++y)
        for (unsigned x = 0; x < 7; ++x)
            EXPECT_EQ(image.AlphaGet((long)x, (long)(2 - y)), alpha.At(x, y)[0]) << x << "," << y;
}

// The same cases as the round trip are saved to disk and read by pcxtoppm and convert, each
// compared with what our own image shows.
TEST(PcxPeers, OurFilesReadBackInThePeersWithTheSamePixels)
{
    if (!HavePeer("pcxtoppm") || !HavePeer(kConvert))
        GTEST_SKIP() << "netpbm or ImageMagick missing";
    testsupport::TempFolder folder("pcxwrite");
    const std::string dir = folder.Path() + "/";
    for (const Depth& d : kDepths) {
        SCOPED_TRACE(Name(d));
        CRasterImage image = Pattern(d.bits, d.width, 6, d.alpha, d.inverted);
        // The file is rewritten for every case, so each peer reads only the current one.
        ASSERT_TRUE(image.Save((dir + "ours.pcx").c_str(), RASTER_FORMAT_PCX)) << image.GetLastError();
        const Picture expected = Shown(image);
        Picture netpbm, magick;
        // netpbm reads 3-plane true colour only; the alpha plane is ImageMagick's to read.
        if (!d.alpha) {
            ASSERT_TRUE(RunPeer("cd '" + dir + "' && pcxtoppm ours.pcx > netpbm.ppm"));
            ASSERT_TRUE(ReadPnm(dir + "netpbm.ppm", netpbm));
            ExpectSame(netpbm, expected, "pcxtoppm " + Name(d));
        }
        // ImageMagick reads every single-plane 1-bit file with 1 as black, whatever
        // its header's colours say, where netpbm and the format's custom read 1 as white.
        if (d.bits == 1)
            continue;
        // -alpha off drops any alpha plane, so only colour is compared; the alpha cases' colour
        // still has to match.
        ASSERT_TRUE(RunPeer("cd '" + dir + "' && " + kConvert + " ours.pcx -alpha off -depth 8 magick.ppm"));
        ASSERT_TRUE(ReadPnm(dir + "magick.ppm", magick));
        ExpectSame(magick, expected, "convert " + Name(d));
    }
}

// A file of the given header fields and body; the colour map and the rest of
// the header as `colourMap` leaves them.
std::vector<unsigned char> MakePcx(int bitsPerPixel, int planes, int width, int height, int bytesPerLine,
                                   const std::vector<unsigned char>& body,
                                   const std::vector<unsigned char>& colourMap = {})
{
    // Header bytes: 0 is the marker 10, 1 the version, 2 the encoding (1 is run length); 4 to 7 (x
    // min, y min) stay 0 and 8 to 11 hold x max and y max as width - 1 and height - 1, low byte
    // first. 12 and 14 are the low bytes of the horizontal and vertical DPI, 16 to 63 hold 16 RGB
    // triples, 65 the plane count, and 66 to 67 the bytes per plane line.
    std::vector<unsigned char> file(128, 0);
    file[0] = 10;
    file[1] = 5;
    file[2] = 1;
    file[3] = (unsigned char)bitsPerPixel;
    file[8] = (unsigned char)(width - 1);
    file[9] = (unsigned char)((width - 1) >> 8);
    file[10] = (unsigned char)(height - 1);
    file[11] = (unsigned char)((height - 1) >> 8);
    file[12] = 72;
    file[14] = 96;
    // Only the first 48 bytes fit; shorter maps leave the rest zero.
    for (size_t i = 0; i < colourMap.size() && i < 48; ++i)
        file[16 + i] = colourMap[i];
    file[65] = (unsigned char)planes;
    file[66] = (unsigned char)bytesPerLine;
    file[67] = (unsigned char)(bytesPerLine >> 8);
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

// Appends the trailing 256-colour palette: marker byte 12, then 256 grey triples, 769 bytes in
// all.
std::vector<unsigned char> WithGreyPalette(std::vector<unsigned char> file)
{
    file.push_back(12);
    for (int i = 0; i < 256; ++i)
        file.insert(file.end(), {(unsigned char)i, (unsigned char)i, (unsigned char)i});
    return file;
}

// Row 0 holds literal bytes below 0xC0; row 1 holds runs 0xC3, n (three copies of n), each
// followed by a literal padding byte. The padding bytes are nonzero, so they would show if read as
// pixels.
TEST(PcxDecode, ThreePlanesOfOddWidthSkipTheirPadding)
{
    // Width 3, 4 bytes per plane line: the fourth byte of each plane is not shown.
    const std::vector<unsigned char> body = {10, 20, 30, 0xAA, 40, 50, 60, 0xBB, 70, 80, 90, 0x55,
                                             0xC3, 1, 0xAA, 0xC3, 2, 0xBB, 0xC3, 3, 0x55};
    CRasterImage image;
    ASSERT_TRUE(Decode(image, MakePcx(8, 3, 3, 2, 4, body), RASTER_FORMAT_PCX)) << image.GetLastError();
    ASSERT_EQ(image.GetBpp(), 24);
    EXPECT_EQ(image.GetType(), 0u);
    // Taken from header bytes 12 and 14.
    EXPECT_EQ(image.GetXDPI(), 72);
    EXPECT_EQ(image.GetYDPI(), 96);
    const Picture shown = Shown(image);
    const unsigned char expected[2][3][3] = {{{10, 40, 70}, {20, 50, 80}, {30, 60, 90}},
                                             {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}}};
    for (unsigned y = 0; y < 2; ++y)
        for (unsigned x = 0; x < 3; ++x)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(shown.At(x, y)[c], expected[y][x][c]) << x << "," << y << "," << c;
}

// 0xC0, 0x77 is a run of zero copies and must add nothing; 0xC1 then carries the plane byte as a
// single copy, since that byte may be 0xC0 or above. With 2 bytes per line, the final 0 is
// padding.
TEST(PcxDecode, CountZeroStoresNothingAndPlanesKeepTheHeaderColours)
{
    // 4 planes of 1 bit, 8 pixels: plane p holds bit p of index x * 2 % 16.
    std::vector<unsigned char> colourMap;
    for (int i = 0; i < 16; ++i)
        colourMap.insert(colourMap.end(), {(unsigned char)(i * 16), (unsigned char)(255 - i), (unsigned char)(i * 5)});
    std::vector<unsigned char> body;
    for (int p = 0; p < 4; ++p) {
        unsigned char bits = 0;
        for (int x = 0; x < 8; ++x)
            if (((x * 2) % 16) & (1 << p))
                bits |= (unsigned char)(0x80 >> x);
        body.insert(body.end(), {0xC0, 0x77, 0xC1, bits, 0}); // a count of 0, then the byte, then padding
    }
    CRasterImage image;
    ASSERT_TRUE(Decode(image, MakePcx(1, 4, 8, 1, 2, body, colourMap), RASTER_FORMAT_PCX)) << image.GetLastError();
    // Four planes of 1 bit are combined into one 4-bit index per pixel.
    ASSERT_EQ(image.GetBpp(), 4);
    for (long x = 0; x < 8; ++x) {
        // E.g. x = 5 gives index 10, whose map entry is (160, 245, 50).
        EXPECT_EQ(image.GetPixelIndex(x, 0), (x * 2) % 16);
        const RGBQUAD c = image.GetPixelColor(x, 0, false);
        EXPECT_EQ(c.rgbRed, (x * 2 % 16) * 16);
        EXPECT_EQ(c.rgbGreen, 255 - x * 2 % 16);
    }
}

TEST(PcxDecode, TwoAndThreePlanesOfOneBitKeepTheirColours)
{
    // Eight entries: black, red, green, blue, then four arbitrary ones, so indices 4 to 7 are told
    // apart only by the third plane.
    const std::vector<unsigned char> colourMap = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255,
                                                  9, 9, 9, 200, 100, 0, 1, 2, 3, 4, 5, 6};
    for (int planes : {2, 3}) {
        SCOPED_TRACE(planes);
        // Four pixels with the indices 0 .. 3 (two planes) or 4 .. 7 (three planes).
        std::vector<unsigned char> body = {0x50, 0, 0x30, 0};
        // Plane 0 is 0x50 (bits for pixels 1 and 3), plane 1 is 0x30 (pixels 2 and 3); a third
        // plane of 0xF0, written as a one-byte run because it is 0xC0 or above, adds 4 to every
        // pixel.
        if (planes == 3)
            body.insert(body.end(), {0xC1, 0xF0, 0});
        CRasterImage image;
        ASSERT_TRUE(Decode(image, MakePcx(1, planes, 4, 1, 2, body, colourMap), RASTER_FORMAT_PCX))
            << image.GetLastError();
        for (long x = 0; x < 4; ++x) {
            const int index = (planes == 3 ? 4 : 0) + (int)x;
            EXPECT_EQ(image.GetPixelIndex(x, 0), index);
            const RGBQUAD c = image.GetPixelColor(x, 0, false);
            EXPECT_EQ(c.rgbRed, colourMap[3 * index]);
            EXPECT_EQ(c.rgbGreen, colourMap[3 * index + 1]);
            EXPECT_EQ(c.rgbBlue, colourMap[3 * index + 2]);
        }
    }
}

TEST(PcxDecode, HostileFilesFailWithAText)
{
    struct Case {
        const char* name;
        std::vector<unsigned char> file;
        const char* text;
    };
    // Each damaged copy starts from a valid 2 x 2 8-bit file and changes one byte: the marker, the
    // encoding, or x min moved past x max (5 > 1).
    std::vector<unsigned char> notPcx = MakePcx(8, 1, 2, 2, 2, {1, 2, 3, 4});
    notPcx[0] = 11;
    std::vector<unsigned char> notRle = MakePcx(8, 1, 2, 2, 2, {1, 2, 3, 4});
    notRle[2] = 0;
    std::vector<unsigned char> backwards = MakePcx(8, 1, 2, 2, 2, {1, 2, 3, 4});
    backwards[4] = 5; // x min past x max
    // Byte 132 is the palette marker, right after the 128-byte header and 4 body bytes.
    std::vector<unsigned char> badSignature = WithGreyPalette(MakePcx(8, 1, 2, 2, 2, {1, 2, 3, 4}));
    badSignature[132] = 13;
    // Drops the last palette byte, leaving 767.
    std::vector<unsigned char> shortPalette = WithGreyPalette(MakePcx(8, 1, 2, 2, 2, {1, 2, 3, 4}));
    shortPalette.pop_back();
    // Every error text is pinned exactly. The truncated case needs 3 planes x 4 bytes x 4 rows =
    // 48 bytes but has 20; the huge case's two runs of 63 give 126 bytes; in "run past the end" a
    // run of 3 starts after 2 of the 4 pixel bytes. An 8-bit file with no trailing palette fails
    // on its signature.
    const Case cases[] = {
        {"short header", std::vector<unsigned char>(100, 10), "Can't read PCX image"},
        {"not PCX", notPcx, "Error: Not a PCX file"},
        {"not run-length", notRle, "PCX file has unknown encoding scheme"},
        {"five planes", MakePcx(1, 5, 8, 1, 2, std::vector<unsigned char>(10, 0)),
         "Can't handle image with more than 4 planes"},
        {"two planes of 8 bits", MakePcx(8, 2, 2, 1, 2, {1, 2, 3, 4}), "Can't handle more than 1 bit per pixel"},
        {"3 bits per pixel", MakePcx(3, 1, 2, 1, 2, {1, 2}), "PCX file has unknown pixel layout"},
        {"no planes", MakePcx(8, 0, 2, 1, 2, {}), "PCX file has unknown pixel layout"},
        {"no pixels", backwards, "PCX image has no pixels"},
        {"bytes per line below the width (8 bits)", MakePcx(8, 1, 20, 1, 10, std::vector<unsigned char>(10, 1)),
         "PCX bytes per line too small for the width"},
        {"bytes per line below the width (planes)", MakePcx(1, 4, 17, 1, 2, std::vector<unsigned char>(8, 1)),
         "PCX bytes per line too small for the width"},
        {"truncated image", MakePcx(8, 3, 4, 4, 4, std::vector<unsigned char>(20, 1)), "corrupted PCX"},
        {"run without its byte", MakePcx(8, 1, 2, 2, 2, {1, 2, 3, 0xC1}), "corrupted PCX"},
        {"huge sizes, few bytes", MakePcx(8, 1, 65535, 65535, 65535, {0xFF, 1, 0xFF, 1}), "corrupted PCX"},
        {"run past the end", MakePcx(8, 1, 2, 2, 2, {1, 2, 0xC3, 7, 0, 0, 0, 0}), "repeat count spans end of image"},
        {"bad colour map signature", badSignature, "bad color map signature"},
        {"no colour map", MakePcx(8, 1, 2, 2, 2, {1, 2, 3, 4}), "bad color map signature"},
        {"short colour map", shortPalette, "corrupted PCX"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRasterImage image;
        EXPECT_FALSE(Decode(image, c.file, RASTER_FORMAT_PCX));
        // A failed decode must also leave the image invalid.
        EXPECT_FALSE(image.IsValid());
        EXPECT_STREQ(image.GetLastError(), c.text);
    }
}

TEST(PcxDecode, EscapeCancels)
{
    CRasterImage image;
    // Set before decoding a file that is otherwise valid, so the failure can only come from the
    // escape.
    image.SetEscape(1);
    EXPECT_FALSE(Decode(image, WithGreyPalette(MakePcx(8, 1, 2, 2, 2, {1, 2, 3, 4})), RASTER_FORMAT_PCX));
    EXPECT_STREQ(image.GetLastError(), "Cancelled");
}

TEST(PcxEncode, LongRunsSplitAndOddLinesArePadded)
{
    // 130 equal bytes: a run holds at most 63 (0xFF is 0xC0 | 63), so 63 + 63 + 4 gives 0xFF, 7,
    // 0xFF, 7, 0xC4, 7.
    CRasterImage image(130, 1, 8, 0);
    image.SetGrayPalette();
    for (long x = 0; x < 130; ++x)
        image.SetPixelIndex(x, 0, 7);
    std::vector<unsigned char> file = Encode(image, RASTER_FORMAT_PCX);
    // Header, the six run bytes, the palette marker and 256 triples.
    ASSERT_EQ(file.size(), 128u + 6 + 1 + 768);
    EXPECT_EQ(file[1], 5);
    EXPECT_EQ(file[3], 8);
    EXPECT_EQ(file[65], 1);
    EXPECT_EQ(file[66] | (file[67] << 8), 130);
    EXPECT_EQ(file[8] | (file[9] << 8), 129);
    // Bytes 68 to 69 are 0 here, while the alpha file below sets byte 68 to 1.
    EXPECT_EQ(file[68] | (file[69] << 8), 0);
    EXPECT_EQ(std::vector<unsigned char>(file.begin() + 128, file.begin() + 134),
              (std::vector<unsigned char>{0xFF, 7, 0xFF, 7, 0xC4, 7}));
    EXPECT_EQ(file[134], 12);
    // Red of palette entry 200, which the grey palette sets to 200.
    EXPECT_EQ(file[134 + 1 + 3 * 200], 200);

    // Three pixels: a run of a byte that needs a count, one plain byte, the padding byte.
    CRasterImage odd(3, 1, 8, 0);
    // 0xC5 is 0xC0 or above, so even a lone copy needs a run: two become 0xC2, 0xC5; then comes
    // literal 1 and a padding 0, since 3 bytes per line round up to 4.
    odd.SetPixelIndex(0, 0, 0xC5);
    odd.SetPixelIndex(1, 0, 0xC5);
    odd.SetPixelIndex(2, 0, 1);
    file = Encode(odd, RASTER_FORMAT_PCX);
    ASSERT_GT(file.size(), 133u);
    EXPECT_EQ(file[66], 4);
    EXPECT_EQ(std::vector<unsigned char>(file.begin() + 128, file.begin() + 132),
              (std::vector<unsigned char>{0xC2, 0xC5, 1, 0}));
}

TEST(PcxEncode, PlanesAndPaletteOfEachKind)
{
    // A white, black 1-bit image is written inverted: its white shows as the file's 1.
    CRasterImage oneBit = Pattern(1, 8, 1, false, true);
    // Index 0 is white in the inverted palette, so every written bit is 1: one run byte 0xFF, then
    // a padding 0, since the line is rounded to 2 bytes.
    for (long x = 0; x < 8; ++x)
        oneBit.SetPixelIndex(x, 0, 0);
    std::vector<unsigned char> file = Encode(oneBit, RASTER_FORMAT_PCX);
    ASSERT_EQ(file.size(), 128u + 3);
    EXPECT_EQ(file[3], 1);
    EXPECT_EQ(file[65], 1);
    EXPECT_EQ(file[66], 2);
    // The header map gets black then white, whatever the image's own order.
    EXPECT_EQ(std::vector<unsigned char>(file.begin() + 16, file.begin() + 22),
              (std::vector<unsigned char>{0, 0, 0, 255, 255, 255}));
    EXPECT_EQ(std::vector<unsigned char>(file.begin() + 128, file.end()), (std::vector<unsigned char>{0xC1, 0xFF, 0}));

    // 16 colours are written as 4 planes of 1 bit, with the palette in the header map; entry 9
    // starts at 16 + 3 * 9.
    CRasterImage sixteen = Pattern(4, 3, 2);
    file = Encode(sixteen, RASTER_FORMAT_PCX);
    ASSERT_GT(file.size(), 128u);
    EXPECT_EQ(file[65], 4);
    const RGBQUAD c = sixteen.GetPaletteColor(9);
    EXPECT_EQ(file[16 + 27], c.rgbRed);
    EXPECT_EQ(file[16 + 28], c.rgbGreen);
    EXPECT_EQ(file[16 + 29], c.rgbBlue);

    // True colour with alpha gets a fourth plane and byte 68 set to 1; without alpha it gets 3
    // planes.
    CRasterImage rgba = Pattern(24, 4, 2, true);
    file = Encode(rgba, RASTER_FORMAT_PCX);
    ASSERT_GT(file.size(), 128u);
    EXPECT_EQ(file[65], 4);
    EXPECT_EQ(file[68], 1);
    CRasterImage rgb = Pattern(24, 4, 2);
    file = Encode(rgb, RASTER_FORMAT_PCX);
    ASSERT_GT(file.size(), 128u);
    EXPECT_EQ(file[65], 3);
}

TEST(PcxEncode, RefusesWhatItCannotWrite)
{
    CRasterImage empty;
    // An image with no pixels yields no bytes at all.
    EXPECT_TRUE(Encode(empty, RASTER_FORMAT_PCX).empty());
    EXPECT_STREQ(empty.GetLastError(), "null image!!!");
    // x max is a 2-byte header field, and 70000 - 1 does not fit in it.
    CRasterImage wide(70000, 1, 1, 0);
    ASSERT_TRUE(wide.IsValid());
    EXPECT_TRUE(Encode(wide, RASTER_FORMAT_PCX).empty());
    EXPECT_STREQ(wide.GetLastError(), "Image size out of range for PCX");
}

TEST(PcxDetect, APcxFileIsFoundByContent)
{
    CRasterImage image = Pattern(8, 11, 4);
    const std::vector<unsigned char> file = Encode(image, RASTER_FORMAT_PCX);
    CRasterImage found;
    // The unknown format makes the decoder find PCX from the bytes alone.
    ASSERT_TRUE(Decode(found, file, RASTER_FORMAT_UNKNOWN)) << found.GetLastError();
    ExpectSame(Shown(found), Shown(image), "detected");
}

} // namespace
