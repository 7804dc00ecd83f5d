/*
 * Runs the shapefile import and export commands around CShapeConverter. An import picks its target
 * map, asks CNewLayerFile whether the layer path may be replaced, and opens the shapefile and
 * chooses a coordinate transform before any file is created. It then writes the tables and objects
 * in one transaction and puts the new file in place only after the converter returns without
 * throwing. An export checks the layer file's size, opens it through CExportSource, lets the
 * converter write the shapefile and reports its counts. Both turn CSQLiteException and
 * CConversionCancelled into a message and a result code.
 */
#include "convert/ShapeLayerFiles.h"

#include "convert/ConvertHooks.h"
#include "convert/ExportSource.h"
#include "convert/NewLayerFile.h"
#include "convert/ShapeConverter.h"
#include "convert/ShapeSource.h"
#include "convert/ShapeSystem.h"
#include "core/SQLiteDatabase.h"
#include "core/SQLiteException.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapModel.h"
#include "model/layers/MapWindowLink.h"
#include "platform/base/MessageBox.h"

#include <filesystem>
#include <memory>
#include <system_error>

namespace {

// The new layer file's tables and the shapefile's objects, in one
// transaction on `layer`'s database.
void WriteLayerFile(CMapLayer& layer, CShapeConverter& converter, const CString& shapePath)
{
    // The COMMIT at the end closes the transaction these tables are written in; a throw skips it,
    // and the caller then discards the file.
    BeginLayerFileTables(layer);
    converter.SetLayer(&layer);
    // Shapes are imported only once the DBF fields were read; either failure becomes a
    // CSQLiteException with the converter's error, so the caller reports it like a database error.
    if (!converter.ReadDbfFields(shapePath) || !converter.ImportShapes(shapePath))
        throw CSQLiteException(converter.GetError());
    layer.GetDatabase()->ExecuteChecked("COMMIT;");
}

} // namespace

ShapeImportResult ImportShapeFileToLayerFile(CMapWindowLink* window, const CString& shapePath,
                                             const CString& layerPath, BOOL ask, CMapModel* map,
                                             std::optional<CMapStyle>* layerStyle)
{
    // Cleared first so that every outcome except a written Draw by Layer import leaves it empty.
    if (layerStyle)
        layerStyle->reset();
    std::unique_ptr<CMapModel> defaults;
    // Precedence is the given map, then the window's, then a default map owned by `defaults`,
    // which lives until this function returns and so outlasts every use of `target`.
    CMapModel* target = map ? map : window ? window->GetMapModel() : (defaults = std::make_unique<CMapModel>()).get();
    CNewLayerFile file(layerPath, "shape file");
    // Checked before the shapefile is opened, so a refused path reads and writes nothing.
    if (!file.MayReplace(*target))
        return ShapeImportResult::kRefused;
    // What cannot be read is told before anything is written.
    CShapeSource source;
    if (!source.Open(shapePath)) {
        AfxMessageBox(source.GetProblem() + "\nNo layer file was written.", MB_OK | MB_ICONEXCLAMATION);
        return ShapeImportResult::kFailed;
    }
    CShapeTransform transform;
    // A false result means the user stopped at the warning about the .prj.
    if (!ChooseShapeTransform(shapePath, target->GetSpatialReference(), transform))
        return ShapeImportResult::kStopped;

    // The temporary file is created only after the source and transform checks have passed.
    if (!file.Create())
        return ShapeImportResult::kFailed;
    try {
        CShapeConverter converter(window, ask);
        converter.SetMap(target);
        converter.SetTransform(&transform);
        converter.SetSource(&source);
        WriteLayerFile(file.Layer(), converter, shapePath);
        // Copied only after WriteLayerFile has committed without throwing.
        if (layerStyle && converter.GetUseLayerStyle())
            *layerStyle = converter.GetStyle();
    } catch (const CSQLiteException& e) {
        // Removes the temporary file, so an older layer file at `layerPath` stays as it was.
        file.Discard();
        AfxMessageBox("The shape file could not be converted:\n" + e.GetMessage() + "\nNo layer file was written.",
                      MB_OK | MB_ICONEXCLAMATION);
        return ShapeImportResult::kFailed;
    } catch (const CConversionCancelled&) {
        file.Discard();
        AfxMessageBox("The import of " + shapePath + " was cancelled.\nNo layer file was written.",
                      MB_OK | MB_ICONINFORMATION);
        return ShapeImportResult::kCancelled;
    }
    // Even after a full write, placing the file can fail, which gives kFailed.
    return file.PutInPlace() ? ShapeImportResult::kWritten : ShapeImportResult::kFailed;
}

ShapeExportResult ExportLayerFileToShapeFile(CMapModel* map, const CString& layerPath, const CString& shapePath)
{
    std::error_code error;
    // The error_code overload does not throw; a missing file sets `error`, and an empty one is
    // rejected by the size test.
    const auto size = std::filesystem::file_size(layerPath.GetString(), error);
    if (error || size == 0) {
        AfxMessageBox("\tInvalid size file.\nShape file conversasion failed.", MB_OK);
        return ShapeExportResult::kFailed;
    }
    CExportSource source;
    CString problem;
    if (!source.Open(map, layerPath, problem)) {
        AfxMessageBox(problem + "\nShape file conversasion failed.", MB_OK);
        return ShapeExportResult::kFailed;
    }
    // With no window and no asking, the export shows no drawing-properties dialog.
    CShapeConverter converter(nullptr, FALSE);
    converter.SetLayer(source.Layer());
    converter.SetSystem(source.System());
    try {
        converter.Export(shapePath);
    } catch (const CSQLiteException& e) {
        AfxMessageBox("The layer could not be exported:\n" + e.GetMessage() + "\nShape file conversasion failed.",
                      MB_OK);
        return ShapeExportResult::kFailed;
    } catch (const CConversionCancelled&) {
        AfxMessageBox("The export to " + shapePath + " was cancelled.\nNo shape file was written.",
                      MB_OK | MB_ICONINFORMATION);
        return ShapeExportResult::kCancelled;
    }
    // With zero objects written, the summary gets the exclamation icon and the result is
    // kNothingWritten rather than kWritten.
    const bool written = converter.GetExportCounts().written > 0;
    AfxMessageBox(converter.DescribeExport(), written ? MB_OK : MB_OK | MB_ICONEXCLAMATION);
    return written ? ShapeExportResult::kWritten : ShapeExportResult::kNothingWritten;
}
