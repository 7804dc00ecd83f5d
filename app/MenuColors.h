// The colour arithmetic that menus, toolbars and dock bars share. Every channel
// is computed on its own and rounded to the nearest integer, halves away from
// zero, except GrayColor, which truncates; results stay within 0..255, so a
// channel never spills into its neighbour.
#pragma once

#include "platform/base/WinTypes.h"

// a * b / c rounded to the nearest integer (halves away from zero); -1 when c is 0.
int MenuMulDiv(int a, int b, int c);

COLORREF DarkenColor(int n, COLORREF c);   // c x (255 - n) / 255
COLORREF LightenColor(int n, COLORREF c);  // c + (255 - c) x n / 255
COLORREF MixColors86(COLORREF a, COLORREF b); // 86 % of a and 14 % of b
COLORREF MixColors70(COLORREF a, COLORREF b); // 70 % of a and 30 % of b
COLORREF GrayColor(COLORREF c);            // the channels' mean, truncated
COLORREF ShadowColor(COLORREF c);          // 70 % of red, green and blue + 55

// The colour of a gradient band at offset i of n: first + (second - first) x i / n.
COLORREF GradientStep(COLORREF first, COLORREF second, int i, int n);
