#include "dialogs/ControlPointDlg.h"

#include "platform/dialogs/DataExchange.h"
#include "resources/ImageRegistrationResources.h"

#include <cfloat>

IMPLEMENT_DYNAMIC(CControlPointDlg, CDialog)

CControlPointDlg::CControlPointDlg(const CImageControlPoint* point, CWnd* parent)
    : CDialog(IDD_CONTROL_POINT, parent)
{
    if (point) {
        m_Point = *point;
        m_nImageX = (UINT)point->imageX;
        m_nImageY = (UINT)point->imageY;
        m_dMapX = point->mapPoint.x;
        m_dMapY = point->mapPoint.y;
    }
}

void CControlPointDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // The stored image coordinates are signed 32-bit: a larger column would
    // come back negative from the layer file.
    DDX_Text(pDX, IDC_POINT_IMAGE_X, m_nImageX);
    DDV_MinMaxUInt(pDX, m_nImageX, 0, 0x7FFFFFFFu);
    DDX_Text(pDX, IDC_POINT_IMAGE_Y, m_nImageY);
    DDV_MinMaxUInt(pDX, m_nImageY, 0, 0x7FFFFFFFu);
    // The map point stays within the range the layer's index holds (floats'):
    // beyond it the image could be neither indexed nor drawn.
    DDX_Text(pDX, IDC_POINT_MAP_X, m_dMapX);
    DDV_MinMaxDouble(pDX, m_dMapX, -FLT_MAX, FLT_MAX);
    DDX_Text(pDX, IDC_POINT_MAP_Y, m_dMapY);
    DDV_MinMaxDouble(pDX, m_dMapY, -FLT_MAX, FLT_MAX);
}

void CControlPointDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    m_Point.imageX = (LONG)m_nImageX;
    m_Point.imageY = (LONG)m_nImageY;
    m_Point.mapPoint = CFloatPoint(m_dMapX, m_dMapY);
    EndDialog(IDOK);
}
