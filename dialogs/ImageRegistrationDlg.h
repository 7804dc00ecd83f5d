// The Image Registration dialog: the control points, the transparency and the
// brightness and contrast of one image object, with a scrollable preview of the
// picture at natural size on which the control points are marked.
//
// Invariants:
// - The preview rectangle P is the "Image" group's client rectangle less 10
//   left, 15 top, 25 right and 25 bottom; picture pixel (px, py), row py
//   counted from the picture's top, shows at (P.left - scroll x + px, P.top -
//   scroll y + py). The preview, the crosses and the pick-up share this mapping.
// - The working list always mirrors the rows of the list view; the object's
//   control points change only at OK.
// - The applied values are the brightness and contrast the object's drawn
//   picture carries; each paint moves them to the sliders by differences, so
//   any slider path shows what the last values alone would, and Cancel's
//   opposite change restores the picture exactly.
// - The colour button is bound to g_lastTransparentColor: every exchange from
//   the controls (each paint and OK) stores its colour there.
#pragma once

#include "dialogs/controls/UiDropColorButton.h"
#include "model/objects/MapImage.h"
#include "platform/controls/CListCtrl.h"
#include "platform/controls/CScrollBar.h"
#include "platform/controls/CSliderCtrl.h"
#include "platform/dialogs/CDialog.h"

class CImageRegistrationDlg : public CDialog {
    DECLARE_DYNAMIC(CImageRegistrationDlg)

public:
    // The image is not owned and may be null (the dialog then shows empty and
    // applies nothing); nothing is read from it before initialisation.
    explicit CImageRegistrationDlg(CMapImage* image, CWnd* parent = nullptr);

    // The preview rectangle P in client coordinates (empty before the window exists).
    CRect GetPreviewRect() const;
    // Appends a row for one control point: "%d" for the image coordinates, "%f"
    // for the map coordinates.
    void AddRow(LONG imageX, LONG imageY, double mapX, double mapY);
    // Reads the working list back from the rows (a text that is no number gives 0).
    void RebuildControlPoints();

    CMapImage* m_pImage;
    COLORREF m_crColor = 0;
    int m_nBrightness = 0;
    int m_nEnabled = 0;
    int m_nContrast = 0;
    bool m_bPickMode = false;
    HCURSOR m_hPickCursor = nullptr;
    HCURSOR m_hNormalCursor = nullptr;
    CImageControlPointList m_ControlPoints;
    int m_nAppliedBrightness = 0;
    int m_nAppliedContrast = 0;

    CSliderCtrl m_sliderContrast;
    CSliderCtrl m_sliderBrightness;
    CListCtrl m_listPoints;
    CScrollBar m_scrollVert;
    CScrollBar m_scrollHorz;
    CUiDropColorButton m_btnColor;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    // Hands the dialog's values to the image object.
    void ApplyToImage();

    afx_msg void OnPaint();
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnNew();
    afx_msg void OnEdit();
    afx_msg void OnRemove();
    afx_msg LRESULT OnColorChanged(WPARAM wParam, LPARAM lParam);
    afx_msg void OnPickUp();
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    // The preview's scroll bar moved by `code`; `page` is the preview's extent.
    void Scroll(CScrollBar& bar, UINT code, int page);
    int SelectedRow() const;
    void SetRowTexts(int row, const CImageControlPoint& point);
    void InvalidatePreview();

    HCURSOR m_hCurrentCursor = nullptr;
    // The dialog class's cursor before this dialog set it; given back at the end,
    // since the class is shared by every dialog of the program.
    HCURSOR m_hClassCursor = nullptr;
    bool m_bClassCursorSet = false;
};
