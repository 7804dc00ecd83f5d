// The printed map's box (PrintPlacement.h).
#include "app/PrintPlacement.h"

#include <algorithm>
#include <cmath>

namespace {
// The page limits in millimetres become screen pixels as mm / 25.4 * dpi; at 96 dpi, 190 mm is
// about 718 pixels and 280 mm about 1058.
constexpr double kFitWidthMm = 190, kFitHeightMm = 280;
}

CRect PrintedMapBox(const CDoubleRect& extent, double areaWidth, double areaHeight, int screenDpi, bool fill)
{
    CDoubleRect map = extent;
    map.Normalize();
    // The negated comparisons also turn away NaN sizes.
    if (!(areaWidth >= 1) || !(areaHeight >= 1) || screenDpi <= 0 || !std::isfinite(areaWidth) ||
        !std::isfinite(areaHeight))
        return CRect();
    double boxWidth = areaWidth, boxHeight = areaHeight;
    if (!fill) {
        boxWidth = std::min(boxWidth, kFitWidthMm / 25.4 * screenDpi);
        boxHeight = std::min(boxHeight, kFitHeightMm / 25.4 * screenDpi);
    }
    // The zoom is map units per pixel, and the larger ratio keeps the map's shape: a 1000 x 500
    // map in a 500 x 500 box gets zoom 2, so the box is 500 x 250.
    const double zoom = std::max(map.Width() / boxWidth, map.Height() / boxHeight);
    if (!(zoom > 0) || !std::isfinite(zoom))
        return CRect();
    // A map of no height (a single line across) still prints one pixel high.
    const double width = std::max(1.0, map.Width() / zoom), height = std::max(1.0, map.Height() / zoom);
    // The box is centred in the area: 500 x 250 in an 800 x 600 area starts at (150, 175).
    const int left = (int)std::lround((areaWidth - width) / 2), top = (int)std::lround((areaHeight - height) / 2);
    return CRect(left, top, left + (int)std::lround(width), top + (int)std::lround(height));
}
