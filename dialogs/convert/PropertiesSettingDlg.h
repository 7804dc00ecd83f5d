// "Setting Properties": the style given to every object of a shapefile
// import (fill, line, node symbol) with a live sample, and whether the
// objects are drawn by their layer's style or by their own. It starts from
// the "New Object" preference and never changes it.
#pragma once

#include "dialogs/controls/FontNameCombo.h"
#include "dialogs/controls/FontSizeCombo.h"
#include "dialogs/controls/UiDropColorButton.h"
#include "platform/base/CRect.h"
#include "platform/controls/CComboBoxEx.h"
#include "platform/controls/CImageList.h"
#include "platform/dialogs/CDialog.h"

#include <memory>

class CMapStyle;
class CTextFont;

class CPropertiesSettingDlg : public CDialog {
public:
    enum DrawingMode { kDrawByLayer = 0, kDrawByObjects = 1 };

    explicit CPropertiesSettingDlg(CWnd* parent = nullptr);
    ~CPropertiesSettingDlg() override;

    const CMapStyle& GetStyle() const { return *m_pStyle; }
    int GetDrawingMode() const { return m_nDrawingMode; }
    static CRect SampleRect() { return CRect(220, 120, 400, 200); }

    BOOL OnInitDialog() override;

    CFontSizeCombo m_widthCombo;
    CFontSizeCombo m_sizeCombo;
    CFontNameCombo m_fontCombo;
    CComboBox m_symbolCombo;
    CComboBoxEx m_dashList;
    CComboBoxEx m_patternList;
    CUiDropColorButton m_bkColorButton;
    CUiDropColorButton m_brushColorButton;
    CUiDropColorButton m_symbolColorButton;
    CUiDropColorButton m_penColorButton;
    CString m_strWidth;
    CString m_strSize;
    BOOL m_bBackground = FALSE;
    int m_nPattern = -1;
    int m_nDash = -1;
    int m_nFont = -1;
    int m_nSymbol = -1;
    int m_nFontStyle = -1;
    int m_nDrawingMode = kDrawByLayer;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnPatternChanged();
    afx_msg void OnBackgroundClicked();
    afx_msg void OnDashChanged();
    afx_msg void OnFontChanged();
    afx_msg void OnFontStyleChanged();
    afx_msg void OnSymbolChanged();
    afx_msg void OnSizeNotify(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg LRESULT OnColorSelected(WPARAM wParam, LPARAM lParam);
    afx_msg void OnResetAll();
    afx_msg void OnOkButton();
    afx_msg void OnCancelButton();
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    void UpdateSymbolFont();
    // Every control from the style.
    void ShowStyle();
    void RepaintSample() { InvalidateRect(SampleRect()); }

    std::unique_ptr<CMapStyle> m_pStyle;
    CImageList m_patternImages;
    CImageList m_dashImages;
    std::unique_ptr<CTextFont> m_symbolFont;
};
