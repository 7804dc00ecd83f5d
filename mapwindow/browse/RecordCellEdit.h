// The edit control laid over a record list's cell while it is edited: Enter
// ends the edit keeping the text, Escape ends it giving the text up, and the
// focus leaving it ends it keeping the text. The list decides what is kept.
#pragma once

#include "platform/controls/CEdit.h"

#include <functional>

class CRecordCellEdit : public CEdit {
public:
    // `ended(commit)` is called once per edit, after which the list may destroy the control.
    explicit CRecordCellEdit(std::function<void(BOOL commit)> ended) : m_Ended(std::move(ended)) {}

protected:
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
    afx_msg void OnChar(UINT ch, UINT repeat, UINT flags);
    afx_msg void OnKillFocus(CWnd* newWnd);
    DECLARE_MESSAGE_MAP()

private:
    void End(BOOL commit);
    std::function<void(BOOL)> m_Ended;
    bool m_bEnded = false;
};
