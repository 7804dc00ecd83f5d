// The map document's layer and workspace file commands: load a layer file into
// the map, save one layer as a new layer file (a whole copy of it), save the
// workspace under a new name and open a workspace into a new document.
#include "mapwindow/MUIDoc.h"

#include "mapwindow/LayerChooserDlg.h"
#include "mapwindow/MapDialogHooks.h"
#include "model/layers/MapModel.h"
#include "core/SQLiteException.h"
#include "model/layers/MapLayer.h"
#include "platform/base/MessageBox.h"
#include "platform/dialogs/CommonDialogs.h"
#include "platform/frames/CDocTemplate.h"
#include "platform/frames/CWinApp.h"

#include <filesystem>
#include <system_error>

namespace {
const char* const kLayerFilter = "Terravue Layer(*.klz)|*.klz||";
const char* const kWorkspaceFilter = "Kolvo Workspace(*.kwz)|*.kwz||";

bool HasContent(const CString& path)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(path.GetString(), error);
    return !error && size > 0;
}
}

namespace {
// The layer just added on top of `model`: announced, shown whole, and
// editable only when no layer is yet (a read-only layer does not count).
void ShowAddedLayer(CMUIMap& window, CMapModel& model)
{
    CMapLayer* layer = model.GetLastLayer();
    window.NotifyParent(MAPA_LAYER_LOADED, layer, 0);
    window.ZoomToExtent(nullptr);
    if (layer->IsReadOnly())
        return;
    if (model.GetEditMode() < 1) {
        layer->SetEditable(1);
        model.SetEditMode(1);
    } else {
        layer->SetEditable(0);
    }
}
}

void CMUIDoc::OnLoadLayer()
{
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_EXPLORER, kLayerFilter);
    if (dialog.DoModal() != IDOK)
        return;
    const CString path = dialog.GetPathName();
    if (!HasContent(path)) {
        AfxMessageBox("Invalid file size.");
        return;
    }
    CMapModel* model = GetMapModel();
    if (!model->OpenLayer(path, nullptr))
        return;
    ShowAddedLayer(m_MapWnd, *model);
}

void CMUIDoc::OnAddDatabaseLayer()
{
    const CMapDialogHooks& hooks = MapDialogHooks();
    CMapModel* model = GetMapModel();
    if (!hooks.addDatabaseLayer || hooks.addDatabaseLayer(*model, &m_MapWnd) != IDOK)
        return;
    ShowAddedLayer(m_MapWnd, *model);
    m_MapWnd.WatchTables();
}

void CMUIDoc::OnImportDatabaseLayer()
{
    const CMapDialogHooks& hooks = MapDialogHooks();
    CMapModel* model = GetMapModel();
    if (!hooks.importDatabaseLayer || hooks.importDatabaseLayer(*model, &m_MapWnd) != IDOK)
        return;
    ShowAddedLayer(m_MapWnd, *model);
}

void CMUIDoc::OnExportDatabaseLayer()
{
    const CMapDialogHooks& hooks = MapDialogHooks();
    CMapLayer* layer = m_MapWnd.GetActiveLayer();
    if (!hooks.exportLayerToDatabase || !layer)
        return;
    // Of several layers the user names the one copied, the editable one
    // offered: a layer just added (a table, an import) is not made editable,
    // and the copy went on from another without a word.
    if (GetMapModel()->GetLayerCount() > 1) {
        CLayerChooserDlg chooser(&m_MapWnd);
        chooser.m_pShown = layer;
        if (chooser.DoModal() != IDOK || !chooser.m_pLayer)
            return;
        layer = chooser.m_pLayer;
    }
    hooks.exportLayerToDatabase(*GetMapModel(), *layer, &m_MapWnd);
}

void CMUIDoc::OnUpdateExportDatabaseLayer(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(MapDialogHooks().exportLayerToDatabase != nullptr && m_MapWnd.GetActiveLayer() != nullptr);
}

void CMUIDoc::OnSaveLayerAs()
{
    CLayerChooserDlg chooser(&m_MapWnd);
    if (chooser.DoModal() == IDCANCEL || !chooser.m_pLayer)
        return;
    CMapLayer* layer = chooser.m_pLayer;
    CFileDialog dialog(FALSE, "*.klz", layer->GetName(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kLayerFilter);
    if (dialog.DoModal() != IDOK)
        return;
    // The dialog asked before a file of that name is replaced.
    try {
        GetMapModel()->WriteLayerCopy(layer, dialog.GetPathName());
    } catch (const CSQLiteException& e) {
        AfxMessageBox(e.GetMessage(), MB_OK | MB_ICONEXCLAMATION);
    }
}

void CMUIDoc::OnUpdateSaveLayerAs(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(GetMapModel()->GetLayerCount() > 0);
}

void CMUIDoc::OnSaveWorkspaceAs()
{
    CFileDialog dialog(FALSE, "*.kwz", GetMapModel()->GetPathName(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       kWorkspaceFilter);
    if (dialog.DoModal() == IDOK)
        m_MapWnd.SaveWorkspace(dialog.GetPathName());
}

void CMUIDoc::OnOpenWorkspaceNew()
{
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_EXPLORER, kWorkspaceFilter);
    if (dialog.DoModal() != IDOK)
        return;
    const CString path = dialog.GetPathName();
    CWinApp* app = AfxGetApp();
    POSITION pos = app ? app->GetFirstDocTemplatePosition() : nullptr;
    CDocTemplate* docTemplate = pos ? app->GetNextDocTemplate(pos) : nullptr;
    auto* doc = docTemplate ? dynamic_cast<CMUIDoc*>(docTemplate->OpenDocumentFile(nullptr)) : nullptr;
    if (!doc)
        return;
    CMUIMap* map = doc->GetMapWnd();
    if (!map->LoadWorkspace(path)) {
        doc->OnCloseDocument();
        return;
    }
    map->InvalidateMap(nullptr, FALSE);
    doc->SetTitle(map->GetMapModel()->GetPathName());
    m_strWorkspacePath = path;
}
