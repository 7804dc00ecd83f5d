// Scaling to a new size (nearest pixel, bicubic B-spline, bilinear, and an
// area average for shrinking true-colour images) and thumbnails.
#include "raster/image/RasterImage.h"
#include "raster/image/RasterRegion.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

BYTE ClampByte(float v)
{
    return BYTE(std::clamp(v, 0.0f, 255.0f));
}

// Area average of a 24-bit picture into a smaller one, in fixed point with the
// unit A = 1000 per source pixel. Source rows are walked once; a source row or
// column that straddles two result rows (columns) is split between them by its
// fractional weights, the part of the next result row kept in `carry`. The sums
// are 64-bit: a result pixel gathers A x xScale x yScale x 255, which passes
// 32 bits from a scale of about 130 x 130 on. `step` reports each source row
// and returns false to stop.
template <class Step>
void AreaAverage(const BYTE* src, size_t srcStride, long width, long height, BYTE* dst, size_t dstStride,
                 long newWidth, long newHeight, float xScale, float yScale, Step step)
{
    constexpr int64_t A = 1000;
    const int64_t S = std::max<int64_t>(1, int64_t(double(A) * double(xScale) * double(yScale)));
    // Three entries of slack past the last result pixel absorb the weights of
    // a column that rounding would start beyond the result's width.
    std::vector<int64_t> first(3 * size_t(newWidth) + 6, 0);
    std::vector<int64_t> second(first.size(), 0);
    int64_t* acc = first.data();
    int64_t* carry = second.data();
    const size_t rowBytes = 3 * size_t(newWidth);

    long v = 0;
    BYTE* out = newHeight > 0 ? dst : nullptr;
    size_t outPos = 0;
    // Quotients are clamped: truncated weights may leave S a little short of the
    // weights gathered by the edge pixels.
    auto put = [&](int64_t value) {
        if (out && outPos < rowBytes)
            out[outPos++] = BYTE(std::clamp<int64_t>(value / S, 0, 255));
    };

    float endY = yScale - 1;
    for (long y = 0; y < height; ++y) {
        if (!step(y))
            break;
        const BYTE* s = src + size_t(y) * srcStride;
        float endX = xScale - 1;
        size_t i = 0;
        long u = 0;
        if (float(y) < endY) {
            for (long x = 0; x < width; ++x, s += 3) {
                if (float(x) < endX || u >= newWidth) {
                    acc[i] += s[0] * A;
                    acc[i + 1] += s[1] * A;
                    acc[i + 2] += s[2] * A;
                    continue;
                }
                const int64_t wx = int64_t((float(x) - endX) * float(A));
                for (int j = 0; j < 3; ++j, ++i) {
                    acc[i] += (A - wx) * s[j];
                    acc[i + 3] += wx * s[j];
                }
                endX += xScale;
                ++u;
            }
            continue;
        }
        const int64_t wy = int64_t((float(y) - endY) * float(A));
        for (long x = 0; x < width; ++x, s += 3) {
            if (float(x) < endX || u >= newWidth) {
                for (int j = 0; j < 3; ++j) {
                    acc[i + j] += (A - wy) * s[j];
                    carry[i + j] += wy * s[j];
                }
                continue;
            }
            const int64_t wx = int64_t((float(x) - endX) * float(A));
            for (int j = 0; j < 3; ++j, ++i) {
                const int64_t ch = s[j];
                acc[i] += (A - wy) * (A - wx) * ch / A;
                put(acc[i]);
                carry[i] += wy * (A - wx) * ch / A;
                acc[i + 3] += (A - wy) * wx * ch / A;
                carry[i + 3] = wy * wx * ch / A;
            }
            endX += xScale;
            ++u;
        }
        if (u < newWidth) {
            put(acc[i]);
            put(acc[i + 1]);
            put(acc[i + 2]);
        }
        std::swap(acc, carry);
        carry[0] = carry[1] = carry[2] = 0;
        ++v;
        out = v < newHeight ? dst + size_t(v) * dstStride : nullptr;
        outPos = 0;
        endY += yScale;
    }
    if (v < newHeight)
        for (size_t k = 0; k < rowBytes; ++k)
            put(acc[k]);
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
    CRasterImage result;
    if (!CreateLike(result, DWORD(newWidth), DWORD(newHeight), head.biBitCount))
        return false;
    const bool trueColor = head.biBitCount == 24;
    auto sourceX = [&](long x) { return std::min<long>(long(float(x) * xScale), width - 1); };
    auto sourceY = [&](long y) { return std::min<long>(long(float(y) * yScale), height - 1); };
    auto rowStep = [&](long y) {
        info.progress = ProgressPercent(y, newHeight);
        return info.escape == 0;
    };

    if (mode == 1) {
        for (long y = 0; y < newHeight && rowStep(y); ++y) {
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
        for (long y = 0; y < newHeight && rowStep(y); ++y) {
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
        // Rows and columns no result pixel reaches are left black, not undefined.
        result.Clear(0);
        AreaAverage(GetBits(0), info.effWidth, width, height, result.GetBits(0), result.info.effWidth, newWidth,
                    newHeight, xScale, yScale, [&](long y) {
                        info.progress = ProgressPercent(y, height);
                        return info.escape == 0;
                    });
    } else {
        for (long y = 0; y < newHeight && rowStep(y); ++y) {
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

    if (alpha) {
        result.AlphaCreate();
        if (!result.alpha)
            return false;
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
