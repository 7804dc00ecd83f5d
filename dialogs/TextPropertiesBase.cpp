// The shared part of the text and label property dialogs.
#include "dialogs/TextPropertiesBase.h"

#include "core/Settings.h"
#include "dialogs/DefaultColorExchange.h"
#include "dialogs/controls/UiColorMessages.h"
#include "dialogs/WindowFonts.h"
#include "dialogs/controls/TextFont.h"
#include "platform/dialogs/DataExchange.h"

#include <cfloat>


// Colour picks arrive as WM_UI_COLORSELECTED from the three buttons; WM_DESTROY is handled so the
// preview font can be released.
BEGIN_MESSAGE_MAP(CTextPropertiesBase, CDialog)
    ON_MESSAGE(WM_UI_COLORSELECTED, OnColorSelected)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CTextPropertiesBase::CTextPropertiesBase(UINT templateId, const ControlIds& ids, CWnd* parent)
    : CDialog(templateId, parent), m_ids(ids)
{
}

// The ids come from m_ids, so one exchange serves both dialogs' templates; the colour buttons are
// bound before any value is exchanged.
void CTextPropertiesBase::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, m_ids.lineColor, m_lineButton);
    DDX_Control(pDX, m_ids.foreground, m_foregroundButton);
    DDX_Control(pDX, m_ids.backgroundColor, m_backgroundButton);
    DDX_Check(pDX, m_ids.background, m_bBackground);
    // The position is stored as two floats: a larger value would become infinity
    // and put the text out of every view.
    DDX_Text(pDX, m_ids.x, m_x);
    DDV_MinMaxDouble(pDX, m_x, -FLT_MAX, FLT_MAX);
    DDX_Text(pDX, m_ids.y, m_y);
    DDV_MinMaxDouble(pDX, m_y, -FLT_MAX, FLT_MAX);
    DDX_Text(pDX, m_ids.text, m_strText);
    DDX_Text(pDX, m_ids.angle, m_nAngle);
    // A failed range check stops UpdateData(TRUE), so OK in the derived dialogs applies nothing.
    DDV_MinMaxLong(pDX, m_nAngle, 0, 3600);
    DDX_Check(pDX, m_ids.line, m_bLine);
    // Confirming makes the picked colours the defaults of styles made later: the
    // frame line the pen colour, the text colours the default text colours.
    DDX_DefaultColor(pDX, m_ids.lineColor, g_NewObjectPenColor);
    DDX_DefaultColor(pDX, m_ids.foreground, g_DefaultTextColor);
    DDX_DefaultColor(pDX, m_ids.backgroundColor, g_DefaultTextBkColor);
}

// With these edits empty, the numeric exchange refuses OK until numbers are typed.
void CTextPropertiesBase::EmptyPositionEdits()
{
    SetDlgItemText(m_ids.x, "");
    SetDlgItemText(m_ids.y, "");
    SetDlgItemText(m_ids.angle, "");
}

// Invalidate runs only on buttons that have windows, so this can be called before the buttons are
// subclassed.
void CTextPropertiesBase::ShowColors()
{
    m_lineButton.SetColor(m_line);
    m_foregroundButton.SetColor(m_foreground);
    m_backgroundButton.SetColor(m_background);
    for (CUiDropColorButton* b : {&m_lineButton, &m_foregroundButton, &m_backgroundButton})
        if (b->m_hWnd)
            b->Invalidate(FALSE);
}

// Read at OK so that colours set on the buttons without a WM_UI_COLORSELECTED message are still
// picked up.
void CTextPropertiesBase::ReadColors()
{
    m_line = m_lineButton.GetColor();
    m_foreground = m_foregroundButton.GetColor();
    m_background = m_backgroundButton.GetColor();
}

// `font` is a copy, so the caller's LOGFONT keeps its escapement and height; the zero angles keep
// the preview from rotating. The old font is deleted before the new one is created.
void CTextPropertiesBase::SetPreviewFont(LOGFONTA font, LONG height)
{
    font.lfEscapement = 0;
    font.lfOrientation = 0;
    font.lfHeight = height;
    m_previewFont.DeleteObject();
    m_previewFont.CreateFontIndirect(&font);
    if (CWnd* edit = GetDlgItem(m_ids.text))
        edit->SetFont(&m_previewFont);
}

void CTextPropertiesBase::EnableEditing(BOOL enable)
{
    for (int id : {m_ids.text, m_ids.font, m_ids.x, m_ids.y, m_ids.angle, m_ids.line, m_ids.background,
                   m_ids.lineColor, m_ids.foreground, m_ids.backgroundColor})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(enable);
}

// Only the three picker ids are recognised; any other id changes nothing. Every message returns 0.
LRESULT CTextPropertiesBase::OnColorSelected(WPARAM wParam, LPARAM lParam)
{
    const COLORREF color = (COLORREF)wParam;
    if ((int)lParam == m_ids.lineColor)
        m_line = color;
    else if ((int)lParam == m_ids.foreground)
        m_foreground = color;
    else if ((int)lParam == m_ids.backgroundColor)
        m_background = color;
    return 0;
}

// The font is detached from the edit before it is deleted, so the edit never holds a deleted
// handle.
void CTextPropertiesBase::OnDestroy()
{
    if (CWnd* edit = GetDlgItem(m_ids.text))
        edit->SetFont(nullptr, FALSE);
    m_previewFont.DeleteObject();
    CDialog::OnDestroy();
}

// Compares the two values as they would print with DBL_DIG (15) significant digits:
// 1.0000000000000002 and 1 both print "1" and count as alike.
bool CTextPropertiesBase::ShownAlike(double a, double b)
{
    char left[40], right[40];
    std::snprintf(left, sizeof left, "%.*g", DBL_DIG, a);
    std::snprintf(right, sizeof right, "%.*g", DBL_DIG, b);
    return std::strcmp(left, right) == 0;
}

// Each axis is decided on its own: an edit left showing the current value keeps that value
// exactly, while an edited value replaces it.
CFloatPoint CTextPropertiesBase::EnteredPosition(const CFloatPoint& current) const
{
    return CFloatPoint(ShownAlike(m_x, current.x) ? current.x : m_x, ShownAlike(m_y, current.y) ? current.y : m_y);
}
