// Geometric transformations: pixels move, their values stay. Each builds its
// result in a temporary image and moves it into the target (or this image)
// with Transfer, so that a failure leaves the source as it was.
#include "raster/image/RasterImage.h"
#include "raster/image/RasterRegion.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Pixels per side of the square tiles the quarter turns move, so that the
// column-wise side of the copy stays in cache.
constexpr long kTile = 64;

// The pixel of `from` at (sx, sy), its index or colour and its alpha value,
// written to (x, y) of `to`. Positions outside `from` give its out-of-range
// value, as GetPixelIndex, GetPixelColor and AlphaGet define it.
void TakePixel(CRasterImage& to, long x, long y, CRasterImage& from, long sx, long sy, bool withAlpha)
{
    // Indexed images copy the palette index itself, so no nearest-colour search runs. Other images
    // copy the colour with its alpha flag off, because the alpha plane is copied on its own line
    // below.
    if (from.IsIndexed())
        to.SetPixelIndex(x, y, from.GetPixelIndex(sx, sy));
    else
        to.SetPixelColor(x, y, from.GetPixelColor(sx, sy, false), false);
    // Callers pass withAlpha only when this image has an alpha plane. The result's plane is
    // written pixel by pixel at the same position as the colour.
    if (withAlpha)
        to.AlphaSet(x, y, from.AlphaGet(sx, sy));
}

// Moves the pixels of a plane of `Bytes` bytes per pixel by a quarter turn,
// tile by tile, so that the column-wise side of the copy stays in cache. For
// every result row the source column is fixed and the source row steps by one
// per result column: down the source when clockwise, up it otherwise. The
// outer loop (and so the progress) runs over result rows when clockwise and
// over result columns otherwise.
template <size_t Bytes, bool Clockwise, class Progress>
void TurnPlane(const BYTE* src, size_t srcStride, long srcWidth, long srcHeight, BYTE* dst, size_t dstStride,
               Progress progress)
{
    // The result's sides are the source's, swapped. A 100 x 40 source gives a 40 x 100 result, so
    // clockwise the outer loop walks 100 result rows.
    const long dstWidth = srcHeight;
    const long dstHeight = srcWidth;
    const long outerCount = Clockwise ? dstHeight : dstWidth;
    const long innerCount = Clockwise ? dstWidth : dstHeight;
    // Tiles step by kTile. The last tile in each direction is cut short by x1 and y1, so sizes
    // that are not a multiple of 64 are covered exactly.
    for (long outer = 0; outer < outerCount; outer += kTile) {
        progress(outer, outerCount);
        for (long inner = 0; inner < innerCount; inner += kTile) {
            const long x0 = Clockwise ? inner : outer;
            const long y0 = Clockwise ? outer : inner;
            const long x1 = std::min(x0 + kTile, dstWidth);
            const long y1 = std::min(y0 + kTile, dstHeight);
            for (long y = y0; y < y1; ++y) {
                // Clockwise: result (x, y) from source (width - 1 - y, x);
                // otherwise from source (y, height - 1 - x).
                const long column = Clockwise ? srcWidth - 1 - y : y;
                // The source row for the tile's first result column. Clockwise it is x0, and the
                // rows then go upward. Otherwise it is srcHeight - 1 - x0, for example 39 for x0 =
                // 0 and a height of 40, and the rows go downward.
                const long firstRow = Clockwise ? x0 : srcHeight - 1 - x0;
                // The offsets are computed in size_t, so the product of row and stride is not
                // formed in long.
                const BYTE* s = src + size_t(firstRow) * srcStride + size_t(column) * Bytes;
                // A negative step walks the source toward lower rows. This is how the
                // counter-clockwise turn reads a column from its last row back.
                const ptrdiff_t step = Clockwise ? ptrdiff_t(srcStride) : -ptrdiff_t(srcStride);
                BYTE* d = dst + size_t(y) * dstStride + size_t(x0) * Bytes;
                for (long x = x0; x < x1; ++x, d += Bytes, s += step) {
                    // The template is used with Bytes 1 (8-bit pixels and alpha planes) and 3
                    // (24-bit pixels). Any other size takes the three-byte branch.
                    if constexpr (Bytes == 1) {
                        *d = *s;
                    } else {
                        d[0] = s[0];
                        d[1] = s[1];
                        d[2] = s[2];
                    }
                }
            }
        }
    }
}

// Turns the runtime direction into a template argument, so the innermost loop carries no test of
// the direction.
template <size_t Bytes, class Progress>
void TurnPlane(bool clockwise, const BYTE* src, size_t srcStride, long srcWidth, long srcHeight, BYTE* dst,
               size_t dstStride, Progress progress)
{
    if (clockwise)
        TurnPlane<Bytes, true>(src, srcStride, srcWidth, srcHeight, dst, dstStride, progress);
    else
        TurnPlane<Bytes, false>(src, srcStride, srcWidth, srcHeight, dst, dstStride, progress);
}

bool IsFiniteNumber(double v)
{
    return std::isfinite(v);
}

} // namespace

// Builds an empty image of the given size and depth with this image's info and type. On failure
// the result's error is copied onto this image, so callers can read it from the source.
bool CRasterImage::CreateLike(CRasterImage& result, DWORD width, DWORD height, DWORD bits, void* block,
                              size_t blockSize)
{
    // CopyInfo brings over every field, including pointers. The three resets that follow keep the
    // result from sharing this image's ghost, bits or layers.
    result.CopyInfo(*this);
    // The result owns its data: nobody's ghost, no layers of this image's.
    result.info.ghost = nullptr;
    result.info.bits = nullptr;
    result.info.numLayers = 0;
    if (!result.CreateIn(width, height, bits, info.type, block, blockSize)) {
        SetError(result.info.lastError);
        return false;
    }
    // The palette is copied only when both images are indexed. At most 256 entries are copied,
    // whatever biClrUsed says.
    if (IsIndexed() && result.IsIndexed())
        result.SetPalette(GetPalette(), std::min<DWORD>(head.biClrUsed, 256));
    return true;
}

bool CRasterImage::Flip()
{
    if (!dib)
        return false;
    // The result must be valid before rows are written into it. If it is not, this image is left
    // untouched.
    CRasterImage result(*this, false, false, true);
    if (!result.IsValid())
        return false;
    const long height = head.biHeight;
    for (long y = 0; y < height; ++y)
        memcpy(result.GetBits(DWORD(y)), GetBits(DWORD(height - 1 - y)), info.effWidth);
    // The row copies touch only the pixel rows, so the result's alpha plane is flipped separately.
    result.AlphaFlip();
    return Transfer(result);
}

bool CRasterImage::Mirror()
{
    if (!dib)
        return false;
    CRasterImage result(*this, false, false, true);
    if (!result.IsValid())
        return false;
    const long width = head.biWidth;
    const long height = head.biHeight;
    for (long y = 0; y < height; ++y) {
        const BYTE* from = GetBits(DWORD(y));
        BYTE* to = result.GetBits(DWORD(y));
        // 24-bit and 8-bit rows reverse whole bytes. Packed depths share a byte among several
        // pixels, so they go through the index accessors.
        switch (head.biBitCount) {
        case 24:
            for (long x = 0; x < width; ++x)
                memcpy(to + 3 * size_t(x), from + 3 * size_t(width - 1 - x), 3);
            break;
        case 8:
            for (long x = 0; x < width; ++x)
                to[x] = from[width - 1 - x];
            break;
        default:
            for (long x = 0; x < width; ++x)
                result.SetPixelIndex(x, y, GetPixelIndex(width - 1 - x, y));
        }
    }
    result.AlphaMirror();
    return Transfer(result);
}

bool CRasterImage::RotateQuarter(bool clockwise, CRasterImage* target)
{
    if (!dib)
        return false;
    const long width = head.biWidth;
    const long height = head.biHeight;
    CRasterImage result;
    // The width and height are passed swapped, because a quarter turn exchanges them.
    if (!CreateLike(result, DWORD(height), DWORD(width), head.biBitCount))
        return false;
    // Captures this image, so the progress reported during the turn is the source's info.progress.
    auto progress = [&](long outer, long count) { info.progress = ProgressPercent(outer, count); };
    switch (head.biBitCount) {
    case 24:
        TurnPlane<3>(clockwise, GetBits(0), info.effWidth, width, height, result.GetBits(0), result.info.effWidth,
                     progress);
        break;
    case 8:
        TurnPlane<1>(clockwise, GetBits(0), info.effWidth, width, height, result.GetBits(0), result.info.effWidth,
                     progress);
        break;
    default:
        // Packed pixels move one by one, with the same mapping.
        for (long y = 0; y < width; ++y) {
            if (clockwise)
                info.progress = ProgressPercent(y, width);
            for (long x = 0; x < height; ++x) {
                // Worked case: width 4, height 2, clockwise. Result (x = 1, y = 0) reads source
                // (3, 1).
                const long sx = clockwise ? width - 1 - y : y;
                const long sy = clockwise ? x : height - 1 - x;
                result.SetPixelIndex(x, y, GetPixelIndex(sx, sy));
            }
        }
    }
    // The source alpha plane has no padding: its stride is width. The result's is height, which is
    // the result's width.
    if (alpha) {
        result.AlphaCreate();
        if (!result.alpha)
            return false;
        // The alpha plane is turned with the one-byte kernel. The empty lambda leaves progress
        // where the pixel turn left it.
        TurnPlane<1>(clockwise, alpha, size_t(width), width, height, result.alpha, size_t(height),
                     [](long, long) {});
    }
    // With a target the source keeps its pixels. Without one the result replaces this image.
    return (target ? target : this)->Transfer(result);
}

bool CRasterImage::RotateLeft(CRasterImage* target)
{
    return RotateQuarter(false, target);
}

bool CRasterImage::RotateRight(CRasterImage* target)
{
    return RotateQuarter(true, target);
}

// Each source row y goes to result row height - 1 - y with its pixels reversed. This turns the
// image by half a turn without any trigonometry.
bool CRasterImage::Rotate180(CRasterImage* target)
{
    if (!dib)
        return false;
    const long width = head.biWidth;
    const long height = head.biHeight;
    CRasterImage result;
    if (!CreateLike(result, DWORD(width), DWORD(height), head.biBitCount))
        return false;
    // The result's alpha plane is created before the loop, so each row's alpha can be written
    // beside its pixels.
    if (alpha) {
        result.AlphaCreate();
        if (!result.alpha)
            return false;
    }
    for (long y = 0; y < height; ++y) {
        info.progress = ProgressPercent(y, height);
        const BYTE* from = GetBits(DWORD(y));
        BYTE* to = result.GetBits(DWORD(height - 1 - y));
        switch (head.biBitCount) {
        case 24:
            for (long x = 0; x < width; ++x)
                memcpy(to + 3 * size_t(width - 1 - x), from + 3 * size_t(x), 3);
            break;
        case 8:
            for (long x = 0; x < width; ++x)
                to[width - 1 - x] = from[x];
            break;
        default:
            for (long x = 0; x < width; ++x)
                result.SetPixelIndex(width - 1 - x, height - 1 - y, GetPixelIndex(x, y));
        }
        if (alpha) {
            // Alpha rows are width bytes apart, with no padding, in both planes.
            const BYTE* a = alpha + size_t(y) * size_t(width);
            BYTE* b = result.alpha + size_t(height - 1 - y) * size_t(width);
            for (long x = 0; x < width; ++x)
                b[width - 1 - x] = a[x];
        }
    }
    return (target ? target : this)->Transfer(result);
}

bool CRasterImage::Rotate(float angle, CRasterImage* target)
{
    if (!dib)
        return false;
    // Non-finite angles are refused with an error before any arithmetic.
    if (!IsFiniteNumber(angle)) {
        SetError("CRasterImage::Rotate: the angle is not a number");
        return false;
    }
    // acos(0) is pi/2, so this factor is pi/180: the angle in degrees becomes negated radians. For
    // example, 90 gives a = -pi/2.
    const double a = -double(angle) * (std::acos(0.0) / 90.0);
    const double c = std::cos(a);
    const double s = std::sin(a);
    const long width = head.biWidth;
    const long height = head.biHeight;

    // The four corners are rotated and floored, and their extremes give the bounding box of the
    // turned picture.
    const double corners[4][2] = {{0, 0}, {double(width), 0}, {0, double(height)}, {double(width - 1), double(height)}};
    long minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (int i = 0; i < 4; ++i) {
        const long tx = long(std::floor(corners[i][0] * c - corners[i][1] * s));
        const long ty = long(std::floor(corners[i][0] * s + corners[i][1] * c));
        if (i == 0 || tx < minX)
            minX = tx;
        if (i == 0 || tx > maxX)
            maxX = tx;
        if (i == 0 || ty < minY)
            minY = ty;
        if (i == 0 || ty > maxY)
            maxY = ty;
    }
    // Two pixels are added to each side. At angle 0 the corners span x 0 ... width, so newWidth is
    // width + 2 and newHeight is height + 2.
    const long newWidth = maxX + 2 - minX;
    const long newHeight = maxY + 2 - minY;
    CRasterImage result;
    if (!CreateLike(result, DWORD(newWidth), DWORD(newHeight), head.biBitCount))
        return false;
    if (alpha) {
        result.AlphaCreate();
        if (!result.alpha)
            return false;
        result.AlphaClear();
    }
    const bool indexed = IsIndexed();
    const int bpp = head.biBitCount;
    // Asking for (-1, -1) yields the value the accessors give outside the image. Result pixels
    // with no source pixel take this value.
    const RGBQUAD outsideColor = GetPixelColor(-1, -1, false);
    const BYTE outsideIndex = GetPixelIndex(-1, -1);
    // ry reaches newHeight at ty = maxY + 2, and the break ends the loop there. The same holds for
    // columns below.
    for (long ty = minY; ty <= maxY + 2; ++ty) {
        const long ry = ty - minY;
        if (ry >= newHeight)
            break;
        info.progress = ProgressPercent(ry, newHeight);
        // When the escape flag is set, the walk stops with later rows unwritten. The partial
        // result is still transferred.
        if (info.escape)
            break;
        BYTE* row = result.GetBits(DWORD(ry));
        for (long tx = minX; tx <= maxX + 2; ++tx) {
            const long rx = tx - minX;
            if (rx >= newWidth)
                break;
            // Each result pixel is rotated back into the source, then 0.5 is taken off and the
            // value truncated. At angle 0 (c = 1, s = 0), column tx = 5 reads source column
            // trunc(4.5) = 4.
            const long sx = long(std::trunc(tx * c + ty * s - 0.5));
            const long sy = long(std::trunc(ty * c - tx * s - 0.5));
            const bool inside = sx >= 0 && sx < width && sy >= 0 && sy < height;
            // 24-bit rows take the three bytes in stored order, and 8-bit rows take the index
            // byte. Other indexed depths use the accessors.
            if (bpp == 24) {
                const BYTE* p = inside ? GetBits(DWORD(sy)) + 3 * size_t(sx) : nullptr;
                BYTE* q = row + 3 * size_t(rx);
                q[0] = p ? p[0] : outsideColor.rgbBlue;
                q[1] = p ? p[1] : outsideColor.rgbGreen;
                q[2] = p ? p[2] : outsideColor.rgbRed;
            } else if (bpp == 8) {
                row[rx] = inside ? GetBits(DWORD(sy))[sx] : outsideIndex;
            } else if (indexed) {
                result.SetPixelIndex(rx, ry, inside ? GetPixelIndex(sx, sy) : outsideIndex);
            }
            // Only pixels with a source copy alpha. The rest keep what AlphaClear left.
            if (alpha && inside)
                result.alpha[size_t(rx) + size_t(ry) * size_t(newWidth)] = alpha[size_t(sx) + size_t(sy) * size_t(width)];
        }
    }
    return (target ? target : this)->Transfer(result);
}

bool CRasterImage::Crop(long left, long top, long right, long bottom, CRasterImage* target)
{
    if (!dib)
        return false;
    const long width = head.biWidth;
    const long height = head.biHeight;
    // The edges are clamped to the image, so a rectangle reaching past it shrinks. If it becomes
    // empty, false is returned with no error set.
    left = std::clamp<long>(left, 0, width);
    right = std::clamp<long>(right, 0, width);
    top = std::clamp<long>(top, 0, height);
    bottom = std::clamp<long>(bottom, 0, height);
    if (left == right || top == bottom)
        return false;
    if (left > right)
        std::swap(left, right);
    // Top and bottom count from the top of the picture; rows are stored from the bottom.
    long from = height - top;
    long to = height - bottom;
    if (from > to)
        std::swap(from, to);
    const long newWidth = right - left;
    const int bpp = head.biBitCount;
    // The result is built by the constructor, not CreateLike, so the palette and transparency are
    // copied explicitly below.
    CRasterImage result(DWORD(newWidth), DWORD(to - from), DWORD(bpp), info.type);
    if (!result.IsValid()) {
        SetError(result.info.lastError);
        return false;
    }
    if (IsIndexed())
        result.SetPalette(GetPalette(), std::min<DWORD>(head.biClrUsed, 256));
    result.info.transIndex = info.transIndex;
    result.info.transColor = info.transColor;
    for (long y = from; y < to; ++y) {
        // Progress runs as y / to, so it starts at from / to rather than at 0.
        info.progress = ProgressPercent(y, to);
        if (bpp >= 8) {
            // The byte offset is bpp * left / 8. For example, left 5 at 24 bits starts 15 bytes
            // into the row.
            memcpy(result.GetBits(DWORD(y - from)), GetBits(DWORD(y)) + size_t(bpp) * size_t(left) / 8,
                   size_t(bpp) * size_t(newWidth) / 8);
        } else {
            // Below 8 bits a pixel may start mid-byte, so pixels are moved one at a time.
            for (long x = left; x < right; ++x)
                result.SetPixelIndex(x - left, y - from, GetPixelIndex(x, y));
        }
    }
    if (alpha) {
        result.AlphaCreate();
        if (!result.alpha)
            return false;
        for (long y = from; y < to; ++y)
            memcpy(result.alpha + size_t(y - from) * size_t(newWidth), alpha + size_t(y) * size_t(width) + size_t(left),
                   size_t(newWidth));
    }
    return (target ? target : this)->Transfer(result);
}

bool CRasterImage::Crop(const RECT& rect, CRasterImage* target)
{
    return Crop(rect.left, rect.top, rect.right, rect.bottom, target);
}

bool CRasterImage::CropRotatedRectangle(long topX, long topY, long width, long height, float angle,
                                        CRasterImage* target)
{
    if (!dib)
        return false;
    if (!IsFiniteNumber(angle) || width < 0 || height < 0) {
        SetError("CRasterImage::CropRotatedRectangle: invalid rectangle or angle");
        return false;
    }
    // Here the angle is in radians, since sin and cos take it directly. Near zero it is a plain
    // crop.
    if (std::fabs(angle) < 0.0002f)
        return Crop(topX, topY, topX + width, topY + height, target);
    const double sn = std::sin(double(angle));
    const double cs = std::cos(double(angle));
    // The rectangle's size is bounded by the image it must lie in.
    const long reach = 4 * (long(head.biWidth) + long(head.biHeight));
    if (width > reach || height > reach)
        return false;
    // A positive sine tilts the lower-left corner to the left of topX by height * sin. The crop's
    // left edge must reach it.
    const long startX = std::min(topX, topX - long(std::trunc(sn * double(height))));
    const long startY = topY;
    // Both corners of the box must lie inside the image. Otherwise false is returned without an
    // error.
    if (!IsInside(startX, startY))
        return false;
    const long endX = topX + long(std::trunc(cs * double(width)));
    const long endY = topY + long(std::trunc(sn * double(width) + cs * double(height)));
    if (!IsInside(endX, endY))
        return false;
    // All the work happens on a copy. This image changes only at the final Transfer, so any
    // failing step leaves it as it was.
    CRasterImage work(*this, true, false, true);
    if (!work.IsValid())
        return false;
    if (!work.Crop(startX, startY, endX, endY, nullptr))
        return false;
    // Multiplying by 180 / pi converts to the degrees that Rotate takes.
    if (!work.Rotate(float(-double(angle) * 57.29577951308232), nullptr))
        return false;
    const long w = work.head.biWidth;
    const long h = work.head.biHeight;
    // Cuts width x height from the centre of the rotated box. Crop swaps top and bottom into
    // order. For example, w = 110 and width = 50 give left 30 and right 80.
    if (!work.Crop((w - width) / 2, (h + height) / 2, (w + width) / 2, (h - height) / 2, nullptr))
        return false;
    return (target ? target : this)->Transfer(work);
}

bool CRasterImage::Skew(float xGain, float yGain, long xPivot, long yPivot)
{
    if (!dib)
        return false;
    if (!IsFiniteNumber(xGain) || !IsFiniteNumber(yGain)) {
        SetError("CRasterImage::Skew: the gain is not a number");
        return false;
    }
    // The result starts as a copy of this image, so pixels outside the selection keep their
    // values.
    const bool selected = SelectionIsValid();
    CRasterImage result(*this, selected, true, true);
    if (!result.IsValid())
        return false;
    const RasterRegion region = ProcessingRegion(*this);
    const bool withAlpha = alpha != nullptr;
    // The region's bottom and top bound the stored rows. top is exclusive.
    for (long y = region.bottom; y < region.top; ++y) {
        info.progress = ProgressPercent(y, head.biHeight);
        if (info.escape)
            break;
        for (long x = region.left; x < region.right; ++x) {
            if (!SelectionIsInside(x, y))
                continue;
            // Clamped so that a huge gain lands outside the image, never past a long.
            const double dx = std::trunc((double(y) - double(yPivot)) * double(xGain));
            const double dy = std::trunc((double(x) - double(xPivot)) * double(yGain));
            // The clamp ends are -1 and the width or height, which are both outside the image, so
            // such pixels take the out-of-range value. Example: y = 10, yPivot = 0, xGain = 0.5
            // gives dx = 5, so x = 3 reads source x 8.
            const long sx = long(std::clamp(double(x) + dx, -1.0, double(head.biWidth)));
            const long sy = long(std::clamp(double(y) + dy, -1.0, double(head.biHeight)));
            TakePixel(result, x, y, *this, sx, sy, withAlpha);
        }
    }
    return Transfer(result);
}

bool CRasterImage::Expand(long left, long top, long right, long bottom, RGBQUAD canvas, CRasterImage* target)
{
    if (!dib)
        return false;
    // Negative margins are refused without an error.
    if (left < 0 || top < 0 || right < 0 || bottom < 0)
        return false;
    const long width = head.biWidth;
    const long height = head.biHeight;
    // Each margin is bounded first so that the sums cannot wrap.
    if (left > INT32_MAX || top > INT32_MAX || right > INT32_MAX || bottom > INT32_MAX) {
        SetError("RASTER_MAX_MEMORY exceeded");
        return false;
    }
    // The sums are formed in 64 bits. Width 100 with margins 10 and 20 gives 130.
    const int64_t newWidth = int64_t(left) + width + right;
    const int64_t newHeight = int64_t(bottom) + height + top;
    if (newWidth > INT32_MAX || newHeight > INT32_MAX) {
        SetError("RASTER_MAX_MEMORY exceeded");
        return false;
    }
    const int bpp = head.biBitCount;
    CRasterImage result(DWORD(newWidth), DWORD(newHeight), DWORD(bpp), info.type);
    if (!result.IsValid()) {
        SetError(result.info.lastError);
        return false;
    }
    if (IsIndexed())
        result.SetPalette(GetPalette(), std::min<DWORD>(head.biClrUsed, 256));
    result.info.transIndex = info.transIndex;
    result.info.transColor = info.transColor;
    // Packed depths are filled pixel by pixel with the palette index nearest the canvas colour,
    // except where a source pixel lands.
    if (bpp < 8) {
        const BYTE fill = GetNearestIndex(canvas);
        for (long y = 0; y < newHeight; ++y) {
            info.progress = ProgressPercent(y, newHeight);
            for (long x = 0; x < newWidth; ++x) {
                // Source pixels sit left columns in and bottom rows up, since rows are stored from
                // the bottom.
                const bool source = x >= left && x < left + width && y >= bottom && y < bottom + height;
                result.SetPixelIndex(x, y, source ? GetPixelIndex(x - left, y - bottom) : fill);
            }
        }
    } else {
        if (bpp == 8) {
            // 8-bit images fill the whole block, padding included, with the nearest index.
            memset(result.GetBits(0), GetNearestIndex(canvas), result.head.biSizeImage);
        } else if (newHeight > 0) {
            // 24-bit images build one row of the canvas colour in stored byte order. It is copied
            // to every other row, padding included.
            BYTE* first = result.GetBits(0);
            for (long x = 0; x < newWidth; ++x) {
                first[3 * x] = canvas.rgbBlue;
                first[3 * x + 1] = canvas.rgbGreen;
                first[3 * x + 2] = canvas.rgbRed;
            }
            for (long y = 1; y < newHeight; ++y)
                memcpy(result.GetBits(DWORD(y)), first, result.info.effWidth);
        }
        const size_t rowBytes = size_t(width) * size_t(bpp) / 8;
        for (long y = 0; y < height; ++y) {
            info.progress = ProgressPercent(y, height);
            // The offset is left * bpp / 8 bytes. For example, left 10 at 24 bits is 30 bytes.
            memcpy(result.GetBits(DWORD(bottom + y)) + size_t(left) * size_t(bpp) / 8, GetBits(DWORD(y)), rowBytes);
        }
    }
    return (target ? target : this)->Transfer(result);
}

bool CRasterImage::Expand(long newWidth, long newHeight, RGBQUAD canvas, CRasterImage* target)
{
    if (!dib)
        return false;
    const long width = head.biWidth;
    const long height = head.biHeight;
    // Sizes smaller than the image are refused. This overload only grows the image.
    if (newWidth < width || newHeight < height)
        return false;
    const long dx = newWidth - width;
    const long dy = newHeight - height;
    // An odd remainder goes to the right and top. For example, 100 to 105 gives dx = 5: left 2,
    // right 3.
    return Expand(dx / 2, dy / 2, dx - dx / 2, dy - dy / 2, canvas, target);
}

bool CRasterImage::CircleTransform(int type, long radius, float factor)
{
    if (!dib)
        return false;
    if (!IsFiniteNumber(factor)) {
        SetError("CRasterImage::CircleTransform: the factor is not a number");
        return false;
    }
    const bool selected = SelectionIsValid();
    CRasterImage result(*this, selected, true, true);
    if (!result.IsValid())
        return false;
    const RasterRegion region = ProcessingRegion(*this);
    const long cx = head.biWidth / 2;
    const long cy = head.biHeight / 2;
    // A radius of 0 becomes the distance from the centre to the region's lower-left corner. For
    // example, cx = 50, cy = 40 and a region at (0, 0) give trunc(sqrt(4100)) = 64.
    if (radius == 0)
        radius = long(std::trunc(std::sqrt(double(cx - region.left) * double(cx - region.left) +
                                           double(cy - region.bottom) * double(cy - region.bottom))));
    // Type 2 divides r by the factor, so 0 is replaced by 1.
    if (factor == 0)
        factor = 1;
    // Four times acos(0) is 2 pi. It scales type 3's angle to the region's width.
    const double twoPi = 4.0 * std::acos(0.0);
    const bool withAlpha = alpha != nullptr;
    for (long y = region.bottom; y < region.top; ++y) {
        info.progress = ProgressPercent(y, head.biHeight);
        if (info.escape)
            break;
        for (long x = region.left; x < region.right; ++x) {
            if (!SelectionIsInside(x, y))
                continue;
            const double dx = double(cx - x);
            const double dy = double(cy - y);
            const double r = std::sqrt(dx * dx + dy * dy);
            // For types 0 and above, pixels at or beyond the radius keep (-1, -1) and so take the
            // out-of-range value.
            long sx = -1;
            long sy = -1;
            if (type < 0) {
                // No distortion is defined for these types: the pixel stays.
                sx = x;
                sy = y;
            } else if (r < double(radius)) {
                double theta = std::atan2(dy, dx);
                double reach = r;
                switch (type) {
                case 0:
                    // Type 0 pulls samples toward the centre: r = 32 with radius 64 reads at 16.
                    // Type 1 pushes them outward: r = 16 reads at 32. Type 2 turns the angle more
                    // the farther the pixel is from the centre.
                    reach = r * r / double(radius);
                    break;
                case 1:
                    reach = std::sqrt(double(radius) * r);
                    break;
                case 2:
                    theta += r / double(factor);
                    break;
                default:
                    break;
                }
                if (type <= 2) {
                    sx = cx + long(std::trunc(std::cos(theta) * reach));
                    sy = cy - long(std::trunc(std::sin(theta) * reach));
                } else if (type == 3) {
                    // Type 3 reads the angle as a column across the region's right bound and the
                    // distance as a row up to its top.
                    sx = long(std::trunc(std::fabs(theta * double(region.right) / twoPi)));
                    sy = long(std::trunc(std::fabs(double(region.top) * r / double(radius))));
                } else {
                    // Higher types shift each column by (x % 32) - 16, which is -16 ... 15, along
                    // the row.
                    sx = (x % 32) + x - 16;
                    sy = y;
                }
            }
            TakePixel(result, x, y, *this, sx, sy, withAlpha);
        }
    }
    return Transfer(result);
}
