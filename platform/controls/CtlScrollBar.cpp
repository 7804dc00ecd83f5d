// The "ScrollBar" window class (SBS_HORZ, SBS_VERT). A scroll bar does not move
// itself: it reports to its parent (WM_HSCROLL / WM_VSCROLL with SB_ codes and
// itself as lParam) and its owner sets the position. Holding the mouse on an arrow
// or beside the thumb repeats the step; dragging the thumb reports SB_THUMBTRACK
// and, when released, SB_THUMBPOSITION with the position reached; SB_ENDSCROLL ends
// every action.
#include "platform/controls/CtlCommon.h"

#include <algorithm>

namespace ctl {

namespace {

// The regions of the bar in order from the low end to the high end. None means no mouse action is
// in progress.
enum Part { None, ArrowLow, PageLow, ThumbPart, PageHigh, ArrowHigh };

struct ScrollState {
    int min = 0;
    int max = 100;
    int page = 0;
    int pos = 0;
    // The thumb position while a drag is in progress. pos keeps the owner's value until the owner
    // sets a new one.
    int trackPos = 0;
    // The ESB_ bits from SBM_ENABLE_ARROWS. They are read only when painting.
    UINT arrowsDisabled = 0;
    Part pressed = None;
    bool dragging = false;
    // The pointer's distance from the thumb's start at button-down. It keeps the grab point under
    // the pointer during the drag.
    int dragOffset = 0;
    // The virtual key whose WM_KEYUP ends a keyboard action with SB_ENDSCROLL. A value of 0 means
    // no key is pending.
    UINT keyDown = 0;
};

States<ScrollState> g_states;
// The id of the auto-repeat timer. It is first armed at 400 ms in WM_LBUTTONDOWN and re-armed at
// 50 ms on each tick.
constexpr UINT_PTR kRepeat = 1;

bool Vertical(HWND h) { return (Style(h) & SBS_VERT) != 0; }
// Top is the highest position the thumb can reach, because the last page must fit inside the
// range. For example, min 0, max 100 and page 10 give 100 - 9 = 91. A page of 0 gives max. The
// result is never below min.
int Top(const ScrollState& s) { return std::max(s.min, s.max - std::max(s.page - 1, 0)); }

int Length(HWND h) { return Vertical(h) ? Height(Client(h)) : Width(Client(h)); }
int Thickness(HWND h) { return Vertical(h) ? Width(Client(h)) : Height(Client(h)); }
// The arrows are square with the bar's thickness, but each is at most half the length so that both
// fit on a short bar.
int ArrowSize(HWND h) { return std::min(Thickness(h), Length(h) / 2); }

// The thumb's start and size along the bar.
void ThumbSpan(HWND h, const ScrollState& s, int pos, int* start, int* size)
{
    // The track is the length between the two arrows. The thumb's share of it is page/range; a
    // page of 0 gives a square thumb. Example: length 200 and thickness 16 give arrow 16 and track
    // 168. With min 0, max 100 and page 10, range 101 gives thumb 168*10/101 = 16.
    const int arrow = ArrowSize(h);
    const int track = std::max(0, Length(h) - 2 * arrow);
    const int range = s.max - s.min + 1;
    int thumb = s.page > 0 && range > 0 ? track * s.page / range : Thickness(h);
    // The thumb is at least 8 px, or the whole track when the track is shorter than that, and
    // never longer than the track.
    thumb = std::clamp(thumb, std::min(8, track), track);
    const int movable = Top(s) - s.min;
    const int room = track - thumb;
    *size = thumb;
    *start = arrow + (movable > 0 ? (int)((long long)(pos - s.min) * room / movable) : 0);
}

// Returns the rectangle from 'from' to 'to' along the bar, across its full thickness.
RECT Along(HWND h, int from, int to)
{
    const RECT c = Client(h);
    return Vertical(h) ? RECT{c.left, from, c.right, to} : RECT{from, c.top, to, c.bottom};
}

Part PartAt(HWND h, const ScrollState& s, POINT p)
{
    const int at = Vertical(h) ? p.y : p.x;
    const int arrow = ArrowSize(h), length = Length(h);
    if (at < arrow)
        return ArrowLow;
    if (at >= length - arrow)
        return ArrowHigh;
    int start, size;
    // While dragging, the thumb is hit-tested at trackPos, so hits match what Paint draws.
    ThumbSpan(h, s, s.dragging ? s.trackPos : s.pos, &start, &size);
    if (at < start)
        return PageLow;
    if (at >= start + size)
        return PageHigh;
    return ThumbPart;
}

// Only the low 16 bits of pos travel in the high word of wParam. Without a parent, nothing is
// sent.
void Send(HWND h, UINT code, int pos = 0)
{
    if (HWND parent = ::GetParent(h))
        ::SendMessage(parent, Vertical(h) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, (WORD)(SHORT)pos), (LPARAM)h);
}

// Maps the arrows to line steps and the page areas to page steps. ThumbPart and None give
// SB_ENDSCROLL.
UINT CodeOf(Part part)
{
    switch (part) {
    case ArrowLow: return SB_LINEUP;
    case ArrowHigh: return SB_LINEDOWN;
    case PageLow: return SB_PAGEUP;
    case PageHigh: return SB_PAGEDOWN;
    default: return SB_ENDSCROLL;
    }
}

void Paint(HWND h, HDC dc, const ScrollState& s)
{
    // The bar looks active only when the window looks enabled and the range is larger than one
    // page. Otherwise both arrows are grayed and no thumb is drawn.
    const bool enabled = LooksEnabled(h) && Top(s) > s.min;
    HBRUSH brush = CtlColor(h, dc, WM_CTLCOLORSCROLLBAR);
    const RECT c = Client(h);
    ::FillRect(dc, &c, brush);
    const int arrow = ArrowSize(h), length = Length(h);
    RECT low = Along(h, 0, arrow), high = Along(h, length - arrow, length);
    const bool vertical = Vertical(h);
    UINT lowState = (vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT) | (s.pressed == ArrowLow ? DFCS_PUSHED : 0);
    UINT highState = (vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT) | (s.pressed == ArrowHigh ? DFCS_PUSHED : 0);
    if (!enabled || (s.arrowsDisabled & ESB_DISABLE_LTUP))
        lowState |= DFCS_INACTIVE;
    if (!enabled || (s.arrowsDisabled & ESB_DISABLE_RTDN))
        highState |= DFCS_INACTIVE;
    ::DrawFrameControl(dc, &low, DFC_SCROLL, lowState);
    ::DrawFrameControl(dc, &high, DFC_SCROLL, highState);
    if (!enabled)
        return;
    int start, size;
    // The thumb is drawn at trackPos during a drag, so it follows the pointer before the owner
    // moves pos.
    ThumbSpan(h, s, s.dragging ? s.trackPos : s.pos, &start, &size);
    RECT thumb = Along(h, start, start + size);
    FillSolid(dc, thumb, SysColor(COLOR_BTNFACE));
    ::DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT);
}

// Called on each repeat tick to repeat the pressed arrow or page step. For a page part, sending
// stops once the thumb covers or passes the pointer, because PartAt then returns another part. The
// timer keeps running until the button is released.
void Step(HWND h, ScrollState& s)
{
    if (s.pressed == None || s.pressed == ThumbPart)
        return;
    if (s.pressed == PageLow || s.pressed == PageHigh) {
        POINT p;
        ::GetCursorPos(&p);
        ::ScreenToClient(h, &p);
        if (PartAt(h, s, p) != s.pressed)
            return; // the thumb has reached the pointer
    }
    Send(h, CodeOf(s.pressed));
}

LRESULT CALLBACK ScrollProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::shared_ptr<ScrollState> sp = g_states.ForMessage(h, message);
    if (!sp || message == WM_NCDESTROY)
        return ::DefWindowProc(h, message, wParam, lParam);
    ScrollState& s = *sp;
    switch (message) {
    case WM_ERASEBKGND:
        // Paint fills the whole client area itself, so background erasing is skipped.
        return 1;
    case WM_PAINT:
        return PaintMessage(h, wParam, [&](HDC dc) { Paint(h, dc, s); });
    case WM_SIZE:
    case WM_ENABLE:
        ::InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        // Clicks are ignored when the window is disabled or the range fits in one page, matching
        // the inactive look in Paint.
        if (!Enabled(h) || Top(s) <= s.min)
            return 0;
        // The bar takes focus only with WS_TABSTOP, so keyboard scrolling needs that style.
        if ((Style(h) & WS_TABSTOP) && ::GetFocus() != h)
            ::SetFocus(h);
        const POINT p = PointOf(lParam);
        // Capture lets WM_MOUSEMOVE and WM_LBUTTONUP reach the bar even when the pointer leaves
        // it.
        s.pressed = PartAt(h, s, p);
        ::SetCapture(h);
        if (s.pressed == ThumbPart) {
            int start, size;
            ThumbSpan(h, s, s.pos, &start, &size);
            s.dragging = true;
            s.trackPos = s.pos;
            s.dragOffset = (Vertical(h) ? p.y : p.x) - start;
        } else {
            // The first step is sent at once. The parent's handler may destroy the bar, so the
            // timer is set only if the window still exists.
            Send(h, CodeOf(s.pressed));
            if (::IsWindow(h))
                ::SetTimer(h, kRepeat, 400, nullptr);
        }
        ::InvalidateRect(h, nullptr, FALSE);
        return 0;
    }
    case WM_TIMER:
        if (wParam == kRepeat) {
            ::SetTimer(h, kRepeat, 50, nullptr);
            Step(h, s);
            return 0;
        }
        return ::DefWindowProc(h, message, wParam, lParam);
    case WM_MOUSEMOVE:
        if (s.dragging && ::GetCapture() == h) {
            const POINT p = PointOf(lParam);
            int start, size;
            // ThumbSpan is called here only for the thumb size, which does not depend on the
            // position passed.
            ThumbSpan(h, s, s.min, &start, &size);
            const int room = Length(h) - 2 * ArrowSize(h) - size;
            const int along = (Vertical(h) ? p.y : p.x) - s.dragOffset - ArrowSize(h);
            const int movable = Top(s) - s.min;
            // This is the inverse of ThumbSpan's mapping, rounded to nearest. From the example,
            // room 152, movable 91 and along 75 give (6825 + 76) / 152 = 45. A pointer before the
            // track gives a value at or below min, which the clamp fixes.
            int pos = room > 0 ? s.min + (int)(((long long)along * movable + room / 2) / room) : s.min;
            pos = std::clamp(pos, s.min, Top(s));
            // SB_THUMBTRACK goes out only when the position actually changes, and s.pos is left to
            // the owner.
            if (pos != s.trackPos) {
                s.trackPos = pos;
                ::InvalidateRect(h, nullptr, FALSE);
                Send(h, SB_THUMBTRACK, pos);
            }
        }
        return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED: {
        // A capture change naming the bar itself as the new capture is ignored. Losing capture to
        // another window ends the action like a button release.
        if (message == WM_CAPTURECHANGED && (HWND)lParam == h)
            return 0;
        if (s.pressed == None)
            return 0;
        const bool dragged = s.dragging;
        // State is cleared before ReleaseCapture, so the WM_CAPTURECHANGED it triggers finds
        // pressed == None and sends nothing twice.
        s.pressed = None;
        s.dragging = false;
        ::KillTimer(h, kRepeat);
        if (message == WM_LBUTTONUP && ::GetCapture() == h)
            ::ReleaseCapture();
        ::InvalidateRect(h, nullptr, FALSE);
        if (dragged)
            Send(h, SB_THUMBPOSITION, s.trackPos);
        if (::IsWindow(h))
            Send(h, SB_ENDSCROLL);
        return 0;
    }
    case WM_KEYDOWN: {
        UINT code;
        switch (wParam) {
        case VK_LEFT:
        case VK_UP: code = SB_LINEUP; break;
        case VK_RIGHT:
        case VK_DOWN: code = SB_LINEDOWN; break;
        case VK_PRIOR: code = SB_PAGEUP; break;
        case VK_NEXT: code = SB_PAGEDOWN; break;
        case VK_HOME: code = SB_TOP; break;
        case VK_END: code = SB_BOTTOM; break;
        default: return 0;
        }
        // Auto-repeated key-downs each send the code again. Only the matching key-up sends
        // SB_ENDSCROLL.
        s.keyDown = (UINT)wParam;
        Send(h, code);
        return 0;
    }
    case WM_KEYUP:
        if (s.keyDown == (UINT)wParam && s.keyDown) {
            s.keyDown = 0;
            Send(h, SB_ENDSCROLL);
        }
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    case WM_SETCURSOR:
        return SetCursorMessage(h, wParam, lParam, IDC_ARROW);
    case SBM_SETPOS: {
        const int old = s.pos;
        // The position is clamped to [min, Top], lParam asks for a redraw, and the previous
        // position is returned.
        s.pos = std::clamp((int)wParam, s.min, Top(s));
        if (lParam && s.pos != old)
            ::InvalidateRect(h, nullptr, FALSE);
        return old;
    }
    case SBM_GETPOS:
        return s.pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
        const int old = s.pos;
        s.min = (int)wParam;
        // max is raised to min if lower, and page is shrunk to the new range length so Top stays
        // at or above min. Both messages return the old position; only the REDRAW form repaints.
        s.max = std::max((int)lParam, s.min);
        s.page = std::min(s.page, s.max - s.min + 1);
        s.pos = std::clamp(s.pos, s.min, Top(s));
        if (message == SBM_SETRANGEREDRAW)
            ::InvalidateRect(h, nullptr, FALSE);
        return old;
    }
    case SBM_GETRANGE:
        if (LPINT low = reinterpret_cast<LPINT>(wParam))
            *low = s.min;
        if (LPINT high = reinterpret_cast<LPINT>(lParam))
            *high = s.max;
        return 0;
    case SBM_SETSCROLLINFO: {
        const SCROLLINFO* si = reinterpret_cast<const SCROLLINFO*>(lParam);
        if (!si)
            return s.pos;
        if (si->fMask & SIF_RANGE) {
            s.min = si->nMin;
            s.max = std::max(si->nMax, si->nMin);
        }
        if (si->fMask & SIF_PAGE)
            s.page = (int)std::min<UINT>(si->nPage, (UINT)(s.max - s.min + 1));
        if (si->fMask & SIF_POS)
            s.pos = si->nPos;
        s.pos = std::clamp(s.pos, s.min, Top(s));
        if (wParam)
            ::InvalidateRect(h, nullptr, FALSE);
        return s.pos;
    }
    case SBM_GETSCROLLINFO: {
        SCROLLINFO* si = reinterpret_cast<SCROLLINFO*>(lParam);
        if (!si)
            return FALSE;
        if (si->fMask & SIF_RANGE) {
            si->nMin = s.min;
            si->nMax = s.max;
        }
        if (si->fMask & SIF_PAGE)
            si->nPage = (UINT)s.page;
        if (si->fMask & SIF_POS)
            si->nPos = s.pos;
        if (si->fMask & SIF_TRACKPOS)
            si->nTrackPos = s.dragging ? s.trackPos : s.pos;
        return TRUE;
    }
    case SBM_ENABLE_ARROWS:
        // Replaces the whole set of disabled-arrow bits rather than adding to it.
        s.arrowsDisabled = (UINT)wParam;
        ::InvalidateRect(h, nullptr, FALSE);
        return TRUE;
    default:
        return ::DefWindowProc(h, message, wParam, lParam);
    }
}

} // namespace

void RegisterScrollBar() { RegisterSurfaceClass(WC_SCROLLBAR, ScrollProc); }

} // namespace ctl
