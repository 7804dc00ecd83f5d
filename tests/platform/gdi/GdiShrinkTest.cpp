// Shrinking with StretchBlt keeps what pictures rely on: the first merged
// source pixel in COLORONCOLOR mode, the AND of the merged pixels in the
// default BLACKONWHITE mode (the OR in WHITEONBLACK).
#include "GdiTestSupport.h"

#include "platform/gdi/GdiObjects.h"

namespace {

class ShrinkTest : public SurfaceTest {
protected:
    // A memory bitmap whose pixel (x, y) is colours[y * width + x].
    void Source(int width, int height, const std::vector<COLORREF>& colours)
    {
        src.CreateCompatibleDC(&dc);
        bitmap.CreateCompatibleBitmap(&dc, width, height);
        old = src.SelectObject(&bitmap);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                src.SetPixel(x, y, colours[(size_t)(y * width + x)]);
    }
    void TearDown() override
    {
        if (old)
            src.SelectObject(old);
    }
    CDC src;
    CBitmap bitmap;
    CBitmap* old = nullptr;
};

TEST_F(ShrinkTest, ColourOnColourKeepsTheFirstPixel)
{
    Source(2, 2, {RGB(10, 20, 30), RGB(200, 0, 0), RGB(0, 200, 0), RGB(0, 0, 200)});
    dc.SetStretchBltMode(COLORONCOLOR);
    dc.StretchBlt(0, 0, 1, 1, &src, 0, 0, 2, 2, SRCCOPY);
    EXPECT_EQ(At(0, 0), RGB(10, 20, 30)); // the top-left
    dc.StretchBlt(5, 0, 1, 1, &src, 0, 1, 2, 1, SRCCOPY);
    EXPECT_EQ(At(5, 0), RGB(0, 200, 0)); // 2 to 1: the first
}

TEST_F(ShrinkTest, BlackOnWhiteAndsAndWhiteOnBlackOrsTheMergedPixels)
{
    Source(3, 1, {RGB(0xF0, 0x0F, 0xFF), RGB(0xCC, 0xFF, 0x3C), RGB(0xAA, 0xFF, 0xF0)});
    EXPECT_EQ(dc.GetStretchBltMode(), BLACKONWHITE);
    dc.StretchBlt(0, 0, 1, 1, &src, 0, 0, 3, 1, SRCCOPY);
    EXPECT_EQ(At(0, 0), RGB(0xF0 & 0xCC & 0xAA, 0x0F, 0xFF & 0x3C & 0xF0));
    dc.SetStretchBltMode(WHITEONBLACK);
    dc.StretchBlt(1, 0, 1, 1, &src, 0, 0, 3, 1, SRCCOPY);
    EXPECT_EQ(At(1, 0), RGB(0xFE, 0xFF, 0xFF));
    // Enlarging is untouched by the mode: every pixel is replicated.
    dc.SetStretchBltMode(BLACKONWHITE);
    dc.StretchBlt(0, 4, 6, 1, &src, 0, 0, 3, 1, SRCCOPY);
    EXPECT_EQ(At(2, 4), RGB(0xCC, 0xFF, 0x3C));
    EXPECT_EQ(At(3, 4), RGB(0xCC, 0xFF, 0x3C));
}

} // namespace
