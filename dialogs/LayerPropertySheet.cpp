/*
 * Fills the sheet from its layer: a copy of the layer's style, and the drawn-vertex page's needs
 * and values, then its pages, the drawn-vertex page only when the table keeps heights or measures.
 */
#include "dialogs/LayerPropertySheet.h"

#include "model/layers/MapLayer.h"
#include "model/store/LayerStore.h"

IMPLEMENT_DYNAMIC(CLayerPropertySheet, CMUIPropertySheet)

CLayerPropertySheet::CLayerPropertySheet(CMapLayer* layer, LPCTSTR caption, CWnd* parent, UINT startPage,
                                         const DrawnVertexValues* drawn)
    : CMUIPropertySheet(caption, parent, startPage), m_pLayer(layer)
{
    if (m_pLayer) {
        m_Style = *m_pLayer->GetStyle();
        m_DrawnPage.m_Needs = m_pLayer->GetStore().GetDrawnVertexNeeds();
        // Values passed in by the caller take the place of the stored ones, so values given but
        // not yet applied show again.
        m_DrawnPage.m_Values = drawn ? *drawn : m_pLayer->GetStore().GetDrawnVertexValues();
    }
    AddPages();
}

void CLayerPropertySheet::AddPages()
{
    AddPage(&m_FillPage);
    AddPage(&m_LinePage);
    AddPage(&m_NodePage);
    if (m_DrawnPage.m_Needs.Any())
        AddPage(&m_DrawnPage);
}
