/*
 * A hook on the current thread's window procedure calls watches for popup-menu windows being
 * created or reused. It subclasses each one with PopupMenuWndProc and keeps one CPopupMenuRecord
 * per window in a single shared map. The record holds the saved styles, the menu last passed to
 * RememberOpenedPopup, the window's position, the first non-client paint region and the screen
 * image behind the window. PopupMenuWndProc hands frame sizing, painting, erasing and printing to
 * the current CMenuTheme, and gives the window back when it hides, is destroyed, or is moved and
 * resized. The previous procedure is stored as a window property, so messages still forward once
 * the record is gone.
 */
#include "app/PopupMenuSubclass.h"

#include "app/MenuTheme.h"

#include "platform/base/Exceptions.h"
#include "platform/base/MessageBox.h"
#include "platform/base/Serial.h"
#include "platform/gdi/CDC.h"
#include "platform/wnd/CWnd.h"
#include "platform/wnd/WindowDC.h"
#include "platform/wnd/WndProps.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

namespace {

constexpr const char* kOldProcProperty = "OldMenuProc";
constexpr const char* kPopupMenuClass = "#32768";
constexpr UINT kPopupMenuReuse = 0x1E2;

// The one instance, reached through State(), is shared by the hook, the subclassing and the window
// procedure.
struct SubclassState {
    std::map<HWND, std::unique_ptr<CPopupMenuRecord>> records;
    // The next window to be subclassed takes this menu and clears it, so each remembered menu goes
    // to one window.
    HMENU opened = nullptr; // the popup last opened, for the next window
    HHOOK hook = nullptr;
};

SubclassState& State()
{
    static SubclassState state;
    return state;
}

WNDPROC OldProc(HWND hwnd) { return reinterpret_cast<WNDPROC>(::GetProp(hwnd, kOldProcProperty)); }

CMenuTheme* Theme()
{
    // Id 1 is odd, so the fallback never draws its own border and leaves popups to the platform.
    static CMenuTheme fallback(1); // only before the set-up made the styles
    CMenuTheme* theme = CurrentMenuTheme();
    return theme ? theme : &fallback;
}

// The frame painted by the style, around what the previous procedure paints inside it.
LRESULT PaintOwnFrame(HWND hwnd, WNDPROC old, CMenuTheme* theme)
{
    // When the style reports no frame rectangle, the previous procedure is not called and 0 is
    // returned.
    LRESULT result = 0;
    CWindowDC dc(CWnd::FromHandle(hwnd));
    theme->NcPaint(hwnd, &dc, FALSE);
    RECT frame{};
    if (theme->GetFrameRect(hwnd, &frame)) {
        CRgn inside;
        // The region one pixel inside the frame keeps the platform's non-client painting within
        // the frame lines; the second NcPaint then draws the lines over it.
        inside.CreateRectRgn(frame.left + 1, frame.top + 1, frame.right - 1, frame.bottom - 1);
        result = ::CallWindowProc(old, hwnd, WM_NCPAINT, (WPARAM)(HRGN)inside, 0);
        theme->NcPaint(hwnd, &dc, TRUE);
    }
    return result;
}

// WM_PRINT of a style with its own frame: the frame, the platform's part inside it
// and the client area, into the target DC.
LRESULT Print(HWND hwnd, WNDPROC old, CMenuTheme* theme, CPopupMenuRecord* record, HDC target, LPARAM flags)
{
    // While kPrinting is set, PopupMenuWndProc neither forces a non-client paint on erase nor lets
    // a first WM_NCPAINT through.
    record->flags |= CPopupMenuRecord::kPrinting;
    RECT window{}, frame{};
    ::GetWindowRect(hwnd, &window);
    const int w = window.right - window.left;
    const int h = window.bottom - window.top;
    CDC* out = CDC::FromHandle(target);
    CDC copy;
    copy.CreateCompatibleDC(out);
    CBitmap image;
    // The whole window is composed in an off-screen bitmap of its size and copied to the target in
    // one step.
    image.CreateCompatibleBitmap(out, w, h);
    CBitmap* previous = copy.SelectObject(&image);
    theme->NcPaint(hwnd, &copy, FALSE);
    if (theme->GetFrameRect(hwnd, &frame)) {
        ::OffsetRect(&frame, -window.left, -window.top);
        // The previous procedure prints its non-client part clipped inside the frame; PRF_CLIENT
        // is removed because the client area is drawn separately below.
        const int saved = copy.SaveDC();
        copy.IntersectClipRect(frame.left + 1, frame.top + 1, frame.right - 1, frame.bottom - 1);
        ::CallWindowProc(old, hwnd, WM_PRINT, (WPARAM)copy.GetSafeHdc(), flags & ~(LPARAM)PRF_CLIENT);
        copy.RestoreDC(saved);
        theme->NcPaint(hwnd, &copy, TRUE);
    }
    out->BitBlt(0, 0, w, h, &copy, 0, 0, SRCCOPY);
    if (flags & PRF_CLIENT) {
        RECT client{};
        ::GetClientRect(hwnd, &client);
        POINT origin{0, 0};
        ::ClientToScreen(hwnd, &origin);
        const int dx = origin.x - window.left;
        const int dy = origin.y - window.top;
        const int saved = copy.SaveDC();
        // Moving the viewport origin to the client's offset lets erase and WM_PRINTCLIENT draw in
        // client coordinates into the same bitmap.
        copy.SetViewportOrg(dx, dy);
        copy.IntersectClipRect(0, 0, client.right, client.bottom);
        ::SendMessage(hwnd, WM_ERASEBKGND, (WPARAM)copy.GetSafeHdc(), 0);
        ::SendMessage(hwnd, WM_PRINTCLIENT, (WPARAM)copy.GetSafeHdc(), PRF_CLIENT);
        copy.RestoreDC(saved);
        // The width is the inside of the frame minus one, or the client width when there was no
        // frame rectangle: a frame from 2 to 193 gives 190.
        const int width = frame.right > frame.left ? frame.right - frame.left - 1 : client.right;
        out->BitBlt(dx, dy, std::min<int>(width, client.right), client.bottom, &copy, dx, dy, SRCCOPY);
    }
    copy.SelectObject(previous);
    record->flags &= ~(DWORD)CPopupMenuRecord::kPrinting;
    return 0;
}

} // namespace

// Returns nullptr for a window that was never subclassed or has been given back.
CPopupMenuRecord* FindPopupMenuRecord(HWND hwnd)
{
    auto& records = State().records;
    auto it = records.find(hwnd);
    return it == records.end() ? nullptr : it->second.get();
}

void RememberOpenedPopup(HMENU menu) { State().opened = menu; }

void ShowLastMenuError()
{
    const DWORD code = ::GetLastError();
    if (code == 0)
        return;
    // The platform keeps no texts for its error codes.
    char text[64];
    std::snprintf(text, sizeof(text), "Error message 0x%lx not found", (unsigned long)code);
    ::MessageBox(nullptr, text, "Error", MB_OK | MB_ICONINFORMATION);
}

LRESULT MenuHookProc(int code, WPARAM wParam, LPARAM lParam)
{
    // Only HC_ACTION calls that carry a message structure are examined; the chain is continued
    // either way.
    if (code == HC_ACTION && lParam) {
        const auto* cwp = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (cwp->message == WM_CREATE || cwp->message == kPopupMenuReuse)
            SubclassPopupMenu(cwp->hwnd, cwp->message == kPopupMenuReuse);
    }
    return ::CallNextHookEx(State().hook, code, wParam, lParam);
}

bool SubclassPopupMenu(HWND hwnd, bool late)
{
    char name[20] = {};
    ::GetClassName(hwnd, name, (int)sizeof(name));
    // Windows of any other class are ignored.
    if (std::strcmp(name, kPopupMenuClass) != 0)
        return false;
    SubclassState& state = State();
    bool now = false;
    // Only a window with neither a record nor a stored procedure is subclassed, so a window is
    // never subclassed twice.
    if (!FindPopupMenuRecord(hwnd) && !::GetProp(hwnd, kOldProcProperty)) {
        const auto current = reinterpret_cast<HANDLE>(::GetWindowLongPtr(hwnd, GWLP_WNDPROC));
        if (!::SetProp(hwnd, kOldProcProperty, current)) {
            ShowLastMenuError();
            return false;
        }
        // The atom added here is removed again by UnsubclassPopupMenu.
        if (::GetProp(hwnd, kOldProcProperty) == current)
            ::GlobalAddAtom(kOldProcProperty);
        auto record = std::make_unique<CPopupMenuRecord>();
        record->style = (DWORD)::GetWindowLongPtr(hwnd, GWL_STYLE);
        record->exStyle = (DWORD)::GetWindowLongPtr(hwnd, GWL_EXSTYLE);
        record->flags = late ? (DWORD)CPopupMenuRecord::kLate : 0u;
        record->menu = state.opened;
        state.opened = nullptr;
        state.records[hwnd] = std::move(record);
        ::SetLastError(0);
        // Zero with no last error means the previous procedure was zero, not a failure.
        if (!::SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PopupMenuWndProc)) &&
            ::GetLastError())
            ShowLastMenuError();
        Theme()->OnWindowCreate(hwnd);
        now = true;
    }
    // This runs only for a window subclassed earlier, because the branch above clears
    // state.opened: a reused window takes the newly remembered menu and has its border styles
    // stripped again.
    if (CPopupMenuRecord* record = FindPopupMenuRecord(hwnd); record && state.opened) {
        record->menu = state.opened;
        record->ownPainting = TRUE;
        state.opened = nullptr;
        Theme()->OnWindowCreate(hwnd);
    }
    return now;
}

void UnsubclassPopupMenu(HWND hwnd)
{
    // The procedure property is removed even when no record exists.
    if (WNDPROC old = OldProc(hwnd)) {
        ::SetLastError(0);
        if (!::SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old)) && ::GetLastError())
            ShowLastMenuError();
        ::RemoveProp(hwnd, kOldProcProperty);
        ::GlobalDeleteAtom(::GlobalFindAtom(kOldProcProperty));
    }
    if (!FindPopupMenuRecord(hwnd))
        return;
    // This runs before the erase because OnWindowDestroy reads the saved styles and menu from the
    // record.
    Theme()->OnWindowDestroy(hwnd);
    State().records.erase(hwnd); // its region and image go with it
}

void CaptureScreenBehind(HWND hwnd)
{
    CPopupMenuRecord* record = FindPopupMenuRecord(hwnd);
    // The image is taken once per position; a move to a new spot resets it, so the next WM_NCPAINT
    // captures again.
    if (!record || record->screen)
        return;
    RECT window{};
    ::GetWindowRect(hwnd, &window);
    // The image reaches 10 pixels past the window's right and bottom edges.
    const int w = window.right - window.left + 10;
    const int h = window.bottom - window.top + 10;
    CDC screen;
    screen.Attach(::GetDC(nullptr));
    CDC copy;
    copy.CreateCompatibleDC(&screen);
    auto image = std::make_unique<CBitmap>();
    image->CreateCompatibleBitmap(&screen, w, h);
    CBitmap* old = copy.SelectObject(image.get());
    // The source is the position recorded from WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED.
    copy.BitBlt(0, 0, w, h, &screen, record->x, record->y, SRCCOPY);
    copy.SelectObject(old);
    ::ReleaseDC(nullptr, screen.Detach());
    record->screen = std::move(image);
}

LRESULT PopupMenuWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    const WNDPROC old = OldProc(hwnd);
    CPopupMenuRecord* record = FindPopupMenuRecord(hwnd);
    if (!record)
        return ::CallWindowProc(old, hwnd, message, wParam, lParam);
    CMenuTheme* theme = Theme();
    const bool printing = (record->flags & CPopupMenuRecord::kPrinting) != 0;
    switch (message) {
    case WM_ERASEBKGND:
        // The first erase for a frame-drawing style forces one whole-window non-client paint, with
        // painted set so later WM_NCPAINTs go to PaintOwnFrame. The record is looked up again
        // because that message can end the subclass.
        if (theme->DrawsOwnBorder() && !printing && !record->painted) {
            record->painted = TRUE;
            ::SendMessage(hwnd, WM_NCPAINT, 1, 0);
            if ((record = FindPopupMenuRecord(hwnd)) == nullptr)
                return ::CallWindowProc(old, hwnd, message, wParam, lParam);
        }
        if (theme->EraseBackground(hwnd, CDC::FromHandle((HDC)wParam)))
            return 1;
        break;
    case WM_SHOWWINDOW:
        // Showing passes through; hiding ends the subclass as destruction does.
        if (wParam)
            break;
        [[fallthrough]];
    case WM_NCDESTROY:
        UnsubclassPopupMenu(hwnd);
        return ::CallWindowProc(old, hwnd, message, wParam, lParam);
    case WM_WINDOWPOSCHANGING:
    case WM_WINDOWPOSCHANGED: {
        auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
        if (!pos)
            break;
        if (message == WM_WINDOWPOSCHANGING)
            theme->WindowPosChanging(hwnd, pos);
        if (!(pos->flags & SWP_NOMOVE)) {
            // The first move only records the position; a later move to a new spot at the same
            // size drops the saved screen image.
            if (record->x == 0 && record->y == 0) {
                record->x = pos->x;
                record->y = pos->y;
            } else if (record->x != pos->x || record->y != pos->y) {
                record->x = pos->x;
                record->y = pos->y;
                RECT window{};
                ::GetWindowRect(hwnd, &window);
                const bool sameSize = (pos->flags & SWP_NOSIZE) ||
                                      (pos->cx == window.right - window.left && pos->cy == window.bottom - window.top);
                if (sameSize) {
                    record->screen.reset();
                } else {
                    // Moved and resized: another popup takes the window.
                    UnsubclassPopupMenu(hwnd);
                    return ::CallWindowProc(old, hwnd, message, wParam, lParam);
                }
            }
        }
        break;
    }
    case WM_NCCALCSIZE:
        theme->NcCalcSize(hwnd, reinterpret_cast<RECT*>(lParam));
        break;
    case WM_NCPAINT:
        // Before the first own painting, any specific region (not 1, not zero) is copied into the
        // record.
        if (!record->painted && wParam != 1 && wParam) {
            auto copy = std::make_unique<CRgn>();
            copy->CreateRectRgn(0, 0, 0, 0);
            copy->CopyRgn(CRgn::FromHandle((HRGN)wParam));
            record->region = std::move(copy);
        }
        if (!theme->DrawsOwnBorder())
            break;
        if (record->painted)
            return PaintOwnFrame(hwnd, old, theme);
        if (printing)
            return 0;
        // The screen is saved before the platform first draws the window, so the shadow has what
        // was behind it.
        CaptureScreenBehind(hwnd);
        break;
    case WM_PRINT:
        if (theme->DrawsOwnBorder())
            return Print(hwnd, old, theme, record, (HDC)wParam, lParam);
        break;
    default:
        break;
    }
    return ::CallWindowProc(old, hwnd, message, wParam, lParam);
}

void InstallPopupMenuHook()
{
    SubclassState& state = State();
    if (state.hook)
        return;
    // Only the current thread is hooked; failure is reported and then thrown as a memory
    // exception.
    state.hook = ::SetWindowsHookEx(WH_CALLWNDPROC, &MenuHookProc, nullptr, ::GetCurrentThreadId());
    if (!state.hook) {
        ShowLastMenuError();
        AfxThrowMemoryException();
    }
}

void RemovePopupMenuHook()
{
    SubclassState& state = State();
    if (!state.hook)
        return;
    if (!::UnhookWindowsHookEx(state.hook))
        ShowLastMenuError();
    // The handle is cleared even when unhooking fails, so the hook can be installed again.
    state.hook = nullptr;
}

bool PopupMenuHookInstalled() { return State().hook != nullptr; }
