// Packed device-independent bitmaps (GdiInternal.h): strides, colour tables and bit-field masks,
// decoding to and encoding from RGB32 images.
#include "platform/gdi/GdiInternal.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace gdi {

// Each row is padded to a whole number of 32-bit words, and the result is in bytes. For example,
// width 3 at 24 bits is 72 bits, which rounds up to 3 words, so the stride is 12 bytes.
int dibStride(int width, int bitCount) { return ((width * bitCount + 31) / 32) * 4; }

// Depths above 8 bits have no colour table. Otherwise biClrUsed counts only when it is nonzero and
// below 2^bpp, so an 8-bit header with biClrUsed 300 (or 0) gives 256.
int dibColorCount(const BITMAPINFOHEADER& h)
{
    if (h.biBitCount > 8)
        return 0;
    const int full = 1 << h.biBitCount;
    return h.biClrUsed && (int)h.biClrUsed < full ? (int)h.biClrUsed : full;
}

// Only depths 1, 4 and 8 get a table; any other depth returns it empty. At 8 bits the table holds
// 216 cube entries plus 40 greys, which makes 256.
std::vector<RGBQUAD> standardColorTable(int bitCount)
{
    std::vector<RGBQUAD> t;
    if (bitCount == 1) {
        t = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    } else if (bitCount == 4) {
        static const BYTE vga[16][3] = {{0, 0, 0}, {128, 0, 0}, {0, 128, 0}, {128, 128, 0}, {0, 0, 128},
                                        {128, 0, 128}, {0, 128, 128}, {192, 192, 192}, {128, 128, 128},
                                        {255, 0, 0}, {0, 255, 0}, {255, 255, 0}, {0, 0, 255}, {255, 0, 255},
                                        {0, 255, 255}, {255, 255, 255}};
        // The rows of `vga` are red, green, blue, while RGBQUAD's first member is blue, so each
        // row is reversed when it is pushed.
        for (auto& c : vga)
            t.push_back({c[2], c[1], c[0], 0});
    } else if (bitCount == 8) {
        // A 6x6x6 colour cube followed by a ramp of greys.
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    t.push_back({(BYTE)(b * 51), (BYTE)(g * 51), (BYTE)(r * 51), 0});
        for (int i = 0; i < 40; ++i) {
            // The rounding spreads 40 greys evenly from 0 to 255: i = 0 gives 0, and i = 39 gives
            // (9945 + 19) / 39, which is 255.
            const BYTE v = (BYTE)((i * 255 + 19) / 39);
            t.push_back({v, v, v, 0});
        }
    }
    return t;
}

namespace {

using Masks = DibMasks;

// The shift counts the mask's trailing zero bits and the bit count is the run of ones just above
// them. For example, 0x03E0 gives shift 5 and 5 bits. A zero mask leaves both at 0, and ones above
// a gap in the mask are not counted.
Masks makeMasks(uint32_t r, uint32_t g, uint32_t b)
{
    Masks k{{r, g, b}, {0, 0, 0}, {0, 0, 0}};
    for (int i = 0; i < 3; ++i) {
        uint32_t v = k.m[i];
        if (!v)
            continue;
        while (!(v & 1))
            v >>= 1, ++k.shift[i];
        while (v & 1)
            v >>= 1, ++k.bits[i];
    }
    return k;
}

// A component of 8 or more bits keeps its top 8 bits. A narrower one is scaled with rounding so
// that its maximum becomes 255: with 5 bits, 31 gives (7905 + 15) / 31 = 255 and 16 gives 132. A
// channel whose mask is zero reads as 0.
int expand(uint32_t v, const Masks& k, int i)
{
    if (!k.bits[i])
        return 0;
    uint32_t c = (v & k.m[i]) >> k.shift[i];
    const int n = k.bits[i];
    if (n >= 8)
        return (int)(c >> (n - 8));
    return (int)((c * 255 + ((1u << n) - 1) / 2) / ((1u << n) - 1));
}

// This is the reverse of `expand`, done by truncation. An 8-bit component drops its low bits to
// fit a narrow mask (255 becomes 31 for 5 bits) or is shifted up for a wider one, and the result
// is cut to the mask.
uint32_t pack(uint32_t rgb, const Masks& k)
{
    const int comp[3] = {(int)((rgb >> 16) & 0xFF), (int)((rgb >> 8) & 0xFF), (int)(rgb & 0xFF)};
    uint32_t v = 0;
    for (int i = 0; i < 3; ++i) {
        if (!k.bits[i])
            continue;
        const uint32_t c = k.bits[i] >= 8 ? ((uint32_t)comp[i] << (k.bits[i] - 8))
                                          : (uint32_t)comp[i] >> (8 - k.bits[i]);
        v |= (c << k.shift[i]) & k.m[i];
    }
    return v;
}

// The distance is squared RGB distance. Ties keep the lowest index, an exact match stops the
// search, and a count of 0 returns index 0.
int nearest(uint32_t rgb, const RGBQUAD* colors, int count)
{
    const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    int best = 0, bestD = INT_MAX;
    for (int i = 0; i < count; ++i) {
        const int dr = colors[i].rgbRed - r, dg = colors[i].rgbGreen - g, db = colors[i].rgbBlue - b;
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestD) {
            bestD = d, best = i;
            if (!d)
                break;
        }
    }
    return best;
}

Masks masksOf(const BITMAPINFOHEADER& h, const RGBQUAD* colors)
{
    // With BI_BITFIELDS the three DWORD masks occupy the first twelve bytes of the colour table.
    // Without the table, or with BI_RGB, 16 bits means 5-5-5 and every other depth means 8-8-8.
    if (h.biCompression == BI_BITFIELDS && colors) {
        uint32_t m[3];
        std::memcpy(m, colors, sizeof m);
        return makeMasks(m[0], m[1], m[2]);
    }
    if (h.biBitCount == 16)
        return makeMasks(0x7C00, 0x03E0, 0x001F);
    return makeMasks(0xFF0000, 0x00FF00, 0x0000FF);
}

// `n` words of `from` into `out` with their top byte set, in the widest registers the
// processor has: in the 128-bit ones alone, a large block went at less than half the
// speed of a memcpy of it.
#if defined(__GNUC__) && defined(__x86_64__)
__attribute__((target_clones("avx2", "default")))
#endif
void setTopBytes(const uint8_t* from, int n, uint32_t* out)
{
    for (int i = 0; i < n; ++i) {
        uint32_t v;
        // The word is copied byte by byte through memcpy because the source row need not be 4-byte
        // aligned.
        std::memcpy(&v, from + 4 * (size_t)i, 4);
        out[i] = 0xFF000000u | v;
    }
}

} // namespace

DibRowFormat dibRowFormat(const BITMAPINFOHEADER& h, const RGBQUAD* table, int count)
{
    DibRowFormat f;
    f.bpp = h.biBitCount;
    if (f.bpp <= 8) {
        // The palette always has 2^bpp entries, so any index in a row is in range. Entries past
        // `count` or the table stay 0, which is black.
        f.palette.assign((size_t)1 << f.bpp, 0u);
        for (int i = 0; table && i < std::min(count, (int)f.palette.size()); ++i)
            f.palette[(size_t)i] = ((uint32_t)table[i].rgbRed << 16) | ((uint32_t)table[i].rgbGreen << 8) | table[i].rgbBlue;
    }
    f.masks = masksOf(h, table);
    // The 32-bit fast path in decodeDibRow relies on this flag. 24-bit rows are always read as
    // plain bytes regardless of it.
    f.plainRgb = (f.bpp == 24 || f.bpp == 32) && f.masks.m[0] == 0xFF0000u && f.masks.m[1] == 0xFF00u &&
                 f.masks.m[2] == 0xFFu;
    return f;
}

// `x` is a pixel offset into the row, not a byte offset. Depths other than the six handled ones
// write nothing to `out`.
void decodeDibRow(const DibRowFormat& f, const uint8_t* row, int x, int n, uint32_t* out)
{
    constexpr uint32_t A = 0xFF000000u;
    const auto masked = [&f](uint32_t v) {
        return A | ((uint32_t)expand(v, f.masks, 0) << 16) | ((uint32_t)expand(v, f.masks, 1) << 8) |
               (uint32_t)expand(v, f.masks, 2);
    };
    const uint32_t* palette = f.palette.data();
    switch (f.bpp) {
    case 1:
        for (int i = 0, p = x; i < n; ++i, ++p)
            out[i] = A | palette[(row[p >> 3] >> (7 - (p & 7))) & 1];
        return;
    case 4:
        for (int i = 0, p = x; i < n; ++i, ++p)
            out[i] = A | palette[(p & 1) ? (row[p >> 1] & 0x0F) : (row[p >> 1] >> 4)];
        return;
    case 8:
        for (int i = 0; i < n; ++i)
            out[i] = A | palette[row[x + i]];
        return;
    case 16:
        for (int i = 0; i < n; ++i) {
            const uint8_t* q = row + 2 * (size_t)(x + i);
            // 16-bit pixels are stored little-endian: low byte first.
            out[i] = masked(q[0] | (uint32_t)q[1] << 8);
        }
        return;
    case 24:
        // The masks of a 24-bit row are always those of plain bytes.
        for (int i = 0; i < n; ++i) {
            const uint8_t* q = row + 3 * (size_t)(x + i);
            out[i] = A | ((uint32_t)q[2] << 16) | ((uint32_t)q[1] << 8) | q[0];
        }
        return;
    case 32:
        // On a little-endian processor the stored bytes B, G, R, X load as the word 0xXXRRGGBB, so
        // setting the top byte alone gives the RGB32 pixel.
        if (f.plainRgb && Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
            // Blue, green, red and a byte that is no colour: the pixel's word with its top byte set.
            setTopBytes(row + 4 * (size_t)x, n, out);
            return;
        }
        for (int i = 0; i < n; ++i) {
            const uint8_t* q = row + 4 * (size_t)(x + i);
            const uint32_t v = q[0] | ((uint32_t)q[1] << 8) | ((uint32_t)q[2] << 16) | ((uint32_t)q[3] << 24);
            // With plain masks the fourth byte is dropped and replaced by 0xFF; any other masks go
            // through `expand`.
            out[i] = f.plainRgb ? A | (v & 0xFFFFFFu) : masked(v);
        }
        return;
    }
}

void copyDibPixels(const uint8_t* from, int sx, uint8_t* to, int dx, int n, int bpp)
{
    if (n <= 0)
        return;
    // Whole-byte depths are moved with memmove, so overlapping source and destination rows are
    // handled.
    if (bpp >= 8) {
        const size_t bytes = (size_t)bpp / 8;
        std::memmove(to + (size_t)dx * bytes, from + (size_t)sx * bytes, (size_t)n * bytes);
        return;
    }
    // 1 or 4 bits: the leftmost pixel of a byte in its highest bits.
    const int perByte = 8 / bpp;
    const unsigned mask = (1u << bpp) - 1;
    // The shift is the bit position of pixel p within its byte. For example, at 4 bits an even p
    // has shift 4 and an odd one 0; at 1 bit, p % 8 == 0 has shift 7.
    const auto shiftOf = [&](int p) { return 8 - bpp - (p % perByte) * bpp; };
    const auto move = [&](int s, int d) {
        const unsigned v = ((unsigned)from[s / perByte] >> shiftOf(s)) & mask;
        uint8_t& out = to[d / perByte];
        out = (uint8_t)((out & ~(mask << shiftOf(d))) | (v << shiftOf(d)));
    };
    int i = 0;
    // Runs that start at one place in their bytes share their whole bytes.
    if (sx % perByte == dx % perByte) {
        for (; i < n && (dx + i) % perByte != 0; ++i)
            move(sx + i, dx + i);
        const int whole = (n - i) / perByte;
        std::memmove(to + (dx + i) / perByte, from + (sx + i) / perByte, (size_t)whole);
        i += whole * perByte;
    }
    for (; i < n; ++i)
        move(sx + i, dx + i);
}

bool decodeDib(const BITMAPINFO* info, UINT usage, const void* bits, int scanStart, int scanCount, QImage* out,
               int* rowFirst, int* rowEnd)
{
    if (!info || !bits || !out)
        return false;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    const int w = h.biWidth, rows = std::abs(h.biHeight), bpp = h.biBitCount;
    if (w <= 0 || rows <= 0 || (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS))
        return false;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return false;
    // The colour table, or the masks, begins right after the header, biSize bytes from `info`.
    const RGBQUAD* table = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const uint8_t*>(info) + h.biSize);
    // For any `usage` other than DIB_RGB_COLORS, the bitmap's own table is ignored and the
    // standard table for its depth is used.
    const std::vector<RGBQUAD> standard =
        bpp <= 8 && usage != DIB_RGB_COLORS ? standardColorTable(bpp) : std::vector<RGBQUAD>();
    const DibRowFormat format = standard.empty() ? dibRowFormat(h, table, dibColorCount(h))
                                                  : dibRowFormat(h, standard.data(), (int)standard.size());
    *out = QImage(w, rows, QImage::Format_RGB32);
    if (out->isNull())
        return false;
    // Image rows outside the decoded scan range stay opaque black.
    out->fill(0xFF000000u);
    const int stride = dibStride(w, bpp);
    // The scan range is clamped to the bitmap, but `bits` starts at scanStart. For example,
    // scanStart -2 with count 5 decodes scans 0 to 2, and scan 0 reads the third stored row.
    const int first = std::max(0, scanStart), last = std::min(rows, scanStart + std::max(0, scanCount));
    const bool bottomUp = h.biHeight > 0;
    int top = INT_MAX, bottom = INT_MIN;
    for (int scan = first; scan < last; ++scan) {
        const uint8_t* src = static_cast<const uint8_t*>(bits) + (size_t)(scan - scanStart) * stride;
        // A positive height stores rows bottom-up, so scan 0 becomes the last image row.
        const int y = bottomUp ? rows - 1 - scan : scan;
        top = std::min(top, y), bottom = std::max(bottom, y);
        decodeDibRow(format, src, 0, w, reinterpret_cast<uint32_t*>(out->scanLine(y)));
    }
    if (rowFirst)
        *rowFirst = top == INT_MAX ? 0 : top;
    if (rowEnd)
        *rowEnd = top == INT_MAX ? 0 : bottom + 1;
    return true;
}

void encodeDib(const QImage& image, const BITMAPINFOHEADER& h, const RGBQUAD* colors, int colorCount, void* bits,
               int scanStart, int scanCount)
{
    const int w = h.biWidth, rows = std::abs(h.biHeight), bpp = h.biBitCount;
    if (w <= 0 || rows <= 0 || !bits)
        return;
    const int stride = dibStride(w, bpp);
    const bool bottomUp = h.biHeight > 0;
    // The colour table is used as masks only when it has at least three entries; otherwise the
    // default masks of the depth apply.
    const Masks masks = masksOf(h, colorCount >= 3 ? colors : nullptr);
    const int first = std::max(0, scanStart), last = std::min(rows, scanStart + std::max(0, scanCount));
    for (int scan = first; scan < last; ++scan) {
        const int y = bottomUp ? rows - 1 - scan : scan;
        uint8_t* dst = static_cast<uint8_t*>(bits) + (size_t)(scan - scanStart) * stride;
        // The row is zeroed first so that its padding is 0 and the 1- and 4-bit cases can OR their
        // bits in.
        std::memset(dst, 0, (size_t)stride);
        // Scan lines beyond the image's height, and columns beyond its width, stay zero.
        if (y >= image.height())
            continue;
        const auto* src = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
        const int n = std::min(w, image.width());
        // Runs of one colour repeat the palette search's answer.
        uint32_t lastRgb = 0xFFFFFFFFu;
        int lastIdx = 0;
        for (int x = 0; x < n; ++x) {
            const uint32_t rgb = src[x] & 0xFFFFFF;
            switch (bpp) {
            case 1: case 4: case 8: {
                if (rgb != lastRgb)
                    lastIdx = colors && colorCount > 0 ? nearest(rgb, colors, std::min(colorCount, 1 << bpp)) : 0,
                    lastRgb = rgb;
                const int idx = lastIdx;
                if (bpp == 8)
                    dst[x] = (uint8_t)idx;
                else if (bpp == 4)
                    dst[x >> 1] |= (uint8_t)((x & 1) ? idx : idx << 4);
                else if (idx)
                    dst[x >> 3] |= (uint8_t)(0x80 >> (x & 7));
                break;
            }
            case 16: {
                const uint32_t v = pack(rgb, masks);
                dst[2 * x] = v & 0xFF;
                dst[2 * x + 1] = (v >> 8) & 0xFF;
                break;
            }
            case 24:
                // The bytes are stored blue, green, red, the same order decodeDibRow reads them
                // in.
                dst[3 * x] = rgb & 0xFF;
                dst[3 * x + 1] = (rgb >> 8) & 0xFF;
                dst[3 * x + 2] = (rgb >> 16) & 0xFF;
                break;
            case 32: {
                const uint32_t v = pack(rgb, masks);
                dst[4 * x] = v & 0xFF;
                dst[4 * x + 1] = (v >> 8) & 0xFF;
                dst[4 * x + 2] = (v >> 16) & 0xFF;
                dst[4 * x + 3] = (v >> 24) & 0xFF;
                break;
            }
            }
        }
    }
}

} // namespace gdi
