// Interchange with global memory blocks, GDI bitmaps and icons: packed-bitmap
// decoding (plain, bit fields, run lengths), hostile blocks, round trips, and
// an icon's mask becoming the alpha channel.
#include "ImageOpsTestSupport.h"

#include "platform/base/GlobalMemory.h"
#include "platform/gdi/CDC.h"
#include "platform/wnd/CWnd.h"

#include <cstring>
#include <vector>

namespace {

std::vector<BYTE> Header(LONG width, LONG height, WORD bits, DWORD compression, DWORD colors = 0, LONG ppm = 0)
{
    BITMAPINFOHEADER h{};
    h.biSize = 40;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = bits;
    h.biCompression = compression;
    h.biClrUsed = colors;
    h.biXPelsPerMeter = ppm;
    h.biYPelsPerMeter = ppm;
    std::vector<BYTE> v(40);
    std::memcpy(v.data(), &h, 40);
    return v;
}

// Owns a global block holding the bytes.
struct Block {
    HGLOBAL handle;
    explicit Block(const std::vector<BYTE>& bytes) : handle(GlobalAlloc(GHND, bytes.size()))
    {
        std::memcpy(GlobalLock(handle), bytes.data(), bytes.size());
        GlobalUnlock(handle);
    }
    ~Block() { GlobalFree(handle); }
};

std::vector<BYTE> Grey8(std::vector<BYTE> v, int entries)
{
    for (int i = 0; i < entries; ++i)
        v.insert(v.end(), {BYTE(i), BYTE(i), BYTE(i), 0});
    return v;
}

TEST(RasterBitmaps, CopyToHandleRoundTripsPaletteAndPixels)
{
    CRasterImage source;
    FillIndexed(source, 5, 3, 4, [](long x, long y) { return BYTE((x + 3 * y) % 16); });
    source.SetPaletteColor(3, 1, 2, 3);
    HANDLE block = source.CopyToHandle();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalSize(block), source.GetSize());
    CRasterImage copy;
    EXPECT_TRUE(copy.CreateFromHANDLE(block));
    GlobalFree(block);
    EXPECT_EQ(copy.GetWidth(), 5u);
    EXPECT_EQ(copy.GetHeight(), 3u);
    EXPECT_EQ(copy.GetBpp(), 4);
    EXPECT_TRUE(RgbEq(copy.GetPaletteColor(3), Rgb(1, 2, 3)));
    for (long y = 0; y < 3; ++y)
        for (long x = 0; x < 5; ++x)
            EXPECT_EQ(copy.GetPixelIndex(x, y), source.GetPixelIndex(x, y));
    EXPECT_EQ(copy.GetXDPI(), 96);
    CRasterImage empty;
    EXPECT_EQ(empty.CopyToHandle(), nullptr);
}

TEST(RasterBitmaps, DecodesBitFieldsAndThirtyTwoBits)
{
    // 16 bits, no bit fields: 5-5-5, each channel's bits shifted to the top of
    // its byte, not rescaled: 0x7FFF is F8:F8:F8.
    auto v16 = Header(4, 1, 16, BI_RGB, 0, 3780);
    v16.insert(v16.end(), {0xFF, 0x7F, 0x1F, 0x00, 0x00, 0x7C, 0x21, 0x04});
    Block b16(v16);
    CRasterImage image;
    ASSERT_TRUE(image.CreateFromHANDLE(b16.handle));
    EXPECT_EQ(image.GetBpp(), 24);
    EXPECT_TRUE(RgbEq(image.GetPixelColor(0, 0), Rgb(0xF8, 0xF8, 0xF8)));
    EXPECT_TRUE(RgbEq(image.GetPixelColor(1, 0), Rgb(0, 0, 0xF8)));
    EXPECT_TRUE(RgbEq(image.GetPixelColor(2, 0), Rgb(0xF8, 0, 0)));
    EXPECT_TRUE(RgbEq(image.GetPixelColor(3, 0), Rgb(8, 8, 8)));
    EXPECT_EQ(image.GetXDPI(), 96);

    // 16 bits with 5-6-5 masks after the header: green keeps its sixth bit.
    auto v565 = Header(2, 1, 16, BI_BITFIELDS);
    v565.insert(v565.end(), {0x00, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0, 0xE0, 0x07, 0x20, 0x00});
    Block b565(v565);
    ASSERT_TRUE(image.CreateFromHANDLE(b565.handle));
    EXPECT_TRUE(RgbEq(image.GetPixelColor(0, 0), Rgb(0, 0xFC, 0)));
    EXPECT_TRUE(RgbEq(image.GetPixelColor(1, 0), Rgb(0, 4, 0)));

    // Masks of unequal widths: each channel from its own bits (8 red, 4 green,
    // 4 blue here), whatever the width of the others.
    auto v844 = Header(1, 1, 16, BI_BITFIELDS);
    v844.insert(v844.end(), {0x00, 0xFF, 0, 0, 0xF0, 0x00, 0, 0, 0x0F, 0, 0, 0, 0x9A, 0x35, 0, 0});
    Block b844(v844);
    ASSERT_TRUE(image.CreateFromHANDLE(b844.handle));
    EXPECT_TRUE(RgbEq(image.GetPixelColor(0, 0), Rgb(0x35, 0x90, 0xA0)));

    // 32 bits uncompressed: the first pixel is the four bytes after the header.
    auto v32 = Header(1, 1, 32, BI_RGB);
    v32.insert(v32.end(), {10, 20, 30, 0});
    Block b32(v32);
    ASSERT_TRUE(image.CreateFromHANDLE(b32.handle));
    EXPECT_TRUE(RgbEq(image.GetPixelColor(0, 0), Rgb(30, 20, 10)));

    auto bad32 = Header(1, 1, 32, BI_RLE8);
    bad32.resize(44);
    Block bb(bad32);
    EXPECT_THROW(image.CreateFromHANDLE(bb.handle), const char*);
    auto bad8 = Grey8(Header(1, 1, 8, BI_BITFIELDS), 256);
    bad8.resize(bad8.size() + 4);
    Block b8(bad8);
    EXPECT_THROW(image.CreateFromHANDLE(b8.handle), const char*);
    // The block is unlocked again after the exception.
    EXPECT_NE(GlobalLock(b8.handle), nullptr);
    EXPECT_FALSE(GlobalUnlock(b8.handle));
}

TEST(RasterBitmaps, DecodesRunLengths)
{
    auto rle8 = Grey8(Header(4, 2, 8, BI_RLE8), 256);
    rle8.insert(rle8.end(), {0x03, 0x05, 0x00, 0x00, 0x02, 0x07, 0x00, 0x01});
    Block b8(rle8);
    CRasterImage image;
    ASSERT_TRUE(image.CreateFromHANDLE(b8.handle));
    const int expected[2][4] = {{5, 5, 5, 0}, {7, 7, 0, 0}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(image.GetPixelIndex(x, y), expected[y][x]) << x << "," << y;

    auto rle4 = Grey8(Header(6, 1, 4, BI_RLE4), 16);
    rle4.insert(rle4.end(), {0x05, 0xAB, 0x00, 0x01});
    Block b4(rle4);
    ASSERT_TRUE(image.CreateFromHANDLE(b4.handle));
    const int four[6] = {0xA, 0xB, 0xA, 0xB, 0xA, 0};
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(image.GetPixelIndex(x, 0), four[x]) << x;

    // Runs and moves far past the buffer, and a stream cut short, stay inside.
    auto wild = Grey8(Header(2, 2, 8, BI_RLE8), 256);
    wild.insert(wild.end(), {0xFF, 0x09, 0x00, 0x02, 0xFF, 0xFF, 0xFF, 0x03, 0x00, 0x09, 0x01});
    Block bw(wild);
    ASSERT_TRUE(image.CreateFromHANDLE(bw.handle));
    EXPECT_EQ(image.GetPixelIndex(0, 0), 9);
    EXPECT_EQ(image.GetPixelIndex(1, 1), 9);

    // A run or block that begins on the row just above the picture (reached by
    // ends of row or by a move) starts at the end of the pixels, and all of it
    // is dropped; one that begins further up goes to the row where the last
    // run began, from its column on.
    const struct {
        const char* what;
        std::vector<BYTE> codes;
        int rows[2][3];
    } above[] = {
        {"at the height by two ends of row, before any run",
         {0x00, 0x00, 0x00, 0x00, 0x02, 0x07, 0x00, 0x01},
         {{0, 0, 0}, {0, 0, 0}}},
        {"at the height by a move, before any run",
         {0x00, 0x02, 0x00, 0x02, 0x03, 0x07, 0x00, 0x01},
         {{0, 0, 0}, {0, 0, 0}}},
        {"at the height by ends of row, after a run on row 0",
         {0x02, 0x05, 0x00, 0x00, 0x00, 0x00, 0x02, 0x07, 0x00, 0x01},
         {{5, 5, 0}, {0, 0, 0}}},
        {"at the height, from the top row by an end of row",
         {0x00, 0x00, 0x01, 0x03, 0x00, 0x00, 0x01, 0x06, 0x00, 0x01},
         {{0, 0, 0}, {3, 0, 0}}},
        {"an absolute block at the height",
         {0x00, 0x00, 0x02, 0x08, 0x00, 0x00, 0x00, 0x03, 0x01, 0x02, 0x03, 0x00, 0x00, 0x01},
         {{0, 0, 0}, {8, 8, 0}}},
        {"beyond the height by a move, at its column",
         {0x01, 0x04, 0x00, 0x02, 0x01, 0x05, 0x01, 0x09, 0x00, 0x01},
         {{4, 0, 9}, {0, 0, 0}}},
        {"beyond the height by three ends of row",
         {0x00, 0x00, 0x01, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01, 0x06, 0x00, 0x01},
         {{0, 0, 0}, {6, 0, 0}}},
    };
    for (const auto& c : above) {
        SCOPED_TRACE(c.what);
        auto bytes = Grey8(Header(3, 2, 8, BI_RLE8), 256);
        bytes.insert(bytes.end(), c.codes.begin(), c.codes.end());
        Block block(bytes);
        ASSERT_TRUE(image.CreateFromHANDLE(block.handle));
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(image.GetPixelIndex(x, y), c.rows[y][x]) << x << "," << y;
    }
}

TEST(RasterBitmaps, RefusesHostileBlocks)
{
    CRasterImage image;
    EXPECT_FALSE(image.CreateFromHANDLE(nullptr));
    std::vector<BYTE> tiny(20, 0);
    Block bt(tiny);
    EXPECT_FALSE(image.CreateFromHANDLE(bt.handle));
    EXPECT_FALSE(image.IsValid());
    auto bigHeader = Header(2, 2, 24, BI_RGB);
    bigHeader[0] = 0xFF;
    bigHeader[1] = 0xFF;
    Block bh(bigHeader);
    EXPECT_FALSE(image.CreateFromHANDLE(bh.handle));
    Block hugeSize(Header(0x7FFFFFFF, 0x7FFFFFFF, 24, BI_RGB));
    EXPECT_FALSE(image.CreateFromHANDLE(hugeSize.handle));

    // Pixels missing from a short block read as zero; the palette count is bounded by the block.
    auto shortBlock = Header(4, 4, 8, BI_RGB, 0xFFFFFFF0u);
    shortBlock.insert(shortBlock.end(), {1, 2, 3, 0});
    Block bs(shortBlock);
    ASSERT_TRUE(image.CreateFromHANDLE(bs.handle));
    EXPECT_TRUE(RgbEq(image.GetPaletteColor(0), Rgb(3, 2, 1)));
    EXPECT_EQ(image.GetPixelIndex(3, 3), 0);

    // A 24-bit block with a run-length code is sized but left unfilled.
    auto odd = Header(3, 2, 24, BI_RLE8);
    odd.resize(odd.size() + 24, 0xEE);
    Block bo(odd);
    ASSERT_TRUE(image.CreateFromHANDLE(bo.handle));
    EXPECT_EQ(image.GetWidth(), 3u);
}

TEST(RasterBitmaps, BitmapRoundTripThroughTheScreen)
{
    CRasterImage source;
    Fill24(source, 3, 2, [](long x, long y) { return Rgb(int(x) * 80, int(y) * 90, 5); });
    for (bool withDc : {false, true}) {
        HDC screen = withDc ? CreateCompatibleDC(nullptr) : nullptr;
        HBITMAP bitmap = source.MakeBitmap(screen);
        ASSERT_NE(bitmap, nullptr);
        CRasterImage back;
        ASSERT_TRUE(back.CreateFromHBITMAP(bitmap));
        EXPECT_EQ(back.GetWidth(), 3u);
        EXPECT_EQ(back.GetHeight(), 2u);
        for (long y = 0; y < 2; ++y)
            for (long x = 0; x < 3; ++x)
                EXPECT_TRUE(RgbEq(back.GetPixelColor(x, y), source.GetPixelColor(x, y))) << withDc << x << y;
        DeleteObject(bitmap);
        if (screen)
            DeleteDC(screen);
    }
    CRasterImage back;
    EXPECT_FALSE(back.CreateFromHBITMAP(nullptr));
    CRasterImage empty;
    EXPECT_EQ(empty.MakeBitmap(), nullptr);
}

TEST(RasterBitmaps, AnIconsMaskBecomesTheAlphaChannel)
{
    // 3 x 2 pixels, top row first (blue, green, red, unused); the mask rows
    // are 16 bits, white (set) where the icon is transparent.
    const BYTE colours[] = {10, 20, 30, 0, 40, 50, 60, 0, 70, 80, 90, 0, 1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0};
    const struct {
        BYTE mask[4];
        BYTE alpha[2][3]; // stored rows: 0 the bottom
    } cases[] = {
        {{0x40, 0x00, 0x20, 0x00}, {{255, 255, 0}, {255, 0, 255}}},
        {{0x00, 0x00, 0x00, 0x00}, {{255, 255, 255}, {255, 255, 255}}},
    };
    for (const auto& c : cases) {
        ICONINFO pair{TRUE, 0, 0, CreateBitmap(3, 2, 1, 1, c.mask), CreateBitmap(3, 2, 1, 32, colours)};
        HICON icon = CreateIconIndirect(&pair);
        DeleteObject(pair.hbmColor);
        DeleteObject(pair.hbmMask);
        ASSERT_NE(icon, nullptr);
        CRasterImage image;
        ASSERT_TRUE(image.CreateFromHICON(icon));
        DestroyIcon(icon);
        EXPECT_EQ(image.GetWidth(), 3u);
        EXPECT_EQ(image.GetHeight(), 2u);
        EXPECT_EQ(image.GetBpp(), 24);
        EXPECT_TRUE(RgbEq(image.GetPixelColor(1, 1, false), Rgb(60, 50, 40)));
        EXPECT_TRUE(RgbEq(image.GetPixelColor(2, 0, false), Rgb(9, 8, 7)));
        ASSERT_TRUE(image.AlphaIsValid());
        for (long y = 0; y < 2; ++y)
            for (long x = 0; x < 3; ++x)
                EXPECT_EQ(image.AlphaGet(x, y), c.alpha[y][x]) << x << "," << y;
    }
    CRasterImage none;
    EXPECT_FALSE(none.CreateFromHICON(nullptr));
    EXPECT_FALSE(none.IsValid());
}

} // namespace
