#include "mapwindow/MagnifierGeometry.h"

#include <algorithm>

namespace {

// One axis: the source span [from, to) inside [0, limit) and its place in the
// window, each window pixel edge at the exact ratio windowSize / sourceSize.
void Axis(int centre, int sourceSize, int windowSize, int limit, LONG& srcFrom, LONG& srcTo, LONG& dstFrom, LONG& dstTo)
{
    const int start = centre - sourceSize / 2;
    const int from = std::clamp(start, 0, std::max(limit, 0));
    const int to = std::clamp(start + sourceSize, from, std::max(limit, 0));
    srcFrom = from;
    srcTo = to;
    const auto scaled = [&](int offset) {
        return (LONG)(((long long)offset * windowSize + sourceSize / 2) / sourceSize);
    };
    dstFrom = scaled(from - start);
    dstTo = scaled(to - start);
}

} // namespace

MagnifierBlit MagnifierStretch(CPoint cursor, int sourceSize, int windowSize, int screenWidth, int screenHeight)
{
    MagnifierBlit blit;
    Axis(cursor.x, sourceSize, windowSize, screenWidth, blit.source.left, blit.source.right, blit.destination.left,
         blit.destination.right);
    Axis(cursor.y, sourceSize, windowSize, screenHeight, blit.source.top, blit.source.bottom, blit.destination.top,
         blit.destination.bottom);
    return blit;
}
