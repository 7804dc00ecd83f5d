// A fuzz target's view of a layer: the map shows `side` pixels square from
// (0, 0) at `zoom` map units a pixel, and the layer's drawing there is read
// back pixel by pixel, so that two openings of one file can be compared.
#pragma once

#include "model/layers/MapLayer.h"
#include "model/layers/MapModel.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"

#include <vector>

inline void ShowFuzzView(CMapModel& map, int side, double zoom)
{
    map.SetClientRect(RECT{0, 0, side, side});
    map.SetZoom(zoom);
    map.SetXOffset(0);
    map.SetYOffset(0);
    map.UpdateViewRect(0, 0);
}

// The layer drawn on white, row by row from the top.
inline std::vector<COLORREF> FuzzLayerPixels(CMapLayer& layer, int side, double zoom)
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateBitmap(side, side, 1, 32, nullptr);
    CBitmap* old = dc.SelectObject(&bitmap);
    RECT client{0, 0, side, side};
    dc.FillSolidRect(&client, RGB(255, 255, 255));
    double ox = 0, oy = 0;
    layer.Draw(&dc, &client, &ox, &oy, &zoom);
    std::vector<COLORREF> pixels;
    pixels.reserve((size_t)side * side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            pixels.push_back(dc.GetPixel(x, y));
    dc.SelectObject(old);
    return pixels;
}
