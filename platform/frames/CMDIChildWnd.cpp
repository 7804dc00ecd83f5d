// CMDIChildWnd (CMDIChildWnd.h): a document's frame inside the MDI client, its shared menu and
// activation.
#include "platform/frames/CMDIChildWnd.h"

#include "platform/frames/CDocTemplate.h"
#include "platform/frames/CDocument.h"
#include "platform/frames/CMDIFrameWnd.h"
#include "platform/frames/CView.h"
#include "platform/frames/CWinApp.h"
#include "platform/frames/FrameInternal.h"

// Builds and runs a document frame that lives as a child of the main frame's MDI client window.
// Create and LoadFrame make the window hidden under that client. ActivateFrame then shows it,
// maximizing it when asked to or when the active child it replaces is maximized, and asks the
// client to activate it. Activation comes back as WM_MDIACTIVATE and passes through OnMDIActivate
// to the view, the shared menu and the main frame's title. Destroy, activate, maximize and restore
// requests are sent to the parent client, and WindowProc passes creation, showing, title and
// destruction on to frame helpers.
IMPLEMENT_DYNCREATE(CMDIChildWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CMDIChildWnd, CFrameWnd)
    ON_MESSAGE(WM_MDIACTIVATE, OnMDIActivateMessage)
    ON_WM_MOUSEACTIVATE()
    ON_WM_WINDOWPOSCHANGING()
    ON_WM_NCCALCSIZE()
END_MESSAGE_MAP()

CMDIChildWnd::CMDIChildWnd() = default;
CMDIChildWnd::~CMDIChildWnd() = default;

BOOL CMDIChildWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    // Every child lives in a sub-window of the MDI area, whatever class was asked for.
    cs.lpszClass = frame::MdiChildClass();
    cs.style |= WS_CHILD;
    return TRUE;
}

BOOL CMDIChildWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                          CMDIFrameWnd* pParentWnd, CCreateContext* pContext)
{
    // With no parent given, the application's main window is used. It must be an MDI frame that
    // already has a client window, or creation fails.
    if (!pParentWnd)
        pParentWnd = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    if (!pParentWnd || !pParentWnd->m_hWndMDIClient)
        return FALSE;
    m_strTitle = lpszWindowName ? lpszWindowName : "";
    // The child shows once it is complete (ActivateFrame); a maximized one is maximized then.
    const bool visible = (dwStyle & WS_VISIBLE) != 0;
    const bool maximized = (dwStyle & WS_MAXIMIZE) != 0;
    // Visibility and maximizing are taken out of the style, so the window is created hidden and
    // normal. WS_POPUP is dropped because the window must be a child of the client.
    const DWORD style = (dwStyle | WS_CHILD) & ~(DWORD)(WS_VISIBLE | WS_MAXIMIZE | WS_POPUP);
    const frame::FrameGeometry g = frame::CreateGeometry(rect);
    if (!CreateEx(WS_EX_MDICHILD, lpszClassName, lpszWindowName, style, g.x, g.y, g.cx, g.cy, pParentWnd->m_hWndMDIClient,
                  nullptr, pContext))
        return FALSE;
    if (visible)
        ActivateFrame(maximized ? SW_SHOWMAXIMIZED : -1);
    return TRUE;
}

BOOL CMDIChildWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    m_nIDHelp = nIDResource;
    CString title;
    // The title is the first newline-separated field of the resource string, so "Doc\nDocument"
    // gives "Doc".
    AfxExtractSubString(title, frame::LoadString(nIDResource), 0, '\n');
    // Only a multi-document template supplies a shared menu; otherwise m_hMenuShared keeps its
    // current value.
    if (pContext)
        if (auto* tmpl = dynamic_cast<CMultiDocTemplate*>(pContext->m_pNewDocTemplate))
            m_hMenuShared = tmpl->m_hMenuShared;
    CMDIFrameWnd* parent = dynamic_cast<CMDIFrameWnd*>(pParentWnd ? pParentWnd : AfxGetMainWnd());
    // The frame is always created hidden, whatever dwDefaultStyle asks for, so showing it is left
    // to the caller.
    if (!Create(nullptr, title, dwDefaultStyle & ~(DWORD)WS_VISIBLE, rectDefault, parent, pContext))
        return FALSE;
    frame::TakeResourceIcon(*this, nIDResource, false);
    return TRUE;
}

CMDIFrameWnd* CMDIChildWnd::GetMDIFrame() const
{
    if (!m_hWnd)
        return nullptr;
    // The child's parent is the MDI client, and the client's parent is the main frame. The result
    // is null if that frame has no permanent CWnd or is not a CMDIFrameWnd.
    const HWND client = ::GetParent(m_hWnd);
    return dynamic_cast<CMDIFrameWnd*>(CWnd::FromHandlePermanent(::GetParent(client)));
}

namespace {
// The MDI client (the child's parent) does what is asked for the child.
void AskClient(HWND child, UINT message)
{
    if (child)
        ::SendMessage(::GetParent(child), message, (WPARAM)child, 0);
}
} // namespace

void CMDIChildWnd::MDIDestroy() { AskClient(m_hWnd, WM_MDIDESTROY); }
void CMDIChildWnd::MDIActivate() { AskClient(m_hWnd, WM_MDIACTIVATE); }
void CMDIChildWnd::MDIMaximize() { AskClient(m_hWnd, WM_MDIMAXIMIZE); }
void CMDIChildWnd::MDIRestore() { AskClient(m_hWnd, WM_MDIRESTORE); }

BOOL CMDIChildWnd::IsMaximized() const { return m_hWnd && frame::MdiIsMaximized(m_hWnd); }

void CMDIChildWnd::ActivateFrame(int nCmdShow)
{
    BOOL maximized = FALSE;
    CMDIFrameWnd* main = GetMDIFrame();
    CMDIChildWnd* active = main ? main->MDIGetActive(&maximized) : nullptr;
    // A new child follows the maximized state of the one it replaces.
    if (nCmdShow == -1 && active && active != this && maximized)
        nCmdShow = SW_SHOWMAXIMIZED;
    // A hidden child with no command is shown normally. An already visible one passed -1 is not
    // shown again, only activated.
    if (nCmdShow == -1 && !IsWindowVisible())
        nCmdShow = SW_SHOWNORMAL;
    if (nCmdShow != -1)
        ShowWindow(nCmdShow == SW_SHOWMAXIMIZED ? SW_SHOW : nCmdShow);
    if (nCmdShow == SW_SHOWMAXIMIZED)
        MDIMaximize();
    MDIActivate();
}

void CMDIChildWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    // The main frame's title is refreshed first. The child's own text changes only when
    // FWS_ADDTOTITLE is set and bAddToTitle is true.
    if (CMDIFrameWnd* main = GetMDIFrame())
        main->OnUpdateFrameTitle(bAddToTitle);
    if (!m_hWnd || !(GetStyle() & FWS_ADDTOTITLE) || !bAddToTitle)
        return;
    CDocument* doc = GetActiveDocument();
    CString text = doc ? doc->GetTitle() : m_strTitle;
    // For example, document "Report" in its second window (m_nWindow 2) becomes "Report:2".
    if (m_nWindow > 0)
        text.AppendFormat(":%d", m_nWindow);
    CString current;
    GetWindowText(current);
    // Comparing first avoids a redundant WM_SETTEXT, which WindowProc would also relay to
    // MdiSetChildTitle.
    if (current != text)
        SetWindowText(text);
}

CWnd* CMDIChildWnd::GetMessageBar()
{
    CMDIFrameWnd* main = GetMDIFrame();
    return main ? main->GetMessageBar() : nullptr;
}

void CMDIChildWnd::OnUpdateFrameMenu(BOOL bActive, CWnd*, HMENU hMenuAlt)
{
    CMDIFrameWnd* main = GetMDIFrame();
    if (!main)
        return;
    // The menu is chosen in this order: hMenuAlt, then the shared menu when becoming active, then
    // the main frame's default. The Window popup is then looked up in whichever menu was chosen.
    HMENU menu = hMenuAlt;
    if (!menu && bActive)
        menu = m_hMenuShared;
    if (!menu)
        menu = main->m_hMenuDefault;
    if (menu)
        main->MDISetMenu(menu, main->GetWindowMenuPopup(menu));
}

void CMDIChildWnd::OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd*)
{
    // On deactivation the view is told before the menu changes; on activation it is told after.
    CView* view = GetActiveView();
    if (!bActivate && view)
        view->OnActivateView(FALSE, view, view);
    // The menu changes when this child comes, or when it goes and no other child follows.
    if (bActivate || !pActivateWnd)
        OnUpdateFrameMenu(bActivate, pActivateWnd, nullptr);
    if (bActivate && view)
        view->OnActivateView(TRUE, view, view);
    if (CMDIFrameWnd* main = GetMDIFrame())
        main->OnUpdateFrameTitle(TRUE);
}

LRESULT CMDIChildWnd::OnMDIActivateMessage(WPARAM wParam, LPARAM lParam)
{
    const HWND deactivated = (HWND)wParam;
    const HWND activated = (HWND)lParam;
    // bActivate is true only when this child is the one being activated.
    OnMDIActivate(activated == m_hWnd, CWnd::FromHandlePermanent(activated), CWnd::FromHandlePermanent(deactivated));
    return 0;
}

int CMDIChildWnd::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message)
{
    const int result = CFrameWnd::OnMouseActivate(pDesktopWnd, nHitTest, message);
    // If the base refuses activation, nothing more is done.
    if (result == MA_NOACTIVATE || result == MA_NOACTIVATEANDEAT)
        return result;
    CMDIFrameWnd* main = GetMDIFrame();
    if (main && main->MDIGetActive() != this) {
        MDIActivate();
    } else {
        // A click in the active child whose keyboard focus went elsewhere (a
        // closed dialog, a toolbar) brings the focus back to the child's view.
        const HWND focus = ::GetFocus();
        if (focus != m_hWnd && !::IsChild(m_hWnd, focus))
            SetFocus();
    }
    return result;
}

// Position changes go only to the frame helper; the base handler is not called.
void CMDIChildWnd::OnWindowPosChanging(WINDOWPOS* lpwndpos) { frame::MdiMoveChild(m_hWnd, lpwndpos); }

void CMDIChildWnd::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*)
{
    // The sub-window draws the caption and border: the whole widget is client area.
}

LRESULT CMDIChildWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NCCREATE: {
        // The base runs first, so m_hWnd is attached before the geometry is synced.
        const LRESULT result = CFrameWnd::WindowProc(message, wParam, lParam);
        if (m_hWnd)
            frame::MdiSyncChildGeometry(m_hWnd);
        return result;
    }
    case WM_DESTROY:
        // After notifying the helper, the message still reaches the base through the break.
        frame::MdiChildDestroying(m_hWnd);
        break;
    case WM_SHOWWINDOW:
        frame::MdiShowChild(m_hWnd, wParam != 0);
        break;
    case WM_SETTEXT: {
        // The base stores the text first, then the helper receives the same string from lParam.
        const LRESULT result = CFrameWnd::WindowProc(message, wParam, lParam);
        if (m_hWnd)
            frame::MdiSetChildTitle(m_hWnd, reinterpret_cast<const char*>(lParam));
        return result;
    }
    default:
        break;
    }
    return CFrameWnd::WindowProc(message, wParam, lParam);
}

// Goes straight to CWnd's handling, bypassing CFrameWnd's.
BOOL CMDIChildWnd::PreTranslateMessage(MSG* pMsg) { return CWnd::PreTranslateMessage(pMsg); }
