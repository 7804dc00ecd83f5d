// The drop-down of a drop-list combo: a topmost popup that draws only the lines
// it shows and asks the combo's item source for their texts at every paint, so
// a source of any length opens at once. It can be resized by its outer corner,
// scrolls by keys, wheel, scroll bar and by dragging past its edges, and finds
// items by a typed prefix.
#pragma once

#include "platform/controls/CScrollBar.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/wnd/CWnd.h"

class CDropListCombo;

class CComboDropList : public CWnd {
    DECLARE_DYNAMIC(CComboDropList)

public:
    static constexpr UINT kScrollBarId = 111;
    static constexpr UINT_PTR kAutoScrollTimer = 12345;
    static constexpr UINT_PTR kPrefixTimer = 12346;
    static constexpr UINT kPrefixResetMs = 4000;

    explicit CComboDropList(CDropListCombo* owner);
    ~CComboDropList() override;

    // The popup, its scroll bar and its line height; once.
    BOOL CreateList();
    void DropDown();
    void CloseUp();
    BOOL IsDropped() const { return m_hWnd && IsWindowVisible(); }

    // Keys and type-ahead; the combo passes its own here as well.
    void HandleKey(UINT key);
    void HandleChar(UINT ch);

    int GetCurrentItem() const { return m_nCurrent; }
    int GetTopIndex() const { return m_nTop; }
    int GetVisibleLines() const { return m_nLines; }
    int GetLineHeight() const { return m_nLineHeight; }
    int GetDirection() const { return m_nDirection; }
    const CString& GetPrefix() const { return m_strPrefix; }

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
    afx_msg void OnChar(UINT ch, UINT repeat, UINT flags);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    DECLARE_MESSAGE_MAP()

private:
    int Count() const;
    // Places the window at `rect` (screen) and recomputes the lines and scroll range.
    void Place(CRect rect);
    void ScrollTo(int top);
    void EnsureVisible(int item);
    void SetCurrent(int item, bool toCombo);
    int LineAt(CPoint point) const;   // the item under a client point, -1 outside the lines
    bool NearGrip(CPoint point) const;
    void Capture();
    void AutoScrollStep(CPoint point);

    CDropListCombo* m_pOwner;
    CScrollBar m_ScrollBar;
    CBitmap m_Buffer;
    CSize m_BufferSize;
    int m_nCurrent = -1;
    int m_nTop = 0;
    int m_nLines = 10;
    int m_nLineHeight = 16;
    int m_nBorder = 1;
    int m_nDirection = 1;
    int m_nResizable = 1;
    CString m_strPrefix;
    CPoint m_DownPoint{-1, -1};
    CPoint m_LastPoint{-1, -1};
    int m_nCaptures = 0;
    bool m_bResizing = false;
    bool m_bOpeningPress = false;   // the press that dropped the list is still going on
    CRect m_ComboRect;   // screen rectangle of the combo while resizing
};
