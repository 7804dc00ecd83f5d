// The default window procedure: what a window does with the messages its own
// procedure leaves to ::DefWindowProc (frames, cursors, activation, erasing, text,
// fonts, context menus, system commands, control colours).
#include "platform/wnd/WndShared.h"

#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/wnd/WndWidget.h"

#include <QPainter>

#include <algorithm>

using namespace wnd;

namespace {

bool IsInput(UINT message)
{
    return (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
           (message >= WM_KEYFIRST && message <= WM_KEYLAST);
}

// Alt+letter and F10 open the top-level window's menu bar from any window, a control's
// too: their Qt events are never its widget's, which would type the letter.
bool OpensMenuBar(UINT message, WPARAM wParam)
{
    if (message == WM_SYSCHAR)
        return wParam > ' ' && wParam < 0x7f;
    return message == WM_SYSKEYDOWN && wParam == VK_F10 && !(::GetKeyState(VK_SHIFT) & 0x8000);
}

LRESULT DefaultCtlColor(UINT message, WPARAM wParam)
{
    HDC dc = (HDC)wParam;
    const bool window = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
    const int back = window ? COLOR_WINDOW : COLOR_BTNFACE;
    if (dc) {
        ::SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        ::SetBkColor(dc, GetSysColor(back));
    }
    return (LRESULT)GetSysColorBrush(back);
}

} // namespace

// A handle that names no window yields 0 for every message.
LRESULT DefWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window* w = Find(hWnd);
    if (!w)
        return 0;
    // Mouse and key messages go to the native widget first, and if it takes them the message ends
    // here. Right-button-up is left out so it can become WM_CONTEXTMENU below, and menu-bar keys
    // are left out so they reach the top-level window.
    if (IsInput(message) && message != WM_RBUTTONUP && !OpensMenuBar(message, wParam) &&
        DeliverNativeInput(hWnd, message))
        return 0;
    // A window counts as a child only if it has child style and its parent still exists. Only such
    // windows forward messages to the parent, and only they have no menu bar.
    const bool child = IsChildStyle(w->style) && Find(w->parent);
    switch (message) {
    case WM_NCCREATE:
        return TRUE;
    // The rectangle shrinks by the frame insets, and top-level windows also lose the menu bar
    // height. The std::max calls stop the width or height going negative: with left 0, right 10
    // and insets 4 and 8, left becomes 4 and right becomes max(4, 2) = 4, a zero width.
    case WM_NCCALCSIZE:
        if (lParam) {
            RECT* r = reinterpret_cast<RECT*>(lParam); // rgrc[0] of NCCALCSIZE_PARAMS too
            const QMargins m = StandardInsets(w->style, w->exStyle);
            r->left += m.left();
            r->top += m.top() + (child ? 0 : MenuBarHeight(hWnd));
            r->right = std::max(r->left, r->right - m.right());
            r->bottom = std::max(r->top, r->bottom - m.bottom());
        }
        return 0;
    // The order of tests matters: client area, then outside the window, then menu bar, then the
    // scroll-bar strips beside or below the client span. Anything else left in the frame is the
    // border. QRect::right() and bottom() are inclusive, so a point past them lies outside the
    // client.
    case WM_NCHITTEST: {
        const QPoint p(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        const QRect client = ClientRectOnScreen(hWnd);
        if (client.contains(p))
            return HTCLIENT;
        const QRect window = WindowRectOnScreen(hWnd);
        if (!window.contains(p))
            return HTNOWHERE;
        if (!child && MenuBarRectOnScreen(hWnd).contains(p))
            return HTMENU;
        if ((w->style & WS_VSCROLL) && p.x() > client.right() && p.y() >= client.top() && p.y() <= client.bottom())
            return HTVSCROLL;
        if ((w->style & WS_HSCROLL) && p.y() > client.bottom() && p.x() >= client.left() && p.x() <= client.right())
            return HTHSCROLL;
        return HTBORDER;
    }
    case WM_SETCURSOR: {
        if (child && ::SendMessage(w->parent, WM_SETCURSOR, wParam, lParam))
            return TRUE;
        // The window is looked up again because the parent's handler may have destroyed it.
        if ((w = Find(hWnd)) == nullptr)
            return FALSE;
        // The hit-test code is read as a signed value because HTERROR is negative.
        const int hit = (SHORT)LOWORD(lParam);
        if (hit == HTCLIENT) {
            if (w->cls && w->cls->cursor) {
                ::SetCursor(w->cls->cursor);
                return TRUE;
            }
            return FALSE;
        }
        if (hit == HTERROR) {
            const UINT mouse = HIWORD(lParam);
            if (mouse == WM_LBUTTONDOWN || mouse == WM_RBUTTONDOWN || mouse == WM_MBUTTONDOWN)
                ::MessageBeep(0);
            return FALSE;
        }
        ::SetCursor(StandardCursor(32512));
        return TRUE;
    }
    case WM_MOUSEACTIVATE:
        if (child) {
            // A nonzero answer from the parent wins; 0 falls back to this window's own choice.
            const LRESULT r = ::SendMessage(w->parent, WM_MOUSEACTIVATE, wParam, lParam);
            if (r)
                return r;
        }
        return (w->exStyle & WS_EX_NOACTIVATE) ? MA_NOACTIVATE : MA_ACTIVATE;
    case WM_ACTIVATE:
        // The window takes focus when it is activated while not minimized (the high word is zero),
        // unless focus already lies in it or one of its descendants.
        if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam) && !(g_focus && IsSelfOrDescendant(hWnd, g_focus)))
            ::SetFocus(hWnd);
        return 0;
    case WM_ERASEBKGND: {
        HBRUSH brush = w->cls ? RealBrush(w->cls->background) : nullptr;
        // Returning 0 reports that the background was not erased, which happens when there is no
        // class brush or no DC.
        if (!brush || !wParam)
            return 0;
        // HoldBackgroundFill may take over the fill; its success also counts as erased.
        if (HoldBackgroundFill(hWnd, CDC::FromHandle((HDC)wParam), brush))
            return 1;
        RECT clip;
        if (::GetClipBox((HDC)wParam, &clip) == ERROR)
            return 0;
        ::FillRect((HDC)wParam, &clip, brush);
        return 1;
    }
    case WM_NCPAINT: {
        if (!w->surfaceWidget || w->nc.isNull())
            return 0;
        QImage* full = WindowSurfaceOf(hWnd);
        if (!full || full->isNull())
            return 0;
        const QRect all = full->rect();
        QPainter p(full);
        // The clip is the ring between the full surface image and the image with the non-client
        // margins removed.
        QRegion frame = QRegion(all) - QRegion(all.marginsRemoved(w->nc));
        // A region other than 1 limits the painting (screen coordinates).
        QRegion limit;
        // A wParam of 1 means the whole frame. Any other region is in screen coordinates and is
        // shifted by the window's top-left into image coordinates.
        if (wParam != 1 && wParam && GdiGetRegion((HRGN)wParam, &limit))
            frame &= limit.translated(-WindowRectOnScreen(hWnd).topLeft());
        p.setClipRegion(frame);
        const COLORREF face = GetSysColor(COLOR_BTNFACE);
        p.fillRect(all, QColor(GetRValue(face), GetGValue(face), GetBValue(face)));
        DrawStandardFrame(p, w, all);
        return 0;
    }
    case WM_PAINT: {
        // Begin and end with nothing drawn so the update region is validated and WM_PAINT is not
        // sent again.
        PAINTSTRUCT ps;
        ::BeginPaint(hWnd, &ps);
        ::EndPaint(hWnd, &ps);
        return 0;
    }
    case WM_CLOSE:
        ::DestroyWindow(hWnd);
        return 0;
    case WM_SETTEXT:
        // A null pointer stores empty text. Only a top-level widget shows the text as its title.
        w->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        if (w->widget && w->widget->isWindow())
            w->widget->setWindowTitle(QString::fromUtf8(w->text.c_str()));
        return TRUE;
    case WM_GETTEXT: {
        char* buffer = reinterpret_cast<char*>(lParam);
        if (!buffer || wParam == 0)
            return 0;
        // wParam is the buffer size including the terminator. For example, text "Hello" with
        // wParam 4 copies "Hel" and returns 3.
        const size_t n = std::min(w->text.size(), (size_t)wParam - 1);
        w->text.copy(buffer, n);
        buffer[n] = 0;
        return (LRESULT)n;
    }
    case WM_GETTEXTLENGTH:
        return (LRESULT)w->text.size();
    case WM_SETFONT: {
        w->font = (HFONT)wParam;
        QFont font;
        // The Qt font is set only on native widgets, and only if the handle resolves to a font. A
        // null handle is stored but changes nothing on the widget.
        if (!w->surfaceWidget && w->widget && w->font && GdiGetFont(w->font, &font))
            w->widget->setFont(font);
        if (LOWORD(lParam))
            ::InvalidateRect(hWnd, nullptr, TRUE);
        return 0;
    }
    case WM_GETFONT:
        return (LRESULT)w->font;
    case WM_SETREDRAW:
        w->redraw = wParam != 0;
        if (!w->surfaceWidget && w->widget)
            w->widget->setUpdatesEnabled(w->redraw);
        // Turning redraw back on schedules a paint only if an update is still pending.
        if (w->redraw && !w->update.isEmpty())
            SchedulePaint(hWnd);
        return 0;
    case WM_WINDOWPOSCHANGED: {
        const WINDOWPOS* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
        if (!pos)
            return 0;
        const QRect r = RelativeRect(w);
        const QSize client = ClientSize(w);
        const QPoint origin = r.topLeft() + NcOrigin(w);
        if (!(pos->flags & SWP_NOSIZE)) {
            // The WM_SIZE type follows the window's state: minimized, maximized or restored.
            const UINT type = ::IsIconic(hWnd) ? SIZE_MINIMIZED : ::IsZoomed(hWnd) ? SIZE_MAXIMIZED : SIZE_RESTORED;
            ::SendMessage(hWnd, WM_SIZE, type, MAKELPARAM(client.width(), client.height()));
        }
        // The window is looked up again because the WM_SIZE handler may have destroyed it.
        if (!(pos->flags & SWP_NOMOVE) && Find(hWnd))
            ::SendMessage(hWnd, WM_MOVE, 0, MAKELPARAM(origin.x(), origin.y()));
        return 0;
    }
    case WM_RBUTTONUP:
        if (DeliverNativeInput(hWnd, message))
            return 0;
        // Only surface windows turn the release into WM_CONTEXTMENU, with the point converted to
        // screen coordinates.
        if (w->surfaceWidget) {
            POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ::ClientToScreen(hWnd, &p);
            ::SendMessage(hWnd, WM_CONTEXTMENU, (WPARAM)hWnd, MAKELPARAM(p.x, p.y));
        }
        return 0;
    case WM_KEYUP:
        if (wParam == VK_APPS && w->surfaceWidget)
            ::SendMessage(hWnd, WM_CONTEXTMENU, (WPARAM)hWnd, (LPARAM)-1);
        return 0;
    case WM_SYSKEYDOWN:
        // Shift+F10 opens the context menu. Plain F10 asks the top-level window for its menu bar,
        // passing mnemonic 0.
        if (wParam == VK_F10 && (::GetKeyState(VK_SHIFT) & 0x8000)) {
            if (w->surfaceWidget)
                ::SendMessage(hWnd, WM_CONTEXTMENU, (WPARAM)hWnd, (LPARAM)-1);
        } else if (wParam == VK_F10) {
            ::SendMessage(TopLevelOf(hWnd), WM_SYSCOMMAND, SC_KEYMENU, 0);
        }
        return 0;
    case WM_SYSCHAR:
        // Alt+letter: the top-level window's menu bar opens the popup of that mnemonic.
        if (wParam > ' ' && wParam < 0x7f)
            ::SendMessage(TopLevelOf(hWnd), WM_SYSCOMMAND, SC_KEYMENU, (LPARAM)wParam);
        return 0;
    case WM_CONTEXTMENU:
        // An unhandled context menu or wheel message passes up the parent chain, one child at a
        // time.
        if (child)
            ::SendMessage(w->parent, WM_CONTEXTMENU, wParam, lParam);
        return 0;
    case WM_MOUSEWHEEL:
        if (child)
            return ::SendMessage(w->parent, WM_MOUSEWHEEL, wParam, lParam);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of the command are masked off before it is matched.
        switch (wParam & 0xFFF0) {
        case SC_CLOSE: ::SendMessage(hWnd, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: ::ShowWindow(hWnd, SW_MINIMIZE); break;
        case SC_MAXIMIZE: ::ShowWindow(hWnd, SW_MAXIMIZE); break;
        case SC_RESTORE: ::ShowWindow(hWnd, SW_RESTORE); break;
        // For SC_KEYMENU the mnemonic character is in the low byte of lParam, 0 for F10.
        case SC_KEYMENU: OpenMenuBarByKey(hWnd, (char)lParam); break;
        default: break;
        }
        return 0;
    case WM_CANCELMODE:
        // Capture is released only if this window holds it.
        if (g_capture == hWnd)
            ::ReleaseCapture();
        return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        return DefaultCtlColor(message, wParam);
    // The min/max info is left as the caller filled it.
    case WM_GETMINMAXINFO:
    default:
        return 0;
    }
}
