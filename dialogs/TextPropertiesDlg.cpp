// Text Properties. The text's size lives in map units; the dialog shows it in
// pixels at the map's zoom and writes a size back only when the user chose a
// font, so that opening and confirming never changes a size by rounding, and
// several texts, which start with no font at all, keep their own sizes.
#include "dialogs/TextPropertiesDlg.h"

#include "core/MapStyle.h"
#include "dialogs/WindowFonts.h"
#include "dialogs/controls/TextFont.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapModel.h"
#include "model/objects/MapText.h"
#include "platform/dialogs/CommonDialogs.h"
#include "platform/wnd/WindowDC.h"
#include "resources/resource.h"

#include <cmath>
#include <cstring>

namespace {

// Listed in the order of the ControlIds fields: text, font, x, y, angle, line, lineColor,
// foreground, background, backgroundColor.
const CTextPropertiesBase::ControlIds kIds = {
    IDC_TEXTPROP_TEXT,       IDC_TEXTPROP_FONT,       IDC_TEXTPROP_X,          IDC_TEXTPROP_Y,
    IDC_TEXTPROP_ANGLE,      IDC_TEXTPROP_LINE,       IDC_TEXTPROP_LINE_COLOR, IDC_TEXTPROP_FOREGROUND,
    IDC_TEXTPROP_BACKGROUND, IDC_TEXTPROP_BACKGROUND_COLOR,
};

} // namespace

BEGIN_MESSAGE_MAP(CTextPropertiesDlg, CTextPropertiesBase)
    ON_BN_CLICKED(IDC_TEXTPROP_FONT, OnFont)
END_MESSAGE_MAP()

CTextPropertiesDlg::CTextPropertiesDlg(const std::vector<CMapText*>& texts, CWnd* parent)
    : CTextPropertiesBase(IDD_TEXT_PROPERTIES, kIds, parent), m_texts(texts)
{
}

// Uses the map of the first text; a missing map, or a zoom of zero or below, gives 1.
double CTextPropertiesDlg::Zoom() const
{
    CMapModel* map = m_texts.empty() ? nullptr : m_texts.front()->GetMap();
    const double zoom = map ? map->GetZoom() : 1.0;
    return zoom > 0 ? zoom : 1.0;
}

// An empty list keeps the member defaults. Several texts only blank the position edits; the other
// members stay at their defaults. Only a single text fills the dialog from its style.
BOOL CTextPropertiesDlg::OnInitDialog()
{
    CTextPropertiesBase::OnInitDialog();
    for (int id : {IDC_TEXTPROP_X, IDC_TEXTPROP_Y, IDC_TEXTPROP_ANGLE})
        if (g_DialogWindowFont && GetDlgItem(id))
            GetDlgItem(id)->SetFont(g_DialogWindowFont);
    if (m_texts.empty())
        return TRUE;
    if (m_texts.size() > 1) {
        EmptyPositionEdits();
        return TRUE;
    }
    CMapText* text = m_texts.front();
    CMapStyle* style = text->GetStyle();
    // The text's own size is copied into its style first, so GetTextSize below reads the size the
    // text actually has.
    style->SetTextSize((int)text->GetFontSize());
    const CFloatPoint anchor = text->GetAnchor();
    m_font = style->GetTextLogFont();
    // Map units become pixels: a size of 24 at zoom 2 shows as 12, and anything that rounds below
    // 1 becomes 1.
    m_font.lfHeight = std::max(1L, std::lround(std::fabs((double)style->GetTextSize()) / Zoom()));
    SetPreviewFont(m_font, (LONG)(m_font.lfHeight * 1.5));

    m_strText = text->GetText();
    m_bLine = style->GetTextLine() != 0;
    m_line = style->GetTextLineColor();
    m_bBackground = style->GetTextBackground() != 0;
    m_background = style->GetTextBkColor();
    m_foreground = style->GetTextColor();
    m_nAngle = style->GetTextAngle();
    m_x = anchor.x;
    m_y = anchor.y;
    UpdateData(FALSE);
    ShowColors();
    // This snapshot is what IsModified compares against.
    m_opening = {m_strText, m_bLine, m_bBackground, m_line, m_background, m_foreground, m_x, m_y, m_nAngle};
    // A text on a layer that is not editable opens read-only; a text with no layer can be edited.
    EnableEditing(text->GetLayer() ? text->GetLayer()->IsEditable() : TRUE);
    return TRUE;
}

void CTextPropertiesDlg::OnFont()
{
    LOGFONTA chosen = m_font;
    CClientDC dc(this);
    const int ppi = dc.GetDeviceCaps(LOGPIXELSY);
    // Heights here are points at 72 per inch, and the font dialog works in device pixels: 12 at 96
    // ppi becomes 16.
    chosen.lfHeight = (LONG)((long long)m_font.lfHeight * ppi / 72);
    CFontDialog dialog(&chosen, CF_SCREENFONTS | CF_EFFECTS, nullptr, this);
    if (dialog.DoModal() != IDOK)
        return;
    dialog.GetCurrentFont(&chosen);
    // The dialog usually returns a negative height, which is turned back into points: -16 at 96
    // ppi gives 12. If the device reports no ppi, 96 is used.
    chosen.lfHeight = (LONG)((long long)-chosen.lfHeight * 72 / (ppi > 0 ? ppi : 96));
    if (chosen.lfHeight < 0)
        chosen.lfHeight = -chosen.lfHeight;
    // A bolder weight alone is no change of font.
    const bool changed = std::strncmp(chosen.lfFaceName, m_font.lfFaceName, LF_FACESIZE) != 0 ||
                         chosen.lfHeight != m_font.lfHeight || chosen.lfItalic != m_font.lfItalic ||
                         chosen.lfStrikeOut != m_font.lfStrikeOut || chosen.lfUnderline != m_font.lfUnderline ||
                         chosen.lfWidth != m_font.lfWidth;
    // Cancelling leaves the flag as it was; a confirmed choice sets it to whether this choice
    // differs from m_font.
    m_bFontChanged = changed;
    if (changed) {
        m_font = chosen;
        SetPreviewFont(m_font, (LONG)(m_font.lfHeight * 1.5));
    }
}

void CTextPropertiesDlg::OnOK()
{
    // The colours are read before the exchange, so they are in place even if validation then keeps
    // the dialog open.
    ReadColors();
    if (!UpdateData(TRUE))
        return;
    const double zoom = Zoom();
    for (CMapText* text : m_texts) {
        CMapStyle* style = text->GetStyle();
        // An empty text entry leaves each text's own string, which lets several texts keep their
        // different texts.
        if (!m_strText.IsEmpty())
            text->SetText(m_strText);
        if (m_bFontChanged)
            style->SetTextLogFont(m_font);
        style->SetTextLine(m_bLine);
        style->SetTextLineColor(m_line);
        style->SetTextBackground(m_bBackground);
        style->SetTextColor(m_foreground);
        style->SetTextBkColor(m_background);
        // With several texts the edits held no current value, so every text moves to the typed
        // position; a single text keeps any axis whose shown digits are unchanged.
        text->MoveTo(EnteredPosition(text->GetAnchor()));
        if (m_bFontChanged)
            text->SetFontSize((float)(zoom * m_font.lfHeight));
        // The modulo makes 3600, the top of the allowed range, equal to 0.
        style->SetTextAngle(m_nAngle % 3600);
        text->SetRingFlag(TRUE);
    }
    EndDialog(IDOK);
}

// With several texts, or none, the dialog never reports a change.
BOOL CTextPropertiesDlg::IsModified() const
{
    if (m_texts.size() != 1)
        return FALSE;
    // A position that shows the same is no change (EnteredPosition).
    return m_strText != m_opening.text || m_bLine != m_opening.line || m_line != m_opening.lineColor ||
           m_bBackground != m_opening.background || m_background != m_opening.background_color ||
           m_foreground != m_opening.foreground || !ShownAlike(m_x, m_opening.x) || !ShownAlike(m_y, m_opening.y) ||
           m_nAngle != m_opening.angle || m_bFontChanged;
}
