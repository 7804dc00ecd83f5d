// Drawing the image onto device contexts: Draw (clipped, nearest-neighbour
// scaled, composed with transparency and alpha), Draw2 (transparency by
// raster-operation masking), Stretch and Tile.
#include "raster/image/RasterImage.h"

#include "platform/base/Bands.h"
#include "platform/gdi/CDC.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace {

// The widest visible part drawn: what a bitmap section may be.
constexpr long kMaxSectionSide = 65535;
// The visible part goes to the context in bands of about this many bytes.
constexpr long kBandBytes = 4L << 20;
// Below this many pixels a band is filled on one thread: waking others costs more.
constexpr long kPixelsPerThread = 1L << 16;

// A memory context holding a bottom-up 24-bit section; everything is
// released when it goes out of scope.
struct WorkSection {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    BYTE* bits = nullptr;
    long stride = 0;

    WorkSection(HDC compatible, long width, long height)
    {
        dc = CreateCompatibleDC(compatible);
        if (!dc)
            return;
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = width;
        bi.bmiHeader.biHeight = height;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 24;
        bi.bmiHeader.biCompression = BI_RGB;
        void* p = nullptr;
        bitmap = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
        if (!bitmap || !p) {
            bits = nullptr;
            return;
        }
        bits = static_cast<BYTE*>(p);
        stride = ((width * 24 + 31) / 32) * 4;
        previous = SelectObject(dc, bitmap);
    }
    ~WorkSection()
    {
        if (dc && previous)
            SelectObject(dc, previous);
        if (bitmap)
            DeleteObject(bitmap);
        if (dc)
            DeleteDC(dc);
    }
    WorkSection(const WorkSection&) = delete;
    WorkSection& operator=(const WorkSection&) = delete;
    bool ok() const { return bits != nullptr; }
};

} // namespace

// Fills the work section (screen rows ymin .. ymax - 1, columns xmin .. xmax - 1)
// from the image drawn at (x, y, cx, cy), mirrored as asked; when composing, the
// section (24-bit) already holds the context's pixels and the image is blended
// over them, else its rows are 32-bit and only written. The work is one source
// lookup per section pixel: the source column of each section column is found
// once, and a plain row whose source row is the one before (enlarging) is copied.
void CRasterImage::FillSection(BYTE* bits, long stride, long x, long y, long cx, long cy, long xmin, long xmax,
                               long ymin, long ymax, bool composite, bool mirrorX, bool mirrorY) const
{
    const long width = head.biWidth;
    const long height = head.biHeight;
    const long w = xmax - xmin;
    const long h = ymax - ymin;
    if (w <= 0 || h <= 0 || width <= 0 || height <= 0)
        return;
    const bool scaled = cx != width || cy != height;
    const float fx = (float)width / (float)cx;
    const float fy = (float)height / (float)cy;
    const bool indexed = head.biClrUsed != 0;
    const RGBQUAD* palette = indexed ? GetPalette() : nullptr;
    const RGBQUAD transColor = GetTransColor();
    const BYTE* pixels = static_cast<const BYTE*>(dib) + head.biSize + head.biClrUsed * sizeof(RGBQUAD);
    const long effWidth = (long)info.effWidth;

    std::vector<long> columns((size_t)w);
    for (long j = 0; j < w; ++j) {
        if (scaled)
            columns[(size_t)j] = std::clamp((long)std::floor((float)(j + xmin - x) * fx), 0L, width - 1);
        else
            columns[(size_t)j] = std::clamp(xmin - x + j, 0L, width - 1);
        if (mirrorX)
            columns[(size_t)j] = width - 1 - columns[(size_t)j];
    }
    const auto indexAt = [this](const BYTE* srow, long sx) -> BYTE {
        switch (head.biBitCount) {
        case 8:
            return srow[sx];
        case 4:
            return (BYTE)((srow[sx >> 1] >> ((1 - (sx & 1)) * 4)) & 0x0F);
        default:
            return (BYTE)((srow[sx >> 3] >> (7 - (sx & 7))) & 1);
        }
    };
    const auto paletteColor = [&](BYTE index) {
        return index < head.biClrUsed ? palette[index] : RGBQUAD{0, 0, 0, 0};
    };

    long previousRow = -1;
    for (long i = 0; i < h; ++i) {
        long sy;
        if (scaled) {
            sy = height - (long)std::ceil((float)(ymax - i - y) * fy);
            sy = std::clamp(sy, 0L, height - 1);
        } else {
            sy = std::clamp(height - ymax + y + i, 0L, height - 1);
        }
        if (mirrorY)
            sy = height - 1 - sy;
        const BYTE* srow = pixels + sy * effWidth;
        BYTE* drow = bits + i * stride;
        if (!composite) {
            // Plain rows are 32-bit: one store a pixel.
            if (sy == previousRow) {
                std::memcpy(drow, drow - stride, (size_t)w * 4);
                continue;
            }
            previousRow = sy;
            auto put = [drow](long j, BYTE blue, BYTE green, BYTE red) {
                const uint32_t pixel = (uint32_t)blue | ((uint32_t)green << 8) | ((uint32_t)red << 16);
                std::memcpy(drow + j * 4, &pixel, 4);
            };
            if (!indexed) {
                for (long j = 0; j < w; ++j) {
                    const BYTE* p = srow + columns[(size_t)j] * 3;
                    put(j, p[0], p[1], p[2]);
                }
            } else {
                for (long j = 0; j < w; ++j) {
                    const RGBQUAD c = paletteColor(indexAt(srow, columns[(size_t)j]));
                    put(j, c.rgbBlue, c.rgbGreen, c.rgbRed);
                }
            }
            continue;
        }
        for (long j = 0; j < w; ++j) {
            const long sx = columns[(size_t)j];
            RGBQUAD c;
            BYTE index = 0;
            if (indexed) {
                index = indexAt(srow, sx);
                c = paletteColor(index);
            } else {
                const BYTE* p = srow + sx * 3;
                c = RGBQUAD{p[0], p[1], p[2], 0};
            }
            BYTE* d = drow + j * 3;
            unsigned a = alpha ? alpha[sx + sy * width] : 255u;
            a = (a * (info.alphaMax + 1u)) / 256u;
            if (indexed && info.alphaPaletteEnabled)
                a = (a * (c.rgbReserved + 1u)) / 256u;
            if (info.transIndex != -1) {
                const bool transparent = indexed ? index == (BYTE)info.transIndex
                                                 : (c.rgbBlue == transColor.rgbBlue && c.rgbGreen == transColor.rgbGreen &&
                                                    c.rgbRed == transColor.rgbRed && transColor.rgbReserved == 0);
                if (transparent)
                    continue;
            }
            if (a == 0)
                continue;
            if (a == 255) {
                d[0] = c.rgbBlue;
                d[1] = c.rgbGreen;
                d[2] = c.rgbRed;
            } else {
                d[0] = (BYTE)((c.rgbBlue * a + d[0] * (255u - a)) / 256u);
                d[1] = (BYTE)((c.rgbGreen * a + d[1] * (255u - a)) / 256u);
                d[2] = (BYTE)((c.rgbRed * a + d[2] * (255u - a)) / 256u);
            }
        }
    }
}

long CRasterImage::Draw(HDC dc, const RECT& r, RECT* clip)
{
    return Draw(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, clip);
}

long CRasterImage::Draw2(HDC dc, const RECT& r) { return Draw2(dc, r.left, r.top, r.right - r.left, r.bottom - r.top); }

long CRasterImage::Stretch(HDC dc, const RECT& r, DWORD rop)
{
    return Stretch(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, rop);
}

long CRasterImage::Draw(HDC dc, long x, long y, long cx, long cy, RECT* clip)
{
    if (!dib || !dc || cx == 0 || cy == 0 || !info.enabled)
        return 0;
    const long width = head.biWidth;
    const long height = head.biHeight;
    if (cx < 0)
        cx = width;
    if (cy < 0)
        cy = height;

    RECT savedClip{};
    if (clip) {
        GetClipBox(dc, &savedClip);
        if (HRGN region = CreateRectRgnIndirect(clip)) {
            ExtSelectClipRgn(dc, region, RGN_AND);
            DeleteObject(region);
        }
    }

    DrawVisible(dc, x, y, cx, cy, info.transIndex != -1 || alpha || info.alphaPaletteEnabled, false, false);

    if (clip) {
        if (HRGN region = CreateRectRgnIndirect(&savedClip)) {
            ExtSelectClipRgn(dc, region, RGN_OR);
            DeleteObject(region);
        }
    }
    return 1;
}

void CRasterImage::DrawVisible(HDC dc, long x, long y, long cx, long cy, bool composite, bool mirrorX, bool mirrorY)
{
    const long width = head.biWidth;
    const long height = head.biHeight;
    RECT box{};
    GetClipBox(dc, &box);
    // 64-bit sums: a far-off destination must not wrap into the box.
    auto clampTo = [](long long v, long lo, long hi) { return (long)std::clamp<long long>(v, lo, std::max(lo, hi)); };
    const long xmin = clampTo(x, box.left, box.right);
    const long xmax = clampTo((long long)x + cx, box.left, box.right);
    const long ymin = clampTo(y, box.top, box.bottom);
    const long ymax = clampTo((long long)y + cy, box.top, box.bottom);
    const long w = xmax - xmin;
    const long h = ymax - ymin;
    const bool whole = xmin == x && ymin == y && w == cx && h == cy;
    if (!composite && !mirrorX && !mirrorY && cx == width && cy == height && whole) {
        SetStretchBltMode(dc, COLORONCOLOR);
        SetDIBitsToDevice(dc, (int)x, (int)y, (DWORD)width, (DWORD)height, 0, 0, 0, (UINT)height,
                          GetBits(), reinterpret_cast<const BITMAPINFO*>(dib), DIB_RGB_COLORS);
    } else if (w > 0 && h > 0 && w <= kMaxSectionSide) {
        // The visible part only, in bands of bounded size, each filled from
        // the image and copied to the context; when composing, each band
        // first takes the context's pixels.
        const long stride = composite ? ((w * 24 + 31) / 32) * 4 : w * 4;
        const long bandRows = std::clamp(kBandBytes / stride, 1L, h);
        // Every byte the context reads is written first.
        std::unique_ptr<BYTE[]> plain;
        if (!composite)
            plain.reset(new BYTE[(size_t)stride * (size_t)bandRows]);
        for (long top = ymin; top < ymax; top += bandRows) {
            const long bottom = std::min(ymax, top + bandRows);
            const long rows = bottom - top;
            std::optional<WorkSection> section;
            BYTE* bits = plain.get();
            if (composite) {
                section.emplace(dc, w, rows);
                if (!section->ok())
                    break;
                BitBlt(section->dc, 0, 0, (int)w, (int)rows, dc, (int)xmin, (int)top, SRCCOPY);
                bits = section->bits;
            }
            // Each row of the section depends on the image and its own pixels
            // alone: parts of the band are filled side by side. Screen rows
            // [top + first, top + last) are section rows [rows - last, rows - first).
            AfxForEachBand(rows, std::max(1L, kPixelsPerThread / w), [&](long first, long last) {
                FillSection(bits + (size_t)(rows - last) * (size_t)stride, stride, x, y, cx, cy, xmin, xmax, top + first,
                            top + last, composite, mirrorX, mirrorY);
            });
            BITMAPINFO bi{};
            bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
            bi.bmiHeader.biWidth = w;
            bi.bmiHeader.biHeight = rows;
            bi.bmiHeader.biPlanes = 1;
            bi.bmiHeader.biBitCount = composite ? 24 : 32;
            SetDIBitsToDevice(dc, (int)xmin, (int)top, (DWORD)w, (DWORD)rows, 0, 0, 0, (UINT)rows, bits, &bi,
                              DIB_RGB_COLORS);
        }
    }
}

long CRasterImage::Draw2(HDC dc, long x, long y, long cx, long cy)
{
    if (!dib || !dc || cx == 0 || cy == 0 || !info.enabled)
        return 0;
    const long width = head.biWidth;
    const long height = head.biHeight;
    if (cx < 0)
        cx = width;
    if (cy < 0)
        cy = height;
    const BITMAPINFO* packed = reinterpret_cast<const BITMAPINFO*>(dib);

    if (info.transIndex == -1) {
        SetStretchBltMode(dc, COLORONCOLOR);
        StretchDIBits(dc, (int)x, (int)y, (int)cx, (int)cy, 0, 0, (int)width, (int)height, GetBits(), packed,
                      DIB_RGB_COLORS, SRCCOPY);
        return 1;
    }
    const RECT target{(LONG)x, (LONG)y, (LONG)(x + cx), (LONG)(y + cy)};
    if (!RectVisible(dc, &target))
        return 1;

    HDC colorDC = CreateCompatibleDC(dc);
    HDC maskDC = CreateCompatibleDC(dc);
    HBITMAP colorBitmap = CreateCompatibleBitmap(dc, (int)width, (int)height);
    HBITMAP maskBitmap = CreateBitmap((int)width, (int)height, 1, 1, nullptr);
    if (colorDC && maskDC && colorBitmap && maskBitmap) {
        HGDIOBJ oldColor = SelectObject(colorDC, colorBitmap);
        HGDIOBJ oldMask = SelectObject(maskDC, maskBitmap);
        SetStretchBltMode(colorDC, COLORONCOLOR);
        StretchDIBits(colorDC, 0, 0, (int)width, (int)height, 0, 0, (int)width, (int)height, GetBits(), packed,
                      DIB_RGB_COLORS, SRCCOPY);
        // Copying colour to monochrome turns the background colour into 1.
        const RGBQUAD t = head.biBitCount < 24 ? GetPaletteColor((BYTE)info.transIndex) : info.transColor;
        SetBkColor(colorDC, RGB(t.rgbRed, t.rgbGreen, t.rgbBlue));
        BitBlt(maskDC, 0, 0, (int)width, (int)height, colorDC, 0, 0, SRCCOPY);

        StretchBlt(dc, (int)x, (int)y, (int)cx, (int)cy, colorDC, 0, 0, (int)width, (int)height, SRCINVERT);
        StretchBlt(dc, (int)x, (int)y, (int)cx, (int)cy, maskDC, 0, 0, (int)width, (int)height, SRCAND);
        StretchBlt(dc, (int)x, (int)y, (int)cx, (int)cy, colorDC, 0, 0, (int)width, (int)height, SRCINVERT);
        SelectObject(colorDC, oldColor);
        SelectObject(maskDC, oldMask);
    }
    if (colorBitmap)
        DeleteObject(colorBitmap);
    if (maskBitmap)
        DeleteObject(maskBitmap);
    if (colorDC)
        DeleteDC(colorDC);
    if (maskDC)
        DeleteDC(maskDC);
    return 1;
}

long CRasterImage::Stretch(HDC dc, long x, long y, long cx, long cy, DWORD rop)
{
    if (!dib || !dc)
        return 0;
    if (rop == SRCCOPY && (alpha || info.alphaPaletteEnabled)) {
        // A picture with clear parts lets the page show through them, on paper
        // as on the screen, not the black its clear pixels hold. It is composed
        // in the context's pixels, mirrored where the mapping mode turns the
        // rectangle round (a page's y grows upwards).
        POINT corners[2] = {{(LONG)x, (LONG)y}, {(LONG)(x + cx), (LONG)(y + cy)}};
        LPtoDP(dc, corners, 2);
        const int saved = SaveDC(dc);
        SetMapMode(dc, MM_TEXT);
        DPtoLP(dc, corners, 2);
        const long left = std::min(corners[0].x, corners[1].x), top = std::min(corners[0].y, corners[1].y);
        const long w = std::labs((long)corners[1].x - corners[0].x), h = std::labs((long)corners[1].y - corners[0].y);
        if (w > 0 && h > 0)
            DrawVisible(dc, left, top, w, h, true, corners[1].x < corners[0].x, corners[1].y < corners[0].y);
        RestoreDC(dc, saved);
        return 1;
    }
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchDIBits(dc, (int)x, (int)y, (int)cx, (int)cy, 0, 0, (int)head.biWidth, (int)head.biHeight, GetBits(),
                  reinterpret_cast<const BITMAPINFO*>(dib), DIB_RGB_COLORS, rop);
    return 1;
}

long CRasterImage::Tile(HDC dc, RECT* r)
{
    if (!dib || !dc || !r)
        return 0;
    const long width = head.biWidth;
    const long height = head.biHeight;
    // A zero-sized image would never advance the loops.
    if (width <= 0 || height <= 0)
        return 1;
    const long areaW = r->right - r->left;
    const long areaH = r->bottom - r->top;
    for (long y = 0; y < areaH; y += height) {
        const long hh = std::min(height, areaH - y);
        for (long x = 0; x < areaW; x += width) {
            const long ww = std::min(width, areaW - x);
            RECT clip{(LONG)(r->left + x), (LONG)(r->top + y), (LONG)(r->left + x + ww), (LONG)(r->top + y + hh)};
            Draw(dc, r->left + x, r->top + y, -1, -1, &clip);
        }
    }
    return 1;
}
