// Flips, turns, crops, skews and canvas enlargement.
#include "ImageOpsTestSupport.h"

#include <cmath>

namespace {

TEST(RasterTransform, QuarterTurnsMoveEveryPixelAtEveryDepth)
{
    for (DWORD bits : {1u, 4u, 8u, 24u}) {
        SCOPED_TRACE(bits);
        const long w = 37, h = 21; // odd sizes: partial bytes and padded rows
        CRasterImage image;
        if (bits == 24)
            Fill24(image, w, h, Label);
        else
            FillIndexed(image, w, h, bits, [&](long x, long y) { return BYTE((x * 3 + y * 5) % (1 << bits)); });
        image.AlphaCreate();
    ASSERT_TRUE(image.AlphaIsValid());
        for (long y = 0; y < h; ++y)
            for (long x = 0; x < w; ++x)
                image.AlphaSet(x, y, BYTE(x + 3 * y));

        CRasterImage left;
        ASSERT_TRUE(image.RotateLeft(&left));
        ASSERT_EQ(left.GetWidth(), DWORD(h));
        ASSERT_EQ(left.GetHeight(), DWORD(w));
        CRasterImage right;
        ASSERT_TRUE(image.RotateRight(&right));
        CRasterImage half;
        ASSERT_TRUE(image.Rotate180(&half));
        for (long y = 0; y < h; ++y) {
            for (long x = 0; x < w; ++x) {
                const RGBQUAD c = image.GetPixelColor(x, y, false);
                ASSERT_TRUE(RgbEq(left.GetPixelColor(h - 1 - y, x, false), c)) << x << "," << y;
                ASSERT_TRUE(RgbEq(right.GetPixelColor(y, w - 1 - x, false), c)) << x << "," << y;
                ASSERT_TRUE(RgbEq(half.GetPixelColor(w - 1 - x, h - 1 - y, false), c)) << x << "," << y;
                ASSERT_EQ(left.AlphaGet(h - 1 - y, x), image.AlphaGet(x, y));
                ASSERT_EQ(right.AlphaGet(y, w - 1 - x), image.AlphaGet(x, y));
                ASSERT_EQ(half.AlphaGet(w - 1 - x, h - 1 - y), image.AlphaGet(x, y));
            }
        }
        // Without a target the image turns in place; the opposite turn restores it.
        CRasterImage copy(image, true, false, true);
        ASSERT_TRUE(copy.RotateLeft(nullptr));
        ASSERT_TRUE(copy.RotateRight(nullptr));
        ASSERT_TRUE(copy.Rotate180(nullptr));
        ASSERT_TRUE(copy.Rotate180(nullptr));
        ASSERT_EQ(copy.GetWidth(), DWORD(w));
        for (long y = 0; y < h; ++y)
            ASSERT_EQ(0, memcmp(copy.GetBits(DWORD(y)), image.GetBits(DWORD(y)), copy.GetEffWidth()));
    }
}

TEST(RasterTransform, FlipAndMirrorReverseRowsAndColumnsAndDropTheSelection)
{
    for (DWORD bits : {1u, 4u, 8u, 24u}) {
        SCOPED_TRACE(bits);
        CRasterImage image;
        if (bits == 24)
            Fill24(image, 13, 5, Label);
        else
            FillIndexed(image, 13, 5, bits, [&](long x, long y) { return BYTE((x + 2 * y) % (1 << bits)); });
        image.AlphaCreate();
    ASSERT_TRUE(image.AlphaIsValid());
        image.AlphaSet(0, 0, 7);
        ASSERT_TRUE(image.SelectionAddRect(RECT{0, 5, 13, 0}));
        CRasterImage flipped(image, true, true, true), mirrored(image, true, true, true);
        ASSERT_TRUE(flipped.Flip());
        ASSERT_TRUE(mirrored.Mirror());
        EXPECT_FALSE(flipped.SelectionIsValid());
        EXPECT_FALSE(mirrored.SelectionIsValid());
        EXPECT_EQ(flipped.AlphaGet(0, 4), 7);
        EXPECT_EQ(mirrored.AlphaGet(12, 0), 7);
        for (long y = 0; y < 5; ++y)
            for (long x = 0; x < 13; ++x) {
                ASSERT_TRUE(RgbEq(flipped.GetPixelColor(x, 4 - y, false), image.GetPixelColor(x, y, false)));
                ASSERT_TRUE(RgbEq(mirrored.GetPixelColor(12 - x, y, false), image.GetPixelColor(x, y, false)));
            }
    }
}

TEST(RasterTransform, RotateByAnAngleSizesTheResultFromTheTurnedCorners)
{
    CRasterImage image;
    Fill24(image, 4, 2, Label);
    CRasterImage turned;
    // A 90 degree Rotate of the 4 x 2 picture comes out 4 x 6, not the exact 2 x 4 that RotateLeft
    // gives, because the size comes from the turned corners.
    ASSERT_TRUE(image.Rotate(90, &turned));
    EXPECT_EQ(turned.GetWidth(), 4u);
    EXPECT_EQ(turned.GetHeight(), 6u);
    EXPECT_EQ(image.GetWidth(), 4u); // a target leaves the source alone

    // A turn by 0 grows by two: columns 0 and 1 both read source column 0
    // (trunc(-0.5) and trunc(0.5)), the last column is out of range.
    image.AlphaCreate();
    ASSERT_TRUE(image.AlphaIsValid());
    ASSERT_TRUE(image.Rotate(0, &turned));
    ASSERT_EQ(turned.GetWidth(), 6u);
    ASSERT_EQ(turned.GetHeight(), 4u);
    for (long y = 0; y < 2; ++y) {
        // The height grew by two, so source row y sits at row y + 1; column 4 holds source column
        // 3, one place to the right, because column 0 is repeated.
        EXPECT_TRUE(RgbEq(turned.GetPixelColor(0, y + 1, false), image.GetPixelColor(0, y, false)));
        EXPECT_TRUE(RgbEq(turned.GetPixelColor(1, y + 1, false), image.GetPixelColor(0, y, false)));
        EXPECT_TRUE(RgbEq(turned.GetPixelColor(4, y + 1, false), image.GetPixelColor(3, y, false)));
        // Inside the picture the result keeps the source alpha, which the test expects to be 255
        // after AlphaCreate.
        EXPECT_EQ(turned.AlphaGet(1, y + 1), 255);
        EXPECT_EQ(turned.AlphaGet(5, y + 1), 0); // outside: transparent
    }
    // A NaN angle makes Rotate fail.
    EXPECT_FALSE(image.Rotate(std::nanf(""), &turned));
}

TEST(RasterTransform, CropCountsRowsFromTheTopAndAcceptsEitherOrder)
{
    CRasterImage image;
    Fill24(image, 20, 15, Label);
    // The resolution is raised to 300 so that the 96 of the result shows Crop does not carry it
    // over.
    image.SetXDPI(300);
    CRasterImage a, b;
    // Crop takes left, top, right and bottom, with top counted from the picture's top: of 15
    // stored rows, top rows 0 to 9 are stored rows 14 down to 5, hence the y + 5 below.
    ASSERT_TRUE(image.Crop(0, 0, 10, 10, &a));
    ASSERT_TRUE(image.Crop(RECT{10, 10, 0, 0}, &b)); // the rectangle's form, any order
    ASSERT_EQ(a.GetWidth(), 10u);
    ASSERT_EQ(a.GetHeight(), 10u);
    EXPECT_EQ(a.GetXDPI(), 96); // a new image's defaults
    for (long y = 0; y < 10; ++y)
        for (long x = 0; x < 10; ++x) {
            // Result row 9 is the picture's top row, stored row 14 of the source.
            ASSERT_TRUE(RgbEq(a.GetPixelColor(x, y, false), image.GetPixelColor(x, y + 5, false)));
            ASSERT_TRUE(RgbEq(b.GetPixelColor(x, y, false), a.GetPixelColor(x, y, false)));
        }
    // Equal left and right edges give no columns, so Crop fails and the source keeps its width of
    // 20.
    EXPECT_FALSE(image.Crop(5, 0, 5, 10, &a));
    EXPECT_EQ(image.GetWidth(), 20u);

    // 1 and 4 bits go pixel by pixel from any column.
    CRasterImage packed;
    FillIndexed(packed, 19, 3, 4, [](long x, long y) { return BYTE((x + y) % 16); });
    ASSERT_TRUE(packed.Crop(3, 0, 12, 2, nullptr));
    ASSERT_EQ(packed.GetWidth(), 9u);
    // Of 3 stored rows the top two are stored rows 2 and 1, so result pixel (0, 0) is source (3,
    // 1), with index (3 + 1) % 16 = 4.
    EXPECT_EQ(packed.GetPixelIndex(0, 0), (3 + 1) % 16);
}

TEST(RasterTransform, ExpandFramesThePictureWithTheCanvas)
{
    CRasterImage image;
    Fill24(image, 2, 2, Label);
    CRasterImage framed;
    // One pixel of margin on each side turns 2 x 2 into 4 x 4, with the picture at columns and
    // rows 1 to 2 and the canvas colour all around.
    ASSERT_TRUE(image.Expand(1, 1, 1, 1, Rgb(9, 8, 7), &framed));
    ASSERT_EQ(framed.GetWidth(), 4u);
    ASSERT_EQ(framed.GetHeight(), 4u);
    for (long y = 0; y < 4; ++y)
        for (long x = 0; x < 4; ++x) {
            const bool inside = x >= 1 && x <= 2 && y >= 1 && y <= 2;
            EXPECT_TRUE(RgbEq(framed.GetPixelColor(x, y, false),
                              inside ? image.GetPixelColor(x - 1, y - 1, false) : Rgb(9, 8, 7)));
        }
    // Odd differences: the extra column goes right, the extra row to the bottom.
    ASSERT_TRUE(image.Expand(5, 4, Rgb(0, 0, 0), &framed));
    // Growing 2 x 2 to 5 x 4 adds 3 columns and 2 rows: one column on the left, two on the right
    // and one row at each end, so source (0, 0) lands at (1, 1).
    EXPECT_TRUE(RgbEq(framed.GetPixelColor(1, 1, false), image.GetPixelColor(0, 0, false)));
    // A target size smaller than the picture, or a negative margin, makes Expand fail.
    EXPECT_FALSE(image.Expand(1, 1, Rgb(0, 0, 0), &framed));
    EXPECT_FALSE(image.Expand(-1, 0, 0, 0, Rgb(0, 0, 0), &framed));

    CRasterImage indexed;
    FillIndexed(indexed, 3, 2, 8, [](long, long) { return BYTE(40); });
    // In place on a palette picture, the border gets index 200 for the grey canvas, and old pixel
    // (0, 0), index 40, moves to (1, 1).
    ASSERT_TRUE(indexed.Expand(1, 1, 1, 1, Rgb(200, 200, 200), nullptr));
    EXPECT_EQ(indexed.GetPixelIndex(0, 0), 200);
    EXPECT_EQ(indexed.GetPixelIndex(1, 1), 40);
    CRasterImage two;
    FillIndexed(two, 9, 1, 1, [](long x, long) { return BYTE(x & 1); });
    // With three columns added on the left of the 1-bit row, the white canvas gives index 1 at
    // column 0, and the source pattern starts at column 3. Columns 4 and 5 then hold source
    // columns 1 and 2, indices 1 and 0.
    ASSERT_TRUE(two.Expand(3, 0, 0, 0, Rgb(255, 255, 255), nullptr));
    EXPECT_EQ(two.GetPixelIndex(0, 0), 1);
    EXPECT_EQ(two.GetPixelIndex(4, 0), 1);
    EXPECT_EQ(two.GetPixelIndex(5, 0), 0);
}

TEST(RasterTransform, SkewAndCircleTransformHonourTheirDefinitions)
{
    CRasterImage image;
    Fill24(image, 16, 16, Label);
    CRasterImage same(image);
    // With both shear amounts 0 the picture stays byte for byte the same; 48 bytes are the 16
    // pixels of three bytes in each row.
    ASSERT_TRUE(same.Skew(0, 0, 3, 3));
    for (long y = 0; y < 16; ++y)
        ASSERT_EQ(0, memcmp(same.GetBits(DWORD(y)), image.GetBits(DWORD(y)), 48));

    CRasterImage sheared(image);
    ASSERT_TRUE(sheared.Skew(1, 0, 0, 0)); // row y reads y columns further right
    // Row 3 reads three columns further right: (2, 3) shows source (5, 3), and (15, 3) would read
    // column 18, past the edge, so it holds what GetPixelColor returns outside the picture.
    EXPECT_TRUE(RgbEq(sheared.GetPixelColor(2, 3, false), image.GetPixelColor(5, 3, false)));
    EXPECT_TRUE(RgbEq(sheared.GetPixelColor(15, 3, false), image.GetPixelColor(-1, -1, false)));

    CRasterImage circle(image);
    ASSERT_TRUE(circle.CircleTransform(0, 5, 0));
    // Distance 5 or more from the centre (8, 8): the out-of-range value.
    EXPECT_TRUE(RgbEq(circle.GetPixelColor(0, 0, false), image.GetPixelColor(0, 0, false)));
    EXPECT_TRUE(RgbEq(circle.GetPixelColor(15, 15, false), image.GetPixelColor(0, 0, false)));
    // The centre, at distance 0, keeps its colour.
    EXPECT_TRUE(RgbEq(circle.GetPixelColor(8, 8, false), image.GetPixelColor(8, 8, false)));
}

TEST(RasterTransform, CropOfARotatedRectangle)
{
    CRasterImage image;
    Fill24(image, 40, 30, Label);
    CRasterImage straight, cropped;
    // At angle 0 the 10 x 8 rotated crop from (5, 5) equals Crop of the box (5, 5) to (15, 13);
    // each of the 8 rows is compared over 30 bytes, its 10 pixels of three bytes.
    ASSERT_TRUE(image.CropRotatedRectangle(5, 5, 10, 8, 0.0f, &straight));
    ASSERT_TRUE(image.Crop(5, 5, 15, 13, &cropped));
    ASSERT_EQ(straight.GetWidth(), cropped.GetWidth());
    for (long y = 0; y < 8; ++y)
        ASSERT_EQ(0, memcmp(straight.GetBits(DWORD(y)), cropped.GetBits(DWORD(y)), 30));

    CRasterImage turned;
    ASSERT_TRUE(image.CropRotatedRectangle(10, 5, 12, 8, 0.3f, &turned));
    // A turned crop still comes out at the width and height asked for.
    EXPECT_EQ(turned.GetWidth(), 12u);
    EXPECT_EQ(turned.GetHeight(), 8u);
    EXPECT_FALSE(image.CropRotatedRectangle(35, 5, 20, 20, 0.3f, &turned)); // the far corner lies outside
}

} // namespace
