#include "dialogs/LayerDrawnVertexPage.h"

#include "platform/dialogs/DataExchange.h"
#include "platform/wnd/CWnd.h"
#include "resources/resource.h"

#include <utility>

IMPLEMENT_DYNCREATE(CLayerDrawnVertexPage, CPropertyPage)

namespace {
// Exchanges the text of edit `id` with `value`; on the way in, blanks around
// it go and a text no number reads from is refused, `value` as it was.
void ExchangeGiven(CDataExchange* pDX, int id, const char* what, CString& value)
{
    if (!pDX->m_bSaveAndValidate) {
        DDX_Text(pDX, id, value);
        return;
    }
    CString text;
    DDX_Text(pDX, id, text);
    text.TrimLeft();
    text.TrimRight();
    CString why;
    if (!text.IsEmpty() && !ReadGivenNumber(text, why)) {
        pDX->PrepareEditCtrl(id);
        AfxMessageBox(CString("The ") + what + " for drawn vertices is not kept: " + why +
                          " Leave it empty to give none.",
                      MB_OK | MB_ICONEXCLAMATION, 0);
        pDX->Fail();
    }
    value = text;
}
}

CLayerDrawnVertexPage::CLayerDrawnVertexPage() : CPropertyPage(IDD_LAYER_DRAWN_VERTICES) {}

void CLayerDrawnVertexPage::DoDataExchange(CDataExchange* pDX)
{
    CPropertyPage::DoDataExchange(pDX);
    // Both are read before either is kept: a refusal keeps neither.
    DrawnVertexValues values = m_Values;
    if (m_Needs.heights)
        ExchangeGiven(pDX, IDC_DRAWN_HEIGHT, "height", values.height);
    if (m_Needs.measures)
        ExchangeGiven(pDX, IDC_DRAWN_MEASURE, "measure", values.measure);
    m_Values = values;
}

BOOL CLayerDrawnVertexPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    // Only what the table keeps is asked for.
    const std::pair<int, bool> shown[] = {{IDC_DRAWN_HEIGHT_LABEL, m_Needs.heights},
                                          {IDC_DRAWN_HEIGHT, m_Needs.heights},
                                          {IDC_DRAWN_MEASURE_LABEL, m_Needs.measures},
                                          {IDC_DRAWN_MEASURE, m_Needs.measures}};
    for (const auto& [id, show] : shown)
        if (CWnd* item = GetDlgItem(id); item && !show)
            item->ShowWindow(SW_HIDE);
    return TRUE;
}
