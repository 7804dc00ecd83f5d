// Owner-drawn toolbars: the bar background, gripper, separators and buttons are
// painted in the look of the current menu drawing style; the platform's toolbar
// only keeps the button data. The images are two lists made from one bitmap:
// the normal one, which is the control's image list, and a grey-tinted copy for
// the shadow of a disabled button. Both are rebuilt together by
// LoadToolBarImages, and a bitmap that cannot be loaded leaves both (and the
// control's list) as they were.
#pragma once

#include "app/MenuIcons.h"

#include "platform/controls/CImageList.h"
#include "platform/frames/CToolBar.h"

#include <functional>

class CBitmap;

// The face colours the styles shade bars from: styles 2 and 3, and styles 8
// and 9.
COLORREF BarFaceColor23();
COLORREF BarFaceColor89();

// The four shades of a bar body in styles 8 and 9 for bar colour `bar`.
struct ToolBarShades {
    COLORREF light;
    COLORREF middle;
    COLORREF dark;
    COLORREF darkest;
};
ToolBarShades ToolBarShadesOf(COLORREF bar);

// One pixel of TintBitmapGray: (grey x n + tint x (255 - n)) / 256 per channel,
// grey being the channels' mean.
COLORREF TintGray(COLORREF pixel, int n, COLORREF tint);
// Every pixel of `bitmap` through TintGray; FALSE when the bitmap has no
// pixels.
BOOL TintBitmapGray(CBitmap& bitmap, int n, COLORREF tint);

class CDrawnToolBar : public CToolBar {
    DECLARE_DYNAMIC(CDrawnToolBar)
public:
    CDrawnToolBar();
    ~CDrawnToolBar() override;

    using CToolBar::LoadToolBar;
    // The toolbar resource, then its own bitmap as images (mask: the top-left
    // pixel); the toolbar's loading result.
    BOOL LoadToolBar(UINT nIDResource);
    BOOL LoadToolBar(LPCTSTR lpszResourceName);
    // Both image lists from bitmap `nIDBitmap` at the bar's image size; crMask
    // 0xFF000000 takes the bitmap's top-left pixel. FALSE when there is no such
    // bitmap.
    BOOL LoadToolBarImages(UINT nIDBitmap, COLORREF crMask);

    void OnBarStyleChange(DWORD dwOldStyle, DWORD dwNewStyle) override;
    void DrawGripper(CDC* pDC, const CRect& rect) override;

    CImageList& GetNormalImages() { return m_normalImages; }
    CImageList& GetGrayImages() { return m_grayImages; }

private:
    // Calls `visit` with the style and item rectangle of every button not hidden, in order.
    void ForEachShownButton(const std::function<void(UINT, const CRect&)>& visit) const;

protected:
    // The frame's menu background behind a docked bar, so that a patterned menu
    // bar continues through the bars.
    void DrawDockBackground(CDC* pDC, const CRect& area);
    void DrawButtonBox(CDC* pDC, const CRect& rect, bool dark);
    void DrawButtonBackground(CDC* pDC, const CRect& rect, UINT state);
    void DrawButtonImage(CDC* pDC, int nIndex, const CRect& rect, UINT state);
    void DrawSeparators(CDC* pDC, const CRect& client);
    // The custom-draw item state of a button (CDIS_*).
    UINT ItemState(int nIndex, bool frameActive, int underCursor) const;
    bool IsFrameActive() const;
    // Whether the bar sits in a dock bar along an edge (not floating).
    bool IsDocked() const;

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnNcPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnPaint();
    afx_msg void OnCustomDraw(NMHDR* pNotify, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

    CImageList m_normalImages;
    CImageList m_grayImages;
};
