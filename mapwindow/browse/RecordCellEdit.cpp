// The in-place cell editor of the record lists (RecordCellEdit.h).
#include "mapwindow/browse/RecordCellEdit.h"

BEGIN_MESSAGE_MAP(CRecordCellEdit, CEdit)
    ON_WM_GETDLGCODE()
    ON_WM_KEYDOWN()
    ON_WM_CHAR()
    ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

UINT CRecordCellEdit::OnGetDlgCode()
{
    // Enter and Escape are the editor's, not the dialog's or the frame's.
    return DLGC_WANTALLKEYS | CEdit::OnGetDlgCode();
}

void CRecordCellEdit::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    if (key == VK_RETURN || key == VK_ESCAPE) {
        End(key == VK_RETURN);
        return;
    }
    CEdit::OnKeyDown(key, repeat, flags);
}

void CRecordCellEdit::OnChar(UINT ch, UINT repeat, UINT flags)
{
    if (ch == '\r' || ch == 0x1b)
        return;   // handled as keys
    CEdit::OnChar(ch, repeat, flags);
}

void CRecordCellEdit::OnKillFocus(CWnd* newWnd)
{
    CEdit::OnKillFocus(newWnd);
    End(TRUE);
}

void CRecordCellEdit::End(BOOL commit)
{
    if (m_bEnded)
        return;
    m_bEnded = true;
    if (m_Ended)
        m_Ended(commit);
}
