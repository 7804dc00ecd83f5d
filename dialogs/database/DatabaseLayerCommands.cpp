#include "dialogs/database/DatabaseLayerCommands.h"

#include "dialogs/database/DatabaseConnectionDlg.h"
#include "dialogs/database/DatabaseTablesDlg.h"
#include "dialogs/database/RememberedConnection.h"
#include "dialogs/database/ServerWaitWindow.h"
#include "dialogs/database/TableConflictDlg.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapModel.h"
#include "model/store/PgConnection.h"
#include "model/store/PgNameLength.h"
#include "model/store/PgNames.h"
#include "model/store/PgSessionPasswords.h"
#include "model/store/PgTableStore.h"
#include "platform/base/MessageBox.h"
#include "platform/dialogs/CommonDialogs.h"

#include <algorithm>
#include <functional>
#include <memory>

namespace {
// Seconds a server has to answer a connection.
constexpr int kConnectTimeout = 15;
// How long a save waits for its server before its progress window shows.
constexpr DWORD kSaveWindowAfterMs = 400;

// A wait for the server shown in `wait`, given up once the user cancelled.
std::function<bool()> WaitingIn(CServerWaitWindow& wait)
{
    return [&wait]() { return wait.Continue(-1); };
}

// Connects as the dialog says, waiting in `wait`; null when it failed or was
// cancelled (a failure told, and `failed` set; a Cancel not).
std::shared_ptr<CPgConnection> ConnectWithProgress(CMapModel& model, const CDatabaseConnectionDlg& dialog,
                                                   CServerWaitWindow& wait, bool& failed)
{
    failed = false;
    const PgConnectionSettings settings = dialog.GetSettings();
    if (std::shared_ptr<CPgConnection> shared = model.FindTableConnection(settings))
        return shared;
    // A password left empty is the one typed for these settings earlier in
    // the session, if any (else ~/.pgpass or none).
    const bool typed = !dialog.m_strPassword.IsEmpty();
    const CString password = typed ? dialog.m_strPassword : SessionPassword(settings);
    wait.Begin("Connecting to " + settings.Describe() + " ...", 0);
    try {
        std::shared_ptr<CPgConnection> connection(
            CPgConnection::Connect(settings, password, kConnectTimeout, WaitingIn(wait)));
        if (typed)
            KeepSessionPassword(settings, password);
        return connection;
    } catch (const CPgError& e) {
        wait.Close();
        // One the server no longer takes is asked for again rather than tried at every command.
        if (!typed && !password.IsEmpty() && e.GetKind() == CPgError::kAuthentication)
            ForgetSessionPassword(settings);
        failed = e.GetKind() != CPgError::kCancelled;
        if (failed)
            AfxMessageBox(e.GetMessage(), MB_OK | MB_ICONEXCLAMATION, 0);
        return nullptr;
    }
}

// Shows `dialog` until it connects: a connection that failed (told) asks
// again with what was typed, so that a wrong password or database name is
// mended rather than typed anew. The connection made is remembered for the
// next command. Null once the user cancelled either window.
std::shared_ptr<CPgConnection> AskAndConnect(CMapModel& model, CDatabaseConnectionDlg& dialog, CWnd* parent,
                                             const char* caption)
{
    for (;;) {
        if (dialog.DoModal() != IDOK)
            return nullptr;
        CServerWaitWindow wait(parent, caption);
        bool failed = false;
        std::shared_ptr<CPgConnection> connection = ConnectWithProgress(model, dialog, wait, failed);
        if (connection)
            RememberConnection(dialog, false);
        if (connection || !failed)
            return connection;
    }
}

// Whether the database has PostGIS, the dialog's schema is in it and its new
// table's name free there; when not, the user is told and `ask` set, so that the dialog
// is shown again to mend the name rather than typed anew after the copy failed.
bool NewTableHasAPlace(CPgConnection& connection, const CDatabaseConnectionDlg& dialog, CWnd* parent,
                       const char* caption, bool& ask)
{
    ask = false;
    const CString& schema = dialog.m_strSchema;
    const CString& table = dialog.m_strTable;
    CServerWaitWindow wait(parent, caption);
    wait.Begin("Looking for " + schema + "." + table + " ...", 0);
    try {
        CPgConnection::WaitScope scope(connection, WaitingIn(wait));
        // A database without PostGIS is asked again, as Add Database Layer
        // asks it, rather than found at the copy, which ends the command.
        CheckPostgis(connection);
        const CPgResult r = connection.Exec("SELECT to_regnamespace($1) IS NOT NULL, to_regclass($2) IS NOT NULL",
                                            {PgParam::Text(QuoteIdentifier(schema)),
                                             PgParam::Text(QualifiedTable(schema, table))});
        const long long longest = LongestServerName(connection);
        wait.Close();
        if (table.GetLength() > longest)
            AfxMessageBox(NameTooLongMessage("table", table, longest), MB_OK | MB_ICONEXCLAMATION, 0);
        else if (!r.Bool(0, 0))
            AfxMessageBox("The schema " + schema + " is not in the database: enter one of its schemas.",
                          MB_OK | MB_ICONEXCLAMATION, 0);
        else if (r.Bool(0, 1))
            AfxMessageBox("A table named " + table + " is already in the schema " + schema +
                              ": enter another name.",
                          MB_OK | MB_ICONEXCLAMATION, 0);
        else
            return true;
        ask = true;
    } catch (const CPgError& e) {
        wait.Close();
        if (e.GetKind() != CPgError::kCancelled)
            AfxMessageBox(e.GetMessage(), MB_OK | MB_ICONEXCLAMATION, 0);
        ask = e.GetKind() == CPgError::kNoPostgis;
    }
    return false;
}

// The connection for a new table the dialog names, asked again until the
// name has a place in the database; null once the user gave up (or told why).
std::shared_ptr<CPgConnection> ConnectForNewTable(CMapModel& model, CDatabaseConnectionDlg& dialog, CWnd* parent,
                                                  const char* caption)
{
    for (;;) {
        std::shared_ptr<CPgConnection> connection = AskAndConnect(model, dialog, parent, caption);
        if (!connection)
            return nullptr;
        bool ask = false;
        if (NewTableHasAPlace(*connection, dialog, parent, caption, ask)) {
            RememberConnection(dialog, true);
            return connection;
        }
        if (!ask)
            return nullptr;
    }
}

// Asks for a server, connects and lets the user choose one of its tables with
// a geometry column; false when the user gave up or it failed (told). A
// database the tables cannot be listed from (no PostGIS in it) asks for the
// connection again, as a failed connection does.
bool ConnectAndChooseTable(CMapModel& model, CWnd* parent, bool import, std::shared_ptr<CPgConnection>& connection,
                           GeometryTableInfo& chosen)
{
    CDatabaseConnectionDlg dialog(CDatabaseConnectionDlg::kAddLayer, parent);
    OfferRememberedConnection(dialog);
    std::vector<GeometryTableInfo> tables;
    for (bool listed = false; !listed;) {
        connection = AskAndConnect(model, dialog, parent, "Connecting");
        if (!connection)
            return false;
        CServerWaitWindow wait(parent, "Connecting");
        wait.Begin("Reading the tables of " + connection->GetSettings().Describe() + " ...", 0);
        try {
            CPgConnection::WaitScope scope(*connection, WaitingIn(wait));
            tables = ListGeometryTables(*connection);
            listed = true;
        } catch (const CPgError& e) {
            wait.Close();
            if (e.GetKind() == CPgError::kCancelled)
                return false;
            AfxMessageBox(e.GetMessage(), MB_OK | MB_ICONEXCLAMATION, 0);
            if (e.GetKind() != CPgError::kNoPostgis)
                return false;
        }
    }
    if (tables.empty()) {
        AfxMessageBox("The database holds no table with a geometry column.", MB_OK | MB_ICONINFORMATION, 0);
        return false;
    }
    CDatabaseTablesDlg chooser(tables, parent, import);
    if (chooser.DoModal() != IDOK)
        return false;
    chosen = chooser.m_Chosen;
    return true;
}

// Gives `added` a name no other layer of `model` has: a map of two layers of
// one name cannot be saved, and a table exported from a layer of the map,
// added as the export advises, comes back under that layer's name.
void GiveFreeName(const CMapModel& model, CMapLayer& added)
{
    const auto taken = [&model, &added](const CString& name) {
        for (int i = 0; i < model.GetLayerCount(); ++i)
            if (model.GetLayerAt(i) != &added && model.GetLayerAt(i)->GetName() == name)
                return true;
        return false;
    };
    const CString base = added.GetName();
    CString name = base;
    for (int n = 2; taken(name); ++n)
        name.Format("%s_%d", (LPCTSTR)base, n);
    if (name != base)
        added.SetName(name);
}

// The rows read so far, shown in `wait`; false (cancel) once the user cancelled.
std::function<bool(long long)> RowsShownIn(CServerWaitWindow& wait)
{
    return [&wait](long long done) { return wait.Continue(done); };
}
}

INT_PTR RunAddDatabaseLayer(CMapModel& model, CWnd* parent)
{
    std::shared_ptr<CPgConnection> connection;
    GeometryTableInfo chosen;
    if (!ConnectAndChooseTable(model, parent, false, connection, chosen))
        return IDCANCEL;
    CServerWaitWindow wait(parent, "Opening");
    wait.Begin("Reading " + chosen.schema + "." + chosen.table + " ...", std::max(1LL, chosen.estimatedRows));
    CString error, notes;
    CMapLayer* layer = nullptr;
    {
        CPgConnection::WaitScope scope(*connection, WaitingIn(wait));
        layer = model.OpenTableLayer(connection, chosen.schema, chosen.table, RowsShownIn(wait), error, notes,
                                     nullptr, chosen.column);
    }
    wait.Close();
    if (!layer) {
        AfxMessageBox(error, MB_OK | MB_ICONEXCLAMATION, 0);
        return IDCANCEL;
    }
    GiveFreeName(model, *layer);
    if (!notes.IsEmpty())
        AfxMessageBox(notes, MB_OK | MB_ICONINFORMATION, 0);
    return IDOK;
}

INT_PTR RunImportDatabaseLayer(CMapModel& model, CWnd* parent)
{
    std::shared_ptr<CPgConnection> connection;
    GeometryTableInfo chosen;
    if (!ConnectAndChooseTable(model, parent, true, connection, chosen))
        return IDCANCEL;
    CString path;
    for (CString offered = chosen.table;;) {
        CFileDialog file(FALSE, "*.klz", offered, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                         "Terravue Layer(*.klz)|*.klz||");
        if (file.DoModal() != IDOK)
            return IDCANCEL;
        path = file.GetPathName();
        // Replaced, a layer of this map would lose its file under it.
        if (!model.IsOpenInMap(path))
            break;
        AfxMessageBox("The file " + path + " is a layer of this map: choose another file for the copy.",
                      MB_OK | MB_ICONEXCLAMATION, 0);
        offered = path;
    }
    CServerWaitWindow wait(parent, "Import");
    wait.Begin("Reading " + chosen.schema + "." + chosen.table + " ...", std::max(1LL, chosen.estimatedRows));
    CString error, notes;
    BOOL done = FALSE;
    {
        CPgConnection::WaitScope scope(*connection, WaitingIn(wait));
        done = model.ImportTableToFile(connection, chosen.schema, chosen.table, path, RowsShownIn(wait), error,
                                       &notes, chosen.column);
    }
    wait.Close();
    if (!done) {
        AfxMessageBox(error, MB_OK | MB_ICONEXCLAMATION, 0);
        return IDCANCEL;
    }
    // Rows the file could not take (no geometry) are told, as when the table is added.
    if (!notes.IsEmpty())
        AfxMessageBox(notes, MB_OK | MB_ICONINFORMATION, 0);
    return model.OpenLayer(path, nullptr) ? IDOK : IDCANCEL;
}

INT_PTR RunExportLayerToDatabase(CMapModel& model, CMapLayer& layer, CWnd* parent)
{
    CDatabaseConnectionDlg dialog(CDatabaseConnectionDlg::kExportLayer, parent);
    OfferRememberedConnection(dialog);
    dialog.m_strTable = layer.GetName();
    std::shared_ptr<CPgConnection> connection = ConnectForNewTable(model, dialog, parent, "Export");
    if (!connection)
        return IDCANCEL;
    CServerWaitWindow wait(parent, "Export");
    wait.Begin("Copying " + layer.GetName() + " into the database ...", std::max(1, layer.GetObjectCount()));
    CString error;
    BOOL done = FALSE;
    {
        // A Cancel closes the connection, and the server rolls the new table back.
        CPgConnection::WaitScope scope(*connection, WaitingIn(wait));
        done = model.ExportLayerToTable(&layer, *connection, dialog.m_strSchema, CString(dialog.m_strTable).Trim(),
                                        RowsShownIn(wait), error);
    }
    wait.Close();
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
    CDatabaseConnectionDlg dialog(CDatabaseConnectionDlg::kNewLayer, parent);
    OfferRememberedConnection(dialog);
    dialog.m_strTable = name;
    std::shared_ptr<CPgConnection> connection = ConnectForNewTable(model, dialog, parent, "New Layer");
    if (!connection)
        return nullptr;
    CServerWaitWindow wait(parent, "New Layer");
    wait.Begin("Making the table " + CString(dialog.m_strTable).Trim() + " ...", 0);
    CString error;
    CMapLayer* layer = nullptr;
    {
        CPgConnection::WaitScope scope(*connection, WaitingIn(wait));
        layer = model.NewTableLayer(connection, dialog.m_strSchema, CString(dialog.m_strTable).Trim(), error);
    }
    wait.Close();
    if (!layer)
        AfxMessageBox(error, MB_OK | MB_ICONEXCLAMATION, 0);
    return layer;
}

void InstallTableSaveDialogs()
{
    // A save is quick as a rule: its window shows only for a wait worth a Cancel.
    CMapModel::SetSaveWaitWindow([](const CString& caption) -> std::unique_ptr<CServerWait> {
        return std::make_unique<CServerWaitWindow>(nullptr, caption, kSaveWindowAfterMs);
    });
    CMapModel::SetConflictChooser(
        [](CMapLayer* layer, const std::vector<TableConflict>& conflicts, std::vector<bool>& keepMine) {
            CTableConflictDlg dialog(layer->GetName(), conflicts, nullptr);
            if (dialog.DoModal() != IDOK)
                return false;
            keepMine = dialog.m_KeepMine;
            return true;
        });
}
