// The file steps of the shapefile commands around the converter: the new
// layer file an import writes, and the layer file an export reads.
#pragma once

#include "platform/base/Afx.h"

class CMapModel;
class CMapWindowLink;

enum class ShapeImportResult { kWritten, kRefused, kFailed };

// Writes the shapefile at `shapePath` as the new layer file `layerPath`, in
// one transaction: any file there is replaced. Refused, with a message and
// nothing touched, for a file the map has open (a layer of it or its
// workspace) or that another map or program holds. With `ask` the
// drawing-properties dialog is shown first. kFailed, with a message and no
// layer file left behind, when the file could not be written.
ShapeImportResult ImportShapeFileToLayerFile(CMapWindowLink* map, const CString& shapePath,
                                             const CString& layerPath, BOOL ask);

enum class ShapeExportResult { kWritten, kNothingWritten, kFailed };

// Exports the layer file at `layerPath` to the shapefile at `shapePath`. A
// file that `map` (may be null) has open is exported from its layer there,
// with its unsaved edits and without touching the file. Every outcome but
// kWritten has been told to the user.
ShapeExportResult ExportLayerFileToShapeFile(CMapModel* map, const CString& layerPath, const CString& shapePath);
