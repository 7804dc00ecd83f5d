// Rendering text into images: where the lit pixels land, the box behind the
// text with its rounded corners and blending, and the record's corrections.
#include "ImageOpsTestSupport.h"

#include "platform/gdi/CDC.h"

#include <cstring>

namespace {

RGBQUAD Black() { return Rgb(0, 0, 0); }

// Bounding box (inclusive) of the pixels of one colour; false when there are none.
bool BoxOf(const CRasterImage& image, RGBQUAD colour, RECT& box)
{
    // The box starts inverted so that the first match sets all four edges. right stays -1 only
    // when no pixel matches.
    box = RECT{LONG(image.GetWidth()), LONG(image.GetHeight()), -1, -1};
    for (long y = 0; y < long(image.GetHeight()); ++y)
        for (long x = 0; x < long(image.GetWidth()); ++x)
            if (SameRgb(image.GetPixelColor(x, y, false), colour)) {
                box.left = std::min<LONG>(box.left, x), box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x), box.bottom = std::max<LONG>(box.bottom, y);
            }
    return box.right >= 0;
}

TEST(RasterText, DrawStringPaintsLitPixelsAboveTheGivenBottomEdge)
{
    CRasterImage image;
    Fill24(image, 120, 60, [](long, long) { return Black(); });
    image.AlphaCreate();
    image.AlphaSet(BYTE(9));
    // The colour's fourth component, 77, is what the lit pixels' alpha is expected to become.
    // Alpha elsewhere keeps the 9 set above.
    EXPECT_EQ(image.DrawString(nullptr, 10, 20, "Hg", Rgb(255, 0, 0, 77), "Sans", 20, 700, 0, 0, true), 1);
    RECT box;
    ASSERT_TRUE(BoxOf(image, Rgb(255, 0, 0), box));
    // y = 20 from the top is stored row 60 - 20 - 1 = 39; the text rises from there.
    EXPECT_GE(box.left, 10);
    EXPECT_GE(box.top, 39);
    EXPECT_LT(box.top, 45);
    EXPECT_GT(box.bottom, 45);
    for (long x = box.left; x <= box.right; ++x) {
        if (SameRgb(image.GetPixelColor(x, box.top, false), Rgb(255, 0, 0))) {
            EXPECT_EQ(image.AlphaGet(x, box.top) + 0, 77);
        }
    }
    EXPECT_EQ(image.AlphaGet(0, 0) + 0, 9);

    CRasterImage empty;
    // Drawing into a picture that was never filled still returns 1.
    EXPECT_EQ(empty.DrawString(nullptr, 0, 0, "x", Black(), "Sans"), 1);
}

TEST(RasterText, InitTextInfoDefaults)
{
    tagRasterTextInfo info;
    // Filling the record with 0x55 first means each checked field must have been written by
    // InitTextInfo.
    std::memset(&info, 0x55, sizeof(info));
    CRasterImage::InitTextInfo(&info);
    EXPECT_STREQ(info.text, "Sample Text 01234\xF5\xFB");
    EXPECT_EQ(info.font.lfHeight, -36);
    EXPECT_EQ(info.font.lfWeight, 400);
    EXPECT_EQ(info.font.lfCharSet, 238);
    EXPECT_EQ(info.font.lfQuality, 2);
    EXPECT_EQ(info.font.lfItalic, 0);
    EXPECT_STREQ(info.font.lfFaceName, "Arial");
    EXPECT_EQ(info.textColor, RGB(0xFF, 0xFF, 0xA0));
    EXPECT_EQ(info.align, 1);
    EXPECT_TRUE(info.opaque);
    EXPECT_EQ(info.backColor, RGB(0x20, 0x60, 0x00));
    EXPECT_EQ(info.backOpacity, 0.0f);
    EXPECT_EQ(info.roundPercent, 20);
}

class RasterTextEx : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The defaults are loaded first, then the text, face, height and left alignment (align 0)
        // are overridden.
        CRasterImage::InitTextInfo(&info);
        std::strcpy(info.text, "Ab");
        std::strcpy(info.font.lfFaceName, "Sans");
        info.font.lfHeight = -20;
        info.align = 0;
        Fill24(image, 160, 80, [](long, long) { return Rgb(0, 0, 200); });
    }
    tagRasterTextInfo info;
    CRasterImage image;
    // These are the default box and text colours of InitTextInfo, as RGBQUAD values for comparison
    // with pixels.
    const RGBQUAD back = Rgb(0x20, 0x60, 0x00);
    const RGBQUAD text = Rgb(0xFF, 0xFF, 0xA0);
};

TEST_F(RasterTextEx, BoxWithRoundedCornersAndTextInside)
{
    EXPECT_EQ(image.DrawStringEx(nullptr, 10, 40, &info), 1);
    RECT boxArea, textArea;
    ASSERT_TRUE(BoxOf(image, back, boxArea));
    ASSERT_TRUE(BoxOf(image, text, textArea));
    // The box's bottom row is stored row 80 - 40 - 1 = 39, starting at column 10.
    EXPECT_EQ(boxArea.left, 10);
    EXPECT_EQ(boxArea.top, 39);
    EXPECT_GT(textArea.left, boxArea.left);
    EXPECT_LE(textArea.right, boxArea.right);
    EXPECT_GE(textArea.top, boxArea.top);
    // The corners are cut: the extreme corner pixel keeps the old colour.
    EXPECT_TRUE(RgbEq(image.GetPixelColor(10, 39, false), Rgb(0, 0, 200)));
    EXPECT_TRUE(RgbEq(image.GetPixelColor(boxArea.right, boxArea.bottom, false), Rgb(0, 0, 200)));
    // Without the last argument, DrawStringEx leaves the picture without an alpha channel.
    EXPECT_FALSE(image.AlphaIsValid());

    // Square corners when roundPercent is 0.
    Fill24(image, 160, 80, [](long, long) { return Rgb(0, 0, 200); });
    info.roundPercent = 0;
    EXPECT_EQ(image.DrawStringEx(nullptr, 10, 40, &info), 1);
    // With no rounding, the corner pixel takes the box colour.
    EXPECT_TRUE(RgbEq(image.GetPixelColor(10, 39, false), back));
}

TEST_F(RasterTextEx, AlignmentMovesTheBoxLeftAndClampsAtZero)
{
    RECT left, centred;
    image.DrawStringEx(nullptr, 80, 40, &info);
    ASSERT_TRUE(BoxOf(image, back, left));
    Fill24(image, 160, 80, [](long, long) { return Rgb(0, 0, 200); });
    info.align = 1;
    image.DrawStringEx(nullptr, 80, 40, &info);
    ASSERT_TRUE(BoxOf(image, back, centred));
    // bw is the box width from the left-aligned draw. With align 1 the box is expected to start
    // half that width left of x = 80.
    const long bw = left.right - left.left + 1;
    EXPECT_EQ(centred.left, 80 - bw / 2);

    Fill24(image, 160, 80, [](long, long) { return Rgb(0, 0, 200); });
    info.align = 2;
    // Drawn at x = 5 with align 2, the box would start left of column 0, and the test expects it
    // clamped to 0.
    image.DrawStringEx(nullptr, 5, 40, &info);
    ASSERT_TRUE(BoxOf(image, back, centred));
    EXPECT_EQ(centred.left, 0);
}

TEST_F(RasterTextEx, BlendsTheBoxAndCorrectsTheRecord)
{
    info.backOpacity = 0.25f;
    info.opaque = true;
    image.DrawStringEx(nullptr, 10, 40, &info, true);
    // 0.25 of the old (0, 0, 200) and 0.75 of the box colour (0x20, 0x60, 0).
    const RGBQUAD expected = Rgb(int(0 * 0.25f + 0x20 * 0.75f), int(0 * 0.25f + 0x60 * 0.75f), int(200 * 0.25f));
    RECT area;
    EXPECT_TRUE(BoxOf(image, expected, area));
    // Blending keeps the box in the same place: its stored bottom row is still 39.
    EXPECT_EQ(area.top, 39);

    info.align = 7;
    info.roundPercent = 60;
    info.backOpacity = 2.0f;
    // Out-of-range settings are corrected in the record itself. align 7 becomes 1, roundPercent 60
    // becomes 10, and backOpacity 2.0 becomes 0.
    image.DrawStringEx(nullptr, 10, 40, &info);
    EXPECT_EQ(info.align, 1);
    EXPECT_EQ(info.roundPercent, 10);
    EXPECT_EQ(info.backOpacity, 0.0f);

    CRasterImage empty;
    // For a picture that was never filled, DrawStringEx returns -1, where DrawString returns 1.
    EXPECT_EQ(empty.DrawStringEx(nullptr, 0, 0, &info), -1);
}

} // namespace
