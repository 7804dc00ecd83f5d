// The conflicts of a save: each object another editor changed or deleted
// since it was read, with who and when, and the user's choice for it (keep
// theirs, the row read again; or keep mine, written over theirs). Save goes
// on with the choices; Cancel saves nothing.
#pragma once

#include "model/store/PgTableStore.h"
#include "platform/controls/CListBox.h"
#include "platform/dialogs/CDialog.h"

#include <vector>

class CTableConflictDlg : public CDialog {
    DECLARE_DYNAMIC(CTableConflictDlg)

public:
    CTableConflictDlg(const CString& layerName, const std::vector<TableConflict>& conflicts, CWnd* parent = nullptr);

    // One choice per conflict, true for "keep mine"; all "keep theirs" at first.
    std::vector<bool> m_KeepMine;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnKeepMine();
    afx_msg void OnKeepTheirs();
    DECLARE_MESSAGE_MAP()

private:
    CString Line(size_t index) const;
    void Choose(bool mine);

    CString m_strLayer;
    std::vector<TableConflict> m_Conflicts;
    CListBox m_lbConflicts;
};
