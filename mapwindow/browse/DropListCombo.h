// A drop-down list combo for lists too long to load: it holds only the current
// entry (its text, with the item's index as item data) and shows the items
// through its own drop-down window, which asks an item source for them.
#pragma once

#include "mapwindow/browse/ComboDropList.h"
#include "platform/controls/CComboBox.h"

class CComboItemSource;

class CDropListCombo : public CComboBox {
    DECLARE_DYNAMIC(CDropListCombo)

public:
    CDropListCombo();
    ~CDropListCombo() override;

    // Not owned; none reads as an empty list.
    void SetItemSource(CComboItemSource* source) { m_pSource = source; }
    CComboItemSource* GetItemSource() const { return m_pSource; }
    int GetCount() const;
    // The item data of the single entry; -1 without one.
    int GetCurSel() const;
    // The previous current index; -1 (and no entry) for an index out of range.
    int SetCurSel(int index);
    int FindString(int start, const CString& text) const;
    int FindStringExact(int start, const CString& text) const;
    int SelectString(int start, const CString& text);
    CString GetItemText(int index) const;

    CComboDropList& GetDropList() { return m_List; }
    BOOL IsDropped() const { return m_List.IsDropped(); }

protected:
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
    afx_msg void OnSysKeyDown(UINT key, UINT repeat, UINT flags);
    afx_msg void OnChar(UINT ch, UINT repeat, UINT flags);
    afx_msg void OnSysChar(UINT ch, UINT repeat, UINT flags);
    afx_msg void OnKillFocus(CWnd* newWnd);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    void EnsureList();

    CComboItemSource* m_pSource = nullptr;
    CComboDropList m_List;
};
