// The "Drawn vertices" page of a database layer's display sheet, shown only
// where the layer's table keeps a height or a measure with every vertex
// (DrawnVertexValues.h): the height and measure the user gives the vertices
// she draws, empty for none. Only what the table keeps is asked for. A text
// that is no plain decimal number (a comma, NaN, an infinity, letters) is
// refused with a message and the sheet stays open, nothing kept.
#pragma once

#include "model/store/DrawnVertexValues.h"
#include "platform/dialogs/CPropertyPage.h"

class CLayerDrawnVertexPage : public CPropertyPage {
    DECLARE_DYNCREATE(CLayerDrawnVertexPage)
public:
    CLayerDrawnVertexPage();

    // What the table keeps, and the values as given so far; set before the
    // sheet shows, read after OK.
    DrawnVertexNeeds m_Needs;
    DrawnVertexValues m_Values;

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
