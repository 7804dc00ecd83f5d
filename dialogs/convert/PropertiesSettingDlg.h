// "Setting Properties": the style given to every object of a shapefile
// import (fill, line, node symbol) with a live sample, and whether the
// objects are drawn by their layer's style or by their own. It starts from
// the "New Object" preference and never changes it.
#pragma once

#include "dialogs/StyleControls.h"
#include "platform/dialogs/CDialog.h"

class CPropertiesSettingDlg : public CDialog, public CStyleControls {
public:
    enum DrawingMode { kDrawByLayer = 0, kDrawByObjects = 1 };

    explicit CPropertiesSettingDlg(CWnd* parent = nullptr);
    ~CPropertiesSettingDlg() override;

    const CMapStyle& GetStyle() const { return *m_pStyle; }
    int GetDrawingMode() const { return m_nDrawingMode; }

    BOOL OnInitDialog() override;
    void OnOK() override;

    int m_nDrawingMode = kDrawByLayer;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnPatternChanged() { PatternChanged(); }
    afx_msg void OnBackgroundClicked() { BackgroundClicked(); }
    afx_msg void OnDashChanged() { DashChanged(); }
    afx_msg void OnFontChanged() { FontChanged(); }
    afx_msg void OnFontStyleChanged() { FontStyleChanged(); }
    afx_msg void OnSymbolChanged() { SymbolChanged(false); }
    afx_msg void OnSizeNotify(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg LRESULT OnColorSelected(WPARAM wParam, LPARAM lParam);
    afx_msg void OnResetAll();
    afx_msg void OnOkButton();
    afx_msg void OnCancelButton();
    afx_msg void OnPaint() { PaintSample(); }
    DECLARE_MESSAGE_MAP()

private:
    // Every control's value into the style (the face and the background flag
    // follow their change handlers).
    void TakeShownValues();
};

// Makes this dialog the one a shapefile import shows (convert/ConvertHooks.h):
// on OK the converter takes its style, and draws its objects by the layer's
// style for "Draw by Layer".
void InstallDrawingPropertiesDialog();
