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

namespace {

// A 32-bit bottom-up DIB section selected into a memory DC, every pixel
// (blue, green, red, alpha) = (1, 2, 3, alphaByte).
struct Section32 {
    Section32(CDC& compatible, int w, int h, BYTE alphaByte) : width(w)
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* raw = nullptr;
        section = CreateDIBSection(compatible.GetSafeHdc(), &info, DIB_RGB_COLORS, &raw, nullptr, 0);
        bits = static_cast<BYTE*>(raw);
        for (int i = 0; i < w * h; ++i) {
            bits[4 * i] = 1, bits[4 * i + 1] = 2, bits[4 * i + 2] = 3, bits[4 * i + 3] = alphaByte;
        }
        dc.CreateCompatibleDC(&compatible);
        old = SelectObject(dc.GetSafeHdc(), section);
    }
    ~Section32()
    {
        SelectObject(dc.GetSafeHdc(), old);
        DeleteObject(section);
    }
    // The fourth byte of device pixel (x, y); rows are stored bottom-up.
    BYTE Alpha(int x, int y, int height) const { return bits[4 * ((height - 1 - y) * width + x) + 3]; }
    int width;
    HBITMAP section = nullptr;
    BYTE* bits = nullptr;
    CDC dc;
    HGDIOBJ old = nullptr;
};

TEST_F(ShrinkTest, ThirtyTwoBitSectionsKeepTheirAlphaByteThroughBlits)
{
    Section32 target(dc, 4, 4, 0x80), source(dc, 4, 4, 0x40);
    // Drawing on one pixel leaves the others' fourth byte alone (and sets its own to 0, as GDI does).
    target.dc.SetPixel(0, 0, RGB(9, 9, 9));
    EXPECT_EQ(target.Alpha(0, 0, 4), 0);
    EXPECT_EQ(target.Alpha(3, 3, 4), 0x80);
    // A copy from another 32-bit section carries its fourth byte, scaled or not.
    target.dc.BitBlt(0, 0, 2, 2, &source.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(target.Alpha(1, 1, 4), 0x40);
    EXPECT_EQ(target.Alpha(2, 2, 4), 0x80);
    target.dc.SetStretchBltMode(COLORONCOLOR);
    target.dc.StretchBlt(0, 2, 4, 2, &source.dc, 0, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(target.Alpha(3, 3, 4), 0x40);
    EXPECT_EQ(target.dc.GetPixel(3, 3), RGB(3, 2, 1));
}

} // namespace
