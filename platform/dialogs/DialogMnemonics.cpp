// Alt+letter in dialogs (DialogInternal.h): captions name their key with '&'.
#include "platform/dialogs/DialogInternal.h"

#include "platform/controls/CommCtrl.h"
#include "platform/wnd/CWnd.h"

#include <cctype>
#include <string>

namespace {

// The letter a caption underlines: the character after a single '&' ("&&" is a
// plain ampersand); 0 without one.
int UnderlinedLetter(const std::string& caption)
{
    for (size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&')
            continue;
        if (caption[i + 1] == '&') {
            ++i;
            continue;
        }
        return std::tolower((unsigned char)caption[i + 1]);
    }
    return 0;
}

bool Usable(HWND h)
{
    const LONG style = ::GetWindowLong(h, GWL_STYLE);
    return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

// Depth first through the controls, entering the containers the tab order enters.
HWND FindMnemonic(HWND parent, int letter)
{
    for (HWND c = ::GetWindow(parent, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        if (!Usable(c))
            continue;
        if (::GetWindowLong(c, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) {
            if (HWND found = FindMnemonic(c, letter))
                return found;
            continue;
        }
        char text[256] = {};
        ::GetWindowText(c, text, (int)sizeof text);
        if (UnderlinedLetter(text) == letter)
            return c;
    }
    return nullptr;
}

} // namespace

namespace dlg {

bool HandleMnemonic(HWND hDlg, UINT ch)
{
    if (ch <= ' ' || ch >= 0x7f)
        return false;
    const HWND control = FindMnemonic(hDlg, std::tolower((int)ch));
    if (!control)
        return false;
    if (IsClass(control, WC_BUTTON)) {
        const DWORD type = (DWORD)::GetWindowLong(control, GWL_STYLE) & BS_TYPEMASK;
        if (type == BS_GROUPBOX) {
            FocusControl(NextTabItem(hDlg, control, false));
            return true;
        }
        // A check box or radio button takes the focus as it is pressed; a push button only acts.
        if (!IsPushButton(control))
            ::SetFocus(control);
        ::SendMessage(control, BM_CLICK, 0, 0);
        return true;
    }
    if (IsClass(control, WC_STATIC)) {
        // A label names the control that follows it in the tab order.
        HWND next = nullptr;
        for (HWND c = ::GetWindow(control, GW_HWNDNEXT); c && !next; c = ::GetWindow(c, GW_HWNDNEXT))
            if (Usable(c) && (::GetWindowLong(c, GWL_STYLE) & WS_TABSTOP))
                next = c;
        FocusControl(next ? next : NextTabItem(hDlg, control, false));
        return true;
    }
    FocusControl(control);
    return true;
}

} // namespace dlg
