// CFrameWnd (CFrameWnd.h): layout of bars around the view, command routing, title, message text and
// closing.
#include "platform/frames/CFrameWnd.h"

#include "platform/frames/CDocManager.h"
#include "platform/frames/CDocument.h"
#include "platform/frames/CDockBar.h"
#include "platform/wnd/Accelerators.h"
#include "platform/wnd/CMenu.h"
#include "platform/wnd/DropFiles.h"
#include "platform/wnd/HandlerLifetime.h"
#include "platform/frames/CView.h"
#include "platform/frames/CWinApp.h"
#include "platform/frames/FrameInternal.h"
#include "platform/gdi/GdiObjects.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <set>
#include <string>

namespace {
// Frames alive: a creation that fails may or may not have deleted its frame already.
std::set<const CFrameWnd*>& LiveFrames()
{
    // Implements a frame window that surrounds its view with control bars and routes commands.
    // RecalcLayout sends WM_SIZEPARENT to child windows and gives the rest of the client area to
    // the pane with id AFX_IDW_PANE_FIRST. EnableDocking creates a dock bar for each side, and
    // DockControlBar and FloatControlBar place bars in those dock bars or in a separate floating
    // tool window. Commands go to the active view first, then the frame's own map, then the bar
    // show/hide ids, then the application. Closing asks the active document and, for the main
    // frame, the document manager before the window is destroyed. The frame object is deleted at
    // idle time, and LiveFrames records which frame objects still exist.
    static std::set<const CFrameWnd*> frames;
    return frames;
}

// Marks a layout pass that moves windows (AFX_SIZEPARENTPARAMS::hDWP).
int g_layoutToken;

// Both arrays list the sides in the same order, so index i of one belongs to index i of the other.
const DWORD kDockSides[4] = {CBRS_ALIGN_TOP, CBRS_ALIGN_BOTTOM, CBRS_ALIGN_LEFT, CBRS_ALIGN_RIGHT};
const UINT kDockBarIds[4] = {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_LEFT, AFX_IDW_DOCKBAR_RIGHT};
} // namespace

// This value means "let the system choose": CreateGeometry recognises it and passes CW_USEDEFAULT
// for position and size.
const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_CLOSE()
    ON_WM_SIZE()
    ON_WM_SETFOCUS()
    ON_WM_ERASEBKGND()
    ON_WM_INITMENUPOPUP()
    ON_MESSAGE(WM_SETMESSAGESTRING, OnSetMessageString)
    ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
    ON_MESSAGE(WM_DROPFILES, OnDropFiles)
    ON_UPDATE_COMMAND_UI(ID_INDICATOR_CAPS, OnUpdateKeyIndicator)
    ON_UPDATE_COMMAND_UI(ID_INDICATOR_NUM, OnUpdateKeyIndicator)
    ON_UPDATE_COMMAND_UI(ID_INDICATOR_SCRL, OnUpdateKeyIndicator)
END_MESSAGE_MAP()

CFrameWnd::CFrameWnd() { LiveFrames().insert(this); }

CFrameWnd::~CFrameWnd()
{
    // Bars that still name this frame as their dock site are unlinked, so none keeps a pointer to
    // it.
    LiveFrames().erase(this);
    for (CControlBar* bar : m_listControlBars)
        if (bar->m_pDockSite == this)
            bar->m_pDockSite = nullptr;
    // The menu saved by LoadFrame belongs to the frame. IsMenu skips a handle that is no longer a
    // menu.
    if (m_hMenuDefault && ::IsMenu(m_hMenuDefault))
        ::DestroyMenu(m_hMenuDefault);
}

bool CFrameWnd::IsLive(const CFrameWnd* pFrame) { return LiveFrames().count(pFrame) != 0; }

// ---------------------------------------------------------------- creation

LPCTSTR CFrameWnd::FrameClassName() const
{
    // The class is registered once, on first use, and shared by every frame.
    static const LPCTSTR name = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                                                    ::LoadCursor(nullptr, IDC_ARROW),
                                                    (HBRUSH)(UINT_PTR)(COLOR_WINDOW + 1));
    return name;
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!cs.lpszClass)
        cs.lpszClass = FrameClassName();
    // FWS_ADDTOTITLE always brings FWS_PREFIXTITLE, so the document name goes before the frame
    // title, as in "a.txt - App".
    if (cs.style & FWS_ADDTOTITLE)
        cs.style |= FWS_PREFIXTITLE;
    return TRUE;
}

frame::FrameGeometry frame::CreateGeometry(const RECT& rect)
{
    // The default rectangle asks for default position and size in all four values.
    if (CRect(rect) == CFrameWnd::rectDefault)
        return {CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT};
    // Width and height are computed in 64 bits and clamped to int. For example, left -2147483648
    // and right 2147483647 give a width of 4294967295, which becomes INT_MAX.
    return {rect.left, rect.top, (int)std::clamp<int64_t>((int64_t)rect.right - rect.left, INT_MIN, INT_MAX),
            (int)std::clamp<int64_t>((int64_t)rect.bottom - rect.top, INT_MIN, INT_MAX)};
}

BOOL CFrameWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, LPCTSTR lpszMenuName, DWORD dwExStyle, CCreateContext* pContext)
{
    m_strTitle = lpszWindowName ? lpszWindowName : "";
    HMENU menu = nullptr;
    if (lpszMenuName) {
        // A frame without its menu resource still works; the menu comes with the resources.
        CMenu loaded;
        // A numeric id (MAKEINTRESOURCE) and a resource name load through different overloads.
        // Detach hands the handle over, so the CMenu does not destroy it.
        if (IS_INTRESOURCE(lpszMenuName) ? loaded.LoadMenu((UINT)(UINT_PTR)lpszMenuName) : loaded.LoadMenu(lpszMenuName))
            menu = loaded.Detach();
    }
    const frame::FrameGeometry g = frame::CreateGeometry(rect);
    if (!CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, g.x, g.y, g.cx, g.cy,
                  pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr, menu, pContext)) {
        // No window owns the menu after a failed creation, so it is destroyed here.
        if (menu)
            ::DestroyMenu(menu);
        return FALSE;
    }
    return TRUE;
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    m_nIDHelp = nIDResource;
    CString title;
    // The window title is the part of the resource string before the first newline. For example,
    // "App\nDoc" gives "App".
    AfxExtractSubString(title, frame::LoadString(nIDResource), 0, '\n');
    if (!Create(nullptr, title, dwDefaultStyle, rectDefault, pParentWnd, MAKEINTRESOURCE(nIDResource), 0,
                pContext))
        return FALSE;
    // The menu the window received at creation is kept as the default and put back in OnDestroy.
    m_hMenuDefault = ::GetMenu(m_hWnd);
    m_hAccelTable = ::LoadAccelerators(AfxGetResourceHandle(), MAKEINTRESOURCE(nIDResource));
    frame::TakeResourceIcon(*this, nIDResource, pParentWnd == nullptr);
    // Without a create context, WM_INITIALUPDATE goes to all descendants right away.
    if (!pContext)
        SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
    return TRUE;
}

BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg)
{
    // Only key-down messages are checked against the accelerator table, and a translated key is
    // not passed on.
    if (pMsg && (pMsg->message == WM_KEYDOWN || pMsg->message == WM_SYSKEYDOWN))
        if (HACCEL table = GetDefaultAccelerator())
            if (::TranslateAccelerator(m_hWnd, table, pMsg))
                return TRUE;
    return CWnd::PreTranslateMessage(pMsg);
}

HACCEL CFrameWnd::GetDefaultAccelerator() { return m_hAccelTable; }

LRESULT CFrameWnd::OnDropFiles(WPARAM wParam, LPARAM)
{
    HDROP drop = reinterpret_cast<HDROP>(wParam);
    // Passing 0xFFFFFFFF as the index makes DragQueryFile return the number of dropped files.
    const UINT count = ::DragQueryFile(drop, 0xFFFFFFFFu, nullptr, 0);
    // The paths are copied out so the drop handle can be released before any document opens.
    std::vector<CString> paths;
    for (UINT i = 0; i < count; ++i) {
        // The returned length leaves out the terminating null, so one character is added for it.
        std::string path(::DragQueryFile(drop, i, nullptr, 0) + 1, '\0');
        ::DragQueryFile(drop, i, path.data(), (UINT)path.size());
        paths.emplace_back(path.c_str());
    }
    ::DragFinish(drop);
    // The frame comes forward before the files open, and each path goes to the application's
    // OpenDocumentFile in drop order.
    ActivateFrame();
    if (CWinApp* app = AfxGetApp())
        for (const CString& path : paths)
            app->OpenDocumentFile(path);
    return 0;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    CCreateContext* context = static_cast<CCreateContext*>(lpCreateStruct->lpCreateParams);
    // Failing to create the client area fails the whole window by returning -1.
    if (!OnCreateClient(lpCreateStruct, context))
        return -1;
    // Posted rather than sent, so the idle prompt appears after creation has finished.
    PostMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
    RecalcLayout();
    return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext)
{
    // A view is made only when the context names a view class. It gets id AFX_IDW_PANE_FIRST, so
    // layout gives it the space the bars leave.
    if (pContext && pContext->m_pNewViewClass)
        return CreateView(pContext, AFX_IDW_PANE_FIRST) != nullptr;
    return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID)
{
    if (!pContext || !pContext->m_pNewViewClass)
        return nullptr;
    CWnd* view = frame::CreateObjectOf<CWnd>(pContext->m_pNewViewClass);
    if (!view)
        return nullptr;
    // A view whose window fails deletes itself (PostNcDestroy).
    if (!view->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, CRect(0, 0, 0, 0), this, nID, pContext))
        return nullptr;
    return view;
}

// The frame object is deleted at idle time after its window is gone, not at once.
void CFrameWnd::PostNcDestroy() { AfxDeleteWhenIdle(this); }

// ---------------------------------------------------------------- views and documents

void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify)
{
    CView* old = m_pViewActive;
    if (pViewNew == old)
        return;
    // The active view is cleared before the old view is told, so the old view's handler can choose
    // another view.
    m_pViewActive = nullptr;
    if (old)
        old->OnActivateView(FALSE, pViewNew, old);
    if (m_pViewActive)
        return; // the deactivation chose another view
    m_pViewActive = pViewNew;
    // With bNotify FALSE the new view becomes active without being told.
    if (pViewNew && bNotify)
        pViewNew->OnActivateView(TRUE, pViewNew, old);
}

CDocument* CFrameWnd::GetActiveDocument()
{
    CView* view = GetActiveView();
    return view ? view->GetDocument() : nullptr;
}

void CFrameWnd::ActivateFrame(int nCmdShow)
{
    // -1 picks the show command: a hidden frame is shown normally, a minimised one is restored,
    // and a visible one is left as it is.
    if (nCmdShow == -1) {
        if (!IsWindowVisible())
            nCmdShow = SW_SHOWNORMAL;
        else if (IsIconic())
            nCmdShow = SW_RESTORE;
    }
    if (nCmdShow != -1)
        ShowWindow(nCmdShow);
    // Only top-level frames are raised; child frames keep their place.
    if (!(GetStyle() & WS_CHILD))
        BringWindowToTop();
}

void CFrameWnd::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible)
{
    CView* view = nullptr;
    if (!GetActiveView()) {
        // A frame without an active view takes the pane with id AFX_IDW_PANE_FIRST, if that is a
        // view, and activates it without notifying it.
        view = dynamic_cast<CView*>(CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST)));
        if (view)
            SetActiveView(view, FALSE);
    }
    if (bMakeVisible) {
        SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
        if (view)
            view->OnActivateFrame(WA_INACTIVE, this);
        int nCmdShow = -1;
        CWinApp* app = AfxGetApp();
        // A frame shown while the application still has no main window uses the start-up show
        // command, which is then used up by setting it to -1.
        if (app && !app->m_pMainWnd) {
            nCmdShow = app->m_nCmdShow;
            app->m_nCmdShow = -1;
        }
        ActivateFrame(nCmdShow);
        if (view)
            view->OnActivateView(TRUE, view, view);
    }
    if (pDoc)
        pDoc->UpdateFrameCounts();
    OnUpdateFrameTitle(TRUE);
}

// ---------------------------------------------------------------- title

void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    // Frames without FWS_ADDTOTITLE keep their window text as it is.
    if (!m_hWnd || !(GetStyle() & FWS_ADDTOTITLE))
        return;
    CDocument* doc = GetActiveDocument();
    if (bAddToTitle && doc)
        UpdateFrameTitleForDocument(doc->GetTitle());
    else
        UpdateFrameTitleForDocument(nullptr);
}

void CFrameWnd::UpdateFrameTitleForDocument(LPCTSTR lpszDocName)
{
    CString doc;
    if (lpszDocName && *lpszDocName) {
        doc = lpszDocName;
        // The number from UpdateFrameCounts is appended, e.g. "a.txt:2".
        if (m_nWindow > 0)
            doc.AppendFormat(":%d", m_nWindow);
    }
    CString text;
    // For example, with title "App" and document "a.txt": FWS_PREFIXTITLE gives "a.txt - App", and
    // without it the result is "App - a.txt". Either part alone is used as it is.
    if (doc.IsEmpty())
        text = m_strTitle;
    else if (m_strTitle.IsEmpty())
        text = doc;
    else if (GetStyle() & FWS_PREFIXTITLE)
        text = doc + " - " + m_strTitle;
    else
        text = m_strTitle + " - " + doc;
    CString current;
    GetWindowText(current);
    // The text is set only when it changes, so repeated updates with the same title do nothing.
    if (current != text)
        SetWindowText(text);
}

// ---------------------------------------------------------------- layout

void CFrameWnd::RepositionBars(UINT nIDFirst, UINT nIDLast, UINT nIDLeftOver, UINT nFlag, LPRECT lpRectParam,
                               LPCRECT lpRectClient, BOOL bStretch)
{
    if (!m_hWnd)
        return;
    AFX_SIZEPARENTPARAMS layout{};
    layout.bStretch = bStretch;
    if (lpRectClient)
        layout.rect = *lpRectClient;
    else
        GetClientRect(&layout.rect);
    // A query pass leaves hDWP null, so the bars only measure. Every other pass sets it to a
    // marker, so the bars also move.
    layout.hDWP = nFlag == reposQuery ? nullptr : &g_layoutToken;

    // The children are collected first, so windows created or reordered by the messages do not
    // disturb the walk. IsWindow skips any window destroyed in the meantime.
    std::vector<HWND> children;
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    for (HWND child : children) {
        const UINT id = (UINT)::GetDlgCtrlID(child);
        // Only children in the id range that have a CWnd object get the message; the left-over
        // pane is excluded. All of them share the same layout block.
        if (id >= nIDFirst && id <= nIDLast && id != nIDLeftOver && ::IsWindow(child) &&
            CWnd::FromHandlePermanent(child))
            ::SendMessage(child, WM_SIZEPARENT, 0, (LPARAM)&layout);
    }

    if (nFlag == reposQuery) {
        if (lpRectParam) {
            // A query returns the remaining rectangle when stretching, and otherwise the total
            // size the bars reported.
            if (bStretch)
                *lpRectParam = layout.rect;
            else
                *lpRectParam = RECT{0, 0, layout.sizeTotal.cx, layout.sizeTotal.cy};
        }
        return;
    }
    // An id of 0 means there is no pane to place.
    if (nIDLeftOver == 0)
        return;
    CRect rest(layout.rect);
    // reposExtra reads lpRectParam as borders taken from each side. For example, a border of 2 on
    // every side turns 0..100 into 2..98.
    if (nFlag == reposExtra && lpRectParam) {
        rest.left += lpRectParam->left;
        rest.top += lpRectParam->top;
        rest.right -= lpRectParam->right;
        rest.bottom -= lpRectParam->bottom;
    }
    // An inverted rectangle is clamped to an empty one at its left or top edge.
    if (rest.right < rest.left)
        rest.right = rest.left;
    if (rest.bottom < rest.top)
        rest.bottom = rest.top;
    if (HWND leftOver = ::GetDlgItem(m_hWnd, (int)nIDLeftOver))
        CControlBar::RepositionWindow(&layout, leftOver, &rest);
}

void CFrameWnd::RecalcLayout(BOOL)
{
    // m_bInRecalcLayout stops a resize during the pass from starting the layout again.
    if (!m_hWnd || m_bInRecalcLayout)
        return;
    m_bInRecalcLayout = TRUE;
    m_bDelayedLayout = FALSE;
    // The whole id range is laid out, and m_rectBorder is used as the border around the view.
    RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposExtra, &m_rectBorder);
    m_bInRecalcLayout = FALSE;
}

// Only marks the layout as due; OnIdleUpdateCmdUI performs it.
void CFrameWnd::DelayRecalcLayout(BOOL) { m_bDelayedLayout = TRUE; }

void CFrameWnd::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    // A minimised frame is not laid out.
    if (nType != SIZE_MINIMIZED)
        RecalcLayout();
}

void CFrameWnd::AddControlBar(CControlBar* pBar)
{
    // A bar is added once; adding it again does nothing.
    if (pBar && std::find(m_listControlBars.begin(), m_listControlBars.end(), pBar) == m_listControlBars.end())
        m_listControlBars.push_back(pBar);
}

void CFrameWnd::RemoveControlBar(CControlBar* pBar)
{
    // Every entry for the bar is erased, and the bar's dock-site link is cleared only if it names
    // this frame.
    std::erase(m_listControlBars, pBar);
    if (pBar && pBar->m_pDockSite == this)
        pBar->m_pDockSite = nullptr;
}

CControlBar* CFrameWnd::GetControlBar(UINT nID)
{
    // Id 0 never matches, so child windows without an id are not returned.
    if (nID == 0)
        return nullptr;
    for (CControlBar* bar : m_listControlBars)
        if (bar->m_hWnd && (UINT)::GetDlgCtrlID(bar->m_hWnd) == nID)
            return bar;
    return nullptr;
}

void CFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay)
{
    if (!pBar || !pBar->m_hWnd)
        return;
    // Only the visibility changes; position, size and z-order stay the same.
    pBar->SetWindowPos(nullptr, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE |
                           (bShow ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    if (pBar->IsFloating()) {
        // The tool window shows while one of its bars does.
        if (auto* floating = dynamic_cast<frame::FloatFrame*>(pBar->GetDockingFrame())) {
            bool visible = false;
            for (CControlBar* bar : m_listControlBars)
                if (bar->m_pDockBar == &floating->m_wndDockBar && bar->IsVisible())
                    visible = true;
            floating->RecalcLayout();
            floating->ShowWindow(visible ? SW_SHOWNA : SW_HIDE);
        }
    }
    if (bDelay)
        DelayRecalcLayout();
    else
        RecalcLayout();
}

void CFrameWnd::EnableDocking(DWORD dwDockStyle)
{
    for (int i = 0; i < 4; ++i) {
        // A side that is not asked for, or that already has a dock bar, is skipped, so calling
        // this again makes no duplicates.
        if (!(dwDockStyle & kDockSides[i]) || GetControlBar(kDockBarIds[i]))
            continue;
        auto* dock = new CDockBar;
        // The dock bar is set to delete itself (m_bAutoDelete).
        dock->m_bAutoDelete = TRUE;
        // A dock bar whose window fails to create is deleted here.
        if (!dock->Create(this, kDockSides[i], kDockBarIds[i]))
            delete dock;
    }
}

void CFrameWnd::DockControlBar(CControlBar* pBar, UINT nDockBarID, LPCRECT lpRect)
{
    if (!pBar)
        return;
    CDockBar* dock = nullptr;
    // An explicit id is tried first. If it names no dock bar, the first side allowed by the bar's
    // m_dwDockStyle is used, in the order top, bottom, left, right, provided that side has a dock
    // bar.
    if (nDockBarID)
        dock = dynamic_cast<CDockBar*>(GetControlBar(nDockBarID));
    for (int i = 0; i < 4 && !dock; ++i)
        if (pBar->m_dwDockStyle & kDockSides[i])
            dock = dynamic_cast<CDockBar*>(GetControlBar(kDockBarIds[i]));
    // With no matching dock bar, the bar stays where it is.
    if (dock)
        DockControlBar(pBar, dock, lpRect);
}

void CFrameWnd::DockControlBar(CControlBar* pBar, CDockBar* pDockBar, LPCRECT lpRect)
{
    if (!pBar || !pDockBar)
        return;
    pDockBar->DockControlBar(pBar, lpRect);
    RecalcLayout();
}

void CFrameWnd::FloatControlBar(CControlBar* pBar, CPoint point, DWORD dwStyle)
{
    if (!pBar || !pBar->m_hWnd || !m_hWnd)
        return;
    frame::FloatFrame* floating = nullptr;
    // A bar that is already floating stays in its own tool window instead of getting a new one.
    if (pBar->IsFloating() && pBar->m_pDockBar)
        floating = dynamic_cast<frame::FloatFrame*>(pBar->m_pDockBar->GetParent());
    if (!floating) {
        floating = new frame::FloatFrame;
        if (!floating->Create(this, dwStyle))
            return; // the frame deleted itself
    }
    // The tool window is shown only if the bar was visible before it was moved.
    const bool visible = pBar->IsVisible();
    floating->m_wndDockBar.DockControlBar(pBar, nullptr);
    CString title;
    pBar->GetWindowText(title);
    floating->SetWindowText(title);
    floating->RecalcLayout();
    // The tool window moves to the point and keeps the size RecalcLayout gave it.
    floating->SetWindowPos(nullptr, point.x, point.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (visible)
        floating->ShowWindow(SW_SHOWNA);
    // The main frame is laid out again because the bar may have left one of its dock bars.
    RecalcLayout();
}

// ---------------------------------------------------------------- messages and status

CWnd* CFrameWnd::GetMessageBar()
{
    HWND bar = m_hWnd ? ::GetDlgItem(m_hWnd, AFX_IDW_STATUS_BAR) : nullptr;
    return bar ? CWnd::FromHandle(bar) : nullptr;
}

void CFrameWnd::GetMessageString(UINT nID, CString& rMessage) const
{
    rMessage.Empty();
    // The status text is the part of the command's string before the first newline.
    AfxExtractSubString(rMessage, frame::LoadString(nID), 0, '\n');
}

void CFrameWnd::SetMessageText(LPCTSTR lpszText) { SendMessage(WM_SETMESSAGESTRING, 0, (LPARAM)lpszText); }

void CFrameWnd::SetMessageText(UINT nID) { SendMessage(WM_SETMESSAGESTRING, (WPARAM)nID, 0); }

LRESULT CFrameWnd::OnSetMessageString(WPARAM wParam, LPARAM lParam)
{
    // The previous id is returned so a caller can restore it later.
    const UINT last = m_nIDLastMessage;
    m_nIDLastMessage = (UINT)wParam;
    if (CWnd* bar = GetMessageBar()) {
        CString text;
        // A text pointer wins over an id, and both zero clears the bar's text.
        if (lParam)
            text = reinterpret_cast<LPCTSTR>(lParam);
        else if (wParam)
            GetMessageString((UINT)wParam, text);
        bar->SetWindowText(text);
    }
    return (LRESULT)last;
}

LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam)
{
    // A layout marked by DelayRecalcLayout happens here, at idle time.
    if (m_bDelayedLayout)
        RecalcLayout();
    // Floating bars live in tool windows outside this frame's descendants.
    std::vector<HWND> floating;
    for (CControlBar* bar : m_listControlBars)
        if (bar->IsFloating() && bar->m_pDockBar)
            if (CWnd* parent = bar->m_pDockBar->GetParent())
                if (std::find(floating.begin(), floating.end(), parent->m_hWnd) == floating.end())
                    floating.push_back(parent->m_hWnd);
    // Only visible tool windows get the idle update, each one once.
    for (HWND h : floating)
        if (CWnd* w = CWnd::FromHandlePermanent(h); w && w->IsWindowVisible())
            w->SendMessageToDescendants(WM_IDLEUPDATECMDUI, wParam, lParam, TRUE, TRUE);
    return 0;
}

void CFrameWnd::OnUpdateKeyIndicator(CCmdUI* pCmdUI)
{
    int key = 0;
    switch (pCmdUI->m_nID) {
    case ID_INDICATOR_CAPS: key = VK_CAPITAL; break;
    case ID_INDICATOR_NUM: key = VK_NUMLOCK; break;
    case ID_INDICATOR_SCRL: key = VK_SCROLL; break;
    default: pCmdUI->ContinueRouting(); return;
    }
    // The low bit of GetKeyState is the key's toggle state, so the indicator is enabled while the
    // lock is on.
    pCmdUI->Enable(::GetKeyState(key) & 1);
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* pCmdUI)
{
    CControlBar* bar = GetControlBar(pCmdUI->m_nID);
    if (!bar) {
        pCmdUI->ContinueRouting();
        return;
    }
    // The menu item is checked while the bar is visible.
    pCmdUI->SetCheck(bar->IsVisible() ? 1 : 0);
}

void CFrameWnd::OnBarCheck(UINT nID)
{
    if (CControlBar* bar = GetControlBar(nID))
        ShowControlBar(bar, !bar->IsVisible(), FALSE);
}

// ---------------------------------------------------------------- commands

BOOL CFrameWnd::RouteCommand(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo, BOOL bToApp)
{
    // Order: active view, frame map, bar show/hide ids, then the application when bToApp is set.
    if (CView* view = GetActiveView())
        if (view->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
            return TRUE;
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    // Showing and hiding a bar by its id: only the frame that has the bar answers,
    // so that the command passes a child frame on to the main frame.
    if (nID >= AFX_IDW_CONTROLBAR_FIRST && nID <= AFX_IDW_CONTROLBAR_LAST && GetControlBar(nID)) {
        // An update request without a handler query sets the menu check. Update requests that
        // carry a handler query fall through to the application.
        if (nCode == (int)CN_UPDATE_COMMAND_UI && pExtra && !pHandlerInfo) {
            OnUpdateControlBarMenu(static_cast<CCmdUI*>(pExtra));
            return TRUE;
        }
        if (nCode == CN_COMMAND) {
            // A handler query is answered with this frame as target and no member function. A real
            // command toggles the bar.
            if (pHandlerInfo) {
                pHandlerInfo->pTarget = this;
                pHandlerInfo->pmf = nullptr;
            } else {
                OnBarCheck(nID);
            }
            return TRUE;
        }
    }
    if (bToApp)
        if (CWinApp* app = AfxGetApp())
            if (app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
                return TRUE;
    return FALSE;
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    return RouteCommand(nID, nCode, pExtra, pHandlerInfo, TRUE);
}

void CFrameWnd::OnInitMenuPopup(CMenu* pPopupMenu, UINT, BOOL bSysMenu)
{
    if (bSysMenu || !pPopupMenu)
        return;
    // The system menu is left to the default handling.
    AfxUpdateMenuCmdUI(this, pPopupMenu, m_bAutoMenuEnable);
}

// ---------------------------------------------------------------- closing and destruction

void CFrameWnd::OnClose()
{
    CDocument* doc = GetActiveDocument();
    CWinApp* app = AfxGetApp();
    const bool main = app && app->m_pMainWnd == this;
    // Nothing closes under a dialog that works on it.
    if ((doc && doc->IsUsedByDialog()) || (main && AfxGetDocManager()->IsAnyDocumentUsedByDialog())) {
        ::MessageBeep(0);
        return;
    }
    // The document may refuse, for example when the user cancels its save prompt.
    if (doc && !doc->CanCloseFrame(this))
        return;
    if (main) {
        CDocManager* manager = AfxGetDocManager();
        // A main frame without an active document still asks to save every modified document.
        if (!doc && !manager->SaveAllModified())
            return;
        // Closing every document may destroy this frame's views along with their frames.
        manager->CloseAllDocuments(FALSE);
        if (!app->m_pMainWnd) {
            // Closing the documents took the main window with it.
            ::PostQuitMessage(0);
            return;
        }
        doc = nullptr; // closed with the others
    }
    if (doc && doc->m_bAutoDelete) {
        // The last frame of a document closes the document instead.
        bool otherFrame = false;
        // The document closes itself only when every one of its views sits in this frame.
        for (POSITION pos = doc->GetFirstViewPosition(); pos;) {
            CView* view = doc->GetNextView(pos);
            if (view->GetParentFrame() != this) {
                otherFrame = true;
                break;
            }
        }
        if (!otherFrame) {
            // OnCloseDocument destroys this frame together with the document's other frames, so
            // nothing follows.
            doc->OnCloseDocument();
            return;
        }
        doc->PreCloseFrame(this);
    }
    DestroyWindow();
}

void CFrameWnd::OnDestroy()
{
    // Put the frame's own menu back so that a shared menu is not destroyed with the window.
    if (m_hMenuDefault && ::GetMenu(m_hWnd) != m_hMenuDefault)
        ::SetMenu(m_hWnd, m_hMenuDefault);
    CWnd::OnDestroy();
}

void CFrameWnd::OnSetFocus(CWnd* pOldWnd)
{
    // Focus goes to the active view when it has a window.
    if (m_pViewActive && m_pViewActive->GetSafeHwnd())
        m_pViewActive->SetFocus();
    else
        CWnd::OnSetFocus(pOldWnd);
}

BOOL CFrameWnd::OnEraseBkgnd(CDC* pDC)
{
    if (m_pViewActive)
        return TRUE; // the view paints itself
    return CWnd::OnEraseBkgnd(pDC);
}

// ---------------------------------------------------------------- helpers

CFrameWnd* AfxGetParentFrame(const CWnd* pWnd)
{
    if (!pWnd || !pWnd->GetSafeHwnd())
        return nullptr;
    // Walks up the parents and stops at the first top-level window, which is still checked. A
    // frame is found only within the same top-level window.
    for (HWND h = ::GetParent(pWnd->GetSafeHwnd()); h; h = ::GetParent(h)) {
        if (CFrameWnd* frame = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(h)))
            return frame;
        if (!(::GetWindowLongPtr(h, GWL_STYLE) & WS_CHILD))
            break;
    }
    return nullptr;
}

CFrameWnd* AfxGetTopLevelFrame(const CWnd* pWnd)
{
    if (!pWnd)
        return nullptr;
    // The window counts when it is a frame itself. Parent frames are then climbed until none is
    // left, which gives the outermost frame.
    CFrameWnd* top = dynamic_cast<CFrameWnd*>(const_cast<CWnd*>(pWnd));
    if (!top)
        top = AfxGetParentFrame(pWnd);
    while (top) {
        CFrameWnd* parent = AfxGetParentFrame(top);
        if (!parent)
            break;
        top = parent;
    }
    return top;
}
