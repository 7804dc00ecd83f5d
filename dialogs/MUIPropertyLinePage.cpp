/*
 * Edits the pen of the sheet's style: dash style, width and colour. OnInitDialog copies the pen
 * from the sheet's working style into the members and controls. The colour button reports choices
 * through a colour-selected message that updates m_color. OnOK writes colour, width and dash back
 * into the same style. OnApply then lets SaveAfterLastPage save the sheet's object once every
 * shown page has applied.
 */
#include "dialogs/MUIPropertyLinePage.h"

#include "core/ObjectTypes.h"
#include "core/Settings.h"
#include "dialogs/DefaultColorExchange.h"
#include "dialogs/MUIPropertySheet.h"
#include "dialogs/StylePageLists.h"
#include "dialogs/WindowFonts.h"
#include "dialogs/controls/TextFont.h"
#include "dialogs/controls/UiColorMessages.h"
#include "model/layers/MapObject.h"
#include "platform/dialogs/DataExchange.h"
#include "resources/resource.h"

#include <cstdlib>

IMPLEMENT_DYNCREATE(CMUIPropertyLinePage, CPropertyPage)

BEGIN_MESSAGE_MAP(CMUIPropertyLinePage, CPropertyPage)
    ON_MESSAGE(WM_UI_COLORSELECTED, OnColorSelected)
END_MESSAGE_MAP()

CMUIPropertyLinePage::CMUIPropertyLinePage() : CPropertyPage(IDD_STYLE_LINE) {}

void CMUIPropertyLinePage::DoDataExchange(CDataExchange* pDX)
{
    CPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_STYLE_DASH, m_dashList);
    DDX_Control(pDX, IDC_STYLE_LINE_COLOR, m_colorButton);
    DDX_CBIndex(pDX, IDC_STYLE_DASH, m_nDash);
    DDX_CBString(pDX, IDC_STYLE_LINE_WIDTH, m_strWidth);
    DDX_DefaultColor(pDX, IDC_STYLE_LINE_COLOR, g_NewObjectPenColor);
}

BOOL CMUIPropertyLinePage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    // The dash list is filled before UpdateData(FALSE), so DDX_CBIndex has items to select when it
    // pushes m_nDash.
    FillStyleList(m_dashList, m_images, IDB_STYLE_DASHES, 32, kDashNames, kDashCount);
    if (g_DialogWindowFont)
        GetDlgItem(IDC_STYLE_LINE_WIDTH)->SetFont(g_DialogWindowFont);
    // Without a style sheet the members keep their defaults: dash -1 (no selection), colour 0 and
    // an empty width.
    CMUIPropertySheet* sheet = StyleSheetOf(this);
    if (sheet) {
        const CMapStyle* style = sheet->GetStyle();
        m_nDash = style->GetPenStyle();
        // The width is shown as a whole number, so a pen width of 2.7 appears as "2".
        m_strWidth.Format("%d", (int)style->GetPenWidth());
        m_color = style->GetPenColor();
    }
    UpdateData(FALSE);
    // This runs after the exchange, so the style's colour replaces whatever the button got from
    // its global in DDX_DefaultColor.
    m_colorButton.SetColor(m_color);
    const BOOL editable = StylePageEditable(this);
    for (int id : {IDC_STYLE_DASH, IDC_STYLE_LINE_COLOR, IDC_STYLE_LINE_WIDTH})
        GetDlgItem(id)->EnableWindow(editable);
    const CMapObject* object = sheet ? sheet->GetObject() : nullptr;
    // Arrows are enabled only in an editable page whose sheet has no object (a style alone) or
    // whose object is a line.
    const BOOL arrows = editable && (!object || object->GetType() == MAP_OBJECT_LINE);
    for (int id : {IDC_STYLE_ARROW_BEGIN, IDC_STYLE_ARROW_END, IDC_STYLE_ARROW_BEGIN_SIZE, IDC_STYLE_ARROW_END_SIZE})
        GetDlgItem(id)->EnableWindow(arrows);
    return TRUE;
}

LRESULT CMUIPropertyLinePage::OnColorSelected(WPARAM wParam, LPARAM lParam)
{
    // Every colour button posts this message; lParam carries the control id, so only the line
    // colour button's choice is kept.
    if ((int)lParam == IDC_STYLE_LINE_COLOR)
        m_color = (COLORREF)wParam;
    return 0;
}

void CMUIPropertyLinePage::OnOK()
{
    if (CMUIPropertySheet* sheet = StyleSheetOf(this)) {
        CMapStyle* style = sheet->GetStyle();
        // The colour is read from the button itself, so the button's current colour is written
        // even when no message arrived.
        m_color = m_colorButton.GetColor();
        style->SetPenColor(m_color);
        // atoi stops at the first non-digit: "3.5" gives 3, and text that is not a number gives 0.
        style->SetPenWidth((float)std::atoi(m_strWidth));
        // A dash of -1 (nothing selected) or outside the list leaves the style's pen style
        // unchanged.
        if (m_nDash >= 0 && m_nDash < kDashCount)
            style->SetPenStyle(m_nDash);
    }
    CPropertyPage::OnOK();
}

BOOL CMUIPropertyLinePage::OnApply()
{
    // The base apply runs first; only if it succeeds may this page, when it is the last one shown,
    // save the object, and a FALSE from that keeps the sheet open.
    return CPropertyPage::OnApply() && SaveAfterLastPage(this);
}
