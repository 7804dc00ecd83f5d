// A file's rows as its writer saw them, taken by the opening in place of the
// pass that reads and checks every row: a database layer's working file is
// written row by row from the server's rows, and reading it all again right
// after took a third of opening the layer. The checks are the opening pass's
// own, row for row, so that the layer holds, refuses and names exactly what
// that pass would.
#include "model/layers/MapLayer.h"
#include "model/layers/MapObject.h"

#include <algorithm>
#include <numeric>

namespace {
long long RecordLength(const CMapLayer::CRowsSeen::Value& value)
{
    return value.blob ? (long long)value.bytes : -1LL;
}

void Unite(std::optional<CDoubleRect>& bounds, const CDoubleRect& rect)
{
    if (bounds)
        bounds->Union(rect);
    else
        bounds = rect;
}
}

CMapLayer::CRowsSeen::CRowsSeen(VertexLayout layout, long long expected, bool reopened)
    : m_Layout(layout)
{
    // As the opening pass makes room: a million entries would otherwise be
    // copied as the lists grow; a wrong guess costs at most this.
    constexpr long long kReservedRows = 1 << 22;
    const size_t reserved = (size_t)std::clamp(expected, 0LL, kReservedRows);
    m_Rows.entries.reserve(reserved);
    m_Rows.forNextOpening = reopened;
    m_Drawn.SetVertexLayout(layout);
    m_Drawn.Validate(0, 0);   // the state is the opening's to give (TakeState)
    if (reopened)
        m_Rows.recordEdges.reserve(reserved);
}

void CMapLayer::CRowsSeen::Take(long long id, int type, long long attribute, const Value& label,
                                const Value& property, const Value& boundary, const Value& geometry)
{
    WeighStoredRow(m_Evidence, m_Layout, id, type, RecordLength(geometry), RecordLength(label),
                   type == MAP_OBJECT_TEXT ? RecordLength(property) : -1);
    // Texts are loaded unchecked, as the pass loads them.
    if (type == MAP_OBJECT_TEXT) {
        m_PointIds.push_back(id);
        return;
    }
    const int boundarySize = boundary.data ? boundary.bytes : 0;
    const int geometrySize = geometry.data ? geometry.bytes : 0;
    if (const char* fault =
            FindStoredRowFault(id, type, boundary.data, boundarySize, geometry.data, geometrySize, m_Layout)) {
        m_Rows.refused.emplace_back(id, CString(fault));
        return;
    }
    if (type == MAP_OBJECT_NODE) {
        m_PointIds.push_back(id);
        return;
    }
    CDoubleRect rect;
    rect.ReadRecord(boundary.data, boundarySize);
    ++m_Rows.soundCount;
    Unite(m_Rows.soundBounds, rect);
    CRTree::Branch branch;
    if (!MakeIndexBranch((int)id, rect, branch))
        return;
    m_Rows.entries.push_back(branch);
    if (m_Rows.forNextOpening)
        m_Rows.recordEdges.push_back({rect.left, rect.top, rect.right, rect.bottom});
    if (type != MAP_OBJECT_POLYGON && type != MAP_OBJECT_POLYLINE)
        return;
    // The row as the drawing's walk reads it (CLayerRowPainter::ReadRow):
    // the style record only with a row in its own style, an empty one where
    // it is NULL, and the vertices where the value holds any.
    CDrawnRow row;
    row.type = type;
    row.ownStyle = (attribute & CMapObject::kUseLayerStyle) == 0;
    if (row.ownStyle && property.data && property.bytes >= CMapStyle::kRecordSize)
        row.style = static_cast<const BYTE*>(property.data);
    row.hasBoundary = boundary.data && row.boundary.ReadRecord(boundary.data, boundary.bytes);
    row.vertices = static_cast<const BYTE*>(geometry.data);
    row.count = geometry.data ? geometry.bytes / VertexRecordSize(m_Layout) : 0;
    m_Drawn.Offer((int)id, row);
}

void CMapLayer::CRowsSeen::PutInIdOrder()
{
    // A table hands its rows over as it keeps them: in id order until rows
    // were changed, which the server keeps elsewhere.
    std::vector<CRTree::Branch>& entries = m_Rows.entries;
    const auto byId = [](const CRTree::Branch& a, const CRTree::Branch& b) { return a.id < b.id; };
    if (!std::is_sorted(entries.begin(), entries.end(), byId)) {
        std::vector<size_t> order(entries.size());
        std::iota(order.begin(), order.end(), (size_t)0);
        std::sort(order.begin(), order.end(), [&entries](size_t a, size_t b) { return entries[a].id < entries[b].id; });
        std::vector<CRTree::Branch> sorted;
        sorted.reserve(entries.size());
        for (const size_t i : order)
            sorted.push_back(entries[i]);
        entries = std::move(sorted);
        // The records' edges go with their entries.
        if (m_Rows.recordEdges.size() == order.size()) {
            std::vector<std::array<double, 4>> edges;
            edges.reserve(order.size());
            for (const size_t i : order)
                edges.push_back(m_Rows.recordEdges[i]);
            m_Rows.recordEdges = std::move(edges);
        }
    }
    if (!std::is_sorted(m_PointIds.begin(), m_PointIds.end()))
        std::sort(m_PointIds.begin(), m_PointIds.end());
    std::stable_sort(m_Rows.refused.begin(), m_Rows.refused.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}
