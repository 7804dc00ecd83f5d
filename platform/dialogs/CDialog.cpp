// The dialog manager and CDialog (CDialog.h): windows from templates in dialog units, dialog
// keyboard handling, and DoModal through the dialog hook.
#include "platform/dialogs/CDialog.h"

#include "platform/gdi/CDC.h"
#include "platform/controls/CommCtrl.h"
#include "platform/dialogs/DataExchange.h"
#include "platform/dialogs/DialogHook.h"
#include "platform/dialogs/DialogInternal.h"
#include "platform/base/Exceptions.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/wnd/CWinThread.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <unordered_map>
#include <vector>

namespace {

// Per-window record of the dialog manager, kept in States() from WM_NCCREATE to WM_NCDESTROY; the
// font is deleted at WM_NCDESTROY only when ownFont is set.
struct DialogState {
    HFONT font = nullptr;
    bool ownFont = false;
    // Dialog base units in pixels: a template x or width is scaled by baseX/4 and a y or height by
    // baseY/8, so with baseX 6 a width of 200 becomes 300 pixels.
    int baseX = 0;
    int baseY = 0;
    // ID of the default push button, 0 for none; while it is 0, DM_GETDEFID reports no default and
    // Enter falls back to IDOK.
    UINT defId = 0;
    // Child that held the focus when the dialog was last deactivated; FocusTarget gives it back
    // only if it is still a visible, enabled child.
    HWND lastFocus = nullptr;
    // Template the window is being built from; it is set only until WM_INITDIALOG returns, so
    // OnInitDialog can read the items' list entries through CreatingTemplate.
    const DialogTemplate* creating = nullptr;
};

// A function-local static, so the map exists before any dialog window procedure first touches it.
std::unordered_map<HWND, DialogState>& States()
{
    static std::unordered_map<HWND, DialogState> states;
    return states;
}

// The state of the dialog window being created, taken over at its WM_NCCREATE.
DialogState g_pending;
// True from the moment CreateDialogWindow fills g_pending until a WM_NCCREATE adopts it; still
// true after CreateEx means the state, and so its font, was never taken over.
bool g_havePending = false;
// Dialog whose control notifications CDialog::OnCommand and OnNotify swallow while UpdateData
// runs; cleared if that window is destroyed.
HWND g_lockout = nullptr;

// Null for windows that are not of the dialog class or are already past WM_NCDESTROY.
DialogState* StateOf(HWND hDlg)
{
    auto it = States().find(hDlg);
    return it == States().end() ? nullptr : &it->second;
}

LONG StyleOf(HWND h) { return ::GetWindowLong(h, GWL_STYLE); }

// Walks the children in Z order and recurses into WS_EX_CONTROLPARENT children (such as property
// pages) instead of listing them, so their controls join the parent's tab order; a hidden or
// disabled window is skipped together with everything inside it.
void CollectTabStops(HWND parent, std::vector<HWND>& out)
{
    for (HWND c = ::GetWindow(parent, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        const LONG style = StyleOf(c);
        if (!(style & WS_VISIBLE) || (style & WS_DISABLED))
            continue;
        if (::GetWindowLong(c, GWL_EXSTYLE) & WS_EX_CONTROLPARENT)
            CollectTabStops(c, out);
        else if (style & WS_TABSTOP)
            out.push_back(c);
    }
}

// True for hDlg itself or any descendant, false for null.
bool IsInside(HWND hDlg, HWND h) { return h && (h == hDlg || ::IsChild(hDlg, h)); }

// The focus to give a dialog that becomes active: the control that had it, else the first tab stop.
HWND FocusTarget(HWND hDlg)
{
    DialogState* s = StateOf(hDlg);
    // The remembered control may since have been destroyed, hidden or disabled; the IsChild test
    // also rejects a handle that no longer lies under this dialog.
    if (s && s->lastFocus && ::IsChild(hDlg, s->lastFocus) && ::IsWindowEnabled(s->lastFocus) &&
        (StyleOf(s->lastFocus) & WS_VISIBLE))
        return s->lastFocus;
    return dlg::NextTabItem(hDlg, nullptr, false);
}

// Replaces only the BS_TYPEMASK bits and keeps the other styles; id 0, a missing control or a
// control that is not a push button is left untouched.
void SetDefaultButtonStyle(HWND hDlg, UINT id, bool isDefault)
{
    HWND b = id ? ::GetDlgItem(hDlg, (int)id) : nullptr;
    if (!b || !dlg::IsPushButton(b))
        return;
    const DWORD style = ((DWORD)StyleOf(b) & ~BS_TYPEMASK) | (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    ::SendMessage(b, BM_SETSTYLE, style, TRUE);
}

// Sends WM_COMMAND as a BN_CLICKED from control id; a disabled control with that id gets a beep
// and nothing is sent, while an id with no control still sends the command with a null lParam.
void ClickCommand(HWND hDlg, int id)
{
    HWND button = ::GetDlgItem(hDlg, id);
    if (button && !::IsWindowEnabled(button)) {
        ::MessageBeep(0);
        return;
    }
    ::SendMessage(hDlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)button);
}

// The window procedure of the dialog class: the dialog manager's default handling.
LRESULT DialogProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NCCREATE:
        // Adopts the state CreateDialogWindow prepared; a dialog-class window created any other
        // way starts with empty state and no base units.
        if (g_havePending) {
            States()[hDlg] = g_pending;
            g_havePending = false;
        } else {
            States()[hDlg] = DialogState{};
        }
        return ::DefWindowProc(hDlg, message, wParam, lParam);
    case WM_NCDESTROY: {
        // Default handling runs first and the state is erased afterwards, so the state is still
        // there while DefWindowProc processes the message.
        const LRESULT r = ::DefWindowProc(hDlg, message, wParam, lParam);
        auto it = States().find(hDlg);
        if (it != States().end()) {
            // Only a font made for this window by CreateTemplateFont (ownFont) is deleted here.
            if (it->second.ownFont && it->second.font)
                ::DeleteObject(it->second.font);
            States().erase(it);
        }
        if (g_lockout == hDlg)
            g_lockout = nullptr;
        return r;
    }
    case DM_GETDEFID: {
        DialogState* s = StateOf(hDlg);
        // Packs the ID in the low word and DC_HASDEFID in the high word, the form IsDialogMessage
        // decodes for the Enter key.
        return s && s->defId ? (LRESULT)(DWORD)MAKELONG(s->defId, DC_HASDEFID) : 0;
    }
    case DM_SETDEFID: {
        DialogState* s = StateOf(hDlg);
        if (!s)
            return FALSE;
        const UINT old = s->defId;
        s->defId = (UINT)wParam;
        // The old button loses the default look before the new one gains it; when the ID is
        // unchanged only the new one is restyled, so repeating DM_SETDEFID does not strip its
        // look.
        if (old != s->defId)
            SetDefaultButtonStyle(hDlg, old, false);
        SetDefaultButtonStyle(hDlg, s->defId, true);
        return TRUE;
    }
    case WM_NEXTDLGCTL: {
        // A nonzero low word of lParam means wParam is the control to focus; otherwise wParam
        // nonzero steps to the previous tab stop and zero to the next, counted from the current
        // focus.
        HWND target = LOWORD(lParam) ? (HWND)wParam : dlg::NextTabItem(hDlg, ::GetFocus(), wParam != 0);
        // A target outside this dialog is ignored.
        if (target && IsInside(hDlg, target))
            dlg::FocusControl(target);
        return 0;
    }
    case WM_CLOSE:
        // Closing acts as a click on IDCANCEL, so the window's close box runs the same path as the
        // Cancel button and only beeps if that button is disabled.
        ClickCommand(hDlg, IDCANCEL);
        return 0;
    case WM_ACTIVATE:
        // On deactivation, remembers which child had the focus.
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND focus = ::GetFocus();
            if (DialogState* s = StateOf(hDlg); s && focus && ::IsChild(hDlg, focus))
                s->lastFocus = focus;
        } else if (!HIWORD(wParam)) {
            HWND focus = ::GetFocus();
            if (!focus || !::IsChild(hDlg, focus)) {
                if (HWND target = FocusTarget(hDlg))
                    ::SetFocus(target);
                else
                    ::SetFocus(hDlg);
            }
        }
        return 0;
    case WM_SETFOCUS:
        // The dialog window never keeps the focus itself while it has a tab stop or a remembered
        // control to pass it to.
        if (HWND target = FocusTarget(hDlg))
            ::SetFocus(target);
        return 0;
    default:
        return ::DefWindowProc(hDlg, message, wParam, lParam);
    }
}

// The control classes are requested on every call; the dialog class is registered once, and
// `registered` stays false after a failed RegisterClass, so a later call tries again.
void RegisterDialogClass()
{
    // Dialogs create the standard controls by class name.
    AfxRegisterControlClasses();
    static bool registered = false;
    if (registered)
        return;
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS | CS_SAVEBITS;
    wc.lpfnWndProc = DialogProc;
    wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = ::GetSysColorBrush(COLOR_BTNFACE);
    wc.lpszClassName = WC_DIALOG;
    registered = ::RegisterClass(&wc) != 0;
}

// Centers over the owner's window rectangle when the owner is visible, otherwise over the primary
// screen: a 300-pixel-wide window on a 1024-pixel screen gets x = (1024 - 300) / 2 = 362.
void CenterOver(HWND hwnd, HWND owner)
{
    RECT r, area;
    ::GetWindowRect(hwnd, &r);
    if (owner && ::IsWindowVisible(owner))
        ::GetWindowRect(owner, &area);
    else
        area = RECT{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    const int w = r.right - r.left, h = r.bottom - r.top;
    const int x = area.left + ((area.right - area.left) - w) / 2;
    const int y = area.top + ((area.bottom - area.top) - h) / 2;
    ::SetWindowPos(hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void ReportMissingTemplate(UINT id) { std::fprintf(stderr, "dialog template %u not found\n", id); }

} // namespace

// ---------------------------------------------------------------- dialog manager

namespace dlg {

// Compares the window's class name with className without regard to case.
bool IsClass(HWND hwnd, const char* className)
{
    char name[64] = {};
    return ::GetClassName(hwnd, name, (int)sizeof name) > 0 && strcasecmp(name, className) == 0;
}

// Asks the control first through WM_GETDLGCODE, so any class reporting itself as a push button
// counts; only then does it fall back to checking a BUTTON-class window's style.
bool IsPushButton(HWND hwnd)
{
    const UINT code = (UINT)::SendMessage(hwnd, WM_GETDLGCODE, 0, 0);
    if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))
        return true;
    if (!IsClass(hwnd, WC_BUTTON))
        return false;
    const DWORD type = (DWORD)StyleOf(hwnd) & BS_TYPEMASK;
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

// Converts the template's point size to a negative lfHeight (a character height) at the screen's
// vertical DPI: 8 points at 96 DPI gives -MulDiv(8, 96, 72) = -11; a zero point size counts as 8
// and a missing or empty face name uses a default face.
HFONT CreateTemplateFont(const DialogTemplate& tmpl)
{
    LOGFONT lf{};
    HDC screen = ::GetDC(nullptr);
    const int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen)
        ::ReleaseDC(nullptr, screen);
    lf.lfHeight = -::MulDiv(tmpl.pointSize ? tmpl.pointSize : 8, dpi > 0 ? dpi : 96, 72);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lstrcpyn(lf.lfFaceName, tmpl.fontFace && *tmpl.fontFace ? tmpl.fontFace : "MS Sans Serif", LF_FACESIZE);
    return ::CreateFontIndirect(&lf);
}

// Lets a caller size a window from a template without creating it; the temporary font is deleted
// before returning.
SIZE TemplateSizeInPixels(const DialogTemplate& tmpl)
{
    HFONT font = CreateTemplateFont(tmpl);
    int bx = 0, by = 0;
    AfxGetDialogBaseUnits(font, &bx, &by);
    ::DeleteObject(font);
    return SIZE{::MulDiv(tmpl.cx, bx, 4), ::MulDiv(tmpl.cy, by, 8)};
}

BOOL CreateDialogWindow(CWnd* wnd, const DialogTemplate& tmpl, HWND parent, const CreateOptions& options)
{
    RegisterDialogClass();
    // removeStyle is cleared before addStyle is set, so a style named in both ends up set.
    const DWORD style = (tmpl.style & ~options.removeStyle) | options.addStyle;
    const DWORD exStyle = tmpl.exStyle | options.addExStyle;
    const bool child = (style & WS_CHILD) != 0;

    DialogState state;
    state.font = CreateTemplateFont(tmpl);
    state.ownFont = true;
    AfxGetDialogBaseUnits(state.font, &state.baseX, &state.baseY);
    state.creating = &tmpl;
    const int bx = state.baseX, by = state.baseY;
    HFONT font = state.font;

    // The client size comes from dialog units, and AdjustWindowRectEx then grows it by caption and
    // frame, so the template size is the client area.
    RECT rc{0, 0, ::MulDiv(tmpl.cx, bx, 4), ::MulDiv(tmpl.cy, by, 8)};
    ::AdjustWindowRectEx(&rc, style, FALSE, exStyle);
    POINT pos{::MulDiv(tmpl.x, bx, 4), ::MulDiv(tmpl.y, by, 8)};
    // A top-level dialog with a parent takes its template position relative to the parent's client
    // area unless DS_ABSALIGN is set; a child dialog is already in parent coordinates.
    if (!child && parent && !(style & DS_ABSALIGN))
        ::ClientToScreen(parent, &pos);

    // Hands the state to the window procedure, which adopts it at WM_NCCREATE; from then on
    // WM_NCDESTROY deletes the font.
    g_pending = state;
    g_havePending = true;
    // Created hidden whatever the template says, so the controls and WM_INITDIALOG come first; the
    // window is shown at the end, if at all.
    const BOOL created = wnd->CreateEx(exStyle, WC_DIALOG, tmpl.caption ? tmpl.caption : "", style & ~WS_VISIBLE,
                                       pos.x, pos.y, rc.right - rc.left, rc.bottom - rc.top, parent, nullptr,
                                       nullptr);
    if (g_havePending) { // the window never got as far as WM_NCCREATE
        g_havePending = false;
        ::DeleteObject(font);
    }
    if (!created || !wnd->m_hWnd)
        return FALSE;
    const HWND hDlg = wnd->m_hWnd;
    ::SendMessage(hDlg, WM_SETFONT, (WPARAM)font, FALSE);

    for (const DialogItemTemplate& item : tmpl.items) {
        const int x = ::MulDiv(item.x, bx, 4), y = ::MulDiv(item.y, by, 8);
        const int cx = ::MulDiv(item.cx, bx, 4), cy = ::MulDiv(item.cy, by, 8);
        HWND c = ::CreateWindowEx(item.exStyle, item.className, item.text ? item.text : "", item.style | WS_CHILD,
                                  x, y, cx, cy, hDlg, (HMENU)(UINT_PTR)(UINT)item.id, nullptr, nullptr);
        // Creating a control may run code that destroys the dialog; stop at once if it is gone.
        if (!::IsWindow(hDlg))
            return FALSE;
        if (!c) {
            std::fprintf(stderr, "dialog %u: cannot create control %d of class \"%s\"\n", tmpl.id, item.id,
                         item.className ? item.className : "");
            // Without DS_NOFAILCREATE a single failed control destroys the whole dialog; with it,
            // that control is skipped.
            if (!(style & DS_NOFAILCREATE)) {
                wnd->DestroyWindow();
                return FALSE;
            }
            continue;
        }
        ::SendMessage(c, WM_SETFONT, (WPARAM)font, FALSE);
        // The first BUTTON-class item styled BS_DEFPUSHBUTTON in template order becomes the
        // default ID; later ones do not replace it, and no DM_SETDEFID is needed because its style
        // already shows it.
        if (DialogState* s = StateOf(hDlg); s && !s->defId && IsClass(c, WC_BUTTON) &&
                                            ((item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON))
            s->defId = (UINT)item.id;
    }

    // The first tab stop goes to WM_INITDIALOG as its wParam and is the control focused if the
    // handler returns nonzero.
    const HWND first = NextTabItem(hDlg, nullptr, false);
    // A nonzero return asks the manager to set the focus; zero means the handler placed it itself.
    const LRESULT setFocus = ::SendMessage(hDlg, WM_INITDIALOG, (WPARAM)first, 0);
    // WM_INITDIALOG may end or destroy the dialog, or attach the CWnd to another window; creation
    // then reports failure.
    if (!::IsWindow(hDlg) || wnd->m_hWnd != hDlg)
        return FALSE;
    // From here on CreatingTemplate returns null for this window.
    if (DialogState* s = StateOf(hDlg))
        s->creating = nullptr;
    // DS_CENTER or a template position of 0,0 centers a top-level dialog; this runs after
    // WM_INITDIALOG so any resizing done there is included.
    if (!child && ((style & DS_CENTER) || (tmpl.x == 0 && tmpl.y == 0)))
        CenterOver(hDlg, parent);
    if (setFocus) {
        // If WM_INITDIALOG destroyed the first control, the first tab stop that exists now is used
        // instead.
        HWND target = first && ::IsChild(hDlg, first) ? first : NextTabItem(hDlg, nullptr, false);
        if (target) {
            FocusControl(target);
            if (DialogState* s = StateOf(hDlg))
                s->lastFocus = target;
        }
    }
    // Modal dialogs, pages and sheets pass show false and are shown by their callers; WS_VISIBLE
    // in the final style is needed as well.
    if (options.show && (style & WS_VISIBLE))
        ::ShowWindow(hDlg, SW_SHOWNORMAL);
    return TRUE;
}

const DialogTemplate* CreatingTemplate(HWND hDlg)
{
    DialogState* s = StateOf(hDlg);
    return s ? s->creating : nullptr;
}

// Moves through the visible, enabled tab stops with wrap-around: with stops a, b, c and hCtl c,
// going forward gives a.
HWND NextTabItem(HWND hDlg, HWND hCtl, bool previous)
{
    std::vector<HWND> stops;
    CollectTabStops(hDlg, stops);
    if (stops.empty())
        return nullptr;
    // A control's inner window (a combo box's edit) counts as the control.
    auto it = stops.end();
    // Climbs from hCtl toward hDlg until a window matches a tab stop, so a focused inner window
    // resolves to its control.
    for (HWND h = hCtl; h && h != hDlg && it == stops.end(); h = ::GetParent(h))
        it = std::find(stops.begin(), stops.end(), h);
    // A null hCtl, or one matching no tab stop, gives the first stop going forward and the last
    // going back.
    if (it == stops.end())
        return previous ? stops.back() : stops.front();
    const size_t n = stops.size();
    const size_t i = (size_t)(it - stops.begin());
    // Adding n before subtracting keeps the index from underflowing: n 3, i 0, previous gives (0 +
    // 3 - 1) % 3 = 2.
    return stops[previous ? (i + n - 1) % n : (i + 1) % n];
}

// A control reporting DLGC_HASSETSEL, such as an edit, also gets its whole text selected, as when
// tabbing into it.
void FocusControl(HWND hCtl)
{
    if (!hCtl)
        return;
    const UINT code = (UINT)::SendMessage(hCtl, WM_GETDLGCODE, 0, 0);
    ::SetFocus(hCtl);
    if (code & DLGC_HASSETSEL)
        ::SendMessage(hCtl, EM_SETSEL, 0, -1);
}

// Uses the parent, else the main window, then climbs out of child windows to the top-level window
// that contains it; null when neither exists.
HWND ModalOwner(CWnd* parent)
{
    HWND h = parent ? parent->GetSafeHwnd() : nullptr;
    if (!h) {
        CWnd* main = AfxGetMainWnd();
        h = main ? main->GetSafeHwnd() : nullptr;
    }
    while (h && (StyleOf(h) & WS_CHILD))
        h = ::GetParent(h);
    return h;
}

// m_focus is taken before anything is disabled; root is the end of the owner's owner chain, and
// every top-level window whose owner chain reaches root is disabled along with the owner.
OwnerDisabler::OwnerDisabler(HWND owner) : m_owner(owner), m_focus(::GetFocus())
{
    if (!m_owner)
        return;
    HWND root = m_owner;
    for (HWND up; (up = ::GetWindow(root, GW_OWNER)) != nullptr;)
        root = up;
    // Collected before any is disabled: disabling sends messages that may change the stacking.
    std::vector<HWND> windows{m_owner};
    // GetTopWindow with no parent starts the walk over all top-level windows in Z order.
    for (HWND h = ::GetTopWindow(nullptr); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
        if (h == m_owner)
            continue;
        for (HWND o = h; o; o = ::GetWindow(o, GW_OWNER))
            if (o == root) {
                windows.push_back(h);
                break;
            }
    }
    for (HWND h : windows)
        if (::IsWindow(h) && ::IsWindowEnabled(h)) {
            ::EnableWindow(h, FALSE);
            // Only windows that were enabled here are recorded, so Restore never enables a window
            // that was already disabled.
            m_disabled.push_back(h);
        }
}

// Runs once: later calls, including the destructor's, do nothing. Windows are enabled again in
// reverse order before the modal window is hidden.
void OwnerDisabler::Restore(HWND modal)
{
    if (m_restored)
        return;
    m_restored = true;
    for (auto it = m_disabled.rbegin(); it != m_disabled.rend(); ++it)
        if (::IsWindow(*it))
            ::EnableWindow(*it, TRUE);
    if (!modal || !::IsWindow(modal))
        return;
    const HWND active = ::GetActiveWindow();
    // The modal window counts as having been active if it was the active window or no window was
    // active.
    const bool wasActive = active == modal || !active;
    ::SetWindowPos(modal, nullptr, 0, 0, 0, 0,
                   SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    // Activation moves to the owner only when the modal window had it, so a window the user
    // activated elsewhere keeps it.
    if (wasActive && m_owner && ::IsWindow(m_owner) && ::GetActiveWindow() != m_owner)
        ::SetActiveWindow(m_owner);
    // The window that had the keyboard gets it back (the activation may have given
    // it to the owner itself).
    const HWND focus = ::GetFocus();
    // The saved focus is restored only when the focus is now nowhere, on the modal window or
    // inside it, or on the owner, so a focus the user moved elsewhere stays.
    if (m_focus && ::IsWindow(m_focus) && ::IsWindowVisible(m_focus) && ::IsWindowEnabled(m_focus) &&
        (!focus || focus == modal || ::IsChild(modal, focus) || focus == m_owner))
        ::SetFocus(m_focus);
}

// A null modal means only the windows are enabled again: nothing is hidden and the focus is left
// as it is.
OwnerDisabler::~OwnerDisabler() { Restore(nullptr); }

// Pumps messages until running is cleared or the window is gone; running is a reference, so a
// change made by EndModal during a message is seen on the next test. When AfxPumpMessage returns
// false, a quit message is posted so the enclosing loop stops too, and false is returned.
bool RunModalLoop(const BOOL& running, HWND hwnd)
{
    while (running && ::IsWindow(hwnd)) {
        if (!AfxPumpMessage()) {
            ::PostQuitMessage(0);
            return false;
        }
    }
    return true;
}

// A posted WM_NULL wakes a loop that is waiting for a message, so it tests running again.
void WakeModalLoop(HWND hwnd) { ::PostMessage(hwnd, WM_NULL, 0, 0); }

namespace {

// The owners that the modal windows running now give the input back through, so
// that EndDialog does it at once, as it hides the window at once.
std::unordered_map<HWND, OwnerDisabler*>& RunningModals()
{
    // Allocated once and never deleted, so no destructor runs on it at program exit.
    static auto* running = new std::unordered_map<HWND, OwnerDisabler*>;
    return *running;
}

} // namespace

// Registers the disabler so EndModal can give the input back at once. continueModal may already be
// FALSE if WM_INITDIALOG ended the dialog, and then the window is never shown. With a dialog
// handler installed, its answer ends the dialog unless the dialog ended while the handler ran;
// otherwise the message loop runs and a stopped pump leaves -1.
void RunModal(CWnd* wnd, UINT templateId, BOOL& continueModal, int& modalResult, OwnerDisabler& owner)
{
    const HWND modal = wnd->m_hWnd;
    RunningModals()[modal] = &owner;
    if (continueModal) {
        wnd->ShowWindow(SW_SHOWNORMAL);
        if (AfxHasDialogHandler()) {
            DialogRequest request;
            request.dialog = wnd;
            request.templateId = templateId;
            wnd->GetWindowText(request.caption);
            const int answer = AfxCallDialogHandler(request);
            if (continueModal)
                EndModal(wnd, answer, continueModal, modalResult);
        } else if (!RunModalLoop(continueModal, wnd->m_hWnd)) {
            modalResult = -1;
        }
    }
    // Removed before Restore; by then wnd->m_hWnd may be null if the window was destroyed, and
    // Restore then only enables windows.
    RunningModals().erase(modal);
    owner.Restore(wnd->m_hWnd);
}

// The result is stored even when no modal loop runs. For a running modal window the registered
// disabler enables the owners and hides the window at once; any other window is just hidden.
// Destroying the window is left to DoModal.
void EndModal(CWnd* wnd, int result, BOOL& continueModal, int& modalResult)
{
    modalResult = result;
    if (continueModal) {
        continueModal = FALSE;
        if (wnd->m_hWnd)
            WakeModalLoop(wnd->m_hWnd);
    }
    if (!wnd->m_hWnd)
        return;
    const auto running = RunningModals().find(wnd->m_hWnd);
    if (running != RunningModals().end())
        running->second->Restore(wnd->m_hWnd);
    else
        wnd->ShowWindow(SW_HIDE);
}

HWND NotifyLockout() { return g_lockout; }

// Returns the previous value so the caller can put it back, which lets calls nest.
HWND SetNotifyLockout(HWND hwnd)
{
    HWND old = g_lockout;
    g_lockout = hwnd;
    return old;
}

} // namespace dlg

// ---------------------------------------------------------------- Win32 calls

void AfxGetDialogBaseUnits(HFONT font, int* cxChar, int* cyChar)
{
    // The 52 letters measured below; the count passed to GetTextExtentPoint32 is their length.
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    // Fallback units 4 and 8 when no DC can be made or measuring fails, so MulDiv(x, 4, 4) leaves
    // dialog units as pixels.
    int cx = 4, cy = 8;
    if (HDC dc = ::CreateCompatibleDC(nullptr)) {
        HGDIOBJ old = font ? ::SelectObject(dc, font) : nullptr;
        SIZE size{};
        TEXTMETRIC tm{};
        if (::GetTextExtentPoint32(dc, kLetters, 52, &size) && ::GetTextMetrics(dc, &tm) && tm.tmHeight > 0) {
            // size.cx / 26 is twice the average letter width, and adding 1 before halving rounds:
            // a 312-pixel extent gives (12 + 1) / 2 = 6.
            cx = (size.cx / 26 + 1) / 2;
            cy = tm.tmHeight;
        }
        if (old)
            ::SelectObject(dc, old);
        ::DeleteDC(dc);
    }
    if (cxChar)
        *cxChar = cx;
    if (cyChar)
        *cyChar = cy;
}

// Uses the base units stored at creation when there are any, else measures the font the dialog
// reports through WM_GETFONT. MulDiv rounds, so left 7 with base 6 becomes MulDiv(7, 6, 4) = 11.
BOOL MapDialogRect(HWND hDlg, LPRECT lpRect)
{
    if (!lpRect || !::IsWindow(hDlg))
        return FALSE;
    int bx, by;
    if (DialogState* s = StateOf(hDlg); s && s->baseX > 0) {
        bx = s->baseX;
        by = s->baseY;
    } else {
        AfxGetDialogBaseUnits((HFONT)::SendMessage(hDlg, WM_GETFONT, 0, 0), &bx, &by);
    }
    lpRect->left = ::MulDiv(lpRect->left, bx, 4);
    lpRect->right = ::MulDiv(lpRect->right, bx, 4);
    lpRect->top = ::MulDiv(lpRect->top, by, 8);
    lpRect->bottom = ::MulDiv(lpRect->bottom, by, 8);
    return TRUE;
}

// A dialog attached to a CDialog ends through CDialog::EndDialog; any other window is only hidden
// and nResult is dropped.
BOOL EndDialog(HWND hDlg, INT_PTR nResult)
{
    if (CDialog* d = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(hDlg))) {
        d->EndDialog((int)nResult);
        return TRUE;
    }
    if (!::IsWindow(hDlg))
        return FALSE;
    ::ShowWindow(hDlg, SW_HIDE);
    return TRUE;
}

// Visits every ID from first to last inclusive; a check ID outside that range leaves all of them
// unchecked.
BOOL CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton)
{
    for (int id = nIDFirstButton; id <= nIDLastButton; ++id)
        ::CheckDlgButton(hDlg, id, id == nIDCheckButton ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}

// Handles only messages aimed at this dialog or its descendants: Alt+letter goes to the mnemonics,
// and of the rest only WM_KEYDOWN of Tab, Enter or Esc is taken; a control answering
// DLGC_WANTMESSAGE keeps every key.
BOOL IsDialogMessage(HWND hDlg, LPMSG lpMsg)
{
    if (!lpMsg || !::IsWindow(hDlg) || !IsInside(hDlg, lpMsg->hwnd))
        return FALSE;
    if (lpMsg->message == WM_SYSCHAR)
        return dlg::HandleMnemonic(hDlg, (UINT)lpMsg->wParam) ? TRUE : FALSE;
    if (lpMsg->message != WM_KEYDOWN)
        return FALSE;
    const UINT code = (UINT)::SendMessage(lpMsg->hwnd, WM_GETDLGCODE, lpMsg->wParam, (LPARAM)lpMsg);
    if (code & DLGC_WANTMESSAGE)
        return FALSE;
    switch (lpMsg->wParam) {
    case VK_TAB: {
        if (code & DLGC_WANTTAB)
            return FALSE;
        // The high bit of GetKeyState is set while the key is down.
        const bool back = (::GetKeyState(VK_SHIFT) & 0x8000) != 0;
        if (HWND next = dlg::NextTabItem(hDlg, ::GetFocus(), back))
            dlg::FocusControl(next);
        return TRUE;
    }
    case VK_RETURN: {
        HWND focus = ::GetFocus();
        // Enter on a focused push button clicks that button instead of the default one; a disabled
        // focused button swallows the Enter.
        if (focus && IsInside(hDlg, focus) && focus != hDlg && dlg::IsPushButton(focus)) {
            // To the button's own parent: a page's button notifies its page, not the sheet.
            if (::IsWindowEnabled(focus))
                ::SendMessage(::GetParent(focus), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(focus), BN_CLICKED),
                              (LPARAM)focus);
            return TRUE;
        }
        const DWORD def = (DWORD)::SendMessage(hDlg, DM_GETDEFID, 0, 0);
        // Without a default button, Enter acts as IDOK.
        ClickCommand(hDlg, HIWORD(def) == DC_HASDEFID ? (int)LOWORD(def) : IDOK);
        return TRUE;
    }
    case VK_ESCAPE:
        // Esc acts as a click on IDCANCEL and is refused with a beep if that button is disabled.
        ClickCommand(hDlg, IDCANCEL);
        return TRUE;
    default:
        return FALSE;
    }
}

// ---------------------------------------------------------------- CDialog

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
    ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
END_MESSAGE_MAP()

CDialog::CDialog() = default;

// The template ID doubles as the help ID.
CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_lpszTemplateName(MAKEINTRESOURCE(nIDTemplate)), m_nIDHelp(nIDTemplate), m_pParentWnd(pParentWnd)
{
}

CDialog::CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd)
    : m_lpszTemplateName(lpszTemplateName), m_pParentWnd(pParentWnd)
{
    // Only an integer resource name gives a help ID; a string name leaves it as it was.
    if (lpszTemplateName && IS_INTRESOURCE(lpszTemplateName))
        m_nIDHelp = (UINT)(UINT_PTR)lpszTemplateName;
}

// A window still open when the object dies is destroyed first.
CDialog::~CDialog()
{
    if (m_hWnd)
        DestroyWindow();
}

// Only integer IDs can be looked up; a string name gives null.
const DialogTemplate* CDialog::ResolveTemplate() const
{
    if (!m_lpszTemplateName || !IS_INTRESOURCE(m_lpszTemplateName))
        return nullptr;
    return FindDialogTemplate((UINT)(UINT_PTR)m_lpszTemplateName);
}

// A modal dialog is owned by the top-level ModalOwner and created hidden for RunModal to show; a
// modeless one uses the parent's handle as given and shows itself if its style has WS_VISIBLE.
BOOL CDialog::CreateFromTemplate(const DialogTemplate* tmpl, CWnd* pParentWnd, bool modal)
{
    const HWND parent = modal ? dlg::ModalOwner(pParentWnd) : pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr;
    dlg::CreateOptions options;
    options.show = !modal;
    return dlg::CreateDialogWindow(this, *tmpl, parent, options);
}

// Modeless creation: m_bContinueModal stays FALSE, so EndDialog only hides the window.
BOOL CDialog::Create(LPCTSTR lpszTemplateName, CWnd* pParentWnd)
{
    m_lpszTemplateName = lpszTemplateName;
    if (lpszTemplateName && IS_INTRESOURCE(lpszTemplateName) && !m_nIDHelp)
        m_nIDHelp = (UINT)(UINT_PTR)lpszTemplateName;
    m_pParentWnd = pParentWnd;
    const DialogTemplate* tmpl = ResolveTemplate();
    if (!tmpl) {
        ReportMissingTemplate((UINT)(UINT_PTR)lpszTemplateName);
        return FALSE;
    }
    m_bContinueModal = FALSE;
    return CreateFromTemplate(tmpl, pParentWnd, false);
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) { return Create(MAKEINTRESOURCE(nIDTemplate), pParentWnd); }

BOOL CDialog::CreateIndirect(const DialogTemplate* lpDialogTemplate, CWnd* pParentWnd)
{
    if (!lpDialogTemplate)
        return FALSE;
    m_pParentWnd = pParentWnd;
    m_bContinueModal = FALSE;
    return CreateFromTemplate(lpDialogTemplate, pParentWnd, false);
}

// Only stores the template and the parent; no window is made. A null parent keeps the one given
// before.
BOOL CDialog::InitModalIndirect(const DialogTemplate* lpDialogTemplate, CWnd* pParentWnd)
{
    m_lpDialogTemplate = lpDialogTemplate;
    if (pParentWnd)
        m_pParentWnd = pParentWnd;
    return lpDialogTemplate != nullptr;
}

// The owner's windows are disabled before the dialog exists and enabled again before it is
// destroyed. The result is -1 when the template is missing, creation fails, or the message pump
// stops.
INT_PTR CDialog::DoModal()
{
    const DialogTemplate* tmpl = Template();
    if (!tmpl) {
        ReportMissingTemplate(m_nIDHelp);
        return -1;
    }
    // The disabler's destructor enables the windows again on any early exit.
    dlg::OwnerDisabler owner(dlg::ModalOwner(m_pParentWnd));
    m_nModalResult = -1;
    m_bContinueModal = TRUE;
    if (CreateFromTemplate(tmpl, m_pParentWnd, true))
        dlg::RunModal(this, tmpl->id, m_bContinueModal, m_nModalResult, owner);
    // Does nothing if RunModal already restored.
    owner.Restore(m_hWnd);
    m_bContinueModal = FALSE;
    // Destroyed only after the owners can take the input back.
    if (m_hWnd)
        DestroyWindow();
    return m_nModalResult;
}

void CDialog::EndDialog(int nResult)
{
    dlg::EndModal(this, nResult, m_bContinueModal, m_nModalResult);
}

DWORD CDialog::GetDefID() const { return (DWORD)::SendMessage(m_hWnd, DM_GETDEFID, 0, 0); }

void CDialog::SetDefID(UINT nID) { ::SendMessage(m_hWnd, DM_SETDEFID, nID, 0); }

// lParam TRUE tells WM_NEXTDLGCTL that wParam is the control's handle.
void CDialog::GotoDlgCtrl(CWnd* pWndCtrl)
{
    if (pWndCtrl && pWndCtrl->m_hWnd)
        ::SendMessage(m_hWnd, WM_NEXTDLGCTL, (WPARAM)pWndCtrl->m_hWnd, TRUE);
}

void CDialog::NextDlgCtrl() const { ::SendMessage(m_hWnd, WM_NEXTDLGCTL, 0, 0); }

void CDialog::PrevDlgCtrl() const { ::SendMessage(m_hWnd, WM_NEXTDLGCTL, 1, 0); }

void CDialog::MapDialogRect(LPRECT lpRect) const { ::MapDialogRect(m_hWnd, lpRect); }

void CDialog::CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton)
{
    ::CheckRadioButton(m_hWnd, nIDFirstButton, nIDLastButton, nIDCheckButton);
}

// Returns the lowest checked ID in the range, or 0 when none is checked.
int CDialog::GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton)
{
    for (int id = nIDFirstButton; id <= nIDLastButton; ++id)
        if (::IsDlgButtonChecked(m_hWnd, id))
            return id;
    return 0;
}

// The lockout keeps the notifications that controls send while their values are set from reaching
// handlers; the previous lockout is put back on every exit, so calls nested on other dialogs keep
// theirs.
BOOL CDialog::UpdateData(BOOL bSaveAndValidate)
{
    CDataExchange dx(this, bSaveAndValidate);
    const HWND oldLockout = dlg::SetNotifyLockout(m_hWnd);
    BOOL ok = FALSE;
    // A CUserException makes UpdateData return FALSE; any other exception restores the lockout and
    // propagates.
    try {
        DoDataExchange(&dx);
        ok = TRUE;
    } catch (CUserException* e) {
        // The user has been told; the failing control has the focus.
        e->Delete();
    } catch (...) {
        dlg::SetNotifyLockout(oldLockout);
        throw;
    }
    dlg::SetNotifyLockout(oldLockout);
    return ok;
}

void CDialog::DoDataExchange(CDataExchange*) {}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) { return OnInitDialog(); }

// While the dialog is being created, each combo or list box item with listItems is filled from its
// newline-separated entries: "A\nB" adds "A" then "B", and a trailing newline adds an empty last
// entry.
BOOL CDialog::OnInitDialog()
{
    if (const DialogTemplate* tmpl = dlg::CreatingTemplate(m_hWnd)) {
        for (const DialogItemTemplate& item : tmpl->items) {
            if (!item.listItems)
                continue;
            HWND c = ::GetDlgItem(m_hWnd, item.id);
            const UINT add = !c                            ? 0
                             : dlg::IsClass(c, WC_COMBOBOX) ? CB_ADDSTRING
                             : dlg::IsClass(c, WC_LISTBOX)  ? LB_ADDSTRING
                                                           : 0;
            if (!add)
                continue;
            const char* p = item.listItems;
            for (;;) {
                const char* end = std::strchr(p, '\n');
                const std::string entry = end ? std::string(p, (size_t)(end - p)) : std::string(p);
                ::SendMessage(c, add, 0, (LPARAM)entry.c_str());
                if (!end)
                    break;
                p = end + 1;
            }
        }
    }
    // Failing to put the data into the controls ends the dialog with -1.
    if (!UpdateData(FALSE)) {
        EndDialog(-1);
        return FALSE;
    }
    return TRUE;
}

void CDialog::OnOK()
{
    // A validation failure keeps the dialog open.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

// Only keyboard messages go through dialog key handling.
BOOL CDialog::PreTranslateMessage(MSG* pMsg)
{
    if (m_hWnd && pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST)
        return ::IsDialogMessage(m_hWnd, pMsg);
    return FALSE;
}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // A non-null lParam means the command came from a control; menu and accelerator commands still
    // pass. Returning TRUE marks the notification as handled.
    if (lParam && m_hWnd && dlg::NotifyLockout() == m_hWnd)
        return TRUE;
    return CWnd::OnCommand(wParam, lParam);
}

BOOL CDialog::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // Every notification is swallowed with result 0 while the lockout is on.
    if (m_hWnd && dlg::NotifyLockout() == m_hWnd) {
        if (pResult)
            *pResult = 0;
        return TRUE;
    }
    return CWnd::OnNotify(wParam, lParam, pResult);
}
