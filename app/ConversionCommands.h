// The export of a layer file to a shapefile as the view and the main frame
// both offer it: the user picks the layer file and the shapefile.
#pragma once

class CMapModel;
class CWnd;

// `map` (may be null) is the open map: a layer file it holds is exported from
// its layer there.
void ExportLayerToShapeFileCommand(CWnd* owner, CMapModel* map);
