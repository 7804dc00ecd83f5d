// The colour of one line of the platform's gradient fill, as tests expect it.
#pragma once

#include "platform/base/WinTypes.h"

namespace testsupport {

// Line i of n of a gradient fill from `a` to `b`: each channel as a 16-bit
// value, a + (b - a) x i / (n - 1) towards zero, its high byte.
inline COLORREF FillStep(COLORREF a, COLORREF b, int i, int n)
{
    const auto channel = [i, n](int x, int y) {
        const long v1 = long(x) << 8, v2 = long(y) << 8;
        return int((n > 1 ? v1 + (v2 - v1) * i / (n - 1) : v1) >> 8);
    };
    return RGB(channel(GetRValue(a), GetRValue(b)), channel(GetGValue(a), GetGValue(b)),
               channel(GetBValue(a), GetBValue(b)));
}

} // namespace testsupport
