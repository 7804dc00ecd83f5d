// Colour-depth transformations: grey, negative, fewer colours with a palette
// (and optional error diffusion), more bits per pixel, dithering to one bit.
#include "raster/image/RasterImage.h"
#include "raster/image/RasterRegion.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The weights sum to 1024, so the shift divides by their total. Pure red gives 306*255 >> 10 = 76.
BYTE GreyOf(BYTE red, BYTE green, BYTE blue)
{
    return BYTE((601 * green + 117 * blue + 306 * red) >> 10);
}

// Error diffusion sums can leave 0 ... 255 in either direction, so they are clamped back into
// range.
BYTE ClampChannel(long v)
{
    return BYTE(std::clamp<long>(v, 0, 255));
}

} // namespace

bool CRasterImage::GrayScale()
{
    if (!dib)
        return false;
    const long width = head.biWidth;
    const long height = head.biHeight;
    // Deeper images are read as three bytes per pixel into a new 8-bit grey image, and the
    // selection and alpha are carried over.
    if (head.biBitCount > 8) {
        CRasterImage result;
        if (!CreateLike(result, DWORD(width), DWORD(height), 8))
            return false;
        result.SetGrayPalette();
        result.SelectionCopy(*this);
        result.AlphaCopy(*this);
        for (long y = 0; y < height; ++y) {
            const BYTE* from = GetBits(DWORD(y));
            BYTE* to = result.GetBits(DWORD(y));
            for (long x = 0; x < width; ++x, from += 3)
                to[x] = GreyOf(from[2], from[1], from[0]);
        }
        return Transfer(result);
    }

    // Maps each old index to its grey level, which with a grey palette is also the new index.
    // Entries past biClrUsed stay 0.
    BYTE grey[256] = {};
    RGBQUAD* palette = GetPalette();
    const DWORD colours = std::min<DWORD>(head.biClrUsed, 256);
    for (DWORD i = 0; i < colours; ++i) {
        grey[i] = GreyOf(palette[i].rgbRed, palette[i].rgbGreen, palette[i].rgbBlue);
        palette[i].rgbBlue = grey[i];
    }
    // A transparent index follows its colour to the matching grey index. For example, an index
    // whose colour is pure red becomes 76.
    if (info.transIndex != -1)
        info.transIndex = grey[BYTE(info.transIndex)];
    // Cleared because the palette's colours change in this step.
    info.nearestValid = false;
    // Each byte is one pixel, so the whole buffer, row padding included, is remapped in place.
    // SetGrayPalette then replaces the palette.
    if (head.biBitCount == 8) {
        BYTE* bits = GetBits(0);
        for (DWORD i = 0; i < head.biSizeImage; ++i)
            bits[i] = grey[bits[i]];
        SetGrayPalette();
        return true;
    }
    CRasterImage result;
    if (!CreateLike(result, DWORD(width), DWORD(height), 8))
        return false;
    result.SetGrayPalette();
    result.SelectionCopy(*this);
    result.AlphaCopy(*this);
    // Pixel by pixel through the index: a packed row holds fewer bytes than pixels.
    for (long y = 0; y < height; ++y) {
        BYTE* to = result.GetBits(DWORD(y));
        for (long x = 0; x < width; ++x)
            to[x] = grey[GetPixelIndex(x, y)];
    }
    return Transfer(result);
}

bool CRasterImage::Negative()
{
    if (!dib)
        return false;
    const RasterRegion region = ProcessingRegion(*this);
    const bool selected = SelectionIsValid();
    if (head.biBitCount > 8) {
        if (selected) {
            for (long y = region.bottom; y < region.top; ++y) {
                BYTE* row = GetBits(DWORD(y));
                for (long x = region.left; x < region.right; ++x) {
                    if (!SelectionIsInside(x, y))
                        continue;
                    BYTE* p = row + 3 * size_t(x);
                    p[0] = BYTE(255 - p[0]);
                    p[1] = BYTE(255 - p[1]);
                    p[2] = BYTE(255 - p[2]);
                }
            }
        } else {
            BYTE* bits = GetBits(0);
            for (DWORD i = 0; i < head.biSizeImage; ++i)
                bits[i] = BYTE(255 - bits[i]);
        }
        // The transparent colour is inverted as well, so inverted pixels that matched it still
        // match.
        info.transColor.rgbBlue = BYTE(255 - info.transColor.rgbBlue);
        info.transColor.rgbGreen = BYTE(255 - info.transColor.rgbGreen);
        info.transColor.rgbRed = BYTE(255 - info.transColor.rgbRed);
        return true;
    }
    // Inverting palette entries changes every pixel that uses them, whatever the selection.
    if (!IsGrayScale()) {
        const DWORD colours = std::min<DWORD>(head.biClrUsed, 256);
        for (DWORD i = 0; i < colours; ++i) {
            RGBQUAD c = GetPaletteColor(BYTE(i));
            c.rgbBlue = BYTE(255 - c.rgbBlue);
            c.rgbGreen = BYTE(255 - c.rgbGreen);
            c.rgbRed = BYTE(255 - c.rgbRed);
            SetPaletteColor(BYTE(i), c);
        }
        return true;
    }
    // Grey-palette images invert the index instead. The top index is 15 for 4 bits, so index 3
    // becomes 12.
    const BYTE top = BYTE((1u << head.biBitCount) - 1);
    for (long y = region.bottom; y < region.top; ++y)
        for (long x = region.left; x < region.right; ++x)
            if (SelectionIsInside(x, y))
                SetPixelIndex(x, y, BYTE(top - GetPixelIndex(x, y)));
    return true;
}

bool CRasterImage::DecreaseBpp(DWORD bits, bool errorDiffusion, RGBQUAD* palette, DWORD importantColours)
{
    if (!dib)
        return false;
    if (bits > head.biBitCount)
        return false;
    // Returns true without change when the depth already matches and either no important-colour
    // count was asked for, or the current non-zero count is already below the one asked for.
    if (bits == head.biBitCount &&
        (importantColours == 0 || (head.biClrImportant != 0 && head.biClrImportant < importantColours)))
        return true;
    if (bits != 1 && bits != 4 && bits != 8)
        return false;
    const long width = head.biWidth;
    const long height = head.biHeight;
    const bool wasOneBit = head.biBitCount == 1;
    CRasterImage result;
    if (!CreateLike(result, DWORD(width), DWORD(height), bits))
        return false;
    if (importantColours)
        result.SetClrImportant(importantColours);
    result.SelectionCopy(*this);
    result.AlphaCopy(*this);
    // The palette passed in must hold at least 1 << bits entries, for example 16 for 4 bits.
    if (palette) {
        result.SetPalette(palette, 1u << bits);
    } else if (bits == 1) {
        result.SetPaletteColor(0, RGBQUAD{0, 0, 0, 0});
        result.SetPaletteColor(1, RGBQUAD{255, 255, 255, 0});
    } else {
        result.SetStdPalette();
    }
    result.info.nearestValid = false;

    // Error of the quantisation spread over the neighbours not yet visited.
    auto spread = [&](long x, long y, long er, long eg, long eb, long weight) {
        if (!IsInside(x, y))
            return;
        RGBQUAD c = GetPixelColor(x, y, false);
        c.rgbRed = ClampChannel(c.rgbRed + er * weight / 16);
        c.rgbGreen = ClampChannel(c.rgbGreen + eg * weight / 16);
        c.rgbBlue = ClampChannel(c.rgbBlue + eb * weight / 16);
        SetPixelColor(x, y, c, false);
    };
    for (long y = 0; y < height; ++y) {
        info.progress = ProgressPercent(y, height);
        // Stopping early still transfers the partly filled result.
        if (info.escape)
            break;
        for (long x = 0; x < width; ++x) {
            const RGBQUAD c = GetPixelColor(x, y, false);
            result.SetPixelColor(x, y, c, false);
            if (!errorDiffusion)
                continue;
            // Reading the result back gives the colour it actually kept. Its difference from c is
            // the error passed on to the neighbours.
            const RGBQUAD q = result.GetPixelColor(x, y, false);
            const long er = long(c.rgbRed) - q.rgbRed;
            const long eg = long(c.rgbGreen) - q.rgbGreen;
            const long eb = long(c.rgbBlue) - q.rgbBlue;
            spread(x + 1, y, er, eg, eb, 7);
            spread(x - 1, y + 1, er, eg, eb, 2);
            spread(x, y + 1, er, eg, eb, 4);
            spread(x + 1, y + 1, er, eg, eb, 1);
        }
    }
    // A 1-bit source ends with a black and white palette even when a palette was passed in.
    if (wasOneBit) {
        result.SetPaletteColor(0, RGBQUAD{0, 0, 0, 0});
        result.SetPaletteColor(1, RGBQUAD{255, 255, 255, 0});
    }
    return Transfer(result);
}

bool CRasterImage::IncreaseBpp(DWORD bits)
{
    if (!dib)
        return false;
    // Only 4, 8 and 24 bits are accepted. A smaller target depth fails, and the same depth returns
    // true unchanged.
    if (bits != 4 && bits != 8 && bits != 24)
        return false;
    if (bits == head.biBitCount)
        return true;
    if (bits < head.biBitCount)
        return false;
    const long width = head.biWidth;
    const long height = head.biHeight;
    CRasterImage result;
    if (!CreateLike(result, DWORD(width), DWORD(height), bits))
        return false;
    result.SelectionCopy(*this);
    result.AlphaCopy(*this);
    if (bits == 24) {
        // A transparent index becomes the result's transparent colour, because a 24-bit image has
        // no palette index to keep.
        if (info.transIndex >= 0)
            result.info.transColor = GetPaletteColor(BYTE(info.transIndex));
        // A valid palette alpha with no alpha channel needs an alpha channel on the result. If
        // that cannot be created, the call fails before any pixel is copied.
        if (AlphaPaletteIsValid() && !alpha) {
            result.AlphaCreate();
            if (!result.alpha)
                return false;
        }
    }
    for (long y = 0; y < height; ++y) {
        info.progress = ProgressPercent(y, height);
        if (info.escape)
            break;
        for (long x = 0; x < width; ++x) {
            if (bits == 24)
                result.SetPixelColor(x, y, GetPixelColor(x, y, true), true);
            else
                result.SetPixelIndex(x, y, GetPixelIndex(x, y));
        }
    }
    return Transfer(result);
}

bool CRasterImage::Dither(long method)
{
    if (!dib)
        return false;
    if (head.biBitCount == 1)
        return true;
    // This image is replaced by an 8-bit grey one, so each row byte below is one grey level. That
    // change stays even if a later step fails.
    if (!GrayScale())
        return false;
    const long width = head.biWidth;
    const long height = head.biHeight;
    CRasterImage result;
    if (!CreateLike(result, DWORD(width), DWORD(height), 1))
        return false;
    result.SelectionCopy(*this);
    result.AlphaCopy(*this);
    // Holds each value from 0 to 15 exactly once, laid out as four rows of four and indexed by x %
    // 4 and y % 4.
    static const int kOrder[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};
    for (long y = 0; y < height; ++y) {
        info.progress = ProgressPercent(y, height);
        if (info.escape)
            break;
        BYTE* row = GetBits(DWORD(y));
        for (long x = 0; x < width; ++x) {
            const int g = row[x];
            if (method == 1) {
                // t runs from 0 to 16. Grey 128 gives 2048/255 = 8, so half the cells turn white.
                // Grey 255 gives 16, all white, and grey 0 gives 0, all black.
                const int t = g * 16 / 255;
                const bool white = kOrder[(x % 4) + 4 * (y % 4)] < t % 16 || t == 16;
                result.SetPixelIndex(x, y, white ? 1 : 0);
                continue;
            }
            // Pixels up to 128 turn black and carry error g; brighter pixels turn white and carry
            // g - 255. Grey 200 carries -55, so its right neighbour gains -385/16 = -24.
            const int error = g <= 128 ? g : g - 255;
            result.SetPixelIndex(x, y, g <= 128 ? 0 : 1);
            // Changes later pixels in this image's grey rows. Only y + 1 is ever used, so no check
            // for negative rows is needed.
            auto gain = [&](long px, long py, int weight) {
                if (px < 0 || px >= width || py >= height)
                    return;
                BYTE* p = GetBits(DWORD(py)) + px;
                *p = ClampChannel(*p + error * weight / 16);
            };
            gain(x + 1, y, 7);
            gain(x - 1, y + 1, 3);
            gain(x, y + 1, 5);
            gain(x + 1, y + 1, 1);
        }
    }
    // The palette is set only after the indices are filled: index 0 is black and index 1 is white.
    result.SetPaletteColor(0, RGBQUAD{0, 0, 0, 0});
    result.SetPaletteColor(1, RGBQUAD{255, 255, 255, 0});
    return Transfer(result);
}
