// Mini frames (CMiniFrameWnd.h).
#include "platform/frames/CMiniFrameWnd.h"

// The frame is created through this type's own Create, which drops the nID argument and always
// asks the base frame for no menu and the WS_EX_TOOLWINDOW extended style.
IMPLEMENT_DYNCREATE(CMiniFrameWnd, CFrameWnd)
IMPLEMENT_DYNCREATE(CMiniDockFrameWnd, CMiniFrameWnd)

BEGIN_MESSAGE_MAP(CMiniFrameWnd, CFrameWnd)
    ON_WM_NCHITTEST()
END_MESSAGE_MAP()

CMiniFrameWnd::CMiniFrameWnd() = default;
CMiniFrameWnd::~CMiniFrameWnd() = default;

BOOL CMiniFrameWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                           CWnd* pParentWnd, UINT)
{
    return CFrameWnd::Create(lpszClassName, lpszWindowName, dwStyle, rect, pParentWnd, nullptr, WS_EX_TOOLWINDOW);
}

// The point is ignored; the answer is whatever the default window procedure gives for the hit
// test.
LRESULT CMiniFrameWnd::OnNcHitTest(CPoint) { return Default(); }

CMiniDockFrameWnd::CMiniDockFrameWnd() : m_wndDockBar(TRUE) {}
CMiniDockFrameWnd::~CMiniDockFrameWnd() = default;

BOOL CMiniDockFrameWnd::Create(CWnd* pParent, DWORD dwBarStyle)
{
    // A captioned popup with a system menu, owned by pParent; the 100 by 40 rectangle at the
    // origin is only the size it starts with.
    if (!CMiniFrameWnd::Create(nullptr, "", WS_POPUP | WS_CAPTION | WS_SYSMENU, CRect(0, 0, 100, 40), pParent))
        return FALSE;
    // A style with no alignment bits, such as 0, docks on the top side; otherwise only the
    // alignment bits of dwBarStyle are passed to the dock bar.
    const DWORD side = (dwBarStyle & CBRS_ALIGN_ANY) ? (dwBarStyle & CBRS_ALIGN_ANY) : CBRS_ALIGN_TOP;
    // When the dock bar cannot be created, the frame just made is destroyed, so a failed Create
    // leaves no window behind.
    if (!m_wndDockBar.Create(this, side, AFX_IDW_DOCKBAR_FLOAT)) {
        DestroyWindow();
        return FALSE;
    }
    return TRUE;
}
