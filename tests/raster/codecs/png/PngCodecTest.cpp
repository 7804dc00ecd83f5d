// The PNG codec on fixtures that show each rule: how colour types and depths
// land in the image, what a written file holds (read back by libpng and by
// ImageMagick), that encoding leaves the caller's image alone, and that
// hostile or failing input and output end with a text.
#include "raster/stream/RasterStream.h"
#include "tests/raster/codecs/png/PngTestSupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace {

using namespace pngtest;

// Takes the bytes by value so Decode gets a non-const pointer. The format is fixed to PNG, so no
// detection runs.
bool DecodeInto(CRasterImage& image, std::vector<BYTE> bytes)
{
    return image.Decode(bytes.data(), (DWORD)bytes.size(), RASTER_FORMAT_PNG);
}

// Copies the codec's buffer and frees it with std::free; a failed encode gives an empty vector.
std::vector<BYTE> EncodeToBytes(CRasterImage& image)
{
    BYTE* buffer = nullptr;
    long size = 0;
    if (!image.Encode(buffer, size, RASTER_FORMAT_PNG))
        return {};
    std::vector<BYTE> bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

// The whole packed bitmap and the records around it, to show nothing changed.
struct Snapshot {
    // The GetSize bytes starting at GetDIB, copied whole so that palette and pixels are both
    // compared.
    std::vector<BYTE> dib;
    // Empty when there is no alpha channel; otherwise one byte per pixel.
    std::vector<BYTE> alpha;
    long transIndex;
    bool alphaPalette;

    explicit Snapshot(const CRasterImage& image)
        : dib(static_cast<const BYTE*>(image.GetDIB()), static_cast<const BYTE*>(image.GetDIB()) + image.GetSize()),
          transIndex(image.GetTransIndex()), alphaPalette(image.AlphaPaletteIsEnabled())
    {
        if (image.AlphaGetBits())
            alpha.assign(image.AlphaGetBits(), image.AlphaGetBits() + (size_t)image.GetWidth() * image.GetHeight());
    }
    // Equal only when all four records match, so a changed palette entry, a moved transparent
    // index or a newly created alpha channel all show up.
    bool operator==(const Snapshot& o) const
    {
        return dib == o.dib && alpha == o.alpha && transIndex == o.transIndex && alphaPalette == o.alphaPalette;
    }
};

// A palette image of the given depth whose pixels run through every index.
CRasterImage PaletteImage(DWORD bits, DWORD width, DWORD height)
{
    CRasterImage image(width, height, bits, 0);
    const DWORD colours = image.GetNumColors();
    // Palette values wrap in BYTE: entry 7 gets red 7*37+5 = 264, which is stored as 8.
    for (DWORD i = 0; i < colours; ++i)
        image.SetPaletteColor((BYTE)i, (BYTE)(i * 37 + 5), (BYTE)(i * 11 + 90), (BYTE)(255 - i * 3));
    // The pixel index is (x+3y) mod colours. A 17x9 8-bit image uses indices 0 to 40, and a 1-bit
    // image alternates 0 and 1 along each row.
    for (long y = 0; y < (long)height; ++y)
        for (long x = 0; x < (long)width; ++x)
            image.SetPixelIndex(x, y, (BYTE)((x + 3 * y) % colours));
    return image;
}

CRasterImage TrueColourImage(DWORD width, DWORD height)
{
    CRasterImage image(width, height, 24, 0);
    for (long y = 0; y < (long)height; ++y)
        for (long x = 0; x < (long)width; ++x)
            image.SetPixelColor(x, y, RGBQUAD{(BYTE)(x * 20), (BYTE)(y * 30), (BYTE)(x * y + 7), 0});
    return image;
}

// The alpha a pixel of our image means: its channel, palette alpha or transparent index.
BYTE EffectiveAlpha(const CRasterImage& image, long x, long y)
{
    // Checked in order: an alpha channel wins, then palette alpha, then a transparent index (up to
    // 8 bpp) or a transparent colour (24 bpp). Anything else is opaque.
    if (image.HasAlpha())
        return (BYTE)(image.AlphaGet(x, y) * image.AlphaGetMax() / 255);
    if (image.AlphaPaletteIsEnabled())
        return image.GetPixelColor(x, y, false).rgbReserved;
    if (image.GetTransIndex() >= 0 && image.GetBpp() <= 8 && image.GetPixelIndex(x, y) == image.GetTransIndex())
        return 0;
    if (image.GetTransIndex() >= 0 && image.GetBpp() == 24) {
        const RGBQUAD c = image.GetPixelColor(x, y, false), key = image.GetTransColor();
        // Only red, green and blue are compared; the key's reserved byte plays no part.
        if (c.rgbRed == key.rgbRed && c.rgbGreen == key.rgbGreen && c.rgbBlue == key.rgbBlue)
            return 0;
    }
    return 255;
}

// ImageMagick's RGBA reading of a file, top row first.
std::vector<BYTE> MagickRgba(const std::string& path, unsigned width, unsigned height)
{
    std::vector<BYTE> rgba(4 * (size_t)width * height);
    FILE* pipe = popen(("/usr/bin/convert '" + path + "' -depth 8 rgba:- 2>/dev/null").c_str(), "r");
    if (!pipe)
        return {};
    // Exactly width*height*4 bytes must arrive, rows top first. A short read, such as from a
    // failed convert, gives an empty vector.
    const bool ok = std::fread(rgba.data(), 1, rgba.size(), pipe) == rgba.size();
    pclose(pipe);
    return ok ? rgba : std::vector<BYTE>{};
}

// ---------------------------------------------------------------------------
// Decoding

TEST(PngDecode, RgbRowsHoldBlueGreenRed)
{
    Fixture f;
    f.width = 2;
    // One row of two RGB pixels. The image holds each pixel as blue, green, red, so 10,20,30
    // becomes 30,20,10.
    f.rows = {10, 20, 30, 40, 50, 60};
    CRasterImage image;
    ASSERT_TRUE(DecodeInto(image, MakePng(f))) << image.GetLastError();
    ASSERT_EQ(image.GetBpp(), 24);
    const BYTE* row = image.GetBits(0);
    EXPECT_EQ(std::vector<BYTE>(row, row + 6), (std::vector<BYTE>{30, 20, 10, 60, 50, 40}));
    EXPECT_FALSE(image.HasAlpha());
}

TEST(PngDecode, SixteenBitGreyBecomesEightBitGrey)
{
    Fixture f;
    f.width = 3;
    f.colorType = PNG_COLOR_TYPE_GRAY;
    f.bitDepth = 16;
    // Samples are big-endian pairs and only the high byte is kept: 0x1234 gives 0x12, 0xFFFF gives
    // 0xFF and 0x0080 gives 0.
    f.rows = {0x12, 0x34, 0xFF, 0xFF, 0x00, 0x80};
    CRasterImage image;
    ASSERT_TRUE(DecodeInto(image, MakePng(f))) << image.GetLastError();
    ASSERT_EQ(image.GetBpp(), 8);
    EXPECT_TRUE(image.IsGrayScale());
    EXPECT_EQ(image.GetPixelIndex(0, 0), 0x12);
    EXPECT_EQ(image.GetPixelIndex(1, 0), 0xFF);
    EXPECT_EQ(image.GetPixelIndex(2, 0), 0x00);
}

TEST(PngDecode, TwoBitPixelsWidenToFourBitsWithFourGreyLevels)
{
    for (bool interlaced : {false, true}) {
        SCOPED_TRACE(interlaced ? "interlaced" : "plain");
        Fixture f;
        f.width = 5;
        f.height = 3;
        f.interlaced = interlaced;
        f.colorType = PNG_COLOR_TYPE_GRAY;
        f.bitDepth = 2;
        // Rows of 5 pixels, 2 bytes each: values (x + y) % 4.
        for (unsigned y = 0; y < f.height; ++y) {
            BYTE packed[2] = {};
            // Pixel x sits in byte x/4 at shift 6-2*(x%4), high bits first. At y=0, pixel 1 holds
            // value 1 shifted by 4, which is 0x10.
            for (unsigned x = 0; x < f.width; ++x)
                packed[x / 4] |= (BYTE)(((x + y) % 4) << (6 - 2 * (x % 4)));
            f.rows.insert(f.rows.end(), packed, packed + 2);
        }
        CRasterImage image;
        ASSERT_TRUE(DecodeInto(image, MakePng(f))) << image.GetLastError();
        ASSERT_EQ(image.GetBpp(), 4);
        // Two-bit grey spread over 0 to 255 in steps of 85.
        const BYTE levels[4] = {0, 85, 170, 255};
        for (BYTE i = 0; i < 4; ++i)
            EXPECT_EQ(image.GetPaletteColor(i).rgbRed, levels[i]);
        // File row y is image row 2-y, because image rows run bottom up.
        for (long y = 0; y < 3; ++y)
            for (long x = 0; x < 5; ++x)
                EXPECT_EQ(image.GetPixelIndex(x, 2 - y), (x + y) % 4) << x << "," << y;
    }
}

TEST(PngDecode, PaletteTransparencyBecomesTransIndexOrPaletteAlpha)
{
    Fixture f;
    f.width = 4;
    f.colorType = PNG_COLOR_TYPE_PALETTE;
    f.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}};
    f.rows = {0, 1, 2, 3};

    // A single tRNS entry of 0 makes index 0 the transparent index, with no palette alpha.
    f.trans = {0};
    CRasterImage single;
    ASSERT_TRUE(DecodeInto(single, MakePng(f))) << single.GetLastError();
    EXPECT_EQ(single.GetTransIndex(), 0);
    EXPECT_FALSE(single.AlphaPaletteIsEnabled());

    // With two entries, each palette entry gets its own alpha. Entries the table does not reach
    // stay at 255, up to index 255.
    f.trans = {0, 128};
    CRasterImage table;
    ASSERT_TRUE(DecodeInto(table, MakePng(f))) << table.GetLastError();
    EXPECT_EQ(table.GetTransIndex(), -1);
    EXPECT_TRUE(table.AlphaPaletteIsEnabled());
    const BYTE expected[] = {0, 128, 255, 255};
    for (BYTE i = 0; i < 4; ++i)
        EXPECT_EQ(table.GetPaletteColor(i).rgbReserved, expected[i]) << (int)i;
    EXPECT_EQ(table.GetPaletteColor(255).rgbReserved, 255);

    // A single entry that is not 0 cannot act as a plain transparent index, so it also becomes
    // palette alpha.
    f.trans = {77};
    CRasterImage partial;
    ASSERT_TRUE(DecodeInto(partial, MakePng(f))) << partial.GetLastError();
    EXPECT_EQ(partial.GetTransIndex(), -1);
    EXPECT_TRUE(partial.AlphaPaletteIsEnabled());
    EXPECT_EQ(partial.GetPaletteColor(0).rgbReserved, 77);
}

TEST(PngDecode, AlphaFilesGetAnAlphaChannel)
{
    // 8-bit RGBA: the file's alpha values.
    Fixture rgba8;
    rgba8.width = 2;
    rgba8.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    rgba8.rows = {200, 100, 0, 128, 1, 2, 3, 0};
    CRasterImage a;
    ASSERT_TRUE(DecodeInto(a, MakePng(rgba8))) << a.GetLastError();
    ASSERT_TRUE(a.HasAlpha());
    EXPECT_EQ(a.AlphaGet(0, 0), 128);
    EXPECT_EQ(a.AlphaGet(1, 0), 0);
    EXPECT_EQ(a.GetPixelColor(0, 0, false).rgbRed, 200);
    EXPECT_EQ(a.GetPixelColor(1, 0, false).rgbBlue, 3);

    // 16-bit RGBA: composed over the grey 192 background as libpng delivers
    // it (this libpng composes after stripping to 8 bits), alpha 255 everywhere.
    Fixture rgba16;
    rgba16.width = 2;
    rgba16.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    rgba16.bitDepth = 16;
    rgba16.rows = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00,   // white, transparent
                   0x12, 0x00, 0x34, 0x00, 0x56, 0x00, 0xFF, 0xFF};  // opaque
    CRasterImage b;
    ASSERT_TRUE(DecodeInto(b, MakePng(rgba16))) << b.GetLastError();
    ASSERT_TRUE(b.HasAlpha());
    EXPECT_EQ(b.AlphaGet(0, 0), 255);
    EXPECT_EQ(b.AlphaGet(1, 0), 255);
    const RGBQUAD transparent = b.GetPixelColor(0, 0, false), opaque = b.GetPixelColor(1, 0, false);
    // Reading the same bytes through ReadReference must give the same samples. The white but fully
    // transparent pixel comes out as the background grey 192, not white.
    const Reference ref = ReadReference(MakePng(rgba16));
    ASSERT_TRUE(ref.valid);
    EXPECT_EQ(transparent.rgbBlue, ref.Sample(0, 0, 0));
    EXPECT_EQ(transparent.rgbGreen, ref.Sample(0, 0, 1));
    EXPECT_EQ(transparent.rgbRed, ref.Sample(0, 0, 2));
    EXPECT_EQ(transparent.rgbRed, 192);
    EXPECT_EQ(opaque.rgbRed, 0x12);
    EXPECT_EQ(opaque.rgbGreen, 0x34);
    EXPECT_EQ(opaque.rgbBlue, 0x56);
}

TEST(PngDecode, DetectionFindsAPngAfterTheOtherCodecsRefuse)
{
    std::vector<BYTE> bytes = ReadFile(kSuite + "basn2c08.png");
    CRasterImage image;
    // With RASTER_FORMAT_UNKNOWN the caller names no format, yet a successful decode must still
    // set the type to PNG.
    ASSERT_TRUE(image.Decode(bytes.data(), (DWORD)bytes.size(), RASTER_FORMAT_UNKNOWN)) << image.GetLastError();
    EXPECT_EQ(image.GetType(), (DWORD)RASTER_FORMAT_PNG);
    EXPECT_EQ(image.GetWidth(), 32u);
}

// ---------------------------------------------------------------------------
// Hostile and failing input

uint32_t Crc32(const BYTE* data, size_t size)
{
    // The reflected CRC-32 that PNG chunks carry: it starts at all ones, shifts eight times per
    // byte and is inverted at the end.
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // 0u - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is applied without a branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

void PutBe32(BYTE* p, uint32_t v)
{
    // PNG stores integers big-endian: 32 is written as the bytes 0, 0, 0, 32.
    p[0] = (BYTE)(v >> 24), p[1] = (BYTE)(v >> 16), p[2] = (BYTE)(v >> 8), p[3] = (BYTE)v;
}

// A copy of a suite file whose IHDR claims another size, with a correct CRC.
std::vector<BYTE> WithSize(const std::string& name, uint32_t width, uint32_t height)
{
    std::vector<BYTE> bytes = ReadFile(kSuite + name);
    // After the 8-byte signature, IHDR's length and type fill bytes 8 to 15, so width is at 16 and
    // height at 20.
    PutBe32(&bytes[16], width);
    PutBe32(&bytes[20], height);
    // The CRC at 29 covers the type and the 13 data bytes, 17 bytes from 12. Rewriting it leaves
    // the size as the only thing wrong.
    PutBe32(&bytes[29], Crc32(&bytes[12], 17));
    return bytes;
}

TEST(PngDecode, HostileFilesFailWithAText)
{
    const std::vector<BYTE> good = ReadFile(kSuite + "basn2c08.png");
    std::vector<BYTE> badHeaderCrc = good;
    // Flips one bit of the height without updating the CRC.
    badHeaderCrc[20] ^= 1;
    // The last chunk before IEND (12 bytes) is IDAT: its CRC ends 12 bytes from the end.
    std::vector<BYTE> badDataCrc = good;
    // size-14 falls inside the IDAT CRC (bytes size-16 to size-13), so only the checksum is wrong.
    badDataCrc[good.size() - 14] ^= 0x55;
    std::vector<BYTE> badData = good;
    badData[good.size() - 30] ^= 0x55;
    std::vector<BYTE> notPng = good;
    // Breaks the second byte of the signature.
    notPng[1] = 'Q';
    const struct {
        const char* what;
        std::vector<BYTE> bytes;
    } cases[] = {
        {"truncated", std::vector<BYTE>(good.begin(), good.begin() + good.size() / 2)},
        {"bad header CRC", badHeaderCrc},
        {"bad data CRC", badDataCrc},
        {"corrupt data", badData},
        {"no signature", notPng},
        {"a million squared", WithSize("basn2c08.png", 1000000, 1000000)},
        {"beyond libpng's limits", WithSize("basn2c08.png", 0x7FFFFFFF, 1)},
        // Within the memory cap, but far more than the file's bytes can inflate to.
        {"30000 squared", WithSize("basn2c08.png", 30000, 30000)},
        {"zero width", WithSize("basn2c08.png", 0, 32)},
    };
    // Each case must fail, leave no valid image and set a non-empty text; the wording differs
    // between cases.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CRasterImage image;
        EXPECT_FALSE(DecodeInto(image, c.bytes));
        EXPECT_FALSE(image.IsValid());
        EXPECT_STRNE(image.GetLastError(), "");
    }
    CRasterImage large;
    EXPECT_FALSE(DecodeInto(large, WithSize("basn2c08.png", 30000, 30000)));
    // The 30000x30000 case must give this exact text, which compares the image size with the
    // file's length.
    EXPECT_STREQ(large.GetLastError(), "PNG file is too short for its image size");
    CRasterImage crc;
    DecodeInto(crc, badDataCrc);
    // Only this case's wording is pinned: a failed data CRC must mention "CRC".
    EXPECT_NE(std::string(crc.GetLastError()).find("CRC"), std::string::npos) << crc.GetLastError();
}

// The most memory this process has held so far.
long PeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is the peak resident size, in kilobytes on Linux. It never falls, so only growth
    // during a decode shows in the difference.
    return usage.ru_maxrss;
}

TEST(PngDecode, ChunksLongerThanTheFileAreRefusedBeforeTheyAreRead)
{
    // The signature and IHDR, then a chunk whose length says 2 GB: 41 bytes.
    const std::vector<BYTE> good = ReadFile(kSuite + "basn2c08.png");
    for (const char* type : {"iTXt", "tEXt", "zTXt", "iCCP", "prVt", "IDAT"}) {
        SCOPED_TRACE(type);
        // 33 bytes are the signature and the whole IHDR chunk: 8 + 4 + 4 + 13 + 4.
        std::vector<BYTE> bytes(good.begin(), good.begin() + 33);
        bytes.resize(41);
        // The length field at 33 claims 0x7FFFFFF0 bytes, the type goes at 37, and no data or CRC
        // follow.
        PutBe32(&bytes[33], 0x7FFFFFF0u);
        std::memcpy(&bytes[37], type, 4);
        const long peakBefore = PeakKilobytes();
        const std::clock_t start = std::clock();
        CRasterImage image;
        EXPECT_FALSE(DecodeInto(image, bytes));
        EXPECT_STREQ(image.GetLastError(), "Read Error");
        // The decode must take under a quarter second of CPU and add under 100 MB to the peak. The
        // claimed length has to be checked against the bytes left rather than allocated or read.
        EXPECT_LT(double(std::clock() - start) / CLOCKS_PER_SEC, 0.25);
        EXPECT_LT(PeakKilobytes() - peakBefore, 100 * 1024) << "the chunk's length was allocated";
        // The same chunk in the middle of a whole file.
        std::vector<BYTE> middle = good;
        // The same chunk goes right after IHDR in the whole file. The bytes that follow are still
        // far fewer than it claims.
        middle.insert(middle.begin() + 33, bytes.begin() + 33, bytes.end());
        EXPECT_FALSE(DecodeInto(image, middle));
        EXPECT_STREQ(image.GetLastError(), "Read Error");
    }
    // A text chunk that fits is read as libpng reads it.
    std::vector<BYTE> text = {0, 0, 0, 9, 't', 'E', 'X', 't', 'K', 'e', 'y', 0, 'v', 'a', 'l', 'u', 'e'};
    text.resize(text.size() + 4);
    // The CRC covers the type and the data, 13 bytes from index 4.
    PutBe32(&text[text.size() - 4], Crc32(&text[4], 13));
    std::vector<BYTE> withText = good;
    withText.insert(withText.begin() + 33, text.begin(), text.end());
    CRasterImage image;
    // Shows that the length check does not refuse a chunk that fits.
    EXPECT_TRUE(DecodeInto(image, withText)) << image.GetLastError();
}

TEST(PngDecode, EveryPrefixOfAFileIsRefused)
{
    for (const char* name : {"basn3p04.png", "ibasn6a08.png"}) {
        SCOPED_TRACE(name);
        const std::vector<BYTE> bytes = ReadFile(kSuite + name);
        // Every length from 0 to one short of the whole file must fail with a text. ASSERT stops
        // at the first length that does not.
        for (size_t length = 0; length < bytes.size(); ++length) {
            CRasterImage image;
            ASSERT_FALSE(DecodeInto(image, std::vector<BYTE>(bytes.begin(), bytes.begin() + length))) << length;
            ASSERT_STRNE(image.GetLastError(), "") << length;
        }
    }
}

TEST(PngDecode, AFailedDecodeLeavesTheImageAsItWas)
{
    CRasterImage image = PaletteImage(8, 5, 4);
    const Snapshot before(image);
    const std::vector<BYTE> good = ReadFile(kSuite + "basn2c08.png");
    // A cut-off file fails with "Read Error", and the palette image it was decoded into must come
    // through untouched.
    EXPECT_FALSE(DecodeInto(image, std::vector<BYTE>(good.begin(), good.begin() + 100)));
    EXPECT_STREQ(image.GetLastError(), "Read Error");
    EXPECT_TRUE(Snapshot(image) == before);
}

TEST(PngDecode, EscapeStopsDecodingWithTheTextUnchanged)
{
    CRasterImage image;
    // A non-zero escape set before decoding makes the decode fail without writing a text of its
    // own.
    image.SetEscape(1);
    // GetLastError returns a writable buffer. It is seeded here so that any replaced text would
    // show.
    std::strcpy(image.GetLastError(), "earlier text");
    EXPECT_FALSE(DecodeInto(image, ReadFile(kSuite + "basn2c08.png")));
    EXPECT_STREQ(image.GetLastError(), "earlier text");
    EXPECT_FALSE(image.IsValid());
}

// ---------------------------------------------------------------------------
// Encoding

// Every kind of image we write: decoded again by us and read by ImageMagick,
// each pixel has the colour and alpha it had.
TEST(PngEncode, WrittenFilesReadBackWithTheSamePixels)
{
    struct Case {
        const char* what;
        CRasterImage image;
    };
    std::vector<Case> cases;
    cases.push_back({"1-bit palette", PaletteImage(1, 13, 5)});
    cases.push_back({"4-bit palette", PaletteImage(4, 11, 6)});
    cases.push_back({"8-bit palette", PaletteImage(8, 17, 9)});
    CRasterImage grey = PaletteImage(8, 16, 16);
    grey.SetGrayPalette();
    cases.push_back({"8-bit grey", grey});
    CRasterImage transparent4 = PaletteImage(4, 9, 4);
    transparent4.SetTransIndex(3);
    cases.push_back({"4-bit palette, transparent index 3", transparent4});
    CRasterImage transparent1 = PaletteImage(1, 9, 4);
    transparent1.SetTransIndex(1);
    cases.push_back({"1-bit palette, transparent index 1", transparent1});
    CRasterImage paletteAlpha = PaletteImage(8, 7, 7);
    // Palette alpha runs from 255 at index 0 down to 0 at index 255.
    for (DWORD i = 0; i < 256; ++i)
        paletteAlpha.GetPalette()[i].rgbReserved = (BYTE)(255 - i);
    paletteAlpha.AlphaPaletteEnable(true);
    cases.push_back({"palette alpha", paletteAlpha});
    cases.push_back({"24-bit", TrueColourImage(10, 7)});
    CRasterImage withAlpha = TrueColourImage(10, 7);
    withAlpha.AlphaCreate();
    for (long y = 0; y < 7; ++y)
        for (long x = 0; x < 10; ++x)
            withAlpha.AlphaSet(x, y, (BYTE)(x * 25 + y));
    cases.push_back({"24-bit with alpha", withAlpha});
    CRasterImage paletteWithAlpha = PaletteImage(8, 6, 6);
    // An 8-bit palette image that also has an alpha channel; one pixel gets alpha 40.
    paletteWithAlpha.AlphaCreate();
    paletteWithAlpha.AlphaSet(2, 2, 40);
    cases.push_back({"palette with an alpha channel", paletteWithAlpha});

    testsupport::TempFolder folder("png_encode_");
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case writes the same file name, overwriting the one before.
        const std::string path = (const char*)folder.File("out.png");
        ASSERT_TRUE(c.image.Save(path.c_str(), RASTER_FORMAT_PNG)) << c.image.GetLastError();
        CRasterImage again;
        ASSERT_TRUE(again.Load(path.c_str(), RASTER_FORMAT_PNG)) << again.GetLastError();
        ASSERT_EQ(again.GetWidth(), c.image.GetWidth());
        ASSERT_EQ(again.GetHeight(), c.image.GetHeight());
        const unsigned width = c.image.GetWidth(), height = c.image.GetHeight();
        // ImageMagick is optional; without it, only our own read-back is compared.
        const std::vector<BYTE> magick = HaveMagick() ? MagickRgba(path, width, height) : std::vector<BYTE>{};
        if (HaveMagick()) {
            ASSERT_FALSE(magick.empty());
        }
        int wrong = 0;
        for (long y = 0; y < (long)height; ++y)
            for (long x = 0; x < (long)width; ++x) {
                const RGBQUAD want = c.image.GetPixelColor(x, y, false), got = again.GetPixelColor(x, y, false);
                // Our re-read must match both colour and effective alpha, since alpha may come
                // back in another form, such as a channel instead of a transparent colour.
                const BYTE wantAlpha = EffectiveAlpha(c.image, x, y);
                if (want.rgbRed != got.rgbRed || want.rgbGreen != got.rgbGreen || want.rgbBlue != got.rgbBlue
                    || wantAlpha != EffectiveAlpha(again, x, y))
                    ++wrong;
                if (!magick.empty()) {
                    // ImageMagick's rows run top first while image rows run bottom up, hence
                    // height-1-y.
                    const BYTE* p = &magick[4 * (((size_t)height - 1 - y) * width + x)];
                    if (p[0] != want.rgbRed || p[1] != want.rgbGreen || p[2] != want.rgbBlue || p[3] != wantAlpha)
                        ++wrong;
                }
            }
        // Mismatches from both readers are counted together, and any single one fails the case.
        EXPECT_EQ(wrong, 0);
    }
}

TEST(PngEncode, ATransparentIndexGoesFirstInTheFileOnly)
{
    CRasterImage image = PaletteImage(8, 20, 5);
    image.SetTransIndex(5);
    const RGBQUAD entry5 = image.GetPaletteColor(5);
    const Snapshot before(image);

    const std::vector<BYTE> bytes = EncodeToBytes(image);
    ASSERT_FALSE(bytes.empty()) << image.GetLastError();
    // The caller's palette, pixel indices and transparent index stay as they were.
    EXPECT_TRUE(Snapshot(image) == before);

    const Reference header = ReadReference(bytes, false);
    ASSERT_EQ(header.fileColorType, PNG_COLOR_TYPE_PALETTE);
    ASSERT_EQ(header.palette.size(), 256u);
    // The file's entry 0 holds the colour of image entry 5, and tRNS is the single value 0, so
    // index 0 is the transparent one in the file.
    EXPECT_EQ(header.palette[0].red, entry5.rgbRed);
    EXPECT_EQ(header.palette[0].green, entry5.rgbGreen);
    EXPECT_EQ(header.palette[0].blue, entry5.rgbBlue);
    EXPECT_EQ(header.trans, std::vector<BYTE>{0});

    CRasterImage again;
    ASSERT_TRUE(DecodeInto(again, bytes)) << again.GetLastError();
    EXPECT_EQ(again.GetTransIndex(), 0);
    for (long y = 0; y < 5; ++y)
        for (long x = 0; x < 20; ++x) {
            const BYTE index = image.GetPixelIndex(x, y);
            // Indices 5 and 0 trade places in the file and the rest stay as they are: a pixel of
            // index 0 reads back as 5.
            const BYTE expected = index == 5 ? 0 : index == 0 ? 5 : index;
            ASSERT_EQ(again.GetPixelIndex(x, y), expected) << x << "," << y;
        }
}

TEST(PngEncode, ATransparentColourBecomesAlphaWithoutTouchingTheImage)
{
    CRasterImage image = TrueColourImage(6, 3);
    image.SetPixelColor(1, 1, RGBQUAD{255, 255, 255, 0});
    image.SetPixelColor(4, 0, RGBQUAD{255, 255, 255, 0});
    // For a 24-bit image, a transparent index of 0 or more makes the transparent colour count, as
    // EffectiveAlpha reads it.
    image.SetTransIndex(0);
    image.SetTransColor(RGBQUAD{255, 255, 255, 0});
    const Snapshot before(image);

    const std::vector<BYTE> bytes = EncodeToBytes(image);
    ASSERT_FALSE(bytes.empty()) << image.GetLastError();
    // The alpha built for writing must not be left on the caller's image.
    EXPECT_FALSE(image.HasAlpha());
    EXPECT_TRUE(Snapshot(image) == before);
    CRasterImage again;
    ASSERT_TRUE(DecodeInto(again, bytes)) << again.GetLastError();
    ASSERT_TRUE(again.HasAlpha());
    // Only the two pure white pixels turn transparent.
    for (long y = 0; y < 3; ++y)
        for (long x = 0; x < 6; ++x)
            EXPECT_EQ(again.AlphaGet(x, y), (x == 1 && y == 1) || (x == 4 && y == 0) ? 0 : 255) << x << "," << y;

    // With an alpha channel of its own, the channel is not changed either.
    image.AlphaCreate();
    for (long x = 0; x < 6; ++x)
        image.AlphaSet(x, 1, 200);
    const Snapshot withAlpha(image);
    ASSERT_TRUE(DecodeInto(again, EncodeToBytes(image))) << again.GetLastError();
    EXPECT_TRUE(Snapshot(image) == withAlpha);
    // The channel value 200 on row 1 is written as it is, the white pixel at (1,1) still becomes
    // 0, and pixels without a set value read 255.
    EXPECT_EQ(again.AlphaGet(0, 1), 200);
    EXPECT_EQ(again.AlphaGet(1, 1), 0);
    EXPECT_EQ(again.AlphaGet(0, 0), 255);
}

TEST(PngEncode, AlphaMaxScalesTheWrittenAlpha)
{
    CRasterImage image = TrueColourImage(3, 1);
    image.AlphaCreate();
    image.AlphaSet(1, 0, 100);
    image.AlphaSet(2, 0, 0);
    // AlphaSetMax(128) scales on write: the default 255 becomes 128, 100 becomes 50, and 0 stays
    // 0.
    image.AlphaSetMax(128);
    CRasterImage again;
    ASSERT_TRUE(DecodeInto(again, EncodeToBytes(image))) << again.GetLastError();
    EXPECT_EQ(again.AlphaGet(0, 0), 128);
    EXPECT_EQ(again.AlphaGet(1, 0), 50);
    EXPECT_EQ(again.AlphaGet(2, 0), 0);
}

TEST(PngEncode, PaletteAlphaWritesOneTransparencyEntryPerColour)
{
    CRasterImage image = PaletteImage(4, 4, 4);
    // A 4-bit palette has 16 entries; entry i gets alpha i*16.
    for (BYTE i = 0; i < 16; ++i)
        image.GetPalette()[i].rgbReserved = (BYTE)(i * 16);
    image.AlphaPaletteEnable(true);
    const Reference header = ReadReference(EncodeToBytes(image), false);
    ASSERT_EQ(header.trans.size(), 16u);
    // tRNS holds one entry per palette colour, 16 for a 4-bit image, each taken from that entry's
    // rgbReserved.
    for (BYTE i = 0; i < 16; ++i)
        EXPECT_EQ(header.trans[i], i * 16);
}

// A memory stream whose writes fail after `writesAllowed`.
class FailingStream : public CRasterMemStream {
public:
    // Opened here so that writes which are allowed land in the memory stream.
    explicit FailingStream(int writesAllowed) : m_writesAllowed(writesAllowed) { Open(); }
    size_t Write(const void* buffer, size_t size, size_t count) override
    {
        // Post-decrement means that with writesAllowed n the first n writes pass and every later
        // one returns 0.
        if (m_writesAllowed-- <= 0)
            return 0;
        return CRasterMemStream::Write(buffer, size, count);
    }

private:
    int m_writesAllowed;
};

TEST(PngEncode, OutputFailuresAreReported)
{
    CRasterImage image = TrueColourImage(40, 40);
    // 0, 1 and 3 make the failure land on the first write and on later ones. Each must end with
    // the same text.
    for (int allowed : {0, 1, 3}) {
        FailingStream stream(allowed);
        // Cleared first so that a text left from the previous round cannot pass the check.
        std::strcpy(image.GetLastError(), "");
        EXPECT_FALSE(image.Encode(&stream, RASTER_FORMAT_PNG)) << allowed;
        EXPECT_STREQ(image.GetLastError(), "Error saving PNG file");
    }
    std::strcpy(image.GetLastError(), "untouched");
    // A null stream fails without setting a text, so the seeded text stays.
    EXPECT_FALSE(image.Encode(static_cast<CRasterStream*>(nullptr), RASTER_FORMAT_PNG));
    EXPECT_STREQ(image.GetLastError(), "untouched");

    CRasterImage empty;
    CRasterMemStream stream;
    stream.Open();
    // An empty image fails with a text of its own.
    EXPECT_FALSE(empty.Encode(&stream, RASTER_FORMAT_PNG));
    EXPECT_STRNE(empty.GetLastError(), "");
}

} // namespace
