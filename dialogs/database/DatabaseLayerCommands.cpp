#include "dialogs/database/DatabaseLayerCommands.h"

#include "dialogs/controls/ProgressWindow.h"
#include "dialogs/database/DatabaseConnectionDlg.h"
#include "dialogs/database/DatabaseTablesDlg.h"
#include "dialogs/database/TableConflictDlg.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapModel.h"
#include "model/store/PgConnection.h"
#include "model/store/PgTableStore.h"
#include "platform/base/MessageBox.h"
#include "platform/dialogs/CommonDialogs.h"

#include <algorithm>
#include <memory>

namespace {
// Seconds a server has to answer a connection.
constexpr int kConnectTimeout = 15;

std::shared_ptr<CPgConnection> ConnectWithProgress(CMapModel& model, const CDatabaseConnectionDlg& dialog, CWnd* parent)
{
    const PgConnectionSettings settings = dialog.GetSettings();
    if (std::shared_ptr<CPgConnection> shared = model.FindTableConnection(settings))
        return shared;
    CProgressWindow progress(parent, "Connecting", TRUE);
    progress.SetText("Connecting to %s ...", (LPCTSTR)settings.Describe());
    progress.SetRange(0, 1, 1);
    try {
        std::shared_ptr<CPgConnection> connection(
            CPgConnection::Connect(settings, dialog.m_strPassword, kConnectTimeout, [&progress]() {
                progress.PumpMessages(TRUE);
                return !progress.IsCancelled();
            }));
        progress.DestroyWindow();
        return connection;
    } catch (const CPgError& e) {
        progress.DestroyWindow();
        if (e.GetKind() != CPgError::kCancelled)
            AfxMessageBox(e.GetMessage(), MB_OK | MB_ICONEXCLAMATION, 0);
        return nullptr;
    }
}

// Asks for a server, connects and lets the user choose one of its tables with
// a geometry column; false when the user gave up or it failed (told).
bool ConnectAndChooseTable(CMapModel& model, CWnd* parent, std::shared_ptr<CPgConnection>& connection,
                           GeometryTableInfo& chosen)
{
    CDatabaseConnectionDlg dialog(false, parent);
    if (dialog.DoModal() != IDOK)
        return false;
    connection = ConnectWithProgress(model, dialog, parent);
    if (!connection)
        return false;
    std::vector<GeometryTableInfo> tables;
    try {
        tables = ListGeometryTables(*connection);
    } catch (const CPgError& e) {
        AfxMessageBox(e.GetMessage(), MB_OK | MB_ICONEXCLAMATION, 0);
        return false;
    }
    if (tables.empty()) {
        AfxMessageBox("The database holds no table with a geometry column.", MB_OK | MB_ICONINFORMATION, 0);
        return false;
    }
    CDatabaseTablesDlg chooser(tables, parent);
    if (chooser.DoModal() != IDOK)
        return false;
    chosen = chooser.m_Chosen;
    return true;
}
}

INT_PTR RunAddDatabaseLayer(CMapModel& model, CWnd* parent)
{
    std::shared_ptr<CPgConnection> connection;
    GeometryTableInfo chosen;
    if (!ConnectAndChooseTable(model, parent, connection, chosen))
        return IDCANCEL;
    CProgressWindow progress(parent, "Opening", TRUE);
    progress.SetText("Reading %s.%s ...", (LPCTSTR)chosen.schema, (LPCTSTR)chosen.table);
    const long long rows = std::max(1LL, chosen.estimatedRows);
    progress.SetRange(0, 1000, 1);
    CString error, notes;
    CMapLayer* layer = model.OpenTableLayer(connection, chosen.schema, chosen.table,
                                            [&](long long done) {
                                                progress.SetPos((int)std::min(1000LL, done * 1000 / rows));
                                                progress.PumpMessages(TRUE);
                                                return !progress.IsCancelled();
                                            },
                                            error, notes);
    progress.DestroyWindow();
    if (!layer) {
        AfxMessageBox(error, MB_OK | MB_ICONEXCLAMATION, 0);
        return IDCANCEL;
    }
    if (!notes.IsEmpty())
        AfxMessageBox(notes, MB_OK | MB_ICONINFORMATION, 0);
    return IDOK;
}

INT_PTR RunImportDatabaseLayer(CMapModel& model, CWnd* parent)
{
    std::shared_ptr<CPgConnection> connection;
    GeometryTableInfo chosen;
    if (!ConnectAndChooseTable(model, parent, connection, chosen))
        return IDCANCEL;
    CFileDialog file(FALSE, "*.klz", chosen.table, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                     "Terravue Layer(*.klz)|*.klz||");
    if (file.DoModal() != IDOK)
        return IDCANCEL;
    const CString path = file.GetPathName();
    CProgressWindow progress(parent, "Import", TRUE);
    progress.SetText("Reading %s.%s ...", (LPCTSTR)chosen.schema, (LPCTSTR)chosen.table);
    const long long rows = std::max(1LL, chosen.estimatedRows);
    progress.SetRange(0, 1000, 1);
    CString error;
    const BOOL done = model.ImportTableToFile(connection, chosen.schema, chosen.table, path,
                                              [&](long long read) {
                                                  progress.SetPos((int)std::min(1000LL, read * 1000 / rows));
                                                  progress.PumpMessages(TRUE);
                                                  return !progress.IsCancelled();
                                              },
                                              error);
    progress.DestroyWindow();
    if (!done) {
        AfxMessageBox(error, MB_OK | MB_ICONEXCLAMATION, 0);
        return IDCANCEL;
    }
    return model.OpenLayer(path, nullptr) ? IDOK : IDCANCEL;
}

INT_PTR RunExportLayerToDatabase(CMapModel& model, CMapLayer& layer, CWnd* parent)
{
    CDatabaseConnectionDlg dialog(true, parent);
    dialog.m_strTable = layer.GetName();
    if (dialog.DoModal() != IDOK)
        return IDCANCEL;
    std::shared_ptr<CPgConnection> connection = ConnectWithProgress(model, dialog, parent);
    if (!connection)
        return IDCANCEL;
    CProgressWindow progress(parent, "Export", TRUE);
    progress.SetText("Copying %s into the database ...", (LPCTSTR)layer.GetName());
    const int count = std::max(1, layer.GetObjectCount());
    progress.SetRange(0, count, 1);
    CString error;
    const BOOL done = model.ExportLayerToTable(&layer, *connection, dialog.m_strSchema, CString(dialog.m_strTable).Trim(),
                                               [&](long long rows) {
                                                   progress.SetPos((int)std::min<long long>(rows, count));
                                                   progress.PumpMessages(TRUE);
                                                   return !progress.IsCancelled();
                                               },
                                               error);
    progress.DestroyWindow();
    if (!done) {
        AfxMessageBox(error, MB_OK | MB_ICONEXCLAMATION, 0);
        return IDCANCEL;
    }
    AfxMessageBox("The layer " + layer.GetName() + " was copied into the table " + dialog.m_strSchema + "." +
                      dialog.m_strTable + ". Add it with Layer > Add Database Layer to edit it there.",
                  MB_OK | MB_ICONINFORMATION, 0);
    return IDOK;
}

CMapLayer* RunNewTableLayer(CMapModel& model, const CString& name, CWnd* parent)
{
    CDatabaseConnectionDlg dialog(true, parent);
    dialog.m_strTable = name;
    if (dialog.DoModal() != IDOK)
        return nullptr;
    std::shared_ptr<CPgConnection> connection = ConnectWithProgress(model, dialog, parent);
    if (!connection)
        return nullptr;
    CString error;
    CMapLayer* layer = model.NewTableLayer(connection, dialog.m_strSchema, CString(dialog.m_strTable).Trim(), error);
    if (!layer)
        AfxMessageBox(error, MB_OK | MB_ICONEXCLAMATION, 0);
    return layer;
}

void InstallTableConflictDialog()
{
    CMapModel::SetConflictChooser(
        [](CMapLayer* layer, const std::vector<TableConflict>& conflicts, std::vector<bool>& keepMine) {
            CTableConflictDlg dialog(layer->GetName(), conflicts, nullptr);
            if (dialog.DoModal() != IDOK)
                return false;
            keepMine = dialog.m_KeepMine;
            return true;
        });
}
