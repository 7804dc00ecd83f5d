// A layer whose rows a database table keeps (model/store/PgTableStore.h). The
// layer works on its working file as on any layer file: the store filled it
// and follows its changes, which a save writes to the table. Here the layer
// takes the store over, gets its new ids from the server, and follows rows
// read again from the table.
#include "model/layers/MapLayer.h"

#include "core/SQLiteDatabase.h"
#include "core/SQLiteException.h"
#include "core/SQLiteStatement.h"
#include "model/layers/MapModel.h"
#include "model/layers/MapObject.h"
#include "model/layers/NodeHitIndex.h"
#include "model/store/PgTableStore.h"

#include <sqlite3.h>

#include <climits>
#include <filesystem>
#include <system_error>

void CMapLayer::AttachTableStore(std::unique_ptr<CPgTableStore> store, const CString& workingFolder)
{
    m_pTableStore = std::move(store);
    m_strWorkingFolder = workingFolder;
    if (!m_pTableStore)
        return;
    // The types and widths the table keeps, which the working file's
    // values alone do not tell (a BOOL or a SHORT reads as text or INTEGER).
    const std::vector<TableField>& fields = m_pTableStore->GetSettings().fields;
    if (fields.size() == m_Fields.size()) {
        for (size_t i = 0; i < fields.size(); ++i)
            m_Fields[i] = CMapField(fields[i].name, fields[i].type, fields[i].width);
        // The nodes' and texts' values take the types too.
        ClearPointObjects();
        LoadPointObjects();
    }
    m_TableFields.reset();
    if (m_pTableStore->IsReadOnly())
        m_bReadOnly = true;
    else if (m_pDatabase)
        m_pTableStore->Track(*m_pDatabase);
    // The working file is filled anew from the table whenever the layer
    // opens, never reopened after a crash: its commits need not wait for the disk.
    if (m_pDatabase)
        m_pDatabase->Execute("PRAGMA synchronous=OFF;");
}

void CMapLayer::DropWorkingFolder()
{
    if (m_strWorkingFolder.IsEmpty())
        return;
    m_pTableStore.reset();
    std::error_code error;
    std::filesystem::remove_all(m_strWorkingFolder.GetString(), error);
    m_strWorkingFolder.Empty();
}

int CMapLayer::NextTableID()
{
    try {
        const long long id = m_pTableStore->TakeNewId();
        if (id <= 0 || id > INT_MAX)
            throw CSQLiteException("The table " + m_pTableStore->GetTable() +
                                   " gave an id beyond the ids of a layer: no object can be added to it.");
        m_nMaxID = std::max(m_nMaxID, id);
        return (int)id;
    } catch (const CPgError& e) {
        throw CSQLiteException("No new object can be added to the layer " + m_strName +
                               " while the database server cannot be reached: " + e.GetMessage());
    }
}

void CMapLayer::ReadTableRowsAgain(const std::vector<long long>& ids)
{
    if (!m_pTableStore || !m_pDatabase || ids.empty())
        return;
    // Out of the index and the node and text list as the rows stand now.
    for (long long id : ids) {
        m_Kept.Forget((int)id);
        bool listed = false;
        for (POSITION pos = m_PointObjects.GetHeadPosition(); pos;) {
            const POSITION at = pos;
            CMapObject* object = m_PointObjects.GetNext(pos);
            if (object->GetMapeID() == id) {
                ForgetSelected(object);
                m_PointObjects.RemoveAt(at);
                delete object;
                listed = true;
                break;
            }
        }
        if (listed)
            continue;
        CSQLiteStatement row;
        m_pDatabase->Prepare("select mapeBoundary from _MapGeoData where mapeID=?;", row);
        row.BindInt64(0, id);
        CDoubleRect boundary;
        if (!row.IsEmpty() && row.Step() == SQLITE_ROW && boundary.ReadRecord(row.ColumnBlob(0), row.ColumnBytes(0)))
            IndexRemove((int)id, boundary, true);
    }
    FinalizeStatements();
    m_pTableStore->ReadRowsAgain(*m_pDatabase, ids);
    // And back in as the table holds them.
    for (long long id : ids) {
        CSQLiteStatement row;
        m_pDatabase->Prepare("select mapeObjectType, mapeBoundary from _MapGeoData where mapeID=?;", row);
        row.BindInt64(0, id);
        if (row.IsEmpty() || row.Step() != SQLITE_ROW)
            continue;
        const int type = row.ColumnInt(0);
        CDoubleRect boundary;
        const bool bounded = boundary.ReadRecord(row.ColumnBlob(1), row.ColumnBytes(1));
        row.Finalize();
        if (IsPointObjectType(type)) {
            if (CMapObject* object = ReadObject((int)id, FALSE, TRUE))
                m_PointObjects.AddTail(object);
        } else if (bounded) {
            IndexInsert((int)id, boundary);
        }
    }
    NoteNodeHitChange();
    m_DrawnRows.Clear();
    RecalcBounds();
    if (m_pMap)
        m_pMap->RecalcExtent();
}
