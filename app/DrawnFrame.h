// Frames and dialogs that carry their menus as drawn menus. CDrawnFrameBase adds to
// any window class a menu-bar menu (filled by LoadFrame) and the window's system
// menu, both CDrawnMenu, and routes the menu messages to them: measuring, mnemonics,
// conversion of a popup's items as it opens, colour changes, and hot tracking of
// menu-bar items on hosts that need it. Hot tracking runs a 100 ms timer while an
// item is hot (position set) and stops it when the pointer leaves the bar, a menu
// loop starts or the window goes; inside a menu loop nothing is tracked.
#pragma once

#include "app/DrawnMenu.h"

#include "mapwindow/MapEMDIFrame.h"
#include "platform/dialogs/CDialog.h"
#include "platform/frames/CMDIChildWnd.h"
#include "platform/frames/CMiniFrameWnd.h"

template <class Base>
class CDrawnFrameBase : public Base {
public:
    using Base::Base;

    CDrawnMenu& MenuBarMenu() { return m_menuBar; }
    CDrawnMenu& SystemMenu() { return m_systemMenu; }
    int HotPosition() const { return m_hotPosition; }
    UINT_PTR HotTrackingTimer() const { return m_hotTimer; }

protected:
    void StopHotTracking();

    afx_msg void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    afx_msg LRESULT OnMenuChar(UINT nChar, UINT nFlags, CMenu* pMenu);
    afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
    afx_msg void OnEnterMenuLoop(BOOL bIsTrackPopupMenu);
    afx_msg void OnExitMenuLoop(BOOL bIsTrackPopupMenu);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg void OnDestroy();
    afx_msg void OnSysColorChange();
    DECLARE_MESSAGE_MAP()

    // Destroyed in reverse order: the system menu first.
    CDrawnMenu m_menuBar;
    CDrawnMenu m_systemMenu;
    int m_inMenuLoop = 0;
    UINT_PTR m_hotTimer = 0;
    int m_hotPosition = -1;
};

class CDrawnFrameWnd : public CDrawnFrameBase<CFrameWnd> {
    DECLARE_DYNCREATE(CDrawnFrameWnd)
public:
    BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                   CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) override;
};

// The map editor's MDI frame with drawn menus: the application's main frame.
class CDrawnMDIFrameWnd : public CDrawnFrameBase<CMapEMDIFrame> {
    DECLARE_DYNAMIC(CDrawnMDIFrameWnd)
public:
    BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                   CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) override;
};

class CDrawnMDIChildWnd : public CDrawnFrameBase<CMDIChildWnd> {
    DECLARE_DYNCREATE(CDrawnMDIChildWnd)
};

class CDrawnMiniFrameWnd : public CDrawnFrameBase<CMiniFrameWnd> {
    DECLARE_DYNCREATE(CDrawnMiniFrameWnd)
};

class CDrawnMiniDockFrameWnd : public CDrawnFrameBase<CMiniDockFrameWnd> {
    DECLARE_DYNCREATE(CDrawnMiniDockFrameWnd)
};

class CDrawnDialog : public CDrawnFrameBase<CDialog> {
    DECLARE_DYNAMIC(CDrawnDialog)
public:
    using CDrawnFrameBase<CDialog>::CDrawnFrameBase;

protected:
    // The items get their command updates as a frame's do, then open drawn.
    afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
    DECLARE_MESSAGE_MAP()
};

// The frames' hot tracking decides which states a menu-bar item is drawn in.
struct MenuBarItemStates {
    UINT normal;
    UINT hot;
};
// `focusInside`: the focus window is a child of the frame.
MenuBarItemStates MenuBarStatesFor(bool focusInside, int operatingSystemCode);
