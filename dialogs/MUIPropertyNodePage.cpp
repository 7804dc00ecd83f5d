/*
 * Edits the symbol of the sheet's style: font face, bold/italic style, size, character and colour.
 * The constructor gives a default symbol, which OnInitDialog replaces with the style's symbol when
 * the page sits in a style sheet. A CTextFont built from that symbol draws the 256-entry character
 * list. Choosing another face re-points the list's font through RefreshSymbolFont. OnOK rebuilds a
 * LOGFONTW from the controls and writes font, colour and character to the style in one SetSymbol
 * call.
 */
#include "dialogs/MUIPropertyNodePage.h"

#include "core/MapStyle.h"
#include "core/Settings.h"
#include "dialogs/DefaultColorExchange.h"
#include "dialogs/MUIPropertySheet.h"
#include "dialogs/WindowFonts.h"
#include "dialogs/controls/TextFont.h"
#include "dialogs/controls/UiColorMessages.h"
#include "platform/dialogs/DataExchange.h"
#include "resources/resource.h"

#include <cstdlib>

IMPLEMENT_DYNCREATE(CMUIPropertyNodePage, CPropertyPage)

BEGIN_MESSAGE_MAP(CMUIPropertyNodePage, CPropertyPage)
    ON_CBN_SELCHANGE(IDC_STYLE_SYMBOL_FONT, OnFontNameChanged)
    ON_MESSAGE(WM_UI_COLORSELECTED, OnColorSelected)
END_MESSAGE_MAP()

CMUIPropertyNodePage::CMUIPropertyNodePage() : CPropertyPage(IDD_STYLE_NODE)
{
    // All LOGFONT fields start at zero before the defaults are set; these values stand when the
    // page is not in a style sheet.
    m_symbol.font = LOGFONTW{};
    m_symbol.font.lfHeight = 13;
    m_symbol.font.lfWidth = 9;
    m_symbol.font.lfCharSet = 1;
    SetLogFontFaceName(m_symbol.font, "Map Symbols");
    m_symbol.color = 0;
    m_symbol.character = 60;
}

CMUIPropertyNodePage::~CMUIPropertyNodePage() = default;

void CMUIPropertyNodePage::DoDataExchange(CDataExchange* pDX)
{
    CPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_STYLE_SYMBOL_FONT, m_fontCombo);
    DDX_Control(pDX, IDC_STYLE_LINE_COLOR, m_colorButton);
    DDX_Control(pDX, IDC_STYLE_SYMBOL, m_symbolList);
    DDX_CBIndex(pDX, IDC_STYLE_SYMBOL, m_nChar);
    DDX_CBIndex(pDX, IDC_STYLE_SYMBOL_FONT, m_nFontName);
    DDX_CBIndex(pDX, IDC_STYLE_SYMBOL_STYLE, m_nStyle);
    DDX_CBString(pDX, IDC_STYLE_SYMBOL_SIZE, m_strSize);
    DDX_DefaultColor(pDX, IDC_STYLE_LINE_COLOR, g_NewObjectSymbolColor);
}

BOOL CMUIPropertyNodePage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    for (int id : {IDC_STYLE_SYMBOL_FONT, IDC_STYLE_SYMBOL_STYLE, IDC_STYLE_SYMBOL_SIZE, IDC_STYLE_SYMBOL})
        if (g_DialogWindowFont)
            GetDlgItem(id)->SetFont(g_DialogWindowFont);
    // Three characters cap the typed size at 999.
    static_cast<CComboBox*>(GetDlgItem(IDC_STYLE_SYMBOL_SIZE))->LimitText(3);

    if (CMUIPropertySheet* sheet = StyleSheetOf(this)) {
        const CMapStyle* style = sheet->GetStyle();
        // The whole symbol group is replaced from the style, so none of the constructor's defaults
        // survive.
        m_symbol = {style->GetSymbolFont(), style->GetSymbolColor(), style->GetSymbolCharW()};
    }
    // CTextFont is built from an ANSI LOGFONT, so the wide one is converted first.
    LOGFONTA font{};
    LogFontWToA(m_symbol.font, font);
    m_symbolFont = std::make_unique<CTextFont>(font);
    // The list holds one entry per code 0–255, so a character above 255 cannot be shown and the
    // '?' entry is selected in its place.
    m_nChar = (BYTE)(m_symbol.character > 255 ? '?' : m_symbol.character);
    // lfHeight can be negative; the field shows its magnitude, so -16 appears as "16".
    m_strSize.Format("%d", std::abs((int)m_symbol.font.lfHeight));
    // Style index: 0 regular, 1 bold, 2 italic, 3 bold italic. Any weight from FW_MEDIUM up counts
    // as bold, so a bold italic font gives 2 + 1 = 3.
    m_nStyle = (m_symbol.font.lfItalic ? 2 : 0) + (m_symbol.font.lfWeight >= FW_MEDIUM ? 1 : 0);
    // FindString with -1 searches the whole list and returns -1 when the face is absent, leaving
    // no face selected.
    m_nFontName = m_fontCombo.FindString(-1, GetLogFontFaceName(m_symbol.font));

    m_symbolList.ResetContent();
    // Entry 0 stays empty because a NUL cannot be displayed; every other entry is the single
    // UTF-16 unit with that code.
    for (int code = 0; code < 256; ++code) {
        const char16_t text[2] = {(char16_t)code, 0};
        m_symbolList.AddString(code == 0 ? CString() : CString::FromUtf16(text, 1));
    }
    UpdateData(FALSE);
    // This must follow UpdateData(FALSE), because RefreshSymbolFont reads the controls back and
    // needs the face selection in place.
    RefreshSymbolFont();
    m_colorButton.SetColor(m_symbol.color);
    return TRUE;
}

void CMUIPropertyNodePage::RefreshSymbolFont()
{
    // The controls are read first, so m_nFontName is the current selection. With no face selected,
    // the list keeps its current font.
    UpdateData(TRUE);
    if (m_nFontName >= 0 && m_symbolFont) {
        CString face;
        m_fontCombo.GetLBText(m_nFontName, face);
        m_symbolFont->SetFaceName(face);
        m_symbolList.SetFont(m_symbolFont.get());
        m_symbolList.Invalidate();
    }
}

void CMUIPropertyNodePage::OnFontNameChanged() { RefreshSymbolFont(); }

LRESULT CMUIPropertyNodePage::OnColorSelected(WPARAM wParam, LPARAM lParam)
{
    if ((int)lParam == IDC_STYLE_LINE_COLOR)
        m_symbol.color = (COLORREF)wParam;
    return 0;
}

void CMUIPropertyNodePage::OnOK()
{
    m_symbol.color = m_colorButton.GetColor();
    UpdateData(TRUE);
    LOGFONTW font = m_symbol.font;
    int height = std::abs(std::atoi(m_strSize));
    // An empty or zero size falls back to 13, and a negative entry is made positive: "-12" gives
    // 12.
    font.lfHeight = height == 0 ? 13 : height;
    // A width of 0 lets GDI pick the width for the height, so the 9 set in the constructor does
    // not carry over.
    font.lfWidth = 0;
    // A style of -1 (nothing selected) gives a regular, upright font, as index 0 does.
    font.lfWeight = (m_nStyle == 1 || m_nStyle == 3) ? FW_BOLD : FW_NORMAL;
    font.lfItalic = (m_nStyle == 2 || m_nStyle == 3) ? 1 : 0;
    if (m_nFontName >= 0) {
        CString face;
        m_fontCombo.GetLBText(m_nFontName, face);
        SetLogFontFaceName(font, face);
    }
    // With no character selected, the page's current character is kept, including one above 255
    // that the list could not show.
    const WCHAR character = m_nChar >= 0 ? (WCHAR)(BYTE)m_nChar : m_symbol.character;
    if (CMUIPropertySheet* sheet = StyleSheetOf(this))
        sheet->GetStyle()->SetSymbol(font, m_symbol.color, character);
    CPropertyPage::OnOK();
}

BOOL CMUIPropertyNodePage::OnApply()
{
    return CPropertyPage::OnApply() && SaveAfterLastPage(this);
}
