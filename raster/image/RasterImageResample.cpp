// Scaling to a new size (nearest pixel, bicubic B-spline, bilinear, and an
// area average for shrinking true-colour images) and thumbnails.
#include "raster/image/RasterHalving.h"
#include "raster/image/RasterImage.h"
#include "raster/image/RasterRegion.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

BYTE ClampByte(float v)
{
    return BYTE(std::clamp(v, 0.0f, 255.0f));
}

// The quotient v / d of a v of 0 ... 2^32 - 1 by a fixed d > 0, by a
// multiplication: with l = ceil(log2 d), k = 32 + l and m = floor(2^k / d) + 1,
// m d lies in (2^k, 2^k + 2^l], and then floor(v m / 2^k) = floor(v / d)
// for every such v (Granlund and Montgomery). Larger v divide plainly.
class ExactDivider {
public:
    explicit ExactDivider(uint64_t d) : m_d(d)
    {
        while ((uint64_t(1) << m_shift) < d)
            ++m_shift;
        m_shift += 32;
        m_factor = uint64_t((static_cast<unsigned __int128>(1) << m_shift) / d) + 1;
    }
    uint64_t operator()(uint64_t v) const
    {
        if (v >> 32)
            return v / m_d;
        return uint64_t((static_cast<unsigned __int128>(v) * m_factor) >> m_shift);
    }

private:
    uint64_t m_d;
    int m_shift = 0;
    uint64_t m_factor;
};

// The source columns of one result column as the area average meets them:
// `whole` columns from `first` on give it all their weight; then, when `ends`,
// the column after them is shared with the next result column, which takes
// `wx` of it. A column shared on a pixel's edge (wx 0) is whole.
struct ResultColumn {
    long first = 0, whole = 0;
    bool ends = false;
    int64_t wx = 0;
};

// Area average of a 24-bit picture into a smaller one, in fixed point with the
// unit A = 1000 per source pixel. Source rows are walked once; a source row or
// column that straddles two result rows (columns) is split between them by its
// fractional weights, the part of the next result row kept in `carry`. The sums
// are 64-bit: a result pixel gathers A x xScale x yScale x 255, which passes
// 32 bits from a scale of about 130 x 130 on. `step` reports each source row
// and returns false to stop.
//
// The columns fall the same way in every row, so where they fall is worked out
// once; the weights of whole columns are common to them, so their levels are
// added up first and weighed once. Only the split columns of split rows divide
// by A, each part as the pixel-by-pixel walk divides it; every other sum is
// exact, so its order does not matter.
//
// Returns the count of result rows from the first on whose pixel bytes it
// wrote, all of each; it writes no other byte.
template <class Step>
long AreaAverage(const BYTE* src, size_t srcStride, long width, long height, BYTE* dst, size_t dstStride,
                 long newWidth, long newHeight, float xScale, float yScale, Step step)
{
    if (xScale == 2.0f && yScale == 2.0f && width >= 2 * newWidth && height >= 2 * newHeight) {
        // Halving both ways: every column and row is whole and the walk below
        // comes to the truncated mean of each 2 x 2 block, which this computes
        // directly. A stop after the first row of a pair leaves what the walk
        // leaves: that row's pixels alone, summed and divided by four.
        const size_t n = 3 * size_t(newWidth);
        for (long v = 0; v < newHeight; ++v) {
            if (!step(2 * v))
                return v;
            const BYTE* a = src + size_t(2 * v) * srcStride;
            const BYTE* b = a + srcStride;
            BYTE* out = dst + size_t(v) * dstStride;
            const bool second = step(2 * v + 1);
            if (!second) {
                for (size_t i = 0, k = 0; i < n; i += 3, k += 6)
                    for (size_t j = 0; j < 3; ++j)
                        out[i + j] = BYTE((a[k + j] + a[k + j + 3]) >> 2);
                return v + 1;
            }
            HalveRow24(a, b, out, size_t(newWidth));
        }
        for (long y = 2 * newHeight; y < height; ++y)
            if (!step(y))
                break;
        return newHeight;
    }
    constexpr int64_t A = 1000;
    const int64_t S = std::max<int64_t>(1, int64_t(double(A) * double(xScale) * double(yScale)));
    const ExactDivider byS{uint64_t(S)};
    // One result column of slack takes what the last split gives the next.
    std::vector<int64_t> first(3 * size_t(newWidth) + 3, 0);
    std::vector<int64_t> second(first.size(), 0);
    int64_t* acc = first.data();
    int64_t* carry = second.data();
    const size_t rowBytes = 3 * size_t(newWidth);

    // The columns in the walk's own single-precision steps. Columns after the
    // split that ends the last result column reach only the slack: left out.
    std::vector<ResultColumn> columns;
    {
        ResultColumn column;
        float endX = xScale - 1;
        for (long x = 0; x < width && long(columns.size()) < newWidth; ++x) {
            if (float(x) < endX) {
                ++column.whole;
                continue;
            }
            column.ends = true;
            column.wx = int64_t((float(x) - endX) * float(A));
            if (column.wx == 0)
                ++column.whole;
            columns.push_back(column);
            column = ResultColumn{x + 1, 0, false, 0};
            endX += xScale;
        }
        // A last result column the row ends inside.
        if (long(columns.size()) < newWidth)
            columns.push_back(column);
    }
    auto sumWhole = [](const BYTE* s, long count, int64_t sum[3]) {
        sum[0] = sum[1] = sum[2] = 0;
        for (long k = 0; k < count; ++k, s += 3) {
            sum[0] += s[0];
            sum[1] += s[1];
            sum[2] += s[2];
        }
    };
    // The sums are never negative: every weight is 0 ... A.
    auto level = [&](int64_t value) { return BYTE(std::min<uint64_t>(byS(uint64_t(value)), 255)); };

    long v = 0;
    float endY = yScale - 1;
    for (long y = 0; y < height; ++y) {
        if (!step(y))
            break;
        if (v >= newHeight)
            continue; // rows past the last result row reach nothing written
        const BYTE* row = src + size_t(y) * srcStride;
        if (float(y) < endY) {
            // A row inside one result row.
            for (size_t u = 0; u < columns.size(); ++u) {
                const ResultColumn& c = columns[u];
                int64_t* a = acc + 3 * u;
                const BYTE* s = row + 3 * size_t(c.first);
                int64_t sum[3];
                sumWhole(s, c.whole, sum);
                for (int j = 0; j < 3; ++j)
                    a[j] += sum[j] * A;
                if (c.wx != 0) {
                    s += 3 * size_t(c.whole);
                    for (int j = 0; j < 3; ++j) {
                        a[j] += (A - c.wx) * s[j];
                        a[j + 3] += c.wx * s[j];
                    }
                }
            }
            continue;
        }
        // A row split between this result row and the next, which takes wy of it.
        const int64_t wy = int64_t((float(y) - endY) * float(A));
        BYTE* out = dst + size_t(v) * dstStride;
        for (size_t u = 0; u < columns.size(); ++u) {
            const ResultColumn& c = columns[u];
            int64_t* a = acc + 3 * u;
            int64_t* n = carry + 3 * u;
            const BYTE* s = row + 3 * size_t(c.first);
            int64_t sum[3];
            sumWhole(s, c.whole, sum);
            for (int j = 0; j < 3; ++j) {
                a[j] += (A - wy) * sum[j];
                n[j] += wy * sum[j];
            }
            if (c.wx != 0) {
                // The four parts of the pixel split both ways, each truncated.
                s += 3 * size_t(c.whole);
                const uint64_t stay = uint64_t((A - wy) * (A - c.wx)), down = uint64_t(wy * (A - c.wx)),
                               right = uint64_t((A - wy) * c.wx), corner = uint64_t(wy * c.wx);
                for (int j = 0; j < 3; ++j) {
                    const uint64_t ch = s[j];
                    a[j] += int64_t(stay * ch / uint64_t(A));
                    n[j] += int64_t(down * ch / uint64_t(A));
                    a[j + 3] += int64_t(right * ch / uint64_t(A));
                    n[j + 3] = int64_t(corner * ch / uint64_t(A));
                }
            } else if (c.ends) {
                // The next result column's part of the next row starts afresh.
                n[3] = n[4] = n[5] = 0;
            }
            for (int j = 0; j < 3; ++j)
                out[3 * u + size_t(j)] = level(a[j]);
        }
        // Result columns that no source column reached stay black.
        std::fill(out + 3 * columns.size(), out + rowBytes, BYTE(0));
        std::swap(acc, carry);
        carry[0] = carry[1] = carry[2] = 0;
        ++v;
        endY += yScale;
    }
    if (v < newHeight) {
        BYTE* out = dst + size_t(v) * dstStride;
        for (size_t k = 0; k < rowBytes; ++k)
            out[k] = level(acc[k]);
        ++v;
    }
    return v;
}

} // namespace

float CRasterImage::b3spline(float x)
{
    auto p = [](float t) { return t > 0 ? t : 0.0f; };
    auto cube = [](float t) { return t * t * t; };
    return (cube(p(x + 2)) - 4 * cube(p(x + 1)) + 6 * cube(p(x)) - 4 * cube(p(x - 1))) * 0.16666667f;
}

bool CRasterImage::Resample(long newWidth, long newHeight, int mode, CRasterImage* target)
{
    if (!dib)
        return false;
    if (newWidth == 0 || newHeight == 0)
        return false;
    if (newWidth < 0 || newHeight < 0 || newWidth > INT32_MAX || newHeight > INT32_MAX) {
        SetError("CRasterImage::Resample: invalid size");
        return false;
    }
    const long width = head.biWidth;
    const long height = head.biHeight;
    if (newWidth == width && newHeight == height) {
        if (target && target != this)
            target->Copy(*this, true, true, true);
        return true;
    }
    // An empty picture has no pixel to sample from.
    if (width <= 0 || height <= 0) {
        SetError("CRasterImage::Resample: the image has no pixels");
        return false;
    }
    const float xScale = float(width) / float(newWidth);
    const float yScale = float(height) / float(newHeight);
    // Everything that may fail comes before the target lends its block: a
    // failure leaves the target as it was.
    std::unique_ptr<BYTE, void (*)(void*)> alphaPlane(nullptr, std::free);
    if (alpha) {
        alphaPlane.reset(static_cast<BYTE*>(std::malloc(size_t(newWidth) * size_t(newHeight))));
        if (!alphaPlane) {
            SetError("CRasterImage::Resample can't allocate memory");
            return false;
        }
    }
    size_t blockSize = 0;
    void* block = target && target != this
                      ? TakeBlockFor(*target, DWORD(newWidth), DWORD(newHeight), head.biBitCount, blockSize)
                      : nullptr;
    const bool reused = block != nullptr;
    CRasterImage result;
    if (!CreateLike(result, DWORD(newWidth), DWORD(newHeight), head.biBitCount, block, blockSize))
        return false;
    // A lent block holds old bytes where a fresh one holds zeros: the bits
    // past the last pixel of each row are cleared before the pixels go in (a
    // partial byte is written bit by bit), and the rows a stop leaves
    // unwritten after.
    const size_t rowBytes = size_t(result.info.effWidth);
    if (reused)
        result.ClearRowPadding();
    long written = 0; // the rows from the first on that got every pixel
    const bool trueColor = head.biBitCount == 24;
    auto sourceX = [&](long x) { return std::min<long>(long(float(x) * xScale), width - 1); };
    auto sourceY = [&](long y) { return std::min<long>(long(float(y) * yScale), height - 1); };
    auto rowStep = [&](long y) {
        info.progress = ProgressPercent(y, newHeight);
        return info.escape == 0;
    };

    if (mode == 1) {
        for (; written < newHeight && rowStep(written); ++written) {
            const long y = written;
            const long sy = sourceY(y);
            if (trueColor) {
                const BYTE* from = GetBits(DWORD(sy));
                BYTE* to = result.GetBits(DWORD(y));
                for (long x = 0; x < newWidth; ++x)
                    memcpy(to + 3 * size_t(x), from + 3 * size_t(sourceX(x)), 3);
            } else {
                for (long x = 0; x < newWidth; ++x)
                    result.SetPixelColor(x, y, GetPixelColor(sourceX(x), sy, false), false);
            }
        }
    } else if (mode == 2) {
        for (; written < newHeight && rowStep(written); ++written) {
            const long y = written;
            const float fy = float(y) * yScale - 0.5f;
            const float iyf = std::floor(fy);
            const float dy = fy - iyf;
            const long iy = long(iyf);
            for (long x = 0; x < newWidth; ++x) {
                const float fx = float(x) * xScale - 0.5f;
                const float ixf = std::floor(fx);
                const float dx = fx - ixf;
                const long ix = long(ixf);
                float blue = 0, green = 0, red = 0;
                for (int m = -1; m <= 2; ++m) {
                    const float wy = b3spline(float(m) - dy);
                    const long sy = std::clamp<long>(iy + m, 0, height - 1);
                    for (int n = -1; n <= 2; ++n) {
                        const float weight = wy * b3spline(dx - float(n));
                        const long sx = std::clamp<long>(ix + n, 0, width - 1);
                        RGBQUAD c;
                        if (trueColor) {
                            const BYTE* p = GetBits(DWORD(sy)) + 3 * size_t(sx);
                            c = RGBQUAD{p[0], p[1], p[2], 0};
                        } else {
                            c = GetPixelColor(sx, sy, false);
                        }
                        blue += weight * c.rgbBlue;
                        green += weight * c.rgbGreen;
                        red += weight * c.rgbRed;
                    }
                }
                const RGBQUAD out{ClampByte(blue), ClampByte(green), ClampByte(red), 0};
                if (trueColor)
                    memcpy(result.GetBits(DWORD(y)) + 3 * size_t(x), &out, 3);
                else
                    result.SetPixelColor(x, y, out, false);
            }
        }
    } else if (newWidth < width && newHeight < height && trueColor) {
        written = AreaAverage(GetBits(0), info.effWidth, width, height, result.GetBits(0), result.info.effWidth,
                              newWidth, newHeight, xScale, yScale, [&](long y) {
                                  info.progress = ProgressPercent(y, height);
                                  return info.escape == 0;
                              });
    } else {
        for (; written < newHeight && rowStep(written); ++written) {
            const long y = written;
            const float fy = float(y) * yScale;
            const long iy = std::min<long>(long(fy), height - 1);
            const long iy1 = std::min<long>(iy + 1, height - 1);
            const float ty = fy - float(iy);
            for (long x = 0; x < newWidth; ++x) {
                const float fx = float(x) * xScale;
                const long ix = std::min<long>(long(fx), width - 1);
                const long ix1 = std::min<long>(ix + 1, width - 1);
                const float tx = fx - float(ix);
                const RGBQUAD a = GetPixelColor(ix, iy, false);
                const RGBQUAD b = GetPixelColor(ix1, iy, false);
                const RGBQUAD c = GetPixelColor(ix, iy1, false);
                const RGBQUAD d = GetPixelColor(ix1, iy1, false);
                auto mix = [&](BYTE pa, BYTE pb, BYTE pc, BYTE pd) {
                    return ClampByte((1 - tx) * (pa * (1 - ty) + pc * ty) + tx * (pb * (1 - ty) + pd * ty));
                };
                const RGBQUAD out{mix(a.rgbBlue, b.rgbBlue, c.rgbBlue, d.rgbBlue),
                                  mix(a.rgbGreen, b.rgbGreen, c.rgbGreen, d.rgbGreen),
                                  mix(a.rgbRed, b.rgbRed, c.rgbRed, d.rgbRed), 0};
                if (trueColor)
                    memcpy(result.GetBits(DWORD(y)) + 3 * size_t(x), &out, 3);
                else
                    result.SetPixelColor(x, y, out, false);
            }
        }
    }

    if (reused && written < newHeight)
        std::memset(result.GetBits(DWORD(written)), 0, size_t(newHeight - written) * rowBytes);

    if (alpha) {
        result.alpha = alphaPlane.release();
        for (long y = 0; y < newHeight; ++y) {
            const BYTE* from = alpha + size_t(sourceY(y)) * size_t(width);
            BYTE* to = result.alpha + size_t(y) * size_t(newWidth);
            for (long x = 0; x < newWidth; ++x)
                to[x] = from[sourceX(x)];
        }
    }
    return (target ? target : this)->Transfer(result);
}

bool CRasterImage::Thumbnail(long newWidth, long newHeight, RGBQUAD canvas, CRasterImage* target)
{
    if (!dib)
        return false;
    if (newWidth < 1 || newHeight < 1)
        return false;
    CRasterImage work(*this, true, true, true);
    if (!work.IsValid())
        return false;
    const long width = head.biWidth;
    const long height = head.biHeight;
    if (width > newWidth || height > newHeight) {
        float ratio;
        if (float(newWidth) / float(newHeight) * float(height) > float(width))
            ratio = float(newHeight) / float(height);
        else
            ratio = float(newWidth) / float(width);
        // A very long or tall picture keeps at least one pixel across.
        const long w = std::clamp<long>(long(ratio * float(width)), 1, newWidth);
        const long h = std::clamp<long>(long(ratio * float(height)), 1, newHeight);
        if (!work.Resample(w, h, 0, nullptr)) {
            SetError(work.info.lastError);
            return false;
        }
    }
    if (!work.Expand(newWidth, newHeight, canvas, nullptr)) {
        SetError(work.info.lastError);
        return false;
    }
    return (target ? target : this)->Transfer(work);
}
