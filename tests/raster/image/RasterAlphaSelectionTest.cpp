// The alpha channel and the selection mask.
#include "ImageOpsTestSupport.h"

namespace {

// Pixel (0, 0) gets alpha 128 and is blended about halfway toward the white transparent colour, so
// 200, 100 and 0 become 227, 177 and 127. Pixel (1, 0) keeps its colour, so the alpha that
// AlphaCreate starts with counts as opaque when the channel is stripped.
TEST(RasterAlpha, StripFlattensOntoTheTransparentColour)
{
    CRasterImage image;
    Fill24(image, 2, 1, [](long, long) { return Rgb(200, 100, 0); });
    image.SetTransColor(Rgb(255, 255, 255));
    image.AlphaCreate();
    ASSERT_TRUE(image.AlphaIsValid());
    image.AlphaSet(0, 0, 128);
    image.AlphaStrip();
    EXPECT_FALSE(image.AlphaIsValid());
    EXPECT_TRUE(RgbEq(image.GetPixelColor(0, 0, false), Rgb(227, 177, 127)));
    EXPECT_TRUE(RgbEq(image.GetPixelColor(1, 0, false), Rgb(200, 100, 0)));

    // A palette image with palette alpha becomes a 24-bit image.
    CRasterImage indexed;
    FillIndexed(indexed, 3, 1, 8, [](long x, long) { return BYTE(x); });
    // Entry 1 has palette alpha 0 and entry 2 has palette alpha 255. A non-zero reserved byte is
    // what makes AlphaPaletteIsValid report true.
    indexed.SetPaletteColor(1, Rgb(100, 100, 100, 0));
    indexed.SetPaletteColor(2, Rgb(100, 100, 100, 255));
    EXPECT_TRUE(indexed.AlphaPaletteIsValid());
    indexed.AlphaStrip();
    EXPECT_EQ(indexed.GetBpp(), 24u);
    EXPECT_TRUE(RgbEq(indexed.GetPixelColor(1, 0, false), Rgb(0, 0, 0))); // onto transColor black
    EXPECT_TRUE(RgbEq(indexed.GetPixelColor(2, 0, false), Rgb(100, 100, 100)));
}

TEST(RasterAlpha, SetFromAGreyImageAndSplitBack)
{
    CRasterImage image(5, 3, 24, 0);
    CRasterImage grey;
    // Each grey index is x + 10y, so pixel (4, 2) carries 24. After inversion it carries 255 - 24
    // = 231.
    FillIndexed(grey, 5, 3, 8, [](long x, long y) { return BYTE(x + 10 * y); });
    ASSERT_TRUE(image.AlphaSet(grey));
    EXPECT_EQ(image.AlphaGet(4, 2), 24);
    image.AlphaInvert();
    EXPECT_EQ(image.AlphaGet(4, 2), 231);
    CRasterImage split;
    ASSERT_TRUE(image.AlphaSplit(&split));
    EXPECT_TRUE(split.IsGrayScale());
    EXPECT_EQ(split.GetPixelIndex(4, 2), 231);
    // Splitting into a null target is refused.
    EXPECT_FALSE(image.AlphaSplit(nullptr));

    // Black and white is no grey ramp by IsGrayScale's rule.
    CRasterImage bw(5, 3, 1, 0);
    // Entry 1 is set to white, but bw remains a 1-bit image with a two-entry palette. AlphaSet
    // rejects it as a source.
    bw.SetPaletteColor(1, Rgb(255, 255, 255));
    EXPECT_FALSE(image.AlphaSet(bw));
    // A packed grey ramp (entries i = i, i, i) is read pixel by pixel, not past its rows.
    CRasterImage ramp;
    FillIndexed(ramp, 5, 3, 1, [](long x, long) { return BYTE(x & 1); });
    // With entry 1 at 1, 1, 1, each index equals its grey level. The alpha of an odd column is 1
    // and that of an even column is 0.
    ramp.SetPaletteColor(1, Rgb(1, 1, 1));
    ASSERT_TRUE(ramp.IsGrayScale());
    ASSERT_TRUE(image.AlphaSet(ramp));
    EXPECT_EQ(image.AlphaGet(3, 2), 1);
    EXPECT_EQ(image.AlphaGet(2, 2), 0);
    // A 4-wide source does not match the 5-wide image, so AlphaSet fails. AlphaCopy fails in the
    // other direction for the same reason.
    CRasterImage other(4, 3, 8, 0);
    other.SetGrayPalette();
    EXPECT_FALSE(image.AlphaSet(other));
    EXPECT_FALSE(other.AlphaCopy(image));
}

TEST(RasterAlpha, FlipMirrorAndPaletteAlpha)
{
    CRasterImage image(3, 2, 8, 0);
    image.AlphaCreate();
    ASSERT_TRUE(image.AlphaIsValid());
    // The flip moves row 0 to row 1 in this 3 x 2 image, and the mirror moves column 0 to column
    // 2. Once the channel is deleted, flipping reports failure.
    image.AlphaSet(0, 0, 9);
    ASSERT_TRUE(image.AlphaFlip());
    EXPECT_EQ(image.AlphaGet(0, 1), 9);
    ASSERT_TRUE(image.AlphaMirror());
    EXPECT_EQ(image.AlphaGet(2, 1), 9);
    image.AlphaDelete();
    EXPECT_FALSE(image.AlphaFlip());

    // SetGrayPalette leaves every reserved byte at zero, so there is no palette alpha to split.
    // Clear(7) points every pixel at entry 7.
    image.SetGrayPalette();
    image.Clear(7);
    EXPECT_FALSE(image.AlphaPaletteIsValid());
    CRasterImage split;
    EXPECT_FALSE(image.AlphaPaletteSplit(&split));
    // Giving entry 7 a reserved value of 99 makes the palette alpha valid. Every pixel uses entry
    // 7, so every pixel in the split image reads 99.
    image.SetPaletteColor(7, Rgb(7, 7, 7, 99));
    ASSERT_TRUE(image.AlphaPaletteSplit(&split));
    EXPECT_EQ(split.GetPixelIndex(1, 1), 99);
    image.AlphaPaletteClear();
    EXPECT_FALSE(image.AlphaPaletteIsValid());
}

TEST(RasterSelection, RectanglesInEitherOrderAndClampedToTheImage)
{
    CRasterImage image(30, 30, 8, 0);
    // The box is reordered so that left < right. It ends with top above bottom: rows from bottom
    // (2) up to, but not including, top (20) are selected.
    ASSERT_TRUE(image.SelectionAddRect(RECT{10, 20, 5, 2}));
    RECT box;
    image.SelectionGetBox(box);
    EXPECT_EQ(box.left, 5);
    EXPECT_EQ(box.top, 20);
    EXPECT_EQ(box.right, 10);
    EXPECT_EQ(box.bottom, 2);
    for (long y = 0; y < 30; ++y)
        for (long x = 0; x < 30; ++x)
            ASSERT_EQ(image.SelectionIsInside(x, y), x >= 5 && x < 10 && y >= 2 && y < 20) << x << "," << y;

    CRasterImage other(30, 30, 8, 0);
    // Left -5 is clamped to 0 and top 40 is clamped to the height, 30.
    ASSERT_TRUE(other.SelectionAddRect(RECT{-5, 40, 3, 28}));
    other.SelectionGetBox(box);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.right, 3);
    EXPECT_EQ(box.top, 30);
    EXPECT_EQ(box.bottom, 28);
    EXPECT_FALSE(other.SelectionIsInside(-1, 29));
    EXPECT_TRUE(other.SelectionIsInside(2, 29));

    // With no selection, every pixel of the image counts as inside, and any coordinate past the
    // edge counts as outside.
    CRasterImage none(3, 3, 24, 0);
    EXPECT_TRUE(none.SelectionIsInside(2, 2));
    EXPECT_FALSE(none.SelectionIsInside(3, 0));
}

TEST(RasterSelection, EllipsePolygonPixelAndColour)
{
    CRasterImage image(40, 40, 24, 0);
    image.Clear(0);
    // A rectangle only one pixel wide gives no ellipse.
    EXPECT_FALSE(image.SelectionAddEllipse(RECT{5, 10, 6, 0}));
    // This is a circle centred on (20, 20) with radius 10. Column 11 at the centre row lies inside
    // it, while row 31 lies past its top edge.
    ASSERT_TRUE(image.SelectionAddEllipse(RECT{10, 30, 30, 10}));
    EXPECT_TRUE(image.SelectionIsInside(20, 20));
    EXPECT_TRUE(image.SelectionIsInside(11, 20));
    EXPECT_FALSE(image.SelectionIsInside(11, 11)); // the corner of the bounding square
    EXPECT_FALSE(image.SelectionIsInside(20, 31));

    CRasterImage poly(40, 40, 24, 0);
    POINT triangles[] = {{2, 2}, {20, 2}, {2, 20}, {-1, 0}, {30, 30}, {38, 30}, {30, 38}};
    // Two vertices are too few for a polygon.
    EXPECT_FALSE(poly.SelectionAddPolygon(triangles, 2));
    ASSERT_TRUE(poly.SelectionAddPolygon(triangles, 7));
    EXPECT_TRUE(poly.SelectionIsInside(2, 2));   // outline
    EXPECT_TRUE(poly.SelectionIsInside(6, 6));   // interior
    EXPECT_FALSE(poly.SelectionIsInside(15, 15)); // beyond the hypotenuse
    EXPECT_TRUE(poly.SelectionIsInside(32, 32)); // second triangle
    EXPECT_FALSE(poly.SelectionIsInside(25, 25));
    RECT box;
    poly.SelectionGetBox(box);
    EXPECT_EQ(box.left, 1);
    EXPECT_EQ(box.bottom, 1);
    EXPECT_EQ(box.right, 40);
    EXPECT_EQ(box.top, 40);

    // Vertices far outside cost no more than the image's own pixels: the edges
    // are walked only where they cross the image.
    CRasterImage huge(40, 40, 24, 0);
    POINT far[] = {{-2000000000, -2000000000}, {2000000000, -2000000000}, {0, 2000000000},
                   {-1, 0}, {5, 5}, {2000000000, 5}, {5, 2000000000}};
    ASSERT_TRUE(huge.SelectionAddPolygon(far, 7));
    EXPECT_TRUE(huge.SelectionIsInside(5, 5));
    // Column 39 is reached only through the edge toward x = 2000000000, so the part of that shape
    // within the image is still filled.
    EXPECT_TRUE(huge.SelectionIsInside(39, 5));

    image.SelectionDelete();
    image.SetPixelColor(3, 4, Rgb(1, 2, 3), false);
    ASSERT_TRUE(image.SelectionAddColor(Rgb(9, 9, 9)));
    image.SelectionGetBox(box);
    // An empty box keeps its left at the image width, 40. Right and top are one past the selected
    // pixel, so pixel (3, 4) gives a box from 3 to 4 and from 4 to 5.
    EXPECT_EQ(box.left, 40); // nothing matched: the box stays empty
    ASSERT_TRUE(image.SelectionAddColor(Rgb(1, 2, 3)));
    image.SelectionGetBox(box);
    EXPECT_EQ(box.left, 3);
    EXPECT_EQ(box.right, 4);
    EXPECT_EQ(box.bottom, 4);
    EXPECT_EQ(box.top, 5);
    // x = 40 is one past the last column, so the pixel is refused.
    EXPECT_FALSE(image.SelectionAddPixel(40, 0));
    ASSERT_TRUE(image.SelectionAddPixel(39, 0));
    EXPECT_TRUE(image.SelectionIsInside(39, 0));
}

TEST(RasterSelection, InvertedFreshMaskSelectsAllButTheBoxStaysEmpty)
{
    CRasterImage image;
    Fill24(image, 4, 4, Label);
    CRasterImage before(image);
    ASSERT_TRUE(image.SelectionCreate());
    // The mask inverted from zero selects every pixel, but the box stays empty. Negative therefore
    // changes none of the 12 bytes (4 pixels x 3) in each row.
    ASSERT_TRUE(image.SelectionInvert());
    EXPECT_TRUE(image.SelectionIsInside(3, 3));
    ASSERT_TRUE(image.Negative());
    for (long y = 0; y < 4; ++y)
        ASSERT_EQ(0, memcmp(image.GetBits(DWORD(y)), before.GetBits(DWORD(y)), 12));
    ASSERT_TRUE(image.SelectionClear());
    EXPECT_FALSE(image.SelectionIsInside(3, 3));
}

TEST(RasterSelection, RegionOfTheSelectedRuns)
{
    CRasterImage image(10, 10, 8, 0);
    // The rectangle covers columns 2 to 5 and rows 3 to 4. The region uses the same row numbers as
    // the mask and has no vertical flip, so (6, 4) and (2, 5) fall outside it.
    ASSERT_TRUE(image.SelectionAddRect(RECT{2, 5, 6, 3}));
    ASSERT_TRUE(image.SelectionAddPixel(8, 8));
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    ASSERT_TRUE(image.SelectionToHRGN(region));
    EXPECT_TRUE(PtInRegion(region, 2, 3));
    EXPECT_TRUE(PtInRegion(region, 5, 4));
    EXPECT_FALSE(PtInRegion(region, 6, 4));
    EXPECT_FALSE(PtInRegion(region, 2, 5));
    EXPECT_TRUE(PtInRegion(region, 8, 8));
    DeleteObject(region);
    HRGN none = nullptr;
    // A null region handle is refused.
    EXPECT_FALSE(image.SelectionToHRGN(none));
}

} // namespace
