/*
 * Every function splits its colours into channels, runs one integer formula per channel through
 * MenuMulDiv, and clamps each result to 0..255 before packing the colour again.
 */
#include "app/MenuColors.h"

#include <algorithm>
#include <cstdlib>

int MenuMulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    // The product is formed in 64 bits, so a * b cannot overflow. Example: MenuMulDiv(-5, 1, 2)
    // gives product -5 and half 1, q = (5 + 1) / 2 = 3, so the result is -3.
    const long long product = (long long)a * b;
    const long long half = std::llabs((long long)c) / 2;
    // Rounds the magnitude, then gives the quotient its sign.
    const bool negative = (product < 0) != (c < 0);
    const long long q = (std::llabs(product) + half) / std::llabs((long long)c);
    return (int)(negative ? -q : q);
}

namespace {

int Channel(int value) { return std::clamp(value, 0, 255); }

template <class F>
COLORREF PerChannel(COLORREF a, COLORREF b, F f)
{
    return RGB(Channel(f(GetRValue(a), GetRValue(b))), Channel(f(GetGValue(a), GetGValue(b))),
               Channel(f(GetBValue(a), GetBValue(b))));
}

} // namespace

COLORREF DarkenColor(int n, COLORREF c)
{
    return PerChannel(c, c, [n](int v, int) { return MenuMulDiv(v, 255 - n, 255); });
}

COLORREF LightenColor(int n, COLORREF c)
{
    return PerChannel(c, c, [n](int v, int) { return v + MenuMulDiv(255 - v, n, 255); });
}

COLORREF MixColors86(COLORREF a, COLORREF b)
{
    // Each share is rounded on its own before the two are added; the clamp keeps the sum in range.
    return PerChannel(a, b, [](int x, int y) { return MenuMulDiv(86, x, 100) + MenuMulDiv(14, y, 100); });
}

COLORREF MixColors70(COLORREF a, COLORREF b)
{
    return PerChannel(a, b, [](int x, int y) { return MenuMulDiv(7, x, 10) + MenuMulDiv(3, y, 10); });
}

COLORREF GrayColor(COLORREF c)
{
    const int grey = (GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3;
    return RGB(grey, grey, grey);
}

COLORREF ShadowColor(COLORREF c)
{
    // Only blue gets 55 before the 70 %: a blue of 255 gives (310 x 7 + 5) / 10 = 217.
    return RGB(Channel(MenuMulDiv(GetRValue(c), 7, 10)), Channel(MenuMulDiv(GetGValue(c), 7, 10)),
               Channel(MenuMulDiv(GetBValue(c) + 55, 7, 10)));
}

COLORREF GradientStep(COLORREF first, COLORREF second, int i, int n)
{
    if (n <= 0)
        return first;
    // Example: a channel from 0 to 255 at i 1 of n 3 is 0 + (255 + 1) / 3 = 85.
    return PerChannel(first, second, [i, n](int x, int y) { return x + MenuMulDiv(y - x, i, n); });
}
