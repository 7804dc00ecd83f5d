// An object's row of its layer file: filling the object from a row of the
// layer's queries, writing back only the columns whose modified flag is set,
// and reading the attribute values alone. The columns that differ by kind
// (mapeProperty, mapeGeoData) are read and written through the kind's own
// virtual functions: nothing here knows the kinds.
#include "model/layers/MapObject.h"

#include "core/SQLiteDatabase.h"
#include "core/SQLiteException.h"
#include "core/SQLiteStatement.h"
#include "model/layers/MapLayer.h"

#include <sqlite3.h>

#include <climits>
#include <vector>

namespace {
// Row of "select * from _MapGeoData" (joined with _MapMetaData from column 9).
enum GeoDataColumn {
    COL_ID = 0,
    COL_LABEL_PROP = 1,
    COL_LABEL_TEXT = 2,
    COL_PROPERTY = 3,
    COL_BOUNDARY = 4,
    COL_ATTRIBUTE = 7,
    COL_SEL_HANDLE = 8,
    COL_FIRST_VALUE = 10,
};
}

namespace {
// The column as the object reads it: a NULL is no data; the size of a NULL
// is not asked for, as every column read costs.
const void* ReadBlob(const CSQLiteStatement& stmt, int column, int& size)
{
    const void* data = stmt.ColumnBlob(column);
    size = data ? stmt.ColumnBytes(column) : 0;
    return data;
}

// A stored handle as the handles an object can have (0 and up): anything
// else, a value beyond 32 bits included, is no handle. Read in 32 bits,
// 2^31 would come back as -2^31, which no handle arithmetic expects.
int StoredHandle(long long stored)
{
    return stored >= 0 && stored <= INT_MAX ? (int)stored : -1;
}
}

void CMapObject::ReadOwnColumns(const CSQLiteStatement& stmt, RowColumns& row)
{
    // Each column asked of the statement once, its size read from its value.
    const CSQLiteValue property = stmt.ColumnValue(COL_PROPERTY);
    row.property = property.Blob();
    row.propertySize = row.property ? property.Bytes() : 0;
    row.labelText = stmt.ColumnValue(COL_LABEL_TEXT).TextView();
    row.attribute = stmt.ColumnInt(COL_ATTRIBUTE);
    row.selHandle = StoredHandle(stmt.ColumnInt64(COL_SEL_HANDLE));
}

void CMapObject::LoadFromRow(CSQLiteStatement* stmt)
{
    RowColumns row;
    row.id = stmt->ColumnInt(COL_ID);
    row.boundary = ReadBlob(*stmt, COL_BOUNDARY, row.boundarySize);
    row.labelRecord = ReadBlob(*stmt, COL_LABEL_PROP, row.labelSize);
    ReadOwnColumns(*stmt, row);
    LoadColumns(row);

    // Indexes beyond the object's values are ignored, so a query that returns
    // the columns twice is harmless.
    const int columns = stmt->ColumnCount();
    for (int i = COL_FIRST_VALUE; i < columns; ++i)
        SetStoredAttributeColumn(i - COL_FIRST_VALUE, *stmt, i);
    m_dwFlags &= ~kAttributesModified;
}

void CMapObject::LoadFromStoredRow(const RowColumns& row)
{
    LoadColumns(row);
}

void CMapObject::LoadColumns(const RowColumns& row)
{
    m_nMapeID = row.id;
    ReadPropertyColumn(row.property, row.propertySize);

    CDoubleRect boundary;
    if (boundary.ReadRecord(row.boundary, row.boundarySize))
        SetBoundary(boundary);

    m_dwFlags = (DWORD)row.attribute & kUseLayerStyle;
    SetActiveHandle(row.selHandle);

    // The base label point (the boundary's centre), not a subclass's.
    m_Label.ReadRecord(row.labelRecord, row.labelSize, CMapObject::GetLabelPoint(), GetStoredLayout());
    // Most rows have no label text: an unchanged text builds no string.
    const CString& current = m_Label.GetTextRef();
    if (row.labelText != std::string_view(current.GetString(), (size_t)current.GetLength()))
        m_Label.SetText(CString(row.labelText));
    m_Label.SetMapeID(m_nMapeID);
    m_Label.SetDatabase(m_pLayer ? m_pLayer->GetDatabase() : nullptr);
}

void CMapObject::ReadPropertyColumn(const void* data, int size)
{
    // Drawn with its own style, the object takes the record straight into it:
    // the style then holds the record's groups and is not modified, which is
    // what taking it through SetStyle comes to.
    if (data && size >= CMapStyle::kRecordSize && GetStyle() == &m_Style) {
        m_Style.ReadRecord(data, size);
        m_Style.SetModified(false);
        return;
    }
    bool read = false;
    if (data && size >= CMapStyle::kRecordSize) {
        SetStyle(CMapStyle(data, size));
        read = true;
    } else if (!data && m_pLayer) {
        // Compared where it lies: an object built for the layer mostly holds
        // its style already, and SetStyle would copy it only to compare.
        const CMapStyle& layerStyle = *m_pLayer->GetStyle();
        if (!m_Style.IsEqual(layerStyle))
            SetStyle(layerStyle);
        read = true;
    }
    // A short record is not a style: the own style stays as it was.
    if (read)
        GetStyle()->SetModified(false);
}

bool CMapObject::WritePropertyColumn(std::vector<BYTE>& record) const
{
    if (UsesLayerStyle())
        return false;
    record.resize(CMapStyle::kRecordSize);
    GetStyle()->WriteRecord(record.data());
    return true;
}

std::vector<BYTE> CMapObject::GetPropertyColumn() const
{
    std::vector<BYTE> record;
    if (!WritePropertyColumn(record))
        record.clear();
    return record;
}

void CMapObject::BindGeometryColumn(CSQLiteStatement&, int) const {}

void CMapObject::CheckStorable()
{
    if (m_pLayer && m_nMapeID >= 0)
        m_pLayer->CheckStorableBoundary(*this);
}

void CMapObject::SaveChanges()
{
    // Objects outside layers (clipboard and overlay copies) have no row.
    CSQLiteDatabase* db = m_pLayer ? m_pLayer->GetDatabase() : nullptr;
    if (!db)
        return;
    CheckStorable();
    CString sql;

    CMapStyle* style = GetStyle();
    if (style->IsModified()) {
        sql.Format("update _MapGeoData set mapeProperty=? where mapeID = %d;", m_nMapeID);
        CSQLiteStatement stmt;
        db->Prepare(sql, stmt);
        const std::vector<BYTE> record = GetPropertyColumn();
        if (!record.empty())
            stmt.BindBlob(0, record.data(), (int)record.size(), SQLITE_TRANSIENT);
        stmt.Execute();
        style->SetModified(false);
    }

    if (IsBoundaryModified()) {
        sql.Format("Select mapeBoundary from _MapGeoData where mapeID = %d;", m_nMapeID);
        CSQLiteStatement query;
        db->Prepare(sql, query);
        if (query.Step() == SQLITE_ROW) {
            CDoubleRect stored;
            if (stored.ReadRecord(query.ColumnBlob(0), query.ColumnBytes(0))) {
                m_rcPrevBoundary = stored;
                // A kind that recomputes its boundary here (from vertices that
                // disagreed with the stored one) takes its index entry along.
                const BOOL stale = IsIndexStale();
                SetIndexStale(TRUE);
                UpdateLayerBounds();
                SetIndexStale(stale && IsIndexStale());
            }
        }
        query.Finalize();

        sql.Format("update _MapGeoData set mapeBoundary=? where mapeID = %d;", m_nMapeID);
        CSQLiteStatement stmt;
        db->Prepare(sql, stmt);
        const CDoubleRect::Record record = GetBoundary().ToRecord();
        stmt.BindBlob(0, record.data(), CDoubleRect::kRecordSize, SQLITE_TRANSIENT);
        stmt.Execute();
        m_dwFlags &= ~kBoundaryModified;
        m_pLayer->SetFlags(m_pLayer->GetFlags() | CMapLayer::kIndexOutOfDate);
    }

    if (IsAttributesModified() && !m_Attributes.IsEmpty()) {
        std::vector<CMapFieldValue> values;
        values.reserve((size_t)m_Attributes.GetCount());
        for (POSITION pos = m_Attributes.GetHeadPosition(); pos;)
            values.push_back(m_Attributes.GetNext(pos));
        // The values stay marked modified when the write throws, so nothing is lost silently.
        m_pLayer->UpdateAttributeValues(m_nMapeID, values);
        for (POSITION pos = m_Attributes.GetHeadPosition(); pos;)
            m_Attributes.GetNext(pos).MarkWritten();
        m_dwFlags &= ~kAttributesModified;
    }

    if (m_nAttributeDirty) {
        // Not part of what a kept object is checked against.
        m_pLayer->ForgetKeptObject(m_nMapeID);
        sql.Format("update _MapGeoData set mapeAttribute=%u where mapeID = %d;",
                   UsesLayerStyle() ? kUseLayerStyle : 0u, m_nMapeID);
        db->Execute(sql);
    }
}

void CMapObject::SaveGeometryColumn(const std::function<void(CSQLiteStatement&)>& bind)
{
    CSQLiteDatabase* db = m_pLayer ? m_pLayer->GetDatabase() : nullptr;
    if (!db || !IsGeometryModified())
        return;
    CheckStorable();
    m_pLayer->ForgetKeptObject(m_nMapeID);
    CString sql;
    sql.Format("update _MapGeoData set mapeGeoData=? where mapeID = %d;", m_nMapeID);
    CSQLiteStatement stmt;
    db->Prepare(sql, stmt);
    bind(stmt);
    stmt.Execute();
    m_dwFlags &= ~kGeometryModified;
}

void CMapObject::LoadAttributes()
{
    CSQLiteDatabase* db = m_pLayer ? m_pLayer->GetDatabase() : nullptr;
    if (!db)
        return;
    CString sql;
    sql.Format("Select * from _MapMetaData where mapeID=%d", m_nMapeID);
    CSQLiteStatement stmt;
    db->Prepare(sql, stmt);
    if (stmt.IsEmpty())
        return;
    // Without a row the columns read as empty texts, which the field types
    // turn into their empty values.
    const bool row = stmt.Step() == SQLITE_ROW;
    const int columns = stmt.ColumnCount();
    for (int i = 1; i < columns; ++i)
        if (row)
            SetStoredAttributeColumn(i - 1, stmt, i);
        else
            SetStoredAttributeText(i - 1, CString());
    // Marked modified; a following save writes only the values given since.
    if (columns > 1)
        m_dwFlags |= kAttributesModified;
    stmt.Finalize();
}
