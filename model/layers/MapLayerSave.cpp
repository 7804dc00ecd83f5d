// Saving a layer's own file: its properties row (the map's view, style, units
// and projection with the layer's bounds), its index row (empty or not), and
// the commit of the transaction the layer's writes run in, after which the
// next transaction begins. The transaction holds the file's writer lock from
// its start, so that a second map cannot take the file from under this one.
// A save writes what changed: compacting rewrites the whole file, so it is
// done only once deletions have left a quarter of the file free.
#include "model/layers/MapLayer.h"

#include "model/layers/MapModel.h"
#include "core/SQLiteDatabase.h"
#include "core/SQLiteException.h"
#include "core/SQLiteStatement.h"
#include "model/layers/MapObject.h"
#include "model/store/LayerStore.h"

#include <sqlite3.h>

#include <memory>
#include <unordered_set>
#include <vector>

void CMapLayer::WritePropertyRows()
{
    CSQLiteDatabase* db = m_pDatabase.get();
    // A read-only layer's file is its holder's to write.
    if (!db || m_bReadOnly)
        return;
    // The index, empty or not: a stale one would bring deleted ids back. Its
    // entries, and the bounds gathered from them, are the stored boundaries
    // to the last digit, not the floats the index holds around them.
    const std::vector<LayerIndexEntry> entries = ExactIndexEntries();
    if (GetObjectCount() > 0)
        RecalcBoundsFrom(entries);
    // The layer's own bounds, not the map's extent: the opener gives them back
    // to the layer, and the map gathers its extent from its layers.
    if (m_pMap)
        m_pMap->UpdateMapPropertyRow(db, CMapModel::ProjectionFormat::Unsigned, m_rcBounds);

    std::vector<BYTE> records(entries.size() * LayerIndexEntry::kRecordSize);
    for (size_t i = 0; i < entries.size(); ++i)
        entries[i].WriteRecord(records.data() + i * LayerIndexEntry::kRecordSize);
    const bool hasRow2 = db->QueryInt("select count(*) from _MapProperty where ROWID=2;") == 1;
    CSQLiteStatement stmt;
    db->Prepare(hasRow2 ? "update _MapProperty set SelProperty=? where ROWID=2;"
                        : "insert into _MapProperty values(0, 0, 0, 0, ?, NULL, NULL, 0);",
                stmt);
    if (!records.empty())
        stmt.BindBlob(0, records.data(), (int)records.size(), SQLITE_TRANSIENT);
    db->ExecuteChecked(stmt);
    m_dwFlags &= ~kIndexOutOfDate;
}

void CMapLayer::SaveProperties()
{
    CSQLiteDatabase* db = m_pDatabase.get();
    if (!db || m_bReadOnly)
        return;
    WritePropertyRows();
    // VACUUM fails while any statement of the file is open.
    FinalizeStatements();
    if (!sqlite3_get_autocommit(db->GetHandle()))
        db->ExecuteChecked("COMMIT TRANSACTION;");
    ContinueAfterCommit();
}

bool CMapLayer::CommitWorkingFile()
{
    CSQLiteDatabase* db = m_pDatabase.get();
    if (!db || m_bReadOnly)
        return false;
    // The values the table gave at the save (its defaults, the columns it
    // computes) are in the file: the nodes held in memory show them too.
    bool given = false;
    if (m_pStore) {
        const std::vector<long long> values = m_pStore->TakeValuesFromTable();
        given = !values.empty();
        const std::unordered_set<long long> ids(values.begin(), values.end());
        for (POSITION pos = m_PointObjects.GetHeadPosition(); pos && !ids.empty();) {
            CMapObject* object = m_PointObjects.GetNext(pos);
            if (ids.count(object->GetMapeID()))
                object->LoadAttributes();
        }
    }
    FinalizeStatements();
    if (!sqlite3_get_autocommit(db->GetHandle()))
        db->ExecuteChecked("COMMIT TRANSACTION;");
    // Its rollbacks need a journal, a crash none (the file is never opened
    // again): kept in memory, the journal costs no file at each commit. The
    // mode changes only between transactions, as here.
    db->Execute("PRAGMA journal_mode=MEMORY;");
    ContinueAfterCommit();
    return given;
}

void CMapLayer::ContinueAfterCommit()
{
    CSQLiteDatabase* db = m_pDatabase.get();
    if (!db || m_bReadOnly)
        return;
    m_bFileNeverSaved = false;
    FinalizeStatements();
    const long long pages = db->QueryInt64("PRAGMA page_count;");
    const long long free = db->QueryInt64("PRAGMA freelist_count;");
    if (free > 0 && free * 4 >= pages)
        db->ExecuteChecked("VACUUM;");
    BeginFileTransaction();
}

bool CMapLayer::BeginFileTransaction()
{
    CSQLiteDatabase* db = m_pDatabase.get();
    // A read-only layer takes no lock between its reads: the holder's
    // commits wait for none of its statements.
    if (!db || m_bReadOnly)
        return false;
    const bool immediate = db->Execute("BEGIN IMMEDIATE TRANSACTION;") == SQLITE_DONE;
    if (!immediate)
        db->ExecuteChecked("BEGIN TRANSACTION;");
    m_nChangesAtBegin = sqlite3_total_changes64(db->GetHandle());
    m_nSchemaAtBegin = db->QueryInt("pragma schema_version;");
    m_pStore->Track(*db);
    return immediate;
}

bool CMapLayer::HasUnsavedChanges() const
{
    if (m_bReadOnly)
        return false;
    if (!m_pStore->KeptBesideWorkspace())
        return m_pDatabase &&
               (m_pStore->HasChanges(*m_pDatabase) || m_pStore->SettingsDiffer(SettingsForStore()));
    if (m_nModified || m_bFileNeverSaved)
        return true;
    CSQLiteDatabase* db = m_pDatabase.get();
    if (!db)
        return false;
    // Every write runs in the open transaction: a row it changed or a table
    // it altered is what a rollback would take back.
    return sqlite3_total_changes64(db->GetHandle()) != m_nChangesAtBegin ||
           db->QueryInt("pragma schema_version;") != m_nSchemaAtBegin;
}

void CMapLayer::SwitchFile(const CString& path)
{
    auto copy = std::make_unique<CSQLiteDatabase>();
    if (copy->OpenExisting(path) != SQLITE_OK)
        throw CSQLiteException("The layer file " + path + " cannot be opened.");
    // The old connection goes before the copy writes anything: closing it
    // rolls its transaction back, and the copy may lie at the very path whose
    // journal that rollback removes.
    CloseDatabase();
    SetDatabase(copy.release());
    SetFilePath(path);
    // The copy is this layer's own file, whoever holds the one it came from.
    m_bReadOnly = false;
    m_strReadOnlyWhy.Empty();
    BeginFileTransaction();
    // A copy of a file of float positions (one this layer only read) is
    // upgraded as an opened one is.
    UpgradeVertexLayout();
}
