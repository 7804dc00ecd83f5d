/*
 * Converts a shapefile into a new SQLite layer file, and a layer file back into a shapefile, with
 * a message box for each outcome the user must know about. The import first refuses a file the map
 * has open or that another holder has in use. It then deletes the old file, creates the three
 * layer tables and hands the database to a CMapLayer for CShapeConverter to fill, all in one
 * transaction. Any SQLite error deletes the half-written file. The export reads through a layer of
 * `map` whose database is that file, or else opens the file in a layer of its own for the time of
 * the call.
 */
#include "dialogs/convert/ShapeLayerFiles.h"

#include "core/SQLiteDatabase.h"
#include "core/SQLiteException.h"
#include "dialogs/convert/ShapeConverter.h"
#include "model/layers/LayerFileCheck.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapModel.h"
#include "model/layers/MapWindowLink.h"
#include "platform/base/MessageBox.h"

#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <system_error>

namespace {

CString FileTitleOf(const CString& path)
{
    // The stem drops folder and extension, e.g. "C:\maps\roads.klz" gives "roads", the name of the
    // new layer.
    return CString(std::filesystem::path(path.GetString()).stem().string().c_str());
}

void RemoveFile(const CString& path)
{
    std::error_code error;
    // The error_code overload never throws, and its result is ignored, so a file that is absent or
    // cannot be deleted goes on silently.
    std::filesystem::remove(path.GetString(), error);
}

}

ShapeImportResult ImportShapeFileToLayerFile(CMapWindowLink* map, const CString& shapePath,
                                             const CString& layerPath, BOOL ask)
{
    // Deleting a file the map works on would cut it off from its data.
    if (map && map->GetMapModel()->IsOpenInMap(layerPath)) {
        AfxMessageBox("The file " + layerPath + " is open in this map: the shape file cannot replace it.",
                      MB_OK | MB_ICONEXCLAMATION);
        return ShapeImportResult::kRefused;
    }
    if (IsDatabaseInUse(layerPath)) {
        AfxMessageBox("The layer file " + layerPath +
                          " is in use by another map or program: the shape file cannot replace it.",
                      MB_OK | MB_ICONEXCLAMATION);
        return ShapeImportResult::kRefused;
    }
    // The plain "create table" statements below fail on tables that already exist, so the old file
    // goes before Open creates a new database at that path.
    RemoveFile(layerPath);
    auto db = std::make_unique<CSQLiteDatabase>();
    if (db->Open(layerPath) != SQLITE_OK) {
        AfxMessageBox("The layer file " + layerPath + " could not be created.", MB_OK | MB_ICONEXCLAMATION);
        return ShapeImportResult::kFailed;
    }
    CMapLayer layer(FileTitleOf(layerPath));
    layer.SetFilePath(layerPath);
    try {
        db->ExecuteChecked("BEGIN;");
        db->ExecuteChecked("create table _MapProperty(dXOff DOUBLE, dYOff DOUBLE, dZoom DOUBLE, MapEVersion INT, "
                           "SelProperty BLOB, Boundary BLOB, MapUnits BLOB, ProjectionType INT UNSIGNED);");
        CString sql;
        sql.Format("create table _MapGeoData(%s)",
                   "mapeID INTEGER PRIMARY KEY,mapeLabelProp BLOB, mapeLabelText VARCHAR(255), mapeProperty BLOB, "
                   "mapeBoundary BLOB, mapeGeoData BLOB, mapeObjectType SMALLINT, mapeAttribute INT UNSIGNED, "
                   "mapeSelHandle INT");
        db->ExecuteChecked(sql);
        // The attribute table exists from the start, so that a shapefile
        // without a .dbf still stores its objects.
        sql.Format("create table _MapMetaData(%s)", layer.GetMetaDataColumns().GetString());
        db->ExecuteChecked(sql);
        // From here the layer owns the database and `db` is null; an error in the statements above
        // still finds it in `db`, which the catch closes with reset() before deleting the file.
        layer.SetDatabase(db.release());
        {
            // The converter lives in its own block, so its destructor runs before the COMMIT.
            CShapeConverter converter(map, ask);
            converter.SetLayer(&layer);
            converter.ReadDbfFields(shapePath);
            converter.ImportShapes(shapePath);
        }
        layer.GetDatabase()->ExecuteChecked("COMMIT;");
    } catch (const CSQLiteException& e) {
        layer.CloseDatabase();
        db.reset();
        RemoveFile(layerPath);
        AfxMessageBox("The shape file could not be converted:\n" + e.GetMessage(), MB_OK | MB_ICONEXCLAMATION);
        return ShapeImportResult::kFailed;
    }
    layer.CloseDatabase();
    return ShapeImportResult::kWritten;
}

ShapeExportResult ExportLayerFileToShapeFile(CMapModel* map, const CString& layerPath, const CString& shapePath)
{
    std::error_code error;
    // A missing or unreadable file sets `error` instead of throwing; an empty file is refused the
    // same way.
    const auto size = std::filesystem::file_size(layerPath.GetString(), error);
    if (error || size == 0) {
        AfxMessageBox("\tInvalid size file.\nShape file conversasion failed.", MB_OK);
        return ShapeExportResult::kFailed;
    }
    CMapLayer* source = nullptr;
    // The map's own layer holds the file's write lock and its unsaved edits:
    // the export reads through it and leaves the file alone.
    if (map) {
        // The search stops at the first layer whose database is this file.
        for (int i = 0; i < map->GetLayerCount() && !source; ++i) {
            CMapLayer* layer = map->GetLayerAt(i);
            if (IsDatabaseOfFile(layer->GetDatabase(), layerPath))
                source = layer;
        }
    }
    // Owns the layer only when no map layer matched, and closes it on every return below.
    std::unique_ptr<CMapLayer> opened;
    if (!source) {
        opened = std::make_unique<CMapLayer>(FileTitleOf(layerPath));
        CString message;
        if (opened->OpenFile(layerPath, nullptr, message) != CMapLayer::kOpened) {
            AfxMessageBox(message + "\nShape file conversasion failed.", MB_OK);
            return ShapeExportResult::kFailed;
        }
        source = opened.get();
    }
    int written = 0;
    try {
        CShapeConverter converter(nullptr, FALSE);
        converter.SetLayer(source);
        written = converter.Export(shapePath);
    } catch (const CSQLiteException& e) {
        AfxMessageBox("The layer could not be read:\n" + e.GetMessage() + "\nShape file conversasion failed.", MB_OK);
        return ShapeExportResult::kFailed;
    }
    // Export returns how many objects it wrote; zero means the layer had nothing it could write as
    // a shape.
    if (written == 0) {
        AfxMessageBox("The layer " + source->GetName() +
                          " holds no polygon or polyline: no shape file was written.",
                      MB_OK | MB_ICONEXCLAMATION);
        return ShapeExportResult::kNothingWritten;
    }
    AfxMessageBox("conversion Complete", MB_OK);
    return ShapeExportResult::kWritten;
}
