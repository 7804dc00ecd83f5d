#include "app/ConversionCommands.h"

#include "core/MapStyle.h"
#include "core/SQLiteException.h"
#include "mapwindow/MUIMap.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapModel.h"
#include "model/layers/MapNotify.h"
#include "platform/base/MessageBox.h"
#include "platform/dialogs/CommonDialogs.h"

bool ChooseConversionFiles(CWnd* owner, const char* fromExt, const char* fromFilter, const char* toExt,
                           const char* toFilter, CString& from, CString& to)
{
    CFileDialog open(TRUE, fromExt, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, fromFilter, owner);
    if (open.DoModal() != IDOK)
        return false;
    CFileDialog save(FALSE, toExt, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, toFilter, owner);
    if (save.DoModal() != IDOK)
        return false;
    from = open.GetPathName();
    to = save.GetPathName();
    return true;
}

void OfferImportedLayer(CMUIMap& map, const CString& layerPath, const CMapStyle* layerStyle)
{
    if (AfxMessageBox("Do you want add this Layer?", MB_YESNO) != IDYES)
        return;
    CMapModel* model = map.GetMapModel();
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
    map.NotifyParent(MAPA_LAYER_LOADED, layer, 0);
    // At most one layer is editable: the new one only when none is yet.
    if (model->GetEditMode() < 1) {
        layer->SetEditable(1);
        model->SetEditMode(1);
    } else {
        layer->SetEditable(0);
    }
    map.SetModified(1);
    // A map that was empty has no view yet: it shows the new layer whole.
    if (firstLayer)
        map.ZoomToExtent(nullptr);
    map.InvalidateMap(nullptr, TRUE);
}
