// The view's GPX commands: a GPX file imported as a new layer file, and a
// layer file exported to a GPX file.
#include "app/KolvoView.h"

#include "convert/GpxFiles.h"
#include "core/SQLiteException.h"
#include "mapwindow/MUIMap.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapModel.h"
#include "model/layers/MapNotify.h"
#include "platform/base/MessageBox.h"
#include "platform/dialogs/CommonDialogs.h"

namespace {
const char* const kGpxFilter = "GPX file (*.gpx)|*.gpx||";
const char* const kLayerFilter = "Terravue Layer(*.klz)|*.klz||";
}

void CKolvoView::OnImportGpxFile()
{
    CMUIMap* map = GetMapWindow();
    if (!map)
        return;
    CFileDialog open(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, kGpxFilter, this);
    if (open.DoModal() != IDOK)
        return;
    CFileDialog save(FALSE, "*.klz", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kLayerFilter, this);
    if (save.DoModal() != IDOK)
        return;
    const CString layerPath = save.GetPathName();
    const bool trackNodes = AfxMessageBox("Do you want the points of the tracks as nodes too, each with its time "
                                          "and elevation?",
                                          MB_YESNO | MB_ICONQUESTION) == IDYES;
    if (ImportGpxFileToLayerFile(map, open.GetPathName(), layerPath, trackNodes) != GpxImportResult::kWritten)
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
    map->NotifyParent(MAPA_LAYER_LOADED, layer, 0);
    // At most one layer is editable: the new one only when none is yet.
    if (model->GetEditMode() < 1) {
        layer->SetEditable(1);
        model->SetEditMode(1);
    } else {
        layer->SetEditable(0);
    }
    map->SetModified(1);
    if (firstLayer)
        map->ZoomToExtent(nullptr);
    map->InvalidateMap(nullptr, TRUE);
}

void CKolvoView::OnExportLayerToGpxFile()
{
    CMUIMap* map = GetMapWindow();
    CFileDialog open(TRUE, "*.klz", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, kLayerFilter, this);
    if (open.DoModal() != IDOK)
        return;
    CFileDialog save(FALSE, "*.gpx", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kGpxFilter, this);
    if (save.DoModal() != IDOK)
        return;
    ExportLayerFileToGpxFile(map ? map->GetMapModel() : nullptr, open.GetPathName(), save.GetPathName());
}
