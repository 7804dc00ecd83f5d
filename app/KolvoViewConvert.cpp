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
#include "model/layers/MapNotify.h"
#include "platform/base/MessageBox.h"
#include "platform/dialogs/CommonDialogs.h"

namespace {
const char* const kShapeFilter = "Shape file (*.shx;*.shp)|*.shx;*.shp||";
const char* const kLayerFilter = "Terravue Layer(*.klz)|*.klz||";
}

void CKolvoView::OnImportShapeFile()
{
    CMUIMap* map = GetMapWindow();
    if (!map)
        return;
    CFileDialog open(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, kShapeFilter, this);
    if (open.DoModal() != IDOK)
        return;
    CFileDialog save(FALSE, "*.klz", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kLayerFilter, this);
    if (save.DoModal() != IDOK)
        return;
    const CString layerPath = save.GetPathName();
    std::optional<CMapStyle> layerStyle;
    if (ImportShapeFileToLayerFile(map, open.GetPathName(), layerPath, TRUE, nullptr, &layerStyle) !=
        ShapeImportResult::kWritten)
        return;
    if (AfxMessageBox("Do you want add this Layer?", MB_YESNO) != IDYES)
        return;
    CMapModel* model = map->GetMapModel();
    const bool firstLayer = model->GetLayerCount() == 0;
    try {
        if (!model->OpenLayer(layerPath, nullptr))
            return;
    } catch (const CSQLiteException& e) {
        AfxMessageBox("The layer file " + layerPath + " could not be opened:\n" + e.GetMessage(),
                      MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    CMapLayer* layer = model->GetLastLayer();
    // Objects drawn by their layer are drawn in the style chosen for them, and
    // the workspace keeps it as the layer's.
    if (layerStyle)
        layer->SetStyle(*layerStyle);
    map->NotifyParent(MAPA_LAYER_LOADED, layer, 0);
    // At most one layer is editable: the new one only when none is yet.
    if (model->GetEditMode() < 1) {
        layer->SetEditable(1);
        model->SetEditMode(1);
    } else {
        layer->SetEditable(0);
    }
    map->SetModified(1);
    // A map that was empty has no view yet: it shows the new layer whole.
    if (firstLayer)
        map->ZoomToExtent(nullptr);
    map->InvalidateMap(nullptr, TRUE);
}

void ExportLayerToShapeFileCommand(CWnd* owner, CMapModel* map)
{
    CFileDialog open(TRUE, "*.klz", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, kLayerFilter, owner);
    if (open.DoModal() != IDOK)
        return;
    CFileDialog save(FALSE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kShapeFilter, owner);
    if (save.DoModal() != IDOK)
        return;
    ExportLayerFileToShapeFile(map, open.GetPathName(), save.GetPathName());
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
    if (records.empty()) {
        AfxMessageBox("PDB data not found. Conversion failed.", MB_OK);
        return;
    }
    try {
        CMapLayer* layer = map->GetActiveMapLayer();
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
