/*
 * Lets the user pick one geometry column of a database table. The constructor copies the tables
 * and marks each entry whose schema and table name occur more than once. OnInitDialog adds one
 * list line per entry in m_Tables order, and OnOK maps the selection back by that index into
 * m_Chosen. A double-click goes through OnOK, so both ways of choosing share its range check. With
 * import set, only the caption and the OK button's text change.
 */
#include "dialogs/database/DatabaseTablesDlg.h"

#include "platform/dialogs/DataExchange.h"
#include "platform/wnd/Messages.h"
#include "resources/resource.h"

#include <map>
#include <string>
#include <utility>

IMPLEMENT_DYNAMIC(CDatabaseTablesDlg, CDialog)

BEGIN_MESSAGE_MAP(CDatabaseTablesDlg, CDialog)
    ON_LBN_DBLCLK(IDC_DB_TABLES, OnDoubleClick)
END_MESSAGE_MAP()

CDatabaseTablesDlg::CDatabaseTablesDlg(std::vector<GeometryTableInfo> tables, CWnd* parent, bool import)
    : CDialog(IDD_DATABASE_TABLES, parent), m_Tables(std::move(tables)), m_bImport(import)
{
    // Counted once each: a database may hold thousands of tables.
    std::map<std::pair<std::string, std::string>, int> columns;
    // The first pass counts the lines of each (schema, table) pair, and the second marks every
    // line of a pair counted more than once, e.g. a table with two geometry columns has both its
    // lines marked.
    for (const GeometryTableInfo& t : m_Tables)
        ++columns[{t.schema.GetString(), t.table.GetString()}];
    for (const GeometryTableInfo& t : m_Tables)
        m_Several.push_back(columns[{t.schema.GetString(), t.table.GetString()}] > 1);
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
        if (m_Several[i])
            kind += " in " + t.column;
        CString rows;
        // A negative estimate reads as unknown; otherwise e.g. 1 gives "about 1 row" and 1200 with
        // rowsAtLeast gives "at least 1200 rows".
        if (t.estimatedRows < 0)
            rows = "rows not known";
        else
            rows.Format("%s %lld %s", t.rowsAtLeast ? "at least" : "about", t.estimatedRows,
                        t.estimatedRows == 1 ? "row" : "rows");
        CString line;
        // Each line reads as schema.table, then in parentheses the kind (with its column when
        // marked), the SRID and the row text.
        line.Format("%s.%s  (%s, SRID %d, %s)", (LPCTSTR)t.schema, (LPCTSTR)t.table, (LPCTSTR)kind, t.srid,
                    (LPCTSTR)rows);
        m_lbTables.AddString(line);
    }
    if (!m_Tables.empty())
        m_lbTables.SetCurSel(0);
    return TRUE;
}

void CDatabaseTablesDlg::OnOK()
{
    const int chosen = m_lbTables.GetCurSel();
    // With nothing selected (-1), OK does nothing and the dialog stays open.
    if (chosen < 0 || chosen >= (int)m_Tables.size())
        return;
    // The list index doubles as an index into m_Tables because the lines were added in that order.
    m_Chosen = m_Tables[(size_t)chosen];
    EndDialog(IDOK);
}

void CDatabaseTablesDlg::OnDoubleClick()
{
    OnOK();
}
