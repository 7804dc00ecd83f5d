// Each control change goes into the dialog's style at once and redraws the
// sample; the OK button then takes every control's value as well.
#include "dialogs/convert/PropertiesSettingDlg.h"

#include "convert/ConvertHooks.h"
#include "core/MapStyle.h"
#include "core/Settings.h"
#include "dialogs/controls/TextFont.h"
#include "dialogs/controls/UiColorMessages.h"
#include "platform/dialogs/DataExchange.h"
#include "resources/resource.h"

#include <cstdlib>

namespace {
const char* const kLineStyleNames[] = {"None", "Solid", "Dash", "Dot", "Dash Dot", "Dash Dot Dot"};
}

BEGIN_MESSAGE_MAP(CPropertiesSettingDlg, CDialog)
    ON_CBN_SELCHANGE(IDC_PREF_PATTERN, OnPatternChanged)
    ON_BN_CLICKED(IDC_PREF_FILL_BACKGROUND, OnBackgroundClicked)
    ON_CBN_SELCHANGE(IDC_PREF_DASH, OnDashChanged)
    ON_CBN_SELCHANGE(IDC_PREF_SYMBOL_FONT, OnFontChanged)
    ON_CBN_SELCHANGE(IDC_PREF_FONT_STYLE, OnFontStyleChanged)
    ON_CBN_SELCHANGE(IDC_PREF_SYMBOL, OnSymbolChanged)
    ON_NOTIFY(CFontSizeCombo::NOTIFY_SELCHANGE, IDC_PREF_SIZE, OnSizeNotify)
    ON_NOTIFY(CFontSizeCombo::NOTIFY_KILLFOCUS, IDC_PREF_SIZE, OnSizeNotify)
    ON_MESSAGE(WM_UI_COLORSELECTED, OnColorSelected)
    ON_BN_CLICKED(IDC_PREF_RESET_ALL, OnResetAll)
    ON_BN_CLICKED(IDC_SETTING_OK, OnOkButton)
    ON_BN_CLICKED(IDC_SETTING_CANCEL, OnCancelButton)
    ON_WM_PAINT()
END_MESSAGE_MAP()

CPropertiesSettingDlg::CPropertiesSettingDlg(CWnd* parent)
    : CDialog(IDD_PROPERTIES_SETTING, parent),
      CStyleControls(*this, {.exactFontMatch = false, .readBeforeChange = false, .sampleNodeTop = 150})
{
    m_pStyle->SetPenColor(0);
    m_pStyle->SetBrushStyle(0);
}

CPropertiesSettingDlg::~CPropertiesSettingDlg() = default;

void CPropertiesSettingDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    ExchangeStyleControls(pDX);
    DDX_Radio(pDX, IDC_DRAW_BY_LAYER, m_nDrawingMode);
}

BOOL CPropertiesSettingDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    InitStyleControls(kLineStyleNames);
    m_symbolFont = std::make_unique<CTextFont>(g_NewObjectSymbolFontName);

    LoadNewObjectValues();
    UpdateData(FALSE);
    m_brushColorButton.SetColor((COLORREF)g_NewObjectBrushColor);
    m_bkColorButton.SetColor((COLORREF)g_NewObjectBkColor);
    m_penColorButton.SetColor((COLORREF)g_NewObjectPenColor);
    m_symbolColorButton.SetColor((COLORREF)g_NewObjectSymbolColor);
    // The style is what the controls show from the start: the sample draws
    // it, and OK and Enter hand it on even when nothing was touched.
    TakeShownValues();
    m_pStyle->SetBkOpaque(m_bBackground);
    RefreshSymbolFont();
    RepaintSample();
    return TRUE;
}

void CPropertiesSettingDlg::OnSizeNotify(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    SizeNotified(pNMHDR->code);
}

LRESULT CPropertiesSettingDlg::OnColorSelected(WPARAM wParam, LPARAM lParam)
{
    ColorSelected(wParam, lParam);
    return 0;
}

void CPropertiesSettingDlg::OnResetAll()
{
    UpdateData(TRUE);   // keeps the drawing mode chosen
    ResetAll(false);
}

void CPropertiesSettingDlg::TakeShownValues()
{
    UpdateData(TRUE);
    m_pStyle->SetBrushStyle(m_nPattern);
    m_pStyle->SetPenStyle(m_nDash);
    m_pStyle->SetPenWidth((float)std::atoi(m_strWidth));
    m_pStyle->SetSymbolChar((char)(BYTE)m_nSymbol);
    m_pStyle->SetBrushColor(m_brushColorButton.GetColor());
    m_pStyle->SetBkColor(m_bkColorButton.GetColor());
    m_pStyle->SetPenColor(m_penColorButton.GetColor());
    m_pStyle->SetSymbolColor(m_symbolColorButton.GetColor());
    m_pStyle->SetSymbolSize(std::atoi(ComboText(m_sizeCombo, 0)));
    m_pStyle->SetSymbolFontStyle(m_nFontStyle);
}

void CPropertiesSettingDlg::OnOkButton()
{
    TakeShownValues();
    EndDialog(IDOK);
}

// Enter ends the dialog as the OK button does: the fill, line and symbol
// shown are the ones stored, not only those changed by hand.
void CPropertiesSettingDlg::OnOK() { OnOkButton(); }

void CPropertiesSettingDlg::OnCancelButton() { EndDialog(IDCANCEL); }

void InstallDrawingPropertiesDialog()
{
    SetDrawingPropertiesDialog([](CWnd* parent, CMapStyle& style, BOOL& useLayerStyle) -> INT_PTR {
        CPropertiesSettingDlg dialog(parent);
        const INT_PTR result = dialog.DoModal();
        if (result == IDOK) {
            style = dialog.GetStyle();
            useLayerStyle = dialog.GetDrawingMode() == CPropertiesSettingDlg::kDrawByLayer;
        }
        return result;
    });
}
