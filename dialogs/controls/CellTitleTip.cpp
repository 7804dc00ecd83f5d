/*
 * A popup tip that shows the full text of a parent cell whose text is cut off, laid over that
 * cell. Show measures the padded text in the chosen font and returns early when it fits; otherwise
 * it stores the font and colours, places the never-activated popup over the cell, paints it at
 * once and captures the mouse. While the tip holds capture, OnMouseMove keeps it as long as the
 * pointer stays in the hover rectangle; otherwise it hides the tip and hands the move to the
 * window under the pointer through ForwardMouse. PreTranslateMessage hides the tip on key presses
 * and clicks and passes them on to the parent or to the clicked window.
 */
#include "dialogs/controls/CellTitleTip.h"

#include "platform/base/Clock.h"
#include "platform/base/Exceptions.h"
#include "platform/wnd/CWinThread.h"
#include "platform/gdi/CDC.h"
#include "platform/wnd/WindowDC.h"

namespace {
// The first constructor registers this window class, and every later instance reuses it.
const char kClassName[] = "LayerTitleTip";
}

BEGIN_MESSAGE_MAP(CCellTitleTip, CWnd)
    ON_WM_MOUSEMOVE()
    ON_WM_PAINT()
END_MESSAGE_MAP()

CCellTitleTip::CCellTitleTip() : m_dwDblClickMsecs(::GetDoubleClickTime())
{
    // An earlier instance has already registered the class in this module, so there is nothing
    // left to do.
    WNDCLASS probe{};
    if (GetClassInfo(AfxGetInstanceHandle(), kClassName, &probe))
        return;
    WNDCLASS wc{};
    // CS_SAVEBITS has the system keep the screen under the popup, so hiding it restores those
    // pixels without repainting the windows beneath.
    wc.style = CS_SAVEBITS;
    wc.lpfnWndProc = ::DefWindowProc;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    // A system colour index plus one is how a class brush names a system colour; the tip's
    // background is the tooltip colour unless OnPaint fills it differently.
    wc.hbrBackground = (HBRUSH)(COLOR_INFOBK + 1);
    wc.lpszClassName = kClassName;
    // Failure throws, so a constructed tip always has its class.
    if (!AfxRegisterClass(&wc))
        AfxThrowResourceException();
}

CCellTitleTip::~CCellTitleTip()
{
    if (m_hWnd)
        DestroyWindow();
}

BOOL CCellTitleTip::Create(CWnd* parent)
{
    // A second call keeps the first window and the first parent and reports success.
    if (m_bCreated)
        return TRUE;
    // The parent is stored even if CreateEx fails, so a later Show can retry with it.
    m_pParent = parent;
    // Never active: keys stay with the dialog's focus (its mnemonics too) while the tip shows.
    m_bCreated = CreateEx(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kClassName, nullptr, WS_POPUP | WS_BORDER, 0, 0, 0, 0,
                          parent ? parent->GetSafeHwnd() : nullptr, nullptr);
    return m_bCreated;
}

BOOL CCellTitleTip::DestroyWindow()
{
    // Clearing the flag first means the next Show rebuilds the window through Create.
    m_bCreated = FALSE;
    return m_hWnd ? CWnd::DestroyWindow() : FALSE;
}

void CCellTitleTip::Show(const CRect& titleRect, const CString& text, int xOffset, const CRect* hoverRect,
                         const LOGFONT* logFont, COLORREF textColor, COLORREF backColor)
{
    if (!m_bCreated && !Create(m_pParent))
        return;
    // An empty cell, a tip already on screen or a missing parent leaves things as they are; a
    // visible tip stays until it is hidden.
    if (titleRect.IsRectEmpty() || IsWindowVisible() || !m_pParent)
        return;
    // PtInRect excludes the right and bottom edges, so both grow by one: a cell from x 10 to 50
    // gives a hover range of 10 to 51, and x 50 keeps the tip.
    m_rectHover = hoverRect ? *hoverRect : titleRect;
    m_rectHover.right++;
    m_rectHover.bottom++;
    m_pParent->ClientToScreen(&m_rectHover);
    ScreenToClient(&m_rectHover);
    // A tip over a window in the background would take what the user types elsewhere.
    if (!::GetFocus())
        return;

    // One space on each side keeps the text off the border, and it counts in the measured width.
    m_strText = " " + text + " ";
    CClientDC dc(this);
    CFont font;
    CFont* oldFont = nullptr;
    if (logFont && font.CreateFontIndirect(logFont))
        oldFont = dc.SelectObject(&font);
    else if (CFont* parentFont = m_pParent->GetFont())
        oldFont = dc.SelectObject(parentFont);
    const CSize size = dc.GetTextExtent(m_strText);
    TEXTMETRIC metrics{};
    // tmOverhang is the extra width that synthesized bold or italic adds past the text extent.
    dc.GetTextMetrics(&metrics);
    if (oldFont)
        dc.SelectObject(oldFont);
    // Example: left 10, right 100, xOffset 2. Text 80 wide gives 80+0+2+10+2 = 94 <= 98, so no tip
    // appears; text 85 wide gives 99, so the tip shows.
    if (size.cx + metrics.tmOverhang + xOffset + titleRect.left + xOffset <= titleRect.right - xOffset)
        return; // the cell shows it all

    m_bHasFont = false;
    if (logFont) {
        m_LogFont = *logFont;
        m_bHasFont = true;
    } else if (CFont* parentFont = m_pParent->GetFont()) {
        m_bHasFont = parentFont->GetLogFont(&m_LogFont) != 0;
    }
    m_crText = textColor;
    m_crBack = backColor;
    // Only the top-left corner is used. It is converted to screen coordinates because a popup is
    // placed in screen coordinates.
    CRect place(titleRect.left + xOffset, titleRect.top, 0, 0);
    m_pParent->ClientToScreen(&place);
    SetWindowPos(&wndTop, place.left, place.top, size.cx + metrics.tmOverhang + xOffset, titleRect.Height(),
                 SWP_SHOWWINDOW | SWP_NOACTIVATE);
    Invalidate();
    UpdateWindow();
    // Capture sends moves that land outside the tip to OnMouseMove, which is how the tip notices
    // the pointer leaving.
    SetCapture();
}

void CCellTitleTip::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, m_crBack != kNoColor ? m_crBack : ::GetSysColor(COLOR_INFOBK));
    CFont font;
    CFont* oldFont = nullptr;
    // The font is rebuilt from the stored LOGFONT on each paint; when none was stored, the DC
    // default is used.
    if (m_bHasFont && font.CreateFontIndirect(&m_LogFont))
        oldFont = dc.SelectObject(&font);
    dc.SetTextColor(m_crText != kNoColor ? m_crText : ::GetSysColor(COLOR_INFOTEXT));
    dc.SetBkMode(TRANSPARENT);
    dc.TextOut(0, 0, m_strText);
    // The old font goes back into the DC before the local CFont is destroyed.
    if (oldFont)
        dc.SelectObject(oldFont);
}

// This can be called on a hidden tip, or before any window exists.
void CCellTitleTip::Hide()
{
    if (!m_hWnd)
        return;
    if (GetCapture() == this)
        ReleaseCapture();
    ShowWindow(SW_HIDE);
}

// Hit codes other than HTCLIENT produce the non-client message, with the hit code as wParam and
// screen coordinates. A client hit gets the client message, client coordinates and the caller's
// key flags. Clicks are posted and moves are sent.
void CCellTitleTip::ForwardMouse(UINT clientMessage, UINT ncMessage, WPARAM flags, POINT screen, bool post)
{
    CWnd* target = WindowFromPoint(screen);
    if (!target)
        return;
    // A point over the tip goes to the parent it covers.
    if (target == this)
        target = m_pParent;
    if (!target)
        return;
    LRESULT hit = target->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
    // A window that lets the point through (a static) hands it to its parent.
    while (hit == HTTRANSPARENT && (target->GetStyle() & WS_CHILD) && target->GetParent()) {
        target = target->GetParent();
        hit = target->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
    }
    UINT message = ncMessage;
    WPARAM wParam = (WPARAM)hit;
    POINT point = screen;
    if (hit == HTCLIENT) {
        target->ScreenToClient(&point);
        message = clientMessage;
        wParam = flags;
    }
    if (post)
        target->PostMessage(message, wParam, MAKELPARAM(point.x, point.y));
    else
        target->SendMessage(message, wParam, MAKELPARAM(point.x, point.y));
}

void CCellTitleTip::OnMouseMove(UINT nFlags, CPoint point)
{
    if (m_rectHover.PtInRect(point))
        return;
    // Hiding first matters because WindowFromPoint skips hidden windows, so ForwardMouse then
    // finds the window beneath rather than the tip.
    Hide();
    ClientToScreen(&point);
    // The move is sent at once, so the parent's hover handling runs now and may show a new tip.
    ForwardMouse(WM_MOUSEMOVE, WM_NCMOUSEMOVE, nFlags, point, false);
}

BOOL CCellTitleTip::PreTranslateMessage(MSG* pMsg)
{
    switch (pMsg->message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        Hide();
        if (m_pParent)
            m_pParent->PostMessage(pMsg->message, pMsg->wParam, pMsg->lParam);
        return TRUE;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: {
        UINT message = pMsg->message;
        UINT ncMessage = message == WM_LBUTTONDOWN   ? WM_NCLBUTTONDOWN
                         : message == WM_RBUTTONDOWN ? WM_NCRBUTTONDOWN
                                                     : WM_NCMBUTTONDOWN;
        // The tip's class lacks CS_DBLCLKS, so a double click arrives as two presses and is
        // rebuilt here. With a 500 ms double-click time, presses at ticks 1000 and 1300 differ by
        // 300 and become a double click. (DWORD)-1 marks no earlier press, and unsigned
        // subtraction copes with the tick count wrapping.
        if (message == WM_LBUTTONDOWN) {
            const DWORD now = ::GetTickCount();
            if (m_dwLastLButtonDown != (DWORD)-1 && now - m_dwLastLButtonDown <= m_dwDblClickMsecs) {
                message = WM_LBUTTONDBLCLK;
                ncMessage = WM_NCLBUTTONDBLCLK;
            }
            m_dwLastLButtonDown = now;
        }
        Hide();
        // The coordinates are signed, so under capture a point left of or above the window stays
        // negative.
        POINT screen = {(short)LOWORD(pMsg->lParam), (short)HIWORD(pMsg->lParam)};
        ::ClientToScreen(pMsg->hwnd, &screen);
        if (!WindowFromPoint(screen))
            return CWnd::PreTranslateMessage(pMsg);
        // The click is posted, so it arrives after this message is done and the tip is already
        // hidden.
        ForwardMouse(message, ncMessage, pMsg->wParam, screen, true);
        return TRUE;
    }
    default:
        break;
    }
    // GetFocus reports focus only within this thread; when no window here has it, the tip hides
    // and swallows the message.
    if (::GetFocus())
        return CWnd::PreTranslateMessage(pMsg);
    Hide();
    return TRUE;
}
