// The PNG decoder against PngSuite, files made by others: every colour type,
// bit depth, interlacing and transparency decodes to the pixels libpng itself
// delivers, to what netpbm's pngtopnm reads where the two mean the same, and each
// interlaced file to the same picture as its non-interlaced twin.
#include "tests/raster/codecs/png/PngTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace pngtest;

// Lists the names of the .png files directly in the suite directory; the directory iterator throws
// if the directory is missing, so a wrong data path fails the test rather than finding no files.
std::vector<std::string> SuiteFiles()
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(kSuite))
        if (entry.path().extension() == ".png")
            names.push_back(entry.path().filename().string());
    // Directory iteration order is unspecified, so sorting keeps the order of files and reports
    // the same on every run.
    std::sort(names.begin(), names.end());
    return names;
}

// Decodes a private copy of the bytes; success is not checked here, so every caller asserts
// IsValid and shows GetLastError.
CRasterImage Decode(const std::vector<BYTE>& bytes)
{
    std::vector<BYTE> copy = bytes;
    CRasterImage image;
    image.Decode(copy.data(), (DWORD)copy.size(), RASTER_FORMAT_PNG);
    return image;
}

// Stops a comparison after a few reports, so one fault does not flood the log.
struct Mismatches {
    int count = 0;
    // Returns true for the first three calls only, while count keeps rising, so the final
    // EXPECT_EQ(count, 0) still sees the full number of bad pixels.
    bool Report() { return ++count <= 3; }
};

TEST(PngSuite, EveryFileDecodesToThePixelsLibpngDelivers)
{
    const std::vector<std::string> names = SuiteFiles();
    // The exact count catches a data directory with files missing or extra ones added.
    ASSERT_EQ(names.size(), 60u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::vector<BYTE> bytes = ReadFile(kSuite + name);
        // Reads with the codec's transformations, so ref holds the pixels the codec should
        // produce.
        const Reference ref = ReadReference(bytes);
        ASSERT_TRUE(ref.valid);
        CRasterImage image = Decode(bytes);
        ASSERT_TRUE(image.IsValid()) << image.GetLastError();
        EXPECT_EQ(image.GetType(), (DWORD)RASTER_FORMAT_PNG);
        ASSERT_EQ(image.GetWidth(), ref.width);
        ASSERT_EQ(image.GetHeight(), ref.height);

        const bool expectAlpha = ref.channels == 4;
        // Multi-channel output is 24 bpp with any alpha held apart; a single channel keeps its
        // depth except 2 bits, which becomes 4. For example a 2-bit grey file expects 4 bpp, and
        // an 8-bit palette file expects 8.
        const DWORD expectDepth = ref.channels > 1 ? 24 : ref.bitDepth == 2 ? 4 : (DWORD)ref.bitDepth;
        EXPECT_EQ(image.GetBpp(), expectDepth);
        EXPECT_EQ(image.HasAlpha(), expectAlpha);

        const bool paletteFile = ref.fileColorType == PNG_COLOR_TYPE_PALETTE;
        // Grey levels of the delivered samples: 0 ... 2^depth - 1 spread over 0 ... 255.
        const unsigned greyStep = ref.channels == 1 ? 255 / ((1u << ref.bitDepth) - 1) : 0;
        Mismatches wrong;
        for (long y = 0; y < (long)ref.height; ++y) {
            // The image stores rows bottom first, so top row y sits at height - 1 - y; with height
            // 32, y = 0 is stored row 31.
            const long stored = (long)ref.height - 1 - y;
            for (long x = 0; x < (long)ref.width; ++x) {
                const RGBQUAD got = image.GetPixelColor(x, stored, false);
                unsigned r, g, b, a = 255;
                if (ref.channels == 1) {
                    const unsigned v = ref.Sample(x, y, 0);
                    if (paletteFile) {
                        r = ref.palette[v].red, g = ref.palette[v].green, b = ref.palette[v].blue;
                        // A palette file must also keep the file's index, not only its colour.
                        EXPECT_EQ(image.GetPixelIndex(x, stored), v);
                    } else {
                        r = g = b = v * greyStep;
                    }
                } else if (ref.fileColorType & PNG_COLOR_MASK_COLOR) {
                    // ReadReference asked libpng for BGR order on colour files, so sample 0 is
                    // blue.
                    b = ref.Sample(x, y, 0), g = ref.Sample(x, y, 1), r = ref.Sample(x, y, 2);
                    if (expectAlpha)
                        a = ref.Sample(x, y, 3);
                } else {
                    // Only 16-bit grey+alpha reaches here: it was expanded to RGB without BGR
                    // order, and it keeps its alpha as sample 3.
                    r = ref.Sample(x, y, 0), g = ref.Sample(x, y, 1), b = ref.Sample(x, y, 2);
                    a = ref.Sample(x, y, 3);
                }
                // Without an alpha channel the decoded pixel counts as opaque, which matches the
                // default a = 255.
                const unsigned gotAlpha = expectAlpha ? image.AlphaGet(x, stored) : 255;
                if ((got.rgbRed != r || got.rgbGreen != g || got.rgbBlue != b || gotAlpha != a) && wrong.Report())
                    ADD_FAILURE() << "pixel " << x << "," << y << " is " << (int)got.rgbRed << ","
                                  << (int)got.rgbGreen << "," << (int)got.rgbBlue << "/" << gotAlpha
                                  << ", libpng gives " << r << "," << g << "," << b << "/" << a;
            }
        }
        EXPECT_EQ(wrong.count, 0);

        // A palette file's tRNS: one 0 marks index 0 transparent, anything
        // else becomes palette alpha with 255 past the table.
        if (paletteFile && !ref.trans.empty()) {
            // A tRNS of one zero entry is expected as transparent index 0 with no alpha palette.
            if (ref.trans.size() == 1 && ref.trans[0] == 0) {
                EXPECT_EQ(image.GetTransIndex(), 0);
                EXPECT_FALSE(image.AlphaPaletteIsEnabled());
            } else {
                EXPECT_TRUE(image.AlphaPaletteIsEnabled());
                // Every palette entry is checked, and entries past the tRNS table must be opaque.
                for (DWORD i = 0; i < image.GetNumColors(); ++i)
                    EXPECT_EQ(image.GetPaletteColor((BYTE)i).rgbReserved, i < ref.trans.size() ? ref.trans[i] : 255)
                        << "entry " << i;
            }
        } else {
            // Grey and RGB tRNS is composed into the pixels, so no transparent index or alpha
            // palette may remain.
            EXPECT_EQ(image.GetTransIndex(), -1);
            EXPECT_FALSE(image.AlphaPaletteIsEnabled());
        }
    }
}

// The files whose decoded pixels mean what pngtopnm reads: no composition
// over a background is involved. 16-bit samples are stripped here and scaled
// there, so they may differ by one.
TEST(PngSuite, FilesWithoutCompositionMatchPngtopnm)
{
    if (!HavePngtopnm())
        GTEST_SKIP() << "netpbm is not installed";
    int checked = 0;
    for (const std::string& name : SuiteFiles()) {
        const std::vector<BYTE> bytes = ReadFile(kSuite + name);
        // Header only: ref.valid stays false, and only the header, tRNS and bKGD fields are
        // filled.
        const Reference header = ReadReference(bytes, false);
        const bool hasTrns = header.hasTrns;
        const bool paletteFile = header.fileColorType == PNG_COLOR_TYPE_PALETTE;
        const bool withAlpha = header.fileColorType & PNG_COLOR_MASK_ALPHA;
        // Composed over a background: grey or RGB with tRNS, grey+alpha 8, RGBA 16.
        const bool composed = (hasTrns && !paletteFile) || (withAlpha && header.pixelDepth != 32);
        if (composed)
            continue;
        SCOPED_TRACE(name);
        CRasterImage image = Decode(bytes);
        ASSERT_TRUE(image.IsValid()) << image.GetLastError();
        const PeerRgba peer = PeerRgba::Read(kSuite + name);
        ASSERT_TRUE(peer.valid);
        ASSERT_EQ(image.GetWidth(), peer.width);
        ASSERT_EQ(image.GetHeight(), peer.height);
        // 16-bit files allow an error of one, since stripping and pngtopnm's rounded scaling can
        // differ by one step.
        const int tolerance = header.fileBitDepth == 16 ? 1 : 0;
        Mismatches wrong;
        for (long y = 0; y < (long)peer.height; ++y) {
            for (long x = 0; x < (long)peer.width; ++x) {
                const long stored = (long)peer.height - 1 - y;
                const RGBQUAD c = image.GetPixelColor(x, stored, false);
                BYTE a = 255;
                // Alpha comes from the first source the image has: an alpha channel, then the
                // palette alpha, then a transparent index, which gives 0 only on pixels using that
                // index.
                if (image.HasAlpha())
                    a = image.AlphaGet(x, stored);
                else if (image.AlphaPaletteIsEnabled())
                    a = c.rgbReserved;
                else if (image.GetTransIndex() >= 0 && image.GetPixelIndex(x, stored) == image.GetTransIndex())
                    a = 0;
                const BYTE* p = peer.Pixel(x, y);
                const bool close = std::abs(c.rgbRed - p[0]) <= tolerance && std::abs(c.rgbGreen - p[1]) <= tolerance
                                   && std::abs(c.rgbBlue - p[2]) <= tolerance && std::abs(a - p[3]) <= tolerance;
                if (!close && wrong.Report())
                    ADD_FAILURE() << "pixel " << x << "," << y << " is " << (int)c.rgbRed << "," << (int)c.rgbGreen
                                  << "," << (int)c.rgbBlue << "/" << (int)a << ", pngtopnm reads " << (int)p[0]
                                  << "," << (int)p[1] << "," << (int)p[2] << "/" << (int)p[3];
            }
        }
        EXPECT_EQ(wrong.count, 0);
        ++checked;
    }
    // A floor on checked files, so a filter that skipped nearly everything could not pass
    // unnoticed.
    EXPECT_GE(checked, 40);
}

TEST(PngSuite, InterlacedFilesDecodeLikeTheirTwins)
{
    int pairs = 0;
    for (const std::string& name : SuiteFiles()) {
        // Names starting with 'i' are taken as interlaced; their twin is the same name without
        // that letter.
        if (name[0] != 'i')
            continue;
        SCOPED_TRACE(name);
        const std::vector<BYTE> interlacedBytes = ReadFile(kSuite + name), plainBytes = ReadFile(kSuite + name.substr(1));
        // Some interlaced copies lack their twin's bKGD, and so compose over another background.
        if (ReadReference(interlacedBytes, false).hasBackground != ReadReference(plainBytes, false).hasBackground)
            continue;
        CRasterImage interlaced = Decode(interlacedBytes);
        CRasterImage plain = Decode(plainBytes);
        ASSERT_TRUE(interlaced.IsValid()) << interlaced.GetLastError();
        ASSERT_TRUE(plain.IsValid()) << plain.GetLastError();
        // Depth and alpha must agree before pixels are compared, or the colours could match by
        // chance.
        ASSERT_EQ(interlaced.GetBpp(), plain.GetBpp());
        ASSERT_EQ(interlaced.HasAlpha(), plain.HasAlpha());
        Mismatches wrong;
        for (long y = 0; y < (long)plain.GetHeight(); ++y)
            for (long x = 0; x < (long)plain.GetWidth(); ++x) {
                // memcmp compares all four bytes, rgbReserved included.
                const RGBQUAD a = interlaced.GetPixelColor(x, y, true), b = plain.GetPixelColor(x, y, true);
                if (std::memcmp(&a, &b, sizeof a) != 0 && wrong.Report())
                    ADD_FAILURE() << "pixel " << x << "," << y << " differs";
            }
        EXPECT_EQ(wrong.count, 0);
        ++pairs;
    }
    // The exact count of compared pairs catches twins that went missing or were skipped by the
    // bKGD check.
    EXPECT_EQ(pairs, 19);
}

} // namespace
