#include "dialogs/database/DatabaseTablesDlg.h"

#include "platform/dialogs/DataExchange.h"
#include "platform/wnd/Messages.h"
#include "resources/resource.h"

#include <algorithm>
#include <cstring>

IMPLEMENT_DYNAMIC(CDatabaseTablesDlg, CDialog)

BEGIN_MESSAGE_MAP(CDatabaseTablesDlg, CDialog)
    ON_LBN_DBLCLK(IDC_DB_TABLES, OnDoubleClick)
END_MESSAGE_MAP()

CDatabaseTablesDlg::CDatabaseTablesDlg(std::vector<GeometryTableInfo> tables, CWnd* parent, bool import)
    : CDialog(IDD_DATABASE_TABLES, parent), m_bImport(import)
{
    for (GeometryTableInfo& t : tables) {
        const auto same = std::find_if(m_Tables.begin(), m_Tables.end(), [&t](const GeometryTableInfo& kept) {
            return kept.schema == t.schema && kept.table == t.table;
        });
        if (same == m_Tables.end()) {
            m_Tables.push_back(std::move(t));
            m_Unshown.emplace_back();
            continue;
        }
        // Column names compare byte by byte, as the catalogue orders them
        // when the layer picks its column.
        std::vector<CString>& unshown = m_Unshown[(size_t)(same - m_Tables.begin())];
        if (strcmp(t.column, same->column) < 0) {
            unshown.push_back(same->column);
            *same = std::move(t);
        } else
            unshown.push_back(t.column);
    }
}

void CDatabaseTablesDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_DB_TABLES, m_lbTables);
}

BOOL CDatabaseTablesDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (m_bImport) {
        SetWindowText("Import Database Layer");
        SetDlgItemText(IDOK, "Import...");
    }
    for (size_t i = 0; i < m_Tables.size(); ++i) {
        const GeometryTableInfo& t = m_Tables[i];
        CString kind = t.kind;
        CString unshown;
        if (!m_Unshown[i].empty()) {
            kind += " in " + t.column;
            for (const CString& column : m_Unshown[i])
                unshown += (unshown.IsEmpty() ? "; " : ", ") + column;
            unshown += m_Unshown[i].size() == 1 ? " is not shown" : " are not shown";
        }
        CString rows;
        if (t.estimatedRows < 0)
            rows = "rows not known";
        else
            rows.Format("%s %lld %s", t.rowsAtLeast ? "at least" : "about", t.estimatedRows,
                        t.estimatedRows == 1 ? "row" : "rows");
        CString line;
        line.Format("%s.%s  (%s, SRID %d, %s%s)", (LPCTSTR)t.schema, (LPCTSTR)t.table, (LPCTSTR)kind, t.srid,
                    (LPCTSTR)rows, (LPCTSTR)unshown);
        m_lbTables.AddString(line);
    }
    if (!m_Tables.empty())
        m_lbTables.SetCurSel(0);
    return TRUE;
}

void CDatabaseTablesDlg::OnOK()
{
    const int chosen = m_lbTables.GetCurSel();
    if (chosen < 0 || chosen >= (int)m_Tables.size())
        return;
    m_Chosen = m_Tables[(size_t)chosen];
    EndDialog(IDOK);
}

void CDatabaseTablesDlg::OnDoubleClick()
{
    OnOK();
}
