// Single pixels: palette indices at 1, 4 and 8 bits, colours at every depth,
// transparency, and Bresenham lines. Positions outside the image fall back to
// the transparent colour or to pixel (0, 0); an image without pixels has no
// pixel (0, 0), so its fallbacks return the transparent colour or 0.
#include "raster/image/RasterImage.h"

#include <cstdlib>
#include <cstring>

BYTE CRasterImage::GetPixelIndex(long x, long y) const
{
    // Images without a palette have no indices and always answer 0.
    if (!dib || head.biClrUsed == 0)
        return 0;
    if (!IsInside(x, y)) {
        if (info.transIndex != -1)
            return (BYTE)info.transIndex;
        // Outside the image, the transparent index comes first. Otherwise the answer is the raw
        // first byte of the pixel data, or 0 when the image holds no bytes.
        return head.biSizeImage ? info.bits[0] : 0;
    }
    // Rows lie effWidth bytes apart, with row 0 at the start of info.bits.
    const BYTE* row = info.bits + (size_t)y * info.effWidth;
    switch (head.biBitCount) {
    case 8: return row[x];
    // In 4-bit rows, even x sits in the high nibble. Example: x = 3 reads the low nibble of byte
    // 1.
    case 4: return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
    // In 1-bit rows, the leftmost pixel is the highest bit. Example: x = 10 reads bit 5 of byte 1.
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    default: return 0;
    }
}

void CRasterImage::SetPixelIndex(long x, long y, BYTE i)
{
    if (!dib || head.biClrUsed == 0 || !IsInside(x, y))
        return;
    BYTE* row = info.bits + (size_t)y * info.effWidth;
    switch (head.biBitCount) {
    case 8:
        row[x] = i;
        break;
    case 4: {
        BYTE& b = row[x >> 1];
        // The other pixel's nibble is kept. Only the low four bits of i are stored.
        b = (x & 1) ? (BYTE)((b & 0xF0) | (i & 0x0F)) : (BYTE)((b & 0x0F) | (i << 4));
        break;
    }
    case 1: {
        const BYTE mask = (BYTE)(0x80 >> (x & 7));
        BYTE& b = row[x >> 3];
        // Only bit 0 of i is used, so any odd index sets the pixel and any even one clears it.
        b = (i & 1) ? (BYTE)(b | mask) : (BYTE)(b & ~mask);
        break;
    }
    default: break;
    }
}

RGBQUAD CRasterImage::GetPixelColor(long x, long y, bool withAlpha) const
{
    if (!dib || !IsInside(x, y)) {
        if (info.transIndex != -1) {
            // For palette images the transparent index is turned into its palette colour. Deeper
            // images return transColor directly.
            if (head.biBitCount < 24)
                return GetPaletteColor((BYTE)info.transIndex);
            return info.transColor;
        }
        if (dib && head.biWidth > 0 && head.biHeight > 0)
            return GetPixelColor(0, 0, true);
        return info.transColor;
    }
    RGBQUAD c;
    if (head.biClrUsed) {
        c = GetPaletteColor(GetPixelIndex(x, y));
    } else {
        const BYTE* p = info.bits + (size_t)y * info.effWidth + (size_t)x * 3;
        // Pixels are stored blue, green, red. The reserved byte comes from transColor unless it is
        // overwritten from the alpha plane below.
        c = RGBQUAD{p[0], p[1], p[2], info.transColor.rgbReserved};
    }
    if (alpha && withAlpha)
        c.rgbReserved = AlphaGet(x, y);
    return c;
}

void CRasterImage::SetPixelColor(long x, long y, RGBQUAD c, bool setAlpha)
{
    if (!dib || !IsInside(x, y))
        return;
    if (head.biClrUsed) {
        // Palette images store the nearest palette index. The alpha byte and setAlpha have no
        // effect there.
        SetPixelIndex(x, y, GetNearestIndex(c));
        return;
    }
    BYTE* p = info.bits + (size_t)y * info.effWidth + (size_t)x * 3;
    p[0] = c.rgbBlue;
    p[1] = c.rgbGreen;
    p[2] = c.rgbRed;
    if (setAlpha)
        AlphaSet(x, y, c.rgbReserved);
}

void CRasterImage::SetPixelColor(long x, long y, COLORREF c)
{
    SetPixelColor(x, y, RGBtoRGBQUAD(c), false);
}

BYTE CRasterImage::GetPixelGray(long x, long y) const
{
    const RGBQUAD c = GetPixelColor(x, y, true);
    // These are the same 1024-sum weights as CompareColors, giving a grey level from 0 to 255.
    return (BYTE)((601 * c.rgbGreen + 306 * c.rgbRed + 117 * c.rgbBlue) >> 10);
}

bool CRasterImage::IsTransparent(long x, long y) const
{
    if (!dib)
        return false;
    // A transparent index or colour takes precedence over the alpha plane. On palette images the
    // index is compared, otherwise the whole RGBQUAD is.
    if (info.transIndex >= 0) {
        if (head.biClrUsed)
            return GetPixelIndex(x, y) == (BYTE)info.transIndex;
        const RGBQUAD c = GetPixelColor(x, y, false);
        return std::memcmp(&c, &info.transColor, sizeof c) == 0;
    }
    if (alpha)
        return AlphaGet(x, y) == 0;
    return false;
}

void CRasterImage::DrawLine(int x1, int x2, int y1, int y2, RGBQUAD c, bool setAlpha)
{
    // 64-bit, so that lines between far-apart coordinates do not overflow.
    const long long dx = std::llabs((long long)x2 - x1), dy = std::llabs((long long)y2 - y1);
    const int sx = x2 >= x1 ? 1 : -1, sy = y2 >= y1 ? 1 : -1;
    long long x = x1, y = y1;
    const bool xMajor = dx >= dy;
    const long long den = xMajor ? dx : dy, add = xMajor ? dy : dx;
    // The error starts at half a step so the minor-axis steps fall centred. Example: from (0,0) to
    // (4,2) the pixels plotted are (0,0), (1,1), (2,1), (3,2) and (4,2).
    long long num = den / 2;
    // den + 1 pixels are drawn, both ends included. Equal end points draw a single pixel.
    for (long long step = 0; step <= den; ++step) {
        SetPixelColor((long)x, (long)y, c, setAlpha);
        num += add;
        // The den > 0 test keeps a single-point line from also moving along the minor axis.
        if (num >= den && den > 0) {
            num -= den;
            if (xMajor)
                y += sy;
            else
                x += sx;
        }
        if (xMajor)
            x += sx;
        else
            y += sy;
    }
}

void CRasterImage::DrawLine(int x1, int x2, int y1, int y2, COLORREF c)
{
    DrawLine(x1, x2, y1, y2, RGBtoRGBQUAD(c), false);
}
