/*
 * Lists the conflicts of a save, one line each, ending in the current choice. Keep Mine and Keep
 * Theirs set the choice of the selected line and rewrite that line. The caller reads m_KeepMine
 * once the dialog ends, indexed like the conflicts and the list lines.
 */
#include "dialogs/database/TableConflictDlg.h"

#include "platform/dialogs/DataExchange.h"
#include "platform/wnd/Messages.h"
#include "resources/resource.h"

IMPLEMENT_DYNAMIC(CTableConflictDlg, CDialog)

BEGIN_MESSAGE_MAP(CTableConflictDlg, CDialog)
    ON_BN_CLICKED(IDC_KEEP_MINE, OnKeepMine)
    ON_BN_CLICKED(IDC_KEEP_THEIRS, OnKeepTheirs)
END_MESSAGE_MAP()

CTableConflictDlg::CTableConflictDlg(const CString& layerName, const std::vector<TableConflict>& conflicts,
                                     CWnd* parent)
    : CDialog(IDD_TABLE_CONFLICTS, parent), m_KeepMine(conflicts.size(), false), m_strLayer(layerName),
      m_Conflicts(conflicts)
{
}

void CTableConflictDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_CONFLICT_LIST, m_lbConflicts);
}

CString CTableConflictDlg::Line(size_t i) const
{
    const TableConflict& c = m_Conflicts[i];
    CString line;
    // A deletion is reported as such even when an editor name is present.
    if (c.deleted)
        line.Format("Object %lld: deleted by another editor", c.id);
    else if (c.editor.IsEmpty())
        // A table another program made keeps no editor's name nor time.
        line.Format("Object %lld: changed by another editor (who and when: unknown, the table does not record it)",
                    c.id);
    else
        line.Format("Object %lld: changed by %s at %s", c.id, (LPCTSTR)c.editor, (LPCTSTR)c.when);
    // The suffix is taken from m_KeepMine, so a rewritten line shows the choice just made.
    return line + (m_KeepMine[i] ? " - keep mine" : " - keep theirs");
}

BOOL CTableConflictDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText("Conflicting Changes in " + m_strLayer);
    for (size_t i = 0; i < m_Conflicts.size(); ++i)
        m_lbConflicts.AddString(Line(i));
    if (!m_Conflicts.empty())
        m_lbConflicts.SetCurSel(0);
    return TRUE;
}

void CTableConflictDlg::Choose(bool mine)
{
    const int at = m_lbConflicts.GetCurSel();
    // With no line selected, the button changes nothing.
    if (at < 0 || at >= (int)m_Conflicts.size())
        return;
    m_KeepMine[(size_t)at] = mine;
    // The line is deleted and inserted again at the same index, which keeps the list aligned with
    // m_Conflicts.
    m_lbConflicts.DeleteString((UINT)at);
    m_lbConflicts.InsertString(at, Line((size_t)at));
    // The selection moves to the next line so repeated clicks walk down the list; on the last line
    // it stays, e.g. with 3 conflicts, index 2 stays 2.
    m_lbConflicts.SetCurSel(std::min(at + 1, (int)m_Conflicts.size() - 1));
}

void CTableConflictDlg::OnKeepMine()
{
    Choose(true);
}

void CTableConflictDlg::OnKeepTheirs()
{
    Choose(false);
}
