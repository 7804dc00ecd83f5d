// Icons as pairs of bitmaps: an icon made of a colour bitmap and a mask hands
// the same pair back, transparent where the mask is white, and one made from
// an icon resource hands out a mask white where its pixels are fully transparent.
#include <gtest/gtest.h>

#include "platform/gdi/GdiObjects.h"
#include "platform/wnd/CWinThread.h"
#include "platform/wnd/CWnd.h"

#include <QImage>

#include <cstdint>
#include <vector>

namespace {

// Every pixel of a bitmap as 0xRRGGBB, top row first.
std::vector<uint32_t> Pixels(HBITMAP bitmap)
{
    QImage image;
    EXPECT_TRUE(GdiGetBitmapImage(bitmap, &image));
    std::vector<uint32_t> pixels;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            pixels.push_back(image.pixel(x, y) & 0xFFFFFFu);
    return pixels;
}

TEST(Icons, APairMakesAnIconThatHandsTheSamePairBack)
{
    // 3 x 2 pixels, top row first, four bytes each (blue, green, red, unused).
    const BYTE colours[] = {10, 20, 30, 0, 40, 50, 60, 0, 70, 80, 90, 0,
                            1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0};
    // Rows of 16 bits: the middle pixel of the top row and the last one of the
    // bottom row are transparent.
    const BYTE mask[] = {0x40, 0x00, 0x20, 0x00};
    ICONINFO pair{TRUE, 0, 0, CreateBitmap(3, 2, 1, 1, mask), CreateBitmap(3, 2, 1, 32, colours)};
    HICON icon = CreateIconIndirect(&pair);
    ASSERT_NE(icon, nullptr);
    const std::vector<uint32_t> colour = Pixels(pair.hbmColor), shape = Pixels(pair.hbmMask);
    DeleteObject(pair.hbmColor);
    DeleteObject(pair.hbmMask);

    ICONINFO back{};
    ASSERT_TRUE(GetIconInfo(icon, &back));
    EXPECT_TRUE(back.fIcon);
    EXPECT_EQ(back.xHotspot, 1u);
    EXPECT_EQ(back.yHotspot, 1u);
    BITMAP bm{};
    ASSERT_TRUE(GetObject(back.hbmMask, sizeof bm, &bm));
    EXPECT_EQ(bm.bmBitsPixel, 1) << "the mask is monochrome";
    EXPECT_EQ(Pixels(back.hbmMask), shape);
    EXPECT_EQ(shape, (std::vector<uint32_t>{0, 0xFFFFFF, 0, 0, 0, 0xFFFFFF}));
    EXPECT_EQ(Pixels(back.hbmColor), colour);
    EXPECT_EQ(colour[1], 0x3C3228u);
    DeleteObject(back.hbmColor);
    DeleteObject(back.hbmMask);
    EXPECT_TRUE(DestroyIcon(icon));

    ICONINFO none{};
    EXPECT_FALSE(GetIconInfo(nullptr, &none));
    EXPECT_EQ(CreateIconIndirect(&none), nullptr);
}

TEST(Icons, AnIconResourceIsTransparentWhereItsAlphaIsNought)
{
    const DWORD argb[] = {0xFF112233, 0x00445566, 0x80778899};
    AfxRegisterIconResource(64901, 3, 1, argb);
    HINSTANCE instance = AfxGetInstanceHandle();
    ASSERT_NE(instance, nullptr);
    HICON icon = LoadIcon(instance, MAKEINTRESOURCE(64901));
    ASSERT_NE(icon, nullptr);
    ICONINFO pair{};
    ASSERT_TRUE(GetIconInfo(icon, &pair));
    EXPECT_EQ(Pixels(pair.hbmMask), (std::vector<uint32_t>{0, 0xFFFFFF, 0}));
    EXPECT_EQ(Pixels(pair.hbmColor), (std::vector<uint32_t>{0x112233, 0x445566, 0x778899}));
    DeleteObject(pair.hbmColor);
    DeleteObject(pair.hbmMask);
    // A loaded icon is shared: destroying it leaves it loadable.
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_EQ(LoadIcon(instance, MAKEINTRESOURCE(64901)), icon);
}

} // namespace
