// The JPEG codec against libjpeg-turbo's own programs: files cjpeg writes
// decode to exactly what djpeg gives with the same options; files we write
// open in djpeg and ImageMagick with the right size and colours; hostile
// input fails with a text.
#include "raster/codecs/RasterImageJPG.h"
#include "raster/stream/RasterStream.h"
#include "tests/raster/codecs/jpeg/JpegTestSupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace jpegtest;

namespace {

// Every pixel of the image against a netpbm picture (top row first).
void ExpectSamePixels(const CRasterImage& image, const Pnm& peer, const std::string& what)
{
    // These ASSERTs return from this helper only; the test that called it continues.
    ASSERT_TRUE(peer.valid) << what;
    ASSERT_EQ(image.GetWidth(), peer.width) << what;
    ASSERT_EQ(image.GetHeight(), peer.height) << what;
    int wrong = 0;
    for (unsigned y = 0; y < peer.height; ++y)
        for (unsigned x = 0; x < peer.width; ++x) {
            const RGBQUAD c = image.GetPixelColor((long)x, (long)(peer.height - 1 - y), false);
            const BYTE* p = peer.Pixel(x, y);
            // A one-channel peer sample stands for red, green and blue alike, so grey images
            // compare against djpeg's PGM output.
            const BYTE r = p[0], g = peer.channels == 3 ? p[1] : p[0], b = peer.channels == 3 ? p[2] : p[0];
            if ((c.rgbRed != r || c.rgbGreen != g || c.rgbBlue != b) && ++wrong <= 3)
                ADD_FAILURE() << what << ": pixel " << x << "," << y << " is " << (int)c.rgbRed << ","
                              << (int)c.rgbGreen << "," << (int)c.rgbBlue << ", djpeg gives " << (int)r << ","
                              << (int)g << "," << (int)b;
        }
    EXPECT_EQ(wrong, 0) << what;
}

// Returns false when the file cannot be opened. Otherwise the codec reads from the open FILE*,
// which is closed whatever the result.
bool DecodeFile(CRasterImageJPG& image, const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    const bool ok = image.Decode(f);
    std::fclose(f);
    return ok;
}

// Returns an empty vector when encoding fails. On success the bytes are copied out and the
// encoder's buffer is released with std::free.
std::vector<BYTE> EncodeToMemory(CRasterImage& image)
{
    BYTE* buffer = nullptr;
    long size = 0;
    if (!image.Encode(buffer, size, RASTER_FORMAT_JPG))
        return {};
    std::vector<BYTE> bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

// Each test gets a fresh temporary folder holding the two source pictures. The whole fixture skips
// when cjpeg or djpeg is absent.
class JpegPeer : public testing::Test {
protected:
    void SetUp() override
    {
        if (!HavePeer("cjpeg") || !HavePeer("djpeg"))
            GTEST_SKIP() << "cjpeg/djpeg not installed";
        // Neither 61x37 nor 45x29 is a multiple of 8 or 16, so partial blocks at the right and
        // bottom edges are exercised.
        Pattern(61, 37, 3).Write(Path("colour.ppm"));
        Pattern(45, 29, 1).Write(Path("grey.pgm"));
    }
    std::string Path(const char* name) const { return folder.Path() + "/" + name; }
    // cjpeg with `options` on `source`, into `name`.
    std::string Compress(const std::string& options, const char* source, const char* name)
    {
        const std::string out = Path(name);
        EXPECT_TRUE(jpegtest::Run("cjpeg " + options + " -outfile '" + out + "' '" + Path(source) + "'")) << options;
        return out;
    }
    Pnm Djpeg(const std::string& options, const std::string& jpeg)
    {
        const std::string out = Path("peer.pnm");
        // Removes the previous output first, so a failing djpeg cannot leave an earlier case's
        // picture to be compared.
        std::remove(out.c_str());
        EXPECT_TRUE(jpegtest::Run("djpeg " + options + " -pnm -outfile '" + out + "' '" + jpeg + "'")) << options;
        return Pnm::Read(out);
    }

    // Initialised at its declaration, so the folder exists before SetUp writes the sources into
    // it.
    testsupport::TempFolder folder{"jpegpeer"};
};

TEST_F(JpegPeer, FilesOfEveryQualityAndSamplingDecodeExactlyAsDjpeg)
{
    // The options cover quality, chroma subsampling, Huffman optimisation, progressive scans,
    // restart intervals and grayscale output. Each overwrites the same c.jpg.
    const char* options[] = {"-quality 95 -sample 1x1", "-quality 75 -sample 2x1", "-quality 50 -sample 2x2",
                             "-quality 20 -sample 2x2 -optimize", "-quality 85 -progressive",
                             "-quality 80 -restart 1 -sample 2x2", "-quality 70 -grayscale"};
    for (const char* option : options) {
        SCOPED_TRACE(option);
        const std::string jpeg = Compress(option, "colour.ppm", "c.jpg");
        CRasterImageJPG image;
        ASSERT_TRUE(DecodeFile(image, jpeg)) << image.GetLastError();
        // With -grayscale, cjpeg writes one component, which must come back as 8-bit grey. Every
        // other option keeps 24 bits.
        const bool grey = std::strstr(option, "grayscale") != nullptr;
        EXPECT_EQ(image.GetBpp(), grey ? 8 : 24);
        EXPECT_EQ(image.IsGrayScale(), grey);
        // djpeg with its default options is the reference, and no sample may differ. Any other
        // upsampling or transform choice in our decoder shows up here.
        ExpectSamePixels(image, Djpeg("", jpeg), option);
    }
    // A grey source file.
    const std::string jpeg = Compress("-quality 60", "grey.pgm", "g.jpg");
    CRasterImageJPG image;
    ASSERT_TRUE(DecodeFile(image, jpeg)) << image.GetLastError();
    EXPECT_EQ(image.GetBpp(), 8);
    // A grey source also decodes to a full 256-entry palette.
    EXPECT_EQ(image.GetNumColors(), 256u);
    EXPECT_TRUE(image.IsGrayScale());
    ExpectSamePixels(image, Djpeg("", jpeg), "grey source");
}

TEST_F(JpegPeer, DecoderOptionsMatchDjpegsOwn)
{
    // One 2x2-subsampled file serves all cases.
    const std::string jpeg = Compress("-quality 75 -sample 2x2", "colour.ppm", "c.jpg");
    // The option bits pair with the djpeg flags in each row. The colours value goes through
    // SetJpegQuality, and for bit 0x100 it is the most palette entries the test accepts.
    struct Case {
        DWORD option;
        BYTE scale;
        BYTE colours;
        const char* djpeg;
    } cases[] = {
        {0, 2, 90, "-scale 1/2"},
        {0, 4, 90, "-scale 1/4"},
        {0, 8, 90, "-scale 1/8"},
        {0, 3, 90, "-scale 1/2"}, // denominators fall to the steps 1, 2, 4, 8
        {0x800, 0, 90, "-nosmooth"},
        {0x80, 0, 90, "-grayscale"},
        {0x100, 0, 16, "-colors 16"},
        {0x100 | 0x400, 0, 32, "-colors 32 -onepass"},
        {0x100 | 0x200, 0, 64, "-colors 64 -dither none"},
        {0x100 | 0x80, 0, 8, "-colors 8 -grayscale"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.djpeg);
        CRasterImageJPG image;
        image.SetCodecOption(c.option);
        image.SetJpegScale(c.scale);
        image.SetJpegQuality(c.colours);
        image.ditherMethod = 0; // "-dither none"; used only with bit 0x200
        ASSERT_TRUE(DecodeFile(image, jpeg)) << image.GetLastError();
        ExpectSamePixels(image, Djpeg(c.djpeg, jpeg), c.djpeg);
        // Only the cases with bit 0x100 are checked for an 8-bit palette of 1 to colours entries.
        if (c.option & 0x100) {
            EXPECT_EQ(image.GetBpp(), 8);
            EXPECT_GT(image.GetNumColors(), 0u);
            EXPECT_LE(image.GetNumColors(), (DWORD)c.colours);
        }
    }
}

// After quantising to at most 16 colours, the header, palette and pixel rows must sit in one
// contiguous block that agrees with itself.
TEST_F(JpegPeer, QuantisedPictureKeepsOnePackedBitmap)
{
    const std::string jpeg = Compress("-quality 90", "colour.ppm", "c.jpg");
    CRasterImageJPG image;
    image.SetCodecOption(0x100);
    image.SetJpegQuality(16);
    ASSERT_TRUE(DecodeFile(image, jpeg)) << image.GetLastError();
    const DWORD colours = image.GetNumColors();
    ASSERT_GT(colours, 1u);
    ASSERT_LE(colours, 16u);
    // The pixels follow the palette the header announces, in the packed block too.
    const BYTE* dib = static_cast<const BYTE*>(image.GetDIB());
    // 40 is the size of BITMAPINFOHEADER, and each palette entry takes 4 bytes. With 16 colours,
    // the bits start 40+64 = 104 bytes into the block.
    EXPECT_EQ(image.GetBits(), dib + 40 + 4 * colours);
    BITMAPINFOHEADER stored;
    std::memcpy(&stored, dib, sizeof stored);
    // biClrUsed must equal the counted colours, not 0 or 256.
    EXPECT_EQ(stored.biClrUsed, colours);
    EXPECT_EQ(image.GetSize(), 40 + 4 * colours + image.GetEffWidth() * image.GetHeight());
    // What the BMP writer makes of it reads back as the same colours.
    BYTE* bmp = nullptr;
    long size = 0;
    // The cast reaches the base class's buffer overload. The Encode overloads declared in
    // CRasterImageJPG, which take a FILE* or a stream, would otherwise hide it.
    ASSERT_TRUE(static_cast<CRasterImage&>(image).Encode(bmp, size, RASTER_FORMAT_BMP)) << image.GetLastError();
    CRasterImage again(bmp, (DWORD)size, RASTER_FORMAT_BMP);
    std::free(bmp);
    ASSERT_TRUE(again.IsValid()) << again.GetLastError();
    for (long y = 0; y < (long)image.GetHeight(); ++y)
        for (long x = 0; x < (long)image.GetWidth(); ++x) {
            const RGBQUAD a = image.GetPixelColor(x, y, false), b = again.GetPixelColor(x, y, false);
            // The ASSERT stops the test at the first pixel whose colour changed in the BMP round
            // trip.
            ASSERT_TRUE(a.rgbRed == b.rgbRed && a.rgbGreen == b.rgbGreen && a.rgbBlue == b.rgbBlue) << x << "," << y;
        }
}

// Escape -1 asks for the size only. Decode succeeds and the image stays invalid, but the width and
// height are set.
TEST_F(JpegPeer, SizeOnlyAndScaledSizes)
{
    const std::string jpeg = Compress("-quality 75", "colour.ppm", "c.jpg");
    struct Case {
        BYTE scale;
        DWORD width, height;
    } cases[] = {{0, 61, 37}, {1, 61, 37}, {2, 31, 19}, {4, 16, 10}, {8, 8, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE((int)c.scale);
        CRasterImageJPG image;
        image.SetJpegScale(c.scale);
        image.SetEscape(-1);
        ASSERT_TRUE(DecodeFile(image, jpeg)) << image.GetLastError();
        EXPECT_FALSE(image.IsValid());
        EXPECT_EQ(image.GetWidth(), c.width);
        EXPECT_EQ(image.GetHeight(), c.height);
    }
    // Any other escape value stops the decoding.
    CRasterImageJPG stopped;
    stopped.SetEscape(1);
    EXPECT_FALSE(DecodeFile(stopped, jpeg));
    EXPECT_FALSE(stopped.IsValid());
}

TEST_F(JpegPeer, ResolutionFromExifOrJfifDensity)
{
    const std::string jpeg = Compress("-quality 75", "colour.ppm", "c.jpg");
    std::vector<BYTE> bytes = ReadFile(jpeg);
    // The edits below rely on cjpeg's JFIF segment coming right after SOI. "JFIF" is at 6, the
    // unit at 13, and the big-endian X and Y densities at 14-15 and 16-17.
    ASSERT_EQ(std::memcmp(bytes.data() + 6, "JFIF", 4), 0);
    struct Case {
        const char* what;
        BYTE unit;
        WORD density;
        int exifUnit; // 0: no EXIF block
        int exifResolution;
        // Expected dots per inch. 118 per centimetre times 2.54 is 299.72, which gives 300; 28 per
        // centimetre gives 71.12, which gives 71.
        long dpi;
    } cases[] = {
        {"JFIF aspect only", 0, 1, 0, 0, 1},
        {"JFIF dots per inch", 1, 200, 0, 0, 200},
        {"JFIF 118 dots per centimetre", 2, 118, 0, 0, 300},
        {"EXIF 300 per inch wins over JFIF", 2, 118, 2, 300, 300},
        {"EXIF 72 per inch", 1, 96, 2, 72, 72},
        {"EXIF 28 per centimetre", 1, 96, 3, 28, 71},
        // Beyond what the header's pixels per metre hold: kept, saturated there.
        {"EXIF 60 million per inch", 1, 96, 2, 60000000, 60000000},
        {"EXIF 2 billion per inch", 1, 96, 2, 2000000000, 2000000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<BYTE> file = bytes;
        // Writes the unit and the same density into both the X and the Y fields.
        file[13] = c.unit;
        file[14] = file[16] = (BYTE)(c.density >> 8);
        file[15] = file[17] = (BYTE)c.density;
        if (c.exifUnit) {
            ExifBuilder exif(false);
            // The standard TIFF tags for X resolution, Y resolution and the resolution unit. Unit
            // 2 is inches and 3 is centimetres.
            exif.AddDirectory({exif.URational(0x011A, c.exifResolution, 1), exif.URational(0x011B, c.exifResolution, 1),
                               exif.Short(0x0128, (DWORD)c.exifUnit)});
            // The EXIF section goes right after SOI, ahead of the JFIF segment, and by the case
            // names its values win.
            file = InsertAfterSoi(file, exif.Section());
        }
        CRasterImage image;
        ASSERT_TRUE(image.Decode(file.data(), (DWORD)file.size(), RASTER_FORMAT_JPG)) << image.GetLastError();
        EXPECT_EQ(image.GetXDPI(), c.dpi);
        EXPECT_EQ(image.GetYDPI(), c.dpi);
        // The pixels per metre a bitmap file gets, at most the largest 32-bit value.
        BYTE* bmp = nullptr;
        long size = 0;
        ASSERT_TRUE(image.Encode(bmp, size, RASTER_FORMAT_BMP));
        // One inch is 0.0254 metre, so dpi times 39.37, rounded half up. 300 gives 11811. 60
        // million and 2 billion both exceed INT32_MAX, so 2147483647 is expected.
        const int64_t pels = (int64_t)std::floor(c.dpi * 39.37007874015748 + 0.5);
        int32_t stored = 0;
        // Offset 38 is the 14-byte file header plus 24 bytes into the info header, where the
        // horizontal pixels per metre are stored.
        std::memcpy(&stored, bmp + 38, 4);
        std::free(bmp);
        EXPECT_EQ(stored, std::min<int64_t>(pels, INT32_MAX));
    }
}

TEST_F(JpegPeer, CmykFileDecodesToTwentyFourBits)
{
    if (!HavePeer("/usr/bin/convert"))
        GTEST_SKIP() << "ImageMagick not installed";
    // Solid colour blocks, so that the lossy round trip keeps them near their value.
    Pnm blocks;
    blocks.valid = true;
    blocks.width = 32;
    blocks.height = 16;
    blocks.channels = 3;
    // Four 8-pixel-wide blocks side by side; x/8 picks the block's colour for x from 0 to 31.
    const BYTE colours[4][3] = {{200, 30, 40}, {20, 180, 60}, {30, 40, 220}, {240, 240, 240}};
    for (unsigned y = 0; y < 16; ++y)
        for (unsigned x = 0; x < 32; ++x)
            for (int c = 0; c < 3; ++c)
                blocks.samples.push_back(colours[x / 8][c]);
    blocks.Write(Path("blocks.ppm"));
    ASSERT_TRUE(jpegtest::Run("/usr/bin/convert '" + Path("blocks.ppm") + "' -colorspace CMYK -quality 95 '" + Path("cmyk.jpg")
                    + "'"));
    CRasterImageJPG image;
    ASSERT_TRUE(DecodeFile(image, Path("cmyk.jpg"))) << image.GetLastError();
    EXPECT_EQ(image.GetBpp(), 24);
    for (int block = 0; block < 4; ++block) {
        // Samples the centre of each block, at x = 4, 12, 20, 28 and y = 8. Compression edges
        // between blocks stay out of the 12-level tolerance.
        const RGBQUAD c = image.GetPixelColor(block * 8 + 4, 8, false);
        EXPECT_NEAR(c.rgbRed, colours[block][0], 12) << block;
        EXPECT_NEAR(c.rgbGreen, colours[block][1], 12) << block;
        EXPECT_NEAR(c.rgbBlue, colours[block][2], 12) << block;
    }
}

// ---------------------------------------------------------------------------
// Encoding.

TEST_F(JpegPeer, WrittenFilesOpenInThePeersWithTheirSizeAndColours)
{
    const Pnm source = Pnm::Read(Path("colour.ppm"));
    CRasterImage colour(source.width, source.height, 24, 0);
    for (unsigned y = 0; y < source.height; ++y)
        for (unsigned x = 0; x < source.width; ++x) {
            const BYTE* p = source.Pixel(x, y);
            // The source rows run top-down and the image's rows bottom-up. RGBQUAD takes blue
            // first, hence p[2], p[1], p[0].
            colour.SetPixelColor((long)x, (long)(source.height - 1 - y), RGBQUAD{p[2], p[1], p[0], 0});
        }
    colour.SetJpegQuality(95);
    colour.SetXDPI(300);
    colour.SetYDPI(150);
    CRasterImage grey(source.width, source.height, 8, 0);
    grey.SetGrayPalette();
    for (unsigned y = 0; y < source.height; ++y)
        for (unsigned x = 0; x < source.width; ++x)
            grey.SetPixelIndex((long)x, (long)y, source.Pixel(x, source.height - 1 - y)[1]);
    grey.SetJpegQuality(95);
    CRasterImage forcedGrey(colour);
    // Per the case table, option 0x04 must write a one-component file that matches cjpeg
    // -grayscale on the colour source.
    forcedGrey.SetCodecOption(0x04);

    Pnm green = source;
    green.channels = 1;
    green.samples.clear();
    // Starts at 1 with a step of 3, taking the green sample of each pixel.
    for (size_t i = 1; i < source.samples.size(); i += 3)
        green.samples.push_back(source.samples[i]);
    green.Write(Path("green.pgm"));

    struct Case {
        const char* what;
        CRasterImage* image;
        int components;
        const char* cjpeg;
        const char* source;
    } cases[] = {{"24-bit", &colour, 3, "-quality 95", "colour.ppm"},
                 {"grey palette", &grey, 1, "-quality 95", "green.pgm"},
                 {"option 0x04", &forcedGrey, 1, "-quality 95 -grayscale", "colour.ppm"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<BYTE> bytes = EncodeToMemory(*c.image);
        ASSERT_FALSE(bytes.empty()) << c.image->GetLastError();
        // Sequential JFIF: SOI, APP0 "JFIF", and a baseline or extended frame.
        ASSERT_GT(bytes.size(), 20u);
        EXPECT_EQ(bytes[0], 0xFF);
        EXPECT_EQ(bytes[1], 0xD8);
        EXPECT_EQ(std::memcmp(bytes.data() + 6, "JFIF", 4), 0);
        const std::string path = Path("ours.jpg");
        WriteFile(path, bytes);

        const Pnm peer = Djpeg("", path);
        ASSERT_TRUE(peer.valid);
        // The number of channels djpeg writes shows how many components our file has.
        EXPECT_EQ(peer.channels, (unsigned)c.components);
        CRasterImageJPG back;
        ASSERT_TRUE(DecodeFile(back, path)) << back.GetLastError();
        ExpectSamePixels(back, peer, c.what);
        // The same picture, options and quality through cjpeg decode to the same pixels.
        const Pnm theirs = Djpeg("", Compress(c.cjpeg, c.source, "theirs.jpg"));
        ASSERT_TRUE(theirs.valid);
        // Our file and cjpeg's, made with the same settings, must decode to byte-for-byte equal
        // samples.
        EXPECT_TRUE(theirs.samples == peer.samples);

        if (HavePeer("/usr/bin/identify")) {
            // Reads at most 127 bytes of identify's answer; text stays zero-filled, so it needs no
            // terminator.
            FILE* pipe = popen(("/usr/bin/identify -format '%w %h %[channels]' '" + path + "'").c_str(), "r");
            ASSERT_NE(pipe, nullptr);
            char text[128] = {};
            const size_t n = std::fread(text, 1, sizeof text - 1, pipe);
            pclose(pipe);
            const std::string answer(text, n);
            // rfind(..., 0) == 0 means the answer starts with "width height".
            EXPECT_EQ(answer.rfind(std::to_string(source.width) + " " + std::to_string(source.height), 0), 0u)
                << answer;
            EXPECT_NE(answer.find(c.components == 1 ? "gray" : "srgb"), std::string::npos) << answer;
        }
    }
    // The density goes into the JFIF header as dots per inch.
    const std::vector<BYTE> bytes = EncodeToMemory(colour);
    // Unit 1 means dots per inch; the X and Y densities come from SetXDPI(300) and SetYDPI(150).
    EXPECT_EQ(bytes[13], 1);
    EXPECT_EQ((bytes[14] << 8) | bytes[15], 300);
    EXPECT_EQ((bytes[16] << 8) | bytes[17], 150);
}

TEST(JpegEncode, PaletteImages)
{
    // Coloured palettes are refused.
    CRasterImage coloured(8, 8, 8, 0);
    coloured.SetStdPalette();
    BYTE* buffer = nullptr;
    long size = 0;
    EXPECT_FALSE(coloured.Encode(buffer, size, RASTER_FORMAT_JPG));
    EXPECT_STREQ(coloured.GetLastError(), "JPEG can save only RGB or GreyScale images");
    // A refused encode leaves the buffer null, so there is nothing to free.
    EXPECT_EQ(buffer, nullptr);

    // A 4-bit image whose palette is grey (entry i = level i) writes its levels,
    // not its packed nibbles.
    CRasterImage nibbles(16, 8, 4, 0);
    for (int i = 0; i < 16; ++i)
        nibbles.SetPaletteColor((BYTE)i, (BYTE)i, (BYTE)i, (BYTE)i);
    ASSERT_TRUE(nibbles.IsGrayScale());
    for (long y = 0; y < 8; ++y)
        for (long x = 0; x < 16; ++x)
            nibbles.SetPixelIndex(x, y, (BYTE)x);
    nibbles.SetJpegQuality(100);
    const std::vector<BYTE> bytes = EncodeToMemory(nibbles);
    ASSERT_FALSE(bytes.empty()) << nibbles.GetLastError();
    CRasterImage back;
    ASSERT_TRUE(back.Decode(const_cast<BYTE*>(bytes.data()), (DWORD)bytes.size(), RASTER_FORMAT_JPG));
    EXPECT_EQ(back.GetWidth(), 16u);
    for (long x = 0; x < 16; ++x)
        EXPECT_NEAR(back.GetPixelIndex(x, 4), x, 2) << x;

    // No picture, no stream.
    CRasterImage empty;
    EXPECT_FALSE(empty.Encode(buffer, size, RASTER_FORMAT_JPG));
    EXPECT_STREQ(empty.GetLastError(), "null image!!!");
    CRasterImageJPG codec;
    // A null stream is refused rather than written to.
    EXPECT_FALSE(codec.Encode((CRasterStream*)nullptr));
}

TEST(JpegEncode, FailedWriteIsReported)
{
    CRasterImage image(64, 64, 24, 0);
    // On Linux, /dev/full opens for writing, but every write to it fails for lack of space.
    FILE* full = std::fopen("/dev/full", "wb");
    if (!full)
        GTEST_SKIP() << "no /dev/full";
    CRasterImageJPG codec;
    // The codec gets the image's pixels through Copy before encoding straight to the FILE*.
    codec.Copy(image);
    EXPECT_FALSE(codec.Encode(full));
    std::fclose(full);
    // The write failure must surface as the codec's last error, with this exact text.
    EXPECT_STREQ(codec.GetLastError(), "Output file write error --- out of disk space?");
}

// ---------------------------------------------------------------------------
// Hostile and damaged input.

std::vector<BYTE> SmallJpeg(DWORD width = 40, DWORD height = 24)
{
    // Blue is x*6, which wraps past 255 for widths above 42, green is y*10, and red is a constant
    // 128.
    CRasterImage image(width, height, 24, 0);
    for (long y = 0; y < (long)height; ++y)
        for (long x = 0; x < (long)width; ++x)
            image.SetPixelColor(x, y, RGBQUAD{(BYTE)(x * 6), (BYTE)(y * 10), 128, 0});
    return EncodeToMemory(image);
}

TEST(JpegHostile, DamagedStreamsFailWithTheLibrarysText)
{
    const std::vector<BYTE> good = SmallJpeg();
    ASSERT_FALSE(good.empty());
    std::vector<BYTE> notJpeg = {'B', 'M', 1, 2, 3, 4, 5, 6};
    // The frame marker becomes one of a process the library does not decode.
    std::vector<BYTE> badMarker = good;
    // The search starts after SOI and changes only the first frame marker found.
    for (size_t i = 2; i + 1 < badMarker.size(); ++i)
        if (badMarker[i] == 0xFF && badMarker[i + 1] == 0xC0) {
            badMarker[i + 1] = 0xCF;
            break;
        }
    std::vector<BYTE> noFrame = {0xFF, 0xD8, 0xFF, 0xD9};
    // A frame of 0 x 0 pixels.
    std::vector<BYTE> zeroSize = good;
    // In a frame segment, bytes 5 to 8 after the marker hold the height and width. The bound i + 9
    // keeps them inside the file.
    for (size_t i = 2; i + 9 < zeroSize.size(); ++i)
        if (zeroSize[i] == 0xFF && zeroSize[i + 1] == 0xC0) {
            zeroSize[i + 5] = zeroSize[i + 6] = zeroSize[i + 7] = zeroSize[i + 8] = 0;
            break;
        }
    struct Case {
        const char* what;
        std::vector<BYTE> bytes;
    } cases[] = {{"empty", {}}, {"not a JPEG", notJpeg}, {"bad marker", badMarker},
                 {"no frame", noFrame}, {"zero size", zeroSize}, {"SOI only", {0xFF, 0xD8}}};
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The empty case passes a null pointer with size 0.
        CRasterMemStream stream(c.bytes.empty() ? nullptr : c.bytes.data(), (DWORD)c.bytes.size());
        CRasterImageJPG image;
        EXPECT_FALSE(image.Decode(&stream));
        EXPECT_FALSE(image.IsValid());
        EXPECT_STRNE(image.GetLastError(), "");
        stream.GetBuffer(true);
    }
    // An opened but empty stream must give this specific text rather than any error.
    CRasterMemStream empty;
    empty.Open();
    CRasterImageJPG image;
    EXPECT_FALSE(image.Decode(&empty));
    EXPECT_STREQ(image.GetLastError(), "Empty input file");
}

TEST(JpegHostile, TruncatedFilesDecodeAsFarAsTheyGo)
{
    const std::vector<BYTE> good = SmallJpeg(64, 64);
    ASSERT_FALSE(good.empty());
    CRasterImage whole;
    ASSERT_TRUE(whole.Decode(const_cast<BYTE*>(good.data()), (DWORD)good.size(), RASTER_FORMAT_JPG));
    // Cut just after the start of scan and in the middle of the data.
    size_t sos = 0;
    for (size_t i = 2; i + 1 < good.size(); ++i)
        if (good[i] == 0xFF && good[i + 1] == 0xDA) {
            sos = i;
            break;
        }
    ASSERT_GT(sos, 0u);
    // Each SOS header here is 14 bytes with the marker, so the first cut keeps no scan data at
    // all. The other two cuts fall in the middle of the data and just before the last two bytes.
    for (size_t cut : {sos + 14, (sos + good.size()) / 2, good.size() - 2}) {
        SCOPED_TRACE(cut);
        std::vector<BYTE> part(good.begin(), good.begin() + (long)cut);
        CRasterImage image;
        ASSERT_TRUE(image.Decode(part.data(), (DWORD)part.size(), RASTER_FORMAT_JPG)) << image.GetLastError();
        EXPECT_EQ(image.GetWidth(), 64u);
        EXPECT_EQ(image.GetHeight(), 64u);
        // The top row (stored last) came from data that was there.
        const RGBQUAD a = image.GetPixelColor(3, 63, false), b = whole.GetPixelColor(3, 63, false);
        // At the first cut any value is accepted, since no scan data survives. The other two must
        // be within 2 of the whole file's pixel.
        EXPECT_NEAR(a.rgbRed, b.rgbRed, cut == sos + 14 ? 255 : 2);
    }
    // Cut inside the headers: an error, not a picture.
    std::vector<BYTE> head(good.begin(), good.begin() + 30);
    CRasterImage image;
    EXPECT_FALSE(image.Decode(head.data(), (DWORD)head.size(), RASTER_FORMAT_JPG));
    EXPECT_STRNE(image.GetLastError(), "");
}

TEST(JpegHostile, HugeFrameIsRefusedBeforeAllocation)
{
    std::vector<BYTE> bytes = SmallJpeg();
    ASSERT_FALSE(bytes.empty());
    for (size_t i = 2; i + 9 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {
            // Height and width both become 0xFFD0, 65488 pixels each. The decoder must refuse this
            // before allocating a bitmap.
            bytes[i + 5] = bytes[i + 7] = 0xFF; // 65 k x 65 k pixels
            bytes[i + 6] = bytes[i + 8] = 0xD0;
            break;
        }
    CRasterImage image;
    EXPECT_FALSE(image.Decode(bytes.data(), (DWORD)bytes.size(), RASTER_FORMAT_JPG));
    EXPECT_FALSE(image.IsValid());
    EXPECT_STRNE(image.GetLastError(), "");
    // The size is still reported when only the size is asked for.
    CRasterImage size;
    size.SetEscape(-1);
    ASSERT_TRUE(size.Decode(bytes.data(), (DWORD)bytes.size(), RASTER_FORMAT_JPG)) << size.GetLastError();
    // With escape -1 the oversized width is still reported, because no bitmap is needed.
    EXPECT_EQ(size.GetWidth(), 0xFFD0u);
}

// ---------------------------------------------------------------------------
// Through the format dispatch.

TEST(JpegDispatch, DetectedByContentFromWhereTheStreamStands)
{
    const std::vector<BYTE> jpeg = SmallJpeg(20, 10);
    ASSERT_FALSE(jpeg.empty());
    // Seven filler bytes precede the JPEG, and the seek puts the stream at its start. Detection
    // must begin where the stream stands, not at offset 0.
    std::vector<BYTE> embedded(7, 0x55);
    embedded.insert(embedded.end(), jpeg.begin(), jpeg.end());
    CRasterMemStream stream(embedded.data(), (DWORD)embedded.size());
    stream.Seek(7, 0);
    CRasterImage image;
    ASSERT_TRUE(image.Decode(&stream, RASTER_FORMAT_UNKNOWN)) << image.GetLastError();
    EXPECT_EQ(image.GetWidth(), 20u);
    EXPECT_EQ(image.GetHeight(), 10u);
    EXPECT_EQ(image.GetType(), (DWORD)RASTER_FORMAT_JPG);
    stream.GetBuffer(true);

    // A copy of the codec keeps its own record.
    CRasterImageJPG codec;
    CRasterMemStream own(const_cast<BYTE*>(jpeg.data()), (DWORD)jpeg.size());
    ASSERT_TRUE(codec.Decode(&own));
    own.GetBuffer(true);
    // The codec records the frame's size, colour flag and frame marker as it decodes. For this
    // file the marker is 0xC0.
    EXPECT_EQ(codec.exif.frameWidth, 20);
    EXPECT_EQ(codec.exif.frameHeight, 10);
    EXPECT_EQ(codec.exif.isColor, 1);
    EXPECT_EQ(codec.exif.process, 0xC0);
    CRasterImageJPG copy(codec);
    // The copy must carry the record byte for byte, along with an identical bitmap block.
    EXPECT_EQ(std::memcmp(&copy.exif, &codec.exif, sizeof copy.exif), 0);
    ASSERT_TRUE(copy.IsValid());
    EXPECT_EQ(std::memcmp(copy.GetDIB(), codec.GetDIB(), codec.GetSize()), 0);
}

} // namespace
