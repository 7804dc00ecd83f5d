// A file's rows as its writer saw them, taken by the opening in place of the
// pass that reads and checks every row: a database layer's working file is
// written row by row from the server's rows, and reading it all again right
// after took a third of opening the layer. The checks are the opening pass's
// own, row for row, so that the layer holds, refuses and names exactly what
// that pass would.
#include "model/layers/MapLayer.h"

#include "core/SQLiteDatabase.h"
#include "core/SQLiteStatement.h"
#include "model/layers/MapObject.h"
#include "model/layers/ValueRowScan.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>

namespace {
long long RecordLength(const CMapLayer::CRowsSeen::Value& value)
{
    return value.blob ? (long long)value.bytes : -1LL;
}

bool IsFiniteRect(const CDoubleRect& rect)
{
    return std::isfinite(rect.left) && std::isfinite(rect.top) && std::isfinite(rect.right) &&
           std::isfinite(rect.bottom);
}

void Unite(std::optional<CDoubleRect>& bounds, const CDoubleRect& rect)
{
    if (bounds)
        bounds->Union(rect);
    else
        bounds = rect;
}
}

CMapLayer::CRowsSeen::CRowsSeen(VertexLayout layout, long long expected) : m_Layout(layout)
{
    // As the opening pass makes room: a million entries would otherwise be
    // copied as the lists grow; a wrong guess costs at most this.
    constexpr long long kReservedRows = 1 << 22;
    const size_t reserved = (size_t)std::clamp(expected, 0LL, kReservedRows);
    m_Rows.entries.reserve(reserved);
    m_Rows.recordEdges.reserve(reserved);
}

void CMapLayer::CRowsSeen::Take(long long id, int type, const Value& label, const Value& property,
                                const Value& boundary, const Value& geometry)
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
    m_Rows.recordEdges.push_back({rect.left, rect.top, rect.right, rect.bottom});
}

CMapLayer::StoredRows CMapLayer::TakeSeenRows(CRowsSeen& seen, StoredLayoutEvidence& evidence)
{
    StoredRows rows = std::move(seen.m_Rows);
    evidence = seen.m_Evidence;
    std::vector<long long> points = std::move(seen.m_PointIds);
    if (!m_pDatabase)
        return rows;
    NotePointsDataVersion();
    if (points.empty())
        return rows;
    // The nodes and texts, in id order: looked up one by one where they are
    // few among the rows, else read in one walk of each table beside the ids.
    const bool few = points.size() * 8 < rows.soundCount + rows.refused.size() + points.size();
    CSQLiteStatement stmt;
    CValueRowScan values;
    if (few) {
        m_pDatabase->Prepare("select * from _MapGeoData where mapeID=?;", stmt);
    } else {
        CString sql;
        sql.Format("select * from _MapGeoData where mapeObjectType in(%d,%d) order by mapeID;", MAP_OBJECT_NODE,
                   MAP_OBJECT_TEXT);
        m_pDatabase->Prepare(sql, stmt);
        OpenValueScan(values);
    }
    if (stmt.IsEmpty())
        return rows;
    const size_t before = (size_t)m_PointObjects.GetCount();
    auto next = points.begin();
    const auto load = [&] {
        LoadPointRow(stmt, values);
        if ((size_t)m_PointObjects.GetCount() == before + rows.pointCount)
            return;
        ++rows.pointCount;
        const CDoubleRect rect = m_PointObjects.GetTail()->GetBoundary();
        rows.pointBoundsFinite = rows.pointBoundsFinite && IsFiniteRect(rect);
        Unite(rows.pointBounds, rect);
    };
    if (few) {
        // One read transaction for all the lookups, not one each: taking
        // and giving back the file's lock costs more than a lookup.
        const bool own = sqlite3_get_autocommit(m_pDatabase->GetHandle()) != 0 &&
                         m_pDatabase->Execute("BEGIN TRANSACTION;") == SQLITE_DONE;
        for (const long long id : points) {
            stmt.Reset();
            stmt.BindInt64(0, id);
            if (stmt.Step() == SQLITE_ROW)
                load();
        }
        stmt.Finalize();
        values.Finalize();
        if (own)
            m_pDatabase->Execute("COMMIT TRANSACTION;");
        return rows;
    }
    // The walk meets the refused nodes too: only the ids taken are loaded.
    while (next != points.end() && stmt.Step() == SQLITE_ROW) {
        const long long id = stmt.ColumnInt64(0);   // mapeID
        while (next != points.end() && *next < id)
            ++next;
        if (next != points.end() && *next == id)
            load();
    }
    return rows;
}
