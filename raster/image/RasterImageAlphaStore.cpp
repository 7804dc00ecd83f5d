// The alpha and selection members that creation, copying and pixel access
// need: the masks' allocation and single-value access. Both masks hold one
// byte per pixel at x + y * width (stored rows, bottom first).
#include "raster/image/RasterImage.h"

#include <cstdlib>
#include <cstring>

void CRasterImage::AlphaCreate()
{
    // An existing plane is kept as it is, and an image without pixels gets none.
    if (alpha || !dib)
        return;
    const size_t plane = (size_t)GetWidth() * GetHeight();
    alpha = static_cast<BYTE*>(std::malloc(plane ? plane : 1));
    // A new plane starts at 255, fully opaque, so adding one does not change how the image looks.
    if (alpha)
        std::memset(alpha, 255, plane);
}

void CRasterImage::AlphaDelete()
{
    std::free(alpha);
    alpha = nullptr;
}

void CRasterImage::AlphaSet(long x, long y, BYTE level)
{
    // Coordinates outside the image are ignored, as is a missing plane.
    if (alpha && IsInside(x, y))
        alpha[(size_t)x + (size_t)y * GetWidth()] = level;
}

BYTE CRasterImage::AlphaGet(long x, long y) const
{
    // Outside the image, or without a plane, the answer is 0.
    if (alpha && IsInside(x, y))
        return alpha[(size_t)x + (size_t)y * GetWidth()];
    return 0;
}

bool CRasterImage::AlphaIsValid() const
{
    return alpha != nullptr;
}

bool CRasterImage::HasAlpha() const
{
    return alpha != nullptr;
}

BYTE* CRasterImage::AlphaGetBits() const
{
    return alpha;
}

BYTE CRasterImage::AlphaGetMax() const
{
    return info.alphaMax;
}

void CRasterImage::AlphaSetMax(BYTE max)
{
    info.alphaMax = max;
}

void CRasterImage::AlphaPaletteEnable(bool enable)
{
    info.alphaPaletteEnabled = enable;
}

bool CRasterImage::AlphaPaletteIsEnabled() const
{
    return info.alphaPaletteEnabled;
}

bool CRasterImage::SelectionCreate()
{
    // Any earlier mask is freed first; calloc zeroes the new one, so no pixel starts selected.
    SelectionDelete();
    if (!dib)
        return false;
    const size_t plane = (size_t)GetWidth() * GetHeight();
    selection = static_cast<BYTE*>(std::calloc(plane ? plane : 1, 1));
    return selection != nullptr;
}

bool CRasterImage::SelectionDelete()
{
    std::free(selection);
    selection = nullptr;
    // The box is reset to span no column: left starts at the width and right at 0.
    info.selectionBox.left = head.biWidth;
    info.selectionBox.top = 0;
    info.selectionBox.right = 0;
    info.selectionBox.bottom = head.biHeight;
    return true;
}

bool CRasterImage::SelectionIsValid() const
{
    return selection != nullptr;
}

void CRasterImage::SelectionGetBox(RECT& r) const
{
    r = info.selectionBox;
}

bool CRasterImage::SelectionIsInside(long x, long y) const
{
    if (!IsInside(x, y))
        return false;
    // Without a mask, every pixel inside the image counts as selected; with one, only a non-zero
    // byte does.
    return !selection || selection[(size_t)x + (size_t)y * GetWidth()] != 0;
}
