// Numeric edges of the image operations: empty and single-pixel images, the
// three palette sizes and true colour, negative and huge arguments. Each
// operation must answer without reading or writing outside its buffers (the
// sanitizers watch) and leave an image that still describes its own pixels.
#include "ImageOpsTestSupport.h"

#include <climits>
#include <cmath>
#include <string>

namespace {

// name labels failures through SCOPED_TRACE; run changes the image in place.
struct Operation {
    const char* name;
    std::function<void(CRasterImage&)> run;
};

std::vector<Operation> Operations()
{
    // The table is static so the Lut lambdas, which capture nothing, can still use it after this
    // function returns. Entry i holds 255 - i.
    static BYTE table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = BYTE(255 - i);
    auto canvas = Rgb(1, 2, 3);
    // One shared target for both split operations. The lambdas keep a copy of the pointer, so the
    // target lives as long as the returned operations.
    auto tmp = std::make_shared<CRasterImage>();
    // Each entry drives one operation with extreme arguments: LONG_MIN and LONG_MAX, infinity and
    // 1e30, reversed or negative rectangles, and the image mixed with itself.
    return {
        {"Flip", [](CRasterImage& i) { i.Flip(); }},
        {"Mirror", [](CRasterImage& i) { i.Mirror(); }},
        {"RotateLeft", [](CRasterImage& i) { i.RotateLeft(nullptr); }},
        {"RotateRight", [](CRasterImage& i) { i.RotateRight(nullptr); }},
        {"Rotate180", [](CRasterImage& i) { i.Rotate180(nullptr); }},
        {"Rotate 45", [](CRasterImage& i) { i.Rotate(45, nullptr); }},
        {"Rotate -1e30", [](CRasterImage& i) { i.Rotate(-1e30f, nullptr); }},
        {"Rotate inf", [](CRasterImage& i) { i.Rotate(INFINITY, nullptr); }},
        {"Crop huge", [](CRasterImage& i) { i.Crop(LONG_MIN, LONG_MAX, LONG_MAX, LONG_MIN, nullptr); }},
        {"Crop negative", [](CRasterImage& i) { i.Crop(-5, -5, -1, -1, nullptr); }},
        {"CropRotated huge", [](CRasterImage& i) { i.CropRotatedRectangle(0, 0, LONG_MAX, LONG_MAX, 0.5f, nullptr); }},
        {"CropRotated negative", [](CRasterImage& i) { i.CropRotatedRectangle(0, 0, -3, -3, 0.5f, nullptr); }},
        {"Skew huge", [](CRasterImage& i) { i.Skew(1e30f, -1e30f, LONG_MIN, LONG_MAX); }},
        {"Expand margins", [=](CRasterImage& i) { i.Expand(1, 2, 3, 4, canvas, nullptr); }},
        {"Expand huge", [=](CRasterImage& i) { i.Expand(LONG_MAX, LONG_MAX, LONG_MAX, LONG_MAX, canvas, nullptr); }},
        {"Expand to size", [=](CRasterImage& i) { i.Expand(7, 9, canvas, nullptr); }},
        {"CircleTransform 0", [](CRasterImage& i) { i.CircleTransform(0, 0, 0); }},
        {"CircleTransform 3 huge", [](CRasterImage& i) { i.CircleTransform(3, LONG_MAX, 1e30f); }},
        {"CircleTransform -1", [](CRasterImage& i) { i.CircleTransform(-1, -5, -2); }},
        {"CircleTransform 9", [](CRasterImage& i) { i.CircleTransform(9, 3, 1); }},
        {"Resample up bilinear", [](CRasterImage& i) { i.Resample(5, 3, 0, nullptr); }},
        {"Resample nearest", [](CRasterImage& i) { i.Resample(2, 7, 1, nullptr); }},
        {"Resample bicubic", [](CRasterImage& i) { i.Resample(3, 2, 2, nullptr); }},
        {"Resample to 1x1", [](CRasterImage& i) { i.Resample(1, 1, 0, nullptr); }},
        {"Resample huge", [](CRasterImage& i) { i.Resample(LONG_MAX, LONG_MAX, 0, nullptr); }},
        {"Resample negative", [](CRasterImage& i) { i.Resample(-1, -1, 0, nullptr); }},
        {"Thumbnail", [=](CRasterImage& i) { i.Thumbnail(3, 2, canvas, nullptr); }},
        {"Thumbnail 1x1", [=](CRasterImage& i) { i.Thumbnail(1, 1, canvas, nullptr); }},
        {"GrayScale", [](CRasterImage& i) { i.GrayScale(); }},
        {"Negative", [](CRasterImage& i) { i.Negative(); }},
        {"DecreaseBpp 1", [](CRasterImage& i) { i.DecreaseBpp(1, true, nullptr, 0); }},
        {"DecreaseBpp 4", [](CRasterImage& i) { i.DecreaseBpp(4, true, nullptr, 3); }},
        {"DecreaseBpp 7", [](CRasterImage& i) { i.DecreaseBpp(7, false, nullptr, 0); }},
        {"IncreaseBpp 8", [](CRasterImage& i) { i.IncreaseBpp(8); }},
        {"IncreaseBpp 24", [](CRasterImage& i) { i.IncreaseBpp(24); }},
        {"Dither ordered", [](CRasterImage& i) { i.Dither(1); }},
        {"Dither diffused", [](CRasterImage& i) { i.Dither(LONG_MIN); }},
        {"Lut", [](CRasterImage& i) { i.Lut(table); }},
        {"Lut per channel", [](CRasterImage& i) { i.Lut(table, table, table, table); }},
        {"Light huge", [](CRasterImage& i) { i.Light(LONG_MAX, LONG_MIN); }},
        {"Gamma tiny", [](CRasterImage& i) { i.Gamma(1e-30f); }},
        {"Gamma huge", [](CRasterImage& i) { i.Gamma(1e30f); }},
        {"ShiftRGB", [](CRasterImage& i) { i.ShiftRGB(LONG_MIN, LONG_MAX, 0); }},
        {"Threshold", [](CRasterImage& i) { i.Threshold(0); }},
        {"Mean", [](CRasterImage& i) { EXPECT_TRUE(std::isfinite(i.Mean())); }},
        {"Noise", [](CRasterImage& i) { i.Noise(LONG_MIN); }},
        {"Mix self", [](CRasterImage& i) { i.Mix(i, CRasterImage::OpSrcBlend, 1, -1); }},
        {"MixFrom self", [](CRasterImage& i) { i.MixFrom(i, LONG_MIN, LONG_MAX); }},
        {"AlphaStrip", [](CRasterImage& i) { i.AlphaStrip(); }},
        {"AlphaSplit", [=](CRasterImage& i) { i.AlphaSplit(tmp.get()); }},
        {"AlphaPaletteSplit", [=](CRasterImage& i) { i.AlphaPaletteSplit(tmp.get()); }},
        {"SelectionAddEllipse", [](CRasterImage& i) { i.SelectionAddEllipse(RECT{-9, 9, 9, -9}); }},
        {"SelectionAddRect huge", [](CRasterImage& i) { i.SelectionAddRect(RECT{INT_MIN, INT_MAX, INT_MAX, INT_MIN}); }},
        {"SelectionAddPolygon", [](CRasterImage& i) {
             // The polygon mixes extreme coordinates, a repeated point and collinear points.
             POINT p[] = {{0, 0}, {INT_MAX, 0}, {-1, 0}, {-1, 0}, {0, INT_MIN}, {3, 3}};
             i.SelectionAddPolygon(p, 6);
         }},
        {"SelectionAddColor", [=](CRasterImage& i) { i.SelectionAddColor(canvas); }},
    };
}

// The image's description of its pixels must match its buffer.
void ExpectConsistent(CRasterImage& image)
{
    // An operation may leave the image invalid; the only requirement then is that it did so
    // without touching memory outside its buffers.
    if (!image.IsValid())
        return;
    const DWORD bits = image.GetBpp();
    // Whatever an operation does, the depth must end up as one of the four stored depths.
    ASSERT_TRUE(bits == 1 || bits == 4 || bits == 8 || bits == 24);
    EXPECT_EQ(image.GetEffWidth(), (image.GetWidth() * bits + 31) / 32 * 4);
    // For 9x4 at 8 bits: rows of (72 + 31) / 32 * 4 = 12 bytes and a palette of 1024 bytes, so 40
    // + 1024 + 48 = 1112.
    EXPECT_EQ(image.GetSize(), 40 + image.GetPaletteSize() + image.GetEffWidth() * image.GetHeight());
    // Reading the last pixel and its alpha lets the sanitizers catch a buffer smaller than the
    // size the image describes. Images without pixels have no corner to read.
    if (image.GetHeight() > 0 && image.GetWidth() > 0) {
        // Touch the corners through the accessors.
        image.GetPixelColor(long(image.GetWidth()) - 1, long(image.GetHeight()) - 1, true);
        image.AlphaGet(long(image.GetWidth()) - 1, long(image.GetHeight()) - 1);
    }
}

TEST(RasterNumericEdges, EveryOperationOnEmptySingleAndPaletteImages)
{
    // The sizes cover an empty image, a single pixel, zero width or height alone, one row, one
    // column and a small ordinary image.
    const long sizes[][2] = {{0, 0}, {1, 1}, {0, 3}, {3, 0}, {1, 5}, {5, 1}, {9, 4}};
    const std::vector<Operation> operations = Operations();
    for (DWORD bits : {1u, 4u, 8u, 24u}) {
        for (const auto& dims : sizes) {
            for (bool masks : {false, true}) {
                for (const Operation& op : operations) {
                    SCOPED_TRACE(testing::Message() << op.name << " on " << dims[0] << "x" << dims[1] << " at "
                                                    << bits << " bits" << (masks ? " with masks" : ""));
                    // A fresh image for every operation, so no operation sees another's result.
                    CRasterImage image{DWORD(dims[0]), DWORD(dims[1]), bits, 0};
                    // Every size must construct, including 0x0.
                    ASSERT_TRUE(image.IsValid());
                    // A nonzero fill, so that copied and cleared pixels differ from freshly
                    // allocated memory.
                    image.Clear(0x5A);
                    if (bits <= 8)
                        image.SetStdPalette();
                    if (masks) {
                        // With masks, the image also carries alpha, a selection and a transparent
                        // index, so each operation must keep these extra buffers in step with the
                        // pixels.
                        image.AlphaCreate();
    ASSERT_TRUE(image.AlphaIsValid());
                        image.SelectionAddRect(RECT{0, 2, 2, 0});
                        image.SetTransIndex(3);
                    }
                    op.run(image);
                    ExpectConsistent(image);
                }
            }
        }
    }
}

TEST(RasterNumericEdges, OperationsWithoutABitmapFail)
{
    // A default-constructed image has no bitmap, so every operation must refuse it, and Mean must
    // answer 0.
    CRasterImage empty;
    RGBQUAD c{};
    BYTE table[256] = {};
    EXPECT_FALSE(empty.Flip());
    EXPECT_FALSE(empty.Mirror());
    EXPECT_FALSE(empty.RotateLeft(nullptr));
    EXPECT_FALSE(empty.Rotate(10, nullptr));
    EXPECT_FALSE(empty.Crop(0, 0, 1, 1, nullptr));
    EXPECT_FALSE(empty.Expand(1, 1, 1, 1, c, nullptr));
    EXPECT_FALSE(empty.Resample(2, 2, 0, nullptr));
    EXPECT_FALSE(empty.Thumbnail(2, 2, c, nullptr));
    EXPECT_FALSE(empty.GrayScale());
    EXPECT_FALSE(empty.Negative());
    EXPECT_FALSE(empty.DecreaseBpp(1, false, nullptr, 0));
    EXPECT_FALSE(empty.IncreaseBpp(24));
    EXPECT_FALSE(empty.Dither(0));
    EXPECT_FALSE(empty.Lut(table));
    EXPECT_FALSE(empty.Light(1, 1));
    EXPECT_FALSE(empty.Gamma(1));
    EXPECT_FALSE(empty.Threshold(1));
    EXPECT_EQ(empty.Mean(), 0.0f);
    EXPECT_FALSE(empty.Noise(3));
    EXPECT_FALSE(empty.AlphaSplit(&empty));
    CRasterImage other(2, 2, 24, 0);
    // Neither call is checked for its result; mixing from an empty image or into one must leave
    // both images as they were, and the empty one still invalid.
    other.Mix(empty, CRasterImage::OpAdd, 0, 0);
    empty.MixFrom(other, 0, 0);
    EXPECT_FALSE(empty.IsValid());
}

} // namespace
