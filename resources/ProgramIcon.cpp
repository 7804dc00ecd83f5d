// The program's icon (IDR_MAINFRAME) and its maps' icon (IDR_KOLVOTYPE): a folded
// map sheet with a route and a position mark, the picture of the desktop entry,
// drawn here into 32 x 32 pixels and registered with the platform by id.
#include "platform/wnd/CWnd.h"
#include "resources/resource.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr int kSize = 32;

struct Point {
    double x, y;
};

// The sheet, its folds, the route and the mark, on the desktop picture's 48-unit
// square; drawn at two thirds.
constexpr double kScale = kSize / 48.0;
const Point kSheet[] = {{4, 10}, {16, 6}, {32, 10}, {44, 6}, {44, 38}, {32, 42}, {16, 38}, {4, 42}};
const Point kRoute[] = {{8, 34}, {14, 28}, {18, 29}, {22, 24}, {28, 19}, {34, 16}, {40, 14}};
const Point kMark = {22, 24};

constexpr DWORD kPaper = 0xFFCFE3B4;
constexpr DWORD kInk = 0xFF3C5A28;
constexpr DWORD kFold = 0xFF8FA67A;
constexpr DWORD kRed = 0xFFC8281E;
constexpr DWORD kBlue = 0xFF14148C;
constexpr DWORD kWhite = 0xFFFFFFFF;

double SegmentDistance(Point p, Point a, Point b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

// The distance from p to the nearest of the lines through `points` (closed: back to the first).
template <size_t N>
double PathDistance(Point p, const Point (&points)[N], bool closed)
{
    double d = 1e9;
    for (size_t i = 0; i + 1 < N + (closed ? 1 : 0); ++i)
        d = std::min(d, SegmentDistance(p, points[i], points[(i + 1) % N]));
    return d;
}

template <size_t N>
bool Inside(Point p, const Point (&polygon)[N])
{
    bool in = false;
    for (size_t i = 0, j = N - 1; i < N; j = i++)
        if ((polygon[i].y > p.y) != (polygon[j].y > p.y) &&
            p.x < (polygon[j].x - polygon[i].x) * (p.y - polygon[i].y) / (polygon[j].y - polygon[i].y) + polygon[i].x)
            in = !in;
    return in;
}

std::array<DWORD, kSize * kSize> Draw()
{
    std::array<DWORD, kSize * kSize> pixels{};
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // The pixel's middle on the 48-unit square; distances in those units.
            const Point p{(x + 0.5) / kScale, (y + 0.5) / kScale};
            DWORD c = 0;
            if (Inside(p, kSheet))
                c = std::min(std::fabs(p.x - 16), std::fabs(p.x - 32)) < 0.8 ? kFold : kPaper;
            if (PathDistance(p, kSheet, true) < 1.1)
                c = kInk;
            if (PathDistance(p, kRoute, false) < 1.6)
                c = kRed;
            const double mark = std::hypot(p.x - kMark.x, p.y - kMark.y);
            if (mark < 5.2)
                c = mark < 4 ? kBlue : kWhite;
            pixels[(size_t)(y * kSize + x)] = c;
        }
    return pixels;
}

const bool kRegistered = [] {
    const std::array<DWORD, kSize * kSize> pixels = Draw();
    for (UINT id : {IDR_MAINFRAME, IDR_KOLVOTYPE})
        AfxRegisterIconResource(id, kSize, kSize, pixels.data());
    return true;
}();

} // namespace
