// The JPEG-2000 family codec on its own: each member writes and reads back,
// the encoder's refusals and rate, deep samples scaled rather than cut,
// bitmaps and Sun raster variants, components read as frames, and hostile
// files refused with a text, without touching the target or printing.
#include "raster/codecs/RasterJ2kCodec.h"
#include "tests/raster/codecs/j2k/J2kTestSupport.h"
#include "tests/support/TempFolder.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdio>

using namespace j2ktest;

namespace {

// The prepared code streams for the frames test live in the j2k folder of the test data.
const std::string kData = std::string(KV_TEST_DATA_DIR) + "/j2k/";

// One format code of the family, the name printed in traces, and whether the round-trip and
// detection tests also try a 24-bit picture.
struct Member {
    DWORD code;
    const char* name;
    bool colour; // writes 24-bit pictures
};
// Five members; PGX is the only one marked without colour, so it is checked in grey only and the
// detection test skips it.
const Member kMembers[] = {{RASTER_FORMAT_JP2, "JP2", true},
                           {RASTER_FORMAT_JPC, "JPC", true},
                           {RASTER_FORMAT_PGX, "PGX", false},
                           {RASTER_FORMAT_PNM, "PNM", true},
                           {RASTER_FORMAT_RAS, "RAS", true}};

// Each member must return a grey picture as one 8-bit grey frame whose type is the member's own
// code, with every pixel unchanged.
TEST(J2kFamily, EachMemberWritesAndReadsBackItsPixels)
{
    for (const Member& m : kMembers) {
        SCOPED_TRACE(m.name);
        // An odd width leaves padding in every row of the image and of the Sun raster file.
        CRasterImage grey = GreyPattern(13, 7);
        // Quality 100 makes the JPEG-2000 members encode losslessly, as the rate test's "lossless"
        // case shows; a lower value would break the exact pixel comparison.
        grey.SetJpegQuality(100);
        CRasterImage back;
        ASSERT_TRUE(Decoded(back, Encoded(grey, m.code), m.code)) << back.GetLastError();
        EXPECT_EQ(back.GetBpp(), 8);
        EXPECT_TRUE(back.IsGrayScale());
        EXPECT_EQ(back.GetNumFrames(), 1);
        EXPECT_EQ(back.GetType(), m.code);
        ExpectSamePixels(back, grey, std::string(m.name) + " grey");
        if (!m.colour)
            continue;
        CRasterImage colour = ColourPattern(11, 6);
        colour.SetJpegQuality(100);
        CRasterImage backColour;
        ASSERT_TRUE(Decoded(backColour, Encoded(colour, m.code), m.code)) << backColour.GetLastError();
        EXPECT_EQ(backColour.GetBpp(), 24);
        ExpectSamePixels(backColour, colour, std::string(m.name) + " colour");
    }
}

TEST(J2kFamily, TheFileDecidesTheMemberAndDetectionStartsWhereTheStreamStands)
{
    CRasterImage colour = ColourPattern(9, 5);
    colour.SetJpegQuality(100);
    for (const Member& m : kMembers) {
        if (!m.colour)
            continue;
        SCOPED_TRACE(m.name);
        // Asked for PNM, given another member: the file's own format is read.
        CRasterImage asked;
        // The pixels come from the bytes' real format, but the type reported is the code passed
        // in, PNM here.
        ASSERT_TRUE(Decoded(asked, Encoded(colour, m.code), RASTER_FORMAT_PNM)) << asked.GetLastError();
        EXPECT_EQ(asked.GetType(), (DWORD)RASTER_FORMAT_PNM);
        ExpectSamePixels(asked, colour, m.name);

        // Embedded after other bytes, found by detection from the stream's position.
        Bytes embedded = Text("junk!") + Encoded(colour, m.code);
        // Text("junk!") is five bytes, so seeking to 5 puts the stream at the first byte of the
        // picture; detection must start there and not at offset 0.
        CRasterMemStream stream(embedded.data(), (DWORD)embedded.size());
        ASSERT_TRUE(stream.Seek(5, 0));
        CRasterImage found;
        ASSERT_TRUE(found.Decode(&stream, RASTER_FORMAT_UNKNOWN)) << found.GetLastError();
        stream.GetBuffer(true);
        ExpectSamePixels(found, colour, std::string(m.name) + " embedded");
    }
}

TEST(J2kFamily, EncodingRefusesWhatTheFormatsCannotHold)
{
    CRasterImage colour = ColourPattern(4, 4);
    CRasterImage mapped(4, 4, 8, 0);
    mapped.SetStdPalette();
    CRasterImage empty;
    struct Case {
        CRasterImage* image;
        DWORD code;
        bool stream;
        const char* text;
    } cases[] = {
        {&colour, RASTER_FORMAT_PGX, true, "PGX can save only GrayScale images"},
        {&mapped, RASTER_FORMAT_PNM, true, "JasPer can save only RGB or GrayScale images"},
        {&mapped, RASTER_FORMAT_JP2, true, "JasPer can save only RGB or GrayScale images"},
        {&empty, RASTER_FORMAT_RAS, true, "null image!!!"},
        {&colour, RASTER_FORMAT_JPC, false, "null file handler"},
    };
    // Each case must fail and leave exactly its text; a case whose stream flag is false hands the
    // encoder a null stream instead of the opened one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CRasterMemStream out;
        ASSERT_TRUE(out.Open());
        EXPECT_FALSE(c.image->Encode(c.stream ? &out : nullptr, c.code));
        EXPECT_STREQ(c.image->GetLastError(), c.text);
    }
    // A code outside the family, asked of the codec itself.
    CRasterJ2kCodec codec;
    // The codec is given a picture first, so the empty-image check cannot answer; asking it for
    // BMP then yields its own refusal, trailing newline included.
    codec.Copy(colour);
    CRasterMemStream out;
    ASSERT_TRUE(out.Open());
    EXPECT_FALSE(codec.Encode(&out, RASTER_FORMAT_BMP));
    EXPECT_STREQ(codec.GetLastError(), "error: cannot encode image\n");
}

TEST(J2kFamily, JpegQualitySetsTheRateOfJpeg2000)
{
    // raw is 12288 bytes; quality 90 must fit in 11059 + 200 bytes and quality 20 in 2457 + 200,
    // the 200 allowing for headers.
    CRasterImage colour = ColourPattern(64, 64);
    const size_t raw = 64 * 64 * 3;
    colour.SetJpegQuality(100);
    const Bytes lossless = Encoded(colour, RASTER_FORMAT_JP2);
    colour.SetJpegQuality(90);
    const Bytes rated = Encoded(colour, RASTER_FORMAT_JP2);
    colour.SetJpegQuality(20);
    const Bytes small = Encoded(colour, RASTER_FORMAT_JPC);
    ASSERT_FALSE(lossless.empty());
    // The noise makes the lossless file larger than nine tenths of the samples.
    EXPECT_GT(lossless.size(), raw * 9 / 10);
    EXPECT_LE(rated.size(), raw * 9 / 10 + 200);
    EXPECT_LE(small.size(), raw * 2 / 10 + 200);
    CRasterImage back;
    ASSERT_TRUE(Decoded(back, lossless, RASTER_FORMAT_JP2)) << back.GetLastError();
    ExpectSamePixels(back, colour, "lossless");
    // The lossy files are only required to decode; their pixels may differ.
    EXPECT_TRUE(Decoded(back, rated, RASTER_FORMAT_JP2)) << back.GetLastError();
    EXPECT_TRUE(Decoded(back, small, RASTER_FORMAT_JPC)) << back.GetLastError();
}

// The grey levels of the bottom-up image's top row, left to right.
std::vector<int> TopRow(const CRasterImage& image)
{
    // The image is stored bottom-up, so the top row is y = height - 1; each pixel must be grey,
    // and its red value is recorded even when the check fails.
    std::vector<int> levels;
    for (long x = 0; x < (long)image.GetWidth(); ++x) {
        const RGBQUAD c = image.GetPixelColor(x, (long)image.GetHeight() - 1, false);
        EXPECT_TRUE(c.rgbRed == c.rgbGreen && c.rgbGreen == c.rgbBlue) << x;
        levels.push_back(c.rgbRed);
    }
    return levels;
}

// Every file is decoded with PGX asked for, so PGM and bitmaps are found by their own headers;
// samples are rescaled to 0..255 with rounding.
TEST(J2kFamily, SamplesAreScaledToTheImageNotCutToTheirLowBits)
{
    // The 16-bit samples 0x0000, 0x00FF, 0x8000, 0xFFFF: 255 * 255 / 65535 is 0.99, read as 1, and
    // 32768 * 255 / 65535 is 127.5, read as 128, where keeping the low byte would give 0, 255, 0,
    // 255. deepLittle holds the same samples with each pair of bytes swapped.
    const Bytes deep = {0x00, 0x00, 0x00, 0xFF, 0x80, 0x00, 0xFF, 0xFF};
    const Bytes deepLittle = {0x00, 0x00, 0xFF, 0x00, 0x00, 0x80, 0xFF, 0xFF};
    struct Case {
        const char* what;
        Bytes file;
        int bpp;
        std::vector<int> levels;
    } cases[] = {
        {"16-bit PGX", Text("PG ML + 16 4 1\n") + deep, 24, {0, 1, 128, 255}},
        {"16-bit little-endian PGX", Text("PG LM +16 4 1\n") + deepLittle, 24, {0, 1, 128, 255}},
        {"16-bit PGM", Text("P5\n4 1\n65535\n") + deep, 24, {0, 1, 128, 255}},
        {"signed PGX", Text("PG ML - 8 3 1\n") + Bytes{0x80, 0x00, 0x7F}, 8, {0, 128, 255}},
        {"12-bit plain PGM", Text("P2 3 1 4095 0 2048 4095"), 24, {0, 128, 255}},
        {"maximum 200", Text("P2\n# a comment\n3 1\n200\n0 100 200\n"), 8, {0, 128, 255}},
        {"4-bit PGM", Text("P5 3 1 15\n") + Bytes{0, 5, 15}, 4, {0, 85, 255}},
        {"plain bitmap", Text("P1\n3 1\n1 01"), 1, {0, 255, 0}},
        {"raw bitmap", Text("P4\n10 1\n") + Bytes{0xA0, 0x40}, 1, {0, 255, 0, 255, 255, 255, 255, 255, 255, 0}},
    };
    // Other worked values: signed 8-bit -128, 0, 127 move up by 128 to 0, 128, 255; 2048 of 4095
    // and 100 of 200 both give 128; 5 of 15 gives 85. In bitmaps 1 is black, so 0xA0 0x40 reads
    // 1010000001 as 0, 255, 0, 255, 255, 255, 255, 255, 255, 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CRasterImage image;
        ASSERT_TRUE(Decoded(image, c.file, RASTER_FORMAT_PGX)) << image.GetLastError();
        EXPECT_EQ(image.GetBpp(), c.bpp);
        EXPECT_EQ(TopRow(image), c.levels);
    }
}

TEST(J2kFamily, SunRasterVariants)
{
    const Bytes bgr = {10, 20, 30, 40, 50, 60};
    struct Case {
        const char* what;
        Bytes file;
        int bpp;
        // Colours of the top row as red, green, blue.
        std::vector<std::array<int, 3>> colours;
    } cases[] = {
        {"1-bit, 1 is black, rows padded to 16 bits", SunHeader(3, 1, 1, 2, 1, 0, 0) + Bytes{0x40, 0x00}, 1,
         {{255, 255, 255}, {0, 0, 0}, {255, 255, 255}}},
        {"24-bit blue first", SunHeader(2, 1, 24, 6, 1, 0, 0) + bgr, 24, {{30, 20, 10}, {60, 50, 40}}},
        {"24-bit red first", SunHeader(2, 1, 24, 6, 3, 0, 0) + bgr, 24, {{10, 20, 30}, {40, 50, 60}}},
        {"32-bit with a pad byte", SunHeader(1, 1, 32, 4, 1, 0, 0) + Bytes{0xEE, 1, 2, 3}, 24, {{3, 2, 1}}},
        {"8-bit colour map", SunHeader(2, 1, 8, 2, 1, 1, 6) + Bytes{200, 7, 100, 8, 50, 9} + Bytes{1, 0}, 24,
         {{7, 8, 9}, {200, 100, 50}}},
        {"8-bit grey map", SunHeader(2, 1, 8, 2, 1, 1, 6) + Bytes{9, 90, 9, 90, 9, 90} + Bytes{1, 0}, 8,
         {{90, 90, 90}, {9, 9, 9}}},
    };
    // For these cases, 0x40 sets only the middle of three bits, giving white, black, white. Type 1
    // stores blue first, so 10, 20, 30 is red 30; type 3 stores red first. In the 32-bit case the
    // pad byte 0xEE comes first. A map of 6 bytes holds two reds, two greens, then two blues, so
    // index 1 is (7, 8, 9); a map whose three channels match yields an 8-bit grey picture.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CRasterImage image;
        ASSERT_TRUE(Decoded(image, c.file, RASTER_FORMAT_RAS)) << image.GetLastError();
        EXPECT_EQ(image.GetBpp(), c.bpp);
        for (size_t x = 0; x < c.colours.size(); ++x) {
            const RGBQUAD p = image.GetPixelColor((long)x, (long)image.GetHeight() - 1, false);
            EXPECT_EQ((std::array<int, 3>{p.rgbRed, p.rgbGreen, p.rgbBlue}), c.colours[x]) << x;
        }
    }

    // Byte-encoded 3x2 rows of 4 bytes: a run crossing the rows, an escaped 0x80 and literals.
    const Bytes encoded = SunHeader(3, 2, 8, 7, 2, 0, 0) + Bytes{0x80, 0x04, 0x11, 0x80, 0x00, 5, 6, 7};
    // 0x80 0x04 0x11 is a run of five 0x11: three pixels and the pad byte of the first row, then
    // the second row's first pixel; 0x80 0x00 is one literal 0x80, then 5 and 6 finish that row.
    CRasterImage image;
    ASSERT_TRUE(Decoded(image, encoded, RASTER_FORMAT_RAS)) << image.GetLastError();
    const int expected[2][3] = {{0x11, 0x11, 0x11}, {0x11, 0x80, 5}};
    // The file's row y is the image's row 1 - y, because the image is stored bottom-up.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(image.GetPixelIndex(x, 1 - y), expected[y][x]) << x << "," << y;
}

TEST(J2kFamily, ComponentsOfDifferentSizesAreFrames)
{
    // Its two components are 4x4 and 2x2, so each is read as its own frame, and the frame asked
    // for with SetFrame before decoding picks which one.
    const Bytes twoPlanes = ReadFile(kData + "two-planes.j2k");
    ASSERT_FALSE(twoPlanes.empty());
    CRasterImage first;
    ASSERT_TRUE(Decoded(first, twoPlanes, RASTER_FORMAT_JPC)) << first.GetLastError();
    EXPECT_EQ(first.GetNumFrames(), 2);
    ASSERT_EQ(first.GetWidth(), 4u);
    ASSERT_EQ(first.GetBpp(), 8);
    // The first component holds 1 to 16 row by row from the top of the picture.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(first.GetPixelIndex(x, 3 - y), 1 + 4 * y + x);

    CRasterImage second;
    second.SetFrame(1);
    ASSERT_TRUE(Decoded(second, twoPlanes, RASTER_FORMAT_JPC)) << second.GetLastError();
    ASSERT_EQ(second.GetWidth(), 2u);
    ASSERT_EQ(second.GetHeight(), 2u);
    EXPECT_EQ(second.GetPixelIndex(0, 1), 0xAA);
    EXPECT_EQ(second.GetPixelIndex(1, 1), 0xBB);
    EXPECT_EQ(second.GetPixelIndex(0, 0), 0xCC);
    EXPECT_EQ(second.GetPixelIndex(1, 0), 0xDD);

    // Only frames 0 and 1 exist; an index past the last or below 0 is refused with the same text.
    for (long frame : {2L, -1L}) {
        CRasterImage wrong;
        wrong.SetFrame(frame);
        EXPECT_FALSE(Decoded(wrong, twoPlanes, RASTER_FORMAT_JPC));
        EXPECT_STREQ(wrong.GetLastError(), "wrong frame!");
    }

    CRasterImage many;
    // A code stream of 65 components is refused outright.
    EXPECT_FALSE(Decoded(many, ReadFile(kData + "65-planes.j2k"), RASTER_FORMAT_JPC));
    EXPECT_STREQ(many.GetLastError(), "error: too much components");
}

// Runs `work` with the process's standard error sent to a file; what it printed.
template <class Work>
std::string StandardErrorOf(Work work)
{
    testsupport::TempFolder folder("j2k-stderr-");
    const std::string path = folder.Path() + "/stderr";
    // Flushing before redirecting keeps earlier buffered text out of the file; the flush after
    // work makes everything it printed land in the file before descriptor 2 is restored.
    std::fflush(stderr);
    // The original descriptor 2 is kept so dup2 can put it back afterwards; both the copy and the
    // sink are closed once it is restored.
    const int saved = dup(2);
    const int sink = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(sink, 2);
    work();
    std::fflush(stderr);
    dup2(saved, 2);
    close(sink);
    close(saved);
    const Bytes printed = ReadFile(path);
    return std::string(printed.begin(), printed.end());
}

TEST(J2kFamily, HostileFilesAreRefusedWithATextAndPrintNothing)
{
    CRasterImage colour = ColourPattern(16, 16);
    colour.SetJpegQuality(100);
    const Bytes stream = Encoded(colour, RASTER_FORMAT_JPC);
    const Bytes file = Encoded(colour, RASTER_FORMAT_JP2);
    ASSERT_GT(stream.size(), 40u);
    // The size and the tile size of the code stream's header say 60000 x 60000.
    Bytes huge = stream;
    for (size_t at : {8, 12, 24, 28}) {
        huge[at] = 0;
        huge[at + 1] = 0;
        huge[at + 2] = 0xEA;
        huge[at + 3] = 0x60;
    }
    const char* const load = "error: cannot load image data";
    struct Case {
        const char* what;
        Bytes bytes;
        const char* text;
    } cases[] = {
        {"nothing known", Text("XYZ not a picture"), load},
        {"empty", Bytes{}, load},
        {"code stream cut in half", Bytes(stream.begin(), stream.begin() + (long)stream.size() / 2), load},
        {"JP2 cut after its header", Bytes(file.begin(), file.begin() + 60), load},
        {"JP2 signature and noise", Bytes(file.begin(), file.begin() + 12) + Bytes(64, 0x5A), load},
        {"code stream of 60000 x 60000", huge, "error: cannot allocate memory"},
        {"PGX larger than its file", Text("PG ML + 8 100000 100000\n") + Bytes(10, 1), load},
        {"PGX of 17 bits", Text("PG ML + 17 1 1\n") + Bytes(4, 1), load},
        {"PGX without byte order", Text("PG XY + 8 1 1\n") + Bytes(1, 1), load},
        {"PGX width beyond 31 bits", Text("PG ML + 8 99999999999 1\n") + Bytes(1, 1), load},
        {"PPM larger than its file", Text("P6\n65536 65536\n255\n") + Bytes(4, 1), load},
        {"PGM maximum 0", Text("P5 2 2 0\n") + Bytes(4, 0), load},
        {"PPM maximum 70000", Text("P6 1 1 70000\n") + Bytes(6, 0), load},
        {"plain PGM with a letter", Text("P2 2 1 255\n12 x"), load},
        {"plain bitmap with a 2", Text("P1 2 1\n1 2"), load},
        {"PGM of width 0", Text("P5 0 1 255\n") + Bytes(4, 0), load},
        {"Sun raster larger than its file", SunHeader(0x7FFFFFFF, 0x7FFFFFFF, 8, 0, 1, 0, 0) + Bytes(8, 0), load},
        {"Sun raster of depth 7", SunHeader(1, 1, 7, 2, 1, 0, 0) + Bytes(2, 0), load},
        {"Sun raster of type 5", SunHeader(1, 1, 8, 2, 5, 0, 0) + Bytes(2, 0), load},
        {"Sun raster map beyond the file", SunHeader(1, 1, 8, 2, 1, 2, 0xFFFFFFFF) + Bytes(8, 0), load},
        {"Sun raster map of 769 bytes", SunHeader(1, 1, 8, 2, 1, 1, 771) + Bytes(800, 0), load},
        {"Sun raster encoding cut short", SunHeader(4, 4, 8, 3, 2, 0, 0) + Bytes{0x80, 0x03, 0x07}, load},
        {"Sun raster encoding cut in an escape", SunHeader(2, 1, 8, 2, 2, 0, 0) + Bytes{0x80}, load},
    };
    // Every case starts from a 3x3 24-bit picture and is decoded with JP2 asked for; a refusal
    // must leave that picture's width and depth unchanged and print nothing on standard error.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CRasterImage kept = ColourPattern(3, 3);
        const std::string printed = StandardErrorOf([&] {
            EXPECT_FALSE(Decoded(kept, c.bytes, RASTER_FORMAT_JP2));
        });
        EXPECT_STREQ(kept.GetLastError(), c.text);
        EXPECT_EQ(printed, "");
        EXPECT_EQ(kept.GetWidth(), 3u);
        EXPECT_EQ(kept.GetBpp(), 24);
    }
}

}
