// Interchange with the platform's bitmap objects: GDI bitmaps, icons and
// packed bitmaps in global memory blocks.
#include "raster/image/RasterImage.h"

#include "platform/base/GlobalMemory.h"
#include "platform/gdi/CDC.h"
#include "platform/wnd/CWnd.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Unlocks the block on every way out, exceptions included.
struct BlockLock {
    HGLOBAL block;
    const BYTE* bytes;
    explicit BlockLock(HGLOBAL b) : block(b), bytes(static_cast<const BYTE*>(GlobalLock(b))) {}
    ~BlockLock()
    {
        if (bytes)
            GlobalUnlock(block);
    }
    BlockLock(const BlockLock&) = delete;
    BlockLock& operator=(const BlockLock&) = delete;
};

DWORD ReadDword(const BYTE* p) { return (DWORD)p[0] | ((DWORD)p[1] << 8) | ((DWORD)p[2] << 16) | ((DWORD)p[3] << 24); }

// Run-length decoding into a bottom-up pixel buffer. The stream and every
// write are bounded: reads stop at the stream's end and writes outside the
// buffer are dropped. A run or block that begins on a row counter in 0 ...
// height starts at that row, so one at the height itself starts at the
// buffer's end and all its writes are dropped; only one beyond the height
// keeps the row where the last one began, as bitmaps of this kind have always
// been read.
void DecodeRle(const BYTE* src, uint64_t srcSize, BYTE* dst, uint64_t dstSize, uint64_t effWidth, uint64_t height,
               bool fourBits)
{
    uint64_t pos = 0;
    auto next = [&](BYTE& v) {
        if (pos >= srcSize)
            return false;
        v = src[pos++];
        return true;
    };
    uint64_t row = 0, column = 0, rowStart = 0;
    bool high = true;
    auto restart = [&] {
        if (row <= height)
            rowStart = row * effWidth;
    };
    auto put = [&](BYTE value, bool nibble) {
        const uint64_t at = rowStart + column;
        if (!nibble) {
            if (at < dstSize)
                dst[at] = value;
            ++column;
            return;
        }
        if (high) {
            if (at < dstSize)
                dst[at] = value & 0xF0;
        } else {
            if (at < dstSize)
                dst[at] |= value & 0x0F;
            ++column;
        }
        high = !high;
    };
    BYTE n, v;
    while (next(n) && next(v)) {
        if (n > 0) {
            restart();
            for (unsigned k = 0; k < n; ++k)
                put(v, fourBits);
            continue;
        }
        if (v == 0) {
            ++row;
            column = 0;
            high = true;
        } else if (v == 1) {
            return;
        } else if (v == 2) {
            BYTE dx, dy;
            if (!next(dx) || !next(dy))
                return;
            column += fourBits ? dx / 2 : dx;
            row += dy;
        } else {
            restart();
            if (!fourBits) {
                for (unsigned k = 0; k < v; ++k) {
                    BYTE b;
                    if (!next(b))
                        return;
                    put(b, false);
                }
                if (v & 1)
                    ++pos;
            } else {
                BYTE b;
                if (!next(b))
                    return;
                for (unsigned k = 0; k < v; ++k) {
                    const bool wasLow = !high;
                    put(b, true);
                    if (wasLow && k + 1 < v && !next(b))
                        return;
                }
                if ((v + 1) & 2)
                    ++pos;
            }
        }
    }
}

} // namespace

bool CRasterImage::CreateFromHANDLE(HANDLE block)
{
    if (!Destroy())
        return false;
    const uint64_t size = GlobalSize(block);
    if (size == 0)
        return false;
    BlockLock lock(block);
    const BYTE* bytes = lock.bytes;
    if (!bytes)
        return false;
    BITMAPINFOHEADER src{};
    // A block too small for its own header cannot be read.
    if (size < sizeof(src)) {
        SetError("invalid bitmap header");
        return false;
    }
    std::memcpy(&src, bytes, sizeof(src));
    if (src.biSize < sizeof(src) || src.biSize > size || src.biWidth <= 0 || src.biHeight <= 0) {
        SetError("invalid bitmap header");
        return false;
    }
    if (!Create((DWORD)src.biWidth, (DWORD)src.biHeight, src.biBitCount, 0))
        return false;
    SetXDPI(src.biXPelsPerMeter ? (long)std::floor(src.biXPelsPerMeter * 0.0254 + 0.5) : 96);
    SetYDPI(src.biYPelsPerMeter ? (long)std::floor(src.biYPelsPerMeter * 0.0254 + 0.5) : 96);

    uint64_t sourceColors = src.biClrUsed;
    if (sourceColors == 0 && src.biBitCount <= 8)
        sourceColors = 1ull << src.biBitCount;
    if (head.biClrUsed) {
        RGBQUAD* pal = GetPalette();
        const uint64_t n = std::min<uint64_t>(sourceColors, head.biClrUsed);
        for (uint64_t i = 0; i < n && 40 + 4 * i + 4 <= size; ++i) {
            const BYTE* e = bytes + 40 + 4 * i;
            pal[i] = RGBQUAD{e[0], e[1], e[2], 0};
        }
    }
    BYTE* pixels = GetBits();
    const uint64_t pixelBytes = (uint64_t)info.effWidth * head.biHeight;
    // Whatever the block cannot supply stays zero rather than uninitialised.
    std::memset(pixels, 0, pixelBytes);
    auto copyFrom = [&](uint64_t offset, uint64_t count) {
        if (offset < size)
            std::memcpy(pixels, bytes + offset, std::min(count, size - offset));
    };

    if (src.biCompression == BI_RGB && src.biBitCount == head.biBitCount) {
        // Only a block laid out like this image can be copied; its palette may be shorter.
        copyFrom(src.biSize + 4 * (src.biBitCount <= 8 ? sourceColors : (uint64_t)src.biClrUsed), pixelBytes);
        return true;
    }
    const uint64_t start = (uint64_t)src.biSize + 4ull * head.biClrUsed;
    switch (src.biBitCount) {
    case 1:
    case 4:
    case 8:
        if (src.biCompression == BI_RLE8 || src.biCompression == BI_RLE4) {
            if (start < size)
                DecodeRle(bytes + start, size - start, pixels, pixelBytes, info.effWidth, head.biHeight,
                          src.biCompression == BI_RLE4);
        } else {
            throw "compression type not supported";
        }
        break;
    case 16: {
        DWORD r = 0x7C00, g = 0x3E0, b = 0x1F;
        uint64_t at = start;
        if (src.biCompression == BI_BITFIELDS) {
            if (src.biSize + 12ull > size)
                break;
            r = ReadDword(bytes + src.biSize);
            g = ReadDword(bytes + src.biSize + 4);
            b = ReadDword(bytes + src.biSize + 8);
            at = src.biSize + 12ull;
        }
        copyFrom(at, ((uint64_t)head.biWidth + 1) / 2 * head.biHeight * 4);
        Bitfield2RGB(pixels, r & 0xFFFF, g & 0xFFFF, b & 0xFFFF, 16);
        break;
    }
    case 32: {
        if (src.biCompression != BI_RGB && src.biCompression != BI_BITFIELDS)
            throw "unknown compression";
        DWORD r = 0, g = 0, b = 0;
        uint64_t at = src.biSize;
        if (src.biCompression == BI_BITFIELDS) {
            if (src.biSize + 12ull > size)
                break;
            r = ReadDword(bytes + src.biSize);
            g = ReadDword(bytes + src.biSize + 4);
            b = ReadDword(bytes + src.biSize + 8);
            at += 12;
        }
        // A short block is padded with zeros so the conversion never reads past it.
        const uint64_t need = (uint64_t)head.biWidth * head.biHeight * 4;
        std::vector<BYTE> source(need, 0);
        if (at < size)
            std::memcpy(source.data(), bytes + at, std::min(need, size - at));
        Bitfield2RGB(source.data(), r, g, b, 32);
        break;
    }
    default:
        break;
    }
    return true;
}

HANDLE CRasterImage::CopyToHandle() const
{
    if (!dib)
        return nullptr;
    const DWORD size = GetSize();
    HGLOBAL block = GlobalAlloc(GHND, size);
    if (!block)
        return nullptr;
    void* p = GlobalLock(block);
    if (!p) {
        GlobalFree(block);
        return nullptr;
    }
    std::memcpy(p, dib, size);
    GlobalUnlock(block);
    return block;
}

HBITMAP CRasterImage::MakeBitmap(HDC dc)
{
    if (!dib)
        return nullptr;
    const BITMAPINFO* packed = reinterpret_cast<const BITMAPINFO*>(dib);
    if (dc)
        return CreateDIBitmap(dc, &packed->bmiHeader, CBM_INIT, GetBits(), packed, DIB_RGB_COLORS);
    HDC memory = CreateCompatibleDC(nullptr);
    if (!memory)
        return nullptr;
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(memory, packed, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (section && bits)
        std::memcpy(bits, GetBits(), head.biSizeImage);
    DeleteDC(memory);
    return section;
}

bool CRasterImage::CreateFromHBITMAP(HBITMAP bitmap, HPALETTE palette)
{
    if (!Destroy() || !bitmap)
        return false;
    BITMAP bm{};
    if (!GetObjectA(bitmap, sizeof(bm), &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0)
        return false;
    if (!Create((DWORD)bm.bmWidth, (DWORD)bm.bmHeight, bm.bmBitsPixel, 0))
        return false;
    HDC screen = GetDC(nullptr);
    if (!screen)
        return false;
    if (palette) {
        SelectPalette(screen, palette, FALSE);
        RealizePalette(screen);
    }
    const int rows = GetDIBits(screen, bitmap, 0, (UINT)head.biHeight, GetBits(), reinterpret_cast<BITMAPINFO*>(dib),
                               DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    if (rows == 0) {
        SetError("GetDIBits failed");
        return false;
    }
    return true;
}

bool CRasterImage::CreateFromHICON(HICON icon)
{
    if (!Destroy() || !icon)
        return false;
    ICONINFO pair{};
    if (!GetIconInfo(icon, &pair))
        return false;
    // The pair is ours to delete on every way out.
    struct PairScope {
        ICONINFO& pair;
        ~PairScope()
        {
            if (pair.hbmColor)
                DeleteObject(pair.hbmColor);
            if (pair.hbmMask)
                DeleteObject(pair.hbmMask);
        }
    } scope{pair};
    if (!CreateFromHBITMAP(pair.hbmColor, nullptr))
        return false;
    // The mask is white where the icon is transparent: its negative in grey
    // is the alpha channel.
    CRasterImage mask;
    if (mask.CreateFromHBITMAP(pair.hbmMask, nullptr) && mask.GrayScale() && mask.Negative())
        AlphaSet(mask);
    return true;
}
