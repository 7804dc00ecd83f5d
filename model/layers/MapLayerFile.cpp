// Opening a layer file into its layer: the upgrade of old versions, the
// fields, and the saved or rebuilt index. A path that is not a layer file (a
// workspace, another program's database, anything not a regular file) is
// refused before anything is written to it.
#include "model/layers/MapLayer.h"

#include "core/SQLiteDatabase.h"
#include "core/SQLiteException.h"
#include "core/SQLiteStatement.h"
#include "core/Utilities.h"
#include "model/layers/MapModel.h"
#include "model/layers/MapObject.h"
#include "model/geometry/StoredGeometry.h"
#include "model/layers/OldTableFault.h"
#include "model/layers/StoredLayoutCheck.h"
#include "resources/resource.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <climits>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {
const char* const kGeoColumnNames = "mapeID, mapeLabelProp, mapeLabelText, mapeProperty, mapeBoundary, "
                                    "mapeGeoData, mapeObjectType, mapeAttribute, mapeSelHandle";

// `database` replaced by a connection to `path` that cannot write; SQLite's
// result code (SQLITE_CANTOPEN when the connection throws).
int ReopenReadOnly(std::unique_ptr<CSQLiteDatabase>& database, const CString& path)
{
    database = std::make_unique<CSQLiteDatabase>();
    try {
        return database->OpenExisting(path, true);
    } catch (const CSQLiteException&) {
        return SQLITE_CANTOPEN;
    }
}

int CountTables(CSQLiteDatabase& db, const char* names)
{
    CString sql;
    sql.Format("select count(*) from sqlite_master where type='table' and name in (%s);", names);
    return db.QueryInt(sql);
}

// What a layer file holds at least: _MapProperty with its row 1, and not only
// the layer table of a workspace. A layer kept on its own carries its
// workspace row in a _LayerProperty table beside its objects.
bool HoldsLayerProperties(CSQLiteDatabase& db)
{
    if (CountTables(db, "'_MapProperty'") != 1)
        return false;
    if (CountTables(db, "'_LayerProperty'") != 0
        && db.QueryInt("select count(*) from sqlite_master where type='table' and name not in "
                       "('_MapProperty','_LayerProperty');") == 0)
        return false;
    return db.QueryInt("select count(*) from _MapProperty where ROWID=1;") == 1;
}

// Whether another connection holds the file: a writer's lock taken and given
// back, after the busy timeout.
bool IsHeldElsewhere(CSQLiteDatabase& db)
{
    // Not through the wrapper: a file that is no database answers with an
    // error, which the layer file check after this one reports.
    const int rc = sqlite3_exec(db.GetHandle(), "BEGIN IMMEDIATE TRANSACTION;", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        sqlite3_exec(db.GetHandle(), "ROLLBACK TRANSACTION;", nullptr, nullptr, nullptr);
    return (rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED;
}

// Whether row 2 of _MapProperty, the saved index, is there.
bool HoldsSavedIndex(CSQLiteDatabase& db)
{
    return db.QueryInt("select count(*) from _MapProperty") == 2;
}

// Whether the objects still sit in an old table (NeedsTableUpgrade without a layer).
bool NeedsUpgradeOf(CSQLiteDatabase& db)
{
    return CountTables(db, "'_MapGeoData','_MapMetaData'") != 2;
}

// The field a column of a declared type is read as: the program's own
// declarations (SMALLINT, INT, DOUBLE, VARCHAR(n), BOOL, DATE) as it writes
// them, any other by SQLite's rules of affinity (a type naming INT is whole,
// CHAR, CLOB or TEXT text, BLOB or none any value, REAL, FLOA or DOUB a
// double, any other NUMERIC). `width` of a text type that states one ("(n)"),
// else 0.
int FieldTypeFromDeclared(CString declared, int& width)
{
    declared.MakeUpper();
    declared.Trim();
    width = 0;
    if (declared.Find("SMALLINT") == 0)
        return FIELD_TYPE_SHORT;
    if (declared.Find("BOOL") == 0)
        return FIELD_TYPE_BOOL;
    if (declared == "DATE")
        return FIELD_TYPE_DATE;
    if (declared.Find("INT") >= 0)
        return FIELD_TYPE_INTEGER;
    if (declared.Find("CHAR") >= 0 || declared.Find("CLOB") >= 0 || declared.Find("TEXT") >= 0) {
        const int open = declared.Find('(');
        if (open > 0)
            width = std::max(0, atoi(declared.Mid(open + 1)));
        return FIELD_TYPE_STRING;
    }
    if (declared.IsEmpty() || declared.Find("BLOB") >= 0)
        return FIELD_TYPE_STRING;
    return FIELD_TYPE_DOUBLE;
}

// Whether the file holds a table of that name (in any case, as SQLite compares names).
bool TableExists(CSQLiteDatabase& db, const CString& name)
{
    CSQLiteStatement stmt;
    db.Prepare("select count(*) from sqlite_master where type='table' and name=? collate nocase;", stmt);
    if (stmt.IsEmpty())
        return false;
    stmt.BindText(0, name);
    return stmt.Step() == SQLITE_ROW && stmt.ColumnInt(0) > 0;
}

// The value of a version column that is no version, for the user.
CString StatedVersionText(CSQLiteStatement& stmt, int column)
{
    CString text;
    switch (stmt.ColumnType(column)) {
    case SQLITE_NULL: return "no value (NULL)";
    case SQLITE_INTEGER: text.Format("%lld", stmt.ColumnInt64(column)); return text;
    case SQLITE_FLOAT: text.Format("%.17g", stmt.ColumnDouble(column)); return text;
    case SQLITE_TEXT: return "the text \"" + CString(stmt.ColumnText(column)) + "\"";
    default: return "a BLOB";
    }
}

// Row 2 of _MapProperty: the records of the ids of `entries` with the
// boundaries `edges` (left, top, right, bottom), in this order; NULL where
// there are none. The row goes in as zeros of the records' length and the
// records are written into it a run at a time (an incremental write), in one
// transaction: the file comes out byte for byte as from an insert of the
// records whole, without building them whole (48 MB at a million entries)
// and without SQLite's copy of them into the row, memory an opening would
// touch first, which costs it more than the writing. Records that would fill
// more than half the page cache go through a small one instead: its pages
// are written out before the commit either way, and a cache of their size
// would be more such memory. A write that fails is taken back and the
// opening goes on: the file stays without a saved index, and its next
// opening builds one again.
void WriteIndexRecords(CSQLiteDatabase& db, const std::vector<CRTree::Branch>& entries,
                       const std::vector<std::array<double, 4>>& edges)
{
    CSQLiteStatement stmt;
    if (entries.empty()) {
        db.Prepare("insert into _MapProperty values(0, 0, 0, 0, NULL, NULL, NULL, 0);", stmt);
        stmt.Execute();
        return;
    }
    const long long bytes = (long long)entries.size() * LayerIndexEntry::kRecordSize;
    if (bytes > INT_MAX)
        return;
    // A cache size below zero is in kibibytes, else in pages.
    const long long cacheSize = db.QueryInt64("PRAGMA cache_size;");
    const long long cacheBytes = cacheSize < 0 ? -cacheSize * 1024 : cacheSize * db.QueryInt64("PRAGMA page_size;");
    const bool smallCache = bytes > cacheBytes / 2;
    if (smallCache)
        db.Execute("PRAGMA cache_size=-2000;");
    sqlite3* handle = db.GetHandle();
    bool open = false;
    try {
        open = db.Execute("SAVEPOINT index_records;") == SQLITE_DONE;
        db.Prepare("insert into _MapProperty values(0, 0, 0, 0, zeroblob(?), NULL, NULL, 0);", stmt);
        stmt.BindInt64(0, bytes);
        bool written = open && stmt.Execute() == SQLITE_DONE;
        sqlite3_blob* blob = nullptr;
        written = written && sqlite3_blob_open(handle, "main", "_MapProperty", "SelProperty",
                                               sqlite3_last_insert_rowid(handle), 1, &blob) == SQLITE_OK;
        constexpr size_t kRunRecords = 1024;
        std::vector<BYTE> run(kRunRecords * LayerIndexEntry::kRecordSize);
        for (size_t first = 0; written && first < entries.size(); first += kRunRecords) {
            const size_t records = std::min(kRunRecords, entries.size() - first);
            for (size_t i = 0; i < records; ++i) {
                LayerIndexEntry entry;
                entry.id = entries[first + i].id;
                const std::array<double, 4>& e = edges[first + i];
                entry.rect.left = e[0];
                entry.rect.top = e[1];
                entry.rect.right = e[2];
                entry.rect.bottom = e[3];
                entry.WriteRecord(run.data() + i * LayerIndexEntry::kRecordSize);
            }
            written = sqlite3_blob_write(blob, run.data(), (int)(records * LayerIndexEntry::kRecordSize),
                                         (int)(first * LayerIndexEntry::kRecordSize)) == SQLITE_OK;
        }
        sqlite3_blob_close(blob);
        if (written && db.Execute("RELEASE index_records;") == SQLITE_DONE)
            open = false;
    } catch (const CSQLiteException&) {
        // Taken back below, as a write that failed without throwing.
    }
    if (open) {
        sqlite3_exec(handle, "ROLLBACK TO index_records;", nullptr, nullptr, nullptr);
        sqlite3_exec(handle, "RELEASE index_records;", nullptr, nullptr, nullptr);
    }
    if (smallCache) {
        CString sql;
        sql.Format("PRAGMA cache_size=%lld;", cacheSize);
        db.Execute(sql);
    }
}

// The columns of _MapGeoData (g_MapGeoDataColumns).
constexpr long long kGeoDataColumnCount = 9;
}

// ---------------------------------------------------------------- opening
CMapLayer::OpenResult CMapLayer::OpenFile(const CString& path, CMapModel* map, CString& error)
{
    return OpenFile(path, map, error, nullptr);
}

CMapLayer::OpenResult CMapLayer::OpenFile(const CString& path, CMapModel* map, CString& error, CRowsSeen* seen)
{
    std::error_code fsError;
    const fs::path file(path.GetString());
    if (!fs::exists(file, fsError)) {
        error = "The layer file " + path + " does not exist.";
        return kFailed;
    }
    if (!fs::is_regular_file(file, fsError)) {
        error = path + " is not a layer file: it is not a regular file.";
        return kFailed;
    }
    auto database = std::make_unique<CSQLiteDatabase>();
    int rc = SQLITE_CANTOPEN;
    try {
        rc = database->OpenExisting(path);
    } catch (const CSQLiteException& e) {
        error = "The layer file " + path + " cannot be opened: " + e.GetMessage();
        return kFailed;
    }
    if (rc != SQLITE_OK) {
        error = "The layer file " + path + " cannot be opened: " + sqlite3_errstr(rc);
        return kFailed;
    }
    // A file another map or program has open stays its own: two writers of
    // one file would make each other's saves fail. It is read through a
    // connection that cannot write (a base layer two workspaces share).
    const CString inUse = "The layer file " + path + " is in use by another map or program.";
    bool readOnly = false;
    if (IsHeldElsewhere(*database)) {
        readOnly = true;
        rc = ReopenReadOnly(database, path);
        if (rc != SQLITE_OK) {
            error = inUse;
            return kFailed;
        }
    }
    // A file this process may not write SQLite opens for reading only.
    const bool writeProtected = !readOnly && sqlite3_db_readonly(database->GetHandle(), "main") == 1;
    readOnly = readOnly || writeProtected;
    const CString readOnlyWhy = writeProtected ? kWriteProtected : "is in use by another map or program";
    CSQLiteDatabase* db = database.get();
    try {
        if (!HoldsLayerProperties(*db)) {
            error = path + " is not a layer file.";
            return kFailed;
        }
        // An object table of other columns would be read by the wrong ones
        // and written to with rows it cannot take (an older file has none yet).
        const long long geoColumns = db->QueryInt("select count(*) from pragma_table_info('_MapGeoData');");
        const long long geoNamed = db->QueryInt(
            "select count(*) from pragma_table_info('_MapGeoData') where name collate nocase in ('mapeID', "
            "'mapeLabelProp', 'mapeLabelText', 'mapeProperty', 'mapeBoundary', 'mapeGeoData', 'mapeObjectType', "
            "'mapeAttribute', 'mapeSelHandle');");
        if (geoColumns != 0 && (geoColumns != kGeoDataColumnCount || geoNamed != kGeoDataColumnCount)) {
            error = path + " is not a layer file: its table of objects has other columns than a layer's.";
            return kFailed;
        }
    } catch (const CSQLiteException&) {
        if (!readOnly)
            throw;
        // The holder locked it whole meanwhile (a commit that outlasted the wait).
        error = inUse;
        return kFailed;
    }

    // Row 1: projection first, since a refused file changes nothing.
    CSQLiteStatement stmt;
    db->Prepare("select * from _MapProperty;", stmt);
    if (stmt.IsEmpty() || stmt.Step() != SQLITE_ROW) {
        error = path + " is not a layer file.";
        return kFailed;
    }
    // Read in 32 bits: the code -1, stored as 4294967295, comes back as -1,
    // the code of a file that records no projection.
    const int code = stmt.ColumnType(7) == SQLITE_NULL ? -1 : stmt.ColumnInt(7);
    if (map) {
        if (map->GetProjectionCode() == -1 || map->GetLayerCount() == 0
            || (map->GetLayerCount() == 1 && map->GetFirstLayer() == this)) {
            map->SetProjection(code);
        } else if (code != map->GetProjectionCode() && code != -1) {
            stmt.Finalize();
            MessageBoxFromId(IDS_PROJECTION_MISMATCH);
            return kRefused;
        }
    }
    // A later version may lay its records out in ways this program would
    // misread, and write back damaged; a value that is no version at all
    // says nothing of the layout either.
    const bool versionIsNumber = stmt.ColumnType(3) == SQLITE_INTEGER;
    const long long stated = stmt.ColumnInt64(3);
    if (!versionIsNumber || !IsKnownLayerVersion(stated)) {
        CString text;
        if (versionIsNumber && stated > kVersionCurrent && stated <= INT_MAX)
            text.Format("The layer file %s is of version %lld, which this program does not read (it reads versions "
                        "up to %d): it was written by a newer program.",
                        path.GetString(), stated, kVersionCurrent);
        else
            text.Format("The layer file %s states %s as its version, which is no version this program knows (it "
                        "reads versions %d, %d, %d and %d): it is not opened, as its records could be misread.",
                        path.GetString(), StatedVersionText(stmt, 3).GetString(), kVersionOld, kVersionUpgraded,
                        kLayerVersionFloat, kVersionCurrent);
        error = text;
        return kFailed;
    }
    const int version = (int)stated;
    // An upgrade writes, which only the holder of the file may do.
    if (readOnly && (version == kVersionOld || NeedsUpgradeOf(*db))) {
        error = "The layer file " + path + " " + readOnlyWhy + ".";
        return kFailed;
    }
    // The layer's own bounds, as its save writes them into row 1.
    CDoubleRect stored;
    if (!stored.ReadRecord(stmt.ColumnBlob(5), stmt.ColumnBytes(5)))
        stored.SetEmpty();
    if (map) {
        map->SetXOffset(stmt.ColumnDouble(0));
        map->SetYOffset(stmt.ColumnDouble(1));
        map->SetZoom(stmt.ColumnDouble(2));
        map->SetDatabaseVersion(version);
        CDoubleRect extent;
        if (extent.ReadRecord(stmt.ColumnBlob(5), stmt.ColumnBytes(5)))
            map->SetExtent(extent);
        CMapUnits units = map->GetUnits();
        if (units.ReadRecord(stmt.ColumnBlob(6), stmt.ColumnBytes(6)))
            map->SetUnits(units);
    }
    stmt.Finalize();

    // The version must agree with the records before anything is written: a
    // file whose records of a fixed size are of the other layout is read as
    // its records are laid out, through a connection that cannot write, and
    // never upgraded. Objects still in an old table are weighed there, since
    // only a write moves them; the others in the one pass that checks and
    // loads them.
    const bool oldTable = NeedsUpgradeOf(*db);
    const VertexLayout statedLayout = VertexLayoutOfVersion(version);
    const auto disagreement = [&](const StoredLayoutEvidence& evidence) {
        const bool floats = statedLayout == VertexLayout::Float;
        CString text;
        text.Format("The layer file %s states version %d, whose positions are %s, but its records disagree: %s, "
                    "as only a file of %s positions holds (%lld row%s with such records, %lld of the stated "
                    "layout).",
                    path.GetString(), version, floats ? "floats" : "doubles",
                    evidence.firstDisagreeing.GetString(), floats ? "double" : "float", evidence.withOther,
                    evidence.withOther == 1 ? "" : "s", evidence.agreeing);
        return text;
    };
    if (oldTable) {
        const StoredLayoutEvidence evidence =
            WeighStoredLayout(*db, version == kVersionOld ? GetName() : "_MapData", statedLayout);
        if (evidence.Disagrees()) {
            error = disagreement(evidence) + " It is not opened, and stays as it was.";
            return kFailed;
        }
    }

    // From here the file is this layer's. Bounds the layer was given (by its
    // workspace row) stay for a layer that holds nothing; else those the file
    // stored.
    const CDoubleRect given = m_rcBounds.IsNull() ? stored : m_rcBounds;
    ClearPointObjects();
    m_Index.RemoveAll();
    SetDatabase(database.release());
    m_bReadOnly = readOnly;
    m_strReadOnlyWhy = readOnly ? readOnlyWhy : CString();
    m_bLayoutFromRecords = false;
    SetVertexLayout(statedLayout);

    // An old file is upgraded in the transaction its next save commits, as
    // every write of the layer is: opened and closed unsaved, it stays byte
    // for byte as it was. (A version 200 file is of float positions: the
    // upgrade below marks it of the current version.)
    const bool tablesUpgraded = !m_bReadOnly && NeedsTableUpgrade();
    if (!m_bReadOnly && (version == kVersionOld || tablesUpgraded))
        BeginFileTransaction();
    try {
        if (version == kVersionOld && NeedsTableUpgrade())
            UpgradeTables(GetName());
        else if (NeedsTableUpgrade())
            UpgradeTables("_MapData");
    } catch (const CSQLiteException& e) {
        // Taken back whole: the file is as it was, and no layer reads it.
        SetDatabase(nullptr);
        error = "The layer file " + path + " could not be upgraded and is left as it was: " + e.GetMessage();
        return kFailed;
    }

    ReadFieldsFromFile();

    StoredLayoutEvidence evidence;
    // A saved index gives the entries' rectangles; a rebuilt one is written
    // with the records of its entries.
    const bool rebuild = !HoldsSavedIndex(*db);
    const SoundRowsKept kept = !rebuild     ? SoundRowsKept::kIds
                               : m_bReadOnly ? SoundRowsKept::kEntries
                                             : SoundRowsKept::kEntriesAndRecords;
    // Rows their writer saw and checked on the way into a file it just made
    // are not read again; rows whose weighing found records of the other
    // layout go through the pass, which decides how the file is read.
    const bool takeSeen = seen && !oldTable && kept == SoundRowsKept::kEntriesAndRecords &&
                          seen->m_Layout == statedLayout && !seen->m_Evidence.Disagrees();
    StoredRows rows = takeSeen ? TakeSeenRows(*seen, evidence) : ReadStoredRows(oldTable ? nullptr : &evidence, kept);
    if (evidence.Disagrees()) {
        const VertexLayout recordsLayout = evidence.RecordsLayout(statedLayout);
        error = disagreement(evidence) +
                (recordsLayout != statedLayout
                     ? " Its version is not trusted: it is opened read-only as its records are laid out, cannot be "
                       "edited and is not upgraded."
                     : " Too few of its rows disagree to overrule the version: it is read as its version states, "
                       "the objects of the rows that disagree are left out as damaged, and it is opened read-only, "
                       "cannot be edited and is not upgraded.");
        ClearPointObjects();
        if (!m_bReadOnly) {
            auto readOnlyDatabase = std::make_unique<CSQLiteDatabase>();
            rc = ReopenReadOnly(readOnlyDatabase, path);
            if (rc != SQLITE_OK) {
                SetDatabase(nullptr);
                error = "The layer file " + path + " cannot be opened read-only: " + sqlite3_errstr(rc);
                return kFailed;
            }
            SetDatabase(readOnlyDatabase.release());
            db = m_pDatabase.get();
            m_bReadOnly = true;
        }
        m_strReadOnlyWhy = "states a version its records are not laid out in: it is read as they are, and never written";
        m_bLayoutFromRecords = true;
        SetVertexLayout(recordsLayout);
        // Checked and loaded again in the layout taken, from the connection
        // the layer keeps; rows of the other are refused.
        rows = ReadStoredRows(nullptr, rebuild ? SoundRowsKept::kEntries : SoundRowsKept::kIds);
    }
    ReportDamagedRows(rows.refused);

    ReadIndexFromFile(given, rows, !rebuild);
    if (!m_bReadOnly && sqlite3_get_autocommit(db->GetHandle()))
        BeginFileTransaction();
    // A file of float positions is read as it is and written in doubles: it
    // is upgraded in the transaction its next save commits. One that cannot
    // be stays as it was, opened read-only; one whose tables were moved in
    // that transaction too is not opened, as they went back with it.
    if (!m_bReadOnly && m_VertexLayout == VertexLayout::Float && !UpgradeVertexLayout()) {
        if (tablesUpgraded) {
            ClearPointObjects();
            m_Index.RemoveAll();
            SetDatabase(nullptr);
            error = "The layer file " + path + " could not be upgraded and is left as it was.";
            return kFailed;
        }
        error = "The layer file " + path +
                " could not be upgraded to the current version: it is opened read-only and cannot be edited.";
    }
    if (writeProtected && error.IsEmpty())
        error = "The layer file " + path + " " + readOnlyWhy + ": it is opened read-only and cannot be edited.";
    return kOpened;
}

void CMapLayer::ReadFieldsFromFile()
{
    CSQLiteStatement stmt;
    m_pDatabase->Prepare("select * from _MapMetaData where ROWID=1;", stmt);
    if (stmt.IsEmpty())
        return;
    // Each field is what its column is declared as, whatever a row holds; a
    // value that does not fit is kept as the file holds it (CMapFieldValue).
    const int columns = stmt.ColumnCount();
    std::vector<int> unstated;
    for (int i = 1; i < columns; ++i) {
        const CString name = stmt.ColumnName(i), declared = stmt.ColumnDeclType(i);
        int width = 0;
        const int type = FieldTypeFromDeclared(declared, width);
        CMapField field(name, type, type == FIELD_TYPE_STRING ? width : 0);
        field.SetStoredColumn(name, declared);
        // The table's columns as they are (a file made elsewhere may hold
        // names whose safe forms meet), only without a second field of a
        // name, nor one for the column of a field given before (a table's
        // column "a b" is the working file's a_b).
        if (FindField(field.GetName()) >= 0 ||
            std::any_of(m_Fields.begin(), m_Fields.end(),
                        [&name](const CMapField& f) { return f.GetColumnName().CompareNoCase(name) == 0; }))
            continue;
        if (type == FIELD_TYPE_STRING && width <= 0)
            unstated.push_back(GetFieldCount());
        AppendField(field);
    }
    stmt.Finalize();
    m_TableFields.reset();
    if (unstated.empty())
        return;
    // A text column that states no width is as wide as its longest value,
    // and at least as wide as such a column has always been read.
    constexpr int kUnstatedWidth = 128;
    CString widest;
    for (int index : unstated)
        widest += CString(widest.IsEmpty() ? "" : ",") + "max(length(cast(" +
                  SqlColumnName(m_Fields[(size_t)index].GetColumnName()) + " as blob)))";
    CSQLiteStatement longest;
    const bool measured = m_pDatabase->Prepare("select " + widest + " from _MapMetaData;", longest) == SQLITE_OK &&
                          !longest.IsEmpty() && longest.Step() == SQLITE_ROW;
    for (size_t k = 0; k < unstated.size(); ++k) {
        const long long bytes = measured ? longest.ColumnInt64((int)k) : 0;
        m_Fields[(size_t)unstated[k]].SetWidth((int)std::clamp<long long>(bytes, kUnstatedWidth, INT_MAX));
    }
    for (POSITION pos = m_PointObjects.GetHeadPosition(); pos;)
        GiveEmptyValues(m_PointObjects.GetNext(pos));
}

void CMapLayer::ReadIndexFromFile(const CDoubleRect& given, StoredRows& rows, bool saved)
{
    CSQLiteDatabase* db = m_pDatabase.get();
    if (saved) {
        // The saved entries come in tree order: their ids are looked up in a
        // bit per id of the sound rows' range where the ids are dense enough
        // (a binary search per entry would miss the cache at every step),
        // else in the sorted list. An id is taken once: its bit (or its
        // place's mark) is cleared when an entry takes it, so that a repeated
        // entry is not. Only the sound rows the index can hold are offered:
        // an entry of any other row would count and draw an object the file
        // does not hold.
        const std::vector<int>& sound = rows.ids;
        const long long first = sound.empty() ? 0 : sound.front(), last = sound.empty() ? -1 : sound.back();
        std::vector<bool> soundIds;
        std::vector<bool> taken;
        if (last - first < 64LL * (long long)sound.size() + 64) {
            soundIds.assign((size_t)(last - first + 1), false);
            for (const int id : sound)
                soundIds[(size_t)(id - first)] = true;
        } else {
            taken.assign(sound.size(), false);
        }
        const auto take = [&](int id) {
            if (id < first || id > last)
                return false;
            if (!soundIds.empty()) {
                const size_t bit = (size_t)(id - first);
                const bool free = soundIds[bit];
                soundIds[bit] = false;
                return free;
            }
            const auto at = std::lower_bound(sound.begin(), sound.end(), id);
            if (at == sound.end() || *at != id || taken[(size_t)(at - sound.begin())])
                return false;
            taken[(size_t)(at - sound.begin())] = true;
            return true;
        };
        // The entries go into the index at once (CRTree::Load), not one
        // insert each: at a million objects the inserts took most of the
        // opening.
        std::vector<CRTree::Branch> branches;
        size_t offered = 0;
        // The records are read a run at a time into one small buffer (an
        // incremental read of the value), not copied whole into a buffer of
        // their own size first: 48 MB for a million objects. A value that is
        // no BLOB or text holds no records.
        sqlite3_blob* blob = nullptr;
        if (sqlite3_blob_open(db->GetHandle(), "main", "_MapProperty", "SelProperty", 2, 0, &blob) == SQLITE_OK) {
            constexpr int kRunRecords = 1024;
            const int count = sqlite3_blob_bytes(blob) / LayerIndexEntry::kRecordSize;
            branches.reserve((size_t)count);
            std::vector<BYTE> run((size_t)kRunRecords * LayerIndexEntry::kRecordSize);
            for (int at = 0; at < count; at += kRunRecords) {
                const int records = std::min(kRunRecords, count - at);
                // A value that cannot be read leaves the rest out: the rows rebuild the index.
                if (sqlite3_blob_read(blob, run.data(), records * LayerIndexEntry::kRecordSize,
                                      at * LayerIndexEntry::kRecordSize) != SQLITE_OK)
                    break;
                for (int i = 0; i < records; ++i) {
                    LayerIndexEntry entry;
                    entry.ReadRecord(run.data() + (size_t)i * LayerIndexEntry::kRecordSize,
                                     LayerIndexEntry::kRecordSize);
                    CRTree::Branch branch;
                    if (take(entry.id) && MakeIndexBranch(entry.id, entry.rect, branch)) {
                        branches.push_back(branch);
                        ++offered;
                    } else {
                        m_dwFlags |= kIndexOutOfDate;
                    }
                }
            }
        }
        sqlite3_blob_close(blob);
        m_Index.RemoveAll();
        const size_t indexed = (size_t)m_Index.Load(std::move(branches));
        if (indexed != offered)
            m_dwFlags |= kIndexOutOfDate;
        // A sound row without an entry would never be drawn, hit or counted,
        // and the next save would write the index without it: an index that
        // does not hold every sound row once is built again from the rows.
        if (indexed != rows.soundCount) {
            m_Index.RemoveAll();
            m_Index.Load(ReadSoundEntries(sound));
            m_dwFlags |= kIndexOutOfDate;
        }
    } else {
        // The records go into the file in id order, before the index takes
        // its entries into its own; their edges go before the index is
        // built, which needs room of its own.
        if (!m_bReadOnly && rows.forNextOpening && rows.recordEdges.size() == rows.entries.size())
            WriteIndexRecords(*db, rows.entries, rows.recordEdges);
        std::vector<std::array<double, 4>>().swap(rows.recordEdges);
        m_Index.RemoveAll();
        m_Index.Load(std::move(rows.entries));
    }

    ReadMaxID();
    ReadMinID();
    // What the layer holds decides its bounds: its workspace row may be older
    // than the file, which another map may have added to since.
    const bool indexedAll = (size_t)m_Index.Count() == rows.soundCount;
    if (GetObjectCount() > 0 || given.IsNull()) {
        // The sound rows' own boundaries, as the index holds floats around them.
        if (indexedAll)
            RecalcBoundsFrom(rows);
        else
            RecalcBounds();
    } else
        m_rcBounds = given;
    if (m_pMap)
        m_pMap->RecalcExtent();

    if (!saved && !m_bReadOnly && rows.forNextOpening) {
        CSQLiteStatement stmt;
        db->Prepare("update _MapProperty set Boundary=? where ROWID=1;", stmt);
        const CDoubleRect::Record bounds = m_rcBounds.ToRecord();
        stmt.BindBlob(0, bounds.data(), CDoubleRect::kRecordSize, SQLITE_TRANSIENT);
        stmt.Execute();
    }
}

// ---------------------------------------------------------------- upgrade
BOOL CMapLayer::NeedsTableUpgrade()
{
    if (!m_pDatabase)
        return FALSE;
    return m_pDatabase->QueryInt("select count(*) from sqlite_master where type='table' and name in "
                                 "('_MapGeoData','_MapMetaData') ;") != 2;
}

void CMapLayer::UpgradeTables(const CString& oldTable)
{
    CSQLiteDatabase* db = m_pDatabase.get();
    if (!db)
        return;
    FinalizeStatements();
    m_Kept.Clear();
    m_DrawnRows.Clear();
    const CString table = SqlIdentifier(oldTable);
    // What keeps the move from working is named before anything is written.
    const CString fault = FindOldTableFault(*db, oldTable);
    if (!fault.IsEmpty())
        throw CSQLiteException(fault);
    // Every step is checked and the old table goes only with both copies: a
    // step SQLite refuses takes the whole upgrade back, so the file stays as
    // it was and the caller says why, in the user's words. Inside the layer's
    // open transaction the upgrade reaches the file with its next save.
    const bool own = sqlite3_get_autocommit(db->GetHandle()) != 0;
    db->ExecuteChecked("SAVEPOINT upgrade_tables;");
    try {
        const bool fromOld = TableExists(*db, oldTable);
        CString sql;
        if (!TableExists(*db, "_MapGeoData")) {
            sql.Format("create table _MapGeoData(%s);", g_MapGeoDataColumns);
            db->ExecuteChecked(sql);
        }
        if (fromOld) {
            sql.Format("insert into _MapGeoData(%s) select %s from %s;", kGeoColumnNames, kGeoColumnNames,
                       table.GetString());
            db->ExecuteChecked(sql);
        }

        std::vector<CString> columns{"mapeID"};
        CString definitions("mapeID INTEGER PRIMARY KEY");
        if (fromOld) {
            sql.Format("select * from %s where ROWID=1;", table.GetString());
            CSQLiteStatement stmt;
            if (db->Prepare(sql, stmt) != SQLITE_OK || stmt.IsEmpty())
                throw CSQLiteException(sqlite3_errmsg(db->GetHandle()));
            const int count = stmt.ColumnCount();
            for (int i = 9; i < count; ++i) {
                columns.push_back(stmt.ColumnName(i));
                // The old column's declared type is kept, so that its values
                // keep their affinity and the field its type; as a quoted name
                // where it is not a plain type, so that no text of the old
                // table becomes SQL of the new one.
                const CString declared = stmt.ColumnDeclType(i);
                definitions += "," + SqlColumnName(columns.back()) +
                               (declared.IsEmpty() ? CString() : " " + SqlTypeName(declared));
            }
        }
        if (!TableExists(*db, "_MapMetaData")) {
            sql.Format("create table _MapMetaData(%s);", definitions.GetString());
            db->ExecuteChecked(sql);
        }
        if (fromOld) {
            CString list;
            for (const CString& column : columns)
                list += (list.IsEmpty() ? "" : ",") + SqlIdentifier(column);
            sql.Format("insert into _MapMetaData(%s) select %s from %s;", list.GetString(), list.GetString(),
                       table.GetString());
            db->ExecuteChecked(sql);
            sql.Format("DROP TABLE %s;", table.GetString());
            db->ExecuteChecked(sql);
        }
        db->ExecuteChecked("RELEASE upgrade_tables;");
    } catch (const CSQLiteException&) {
        const int code = sqlite3_extended_errcode(db->GetHandle());
        db->Execute("ROLLBACK TO upgrade_tables;");
        db->Execute("RELEASE upgrade_tables;");
        throw CSQLiteException("its objects could not be moved out of the old table " + oldTable + ": " +
                               UpgradeFailureWords(code));
    }
    if (own)
        db->Execute("VACUUM;");
}
