// Mini frames: small tool windows with a thin caption (WS_EX_TOOLWINDOW), and the
// mini dock frame, a mini frame that holds a floating dock bar. The window manager
// draws and hit-tests their captions, so neither adds to the frame's handling.
#pragma once

#include "platform/frames/CDockBar.h"
#include "platform/frames/CFrameWnd.h"

class CMiniFrameWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CMiniFrameWnd)
public:
    CMiniFrameWnd();
    ~CMiniFrameWnd() override;
    virtual BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                        CWnd* pParentWnd = nullptr, UINT nID = 0);

protected:
    afx_msg LRESULT OnNcHitTest(CPoint point);
    DECLARE_MESSAGE_MAP()
};

class CMiniDockFrameWnd : public CMiniFrameWnd {
    DECLARE_DYNCREATE(CMiniDockFrameWnd)
public:
    CMiniDockFrameWnd();
    ~CMiniDockFrameWnd() override;
    // A tool window owned by `pParent` whose floating dock bar takes `dwBarStyle`'s side.
    virtual BOOL Create(CWnd* pParent, DWORD dwBarStyle);

    CDockBar m_wndDockBar;
};
