// Drawing a layer's candidate rows without building their objects where the
// object would add nothing: a polygon or polyline row is drawn exactly as its
// object draws it (the thinned device points of its stored vertices, one
// polygon or polyline call, with the pens the layer selected or those of the
// row's own style record) from the row's own bytes, through one point buffer
// reused for every row. Any other row is left to the caller, which builds its
// object: other kinds (and kinds whose class was registered anew), rows
// without a whole style record where they need one or under a layer that
// overrides its objects' styles, rows with no boundary or no vertices, and
// rows reaching beyond the device range that the object cuts to a window.
//
// An own style's tools stay selected from one row to the next of the same
// record and kind, as if each row selected and restored them; before any
// other row, and before the caller draws an object or restores its own
// tools, Release() puts the layer's back.
//
// Rows in the layer's style are queued with their device points and drawn
// a batch at a time, in their order, once the batch is full, before a row in
// its own style and by Release(): reading rows from the file and drawing them
// then each run many times over with their own code and data at hand, not
// one row of each in turn. What the device shows once Release() returned is
// what drawing each row at once would have shown.
#pragma once

#include "platform/base/Afx.h"

#include "core/MapStyle.h"
#include "model/geometry/DevicePointCache.h"
#include "model/geometry/ObjectDrawScope.h"
#include "model/layers/DrawnRowCache.h"

#include <optional>
#include <vector>

class CDC;
class CDoubleRect;
class CMapLayer;
class CSQLiteStatement;

class CLayerRowPainter {
public:
    // The view of one drawing; the layer builds the kinds' samples.
    CLayerRowPainter(CMapLayer* layer, CDC* pDC, const RECT* client, double originX, double originY, double zoom);

    // The row `row` stands on, whose id the caller read, as Draw reads it;
    // false for no stored row (id -1). Its columns, in this order: mapeID,
    // mapeObjectType, the row's own style record (NULL for a row in the
    // layer's style, else mapeProperty, an empty blob where that is NULL),
    // mapeBoundary, one not read, and mapeGeoData.
    // `layout` is the layout of the file's positions (core/VertexRecord.h).
    static bool ReadRow(const CSQLiteStatement& row, long long id, VertexLayout layout, CDrawnRow& out);
    // Whether Draw draws `row` (else the row is the caller's), decided
    // without drawing: a row is kept only when it is drawn from its bytes.
    bool Takes(const CDrawnRow& row);
    // Draws `row` and returns true; false when nothing was drawn and the row
    // is the caller's. A kept row's device points serve while they were made
    // for the view stamped `SetKeptView`, and are made into its entry otherwise.
    bool Draw(const CDrawnRow& row);
    // Draws a row Takes() took.
    void DrawTaken(const CDrawnRow& row);
    void SetKeptView(uint32_t view) { m_nKeptView = view; }
    uint32_t KeptView() const { return m_nKeptView; }
    // The queued rows drawn, and the layer's tools selected again, as they
    // were before the first row.
    void Release();
    // Queued rows are drawn however the caller's walk ends.
    ~CLayerRowPainter() { Flush(); }
    CLayerRowPainter(const CLayerRowPainter&) = delete;
    CLayerRowPainter& operator=(const CLayerRowPainter&) = delete;

private:
    enum class Kind : unsigned char { Unknown, Polygon, Polyline, Other };
    Kind KindOf(int type);
    // True when every corner of `r` is sure to fall inside the device range,
    // without converting it; false says nothing.
    bool WellInsideDeviceRange(const CDoubleRect& r) const;
    // Draws the queued rows in their order.
    void Flush();

    // A queued row: its points in a kept entry, or from `start` in m_Points.
    struct Queued {
        const POINT* kept;
        size_t start;
        int count;
        bool closed;
    };
    static constexpr size_t kBatchRows = 256;
    // Draws the points of `q` with the tools selected now.
    void DrawQueued(const Queued& q);

    CMapLayer* m_pLayer;
    CDC* m_pDC;
    double m_dOriginX, m_dOriginY, m_dZoom;
    int m_nHeight;
    double m_dSafeSpan = 0.0;   // see WellInsideDeviceRange; 0: always converted
    std::vector<Kind> m_Kinds;     // by type code, found on first use
    DevicePointBuffer m_Points;    // the device points of the queued rows not kept, its room reused
    std::vector<Queued> m_Queue;   // rows in the layer's style not drawn yet
    uint32_t m_nKeptView = 0;      // 0: kept points are neither used nor made
    // The own style selected now, with the record and kind it was made for.
    std::optional<CStyleDrawScope> m_OwnTools;
    CMapStyle::Record m_OwnRecord{};
    bool m_bOwnClosed = false;
};
