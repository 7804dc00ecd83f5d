// Gradient fills of rectangles. Each rectangle runs from its upper-left
// vertex's colour to its lower-right one's, left to right
// (GRADIENT_FILL_RECT_H) or top to bottom (GRADIENT_FILL_RECT_V). Line i of n
// takes v1 + (v2 - v1) x i / (n - 1) of each 16-bit channel (division towards
// zero), its high byte the colour.
#pragma once

#include "platform/base/WinTypes.h"

struct TRIVERTEX {
    LONG x;
    LONG y;
    WORD Red; // 16-bit channels: 0xFF00 is 255
    WORD Green;
    WORD Blue;
    WORD Alpha;
};

struct GRADIENT_RECT {
    ULONG UpperLeft; // indices into the vertices
    ULONG LowerRight;
};

#define GRADIENT_FILL_RECT_H 0x00000000
#define GRADIENT_FILL_RECT_V 0x00000001

// Rectangle modes only; FALSE for any other mode or a vertex index out of range.
BOOL GradientFill(HDC dc, const TRIVERTEX* vertices, ULONG vertexCount, const void* mesh, ULONG meshCount,
                  ULONG mode);
