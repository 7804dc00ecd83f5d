/*
 * Each map-window hook is set to a function or lambda that builds its dialog on the stack, runs it
 * modally and hands back the dialog's result. Edited values reach the caller through its
 * references only when the dialog ends with IDOK. The browse and conversion progress windows, the
 * drawing-properties dialog and the table-save dialogs are installed by their own functions. The
 * Projections chooser is not in the hooks table: it is set on the preferences' General page.
 */
#include "app/DialogHooks.h"

#include "app/BrowseProgressWindow.h"
#include "app/ConversionProgressWindow.h"
#include "core/MapStyle.h"
#include "dialogs/ImageRegistrationDlg.h"
#include "dialogs/LabelPropertiesDlg.h"
#include "dialogs/LayerControlDlg.h"
#include "dialogs/LayerStructureDlg.h"
#include "dialogs/MUIObjectPropertySheet.h"
#include "dialogs/MapPropertyDlg.h"
#include "dialogs/PrefGeneralPage.h"
#include "dialogs/ProjectionDlg.h"
#include "dialogs/RenameLayerDlg.h"
#include "dialogs/TextPropertiesDlg.h"
#include "dialogs/convert/PropertiesSettingDlg.h"
#include "dialogs/database/DatabaseLayerCommands.h"
#include "dialogs/database/ServerWaitWindow.h"
#include "mapwindow/MUIDoc.h"
#include "mapwindow/MUIMap.h"
#include "mapwindow/MapDialogHooks.h"
#include "model/objects/MapText.h"

void InstallDialogHooks()
{
    InstallBrowseProgressWindow();
    InstallConversionProgressWindow();
    InstallDrawingPropertiesDialog();
    CMapDialogHooks& hooks = MapDialogHooks();
    InstallTableSaveDialogs();
    hooks.addDatabaseLayer = RunAddDatabaseLayer;
    hooks.importDatabaseLayer = RunImportDatabaseLayer;
    hooks.exportLayerToDatabase = RunExportLayerToDatabase;
    // Each call makes a new wait window titled "Opening", owned by the caller through the returned
    // pointer.
    hooks.serverWait = [](CWnd* parent) -> std::unique_ptr<CServerWait> {
        return std::make_unique<CServerWaitWindow>(parent, "Opening");
    };
    hooks.renameLayer = [](CString& name, CWnd* parent) -> INT_PTR {
        CRenameLayerDlg dialog(name, parent);
        const INT_PTR result = dialog.DoModal();
        if (result == IDOK)
            name = dialog.m_strName;
        // OK with the in-database box ticked comes back as IDYES, so the caller can tell the two
        // kinds of OK apart. Cancel and other results pass through unchanged.
        return result == IDOK && dialog.m_bInDatabase ? IDYES : result;
    };
    hooks.newTableLayer = RunNewTableLayer;
    hooks.layerControl = [](CMUIMap& map, CWnd* parent) -> INT_PTR {
        CLayerControlDlg dialog(&map, parent);
        return dialog.DoModal();
    };
    hooks.layerStructure = [](CMUIMap& map, CMapLayer* layer, CWnd* parent) -> INT_PTR {
        CLayerStructureDlg dialog(&map, layer, parent);
        return dialog.DoModal();
    };
    hooks.mapProperty = [](CMUIDoc& doc) -> INT_PTR {
        CMapPropertyDlg dialog(&doc);
        return dialog.DoModal();
    };
    hooks.textProperties = [](CMapText& text, BOOL& modified, CWnd* parent) -> INT_PTR {
        // The dialog edits a list of texts; here it gets a list holding just this one.
        CTextPropertiesDlg dialog({&text}, parent);
        const INT_PTR result = dialog.DoModal();
        // False on cancel; on OK, true only when the dialog reports a change.
        modified = result == IDOK && dialog.IsModified();
        return result;
    };
    hooks.objectProperties = [](CMapObject& object, CMapStyle& style, BOOL& dataChanged, CWnd*) -> INT_PTR {
        // The sheet has no parent window, as the design shows it.
        CMUIObjectPropertySheet sheet(&object, "Object Properties", nullptr, 0);
        const INT_PTR result = sheet.DoModal();
        if (result == IDOK) {
            // The sheet's style and data-changed flag are copied out only on IDOK; on cancel the
            // caller's style and flag stay as they were.
            style = *sheet.GetStyle();
            dataChanged = sheet.IsDataChanged();
        }
        return result;
    };
    hooks.labelProperties = [](const std::vector<CMapLabel*>& labels, CWnd* parent) -> INT_PTR {
        CLabelPropertiesDlg dialog(labels, parent);
        return dialog.DoModal();
    };
    hooks.imageRegistration = [](CMapImage& image, CWnd* parent) -> INT_PTR {
        CImageRegistrationDlg dialog(&image, parent);
        return dialog.DoModal();
    };
    // The dialog writes the chosen system and code back through the pointers it is given.
    CPrefGeneralPage::SetProjectionChooser([](int& code, OGRSpatialReference** system, CWnd*) -> INT_PTR {
        CProjectionDlg dialog(system, &code);
        return dialog.DoModal();
    });
}
