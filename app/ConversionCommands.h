// The frame the file conversions' commands share: the two files a command
// asks for, the new layer an import offers to the map, and the export of a
// layer file to a shapefile as the view and the main frame both offer it.
#pragma once

#include "platform/base/Afx.h"

class CMapModel;
class CMapStyle;
class CMUIMap;
class CWnd;

// The filter of the layer files the conversions write and read.
inline constexpr const char* kLayerFileFilter = "Terravue Layer(*.klz)|*.klz||";

// Asks for the file a conversion reads (an open-file dialog: `fromExt`,
// `fromFilter`) and then for the one it writes (a save-file dialog with an
// overwrite prompt: `toExt`, `toFilter`); a default extension may be null.
// False when either dialog is cancelled.
bool ChooseConversionFiles(CWnd* owner, const char* fromExt, const char* fromFilter, const char* toExt,
                           const char* toFilter, CString& from, CString& to);

// After an import wrote the new layer file `layerPath`: asks whether to add
// it and, on Yes, opens it into the map of `map` as its last layer, editable
// when no layer is yet, drawn in `layerStyle` when not null. A map that was
// empty shows the new layer whole.
void OfferImportedLayer(CMUIMap& map, const CString& layerPath, const CMapStyle* layerStyle);

// `map` (may be null) is the open map: a layer file it holds is exported from
// its layer there.
void ExportLayerToShapeFileCommand(CWnd* owner, CMapModel* map);
