// Point operations: each pixel (or palette entry) changes from its own value
// alone, through lookup tables, brightness and contrast, gamma, channel shifts,
// thresholds and noise; and the mean grey level.
#include "raster/image/RasterImage.h"
#include "raster/image/RasterRegion.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>

namespace {

BYTE ClampLevel(double v)
{
    // The value is clamped to 0 to 255 first, and the conversion then drops any fraction.
    return BYTE(std::clamp(v, 0.0, 255.0));
}

// Progress of the selection-box walks of the tables: row x (100 / top).
long BoxProgress(long row, long top)
{
    // Example: row 50 of a box whose top is 200 reports 25.
    return top > 0 ? long(double(row) * (100.0 / double(top))) : 0;
}

} // namespace

bool CRasterImage::Lut(const BYTE* table)
{
    if (!dib || !table)
        return false;
    const bool selected = SelectionIsValid();
    const RasterRegion region = ProcessingRegion(*this);
    if (IsIndexed()) {
        // With a selection on an 8-bit grey image, each index equals its grey level, so the table
        // is applied to the indices and touches only selected pixels.
        if (selected && head.biBitCount == 8 && IsGrayScale()) {
            for (long y = region.bottom; y < region.top; ++y) {
                info.progress = BoxProgress(y, region.top);
                BYTE* row = GetBits(DWORD(y));
                for (long x = region.left; x < region.right; ++x)
                    if (SelectionIsInside(x, y))
                        row[x] = table[row[x]];
            }
        } else {
            // Otherwise the palette entries change, which alters every pixel of the image
            // regardless of the selection.
            const DWORD colours = std::min<DWORD>(head.biClrUsed, 256);
            for (DWORD i = 0; i < colours; ++i) {
                RGBQUAD c = GetPaletteColor(BYTE(i));
                c.rgbRed = table[c.rgbRed];
                c.rgbGreen = table[c.rgbGreen];
                c.rgbBlue = table[c.rgbBlue];
                SetPaletteColor(BYTE(i), c);
            }
        }
        return true;
    }
    if (selected) {
        for (long y = region.bottom; y < region.top; ++y) {
            info.progress = BoxProgress(y, region.top);
            BYTE* row = GetBits(DWORD(y));
            for (long x = region.left; x < region.right; ++x) {
                if (!SelectionIsInside(x, y))
                    continue;
                BYTE* p = row + 3 * size_t(x);
                p[0] = table[p[0]];
                p[1] = table[p[1]];
                p[2] = table[p[2]];
            }
        }
        return true;
    }
    // The filler bytes at the end of the rows go through the table too.
    BYTE* bits = GetBits(0);
    const DWORD n = head.biSizeImage;
    for (DWORD i = 0; i < n; ++i)
        bits[i] = table[bits[i]];
    return true;
}

bool CRasterImage::Lut(const BYTE* red, const BYTE* green, const BYTE* blue, const BYTE* alphaTable)
{
    if (!dib || !red || !green || !blue)
        return false;
    // Palette images change only their entries, over the whole image. The alpha table is not used
    // for them.
    if (IsIndexed()) {
        const DWORD colours = std::min<DWORD>(head.biClrUsed, 256);
        for (DWORD i = 0; i < colours; ++i) {
            RGBQUAD c = GetPaletteColor(BYTE(i));
            c.rgbRed = red[c.rgbRed];
            c.rgbGreen = green[c.rgbGreen];
            c.rgbBlue = blue[c.rgbBlue];
            SetPaletteColor(BYTE(i), c);
        }
        return true;
    }
    const RasterRegion region = ProcessingRegion(*this);
    const long width = head.biWidth;
    for (long y = region.bottom; y < region.top; ++y) {
        info.progress = BoxProgress(y, region.top);
        BYTE* row = GetBits(DWORD(y));
        for (long x = region.left; x < region.right; ++x) {
            if (!SelectionIsInside(x, y))
                continue;
            BYTE* p = row + 3 * size_t(x);
            p[0] = blue[p[0]];
            p[1] = green[p[1]];
            p[2] = red[p[2]];
            // Without a table the pixel's alpha value is written back unchanged.
            if (alpha && alphaTable) {
                // The alpha plane has one unpadded byte per pixel, so its rows lie width bytes
                // apart.
                BYTE& a = alpha[size_t(x) + size_t(y) * size_t(width)];
                a = alphaTable[a];
            }
        }
    }
    return true;
}

bool CRasterImage::Light(long brightness, long contrast)
{
    if (!dib)
        return false;
    // c is (contrast + 100) / 100, so a contrast of 0 leaves the slope at about 1. Example:
    // brightness 10, contrast 0 and i = 100 give -28 + 10 + 128 = 110.
    const double c = (double(contrast) + 100.0) * double(0.01f);
    BYTE table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = ClampLevel(std::trunc((i - 128) * c + double(brightness) + 128));
    return Lut(table);
}

bool CRasterImage::Gamma(float gamma)
{
    if (!dib)
        return false;
    if (!(gamma > 0) || !std::isfinite(gamma)) {
        SetError("CRasterImage::Gamma: the gamma must be above 0");
        return false;
    }
    // The table follows 255 x (i / 255)^(1/gamma). Example: with gamma 2, entry 64 maps to about
    // 127.75, stored as 127.
    const double p = 1.0 / double(gamma);
    const double k = std::pow(255.0, p) / 255.0;
    BYTE table[256];
    for (int i = 0; i < 256; ++i) {
        double v = std::pow(double(i), p) / k;
        // A tiny gamma overflows both powers; the same curve without them.
        if (!std::isfinite(v))
            v = 255.0 * std::pow(double(i) / 255.0, p);
        table[i] = ClampLevel(std::trunc(v));
    }
    return Lut(table);
}

bool CRasterImage::ShiftRGB(long red, long green, long blue)
{
    if (!dib)
        return false;
    // Any shift beyond a full level range has the effect of one.
    red = std::clamp<long>(red, -256, 256);
    green = std::clamp<long>(green, -256, 256);
    blue = std::clamp<long>(blue, -256, 256);
    auto shift = [&](RGBQUAD c) {
        c.rgbRed = BYTE(std::clamp<long>(c.rgbRed + red, 0, 255));
        c.rgbGreen = BYTE(std::clamp<long>(c.rgbGreen + green, 0, 255));
        c.rgbBlue = BYTE(std::clamp<long>(c.rgbBlue + blue, 0, 255));
        return c;
    };
    // Palette images shift their entries, not their pixels, so the selection has no effect on
    // them.
    if (IsIndexed()) {
        const DWORD colours = std::min<DWORD>(head.biClrUsed, 256);
        for (DWORD i = 0; i < colours; ++i)
            SetPaletteColor(BYTE(i), shift(GetPaletteColor(BYTE(i))));
        return true;
    }
    const RasterRegion region = ProcessingRegion(*this);
    for (long y = region.bottom; y < region.top; ++y)
        for (long x = region.left; x < region.right; ++x)
            if (SelectionIsInside(x, y))
                SetPixelColor(x, y, shift(GetPixelColor(x, y, true)), false);
    return true;
}

bool CRasterImage::Threshold(BYTE level)
{
    if (!dib)
        return false;
    // A 1-bit image counts as already thresholded, so it is left unchanged.
    if (head.biBitCount == 1)
        return true;
    // Grey conversion must succeed first. After it, the rows are read one byte per pixel.
    if (!GrayScale())
        return false;
    const long width = head.biWidth;
    const long height = head.biHeight;
    CRasterImage result(DWORD(width), DWORD(height), 1, info.type);
    if (!result.IsValid()) {
        SetError(result.info.lastError);
        return false;
    }
    for (long y = 0; y < height; ++y) {
        info.progress = ProgressPercent(y, height);
        if (info.escape)
            break;
        const BYTE* row = GetBits(DWORD(y));
        for (long x = 0; x < width; ++x)
            result.SetPixelIndex(x, y, row[x] > level ? 1 : 0);
    }
    // Pixels brighter than level take index 1, which is white. The rest take index 0, which is
    // black.
    result.SetPaletteColor(0, RGBQUAD{0, 0, 0, 0});
    result.SetPaletteColor(1, RGBQUAD{255, 255, 255, 0});
    // The 1-bit result replaces this image.
    return Transfer(result);
}

float CRasterImage::Mean()
{
    if (!dib)
        return 0;
    // The grey levels come from a converted copy, so this image keeps its colours.
    CRasterImage grey(*this, true, true, true);
    if (!grey.IsValid() || !grey.GrayScale())
        return 0;
    const RasterRegion region = ProcessingRegion(grey);
    // An empty region would divide by zero, so it answers 0 instead.
    if (region.Empty())
        return 0;
    double sum = 0;
    for (long y = region.bottom; y < region.top; ++y) {
        info.progress = ProgressPercent(y, region.top);
        const BYTE* row = grey.GetBits(DWORD(y));
        for (long x = region.left; x < region.right; ++x)
            sum += row[x];
    }
    // The mean is the sum divided by the region's area. Example: four pixels of 0, 0, 255 and 255
    // give 127.5.
    return float(sum / double(region.right - region.left) / double(region.top - region.bottom));
}

bool CRasterImage::Noise(long level)
{
    if (!dib)
        return false;
    const RasterRegion region = ProcessingRegion(*this);
    const double scale = double(level);
    // Uniform values 0 .. 32767, as the C library's rand gives on the systems
    // this operation was made for; one generator per thread keeps it reentrant.
    thread_local std::minstd_rand generator;
    std::uniform_int_distribution<int> uniform(0, 32767);
    auto jitter = [&](BYTE v) {
        // The offset spans about -level/2 to +level/2, truncated toward zero. Example: with level
        // 100, a draw of 0 gives -50 and a draw of 32767 gives +50.
        const double d = std::trunc((double(uniform(generator)) * (1.0 / 32767.0) - 0.5) * scale);
        return BYTE(std::clamp(double(v) + d, 0.0, 255.0));
    };
    for (long y = region.bottom; y < region.top; ++y) {
        info.progress = ProgressPercent(y, region.top);
        for (long x = region.left; x < region.right; ++x) {
            if (!SelectionIsInside(x, y))
                continue;
            RGBQUAD c = GetPixelColor(x, y, true);
            c.rgbRed = jitter(c.rgbRed);
            c.rgbGreen = jitter(c.rgbGreen);
            c.rgbBlue = jitter(c.rgbBlue);
            // Alpha is not written. On palette images the jittered colour becomes the nearest
            // index.
            SetPixelColor(x, y, c, false);
        }
    }
    return true;
}
