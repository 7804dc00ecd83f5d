// The fill, line and node-symbol controls that edit a CMapStyle with a live
// sample, shared by the New Object preference page and the drawing-properties
// dialog. The owner window routes its messages here; the two owners differ in
// small ways, kept through the options.
#pragma once

#include "dialogs/controls/FontNameCombo.h"
#include "dialogs/controls/FontSizeCombo.h"
#include "dialogs/controls/UiDropColorButton.h"
#include "platform/base/CRect.h"
#include "platform/controls/CComboBoxEx.h"
#include "platform/controls/CImageList.h"

#include <memory>

class CDataExchange;
class CMapStyle;
class CTextFont;
class CDialog;

class CStyleControls {
public:
    struct Options {
        bool exactFontMatch;   // FindStringExact rather than FindString for the symbol font
        bool readBeforeChange; // UpdateData(TRUE) before a size, pen or symbol colour change
        int sampleNodeTop;     // the sample node's y, in window pixels
    };

    CStyleControls(CDialog& owner, const Options& options);
    ~CStyleControls();

    // The sample area, in window pixels.
    static CRect SampleRect() { return CRect(220, 120, 400, 200); }

    CFontSizeCombo m_widthCombo;
    CFontSizeCombo m_sizeCombo;
    CFontNameCombo m_fontCombo;
    CComboBox m_symbolCombo;
    CComboBoxEx m_dashList;
    CComboBoxEx m_patternList;
    CUiDropColorButton m_bkColorButton;     // 25023
    CUiDropColorButton m_brushColorButton;  // 25024
    CUiDropColorButton m_symbolColorButton; // 25083
    CUiDropColorButton m_penColorButton;    // 25063
    CString m_strWidth;
    CString m_strSize;
    BOOL m_bBackground = FALSE;
    int m_nPattern = -1;
    int m_nDash = -1;
    int m_nFont = -1;
    int m_nSymbol = -1;
    int m_nFontStyle = -1;

protected:
    void ExchangeStyleControls(CDataExchange* pDX);
    void InitStyleControls(const char* const* dashNames);
    // The control values from the "New Object" globals.
    void LoadNewObjectValues();
    void RefreshSymbolFont();
    // Every control from the style.
    void ShowStyle();
    void RepaintSample();
    // The text of a size combo after its notification `code`.
    static CString ComboText(CFontSizeCombo& combo, UINT code);

    void PatternChanged();
    void BackgroundClicked();
    void DashChanged();
    void FontChanged();
    void FontStyleChanged();
    void SymbolChanged(bool refreshFont);
    void SizeNotified(UINT code);
    void ColorSelected(WPARAM wParam, LPARAM lParam);
    // The style from the "New Object" default string; the page reads some of
    // its fields as one-byte flags.
    void ResetAll(bool fieldsAsFlags);
    void PaintSample();

    std::unique_ptr<CMapStyle> m_pStyle;
    CImageList m_patternImages;
    CImageList m_dashImages;
    std::unique_ptr<CTextFont> m_symbolFont;

private:
    int FindFont(const CString& face);

    CDialog& m_owner;
    Options m_options;
};
