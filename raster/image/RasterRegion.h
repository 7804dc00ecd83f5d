// The region a processing operation walks: the selection box when the image
// has a selection, the whole image otherwise, clamped to the image so that a
// box from any source never leads a walk outside the pixels. Internal to the
// image library.
#pragma once

#include "raster/image/RasterImage.h"

#include <algorithm>

struct RasterRegion {
    long left = 0;
    long bottom = 0;
    long right = 0; // exclusive
    long top = 0;   // exclusive

    bool Empty() const { return right <= left || top <= bottom; }
};

inline RasterRegion ProcessingRegion(CRasterImage& image)
{
    const long width = std::max<long>(long(image.GetWidth()), 0);
    const long height = std::max<long>(long(image.GetHeight()), 0);
    RasterRegion region{0, 0, width, height};
    if (image.SelectionIsValid()) {
        RECT box;
        image.SelectionGetBox(box);
        region.left = std::clamp<long>(box.left, 0, width);
        region.right = std::clamp<long>(box.right, 0, width);
        region.bottom = std::clamp<long>(box.bottom, 0, height);
        region.top = std::clamp<long>(box.top, 0, height);
    }
    return region;
}

// 100 * step / count rounded down, 0 for an empty loop.
inline long ProgressPercent(long long step, long long count)
{
    return count > 0 ? long(100 * step / count) : 0;
}
