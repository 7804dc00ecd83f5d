// CMDIFrameWnd (CMDIFrameWnd.h): the MDI client and command routing through the active child frame.
#include "platform/frames/CMDIFrameWnd.h"

#include "platform/frames/CDocTemplate.h"
#include "platform/frames/CDocument.h"
#include "platform/frames/CMDIChildWnd.h"
#include "platform/frames/FrameInternal.h"
#include "platform/wnd/CMenu.h"

// Runs the main frame of a multiple-document interface. It owns the MDI client window
// (m_hWndMDIClient) that parents the child frames, and forwards activation, arranging, tiling,
// cascading and menu requests to it as messages. Commands go first to the active child through
// RouteCommand, then to this frame. Entries in the window-list menu activate the child they name.
// The title, the accelerators and the enabling of window commands all follow whichever child
// MDIGetActive reports, and most methods need CreateClient to have run first.
IMPLEMENT_DYNCREATE(CMDIFrameWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CMDIFrameWnd, CFrameWnd)
    ON_COMMAND_RANGE(ID_WINDOW_ARRANGE, ID_WINDOW_TILE_VERT, OnWindowCommand)
    ON_UPDATE_COMMAND_UI_RANGE(ID_WINDOW_ARRANGE, ID_WINDOW_TILE_VERT, OnUpdateMDIWindowCmd)
END_MESSAGE_MAP()

CMDIFrameWnd::CMDIFrameWnd() = default;
CMDIFrameWnd::~CMDIFrameWnd() = default;

BOOL CMDIFrameWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    // The main frame's title is the application's, followed by the active document's.
    if (!cs.lpszClass)
        cs.lpszClass = FrameClassName();
    return TRUE;
}

BOOL CMDIFrameWnd::OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext*) { return CreateClient(lpcs, nullptr); }

BOOL CMDIFrameWnd::CreateClient(LPCREATESTRUCT, CMenu*)
{
    // The client gets the first-pane control ID and starts at zero size.
    m_hWndMDIClient = ::CreateWindowEx(0, frame::MdiClientClass(), nullptr,
                                       WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0, 0, 0, m_hWnd,
                                       (HMENU)(UINT_PTR)AFX_IDW_PANE_FIRST, nullptr, nullptr);
    return m_hWndMDIClient != nullptr;
}

CMDIChildWnd* CMDIFrameWnd::MDIGetActive(BOOL* pbMaximized) const
{
    // This is cleared first, so callers see FALSE when there is no client; otherwise the client
    // fills it in.
    if (pbMaximized)
        *pbMaximized = FALSE;
    if (!m_hWndMDIClient)
        return nullptr;
    const HWND active = (HWND)::SendMessage(m_hWndMDIClient, WM_MDIGETACTIVE, 0, (LPARAM)pbMaximized);
    // A null handle, or one without a permanent CMDIChildWnd, yields nullptr.
    return dynamic_cast<CMDIChildWnd*>(CWnd::FromHandlePermanent(active));
}

void CMDIFrameWnd::MDIActivate(CWnd* pWndActivate)
{
    if (m_hWndMDIClient)
        ::SendMessage(m_hWndMDIClient, WM_MDIACTIVATE, (WPARAM)(pWndActivate ? pWndActivate->GetSafeHwnd() : nullptr),
                      0);
}

void CMDIFrameWnd::MDIIconArrange() { ::SendMessage(m_hWndMDIClient, WM_MDIICONARRANGE, 0, 0); }

void CMDIFrameWnd::MDIMaximize(CWnd* pWnd)
{
    if (pWnd)
        ::SendMessage(m_hWndMDIClient, WM_MDIMAXIMIZE, (WPARAM)pWnd->GetSafeHwnd(), 0);
}

void CMDIFrameWnd::MDINext() { ::SendMessage(m_hWndMDIClient, WM_MDINEXT, 0, 0); }

// lParam 1 steps to the previous child instead of the next one.
void CMDIFrameWnd::MDIPrev() { ::SendMessage(m_hWndMDIClient, WM_MDINEXT, 0, 1); }

void CMDIFrameWnd::MDIRestore(CWnd* pWnd)
{
    if (pWnd)
        ::SendMessage(m_hWndMDIClient, WM_MDIRESTORE, (WPARAM)pWnd->GetSafeHwnd(), 0);
}

void CMDIFrameWnd::MDICascade() { ::SendMessage(m_hWndMDIClient, WM_MDICASCADE, 0, 0); }

void CMDIFrameWnd::MDICascade(int nType) { ::SendMessage(m_hWndMDIClient, WM_MDICASCADE, (WPARAM)nType, 0); }

// With no type given, tiling is horizontal.
void CMDIFrameWnd::MDITile() { ::SendMessage(m_hWndMDIClient, WM_MDITILE, MDITILE_HORIZONTAL, 0); }

void CMDIFrameWnd::MDITile(int nType) { ::SendMessage(m_hWndMDIClient, WM_MDITILE, (WPARAM)nType, 0); }

HMENU CMDIFrameWnd::MDISetMenu(HMENU hMenu, HMENU hWindowMenu)
{
    return (HMENU)::SendMessage(m_hWndMDIClient, WM_MDISETMENU, (WPARAM)hMenu, (LPARAM)hWindowMenu);
}

HMENU CMDIFrameWnd::GetWindowMenuPopup(HMENU hMenuBar)
{
    // Top-level popups are scanned from last to first. The Window popup is the first one found
    // whose first item ID lies in the AFX window range; with no match, nullptr is returned.
    for (int i = ::GetMenuItemCount(hMenuBar) - 1; i >= 0; --i) {
        const HMENU popup = ::GetSubMenu(hMenuBar, i);
        const UINT first = popup ? ::GetMenuItemID(popup, 0) : 0;
        if (first >= AFX_IDM_WINDOW_FIRST && first <= AFX_IDM_WINDOW_LAST)
            return popup;
    }
    return nullptr;
}

// A zero lParam means a menu or accelerator rather than a control. IDs below
// AFX_IDM_FIRST_MDICHILD, or ones naming no listed child, fall through to the base.
BOOL CMDIFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // An entry of the window list activates the child it names.
    if (!lParam && LOWORD(wParam) >= AFX_IDM_FIRST_MDICHILD)
        if (const HWND child = frame::MdiListedChild(m_hWndMDIClient, LOWORD(wParam))) {
            // A minimized child is restored before it is activated.
            if (::IsIconic(child))
                ::SendMessage(m_hWndMDIClient, WM_MDIRESTORE, (WPARAM)child, 0);
            ::SendMessage(m_hWndMDIClient, WM_MDIACTIVATE, (WPARAM)child, 0);
            return TRUE;
        }
    return CFrameWnd::OnCommand(wParam, lParam);
}

CFrameWnd* CMDIFrameWnd::GetActiveFrame()
{
    CMDIChildWnd* child = MDIGetActive();
    // With no active child, the main frame itself is the active frame.
    return child ? static_cast<CFrameWnd*>(child) : this;
}

BOOL CMDIFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The active child (its view, document and itself) first; the application comes after this frame.
    if (CMDIChildWnd* child = MDIGetActive())
        if (child->RouteCommand(nID, nCode, pExtra, pHandlerInfo, FALSE))
            return TRUE;
    return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CMDIFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    if (!m_hWnd || !(GetStyle() & FWS_ADDTOTITLE))
        return;
    BOOL maximized = FALSE;
    CMDIChildWnd* child = MDIGetActive(&maximized);
    CDocument* doc = child ? child->GetActiveDocument() : nullptr;
    // When there is no active document, or bAddToTitle is false, the document part of the title is
    // cleared.
    if (!bAddToTitle || !doc) {
        UpdateFrameTitleForDocument(nullptr);
        return;
    }
    CString name = doc->GetTitle();
    if (child->m_nWindow > 0)
        name.AppendFormat(":%d", child->m_nWindow);
    // For example, active document "Report" in window 2, maximized, gives "[Report:2]".
    if (maximized)
        name = "[" + name + "]";
    UpdateFrameTitleForDocument(name);
}

void CMDIFrameWnd::OnWindowCommand(UINT nID)
{
    switch (nID) {
    case ID_WINDOW_ARRANGE: MDIIconArrange(); break;
    case ID_WINDOW_CASCADE: MDICascade(); break;
    case ID_WINDOW_TILE_HORZ: MDITile(MDITILE_HORIZONTAL); break;
    case ID_WINDOW_TILE_VERT: MDITile(MDITILE_VERTICAL); break;
    default: break;
    }
}

// Window commands are enabled only while some child is active.
void CMDIFrameWnd::OnUpdateMDIWindowCmd(CCmdUI* pCmdUI) { pCmdUI->Enable(MDIGetActive() != nullptr); }

HACCEL CMDIFrameWnd::GetDefaultAccelerator()
{
    // The accelerators of the active document's multi-document template take priority; otherwise
    // the frame's own table is used.
    if (CMDIChildWnd* child = MDIGetActive())
        if (CDocument* doc = child->GetActiveDocument())
            if (auto* tmpl = dynamic_cast<CMultiDocTemplate*>(doc->GetDocTemplate()))
                if (tmpl->m_hAccelTable)
                    return tmpl->m_hAccelTable;
    return m_hAccelTable;
}
