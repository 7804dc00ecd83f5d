/*
 * Edits one image object's control points, transparency and brightness and contrast in a dialog
 * with a scrollable preview at natural size. OnInitDialog copies the object's points into both the
 * list view and the working list, sets the scroll ranges from the picture and preview sizes, and
 * records the light values the drawn picture already carries. Each paint reads the controls, draws
 * the picture with the slider change since the last paint, then the crosses clipped to the
 * preview. New, Edit and Remove change list rows and rebuild the working list from their texts. OK
 * hands everything to the object; Cancel only undoes the painted light changes.
 */
#include "dialogs/ImageRegistrationDlg.h"

#include "dialogs/ControlPointDlg.h"
#include "dialogs/controls/UiColorMessages.h"
#include "platform/dialogs/DataExchange.h"
#include "platform/gdi/CDC.h"
#include "platform/wnd/WindowDC.h"
#include "resources/ImageRegistrationResources.h"

#include <algorithm>
#include <cstdlib>

IMPLEMENT_DYNAMIC(CImageRegistrationDlg, CDialog)

BEGIN_MESSAGE_MAP(CImageRegistrationDlg, CDialog)
    ON_WM_PAINT()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
    ON_BN_CLICKED(IDC_POINT_NEW, OnNew)
    ON_BN_CLICKED(IDC_POINT_EDIT, OnEdit)
    ON_BN_CLICKED(IDC_POINT_REMOVE, OnRemove)
    // The colour button keeps its own click (it opens the palette) and tells
    // the dialog the colour chosen.
    ON_MESSAGE(WM_UI_COLORSELECTED, OnColorChanged)
    ON_BN_CLICKED(IDC_PICK_UP, OnPickUp)
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {

// Both sliders span -100 … 100, 201 positions, with the stored brightness and contrast taken as
// slider positions.
constexpr int kLightMin = -100;
constexpr int kLightMax = 100;

// Image coordinates as plain decimals; RebuildControlPoints and OnEdit read them back with atoi.
CString FormatInt(LONG value)
{
    CString text;
    text.Format("%d", (int)value);
    return text;
}

// Six decimals, as the list shows a coordinate; every digit where those do
// not give the same double back, since the rows are read back from their texts.
CString FormatCoordinate(double value)
{
    CString text;
    text.Format("%f", value);
    // Example: 0.1234567 prints as 0.123457 under %f, which atof does not turn back into
    // 0.1234567, so the 17-digit form is written; 2.5 prints 2.500000 and keeps that text.
    if (std::atof(text) != value)
        text.Format("%.17g", value);
    return text;
}

} // namespace

// Only the pointer is kept here; the controls and values are filled in OnInitDialog.
CImageRegistrationDlg::CImageRegistrationDlg(CMapImage* image, CWnd* parent)
    : CDialog(IDD_IMAGE_REGISTRATION, parent), m_pImage(image)
{
}

void CImageRegistrationDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_CONTRAST, m_sliderContrast);
    DDX_Control(pDX, IDC_BRIGHTNESS, m_sliderBrightness);
    DDX_Control(pDX, IDC_CONTROL_POINTS, m_listPoints);
    DDX_Control(pDX, IDC_IMAGE_VSCROLL, m_scrollVert);
    DDX_Control(pDX, IDC_IMAGE_HSCROLL, m_scrollHorz);
    DDX_Control(pDX, IDC_TRANSPARENT_COLOR, m_btnColor);
    // The slider positions exchange with these fields without range checks, so the
    // UpdateData(TRUE) of a paint never fails on them.
    DDX_Slider(pDX, IDC_CONTRAST, m_nContrast);
    DDX_Slider(pDX, IDC_BRIGHTNESS, m_nBrightness);
    DDX_Check(pDX, IDC_TRANSPARENT_ENABLED, m_nEnabled);
    DDX_DropColorButton(pDX, IDC_TRANSPARENT_COLOR, g_lastTransparentColor);
}

BOOL CImageRegistrationDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // With no image the controls stay empty and unconfigured; FALSE tells the framework the focus
    // was not set. The other handlers test m_pImage themselves.
    if (!m_pImage)
        return FALSE;

    // System cursors, loaded once; OnMouseMove switches between them.
    m_hPickCursor = ::LoadCursor(nullptr, IDC_CROSS);
    m_hNormalCursor = ::LoadCursor(nullptr, IDC_ARROW);
    m_hCurrentCursor = m_hNormalCursor;
    m_listPoints.SetExtendedStyle(m_listPoints.GetExtendedStyle() | LVS_EX_FULLROWSELECT);

    m_nEnabled = m_pImage->GetTransparent();
    m_crColor = m_pImage->GetTransparentColor();
    m_btnColor.SetColor(m_crColor);

    m_listPoints.InsertColumn(0, "Image X", LVCFMT_LEFT, 70);
    m_listPoints.InsertColumn(1, "Image Y", LVCFMT_LEFT, 70);
    m_listPoints.InsertColumn(2, "Map X", LVCFMT_LEFT, 100);
    m_listPoints.InsertColumn(3, "Map Y", LVCFMT_LEFT, 100);
    // Rows and working list are filled from the same loop, so the mirror holds from the start.
    m_ControlPoints.RemoveAll();
    const CImageControlPointList& points = m_pImage->GetControlPoints();
    for (POSITION pos = points.GetHeadPosition(); pos;) {
        const CImageControlPoint& point = points.GetNext(pos);
        m_ControlPoints.AddTail(point);
        AddRow(point.imageX, point.imageY, point.mapPoint.x, point.mapPoint.y);
    }

    // A picture not larger than the preview does not scroll: the range stays 0 … 0.
    const CSize size = m_pImage->GetImageSize();
    const CRect preview = GetPreviewRect();
    // Example: a 1000 × 600 picture in a 265 × 160 preview gives ranges 0 … 735 and 0 … 440; at
    // the last position picture column 999 lies on P's right edge.
    m_scrollHorz.SetScrollRange(0, std::max(0, (int)size.cx - preview.Width()));
    m_scrollVert.SetScrollRange(0, std::max(0, (int)size.cy - preview.Height()));
    m_scrollHorz.SetScrollPos(0);
    m_scrollVert.SetScrollPos(0);

    m_sliderContrast.SetRange(kLightMin, kLightMax);
    m_sliderContrast.SetTicFreq(10);
    m_sliderBrightness.SetRange(kLightMin, kLightMax);
    m_sliderBrightness.SetTicFreq(10);

    // Written once with the ranges in place, then again after the object's light values are taken,
    // so the sliders land on those values.
    UpdateData(FALSE);
    m_nContrast = m_pImage->m_nContrast;
    m_nBrightness = m_pImage->m_nBrightness;
    // What the drawn picture carries now; the first paint moves it to the sliders.
    m_nAppliedContrast = m_pImage->GetShownContrast();
    m_nAppliedBrightness = m_pImage->GetShownBrightness();
    UpdateData(FALSE);
    return TRUE;
}

CRect CImageRegistrationDlg::GetPreviewRect() const
{
    // Empty when the group is missing; the rectangle is the group's client area carried into the
    // dialog's client coordinates.
    CRect rect;
    CWnd* group = GetDlgItem(IDC_IMAGE_PREVIEW);
    if (!group)
        return rect;
    group->GetClientRect(&rect);
    group->ClientToScreen(&rect);
    ScreenToClient(&rect);
    // Example: a group whose client area is 300 × 200 at dialog point (20, 40) gives P from (30,
    // 55) to (295, 215), 265 × 160.
    rect.left += 10;
    rect.top += 15;
    rect.right -= 25;
    rect.bottom -= 25;
    return rect;
}

void CImageRegistrationDlg::InvalidatePreview()
{
    const CRect preview = GetPreviewRect();
    // No erase is asked: OnPaint fills P itself.
    InvalidateRect(&preview, FALSE);
}

void CImageRegistrationDlg::OnPaint()
{
    CPaintDC dc(this);
    if (!m_pImage)
        return;
    // Reads the sliders at each paint; this is how a slider move, which repaints P through
    // OnHScroll or OnVScroll, reaches the picture.
    UpdateData(TRUE);

    const CRect preview = GetPreviewRect();
    const int scrollX = m_scrollHorz.GetScrollPos();
    const int scrollY = m_scrollVert.GetScrollPos();
    // The saved state is restored after the crosses, so the clip set for them does not reach the
    // frame.
    const int saved = dc.SaveDC();
    // Cleared first: the picture may not cover P (a small picture, a
    // transparent index), and the crosses there must not add up over repaints.
    dc.FillSolidRect(&preview, GetSysColor(COLOR_BTNFACE));
    // Example: brightness slider at 20 with 5 applied passes +15; afterwards the applied value is
    // 20, so a repaint with no slider move passes 0 and leaves the pixels as they are.
    m_pImage->DrawPreview(&dc, preview.left, preview.top, preview.left - scrollX, preview.top - scrollY,
                          preview.Width(), preview.Height(), m_nBrightness - m_nAppliedBrightness,
                          m_nContrast - m_nAppliedContrast);
    m_nAppliedBrightness = m_nBrightness;
    m_nAppliedContrast = m_nContrast;

    // Crosses of points scrolled out of P would be left on the dialog's face.
    dc.IntersectClipRect(&preview);
    CMapImage::DrawControlPoints(&dc, preview.left, preview.top, scrollX, scrollY, preview.Width(),
                                 preview.Height(), m_ControlPoints);
    dc.RestoreDC(saved);

    // The frame lies just outside P, so that every pixel of P shows the picture
    // and a pick reads the pixel under the pointer.
    CRect frame = preview;
    frame.InflateRect(1, 1);
    // A null brush draws the frame as an outline only, leaving the picture inside uncovered.
    CGdiObject* oldBrush = dc.SelectStockObject(NULL_BRUSH);
    dc.Rectangle(&frame);
    dc.SelectObject(oldBrush);
}

void CImageRegistrationDlg::Scroll(CScrollBar& bar, UINT code, int page)
{
    int low = 0, limit = 0;
    // Only the upper limit is used; positions are bounded below by 0 throughout.
    bar.GetScrollRange(&low, &limit);
    const int pos = bar.GetScrollPos();
    int next = pos;
    switch (code) {
    case SB_LINEUP:
        if (pos > 0)
            next = pos - 1;
        break;
    case SB_LINEDOWN:
        if (pos < limit)
            next = pos + 1;
        break;
    case SB_PAGEUP:
        // Example: a 265-pixel preview at position 100 goes to 0 on Page Up and to min(limit, 365)
        // on Page Down.
        next = std::max(0, pos - page);
        break;
    case SB_PAGEDOWN:
        next = std::min(limit, pos + page);
        break;
    case SB_THUMBTRACK: {
        // The message carries 16 bits of the position; the bar knows it whole.
        SCROLLINFO info{};
        info.cbSize = sizeof(info);
        info.fMask = SIF_TRACKPOS;
        // When the bar gives no track position the thumb stays where it was.
        if (bar.GetScrollInfo(&info, SIF_TRACKPOS))
            next = info.nTrackPos;
        break;
    }
    default:
        break;
    }
    // The upper bound is kept at least 0 because std::clamp needs low not above high; this also
    // bounds the track position.
    next = std::clamp(next, 0, std::max(0, limit));
    if (next != pos)
        bar.SetScrollPos(next);
}

void CImageRegistrationDlg::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    // Trackbars report their moves as scroll messages too; only the preview bars are scrolled
    // here, but every such message repaints P, which shows a slider change. Bars are compared by
    // window handle since the pointer passed may be a temporary wrapper.
    if (pScrollBar && pScrollBar->GetSafeHwnd() == m_scrollHorz.GetSafeHwnd())
        Scroll(m_scrollHorz, nSBCode, GetPreviewRect().Width());
    CDialog::OnHScroll(nSBCode, nPos, pScrollBar);
    InvalidatePreview();
}

void CImageRegistrationDlg::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    if (pScrollBar && pScrollBar->GetSafeHwnd() == m_scrollVert.GetSafeHwnd())
        Scroll(m_scrollVert, nSBCode, GetPreviewRect().Height());
    CDialog::OnVScroll(nSBCode, nPos, pScrollBar);
    InvalidatePreview();
}

void CImageRegistrationDlg::AddRow(LONG imageX, LONG imageY, double mapX, double mapY)
{
    // Inserting at the item count appends; a negative result means no row was made, so no texts
    // are set.
    const int row = m_listPoints.InsertItem(m_listPoints.GetItemCount(), FormatInt(imageX));
    if (row < 0)
        return;
    m_listPoints.SetItemText(row, 1, FormatInt(imageY));
    m_listPoints.SetItemText(row, 2, FormatCoordinate(mapX));
    m_listPoints.SetItemText(row, 3, FormatCoordinate(mapY));
}

void CImageRegistrationDlg::SetRowTexts(int row, const CImageControlPoint& point)
{
    m_listPoints.SetItemText(row, 0, FormatInt(point.imageX));
    m_listPoints.SetItemText(row, 1, FormatInt(point.imageY));
    m_listPoints.SetItemText(row, 2, FormatCoordinate(point.mapPoint.x));
    m_listPoints.SetItemText(row, 3, FormatCoordinate(point.mapPoint.y));
}

void CImageRegistrationDlg::RebuildControlPoints()
{
    // Rebuilt from the row texts, which FormatInt and FormatCoordinate write so that atoi and atof
    // give the entered values back.
    m_ControlPoints.RemoveAll();
    const int rows = m_listPoints.GetItemCount();
    for (int row = 0; row < rows; ++row) {
        CImageControlPoint point;
        point.imageX = std::atoi(m_listPoints.GetItemText(row, 0));
        point.imageY = std::atoi(m_listPoints.GetItemText(row, 1));
        point.mapPoint = CFloatPoint(std::atof(m_listPoints.GetItemText(row, 2)),
                                     std::atof(m_listPoints.GetItemText(row, 3)));
        m_ControlPoints.AddTail(point);
    }
}

// -1 when nothing is selected; with several selected, the first one.
int CImageRegistrationDlg::SelectedRow() const { return m_listPoints.GetNextItem(-1, LVNI_SELECTED); }

void CImageRegistrationDlg::OnNew()
{
    // Without a point the sub-dialog starts at all zeros.
    CControlPointDlg dialog(nullptr, this);
    if (dialog.DoModal() != IDOK)
        return;
    const CImageControlPoint& point = dialog.m_Point;
    AddRow(point.imageX, point.imageY, point.mapPoint.x, point.mapPoint.y);
    // Rebuilt after each row change to keep the working list equal to the rows; the preview then
    // redraws the crosses.
    RebuildControlPoints();
    InvalidatePreview();
}

void CImageRegistrationDlg::OnEdit()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    // The point is read from the row texts, the same source the working list uses.
    CImageControlPoint point;
    point.imageX = std::atoi(m_listPoints.GetItemText(row, 0));
    point.imageY = std::atoi(m_listPoints.GetItemText(row, 1));
    point.mapPoint = CFloatPoint(std::atof(m_listPoints.GetItemText(row, 2)),
                                 std::atof(m_listPoints.GetItemText(row, 3)));
    CControlPointDlg dialog(&point, this);
    if (dialog.DoModal() != IDOK)
        return;
    SetRowTexts(row, dialog.m_Point);
    RebuildControlPoints();
    InvalidatePreview();
}

void CImageRegistrationDlg::OnRemove()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    m_listPoints.DeleteItem(row);
    RebuildControlPoints();
    InvalidatePreview();
}

LRESULT CImageRegistrationDlg::OnColorChanged(WPARAM, LPARAM lParam)
{
    // lParam carries the id of the sending button; the colour is taken from the button itself, not
    // from wParam.
    if ((int)lParam == IDC_TRANSPARENT_COLOR)
        m_crColor = m_btnColor.GetColor();
    return 0;
}

// Pick mode also ends after a successful pick in OnLButtonDown.
void CImageRegistrationDlg::OnPickUp() { m_bPickMode = !m_bPickMode; }

void CImageRegistrationDlg::OnMouseMove(UINT nFlags, CPoint point)
{
    const HCURSOR wanted = m_bPickMode && GetPreviewRect().PtInRect(point) ? m_hPickCursor : m_hNormalCursor;
    if (wanted && wanted != m_hCurrentCursor) {
        // Setting the class cursor keeps the wanted cursor at every later move over the dialog;
        // only the first value replaced is kept, for OnDestroy to give back.
        const HCURSOR before = (HCURSOR)::SetClassLongPtr(m_hWnd, GCLP_HCURSOR, (LONG_PTR)wanted);
        if (!m_bClassCursorSet) {
            m_hClassCursor = before;
            m_bClassCursorSet = true;
        }
        ::SetCursor(wanted);
        m_hCurrentCursor = wanted;
    }
    CDialog::OnMouseMove(nFlags, point);
}

void CImageRegistrationDlg::OnLButtonDown(UINT nFlags, CPoint point)
{
    const CRect preview = GetPreviewRect();
    if (m_pImage && m_bPickMode && preview.PtInRect(point)) {
        // Inverse of the preview mapping. Example: P.left 30, horizontal scroll 100 and a click at
        // x 45 give picture column 115.
        const long x = point.x - preview.left + m_scrollHorz.GetScrollPos();
        const long y = point.y - preview.top + m_scrollVert.GetScrollPos();
        const CSize size = m_pImage->GetImageSize();
        // Beside a picture smaller than P there is no pixel to take.
        if (x < size.cx && y < size.cy) {
            const RGBQUAD pixel = m_pImage->GetPixelColor(x, y);
            // RGBQUAD keeps blue first, so the channels are reordered into a COLORREF.
            m_crColor = RGB(pixel.rgbRed, pixel.rgbGreen, pixel.rgbBlue);
            m_btnColor.SetColor(m_crColor);
            m_btnColor.Invalidate();
            m_bPickMode = false;
            // The click is consumed: the base handler does not see it.
            return;
        }
    }
    CDialog::OnLButtonDown(nFlags, point);
}

void CImageRegistrationDlg::ApplyToImage()
{
    if (!m_pImage)
        return;
    // The button's colour is taken even if no colour message arrived.
    m_crColor = m_btnColor.GetColor();
    UpdateData(TRUE);
    RebuildControlPoints();
    // A slider moved since the last paint: the pixels take the values stored.
    m_pImage->AdjustLight(m_nBrightness - m_nAppliedBrightness, m_nContrast - m_nAppliedContrast);
    m_nAppliedBrightness = m_nBrightness;
    m_nAppliedContrast = m_nContrast;
    m_pImage->SetTransparentColor(m_crColor);
    m_pImage->SetTransparent(m_nEnabled);
    m_pImage->SetControlPoints(m_ControlPoints);
    // Stored after the pixels are adjusted, so the object's stored and drawn values agree when OK
    // closes the dialog.
    m_pImage->m_nBrightness = m_nBrightness;
    m_pImage->m_nContrast = m_nContrast;
}

void CImageRegistrationDlg::OnOK()
{
    ApplyToImage();
    CDialog::OnOK();
}

void CImageRegistrationDlg::OnCancel()
{
    // Back from what the pixels carry (not from the sliders, which may have
    // moved since the last paint) to the object's stored values.
    if (m_pImage) {
        // Example: stored brightness 10 and applied 30 pass -20, bringing the pixels back to what
        // the object held before the dialog.
        m_pImage->AdjustLight(m_pImage->m_nBrightness - m_nAppliedBrightness,
                              m_pImage->m_nContrast - m_nAppliedContrast);
        m_nAppliedBrightness = m_pImage->m_nBrightness;
        m_nAppliedContrast = m_pImage->m_nContrast;
    }
    CDialog::OnCancel();
}

void CImageRegistrationDlg::OnDestroy()
{
    // m_hWnd is still valid in OnDestroy, so the class cursor can be given back before the window
    // goes.
    if (m_bClassCursorSet) {
        ::SetClassLongPtr(m_hWnd, GCLP_HCURSOR, (LONG_PTR)m_hClassCursor);
        m_bClassCursorSet = false;
    }
    CDialog::OnDestroy();
}
