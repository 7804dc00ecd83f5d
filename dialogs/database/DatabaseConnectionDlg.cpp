/*
 * Collects a PostgreSQL connection in a modal dialog. DoDataExchange moves the controls into the
 * public string members, which keep their values between showings. OnInitDialog names the window
 * after its purpose, or hides the schema and table rows when none is asked. OnOK checks the port
 * and the table name and fills in the schema before it closes with IDOK. GetSettings then hands
 * out trimmed copies; the password, schema and table stay in the members.
 */
#include "dialogs/database/DatabaseConnectionDlg.h"

#include "platform/base/MessageBox.h"
#include "platform/dialogs/DataExchange.h"
#include "resources/resource.h"

IMPLEMENT_DYNAMIC(CDatabaseConnectionDlg, CDialog)

namespace {
// Empty passes; otherwise at most five digits, which also keeps `value` from overflowing. For
// example "5432" passes, while "0", "70000" and "54a" fail.
bool PortIsValid(const CString& port)
{
    if (port.IsEmpty())
        return true;
    if (port.GetLength() > 5)
        return false;
    long value = 0;
    for (int i = 0; i < port.GetLength(); ++i) {
        if (port[i] < '0' || port[i] > '9')
            return false;
        value = value * 10 + (port[i] - '0');
    }
    return value >= 1 && value <= 65535;
}
}

CDatabaseConnectionDlg::CDatabaseConnectionDlg(Purpose purpose, CWnd* parent)
    : CDialog(IDD_DATABASE_CONNECTION, parent), m_Purpose(purpose)
{
}

PgConnectionSettings CDatabaseConnectionDlg::GetSettings() const
{
    PgConnectionSettings s;
    // The text is taken by value, so Trim changes a copy and never the member.
    const auto trimmed = [](CString text) { return text.Trim(); };
    s.service = trimmed(m_strService);
    s.host = trimmed(m_strHost);
    s.port = trimmed(m_strPort);
    s.database = trimmed(m_strDatabase);
    s.user = trimmed(m_strUser);
    // The library's own default when nothing was chosen.
    s.sslMode = m_strSslMode == "prefer" ? CString() : m_strSslMode;
    return s;
}

void CDatabaseConnectionDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_DB_SERVICE, m_strService);
    DDX_Text(pDX, IDC_DB_HOST, m_strHost);
    DDX_Text(pDX, IDC_DB_PORT, m_strPort);
    DDX_Text(pDX, IDC_DB_DATABASE, m_strDatabase);
    DDX_Text(pDX, IDC_DB_USER, m_strUser);
    DDX_Text(pDX, IDC_DB_PASSWORD, m_strPassword);
    DDX_CBString(pDX, IDC_DB_SSLMODE, m_strSslMode);
    DDX_Text(pDX, IDC_DB_SCHEMA, m_strSchema);
    DDX_Text(pDX, IDC_DB_TABLE_NAME, m_strTable);
}

BOOL CDatabaseConnectionDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The default button names what it starts, which is more than connecting.
    if (m_Purpose == kExportLayer) {
        SetWindowText("Export Layer To Database");
        SetDlgItemText(IDOK, "Export");
    } else if (m_Purpose == kNewLayer) {
        SetWindowText("New Layer In Database");
        SetDlgItemText(IDOK, "Create");
    } else
        HideTableRows();
    return TRUE;
}

// A table is chosen from the database's list afterwards: a schema or a new
// table's name typed here would be asked for nothing.
void CDatabaseConnectionDlg::HideTableRows()
{
    CWnd* user = GetDlgItem(IDC_DB_USER);
    CWnd* password = GetDlgItem(IDC_DB_PASSWORD);
    if (!user || !password)
        return;
    CRect userBox, passwordBox;
    user->GetWindowRect(&userBox);
    password->GetWindowRect(&passwordBox);
    // The height of the two hidden rows, schema and table, taken as twice the distance between the
    // user and password rows. For example, tops at 100 and 124 give 48 pixels.
    const int rows = 2 * (passwordBox.top - userBox.top);
    for (int id : {IDC_DB_SCHEMA_LABEL, IDC_DB_SCHEMA, IDC_DB_TABLE_LABEL, IDC_DB_TABLE_NAME})
        if (CWnd* item = GetDlgItem(id)) {
            item->ShowWindow(SW_HIDE);
            item->EnableWindow(FALSE);
        }
    for (int id : {IDOK, IDCANCEL})
        if (CWnd* button = GetDlgItem(id)) {
            CRect box;
            button->GetWindowRect(&box);
            // GetWindowRect gives screen coordinates, but a child's MoveWindow takes coordinates
            // in the dialog's client area.
            ScreenToClient(&box);
            button->MoveWindow(box.left, box.top - rows, box.Width(), box.Height());
        }
    CRect frame;
    GetWindowRect(&frame);
    // The dialog is shortened by the same amount the buttons moved up, so no blank band is left
    // under them.
    MoveWindow(frame.left, frame.top, frame.Width(), frame.Height() - rows);
}

void CDatabaseConnectionDlg::OnOK()
{
    // Copies the controls into the members; on failure the dialog stays open.
    if (!UpdateData(TRUE))
        return;
    // Checks a trimmed copy, so the member keeps exactly what was typed.
    if (!PortIsValid(CString(m_strPort).Trim())) {
        // The library's own words for it name a "connection option" no user set.
        AfxMessageBox("Enter the server's port as a number from 1 to 65535, or leave it empty for 5432.",
                      MB_OK | MB_ICONEXCLAMATION, 0);
        GotoDlgCtrl(GetDlgItem(IDC_DB_PORT));
        return;
    }
    // What the commands name the new table by, in their messages as on the server.
    m_strSchema.Trim();
    if (m_strSchema.IsEmpty())
        m_strSchema = "public";
    m_strTable.Trim();
    if (AsksTable() && m_strTable.IsEmpty()) {
        AfxMessageBox("Enter the name of the new table.", MB_OK | MB_ICONEXCLAMATION, 0);
        GotoDlgCtrl(GetDlgItem(IDC_DB_TABLE_NAME));
        return;
    }
    // EndDialog rather than CDialog::OnOK, since the data exchange has already been done above.
    EndDialog(IDOK);
}
