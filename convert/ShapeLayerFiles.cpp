#include "convert/ShapeLayerFiles.h"

#include "convert/ShapeConverter.h"
#include "convert/ShapeSource.h"
#include "convert/ShapeSystem.h"
#include "core/SQLiteDatabase.h"
#include "core/SQLiteException.h"
#include "model/layers/LayerFileCheck.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapModel.h"
#include "model/layers/MapWindowLink.h"
#include "model/projections/ProjectionCatalogue.h"
#include "platform/base/MessageBox.h"

#include <ogr_spatialref.h>
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <system_error>

namespace {

CString FileTitleOf(const CString& path)
{
    return CString(std::filesystem::path(path.GetString()).stem().string().c_str());
}

void RemoveFile(const CString& path)
{
    std::error_code error;
    std::filesystem::remove(path.GetString(), error);
}

// The new layer file's tables and the shapefile's objects, in one
// transaction on `layer`'s database.
void WriteLayerFile(CMapLayer& layer, CShapeConverter& converter, const CString& shapePath)
{
    CSQLiteDatabase* db = layer.GetDatabase();
    // The file is renamed into place only once whole, and removed when
    // anything fails: a rollback journal would guard nothing. The page cache
    // holds the pages of a large import until the commit writes them once.
    db->Execute("PRAGMA journal_mode=OFF;");
    db->Execute("PRAGMA cache_size=-65536;");
    db->ExecuteChecked("BEGIN;");
    db->ExecuteChecked("create table _MapProperty(dXOff DOUBLE, dYOff DOUBLE, dZoom DOUBLE, MapEVersion INT, "
                       "SelProperty BLOB, Boundary BLOB, MapUnits BLOB, ProjectionType INT UNSIGNED);");
    CString sql;
    sql.Format("create table _MapGeoData(%s)",
               "mapeID INTEGER PRIMARY KEY,mapeLabelProp BLOB, mapeLabelText VARCHAR(255), mapeProperty BLOB, "
               "mapeBoundary BLOB, mapeGeoData BLOB, mapeObjectType SMALLINT, mapeAttribute INT UNSIGNED, "
               "mapeSelHandle INT");
    db->ExecuteChecked(sql);
    // The attribute table exists from the start, so that a shapefile without
    // a .dbf still stores its objects.
    sql.Format("create table _MapMetaData(%s)", layer.GetMetaDataColumns().GetString());
    db->ExecuteChecked(sql);
    converter.SetLayer(&layer);
    if (!converter.ReadDbfFields(shapePath) || !converter.ImportShapes(shapePath))
        throw CSQLiteException(converter.GetError());
    db->ExecuteChecked("COMMIT;");
}

} // namespace

ShapeImportResult ImportShapeFileToLayerFile(CMapWindowLink* window, const CString& shapePath,
                                             const CString& layerPath, BOOL ask, CMapModel* map,
                                             std::optional<CMapStyle>* layerStyle)
{
    if (layerStyle)
        layerStyle->reset();
    std::unique_ptr<CMapModel> defaults;
    CMapModel* target = map ? map : window ? window->GetMapModel() : (defaults = std::make_unique<CMapModel>()).get();
    // Replacing a file the map works on would cut it off from its data.
    if (target->IsOpenInMap(layerPath)) {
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
    // What cannot be read is told before anything is written.
    CShapeSource source;
    if (!source.Open(shapePath)) {
        AfxMessageBox(source.GetProblem() + "\nNo layer file was written.", MB_OK | MB_ICONEXCLAMATION);
        return ShapeImportResult::kFailed;
    }
    CShapeTransform transform;
    if (!ChooseShapeTransform(shapePath, target->GetSpatialReference(), transform))
        return ShapeImportResult::kStopped;

    const CString partPath = layerPath + ".part";
    RemoveFile(partPath);
    auto db = std::make_unique<CSQLiteDatabase>();
    if (db->Open(partPath) != SQLITE_OK) {
        AfxMessageBox("The layer file " + layerPath + " could not be created.", MB_OK | MB_ICONEXCLAMATION);
        return ShapeImportResult::kFailed;
    }
    CMapLayer layer(FileTitleOf(layerPath));
    layer.SetFilePath(layerPath);
    layer.SetDatabase(db.release());
    try {
        CShapeConverter converter(window, ask);
        converter.SetMap(target);
        converter.SetTransform(&transform);
        converter.SetSource(&source);
        WriteLayerFile(layer, converter, shapePath);
        if (layerStyle && converter.GetUseLayerStyle())
            *layerStyle = converter.GetStyle();
    } catch (const CSQLiteException& e) {
        layer.CloseDatabase();
        RemoveFile(partPath);
        AfxMessageBox("The shape file could not be converted:\n" + e.GetMessage() + "\nNo layer file was written.",
                      MB_OK | MB_ICONEXCLAMATION);
        return ShapeImportResult::kFailed;
    }
    layer.CloseDatabase();
    std::error_code error;
    std::filesystem::rename(partPath.GetString(), layerPath.GetString(), error);
    if (error) {
        RemoveFile(partPath);
        AfxMessageBox("The layer file " + layerPath + " could not be written: " + CString(error.message().c_str()),
                      MB_OK | MB_ICONEXCLAMATION);
        return ShapeImportResult::kFailed;
    }
    return ShapeImportResult::kWritten;
}

ShapeExportResult ExportLayerFileToShapeFile(CMapModel* map, const CString& layerPath, const CString& shapePath)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(layerPath.GetString(), error);
    if (error || size == 0) {
        AfxMessageBox("\tInvalid size file.\nShape file conversasion failed.", MB_OK);
        return ShapeExportResult::kFailed;
    }
    CMapLayer* source = nullptr;
    // The map's own layer holds the file's write lock and its unsaved edits:
    // the export reads through it and leaves the file alone.
    if (map) {
        for (int i = 0; i < map->GetLayerCount() && !source; ++i) {
            CMapLayer* layer = map->GetLayerAt(i);
            if (IsDatabaseOfFile(layer->GetDatabase(), layerPath))
                source = layer;
        }
    }
    std::unique_ptr<CMapLayer> opened;
    std::unique_ptr<OGRSpatialReference> fileSystem;
    const OGRSpatialReference* system = nullptr;
    try {
        if (source) {
            system = map->GetSpatialReference();
        } else {
            opened = std::make_unique<CMapLayer>(FileTitleOf(layerPath));
            CString message;
            if (opened->OpenFile(layerPath, nullptr, message) != CMapLayer::kOpened) {
                AfxMessageBox(message + "\nShape file conversasion failed.", MB_OK);
                return ShapeExportResult::kFailed;
            }
            source = opened.get();
            // The system the file records (-1: none) is the one its coordinates are in.
            const int code = (int)source->GetDatabase()->QueryInt64(
                "select ProjectionType from _MapProperty where ROWID=1");
            if (code != -1)
                fileSystem.reset(CProjectionCatalogue::CreateSpatialReference(code));
            system = fileSystem.get();
        }
    } catch (const CSQLiteException& e) {
        AfxMessageBox("The layer could not be read:\n" + e.GetMessage() + "\nShape file conversasion failed.", MB_OK);
        return ShapeExportResult::kFailed;
    }
    CShapeConverter converter(nullptr, FALSE);
    converter.SetLayer(source);
    converter.SetSystem(system);
    try {
        converter.Export(shapePath);
    } catch (const CSQLiteException& e) {
        AfxMessageBox("The layer could not be exported:\n" + e.GetMessage() + "\nShape file conversasion failed.",
                      MB_OK);
        return ShapeExportResult::kFailed;
    }
    const bool written = converter.GetExportCounts().written > 0;
    AfxMessageBox(converter.DescribeExport(), written ? MB_OK : MB_OK | MB_ICONEXCLAMATION);
    return written ? ShapeExportResult::kWritten : ShapeExportResult::kNothingWritten;
}
