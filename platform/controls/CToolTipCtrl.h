// Tool tips: texts shown when the pointer rests over a rectangle of a window (a
// "tool"), on the toolkit's own tooltips. The control has no window of its own:
// Create names the owner, AddTool a rectangle in a window's client coordinates and
// its text. A tool's rectangle may be empty: the whole client area then.
// Invariants: a tool belongs to a window that outlives neither the control nor its
// entry; texts are copied.
#pragma once

#include "platform/wnd/CWnd.h"

#include <memory>

class CToolTipCtrl : public CWnd {
    DECLARE_DYNAMIC(CToolTipCtrl)
public:
    CToolTipCtrl();
    ~CToolTipCtrl() override;

    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = 0);
    // Adds a tool of `pWnd` (replacing one with the same window and id).
    BOOL AddTool(CWnd* pWnd, LPCTSTR lpszText, LPCRECT lpRectTool = nullptr, UINT_PTR nIDTool = 0);
    void DelTool(CWnd* pWnd, UINT_PTR nIDTool = 0);
    // Inactive tips show nothing; a new control is active.
    void Activate(BOOL bActivate);
    int GetToolCount() const;
    // The text of the tool of `pWnd` under client point `pt`; FALSE when there is none.
    BOOL HitTest(CWnd* pWnd, CPoint pt, CString& text) const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};
