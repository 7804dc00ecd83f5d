// Where the magnifier copies from and to: a square of the screen centred on the
// cursor, cut at the screen's edges, stretched so that a cut source keeps the
// same magnification as a whole one (the cut part of the window stays empty).
#pragma once

#include "platform/base/CRect.h"

struct MagnifierBlit {
    CRect source;      // in screen pixels, inside the screen
    CRect destination; // in window pixels
};

// `windowSize` and `sourceSize` positive; the screen is screenWidth x screenHeight.
MagnifierBlit MagnifierStretch(CPoint cursor, int sourceSize, int windowSize, int screenWidth, int screenHeight);
