// Each control change goes into the owner's style at once and redraws the sample.
#include "dialogs/StyleControls.h"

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
#include "platform/dialogs/CDialog.h"
#include "platform/dialogs/DataExchange.h"
#include "platform/gdi/CDC.h"
#include "platform/wnd/WindowDC.h"
#include "resources/resource.h"

#include <cstdlib>

// m_symbolFont starts null and stays so until an owner creates it; until then RefreshSymbolFont
// does nothing.
CStyleControls::CStyleControls(CDialog& owner, const Options& options)
    : m_pStyle(std::make_unique<CMapStyle>()), m_owner(owner), m_options(options)
{
}

CStyleControls::~CStyleControls() = default;

// The controls are bound before the values, so each value exchange reaches a subclassed control;
// the font style index is exchanged by id only, with no member control.
void CStyleControls::ExchangeStyleControls(CDataExchange* pDX)
{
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
}

// The symbol combo gets 256 items, so an item's index is its character code; code 0 gets an empty
// string instead of a NUL character.
void CStyleControls::InitStyleControls(const char* const* dashNames)
{
    FillStyleList(m_patternList, m_patternImages, IDB_STYLE_PATTERNS, 16, kPatternNames, kPatternCount);
    FillStyleList(m_dashList, m_dashImages, IDB_STYLE_DASHES, 32, dashNames, kDashCount);
    m_symbolCombo.ResetContent();
    for (int code = 0; code < 256; ++code) {
        const char16_t text[2] = {(char16_t)code, 0};
        m_symbolCombo.AddString(code == 0 ? CString() : CString::FromUtf16(text, 1));
    }
    // A line width of 0 is a one-pixel line, not a size to refuse.
    m_widthCombo.SetSizeRange(0, 99);
    m_widthCombo.LimitText(2);
    m_sizeCombo.LimitText(2);
}

// Returns -1 when no item matches; FindString also accepts an item that merely begins with `face`.
int CStyleControls::FindFont(const CString& face)
{
    return m_options.exactFontMatch ? m_fontCombo.FindStringExact(-1, face) : m_fontCombo.FindString(-1, face);
}

// Fills only the members; the caller must run UpdateData(FALSE) to show them, and m_pStyle is left
// unchanged.
void CStyleControls::LoadNewObjectValues()
{
    m_nPattern = g_NewObjectBrushStyle;
    m_bBackground = g_NewObjectBkOpaque;
    m_nDash = g_NewObjectPenStyle;
    m_strWidth.Format("%d", g_NewObjectPenWidth);
    m_nFont = FindFont(g_NewObjectSymbolFontName);
    m_nSymbol = g_NewObjectSymbolChar;
    m_nFontStyle = g_NewObjectSymbolFontStyle;
    m_strSize.Format("%d", g_NewObjectSymbolSize);
}

// Shows the symbol list in the chosen face and the symbol colour; with no font selected (-1) the
// list keeps its current font.
void CStyleControls::RefreshSymbolFont()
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

void CStyleControls::RepaintSample() { m_owner.InvalidateRect(SampleRect()); }

// Each change handler follows the same pattern: read every control into the members, copy the one
// changed value into the style, then repaint the sample.
void CStyleControls::PatternChanged()
{
    m_owner.UpdateData(TRUE);
    m_pStyle->SetBrushStyle(m_nPattern);
    RepaintSample();
}

void CStyleControls::BackgroundClicked()
{
    m_owner.UpdateData(TRUE);
    m_pStyle->SetBkOpaque(m_bBackground);
    RepaintSample();
}

void CStyleControls::DashChanged()
{
    m_owner.UpdateData(TRUE);
    m_pStyle->SetPenStyle(m_nDash);
    RepaintSample();
}

// A typed face that matches no list item leaves m_nFont at -1, so the style keeps its previous
// font while the list is still refreshed.
void CStyleControls::FontChanged()
{
    m_owner.UpdateData(TRUE);
    if (m_nFont >= 0) {
        CString face;
        m_fontCombo.GetLBText(m_nFont, face);
        m_pStyle->SetSymbolFontName(face);
    }
    RefreshSymbolFont();
    RepaintSample();
}

void CStyleControls::FontStyleChanged()
{
    m_owner.UpdateData(TRUE);
    if (m_nFontStyle >= 0)
        m_pStyle->SetSymbolFontStyle(m_nFontStyle);
    RefreshSymbolFont();
    RepaintSample();
}

void CStyleControls::SymbolChanged(bool refreshFont)
{
    m_owner.UpdateData(TRUE);
    if (m_nSymbol >= 0)
        m_pStyle->SetSymbolChar((char)(BYTE)m_nSymbol);
    if (refreshFont)
        RefreshSymbolFont();
    RepaintSample();
}

// A selection change arrives before the edit field shows the new item, so the text is read from
// the selected list item; any other notification reads the edit field.
CString CStyleControls::ComboText(CFontSizeCombo& combo, UINT code)
{
    // A chosen item is in the list before it reaches the edit field.
    CString text;
    const int item = combo.GetCurSel();
    if (code == CFontSizeCombo::NOTIFY_SELCHANGE && item >= 0)
        combo.GetLBText(item, text);
    else
        combo.GetWindowText(text);
    return text;
}

// For example, with readBeforeChange off, a user who clears the edit gets an empty text: m_strSize
// keeps "12" and the style size is unchanged. atoi turns text that is not a number into 0.
void CStyleControls::SizeNotified(UINT code)
{
    if (m_options.readBeforeChange)
        m_owner.UpdateData(TRUE);
    const CString text = ComboText(m_sizeCombo, code);
    // Without the read, an empty edit leaves the last size shown.
    if (m_options.readBeforeChange || !text.IsEmpty())
        m_strSize = text;
    if (!text.IsEmpty())
        m_pStyle->SetSymbolSize(std::atoi(text));
    RefreshSymbolFont();
    RepaintSample();
}

// wParam carries the picked colour and lParam the id of the button that sent it; an unknown id
// returns without repainting.
void CStyleControls::ColorSelected(WPARAM wParam, LPARAM lParam)
{
    const COLORREF color = (COLORREF)wParam;
    switch ((int)lParam) {
    case IDC_PREF_FILL_COLOR:
        m_pStyle->SetBrushColor(color);
        break;
    case IDC_PREF_FILL_BKCOLOR:
        m_pStyle->SetBkColor(color);
        break;
    case IDC_PREF_PEN_COLOR:
        if (m_options.readBeforeChange)
            m_owner.UpdateData(TRUE);
        m_pStyle->SetPenColor(color);
        break;
    case IDC_PREF_SYMBOL_COLOR:
        if (m_options.readBeforeChange)
            m_owner.UpdateData(TRUE);
        m_pStyle->SetSymbolColor(color);
        RefreshSymbolFont();
        break;
    default:
        return;
    }
    RepaintSample();
}

// Copies the style into the members and then into the controls; the colour buttons are set
// directly because they are not value-exchanged. RefreshSymbolFont runs after m_nFont is set, so
// it uses the new face.
void CStyleControls::ShowStyle()
{
    m_nPattern = m_pStyle->GetBrushStyle();
    m_bBackground = m_pStyle->IsBkOpaque() ? TRUE : FALSE;
    m_nDash = m_pStyle->GetPenStyle();
    m_strWidth.Format("%d", (int)m_pStyle->GetPenWidth());
    m_nFont = FindFont(m_pStyle->GetSymbolFontName());
    m_nSymbol = (BYTE)m_pStyle->GetSymbolChar();
    m_nFontStyle = m_pStyle->GetSymbolFontStyle();
    // A negative symbol size is shown as positive: -12 appears as "12".
    m_strSize.Format("%d", std::abs(m_pStyle->GetSymbolSize()));
    m_owner.UpdateData(FALSE);
    m_brushColorButton.SetColor(m_pStyle->GetBrushColor());
    m_bkColorButton.SetColor(m_pStyle->GetBkColor());
    m_penColorButton.SetColor(m_pStyle->GetPenColor());
    m_symbolColorButton.SetColor(m_pStyle->GetSymbolColor());
    RefreshSymbolFont();
    RepaintSample();
}

// The default string holds twelve comma-separated fields, 0 to 11; the colours and the background
// flag are always read the same way, whatever fieldsAsFlags says.
void CStyleControls::ResetAll(bool fieldsAsFlags)
{
    CString value;
    value.LoadString(IDS_DEFAULT_NEW_OBJECT);
    const auto field = [&](int index) -> int {
        // With fieldsAsFlags set, fields 0, 4, 5, 8, 9 and 10 become 0 or 1 instead of their
        // numeric values.
        return fieldsAsFlags ? (int)GetCommaFieldBool(value, index) : (int)GetCommaFieldInt(value, index);
    };
    m_pStyle->SetBrushStyle(field(0));
    m_pStyle->SetBrushColor((COLORREF)GetCommaFieldInt(value, 1));
    m_pStyle->SetBkOpaque(GetCommaFieldBool(value, 2));
    m_pStyle->SetBkColor((COLORREF)GetCommaFieldInt(value, 3));
    m_pStyle->SetPenStyle(field(4));
    m_pStyle->SetPenWidth((float)field(5));
    m_pStyle->SetPenColor((COLORREF)GetCommaFieldInt(value, 6));
    m_pStyle->SetSymbolFontName(ExtractCommaField(value, 7));
    m_pStyle->SetSymbolFontStyle(field(8));
    m_pStyle->SetSymbolSize(field(9));
    m_pStyle->SetSymbolChar((char)field(10));
    m_pStyle->SetSymbolColor((COLORREF)GetCommaFieldInt(value, 11));
    ShowStyle();
}

void CStyleControls::PaintSample()
{
    CPaintDC dc(&m_owner);
    CRect client;
    m_owner.GetClientRect(&client);
    // Objects outside a map turn map y into device y by the height of the view
    // they are drawn in: the owner's, for every kind alike, so a sample point
    // (x, y) of the window is the map point (x, height - y) at zoom 1. The
    // drawing stays inside the sample area.
    const int height = client.Height();
    // The global height is swapped in only for these three local objects and restored after
    // drawing, so other views keep their own height.
    const int savedHeight = g_DefaultViewHeight;
    g_DefaultViewHeight = height;
    CMapPolygon polygon;
    for (const POINT& p : {POINT{235, 135}, POINT{290, 135}, POINT{290, 177}, POINT{235, 197}})
        polygon.AddPoint(CFloatPoint((float)p.x, (float)(height - p.y)));
    CMapLine line;
    line.SetPoints(CDoublePoint(310, height - 155), CDoublePoint(370, height - 155));
    CMapNode node;
    node.SetPosition(310, height - m_options.sampleNodeTop);
    for (CMapObject* object : {static_cast<CMapObject*>(&polygon), static_cast<CMapObject*>(&line),
                               static_cast<CMapObject*>(&node)})
        object->SetStyle(*m_pStyle);
    // The clip is saved and restored around the drawing, so nothing drawn here reaches outside the
    // sample rectangle.
    const int saved = dc.SaveDC();
    dc.IntersectClipRect(SampleRect());
    // A zero origin and a zoom of 1 make map units equal window pixels once y is flipped.
    double originX = 0, originY = 0, zoom = 1.0;
    const RECT area = client;
    polygon.Draw(&dc, &area, &originX, &originY, &zoom);
    line.Draw(&dc, &area, &originX, &originY, &zoom);
    node.Draw(&dc, &area, &originX, &originY, &zoom);
    dc.RestoreDC(saved);
    g_DefaultViewHeight = savedHeight;
}
