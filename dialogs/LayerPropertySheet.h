// The "Layer display properties" sheet of the Layer Control: the fill, line and
// node pages over a copy of the layer's default style, and for a database
// layer whose table keeps heights or measures with every vertex the values
// given for drawn vertices. The caller copies the sheet's style and values
// back after OK.
#pragma once

#include "dialogs/LayerDrawnVertexPage.h"
#include "dialogs/MUIPropertySheet.h"

class CMapLayer;

class CLayerPropertySheet : public CMUIPropertySheet {
    DECLARE_DYNAMIC(CLayerPropertySheet)
public:
    // The layer is not owned. `drawn`: the values its drawn vertices were
    // given so far (the Layer Control's, not yet the layer's); by default
    // the layer's.
    CLayerPropertySheet(CMapLayer* layer, LPCTSTR caption, CWnd* parent = nullptr, UINT startPage = 0,
                        const DrawnVertexValues* drawn = nullptr);

    void AddPages() override;
    CMapLayer* GetLayer() const { return m_pLayer; }
    // The values as the page left them.
    const DrawnVertexValues& GetDrawnValues() const { return m_DrawnPage.m_Values; }

    CLayerDrawnVertexPage m_DrawnPage;

private:
    CMapLayer* m_pLayer;
};
