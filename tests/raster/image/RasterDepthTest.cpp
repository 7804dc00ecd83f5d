// Grey, negative, colour-depth reduction and widening, dithering.
#include "ImageOpsTestSupport.h"

namespace {

TEST(RasterDepth, GrayScaleOfTrueColourUsesTheWeights)
{
    CRasterImage image;
    Fill24(image, 3, 1, [](long x, long) { return x == 0 ? Rgb(255, 0, 0) : x == 1 ? Rgb(0, 255, 0) : Rgb(0, 0, 255); });
    image.AlphaCreate();
    ASSERT_TRUE(image.AlphaIsValid());
    ASSERT_TRUE(image.GrayScale());
    EXPECT_EQ(image.GetBpp(), 8u);
    EXPECT_TRUE(image.IsGrayScale());
    EXPECT_TRUE(image.AlphaIsValid());
    // The expected indices match 255 times the weights 0.299, 0.587 and 0.114, rounded down: 76,
    // 149 and 29. The alpha channel survives the move to 8 bits.
    EXPECT_EQ(image.GetPixelIndex(0, 0), 76);
    EXPECT_EQ(image.GetPixelIndex(1, 0), 149);
    EXPECT_EQ(image.GetPixelIndex(2, 0), 29);
}

TEST(RasterDepth, GrayScaleOfPackedImagesReadsEachPixelOnce)
{
    // Widths whose packed rows are far shorter than their pixel count; the
    // last row ends the buffer, so a read of `width` bytes would run past it.
    for (DWORD bits : {1u, 4u}) {
        for (long width : {1L, 9L, 33L, 67L}) {
            SCOPED_TRACE(testing::Message() << bits << " bits, width " << width);
            CRasterImage image{DWORD(width), 3, bits, 0};
            image.Clear(0);
            // The white entry is the last index for the depth: 1 for 1 bit and 15 for 4 bits. A
            // 67-wide row at 1 bit packs into 9 bytes.
            const BYTE top = BYTE((1 << bits) - 1);
            image.SetPaletteColor(0, Rgb(0, 0, 0));
            image.SetPaletteColor(top, Rgb(255, 255, 255));
            for (long y = 0; y < 3; ++y)
                for (long x = 0; x < width; ++x)
                    image.SetPixelIndex(x, y, (x + y) % 3 == 0 ? top : 0);
            ASSERT_TRUE(image.GrayScale());
            ASSERT_EQ(image.GetBpp(), 8u);
            for (long y = 0; y < 3; ++y)
                for (long x = 0; x < width; ++x)
                    ASSERT_EQ(image.GetPixelIndex(x, y), (x + y) % 3 == 0 ? 255 : 0) << x << "," << y;
        }
    }
}

TEST(RasterDepth, NegativeTwiceRestores)
{
    CRasterImage colour;
    Fill24(colour, 5, 4, Label);
    CRasterImage once(colour);
    ASSERT_TRUE(once.Negative());
    // Label(1, 1) is 11, 12, 20, so the negative is 244, 243, 235.
    EXPECT_TRUE(RgbEq(once.GetPixelColor(1, 1, false), Rgb(255 - 11, 255 - 12, 255 - 20)));
    ASSERT_TRUE(once.Negative());
    for (long y = 0; y < 4; ++y)
        ASSERT_EQ(0, memcmp(once.GetBits(DWORD(y)), colour.GetBits(DWORD(y)), 15));

    // A grey palette inverts the indices inside the selection only.
    CRasterImage grey;
    FillIndexed(grey, 4, 4, 8, [](long x, long) { return BYTE(x * 10); });
    // The rectangle covers columns 0 and 1. Index 10 at (1, 0) becomes 245, while column 3 keeps
    // 30.
    ASSERT_TRUE(grey.SelectionAddRect(RECT{0, 4, 2, 0}));
    ASSERT_TRUE(grey.Negative());
    EXPECT_EQ(grey.GetPixelIndex(1, 0), 245);
    EXPECT_EQ(grey.GetPixelIndex(3, 0), 30);

    // Any other palette inverts its entries.
    CRasterImage paletted(2, 2, 4, 0);
    paletted.Clear(0);
    paletted.SetStdPalette();
    ASSERT_TRUE(paletted.Negative());
    // 7F:FF:FF is 255 minus 80:00:00, the value of entry 1 in the standard palette.
    EXPECT_TRUE(RgbEq(paletted.GetPaletteColor(1), Rgb(0x7F, 0xFF, 0xFF)));
}

TEST(RasterDepth, DecreaseBppQuantisesToAPalette)
{
    CRasterImage image;
    Fill24(image, 8, 8, [](long x, long) { return x < 4 ? Rgb(255, 0, 0) : Rgb(0x80, 0x80, 0x80); });
    CRasterImage plain(image), diffused(image);
    ASSERT_TRUE(plain.DecreaseBpp(8, false, nullptr, 0));
    EXPECT_EQ(plain.GetBpp(), 8u);
    EXPECT_EQ(plain.GetPixelIndex(0, 0), 249); // FF:00:00 of the standard palette
    // 248 is the index that the standard palette gives mid grey 0x80.
    EXPECT_EQ(plain.GetPixelIndex(7, 7), 248);
    // 24 bits is no decrease from 8 and is refused. A request for the current depth of 8 succeeds.
    EXPECT_FALSE(plain.DecreaseBpp(24, false, nullptr, 0));
    EXPECT_TRUE(plain.DecreaseBpp(8, false, nullptr, 0));

    // Mid grey at 1 bit: without diffusion all black, with it about half white.
    CRasterImage mid(16, 16, 24, 0);
    mid.Clear(0x80);
    CRasterImage flat(mid);
    ASSERT_TRUE(flat.DecreaseBpp(1, false, nullptr, 0));
    ASSERT_TRUE(mid.DecreaseBpp(1, true, nullptr, 0));
    int whiteFlat = 0, whiteDiffused = 0;
    for (long y = 0; y < 16; ++y)
        for (long x = 0; x < 16; ++x) {
            // Index 1 is white in the two-colour result, so summing the indices counts the white
            // pixels.
            whiteFlat += flat.GetPixelIndex(x, y);
            whiteDiffused += mid.GetPixelIndex(x, y);
        }
    EXPECT_EQ(whiteFlat, 256); // 0x80 lies nearer white (3 x 127^2 < 3 x 128^2)
    EXPECT_GT(whiteDiffused, 64);
    EXPECT_LT(whiteDiffused, 192);
}

TEST(RasterDepth, IncreaseBppKeepsPixelsAndTransparency)
{
    CRasterImage image;
    FillIndexed(image, 5, 3, 4, [](long x, long y) { return BYTE((x + y) % 16); });
    image.SetPaletteColor(3, Rgb(1, 2, 3));
    image.SetTransIndex(3);
    CRasterImage eight(image), full(image);
    ASSERT_TRUE(eight.IncreaseBpp(8));
    ASSERT_TRUE(full.IncreaseBpp(24));
    // The image is already at 24 bits, so 8 is refused. A target below the source's 4 bits is
    // refused too.
    EXPECT_FALSE(full.IncreaseBpp(8));
    EXPECT_FALSE(image.IncreaseBpp(1));
    // Transparent index 3 turns into transparent colour 1, 2, 3. Pixel (2, 1) has index (2 + 1) %
    // 16 = 3, so it stays transparent after widening.
    EXPECT_TRUE(RgbEq(full.GetTransColor(), Rgb(1, 2, 3)));
    for (long y = 0; y < 3; ++y)
        for (long x = 0; x < 5; ++x) {
            ASSERT_EQ(eight.GetPixelIndex(x, y), image.GetPixelIndex(x, y));
            ASSERT_TRUE(RgbEq(full.GetPixelColor(x, y, false), image.GetPixelColor(x, y, false)));
        }
    EXPECT_TRUE(full.IsTransparent(2, 1));
}

TEST(RasterDepth, DitherToOneBit)
{
    CRasterImage mid(8, 8, 24, 0);
    mid.Clear(128);
    CRasterImage ordered(mid), diffused(mid);
    // For both methods the test expects a 1-bit result. In this test, method 1 gives an exact half
    // and method 0 an approximate one.
    ASSERT_TRUE(ordered.Dither(1));
    ASSERT_TRUE(diffused.Dither(0));
    EXPECT_EQ(ordered.GetBpp(), 1u);
    int white = 0, whiteDiffused = 0;
    for (long y = 0; y < 8; ++y)
        for (long x = 0; x < 8; ++x) {
            white += ordered.GetPixelIndex(x, y);
            whiteDiffused += diffused.GetPixelIndex(x, y);
        }
    // This comes to 32 of the 64 pixels being white.
    EXPECT_EQ(white, 32); // t = 8: the matrix entries 0 to 7
    EXPECT_GT(whiteDiffused, 16);
    EXPECT_LT(whiteDiffused, 48);
    // Entry 1 of the dithered palette is white, which is why the index sums count white pixels.
    EXPECT_TRUE(RgbEq(ordered.GetPaletteColor(1), Rgb(255, 255, 255)));
}

} // namespace
