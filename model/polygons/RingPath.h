// Rings with holes drawn as one filled figure set: every ring's cached device
// outline is one closed figure, and the figures are filled in the alternate
// mode and stroked in one call, so each hole stays unpainted and no ring is
// filled over another afterwards.
#pragma once

#include "platform/base/Afx.h"

#include <vector>

class CDC;
class CDevicePointCache;
class CMapPolygon;
class CMapStyle;

// Builds the device points of each ring for the view, then fills and strokes
// them as one with what is selected, or with `style` when it is given.
void DrawRingsAsOnePath(CDC* pDC, const std::vector<CMapPolygon*>& rings, const CMapStyle* style,
                        const RECT* client, double* originX, double* originY, double* zoom);
// The points and the figures' counts of one figure set, gathered for one fill.
struct CFigureSet {
    std::vector<POINT> points;
    std::vector<INT> counts;
};
// The figure set of the thread's drawings, emptied: its room serves the next.
CFigureSet& EmptiedFigureSet();
// Appends each chunk of the cache that holds points as one figure.
void AppendCacheFigures(const CDevicePointCache& cache, CFigureSet& figures);
// Fills the `figures` closed figures, `counts` points each from `points` on,
// in the alternate mode with the selected brush and strokes them with the
// selected pen; nothing without figures.
void FillAndStrokeFigures(CDC* pDC, const POINT* points, const INT* counts, int figures);
inline void FillAndStrokeFigures(CDC* pDC, const CFigureSet& figures)
{
    FillAndStrokeFigures(pDC, figures.points.data(), figures.counts.data(), (int)figures.counts.size());
}
