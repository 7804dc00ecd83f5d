// The "New Object" page of the preferences: the style every new map object
// gets (fill, line and node symbol), with a live sample of a polygon, a line and
// a node. The page edits a style of its own and copies it into the "New Object"
// globals at OK; its four colour buttons are also bound to their globals
// directly, so a colour chosen stays even when the sheet is cancelled.
#pragma once

#include "dialogs/StyleControls.h"
#include "platform/dialogs/CPropertyPage.h"

class CPrefDefaultPropertyPage : public CPropertyPage, public CStyleControls {
    DECLARE_DYNCREATE(CPrefDefaultPropertyPage)
public:
    CPrefDefaultPropertyPage();
    ~CPrefDefaultPropertyPage() override;

    const CMapStyle& GetPageStyle() const { return *m_pStyle; }
    const CTextFont* GetSymbolFont() const { return m_symbolFont.get(); }

    BOOL OnInitDialog() override;
    void OnOK() override;

    int m_nBeginArrow = 0;
    int m_nEndArrow = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnPatternChanged() { PatternChanged(); }
    afx_msg void OnBackgroundClicked() { BackgroundClicked(); }
    afx_msg void OnDashChanged() { DashChanged(); }
    afx_msg void OnFontChanged() { FontChanged(); }
    afx_msg void OnFontStyleChanged() { FontStyleChanged(); }
    afx_msg void OnSymbolChanged() { SymbolChanged(true); }
    afx_msg void OnWidthNotify(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnSizeNotify(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg LRESULT OnColorSelected(WPARAM wParam, LPARAM lParam);
    afx_msg void OnResetAll() { ResetAll(true); }
    afx_msg void OnPaint() { PaintSample(); }
    DECLARE_MESSAGE_MAP()
};
