// The palette: the biClrUsed RGBQUAD entries right after the 40-byte header.
// Every writer that changes a colour through the *Color and SetPalette forms
// forgets the remembered nearest-index answer; the *Index forms do not.
#include "raster/image/RasterImage.h"

#include <algorithm>
#include <cstring>

namespace {

// red:green:blue of the 8-bit standard palette.
constexpr uint32_t kStdPalette8[256] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0, 0xC0DCC0, 0xA6CAF0, 0xFFF0D4,
    0xFFE2B1, 0xFFD48E, 0xFFC66B, 0xFFB848, 0xFFAA25, 0xFFAA00, 0xDC9200, 0xB97A00, 0x966200, 0x734A00, 0x503200,
    0xFFE3D4, 0xFFC7B1, 0xFFAB8E, 0xFF8F6B, 0xFF7348, 0xFF5725, 0xFF5500, 0xDC4900, 0xB93D00, 0x963100, 0x732500,
    0x501900, 0xFFD4D4, 0xFFB1B1, 0xFF8E8E, 0xFF6B6B, 0xFF4848, 0xFF2525, 0xFE0000, 0xDC0000, 0xB90000, 0x960000,
    0x730000, 0x500000, 0xFFD4E3, 0xFFB1C7, 0xFF8EAB, 0xFF6B8F, 0xFF4873, 0xFF2557, 0xFF0055, 0xDC0049, 0xB9003D,
    0x960031, 0x730025, 0x500019, 0xFFD4F0, 0xFFB1E2, 0xFF8ED4, 0xFF6BC6, 0xFF48B8, 0xFF25AA, 0xFF00AA, 0xDC0092,
    0xB9007A, 0x960062, 0x73004A, 0x500032, 0xFFD4FF, 0xFFB1FF, 0xFF8EFF, 0xFF6BFF, 0xFF48FF, 0xFF25FF, 0xFE00FE,
    0xDC00DC, 0xB900B9, 0x960096, 0x730073, 0x500050, 0xF0D4FF, 0xE2B1FF, 0xD48EFF, 0xC66BFF, 0xB848FF, 0xAA25FF,
    0xAA00FF, 0x9200DC, 0x7A00B9, 0x620096, 0x4A0073, 0x320050, 0xE3D4FF, 0xC7B1FF, 0xAB8EFF, 0x8F6BFF, 0x7348FF,
    0x5725FF, 0x5500FF, 0x4900DC, 0x3D00B9, 0x310096, 0x250073, 0x190050, 0xD4D4FF, 0xB1B1FF, 0x8E8EFF, 0x6B6BFF,
    0x4848FF, 0x2525FF, 0x0000FE, 0x0000DC, 0x0000B9, 0x000096, 0x000073, 0x000050, 0xD4E3FF, 0xB1C7FF, 0x8EABFF,
    0x6B8FFF, 0x4873FF, 0x2557FF, 0x0055FF, 0x0049DC, 0x003DB9, 0x003196, 0x002573, 0x001950, 0xD4F0FF, 0xB1E2FF,
    0x8ED4FF, 0x6BC6FF, 0x48B8FF, 0x25AAFF, 0x00AAFF, 0x0092DC, 0x007AB9, 0x006296, 0x004A73, 0x003250, 0xD4FFFF,
    0xB1FFFF, 0x8EFFFF, 0x6BFFFF, 0x48FFFF, 0x25FFFF, 0x00FEFE, 0x00DCDC, 0x00B9B9, 0x009696, 0x007373, 0x005050,
    0xD4FFF0, 0xB1FFE2, 0x8EFFD4, 0x6BFFC6, 0x48FFB8, 0x25FFAA, 0x00FFAA, 0x00DC92, 0x00B97A, 0x009662, 0x00734A,
    0x005032, 0xD4FFE3, 0xB1FFC7, 0x8EFFAB, 0x6BFF8F, 0x48FF73, 0x25FF57, 0x00FF55, 0x00DC49, 0x00B93D, 0x009631,
    0x007325, 0x005019, 0xD4FFD4, 0xB1FFB1, 0x8EFF8E, 0x6BFF6B, 0x48FF48, 0x25FF25, 0x00FE00, 0x00DC00, 0x00B900,
    0x009600, 0x007300, 0x005000, 0xE3FFD4, 0xC7FFB1, 0xABFF8E, 0x8FFF6B, 0x73FF48, 0x57FF25, 0x55FF00, 0x49DC00,
    0x3DB900, 0x319600, 0x257300, 0x195000, 0xF0FFD4, 0xE2FFB1, 0xD4FF8E, 0xC6FF6B, 0xB8FF48, 0xAAFF25, 0xAAFF00,
    0x92DC00, 0x7AB900, 0x629600, 0x4A7300, 0x325000, 0xFFFFD4, 0xFFFFB1, 0xFFFF8E, 0xFFFF6B, 0xFFFF48, 0xFFFF25,
    0xFEFE00, 0xDCDC00, 0xB9B900, 0x969600, 0x737300, 0x505000, 0xF2F2F2, 0xE6E6E6, 0xDADADA, 0xCECECE, 0xC2C2C2,
    0xB6B6B6, 0xAAAAAA, 0x9E9E9E, 0x929292, 0x868686, 0x7A7A7A, 0x6E6E6E, 0x626262, 0x565656, 0x4A4A4A, 0x3E3E3E,
    0x323232, 0x262626, 0x1A1A1A, 0x0E0E0E, 0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF,
    0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

// There are 16 entries for 4-bit images, packed the same way as the 8-bit table.
constexpr uint32_t kStdPalette4[16] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

RGBQUAD FromRgbHex(uint32_t rgb)
{
    // Unpacks 0xRRGGBB into RGBQUAD order (blue, green, red) with a zero reserved byte. Example:
    // 0x123456 gives red 0x12, green 0x34, blue 0x56.
    return RGBQUAD{(BYTE)(rgb & 0xFF), (BYTE)((rgb >> 8) & 0xFF), (BYTE)((rgb >> 16) & 0xFF), 0};
}

} // namespace

DWORD CRasterImage::GetPaletteSize() const
{
    // Each entry is a 4-byte RGBQUAD, so 256 entries take 1024 bytes.
    return head.biClrUsed * 4u;
}

RGBQUAD* CRasterImage::GetPalette() const
{
    if (!dib || head.biClrUsed == 0)
        return nullptr;
    // The returned pointer points into the dib block itself. It stays valid only as long as that
    // block does, and writes through it change the image.
    return reinterpret_cast<RGBQUAD*>(static_cast<BYTE*>(dib) + sizeof(BITMAPINFOHEADER));
}

RGBQUAD CRasterImage::GetPaletteColor(BYTE i) const
{
    const RGBQUAD* pal = GetPalette();
    // Reading with no palette, or past the last entry, returns all-zero black instead of failing.
    if (!pal || i >= head.biClrUsed)
        return RGBQUAD{0, 0, 0, 0};
    return pal[i];
}

bool CRasterImage::GetPaletteColor(BYTE i, BYTE* r, BYTE* g, BYTE* b) const
{
    // This is the same lookup as GetRGB. The BYTE index widens to int, so it is never negative.
    return GetRGB(i, r, g, b);
}

bool CRasterImage::GetRGB(int i, BYTE* r, BYTE* g, BYTE* b) const
{
    const RGBQUAD* pal = GetPalette();
    if (!pal || i < 0 || (DWORD)i >= head.biClrUsed)
        return false;
    // Each output pointer may be null. That channel is then skipped, so a caller can ask for one
    // channel alone.
    if (r)
        *r = pal[i].rgbRed;
    if (g)
        *g = pal[i].rgbGreen;
    if (b)
        *b = pal[i].rgbBlue;
    return true;
}

void CRasterImage::SetPaletteIndex(BYTE i, BYTE r, BYTE g, BYTE b, BYTE alphaValue)
{
    RGBQUAD* pal = GetPalette();
    // Out-of-range indices are ignored silently. The remembered nearest-index answer is left as it
    // is, even though the palette changed.
    if (pal && i < head.biClrUsed)
        pal[i] = RGBQUAD{b, g, r, alphaValue};
}

void CRasterImage::SetPaletteIndex(BYTE i, RGBQUAD c)
{
    SetPaletteIndex(i, c.rgbRed, c.rgbGreen, c.rgbBlue, c.rgbReserved);
}

void CRasterImage::SetPaletteIndex(BYTE i, COLORREF c)
{
    // The COLORREF holds red in its low byte and blue in bits 16 to 23. The reserved byte is set
    // to 0.
    SetPaletteIndex(i, (BYTE)(c & 0xFF), (BYTE)((c >> 8) & 0xFF), (BYTE)((c >> 16) & 0xFF), 0);
}

void CRasterImage::SetPaletteColor(BYTE i, BYTE r, BYTE g, BYTE b, BYTE alphaValue)
{
    SetPaletteIndex(i, r, g, b, alphaValue);
    // Clearing the flag makes the next GetNearestIndex search the changed palette instead of
    // returning a stale index.
    info.nearestValid = false;
}

void CRasterImage::SetPaletteColor(BYTE i, RGBQUAD c)
{
    SetPaletteIndex(i, c);
    info.nearestValid = false;
}

void CRasterImage::SetPaletteColor(BYTE i, COLORREF c)
{
    SetPaletteIndex(i, c);
    info.nearestValid = false;
}

void CRasterImage::SetPalette(const RGBQUAD* entries, DWORD n)
{
    RGBQUAD* pal = GetPalette();
    if (!entries || !pal)
        return;
    // At most the palette's own size is copied, whatever n says. n*4 is formed in 64 bits so a
    // huge n cannot wrap around. Reserved bytes are copied too, and entries past n keep their old
    // values.
    std::memcpy(pal, entries, std::min<uint64_t>((uint64_t)n * 4, GetPaletteSize()));
    info.nearestValid = false;
}

void CRasterImage::SetPalette(DWORD n, const BYTE* red, const BYTE* green, const BYTE* blue)
{
    RGBQUAD* pal = GetPalette();
    if (!red || !pal)
        return;
    // Missing channels fall back down the chain: with only red given, all three channels read the
    // same array and the palette becomes grey.
    if (!green)
        green = red;
    if (!blue)
        blue = green;
    // Reserved bytes are left untouched, and entries past n keep their colours.
    const DWORD count = std::min(n, head.biClrUsed);
    for (DWORD i = 0; i < count; ++i) {
        pal[i].rgbRed = red[i];
        pal[i].rgbGreen = green[i];
        pal[i].rgbBlue = blue[i];
    }
    info.nearestValid = false;
}

void CRasterImage::SetPalette(const rgb_color* entries, DWORD n)
{
    RGBQUAD* pal = GetPalette();
    if (!entries || !pal)
        return;
    const DWORD count = std::min(n, head.biClrUsed);
    for (DWORD i = 0; i < count; ++i) {
        pal[i].rgbRed = entries[i].r;
        pal[i].rgbGreen = entries[i].g;
        pal[i].rgbBlue = entries[i].b;
    }
    info.nearestValid = false;
}

void CRasterImage::SetGrayPalette()
{
    RGBQUAD* pal = GetPalette();
    if (!pal)
        return;
    // A single-entry palette (only a codec makes one) holds black.
    const DWORD step = head.biClrUsed > 1 ? 255 / (head.biClrUsed - 1) : 0;
    for (DWORD i = 0; i < head.biClrUsed; ++i) {
        const BYTE grey = (BYTE)(step * i);
        pal[i].rgbRed = pal[i].rgbGreen = pal[i].rgbBlue = grey;
    }
    info.nearestValid = false;
}

void CRasterImage::SetStdPalette()
{
    if (!dib)
        return;
    // A standard palette is written only when the depth matches and the palette is big enough.
    // Otherwise the method returns before the cache flag is touched.
    if (head.biBitCount == 4 && head.biClrUsed >= 16) {
        for (int i = 0; i < 16; ++i)
            GetPalette()[i] = FromRgbHex(kStdPalette4[i]);
    } else if (head.biBitCount == 8 && head.biClrUsed >= 256) {
        for (int i = 0; i < 256; ++i)
            GetPalette()[i] = FromRgbHex(kStdPalette8[i]);
    } else {
        return;
    }
    info.nearestValid = false;
}

void CRasterImage::BlendPalette(COLORREF c, long percent)
{
    RGBQUAD* pal = GetPalette();
    if (!pal)
        return;
    // Percentages over 100 are capped, so at 100 every entry becomes c exactly. Example: at 25
    // percent toward black, a channel of 200 becomes (200*75 + 0*25) / 100 = 150.
    const uint32_t p = percent > 100 ? 100u : (uint32_t)percent;
    const uint32_t r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
    for (DWORD i = 0; i < head.biClrUsed; ++i) {
        pal[i].rgbBlue = (BYTE)((pal[i].rgbBlue * (100 - p) + b * p) / 100);
        pal[i].rgbGreen = (BYTE)((pal[i].rgbGreen * (100 - p) + g * p) / 100);
        pal[i].rgbRed = (BYTE)((pal[i].rgbRed * (100 - p) + r * p) / 100);
    }
    info.nearestValid = false;
}

bool CRasterImage::IsGrayScale() const
{
    const RGBQUAD* pal = GetPalette();
    if (!pal)
        return false;
    for (DWORD i = 0; i < head.biClrUsed; ++i) {
        // The test is true only when entry i holds grey level i. A 256-entry palette passes only
        // as the plain 0 to 255 ramp, and a 16-entry ramp in steps of 17 fails at entry 1.
        if (pal[i].rgbRed != i || pal[i].rgbGreen != i || pal[i].rgbBlue != i)
            return false;
    }
    return true;
}

void CRasterImage::SwapIndex(BYTE a, BYTE b)
{
    if (!GetPalette())
        return;
    // Both colours are read before either is written. The pixel loop then swaps the indices as
    // well, so the picture looks the same while the two entries trade places.
    const RGBQUAD ca = GetPaletteColor(a), cb = GetPaletteColor(b);
    SetPaletteColor(a, cb);
    SetPaletteColor(b, ca);
    for (long y = 0; y < head.biHeight; ++y) {
        for (long x = 0; x < head.biWidth; ++x) {
            const BYTE i = GetPixelIndex(x, y);
            if (i == a)
                SetPixelIndex(x, y, b);
            else if (i == b)
                SetPixelIndex(x, y, a);
        }
    }
}

void CRasterImage::SetClrImportant(DWORD n)
{
    if (!dib)
        return;
    // A count of 0, or one above 256, means that all colours are important, stored as 0.
    if (n == 0 || n > 256) {
        head.biClrImportant = 0;
    } else {
        switch (head.biBitCount) {
        case 1: head.biClrImportant = std::min<DWORD>(n, 2); break;
        case 4: head.biClrImportant = std::min<DWORD>(n, 16); break;
        case 8: head.biClrImportant = n; break;
        // Images of other depths keep their old count, in both head and the dib.
        default: return;
        }
    }
    // The header copy inside the dib block is kept equal to head, so the block read back elsewhere
    // agrees with it.
    static_cast<BITMAPINFOHEADER*>(dib)->biClrImportant = head.biClrImportant;
}

BYTE CRasterImage::GetNearestIndex(RGBQUAD c)
{
    const RGBQUAD* pal = GetPalette();
    if (!pal)
        return 0;
    // The whole RGBQUAD is compared, the reserved byte included. Two colours that differ only
    // there therefore miss the cache.
    if (info.nearestValid && std::memcmp(&c, &info.nearestColor, sizeof c) == 0)
        return info.nearestIndex;
    info.nearestColor = c;
    info.nearestValid = true;
    // biClrImportant may come from a file: never search past the palette.
    DWORD n = head.biClrImportant ? head.biClrImportant : head.biClrUsed;
    n = std::min(n, head.biClrUsed);
    // This start value is above the largest possible squared distance, 3 x 255² = 195075, so the
    // first entry searched always becomes the first best.
    long best = 200000;
    BYTE bestIndex = 0;
    for (DWORD i = 0; i < n; ++i) {
        const long dr = (long)pal[i].rgbRed - c.rgbRed;
        const long dg = (long)pal[i].rgbGreen - c.rgbGreen;
        const long db = (long)pal[i].rgbBlue - c.rgbBlue;
        const long d = dr * dr + dg * dg + db * db;
        // The comparison is strict, so on a tie the lowest index wins. The reserved byte plays no
        // part in the distance.
        if (d < best) {
            best = d;
            bestIndex = (BYTE)i;
            if (d == 0)
                break;
        }
    }
    info.nearestIndex = bestIndex;
    return bestIndex;
}

RGBQUAD CRasterImage::RGBtoRGBQUAD(COLORREF c)
{
    // COLORREF keeps red in its low byte. This lays it out in RGBQUAD order with a zero reserved
    // byte, and RGBQUADtoRGB reverses it.
    return RGBQUAD{(BYTE)((c >> 16) & 0xFF), (BYTE)((c >> 8) & 0xFF), (BYTE)(c & 0xFF), 0};
}

COLORREF CRasterImage::RGBQUADtoRGB(RGBQUAD c)
{
    return (COLORREF)c.rgbRed | ((COLORREF)c.rgbGreen << 8) | ((COLORREF)c.rgbBlue << 16);
}

void CRasterImage::RGBtoBGR(BYTE* buffer, int length) const
{
    // Only images without a palette are touched, and at most one row's worth (effWidth) of bytes.
    if (!buffer || head.biClrUsed != 0)
        return;
    const int end = std::min(length, (int)info.effWidth);
    // Bytes 0 and 2 of each full 3-byte group trade places. A trailing group of one or two bytes
    // is left as it is.
    for (int i = 0; i + 2 < end; i += 3)
        std::swap(buffer[i], buffer[i + 2]);
}

int CRasterImage::CompareColors(const void* a, const void* b)
{
    const RGBQUAD* ca = static_cast<const RGBQUAD*>(a);
    const RGBQUAD* cb = static_cast<const RGBQUAD*>(b);
    // The weights add up to 1024, so shifting right by 10 gives a weighted grey level. The
    // comparator's signature matches qsort, and it sorts darker colours first.
    const int ga = (601 * ca->rgbGreen + 306 * ca->rgbRed + 117 * ca->rgbBlue) >> 10;
    const int gb = (601 * cb->rgbGreen + 306 * cb->rgbRed + 117 * cb->rgbBlue) >> 10;
    return ga - gb;
}
