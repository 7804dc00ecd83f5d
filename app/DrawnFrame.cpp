// Frames and dialogs with drawn menus (DrawnFrame.h).
#include "app/DrawnFrame.h"

#include "platform/frames/CWinApp.h"
#include "platform/wnd/Accelerators.h"

// Frames the platform builds from a runtime class get dynamic creation; the MDI frame and the
// dialog get only runtime type information.
IMPLEMENT_DYNCREATE(CDrawnFrameWnd, CFrameWnd)
IMPLEMENT_DYNAMIC(CDrawnMDIFrameWnd, CMapEMDIFrame)
IMPLEMENT_DYNCREATE(CDrawnMDIChildWnd, CMDIChildWnd)
IMPLEMENT_DYNCREATE(CDrawnMiniFrameWnd, CMiniFrameWnd)
IMPLEMENT_DYNCREATE(CDrawnMiniDockFrameWnd, CMiniDockFrameWnd)
IMPLEMENT_DYNAMIC(CDrawnDialog, CDialog)

BEGIN_TEMPLATE_MESSAGE_MAP(CDrawnFrameBase, Base, Base)
    ON_WM_MEASUREITEM()
    ON_WM_MENUCHAR()
    ON_WM_INITMENUPOPUP()
    ON_WM_ENTERMENULOOP()
    ON_WM_EXITMENULOOP()
    ON_WM_TIMER()
    ON_WM_CREATE()
    ON_WM_NCHITTEST()
    ON_WM_DESTROY()
    ON_WM_SYSCOLORCHANGE()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CDrawnDialog, CDrawnFrameBase<CDialog>)
    ON_WM_INITMENUPOPUP()
END_MESSAGE_MAP()

MenuBarItemStates MenuBarStatesFor(bool focusInside, int operatingSystemCode)
{
    // Example: focus outside the frame on code 7 gives normal ODS_INACTIVE and hot ODS_HOTLIGHT |
    // ODS_INACTIVE. Codes 2 and 5 use no flags for either state, and focus inside uses plain hot
    // light.
    if (focusInside)
        return {0, ODS_HOTLIGHT};
    if (operatingSystemCode == 2 || operatingSystemCode == 5)
        return {0, 0};
    return {ODS_INACTIVE, ODS_HOTLIGHT | ODS_INACTIVE};
}

template <class Base>
void CDrawnFrameBase<Base>::StopHotTracking()
{
    // The timer is killed only while the window exists, but the id is cleared in every case, so
    // the next hit test over the bar starts a new one.
    if (m_hotTimer && this->m_hWnd)
        this->KillTimer(m_hotTimer);
    m_hotTimer = 0;
}

template <class Base>
int CDrawnFrameBase<Base>::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (Base::OnCreate(lpCreateStruct) == -1)
        return -1;
    // A system menu held from an earlier window is detached and destroyed before the new window's
    // own copy is attached. Its items are converted when it first opens, through
    // AfterInitMenuPopup.
    if (m_systemMenu.GetSafeHmenu())
        ::DestroyMenu(m_systemMenu.Detach());
    if (HMENU system = ::GetSystemMenu(this->m_hWnd, FALSE))
        m_systemMenu.Attach(system);
    return 0;
}

template <class Base>
void CDrawnFrameBase<Base>::OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct)
{
    // Drawn items are measured by their menu; anything else, such as a control's owner-drawn
    // items, goes to the base.
    if (!CDrawnMenu::HandleMeasureItem(this, lpMeasureItemStruct))
        Base::OnMeasureItem(nIDCtl, lpMeasureItemStruct);
}

template <class Base>
LRESULT CDrawnFrameBase<Base>::OnMenuChar(UINT nChar, UINT nFlags, CMenu* pMenu)
{
    // Only a CDrawnMenu object matches mnemonics against its records' texts; other menus keep the
    // base's handling.
    if (dynamic_cast<CDrawnMenu*>(pMenu))
        return CDrawnMenu::FindShortcut(nChar, nFlags, pMenu);
    return Base::OnMenuChar(nChar, nFlags, pMenu);
}

template <class Base>
void CDrawnFrameBase<Base>::OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu)
{
    // The base runs first, so command updates have set each item's state before the items are
    // converted to owner-drawn.
    Base::OnInitMenuPopup(pPopupMenu, nIndex, bSysMenu);
    CDrawnMenu::AfterInitMenuPopup(this, pPopupMenu, nIndex, bSysMenu);
}

template <class Base>
void CDrawnFrameBase<Base>::OnSysColorChange()
{
    Base::OnSysColorChange();
    // RefreshIcons skips the rebuild when it ran less than 2 seconds ago, so frames that all
    // receive the same colour change reload the shared icon sets once.
    CDrawnMenu::RefreshIcons();
    CDrawnMenu::SetMenuBackground(m_menuBar.GetSafeHmenu());
}

template <class Base>
void CDrawnFrameBase<Base>::OnEnterMenuLoop(BOOL)
{
    // Inside the loop the menu draws its own selection: tracking stops and the hot bar item is
    // redrawn in state 0 before the default handling starts the loop.
    m_inMenuLoop = 1;
    StopHotTracking();
    if (m_hotPosition != -1) {
        CDrawnMenu::RedrawMenuBarItem(this, this->GetMenu(), m_hotPosition, 0);
        m_hotPosition = -1;
    }
    this->Default();
}

template <class Base>
void CDrawnFrameBase<Base>::OnExitMenuLoop(BOOL)
{
    // Tracking resumes at the next non-client hit test.
    m_inMenuLoop = 0;
    this->Default();
}

template <class Base>
void CDrawnFrameBase<Base>::OnTimer(UINT_PTR nIDEvent)
{
    // Other timers stay the base's.
    if (!m_hotTimer || nIDEvent != m_hotTimer) {
        Base::OnTimer(nIDEvent);
        return;
    }
    // The tracking timer resends a hit test at the cursor, so the hot item is cleared once the
    // pointer has left the bar, even when no mouse message reaches this window.
    this->Default();
    POINT cursor{};
    ::GetCursorPos(&cursor);
    this->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(cursor.x, cursor.y));
}

template <class Base>
void CDrawnFrameBase<Base>::OnDestroy()
{
    // Tracking is stopped before the base's handling, while the window handle still exists for
    // KillTimer.
    StopHotTracking();
    Base::OnDestroy();
}

template <class Base>
LRESULT CDrawnFrameBase<Base>::OnNcHitTest(CPoint point)
{
    // Every path returns the base's result; tracking only redraws items and runs the timer around
    // it.
    const LRESULT result = Base::OnNcHitTest(point);
    const int code = CDrawnMenu::OperatingSystemCode();
    // Current hosts track menu-bar items themselves.
    if ((code == 6 || code == 7) && !CDrawnMenu::IsRemoteSession())
        return result;
    CWnd* focus = CWnd::GetFocus();
    // The item states depend on whether the focus window is a child of this frame.
    const MenuBarItemStates states = MenuBarStatesFor(focus && this->IsChild(focus), code);
    CMenu* menu = this->GetMenu();
    // Items are tracked only outside a menu loop and over a drawn menu bar. MenuItemFromPoint
    // gives -1 on no item, which ends tracking below.
    if (!m_inMenuLoop && result == HTMENU && dynamic_cast<CDrawnMenu*>(menu)) {
        const int position = ::MenuItemFromPoint(this->m_hWnd, menu->GetSafeHmenu(), point);
        if (position >= 0) {
            // On a move to another item, the old item is redrawn normal and the new one hot. If
            // the hot redraw fails, no item is held and no timer is started.
            if (position != m_hotPosition) {
                if (m_hotPosition != -1)
                    CDrawnMenu::RedrawMenuBarItem(this, menu, m_hotPosition, states.normal);
                if (!CDrawnMenu::RedrawMenuBarItem(this, menu, position, states.hot)) {
                    m_hotPosition = -1;
                    return HTMENU;
                }
            } else if (!CDrawnMenu::HotBarItem() &&
                       !CDrawnMenu::RedrawMenuBarItem(this, menu, position, states.hot)) {
                return HTMENU;
            }
            // One timer serves the whole stay on the bar: it is set once and kept until tracking
            // stops.
            if (!m_hotTimer)
                m_hotTimer = SetFreeTimer(this, 100);
            m_hotPosition = position;
            return HTMENU;
        }
    }
    // Off the bar, or inside a menu loop, the hot item goes back to normal and the timer stops.
    if (m_hotPosition != -1) {
        CDrawnMenu::RedrawMenuBarItem(this, menu, m_hotPosition, states.normal);
        m_hotPosition = -1;
    }
    StopHotTracking();
    return result;
}

namespace {

// Lets the callers tell a missing menu, which they answer with PostNcDestroy, from a failed window
// creation.
enum class LoadResult { loaded, noMenu, notCreated };

// The frames' LoadFrame around the frame's menu-bar member.
LoadResult LoadDrawnFrame(CFrameWnd* frame, CDrawnMenu& menuBar, UINT nIDResource, DWORD dwDefaultStyle,
                          CWnd* pParentWnd, CCreateContext* pContext, bool mdi)
{
    // The title is the first newline-separated field of the string resource with the frame's id;
    // with no such string the title is empty.
    frame->m_nIDHelp = nIDResource;
    CString strings;
    CString title;
    if (strings.LoadString(nIDResource))
        AfxExtractSubString(title, strings, 0, '\n');
    // The menu is loaded into the frame's member before the window exists and given to CreateEx as
    // the window's menu, so the window shows the drawn menu from its creation.
    if (!menuBar.LoadMenu(MAKEINTRESOURCE(nIDResource)))
        return LoadResult::noMenu;
    frame->SetTitle(title);
    if (!frame->CreateEx(0, nullptr, title, dwDefaultStyle, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                         CW_USEDEFAULT, pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr, menuBar.GetSafeHmenu(),
                         pContext))
        return LoadResult::notCreated;
    // The menu's background is set only once the window exists.
    CDrawnMenu::SetMenuBackground(menuBar.GetSafeHmenu());
    // The frame shows the icon of its resource id, as frames made by the
    // platform's own LoadFrame do.
    if (CWinApp* app = AfxGetApp())
        if (HICON icon = app->LoadIcon(nIDResource)) {
            frame->SetIcon(icon, TRUE);
            frame->SetIcon(icon, FALSE);
        }
    // The default menu is the window's current menu, which is the member's handle.
    frame->m_hMenuDefault = ::GetMenu(frame->GetSafeHwnd());
    // The accelerator table has the frame's id; it is null when there is none.
    frame->m_hAccelTable = ::LoadAccelerators(AfxGetResourceHandle(), MAKEINTRESOURCE(nIDResource));
    // Without a creation context, the descendants get their initial update here.
    if (!pContext)
        frame->SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
    // The MDI frame reads its default menu again after that update, so a menu set meanwhile
    // becomes the default.
    if (mdi)
        frame->m_hMenuDefault = ::GetMenu(frame->GetSafeHwnd());
    return LoadResult::loaded;
}

} // namespace

// Only the missing-menu case calls PostNcDestroy here; a failed CreateEx returns FALSE without it.
BOOL CDrawnFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    const LoadResult result = LoadDrawnFrame(this, m_menuBar, nIDResource, dwDefaultStyle, pParentWnd, pContext, false);
    if (result == LoadResult::noMenu)
        PostNcDestroy();
    return result == LoadResult::loaded;
}

BOOL CDrawnMDIFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd,
                                  CCreateContext* pContext)
{
    const LoadResult result = LoadDrawnFrame(this, m_menuBar, nIDResource, dwDefaultStyle, pParentWnd, pContext, true);
    if (result == LoadResult::noMenu)
        PostNcDestroy();
    return result == LoadResult::loaded;
}

// Replaces CDrawnFrameBase's handler for dialogs: the system menu gets no command updates, and the
// default procedure runs before the popup's items are converted.
void CDrawnDialog::OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu)
{
    // Pending modes (a capture, a tool tip) end before the menu shows.
    if (::GetCapture())
        ::ReleaseCapture();
    if (!bSysMenu && pPopupMenu)
        AfxUpdateMenuCmdUI(this, pPopupMenu, TRUE);
    Default();
    CDrawnMenu::AfterInitMenuPopup(this, pPopupMenu, nIndex, bSysMenu);
}

// The template's members are defined in this file, so each base the frames use is instantiated
// here. A class over any other base would not link until its base is added to this list.
template class CDrawnFrameBase<CFrameWnd>;
template class CDrawnFrameBase<CMapEMDIFrame>;
template class CDrawnFrameBase<CMDIChildWnd>;
template class CDrawnFrameBase<CMiniFrameWnd>;
template class CDrawnFrameBase<CMiniDockFrameWnd>;
template class CDrawnFrameBase<CDialog>;
