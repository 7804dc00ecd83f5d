// One georeferencing control point: its image column and row (counted from the
// image's top-left pixel) and its map coordinates. After OK m_Point holds the
// values entered, the map coordinates narrowed to float; Cancel leaves it as
// constructed.
#pragma once

#include "model/objects/MapImage.h"
#include "platform/dialogs/CDialog.h"

class CControlPointDlg : public CDialog {
    DECLARE_DYNAMIC(CControlPointDlg)

public:
    // With a point the values start from it, without one all are 0.
    explicit CControlPointDlg(const CImageControlPoint* point, CWnd* parent = nullptr);

    CImageControlPoint m_Point;
    UINT m_nImageX = 0;
    UINT m_nImageY = 0;
    double m_dMapX = 0;
    double m_dMapY = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
};
