// The view's file conversions: shapefile import and export, and the import of
// Plotwise handheld databases.
#include "app/KolvoView.h"

#include "app/ConversionCommands.h"
#include "app/KolvoDoc.h"
#include "app/PlotwiseImport.h"
#include "convert/LeftOutList.h"
#include "convert/PlotwisePdb.h"
#include "convert/ShapeLayerFiles.h"
#include "core/SQLiteException.h"
#include "mapwindow/MUIMap.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapModel.h"
#include "platform/base/MessageBox.h"
#include "platform/dialogs/CommonDialogs.h"

namespace {
// The same filter serves the shapefile side of both import and export.
const char* const kShapeFilter = "Shape file (*.shx;*.shp)|*.shx;*.shp||";
}

void CKolvoView::OnImportShapeFile()
{
    CMUIMap* map = GetMapWindow();
    CString shapePath, layerPath;
    // Both paths come from ChooseConversionFiles. Without a map, or when the choice is abandoned,
    // nothing happens.
    if (!map || !ChooseConversionFiles(this, nullptr, kShapeFilter, "*.klz", kLayerFileFilter, shapePath, layerPath))
        return;
    std::optional<CMapStyle> layerStyle;
    // Only a layer file that was actually written is offered. Any other result ends the command
    // here.
    if (ImportShapeFileToLayerFile(map, shapePath, layerPath, TRUE, nullptr, &layerStyle) !=
        ShapeImportResult::kWritten)
        return;
    // The style is passed only when the import produced one. Otherwise the layer is offered with
    // null.
    OfferImportedLayer(*map, layerPath, layerStyle ? &*layerStyle : nullptr);
}

// The map may be null, since the main frame calls this with nullptr when no map is involved.
void ExportLayerToShapeFileCommand(CWnd* owner, CMapModel* map)
{
    CString layerPath, shapePath;
    if (ChooseConversionFiles(owner, "*.klz", kLayerFileFilter, nullptr, kShapeFilter, layerPath, shapePath))
        ExportLayerFileToShapeFile(map, layerPath, shapePath);
}

void CKolvoView::OnExportLayerToShapeFile()
{
    CMUIMap* map = GetMapWindow();
    ExportLayerToShapeFileCommand(this, map ? map->GetMapModel() : nullptr);
}

void CKolvoView::OnImportPlotwisePdb()
{
    CMUIMap* map = GetMapWindow();
    if (!map || !map->GetSafeHwnd())
        return;
    CFileDialog open(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                     "Plotwise pdb files (*.PDB)|*.PDB||", this);
    if (open.DoModal() != IDOK)
        return;
    std::vector<CPdbRecord> records;
    const CString path = open.GetPathName();
    if (!ReadPlotwisePdb(records, path, "pltW"))
        return;
    // A position that is no number, or one no layer holds, has no place on the map.
    const std::vector<long long> dropped = DropUnplaceableRecords(records);
    if (!dropped.empty()) {
        CString text;
        text.Format("%d record(s) of %s hold a position that is not a finite number or that lies beyond what a "
                    "layer holds; they were left out (record number %s).",
                    (int)dropped.size(), path.GetString(), LeftOutList(dropped).GetString());
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    }
    // If every record was dropped, or the file held none, the import fails here.
    if (records.empty()) {
        AfxMessageBox("PDB data not found. Conversion failed.", MB_OK);
        return;
    }
    try {
        CMapLayer* layer = map->GetActiveMapLayer();
        // The question is asked only when an active layer exists. Answering Yes, or having no
        // active layer, makes a new layer and draws into whatever is active after it.
        if (!layer || AfxMessageBox("Do you want new layer?", MB_YESNO) == IDYES) {
            if (!map->CreateNamedLayer())
                return;
            layer = map->GetActiveMapLayer();
            if (!layer)
                return;
        }
        DrawPlotwiseRecords(*map, layer, records);
    } catch (const CSQLiteException& e) {
        // What was stored stays the layer's; the rest is told, not thrown out of the command.
        map->InvalidateMap(nullptr, TRUE);
        AfxMessageBox("The PDB data could not be stored:\n" + e.GetMessage(), MB_OK | MB_ICONEXCLAMATION);
    }
}
