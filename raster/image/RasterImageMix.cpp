// Combining a second image into this one, pixel by pixel.
#include "raster/image/RasterImage.h"
#include "raster/image/RasterRegion.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

bool SameColor(RGBQUAD a, RGBQUAD b)
{
    // All four bytes must match, the reserved byte included, so a colour equal to the transparent
    // one in red, green and blue but with a different reserved byte does not count as equal.
    return a.rgbBlue == b.rgbBlue && a.rgbGreen == b.rgbGreen && a.rgbRed == b.rgbRed &&
           a.rgbReserved == b.rgbReserved;
}

template <class Op>
RGBQUAD PerChannel(RGBQUAD bg, RGBQUAD src, Op op)
{
    // The operation sees each colour channel as a plain int, and its result is narrowed back to a
    // byte. The result always keeps the background's reserved byte, whatever the source holds
    // there.
    return RGBQUAD{BYTE(op(bg.rgbBlue, src.rgbBlue)), BYTE(op(bg.rgbGreen, src.rgbGreen)),
                   BYTE(op(bg.rgbRed, src.rgbRed)), bg.rgbReserved};
}

// Offsets beyond any image size have the effect of the largest such offset;
// limiting them keeps the position sums far from overflow.
long LimitOffset(long offset)
{
    // The limit is ±2^33. Adding a pixel position to it stays far inside a 64-bit long, yet it
    // still lies beyond any coordinate an image can have.
    return std::clamp<long>(offset, -(1L << 33), 1L << 33);
}

} // namespace

void CRasterImage::Mix(CRasterImage& src, ImageOpType op, long xOffset, long yOffset)
{
    if (!dib || !src.dib)
        return;
    xOffset = LimitOffset(xOffset);
    yOffset = LimitOffset(yOffset);
    long w = head.biWidth;
    long h = head.biHeight;
    // Compared as unsigned: a negative remainder leaves the size as it is, and
    // the source's selection then refuses the positions outside it.
    const long restX = long(src.head.biWidth) - xOffset;
    const long restY = long(src.head.biHeight) - yOffset;
    // Example: this image is 100 wide, the source is 60 wide and xOffset is 20, so restX is 40 and
    // only columns 0 to 39 are visited. If restX is -5, it becomes huge as unsigned, so w stays
    // 100.
    if (uint64_t(restX) < uint64_t(w))
        w = restX;
    if (uint64_t(restY) < uint64_t(h))
        h = restY;
    // The check also catches a source that ends exactly at yOffset (restY 0). When w is zero or
    // less, the inner loop simply never runs.
    if (h <= 0)
        return;
    const RGBQUAD ct = GetTransColor();
    for (long y = 0; y < h; ++y) {
        // Progress is measured against this image's full height, so when h was cut short the last
        // value shown stays below 100.
        info.progress = ProgressPercent(y, head.biHeight);
        if (info.escape)
            break;
        for (long x = 0; x < w; ++x) {
            // A pixel is combined only when it lies inside this image's selection and its shifted
            // partner lies inside the source's selection.
            if (!SelectionIsInside(x, y) || !src.SelectionIsInside(x + xOffset, y + yOffset))
                continue;
            const RGBQUAD bg = GetPixelColor(x, y, true);
            const RGBQUAD sv = src.GetPixelColor(x + xOffset, y + yOffset, true);
            RGBQUAD out;
            switch (op) {
            case OpAdd:
                out = PerChannel(bg, sv, [](int a, int b) { return std::min(a + b, 255); });
                break;
            case OpAnd:
                out = PerChannel(bg, sv, [](int a, int b) { return a & b; });
                break;
            case OpXor:
                out = PerChannel(bg, sv, [](int a, int b) { return a ^ b; });
                break;
            case OpOr:
                out = PerChannel(bg, sv, [](int a, int b) { return a | b; });
                break;
            case OpMask:
                // Wherever the source is black in red, green and blue, the result is the
                // transparent colour. Elsewhere the background stays.
                out = (sv.rgbRed || sv.rgbGreen || sv.rgbBlue) ? bg : ct;
                break;
            case OpSrcCopy:
                // The source shows through only where the background holds exactly the transparent
                // colour.
                out = SameColor(bg, ct) ? sv : bg;
                break;
            case OpDstCopy:
                // The source replaces the background everywhere except where the source itself
                // holds exactly the transparent colour.
                out = SameColor(sv, ct) ? bg : sv;
                break;
            case OpSub:
                out = PerChannel(bg, sv, [](int a, int b) { return std::max(a - b, 0); });
                break;
            case OpSrcBlend: {
                if (SameColor(bg, ct)) {
                    out = sv;
                    break;
                }
                // d is the mean absolute channel distance of the background from the transparent
                // colour. Example: distances 6, 3 and 3 give d = 12 / 3 = 4.
                const int d = (std::abs(bg.rgbRed - ct.rgbRed) + std::abs(bg.rgbGreen - ct.rgbGreen) +
                               std::abs(bg.rgbBlue - ct.rgbBlue)) /
                              3;
                // Backgrounds at a distance of 17 or more keep their colour. Nearer ones are
                // blended, and at 16 the blend is all background.
                if (d >= 17) {
                    out = bg;
                    break;
                }
                // With d = 4 the background weighs 4/16 and the source 12/16. A background of 200
                // and a source of 40 give 50 + 30 = 80.
                out = PerChannel(bg, sv, [d](int b, int s) {
                    return std::clamp(std::trunc(b * d / 16.0 + s * (16 - d) / 16.0), 0.0, 255.0);
                });
                break;
            }
            default:
                // No such operation: nothing more is touched.
                return;
            }
            // Alpha is never written here. On a palette image the blended colour becomes the
            // nearest palette index.
            SetPixelColor(x, y, out, false);
        }
    }
}

void CRasterImage::MixFrom(CRasterImage& src, long x0, long y0)
{
    if (!dib || !src.dib)
        return;
    x0 = LimitOffset(x0);
    y0 = LimitOffset(y0);
    // The transparent colour is the source's, not this image's. Source pixels equal to it are
    // skipped, so what lies beneath shows through.
    const RGBQUAD ct = src.GetTransColor();
    const long width = src.head.biWidth;
    const long height = src.head.biHeight;
    for (long y = 0; y < height; ++y) {
        for (long x = 0; x < width; ++x) {
            const RGBQUAD c = src.GetPixelColor(x, y, true);
            // Targets outside this image are dropped by SetPixelColor. Selections are not
            // consulted and no progress is reported.
            if (!SameColor(c, ct))
                SetPixelColor(x0 + x, y0 + y, c, false);
        }
    }
}
