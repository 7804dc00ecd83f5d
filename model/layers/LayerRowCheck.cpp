// The check of every indexed row and node of a layer file as the layer opens: a row
// whose geometry or boundary its kind cannot hold is left out of the layer
// (never indexed, drawn, hit or counted) and named to the user once, while
// the rest of the layer loads. The row itself stays in the file untouched:
// nothing the user stored is deleted because it could not be read.
#include "model/layers/MapLayer.h"

#include "core/SQLiteDatabase.h"
#include "core/SQLiteException.h"
#include "core/SQLiteStatement.h"
#include "model/geometry/StoredGeometry.h"
#include "platform/base/MessageBox.h"

#include <sqlite3.h>

#include <climits>

namespace {
// The refused rows named one by one in the message; the rest are counted.
constexpr size_t kNamedRows = 10;
}

const char* CMapLayer::FindStoredRowFault(long long id, int type, const void* boundary, int boundarySize,
                                          const void* geometry, int geometrySize, VertexLayout layout)
{
    if (id < INT_MIN || id > INT_MAX)
        return "the id is outside the range of object ids";
    // A node's boundary is its position, which its geometry holds: it is
    // checked as a node, and never indexed.
    if (type != MAP_OBJECT_NODE)
        if (const char* fault = FindStoredBoundaryFault(boundary, boundarySize))
            return fault;
    return FindStoredGeometryFault(type, geometry, geometrySize, layout);
}

void CMapLayer::ReportDamagedRows(const std::vector<std::pair<long long, CString>>& refused) const
{
    if (!refused.empty())
        AfxMessageBox(DamagedRowsMessage(refused), MB_OK | MB_ICONEXCLAMATION, 0);
}

CString CMapLayer::DamagedRowsMessage(const std::vector<std::pair<long long, CString>>& refused) const
{
    CString text;
    text.Format("The layer %s holds %d damaged object%s that %s not loaded:", m_strName.GetString(),
                (int)refused.size(), refused.size() == 1 ? "" : "s", refused.size() == 1 ? "was" : "were");
    for (size_t i = 0; i < refused.size() && i < kNamedRows; ++i) {
        CString line;
        line.Format("\nid %lld: %s", refused[i].first, refused[i].second.GetString());
        text += line;
    }
    if (refused.size() > kNamedRows) {
        CString more;
        more.Format("\nand %d more.", (int)(refused.size() - kNamedRows));
        text += more;
    }
    text += "\nThe rows stay in the file unchanged.";
    return text;
}

void CMapLayer::RefuseDamagedRow(int id) const
{
    CString fault("its geometry no longer matches the object as it was read");
    if (m_pDatabase) {
        CSQLiteStatement stmt;
        m_pDatabase->Prepare("select mapeObjectType, mapeBoundary, mapeGeoData from _MapGeoData where mapeID=?;", stmt);
        if (!stmt.IsEmpty()) {
            stmt.BindInt64(0, id);
            if (stmt.Step() == SQLITE_ROW) {
                const void* boundary = stmt.ColumnBlob(1);
                const void* geometry = stmt.ColumnBlob(2);
                const char* found = stmt.ColumnInt(0) == MAP_OBJECT_NODE
                                         ? nullptr
                                         : FindStoredBoundaryFault(boundary, boundary ? stmt.ColumnBytes(1) : 0);
                if (!found)
                    found = FindStoredGeometryFault(stmt.ColumnInt(0), geometry, geometry ? stmt.ColumnBytes(2) : 0,
                                                    m_VertexLayout);
                if (found)
                    fault = found;
            } else {
                fault = "its row is missing";
            }
        }
    }
    throw CSQLiteException(DamagedRowsMessage({{id, fault}}));
}
