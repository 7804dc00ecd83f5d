// A dock bar painted with the menu bar's background: the background brush of its
// parent window's menu, its pattern aligned with the parent's left edge, so that
// the bar continues the menu bar's gradient. Without a brush it paints as any dock bar.
#pragma once

#include "platform/frames/CDockBar.h"

class CDrawnDockBar : public CDockBar {
    DECLARE_DYNAMIC(CDrawnDockBar)
public:
    CDrawnDockBar();

protected:
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnNcPaint();
    DECLARE_MESSAGE_MAP()
};
