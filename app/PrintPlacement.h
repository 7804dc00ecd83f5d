// Where the printed map lies on the page. It is at most 190 mm x 280 mm, the
// printable area's size where that is smaller, its shape the map's; on larger
// paper it lies in the middle of the printable area at that size, or fills
// the area as far as its shape allows (Print Setup's placement).
#pragma once

#include "core/DoubleRect.h"
#include "platform/base/CRect.h"

// The map's box in screen pixels from the printable area's top-left, for a
// printable area of `areaWidth` x `areaHeight` screen pixels at `screenDpi`;
// empty for a map with no extent to print.
CRect PrintedMapBox(const CDoubleRect& extent, double areaWidth, double areaHeight, int screenDpi, bool fill);
