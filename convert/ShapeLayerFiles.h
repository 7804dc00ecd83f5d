// The file steps of the shapefile commands around the converter: the new
// layer file an import writes, and the layer file an export reads.
#pragma once

#include "core/MapStyle.h"
#include "platform/base/Afx.h"

#include <optional>

class CMapModel;
class CMapWindowLink;

enum class ShapeImportResult { kWritten, kRefused, kStopped, kFailed, kCancelled };

// Writes the shapefile at `shapePath` as the new layer file `layerPath`: the
// file is made whole under a temporary name and only then replaces any file
// there, so a failure leaves no layer file behind and an older one as it was.
// Its coordinates are transformed from the system of the shapefile's .prj
// into that of the map `map`, whose view, units and projection the file
// takes (null: the map of `window`, or without one a new map's defaults); a
// missing or unreadable .prj is said so first and the user may stop there
// (kStopped). `window` (may be null) is told of the import and parents its
// windows. Refused, with a message and nothing touched, for a file the map
// has open (a layer of it or its workspace) or that another map or program
// holds. With `ask` the drawing-properties dialog is shown first. kFailed,
// with a message naming what could not be read or written, when the
// shapefile cannot be read whole or the layer file cannot be written.
// kCancelled, said so and no layer file written, when the user cancelled
// the progress window.
// When the objects are drawn by their layer's style ("Draw by Layer"),
// `layerStyle` (may be null) receives the style chosen for them: the style
// of the layer that shows the file; otherwise it is left empty.
ShapeImportResult ImportShapeFileToLayerFile(CMapWindowLink* window, const CString& shapePath,
                                             const CString& layerPath, BOOL ask, CMapModel* map = nullptr,
                                             std::optional<CMapStyle>* layerStyle = nullptr);

enum class ShapeExportResult { kWritten, kNothingWritten, kFailed, kCancelled };

// Exports the layer file at `layerPath` to the shapefile at `shapePath`, with
// the .prj of its coordinate system. A file that `map` (may be null) has open
// is exported from its layer there, with its unsaved edits and without
// touching the file. Every outcome has been told to the user, kWritten with
// what was not written and why; a cancelled export leaves no shapefile.
ShapeExportResult ExportLayerFileToShapeFile(CMapModel* map, const CString& layerPath, const CString& shapePath);
