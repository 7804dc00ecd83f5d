/*
 * Builds a new layer file under its ".part" name and puts it in place only when whole. Create
 * opens a fresh SQLite database there and gives it to the layer. The import fills it through
 * BeginLayerFileTables and WriteLayerPropertyRow, all in one transaction. PutInPlace closes the
 * database and renames the file over the layer path; Discard closes and removes it. m_bOpen is set
 * only by Create and cleared by both, so a file still open when the object is destroyed is
 * discarded. MayReplace only reads state and tells the user; it touches no file.
 */
#include "convert/NewLayerFile.h"

#include "convert/PartFile.h"
#include "core/DoubleRect.h"
#include "core/MapStyle.h"
#include "core/MapUnits.h"
#include "core/SQLiteDatabase.h"
#include "core/SQLiteStatement.h"
#include "model/layers/LayerFileCheck.h"
#include "model/layers/MapModel.h"
#include "platform/base/MessageBox.h"

#include <sqlite3.h>

#include <filesystem>
#include <memory>

CString FileTitleOf(const CString& path)
{
    // A path ending in "roads.db" gives "roads".
    return CString(std::filesystem::path(path.GetString()).stem().string().c_str());
}

CNewLayerFile::CNewLayerFile(const CString& layerPath, const char* what)
    : m_strPath(layerPath), m_strWhat(what), m_Layer(FileTitleOf(layerPath))
{
    m_Layer.SetFilePath(layerPath);
}

CNewLayerFile::~CNewLayerFile()
{
    if (m_bOpen)
        Discard();
}

bool CNewLayerFile::MayReplace(const CMapModel& map) const
{
    if (map.IsOpenInMap(m_strPath)) {
        AfxMessageBox("The file " + m_strPath + " is open in this map: the " + m_strWhat + " cannot replace it.",
                      MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (IsDatabaseInUse(m_strPath)) {
        AfxMessageBox("The layer file " + m_strPath + " is in use by another map or program: the " + m_strWhat +
                          " cannot replace it.",
                      MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

bool CNewLayerFile::Create()
{
    // A ".part" file left by an earlier failed import is removed first, so the new database starts
    // empty instead of holding old tables.
    RemoveFileIfAny(PartFileOf(m_strPath));
    auto db = std::make_unique<CSQLiteDatabase>();
    if (db->Open(PartFileOf(m_strPath)) != SQLITE_OK) {
        RemoveFileIfAny(PartFileOf(m_strPath));
        AfxMessageBox("The layer file " + m_strPath + " could not be created.", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // The database passes to the layer only after Open succeeded; on failure the unique_ptr still
    // owns it and deletes it.
    m_Layer.SetDatabase(db.release());
    m_bOpen = true;
    return true;
}

void CNewLayerFile::Discard()
{
    // The database is closed before its file is removed.
    m_Layer.CloseDatabase();
    m_bOpen = false;
    RemoveFileIfAny(PartFileOf(m_strPath));
}

bool CNewLayerFile::PutInPlace()
{
    m_Layer.CloseDatabase();
    // With m_bOpen cleared, the destructor no longer discards. PutPartFileInPlace itself removes
    // the ".part" file when the rename fails.
    m_bOpen = false;
    return PutPartFileInPlace(m_strPath, "layer file");
}

void BeginLayerFileTables(CMapLayer& layer)
{
    CSQLiteDatabase* db = layer.GetDatabase();
    // The file is renamed into place only once whole, and removed when
    // anything fails: a rollback journal would guard nothing. The page cache
    // holds the pages of a large import until the commit writes them once.
    db->Execute("PRAGMA journal_mode=OFF;");
    // A negative cache_size is in KiB: -65536 gives a 64 MiB page cache.
    db->Execute("PRAGMA cache_size=-65536;");
    // The transaction begun here stays open for the rows the import writes into these tables.
    db->ExecuteChecked("BEGIN;");
    db->ExecuteChecked("create table _MapProperty(dXOff DOUBLE, dYOff DOUBLE, dZoom DOUBLE, MapEVersion INT, "
                       "SelProperty BLOB, Boundary BLOB, MapUnits BLOB, ProjectionType INT UNSIGNED);");
    CString sql;
    sql.Format("create table _MapGeoData(%s)",
               "mapeID INTEGER PRIMARY KEY,mapeLabelProp BLOB, mapeLabelText VARCHAR(255), mapeProperty BLOB, "
               "mapeBoundary BLOB, mapeGeoData BLOB, mapeObjectType SMALLINT, mapeAttribute INT UNSIGNED, "
               "mapeSelHandle INT");
    db->ExecuteChecked(sql);
    // The attribute table gets the columns the layer has at this moment.
    sql.Format("create table _MapMetaData(%s)", layer.GetMetaDataColumns().GetString());
    db->ExecuteChecked(sql);
}

void WriteLayerPropertyRow(CMapLayer& layer, const CMapModel& map, const CMapStyle& style, const CDoubleRect& bounds)
{
    CSQLiteDatabase* db = layer.GetDatabase();
    CString sql;
    // %.17g keeps 17 significant digits, enough to read back any double exactly. The three '?'
    // placeholders are the style, extent and units records bound below.
    sql.Format("insert into _MapProperty values(%.17g, %.17g, %.17g, %i, ?, ?, ?, %u);", map.GetXOffset(),
               map.GetYOffset(), map.GetZoom(), CMapLayer::kVersionCurrent, (unsigned)map.GetProjectionCode());
    CSQLiteStatement stmt;
    db->Prepare(sql, stmt);
    const CMapStyle::Record styleRecord = style.ToRecord();
    const CDoubleRect::Record box = bounds.ToRecord();
    const CMapUnits::Record units = map.GetUnits().ToRecord();
    // Indexes 0 to 2 are the three placeholders in order. The three records stay alive until the
    // statement runs at the end of this function.
    stmt.BindBlob(0, styleRecord.data(), (int)styleRecord.size(), nullptr);
    stmt.BindBlob(1, box.data(), (int)box.size(), nullptr);
    stmt.BindBlob(2, units.data(), (int)units.size(), nullptr);
    db->ExecuteChecked(stmt);
}
