// Each control change goes into the dialog's style at once and redraws the
// sample; the OK button then takes every control's value as well.
#include "dialogs/convert/PropertiesSettingDlg.h"

#include "core/MapStyle.h"
#include "core/Settings.h"
#include "core/Utilities.h"
#include "dialogs/StylePageLists.h"
#include "dialogs/controls/TextFont.h"
#include "dialogs/controls/UiColorMessages.h"
#include "model/objects/MapLine.h"
#include "model/objects/MapNode.h"
#include "model/layers/MapObject.h"
#include "model/polygons/MapPolygon.h"
#include "platform/dialogs/DataExchange.h"
#include "platform/gdi/CDC.h"
#include "platform/wnd/WindowDC.h"
#include "resources/resource.h"

#include <cstdlib>

namespace {
const char* const kLineStyleNames[] = {"None", "Solid", "Dash", "Dot", "Dash Dot", "Dash Dot Dot"};

// The number a size combo shows: its chosen item, else its edit text.
CString ComboText(CFontSizeCombo& combo, UINT code)
{
    CString text;
    const int item = combo.GetCurSel();
    if (code == CFontSizeCombo::NOTIFY_SELCHANGE && item >= 0)
        combo.GetLBText(item, text);
    else
        combo.GetWindowText(text);
    return text;
}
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
    : CDialog(IDD_PROPERTIES_SETTING, parent), m_pStyle(std::make_unique<CMapStyle>())
{
    m_pStyle->SetPenColor(0);
    m_pStyle->SetBrushStyle(0);
}

CPropertiesSettingDlg::~CPropertiesSettingDlg() = default;

void CPropertiesSettingDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PREF_PEN_WIDTH, m_widthCombo);
    DDX_Control(pDX, IDC_PREF_SIZE, m_sizeCombo);
    DDX_Control(pDX, IDC_PREF_SYMBOL_FONT, m_fontCombo);
    DDX_Control(pDX, IDC_PREF_SYMBOL, m_symbolCombo);
    DDX_Control(pDX, IDC_PREF_DASH, m_dashList);
    DDX_Control(pDX, IDC_PREF_PATTERN, m_patternList);
    DDX_Control(pDX, IDC_PREF_FILL_BKCOLOR, m_bkColorButton);
    DDX_Control(pDX, IDC_PREF_FILL_COLOR, m_brushColorButton);
    DDX_Control(pDX, IDC_PREF_SYMBOL_COLOR, m_symbolColorButton);
    DDX_Control(pDX, IDC_PREF_PEN_COLOR, m_penColorButton);
    DDX_CBIndex(pDX, IDC_PREF_PATTERN, m_nPattern);
    DDX_Check(pDX, IDC_PREF_FILL_BACKGROUND, m_bBackground);
    DDX_CBIndex(pDX, IDC_PREF_DASH, m_nDash);
    DDX_CBString(pDX, IDC_PREF_PEN_WIDTH, m_strWidth);
    DDX_CBIndex(pDX, IDC_PREF_SYMBOL_FONT, m_nFont);
    DDX_CBIndex(pDX, IDC_PREF_SYMBOL, m_nSymbol);
    DDX_CBString(pDX, IDC_PREF_SIZE, m_strSize);
    DDX_CBIndex(pDX, IDC_PREF_FONT_STYLE, m_nFontStyle);
    DDX_Radio(pDX, IDC_DRAW_BY_LAYER, m_nDrawingMode);
}

BOOL CPropertiesSettingDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    FillStyleList(m_patternList, m_patternImages, IDB_STYLE_PATTERNS, 16, kPatternNames, kPatternCount);
    FillStyleList(m_dashList, m_dashImages, IDB_STYLE_DASHES, 32, kLineStyleNames, kDashCount);
    m_symbolCombo.ResetContent();
    for (int code = 0; code < 256; ++code) {
        const char16_t text[2] = {(char16_t)code, 0};
        m_symbolCombo.AddString(code == 0 ? CString() : CString::FromUtf16(text, 1));
    }
    m_widthCombo.SetSizeRange(0, 99);
    m_widthCombo.LimitText(2);
    m_sizeCombo.LimitText(2);
    m_symbolFont = std::make_unique<CTextFont>(g_NewObjectSymbolFontName);

    m_nPattern = g_NewObjectBrushStyle;
    m_bBackground = g_NewObjectBkOpaque;
    m_nDash = g_NewObjectPenStyle;
    m_strWidth.Format("%d", g_NewObjectPenWidth);
    m_nFont = m_fontCombo.FindString(-1, g_NewObjectSymbolFontName);
    m_nSymbol = g_NewObjectSymbolChar;
    m_nFontStyle = g_NewObjectSymbolFontStyle;
    m_strSize.Format("%d", g_NewObjectSymbolSize);
    UpdateData(FALSE);
    m_brushColorButton.SetColor((COLORREF)g_NewObjectBrushColor);
    m_bkColorButton.SetColor((COLORREF)g_NewObjectBkColor);
    m_penColorButton.SetColor((COLORREF)g_NewObjectPenColor);
    m_symbolColorButton.SetColor((COLORREF)g_NewObjectSymbolColor);
    UpdateSymbolFont();
    RepaintSample();
    return TRUE;
}

void CPropertiesSettingDlg::UpdateSymbolFont()
{
    if (m_nFont < 0 || !m_symbolFont)
        return;
    CString face;
    m_fontCombo.GetLBText(m_nFont, face);
    m_symbolFont->SetFaceName(face);
    m_symbolFont->SetTextColor(m_symbolColorButton.GetColor());
    m_symbolCombo.SetFont(m_symbolFont.get());
    m_symbolCombo.Invalidate();
}

void CPropertiesSettingDlg::OnPatternChanged()
{
    UpdateData(TRUE);
    m_pStyle->SetBrushStyle(m_nPattern);
    RepaintSample();
}

void CPropertiesSettingDlg::OnBackgroundClicked()
{
    UpdateData(TRUE);
    m_pStyle->SetBkOpaque(m_bBackground);
    RepaintSample();
}

void CPropertiesSettingDlg::OnDashChanged()
{
    UpdateData(TRUE);
    m_pStyle->SetPenStyle(m_nDash);
    RepaintSample();
}

void CPropertiesSettingDlg::OnFontChanged()
{
    UpdateData(TRUE);
    if (m_nFont >= 0) {
        CString face;
        m_fontCombo.GetLBText(m_nFont, face);
        m_pStyle->SetSymbolFontName(face);
    }
    UpdateSymbolFont();
    RepaintSample();
}

void CPropertiesSettingDlg::OnFontStyleChanged()
{
    UpdateData(TRUE);
    if (m_nFontStyle >= 0)
        m_pStyle->SetSymbolFontStyle(m_nFontStyle);
    UpdateSymbolFont();
    RepaintSample();
}

void CPropertiesSettingDlg::OnSymbolChanged()
{
    UpdateData(TRUE);
    if (m_nSymbol >= 0)
        m_pStyle->SetSymbolChar((char)(BYTE)m_nSymbol);
    RepaintSample();
}

void CPropertiesSettingDlg::OnSizeNotify(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    const CString text = ComboText(m_sizeCombo, pNMHDR->code);
    if (!text.IsEmpty()) {
        m_strSize = text;
        m_pStyle->SetSymbolSize(std::atoi(text));
    }
    UpdateSymbolFont();
    RepaintSample();
}

LRESULT CPropertiesSettingDlg::OnColorSelected(WPARAM wParam, LPARAM lParam)
{
    const COLORREF color = (COLORREF)wParam;
    switch ((int)lParam) {
    case IDC_PREF_FILL_COLOR: m_pStyle->SetBrushColor(color); break;
    case IDC_PREF_FILL_BKCOLOR: m_pStyle->SetBkColor(color); break;
    case IDC_PREF_PEN_COLOR: m_pStyle->SetPenColor(color); break;
    case IDC_PREF_SYMBOL_COLOR:
        m_pStyle->SetSymbolColor(color);
        UpdateSymbolFont();
        break;
    default: return 0;
    }
    RepaintSample();
    return 0;
}

void CPropertiesSettingDlg::ShowStyle()
{
    m_nPattern = m_pStyle->GetBrushStyle();
    m_bBackground = m_pStyle->IsBkOpaque() ? TRUE : FALSE;
    m_nDash = m_pStyle->GetPenStyle();
    m_strWidth.Format("%d", (int)m_pStyle->GetPenWidth());
    m_nFont = m_fontCombo.FindString(-1, m_pStyle->GetSymbolFontName());
    m_nSymbol = (BYTE)m_pStyle->GetSymbolChar();
    m_nFontStyle = m_pStyle->GetSymbolFontStyle();
    m_strSize.Format("%d", std::abs(m_pStyle->GetSymbolSize()));
    UpdateData(FALSE);
    m_brushColorButton.SetColor(m_pStyle->GetBrushColor());
    m_bkColorButton.SetColor(m_pStyle->GetBkColor());
    m_penColorButton.SetColor(m_pStyle->GetPenColor());
    m_symbolColorButton.SetColor(m_pStyle->GetSymbolColor());
    UpdateSymbolFont();
    RepaintSample();
}

void CPropertiesSettingDlg::OnResetAll()
{
    UpdateData(TRUE);   // keeps the drawing mode chosen
    CString value;
    value.LoadString(IDS_DEFAULT_NEW_OBJECT);
    m_pStyle->SetBrushStyle(GetCommaFieldInt(value, 0));
    m_pStyle->SetBrushColor((COLORREF)GetCommaFieldInt(value, 1));
    m_pStyle->SetBkOpaque(GetCommaFieldBool(value, 2));
    m_pStyle->SetBkColor((COLORREF)GetCommaFieldInt(value, 3));
    m_pStyle->SetPenStyle(GetCommaFieldInt(value, 4));
    m_pStyle->SetPenWidth((float)GetCommaFieldInt(value, 5));
    m_pStyle->SetPenColor((COLORREF)GetCommaFieldInt(value, 6));
    m_pStyle->SetSymbolFontName(ExtractCommaField(value, 7));
    m_pStyle->SetSymbolFontStyle(GetCommaFieldInt(value, 8));
    m_pStyle->SetSymbolSize(GetCommaFieldInt(value, 9));
    m_pStyle->SetSymbolChar((char)GetCommaFieldInt(value, 10));
    m_pStyle->SetSymbolColor((COLORREF)GetCommaFieldInt(value, 11));
    ShowStyle();
}

void CPropertiesSettingDlg::OnOkButton()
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
    EndDialog(IDOK);
}

void CPropertiesSettingDlg::OnCancelButton() { EndDialog(IDCANCEL); }

void CPropertiesSettingDlg::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // Sample points (x, y) of the dialog are the map points (x, height - y)
    // at zoom 1, the dialog's height standing in for the view's.
    const int height = client.Height();
    const int savedHeight = g_DefaultViewHeight;
    g_DefaultViewHeight = height;
    CMapPolygon polygon;
    for (const POINT& p : {POINT{235, 135}, POINT{290, 135}, POINT{290, 177}, POINT{235, 197}})
        polygon.AddPoint(CFloatPoint((float)p.x, (float)(height - p.y)));
    CMapLine line;
    line.SetPoints(CDoublePoint(310, height - 155), CDoublePoint(370, height - 155));
    CMapNode node;
    node.SetPosition(310, height - 150);
    for (CMapObject* object : {static_cast<CMapObject*>(&polygon), static_cast<CMapObject*>(&line),
                               static_cast<CMapObject*>(&node)})
        object->SetStyle(*m_pStyle);
    const int saved = dc.SaveDC();
    dc.IntersectClipRect(SampleRect());
    double originX = 0, originY = 0, zoom = 1.0;
    const RECT area = client;
    polygon.Draw(&dc, &area, &originX, &originY, &zoom);
    line.Draw(&dc, &area, &originX, &originY, &zoom);
    node.Draw(&dc, &area, &originX, &originY, &zoom);
    dc.RestoreDC(saved);
    g_DefaultViewHeight = savedHeight;
}
