// The selection mask: one byte per pixel (0 unselected) that the processing
// operations consult, and its bounding box `selectionBox` (right and top
// exclusive). The box only grows as areas are added; clearing resets it to its
// empty state (left = width, right = 0, bottom = height, top = 0).
#include "raster/image/RasterImage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Pins v into [0, high]; high itself is kept, so a result can serve as an exclusive end. With
// width 100, -5 becomes 0 and 130 becomes 100. The 64-bit argument lets callers pass sums of two
// longs without overflow.
long Clamp(int64_t v, long high)
{
    return long(std::clamp<int64_t>(v, 0, high));
}

// Converts a coordinate computed in floating point back to an integer that
// stays comparable with the image's, whatever the caller's points.
int64_t Trunc(double v)
{
    return int64_t(std::clamp(v, -4.0e9, 4.0e9));
}

} // namespace

// Zeroes all width*height mask bytes, stored row after row with pixel (x, y) at x + y*width.
// Returns false when no mask exists, and does not create one.
bool CRasterImage::SelectionClear()
{
    if (!selection)
        return false;
    memset(selection, 0, size_t(head.biWidth) * size_t(head.biHeight));
    info.selectionBox.left = head.biWidth;
    info.selectionBox.top = 0;
    info.selectionBox.right = 0;
    info.selectionBox.bottom = head.biHeight;
    return true;
}

// Mirrors every byte (0 to 255, 255 to 0, 100 to 155) but leaves selectionBox as it was, so the
// box may no longer enclose the selected pixels.
bool CRasterImage::SelectionInvert()
{
    if (!selection)
        return false;
    const size_t n = size_t(head.biWidth) * size_t(head.biHeight);
    for (size_t i = 0; i < n; ++i)
        selection[i] = BYTE(255 - selection[i]);
    return true;
}

// Needs both images to have the same width and height, so the two masks have the same byte count.
// Self-copy returns before any mask is created. The box travels with the mask.
bool CRasterImage::SelectionCopy(CRasterImage& from)
{
    if (!dib || !from.selection || from.head.biWidth != head.biWidth || from.head.biHeight != head.biHeight)
        return false;
    if (&from == this)
        return true;
    if (!selection && !SelectionCreate())
        return false;
    memcpy(selection, from.selection, size_t(head.biWidth) * size_t(head.biHeight));
    info.selectionBox = from.info.selectionBox;
    return true;
}

// Corners may come in either order; they are sorted and clamped first. For r = {8, 2, 3, 6} on a
// 5-wide image, x1 = 3 and x2 = 5, so columns 3..4 of rows 2..5 become 255. A rectangle with equal
// coordinates writes no bytes.
bool CRasterImage::SelectionAddRect(RECT r)
{
    if (!selection && !SelectionCreate())
        return false;
    const long width = head.biWidth;
    const long height = head.biHeight;
    RECT& box = info.selectionBox;
    const long x1 = Clamp(std::min(r.left, r.right), width);
    const long x2 = Clamp(std::max(r.left, r.right), width);
    const long y1 = Clamp(std::min(r.top, r.bottom), height);
    const long y2 = Clamp(std::max(r.top, r.bottom), height);
    // The box is widened only, never shrunk, using the clamped exclusive ends.
    if (box.top < y2)
        box.top = y2;
    if (box.left > x1)
        box.left = x1;
    if (box.right < x2)
        box.right = x2;
    if (box.bottom > y1)
        box.bottom = y1;
    for (long y = y1; y < y2; ++y)
        memset(selection + size_t(y) * size_t(width) + size_t(x1), 255, size_t(x2 - x1));
    return true;
}

// Radii are half the side lengths and the centre is the midpoint, with integer division. A side
// shorter than 2 pixels gives a zero radius and returns false before the box changes.
bool CRasterImage::SelectionAddEllipse(RECT r)
{
    if (!selection && !SelectionCreate())
        return false;
    const long width = head.biWidth;
    const long height = head.biHeight;
    const int64_t rx = std::abs(int64_t(r.right) - r.left) / 2;
    const int64_t ry = std::abs(int64_t(r.top) - r.bottom) / 2;
    if (rx == 0 || ry == 0)
        return false;
    const int64_t cx = (int64_t(r.left) + r.right) / 2;
    const int64_t cy = (int64_t(r.top) + r.bottom) / 2;
    const long xFrom = Clamp(cx - rx, width);
    const long xTo = Clamp(cx + rx, width);
    const long yFrom = Clamp(cy - ry, height);
    const long yTo = Clamp(cy + ry, height);
    RECT& box = info.selectionBox;
    if (box.top < yTo)
        box.top = yTo;
    if (box.left > xFrom)
        box.left = xFrom;
    if (box.right < xTo)
        box.right = xTo;
    if (box.bottom > yFrom)
        box.bottom = yFrom;
    // For each column, reach is the half-height of the ellipse at that x. For r = {0, 0, 10, 6}:
    // rx = 5, ry = 3, cx = 5, cy = 3. At x = 5, reach is 3, so low = 0 and high = 6. Rows 1..2 are
    // filled from the lower loop and rows 3..5 from the upper one.
    const float radiusX = float(rx);
    for (long x = xFrom; x < xTo; ++x) {
        const float t = float(x - cx) / radiusX;
        const float s = std::sqrt(std::max(0.0f, 1.0f - t * t));
        const double reach = double(float(ry) * s);
        const int64_t low = Trunc(double(cy) - reach);
        const int64_t high = Trunc(double(cy) + reach);
        // Lower half: rows strictly above the arc's lower edge.
        for (int64_t y = yFrom; y < std::min<int64_t>(cy, height); ++y)
            if (low < y)
                selection[size_t(x) + size_t(y) * size_t(width)] = 255;
        // Upper half: rows from the centre up to cy + ry, exclusive, that lie below the arc's
        // upper edge.
        for (int64_t y = std::max<int64_t>(cy, 0); y < std::min<int64_t>(cy + ry, height); ++y)
            if (y < high)
                selection[size_t(x) + size_t(y) * size_t(width)] = 255;
    }
    return true;
}

// Points whose x is -1 separate contours. Each contour closes back to its own first point. The
// outline is rasterised into a scratch buffer, the outside is flood-filled, and everything not
// reached (outline and interior) is added to the mask.
bool CRasterImage::SelectionAddPolygon(POINT* points, long count)
{
    if (!points || count < 3)
        return false;
    if (!selection && !SelectionCreate())
        return false;
    const int64_t width = head.biWidth;
    const int64_t height = head.biHeight;
    if (width <= 0 || height <= 0)
        return true;

    // 255 marks the outline, 1 the outside reached by the fill.
    std::vector<BYTE> work(size_t(width * height), 0);
    auto at = [&](int64_t x, int64_t y) -> BYTE& { return work[size_t(x + y * width)]; };
    int64_t xmin = width, xmax = 0, ymin = height, ymax = 0;

    // Each edge is stepped once along x and once along y, so steep and shallow edges both come out
    // without gaps. The box around the edges is grown by one pixel on each side, clamped to the
    // image, so the outside fill has a free border to travel around the outline.
    auto drawEdge = [&](const POINT& a, const POINT& b) {
        const int64_t x1 = a.x, y1 = a.y, x2 = b.x, y2 = b.y;
        if (x1 != x2) {
            const float k = float(y2 - y1) / float(x2 - x1);
            // Only the columns inside the image can set a pixel.
            const int64_t lo = std::max<int64_t>(std::min(x1, x2), 0);
            const int64_t hi = std::min<int64_t>(std::max(x1, x2), width - 1);
            for (int64_t x = lo; x <= hi; ++x) {
                const int64_t y = Trunc(double(x - x1) * double(k) + double(y1));
                if (y >= 0 && y < height)
                    at(x, y) = 255;
            }
        }
        if (y1 != y2) {
            const float k = float(x2 - x1) / float(y2 - y1);
            const int64_t lo = std::max<int64_t>(std::min(y1, y2), 0);
            const int64_t hi = std::min<int64_t>(std::max(y1, y2), height - 1);
            for (int64_t y = lo; y <= hi; ++y) {
                const int64_t x = Trunc(double(y - y1) * double(k) + double(x1));
                if (x >= 0 && x < width)
                    at(x, y) = 255;
            }
        }
        xmin = std::min(xmin, std::clamp<int64_t>(std::min(x1, x2) - 1, 0, width - 1));
        xmax = std::max(xmax, std::clamp<int64_t>(std::max(x1, x2) + 1, 0, width - 1));
        ymin = std::min(ymin, std::clamp<int64_t>(std::min(y1, y2) - 1, 0, height - 1));
        ymax = std::max(ymax, std::clamp<int64_t>(std::max(y1, y2) + 1, 0, height - 1));
    };

    // first tracks the start of the current contour. After a -1 separator it moves to the next
    // point. The last point of a contour (before a separator or at the end of the array) connects
    // back to points[first].
    long first = 0;
    for (long i = 0; i < count; ++i) {
        if (points[i].x == -1) {
            first = i + 1;
            continue;
        }
        const bool last = i + 1 == count || points[i + 1].x == -1;
        drawEdge(points[i], last ? points[first] : points[i + 1]);
    }
    // Stays true only if drawEdge never ran, because every point was a separator. Nothing is added
    // in that case.
    if (xmin > xmax || ymin > ymax)
        return true;

    // Scan-line flood fill of the outside from every free pixel on the box's
    // sides; the queue holds every pending point, however complex the outline.
    std::vector<std::pair<int64_t, int64_t>> queue;
    // Pops a point, runs right and then left along its row over free (0) pixels, and marks each
    // one 1. Free pixels directly above and below are pushed for later. Outline pixels (255) stop
    // every run.
    auto fill = [&](int64_t sx, int64_t sy) {
        if (at(sx, sy) != 0)
            return;
        queue.clear();
        queue.emplace_back(sx, sy);
        while (!queue.empty()) {
            const int64_t px = queue.back().first;
            const int64_t py = queue.back().second;
            queue.pop_back();
            // Points outside the box would mark nothing, so they are not queued.
            auto mark = [&](int64_t x) {
                at(x, py) = 1;
                if (py + 1 <= ymax && at(x, py + 1) == 0)
                    queue.emplace_back(x, py + 1);
                if (py - 1 >= ymin && at(x, py - 1) == 0)
                    queue.emplace_back(x, py - 1);
            };
            for (int64_t x = px; x <= xmax && at(x, py) == 0; ++x)
                mark(x);
            for (int64_t x = px - 1; x >= xmin && at(x, py) == 0; --x)
                mark(x);
        }
    };
    auto fillInBox = [&](int64_t x, int64_t y) {
        if (y >= ymin && y <= ymax && x >= xmin && x <= xmax)
            fill(x, y);
    };
    // Seeds the fill from all four sides of the grown box. An outside region that touches any side
    // is marked 1, even if the outline cuts it off from the other sides.
    for (int64_t x = xmin; x <= xmax; ++x)
        fillInBox(x, ymin);
    for (int64_t y = ymin; y <= ymax; ++y)
        fillInBox(xmax, y);
    for (int64_t x = xmin; x <= xmax; ++x)
        fillInBox(x, ymax);
    for (int64_t y = ymin; y <= ymax; ++y)
        fillInBox(xmin, y);

    // Pixels left at 0 are enclosed and pixels at 255 are the outline. Both become selected.
    for (int64_t y = ymin; y <= ymax; ++y)
        for (int64_t x = xmin; x <= xmax; ++x)
            if (at(x, y) != 1)
                selection[size_t(x + y * width)] = 255;

    // ymax and xmax are inclusive here, hence the +1 when they become the box's exclusive top and
    // right.
    RECT& box = info.selectionBox;
    if (box.top < ymax)
        box.top = LONG(ymax + 1);
    if (box.left > xmin)
        box.left = LONG(xmin);
    if (box.right < xmax)
        box.right = LONG(xmax + 1);
    if (box.bottom > ymin)
        box.bottom = LONG(ymin);
    return true;
}

// Matches red, green and blue exactly; the fourth channel is ignored.
bool CRasterImage::SelectionAddColor(RGBQUAD c)
{
    if (!selection && !SelectionCreate())
        return false;
    const long width = head.biWidth;
    const long height = head.biHeight;
    // right = -1 and top = -1 mean no pixel matched yet. The box is then left untouched.
    long left = width, right = -1, bottom = height, top = -1;
    for (long y = 0; y < height; ++y) {
        for (long x = 0; x < width; ++x) {
            const RGBQUAD p = GetPixelColor(x, y, true);
            if (p.rgbRed != c.rgbRed || p.rgbGreen != c.rgbGreen || p.rgbBlue != c.rgbBlue)
                continue;
            selection[size_t(x) + size_t(y) * size_t(width)] = 255;
            left = std::min(left, x);
            right = std::max(right, x);
            bottom = std::min(bottom, y);
            top = std::max(top, y);
        }
    }
    if (right >= 0) {
        RECT& box = info.selectionBox;
        if (box.bottom > bottom)
            box.bottom = bottom;
        if (box.left > left)
            box.left = left;
        // The inclusive maxima found in the scan become exclusive edges through the +1.
        if (box.top < top + 1)
            box.top = top + 1;
        if (box.right < right + 1)
            box.right = right + 1;
    }
    return true;
}

// Sets one mask byte; selectionBox is not changed here.
bool CRasterImage::SelectionAddPixel(int x, int y)
{
    if (!selection && !SelectionCreate())
        return false;
    if (!IsInside(x, y))
        return false;
    selection[size_t(x) + size_t(y) * size_t(head.biWidth)] = 255;
    return true;
}

// ORs each horizontal run of bytes equal to 255 into the caller's existing region as a one-row
// rectangle. Partially selected values are skipped. Mask row y maps to region row y. Each
// temporary run region is deleted once merged.
bool CRasterImage::SelectionToHRGN(HRGN& region)
{
    if (!selection || !region)
        return false;
    const long width = head.biWidth;
    const long height = head.biHeight;
    for (long y = 0; y < height; ++y) {
        const BYTE* row = selection + size_t(y) * size_t(width);
        for (long x = 0; x < width;) {
            if (row[x] != 255) {
                ++x;
                continue;
            }
            const long start = x;
            while (x < width && row[x] == 255)
                ++x;
            HRGN run = CreateRectRgn(int(start), int(y), int(x), int(y + 1));
            CombineRgn(region, region, run, RGN_OR);
            DeleteObject(run);
        }
    }
    return true;
}
