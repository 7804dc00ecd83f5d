// The image core and its pixel access at the numeric edges: sizes 0 and 1,
// palettes of 2, 16 and 256 entries, depths that are mapped, sizes that must
// be refused before anything is allocated, and the ownership rules of copies,
// transfers and ghosts.
#include "raster/image/RasterImage.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A ghost is made by the codecs only; the test reaches it as they do.
class GhostMaker : public CRasterImage {
public:
    // Wraps Ghost so a test can call it on an ordinary image; the resulting ghost compares equal
    // to its source and its Destroy returns false, as the ownership test below checks.
    void Share(const CRasterImage& source) { Ghost(&source); }
};

TEST(RasterImageCore, SizesAndDepths)
{
    // bits is the depth asked for and depth the one the image ends up with: 0 and 1 become 1, 2
    // becomes 4, 5 becomes 8, 16 and 32 become 24. effWidth is the row length rounded up to 4
    // bytes, and size is 40 plus the palette bytes plus effWidth times height. For 3x2 at 1 bit
    // that is rows of 4 bytes, a 2-entry palette of 8 bytes and 40 + 8 + 8 = 56; for 3x2 at 5 bits
    // it is 40 + 1024 + 8 = 1072.
    struct Case {
        DWORD width, height, bits;
        WORD depth;
        DWORD effWidth, colours, size;
    } cases[] = {
        {3, 2, 24, 24, 12, 0, 64},   {3, 2, 1, 1, 4, 2, 56},       {3, 2, 0, 1, 4, 2, 56},
        {3, 2, 2, 4, 4, 16, 112},    {3, 2, 5, 8, 4, 256, 1072},   {3, 2, 16, 24, 12, 0, 64},
        {3, 2, 32, 24, 12, 0, 64},   {1, 1, 4, 4, 4, 16, 108},     {0, 5, 8, 8, 0, 256, 1064},
        {33, 1, 1, 1, 8, 2, 56},     {1, 0, 24, 24, 4, 0, 40},
    };
    for (const Case& c : cases) {
        // Labels every failure with the case's width, height and depth, since the loop runs all
        // cases in one test.
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << "x" << c.bits);
        CRasterImage image(c.width, c.height, c.bits, 0);
        ASSERT_TRUE(image.IsValid());
        EXPECT_EQ(image.GetBpp(), c.depth);
        EXPECT_EQ(image.GetEffWidth(), c.effWidth);
        EXPECT_EQ(image.GetNumColors(), c.colours);
        EXPECT_EQ(image.GetSize(), c.size);
        // The resolution starts at 96 for every size and depth.
        EXPECT_EQ(image.GetXDPI(), 96);
        if (c.height) {
            // Rows are numbered from 0 to height - 1, so row height is one past the end and has no
            // address. The check is skipped for height 0, where GetBits(0) below must still return
            // a pointer.
            EXPECT_EQ(image.GetBits(c.height), nullptr);
        }
        EXPECT_NE(image.GetBits(0), nullptr);
        // Out-of-image reads must not touch memory an empty picture lacks.
        image.GetPixelColor(-1, 0, true);
        // For the 1x0 case, row 0 is already outside the image.
        image.GetPixelIndex(0, (long)c.height);
    }
}

TEST(RasterImageCore, HugeSizesAreRefusedBeforeAllocation)
{
    // text must match GetLastError exactly, so changing either message means changing this table.
    struct Case {
        DWORD width, height, bits;
        const char* text;
    } cases[] = {
        {60000, 60000, 24, "RASTER_MAX_MEMORY exceeded"},
        {0xFFFFFFFF, 0xFFFFFFFF, 1, "RASTER_MAX_MEMORY exceeded"},
        {0xFFFFFFFF, 0xFFFFFFFF, 24, "RASTER_MAX_MEMORY exceeded"},
        // Passes the memory test, but its row cannot be held in the 32-bit header.
        {0x80000000u, 1, 1, "RASTER image size out of range"},
        {2000000000u, 1, 24, "RASTER image size out of range"},
    };
    for (const Case& c : cases) {
        // A refused size does not throw: the object stays, reports IsValid false and keeps the
        // reason in GetLastError.
        CRasterImage image(c.width, c.height, c.bits, 0);
        EXPECT_FALSE(image.IsValid());
        EXPECT_STREQ(image.GetLastError(), c.text);
    }
}

TEST(RasterImageCore, PaletteEdges)
{
    // The three depths give palettes of 2, 16 and 256 entries.
    CRasterImage two(4, 1, 1, 0), sixteen(4, 1, 4, 0), full(4, 1, 8, 0);
    two.SetGrayPalette();
    sixteen.SetGrayPalette();
    // A gray palette spreads 0..255 evenly over the entries: step 255 for 2 entries, 255 / 15 = 17
    // for 16 entries.
    EXPECT_EQ(two.GetPaletteColor(1).rgbRed, 255);
    EXPECT_EQ(sixteen.GetPaletteColor(1).rgbGreen, 17);
    EXPECT_EQ(sixteen.GetPaletteColor(15).rgbBlue, 255);
    EXPECT_FALSE(two.IsGrayScale()); // entry 1 is not (1, 1, 1)
    full.SetGrayPalette();
    EXPECT_TRUE(full.IsGrayScale());
    // Indices beyond the palette read as nothing and write nowhere.
    BYTE r = 7;
    EXPECT_FALSE(two.GetRGB(2, &r, nullptr, nullptr));
    EXPECT_FALSE(two.GetRGB(-1, &r, nullptr, nullptr));
    // A failed GetRGB writes nothing, and null pointers for the other channels are accepted.
    EXPECT_EQ(r, 7);
    EXPECT_EQ(two.GetPaletteColor(200).rgbRed, 0);
    two.SetPaletteColor(5, 1, 2, 3);
    // 20 is stored as 16, the palette's size, while 300 is stored as 0.
    sixteen.SetClrImportant(20);
    EXPECT_EQ(sixteen.GetClrImportant(), 16u);
    sixteen.SetClrImportant(300);
    EXPECT_EQ(sixteen.GetClrImportant(), 0u);

    CRasterImage bw(2, 1, 1, 0);
    bw.SetPaletteColor(1, 255, 255, 255);
    // These two answers pin the boundary between entries 0 and 1 between greys 127 and 128.
    EXPECT_EQ(bw.GetNearestIndex(RGBQUAD{128, 128, 128, 0}), 1);
    EXPECT_EQ(bw.GetNearestIndex(RGBQUAD{127, 127, 127, 0}), 0);
    // The *Index form keeps the remembered answer, the *Color form forgets it.
    bw.SetPaletteIndex(0, 127, 127, 127);
    EXPECT_EQ(bw.GetNearestIndex(RGBQUAD{127, 127, 127, 0}), 0);
    bw.SetPaletteColor(0, 0, 0, 0);
    bw.SetPaletteColor(1, 127, 127, 127);
    // If the lookup above had still returned its remembered answer, the result here would be 0; a
    // result of 1 shows that SetPaletteColor dropped it.
    EXPECT_EQ(bw.GetNearestIndex(RGBQUAD{127, 127, 127, 0}), 1);

    // The two entries pin the fixed standard table; changing that table means changing these
    // numbers.
    full.SetStdPalette();
    EXPECT_EQ(CRasterImage::RGBQUADtoRGB(full.GetPaletteColor(246)), 0xF0FBFFu);
    EXPECT_EQ(CRasterImage::RGBQUADtoRGB(full.GetPaletteColor(10)), 0xD4F0FFu);
}

TEST(RasterImageCore, PixelAddressingAtEveryDepth)
{
    CRasterImage nibbles(4, 2, 4, 0);
    // Pixel 0 sits in the high nibble and pixel 1 in the low nibble of byte 0, so writing 9 to
    // pixel 1 turns 0xC0 into 0xC9.
    nibbles.Clear(0xC0);
    nibbles.SetPixelIndex(1, 0, 9);
    EXPECT_EQ(nibbles.GetBits(0)[0], 0xC9);
    EXPECT_EQ(nibbles.GetPixelIndex(1, 0), 9);

    CRasterImage bits(16, 1, 1, 0);
    bits.Clear(0);
    bits.SetPixelIndex(0, 0, 1);
    bits.SetPixelIndex(9, 0, 1);
    // At 1 bit, pixel 0 is the top bit of byte 0 (0x80), and pixel 9 is the second bit from the
    // top of byte 1 (0x40).
    EXPECT_EQ(bits.GetBits(0)[0], 0x80);
    EXPECT_EQ(bits.GetBits(0)[1], 0x40);

    CRasterImage bytes(3, 3, 8, 0);
    bytes.Clear(4);
    bytes.SetTransIndex(5);
    // While a transparent index is set, an out-of-image read returns that index. Without one, the
    // read returns the pixel at the clamped position (0, 0), here 3, while every other pixel holds
    // 4.
    EXPECT_EQ(bytes.GetPixelIndex(-1, 0), 5);
    bytes.SetTransIndex(-1);
    bytes.SetPixelIndex(0, 0, 3);
    EXPECT_EQ(bytes.GetPixelIndex(-1, 0), 3);

    CRasterImage rgb(4, 2, 24, 0);
    rgb.Clear(0);
    // RGBQUAD lists blue first, so this colour has red 3. The line runs from (0, 0) to (3, 1),
    // which leaves (2, 0) at 0.
    rgb.DrawLine(0, 3, 0, 1, RGBQUAD{1, 2, 3, 0});
    const long set[][2] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}};
    for (const auto& p : set)
        EXPECT_EQ(rgb.GetPixelColor(p[0], p[1], false).rgbRed, 3) << p[0] << "," << p[1];
    EXPECT_EQ(rgb.GetPixelColor(2, 0, false).rgbRed, 0);
    rgb.DrawLine(-1000000, 1000000, 5, 5, RGBQUAD{9, 9, 9, 0}); // entirely outside: nothing written
    EXPECT_FALSE(rgb.IsTransparent(0, 0));
    rgb.AlphaCreate();
    rgb.AlphaSet(1, 1, 0);
    // AlphaCreate starts every pixel opaque; only the one alpha set to 0 reads as transparent.
    EXPECT_TRUE(rgb.IsTransparent(1, 1));
    EXPECT_EQ(rgb.GetColorType(), 4);
    EXPECT_EQ(rgb.GetPixelColor(-5, 0, true).rgbReserved, 255); // pixel (0, 0) with its alpha
}

TEST(RasterImageCore, CopiesTransfersAndGhostsOwnTheirDataOnce)
{
    CRasterImage source(5, 4, 8, 0);
    source.SetStdPalette();
    source.Clear(7);
    source.AlphaCreate();
    source.SelectionCreate();

    CRasterImage copy(source);
    ASSERT_TRUE(copy.IsValid());
    // A copy owns its own pixel buffer with the same bytes, counted over the whole GetSize.
    EXPECT_NE(copy.GetDIB(), source.GetDIB());
    EXPECT_EQ(std::memcmp(copy.GetDIB(), source.GetDIB(), source.GetSize()), 0);
    EXPECT_TRUE(copy.HasAlpha());
    EXPECT_FALSE(copy == source); // each has its own pixel pointer in its record
    EXPECT_TRUE(source == source);

    GhostMaker ghost;
    ghost.Share(source);
    EXPECT_TRUE(ghost == source);
    EXPECT_FALSE(ghost.Destroy());
    CRasterImage fromGhost(ghost); // a real copy, not a second ghost
    ASSERT_TRUE(fromGhost.IsValid());
    EXPECT_NE(fromGhost.GetDIB(), source.GetDIB());
    EXPECT_TRUE(fromGhost.Destroy());

    CRasterImage target;
    // Transfer moves the data: the emptied source is invalid and reports transparent index 0, and
    // the target keeps both the alpha and the pixels.
    ASSERT_TRUE(target.Transfer(copy));
    EXPECT_FALSE(copy.IsValid());
    EXPECT_EQ(copy.GetTransIndex(), 0);
    EXPECT_TRUE(target.HasAlpha());
    EXPECT_EQ(target.GetPixelIndex(4, 3), 7);

    CRasterImage small(1, 1, 24, 0);
    // With true, only the low 16 bits 0x1234 are kept; with false, the whole value is stored.
    small.SetFlags(0xFFFF1234, true);
    EXPECT_EQ(small.GetFlags(), 0x1234u);
    small.SetFlags(0xFFFF1234, false);
    EXPECT_EQ(small.GetFlags(), 0xFFFF1234u);
}

TEST(RasterImageCore, ArraysWithAlphaLandInTheSameRow)
{
    // Each row holds two pixels of 4 bytes, in blue, green, red, alpha order.
    const BYTE rows[2][8] = {{1, 2, 3, 10, 4, 5, 6, 20}, {7, 8, 9, 30, 10, 11, 12, 40}};
    CRasterImage image;
    // The 32-bit input becomes a 24-bit image with a separate alpha channel. With the last
    // argument true, array row 0 becomes image row 1, and each alpha byte stays with its colour:
    // pixel (0, 1) gets red 3 and alpha 10.
    ASSERT_TRUE(image.CreateFromArray(&rows[0][0], 2, 2, 32, 8, true));
    EXPECT_EQ(image.GetBpp(), 24);
    EXPECT_EQ(image.GetPixelColor(0, 1, false).rgbRed, 3);
    EXPECT_EQ(image.AlphaGet(0, 1), 10);
    EXPECT_EQ(image.AlphaGet(1, 0), 40);
    // A null array is refused, and so is the unsupported depth of 12 bits on the next line.
    EXPECT_FALSE(image.CreateFromArray(nullptr, 2, 2, 8, 2, false));
    EXPECT_FALSE(image.CreateFromArray(&rows[0][0], 2, 2, 12, 8, false));
}

} // namespace
