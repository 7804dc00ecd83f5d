#include "dialogs/database/DatabaseConnectionDlg.h"

#include "dialogs/DialogFont.h"
#include "platform/base/MessageBox.h"
#include "platform/dialogs/DataExchange.h"
#include "resources/resource.h"

IMPLEMENT_DYNAMIC(CDatabaseConnectionDlg, CDialog)

namespace {
const char* const kSslModes[] = {"prefer", "disable", "allow", "require", "verify-ca", "verify-full"};
}

CDatabaseConnectionDlg::CDatabaseConnectionDlg(bool askTable, CWnd* parent)
    : CDialog(IDD_DATABASE_CONNECTION, parent), m_bAskTable(askTable)
{
}

PgConnectionSettings CDatabaseConnectionDlg::GetSettings() const
{
    PgConnectionSettings s;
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
    DDX_Control(pDX, IDC_DB_SSLMODE, m_cbSslMode);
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
    for (const char* mode : kSslModes)
        m_cbSslMode.AddString(mode);
    m_cbSslMode.SetCurSel(0);
    if (!m_bAskTable)
        if (CWnd* table = GetDlgItem(IDC_DB_TABLE_NAME))
            table->EnableWindow(FALSE);
    if (m_bAskTable)
        SetWindowText("Export Layer To Database");
    return TRUE;
}

void CDatabaseConnectionDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    if (m_bAskTable && m_strTable.Trim().IsEmpty()) {
        AfxMessageBox("Enter the name of the new table.", MB_OK | MB_ICONEXCLAMATION, 0);
        return;
    }
    EndDialog(IDOK);
}
