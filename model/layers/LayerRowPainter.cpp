// Rows drawn from their bytes. What a row's object would do is decided once per
// kind by the class the layer's factory builds for it: only the plain polygon
// and polyline classes draw through the device-point build this repeats.
#include "model/layers/LayerRowPainter.h"

#include "core/DoubleRect.h"
#include "core/ObjectTypes.h"
#include "core/SQLiteStatement.h"
#include "model/geometry/DevicePointCache.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapObject.h"
#include "model/geometry/StoredGeometry.h"
#include "model/layers/MapObjectKinds.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {
// Columns of the rows ReadRow reads.
enum { COL_TYPE = 1, COL_OWN_STYLE = 2, COL_BOUNDARY = 3, COL_GEODATA = 5 };
}

CLayerRowPainter::CLayerRowPainter(CMapLayer* layer, CDC* pDC, const RECT* client, double originX, double originY,
                                   double zoom)
    : m_pLayer(layer), m_pDC(pDC), m_dOriginX(originX), m_dOriginY(originY), m_dZoom(zoom),
      m_nHeight(client->bottom - client->top)
{
    // A map offset below this span from the origin lies more than 16 pixels
    // inside the device range on either axis, whatever the rounding.
    const double span = ((double)kDeviceExtentLimit - 16.0 - std::abs((double)m_nHeight)) * zoom;
    m_dSafeSpan = std::isfinite(span) && span > 0 ? span : 0.0;
}

bool CLayerRowPainter::WellInsideDeviceRange(const CDoubleRect& r) const
{
    return std::fabs(r.left - m_dOriginX) < m_dSafeSpan && std::fabs(r.right - m_dOriginX) < m_dSafeSpan
        && std::fabs(r.bottom - m_dOriginY) < m_dSafeSpan && std::fabs(r.top - m_dOriginY) < m_dSafeSpan;
}

CLayerRowPainter::Kind CLayerRowPainter::KindOf(int type)
{
    if (type < 0 || type > 0xffff)
        return Kind::Other;
    if ((size_t)type >= m_Kinds.size())
        m_Kinds.resize((size_t)type + 1, Kind::Unknown);
    Kind& kind = m_Kinds[(size_t)type];
    if (kind == Kind::Unknown) {
        const std::unique_ptr<CMapObject> sample(m_pLayer->CreateMapObject(type));
        const CMapObject* made = sample.get();
        if (made && IsPlainObjectOfKind(*made, MAP_OBJECT_POLYGON))
            kind = Kind::Polygon;
        else if (made && IsPlainObjectOfKind(*made, MAP_OBJECT_POLYLINE))
            kind = Kind::Polyline;
        else
            kind = Kind::Other;
    }
    return kind;
}

bool CLayerRowPainter::ReadRow(const CSQLiteStatement& row, long long id, VertexLayout layout, CDrawnRow& out)
{
    // An id of -1 is no stored row.
    if (id == -1)
        return false;
    out.type = row.ColumnInt(COL_TYPE);
    out.ownStyle = row.ColumnType(COL_OWN_STYLE) != SQLITE_NULL;
    // An object in its own style draws with its whole record, read into a new
    // style as the object reads it; a short or missing record makes its style
    // something else.
    out.style = nullptr;
    if (out.ownStyle) {
        const BYTE* record = static_cast<const BYTE*>(row.ColumnBlob(COL_OWN_STYLE));
        if (record && row.ColumnBytes(COL_OWN_STYLE) >= CMapStyle::kRecordSize)
            out.style = record;
    }
    const void* bounds = row.ColumnBlob(COL_BOUNDARY);
    out.hasBoundary = bounds && out.boundary.ReadRecord(bounds, row.ColumnBytes(COL_BOUNDARY));
    out.kept = nullptr;
    out.vertices = static_cast<const BYTE*>(row.ColumnBlob(COL_GEODATA));
    out.count = out.vertices ? row.ColumnBytes(COL_GEODATA) / VertexRecordSize(layout) : 0;
    return true;
}

bool CLayerRowPainter::Takes(const CDrawnRow& row)
{
    const Kind kind = KindOf(row.type);
    if (kind == Kind::Other)
        return false;
    // A short or missing own record, or the layer's override, makes the style something else.
    if (row.ownStyle && (!row.style || m_pLayer->GetOverride()))
        return false;
    const CDoubleRect& boundary = row.boundary;
    if (!row.hasBoundary || boundary.IsNull())
        return false;
    if (!WellInsideDeviceRange(boundary)
        && boundary.ToDeviceFloatRect(m_dOriginX, m_dOriginY, m_dZoom, m_nHeight).ExceedsLimit(kDeviceExtentLimit))
        return false;
    return row.vertices != nullptr;
}

bool CLayerRowPainter::Draw(const CDrawnRow& row)
{
    if (!Takes(row))
        return false;
    DrawTaken(row);
    return true;
}

void CLayerRowPainter::DrawTaken(const CDrawnRow& row)
{
    const bool closed = KindOf(row.type) == Kind::Polygon;
    if (!row.ownStyle) {
        m_OwnTools.reset();
    } else {
        Flush();
        if (!m_OwnTools || m_bOwnClosed != closed
            || std::memcmp(m_OwnRecord.data(), row.style, CMapStyle::kRecordSize) != 0) {
            m_OwnTools.reset();
            CMapStyle style;
            style.ReadRecord(row.style, CMapStyle::kRecordSize);
            m_OwnTools.emplace(m_pDC, &style, closed);
            std::memcpy(m_OwnRecord.data(), row.style, CMapStyle::kRecordSize);
            m_bOwnClosed = closed;
        }
    }
    if (row.count < 1)
        return;
    const VertexLayout layout = m_pLayer->GetVertexLayout();
    // A kept row's points are made straight into its entry, which has room
    // for as many points as the row has vertices; entries never move.
    Queued queued{nullptr, 0, 0, closed};
    CKeptPoints* kept = m_nKeptView != 0 ? row.kept : nullptr;
    if (kept) {
        if (kept->view != m_nKeptView) {
            kept->count = ThinStoredVertices(row.vertices, row.count, layout, m_dOriginX, m_dOriginY, m_dZoom,
                                             m_nHeight, kept->Points());
            kept->view = m_nKeptView;
        }
        queued.kept = kept->Points();
        queued.count = kept->count;
    } else {
        queued.start = m_Points.size();
        queued.count =
            AppendThinnedStored(m_Points, row.vertices, row.count, layout, m_dOriginX, m_dOriginY, m_dZoom, m_nHeight);
    }
    if (row.ownStyle) {
        DrawQueued(queued);
        m_Points.clear();
        return;
    }
    m_Queue.push_back(queued);
    if (m_Queue.size() >= kBatchRows)
        Flush();
}

void CLayerRowPainter::DrawQueued(const Queued& q)
{
    DrawDevicePoints(m_pDC, q.kept ? q.kept : m_Points.data() + q.start, q.count, q.closed);
}

void CLayerRowPainter::Flush()
{
    for (const Queued& q : m_Queue)
        DrawQueued(q);
    m_Queue.clear();
    m_Points.clear();
}

void CLayerRowPainter::Release()
{
    Flush();
    m_OwnTools.reset();
}
