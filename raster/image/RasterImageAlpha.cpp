// The alpha channel: one byte of opacity per pixel, indexed like the pixels
// (x + y * width, stored row 0 at the bottom), and the alpha carried in the
// fourth byte of palette entries.
#include "raster/image/RasterImage.h"

#include <cstdlib>
#include <cstring>

namespace {

size_t PlaneBytes(const BITMAPINFOHEADER& head)
{
    if (head.biWidth <= 0 || head.biHeight <= 0)
        return 0;
    return size_t(head.biWidth) * size_t(head.biHeight);
}

} // namespace

void CRasterImage::AlphaClear()
{
    // Without an alpha plane nothing happens; zero makes every pixel fully transparent, so
    // AlphaStrip would show only the background colour.
    if (alpha)
        memset(alpha, 0, PlaneBytes(head));
}

void CRasterImage::AlphaSet(BYTE level)
{
    if (alpha)
        memset(alpha, level, PlaneBytes(head));
}

void CRasterImage::AlphaInvert()
{
    if (!alpha)
        return;
    // Each byte becomes its complement, so 0 and 255 swap and 100 becomes 155.
    const size_t n = PlaneBytes(head);
    for (size_t i = 0; i < n; ++i)
        alpha[i] = BYTE(255 - alpha[i]);
}

bool CRasterImage::AlphaCopy(CRasterImage& from)
{
    // The source needs a plane of the same width and height, and this image needs pixels because
    // AlphaCreate makes nothing without them.
    if (!dib || !from.alpha || from.head.biWidth != head.biWidth || from.head.biHeight != head.biHeight)
        return false;
    // Copying onto itself would pass one buffer as both source and destination of memcpy, so it
    // counts as success with nothing to do.
    if (&from == this)
        return true;
    if (!alpha)
        AlphaCreate();
    // AlphaCreate can still fail to allocate, hence this second check.
    if (!alpha)
        return false;
    memcpy(alpha, from.alpha, PlaneBytes(head));
    // The scale factor travels with the bytes, so AlphaStrip blends the copy the same way as the
    // source.
    info.alphaMax = from.info.alphaMax;
    return true;
}

bool CRasterImage::AlphaSet(CRasterImage& from)
{
    // Only a greyscale source of equal size is accepted, because its pixel indices become the
    // alpha bytes directly.
    if (!dib || !from.dib || !from.IsGrayScale() || from.head.biWidth != head.biWidth ||
        from.head.biHeight != head.biHeight)
        return false;
    if (!alpha)
        AlphaCreate();
    if (!alpha)
        return false;
    const long width = head.biWidth;
    const long height = head.biHeight;
    for (long y = 0; y < height; ++y) {
        BYTE* to = alpha + size_t(y) * size_t(width);
        // At 8 bits per pixel a stored row is exactly the index bytes, so it is copied whole; the
        // plane's rows have no padding, so only width bytes are taken.
        if (from.head.biBitCount == 8) {
            memcpy(to, from.GetBits(DWORD(y)), size_t(width));
        } else {
            // A grey ramp of 2 or 16 entries packs several pixels in a byte:
            // a row of `width` bytes would run past the pixel row.
            for (long x = 0; x < width; ++x)
                to[x] = from.GetPixelIndex(x, y);
        }
    }
    return true;
}

bool CRasterImage::AlphaSplit(CRasterImage* to)
{
    if (!dib || !alpha || !to)
        return false;
    const long width = head.biWidth;
    const long height = head.biHeight;
    // The plane is copied into a new 8-bit image of the same size and type; if that image cannot
    // be made, its error is passed on.
    CRasterImage grey(DWORD(width), DWORD(height), 8, info.type);
    if (!grey.IsValid()) {
        SetError(grey.info.lastError);
        return false;
    }
    // A grey palette makes index n show as grey level n, so the result reads as the alpha.
    grey.SetGrayPalette();
    for (long y = 0; y < height; ++y)
        memcpy(grey.GetBits(DWORD(y)), alpha + size_t(y) * size_t(width), size_t(width));
    return to->Transfer(grey);
}

bool CRasterImage::AlphaPaletteSplit(CRasterImage* to)
{
    // Only an image whose palette holds some non-zero alpha byte can be split.
    if (!dib || !to || !AlphaPaletteIsValid())
        return false;
    const long width = head.biWidth;
    const long height = head.biHeight;
    CRasterImage grey(DWORD(width), DWORD(height), 8, info.type);
    if (!grey.IsValid()) {
        SetError(grey.info.lastError);
        return false;
    }
    grey.SetGrayPalette();
    for (long y = 0; y < height; ++y) {
        BYTE* row = grey.GetBits(DWORD(y));
        for (long x = 0; x < width; ++x)
            row[x] = GetPixelColor(x, y, true).rgbReserved;
    }
    return to->Transfer(grey);
}

bool CRasterImage::AlphaFlip()
{
    if (!alpha)
        return false;
    const size_t width = size_t(head.biWidth);
    const size_t height = size_t(head.biHeight);
    const size_t plane = width * height;
    // The old plane is freed only after the copy, so a failed allocation leaves it as it was. An
    // empty plane still asks for one byte.
    auto* flipped = static_cast<BYTE*>(malloc(plane ? plane : 1));
    if (!flipped)
        return false;
    // Row y takes row height-1-y: with height 3, rows 0, 1 and 2 come from 2, 1 and 0.
    for (size_t y = 0; y < height; ++y)
        memcpy(flipped + y * width, alpha + (height - 1 - y) * width, width);
    free(alpha);
    alpha = flipped;
    return true;
}

bool CRasterImage::AlphaMirror()
{
    if (!alpha)
        return false;
    const size_t width = size_t(head.biWidth);
    const size_t height = size_t(head.biHeight);
    const size_t plane = width * height;
    auto* mirrored = static_cast<BYTE*>(malloc(plane ? plane : 1));
    if (!mirrored)
        return false;
    for (size_t y = 0; y < height; ++y) {
        const BYTE* from = alpha + y * width;
        BYTE* to = mirrored + y * width;
        for (size_t x = 0; x < width; ++x)
            to[x] = from[width - 1 - x];
    }
    free(alpha);
    alpha = mirrored;
    return true;
}

void CRasterImage::AlphaPaletteClear()
{
    // With no pixels or no palette the count is 0 and nothing changes. The cap at 256 keeps the
    // BYTE index from wrapping.
    const DWORD count = dib ? head.biClrUsed : 0;
    for (DWORD i = 0; i < count && i < 256; ++i) {
        RGBQUAD c = GetPaletteColor(BYTE(i));
        c.rgbReserved = 0;
        SetPaletteColor(BYTE(i), c);
    }
}

bool CRasterImage::AlphaPaletteIsValid() const
{
    const DWORD count = dib ? head.biClrUsed : 0;
    for (DWORD i = 0; i < count && i < 256; ++i)
        if (GetPaletteColor(BYTE(i)).rgbReserved != 0)
            return true;
    return false;
}

void CRasterImage::AlphaStrip()
{
    if (!dib)
        return;
    const bool paletteAlpha = AlphaPaletteIsValid();
    if (!alpha && !paletteAlpha)
        return;
    const long width = head.biWidth;
    const long height = head.biHeight;
    // Opacity is blended toward the transparent colour, which serves as the background.
    const RGBQUAD back = info.transColor;
    auto blend = [&](long x, long y) {
        RGBQUAD c = GetPixelColor(x, y, true);
        // The plane byte is scaled by alphaMax and then by the palette alpha. Plane 128, alphaMax
        // 255 and palette alpha 255 give a=128, so red 255 over a background red of 0 becomes
        // 255*128/255 = 128. Without a plane, alphaMax alone is the opacity.
        unsigned a = alpha ? unsigned(alpha[size_t(y) * size_t(width) + size_t(x)]) * info.alphaMax / 255
                           : info.alphaMax;
        if (paletteAlpha)
            a = a * c.rgbReserved / 255;
        RGBQUAD out{};
        out.rgbBlue = BYTE((back.rgbBlue * (255 - a) + c.rgbBlue * a) / 255);
        out.rgbGreen = BYTE((back.rgbGreen * (255 - a) + c.rgbGreen * a) / 255);
        out.rgbRed = BYTE((back.rgbRed * (255 - a) + c.rgbRed * a) / 255);
        return out;
    };
    // A 24-bit image is blended in place and then loses its plane; any other depth is drawn into a
    // new 24-bit image that Transfer makes this one's content.
    if (head.biBitCount == 24) {
        for (long y = 0; y < height; ++y)
            for (long x = 0; x < width; ++x)
                SetPixelColor(x, y, blend(x, y), false);
        AlphaDelete();
        return;
    }
    CRasterImage flat(DWORD(width), DWORD(height), 24, info.type);
    // If that image cannot be made, its error is recorded and this image is left unchanged.
    if (!flat.IsValid()) {
        SetError(flat.info.lastError);
        return;
    }
    for (long y = 0; y < height; ++y)
        for (long x = 0; x < width; ++x)
            flat.SetPixelColor(x, y, blend(x, y), false);
    Transfer(flat);
}
