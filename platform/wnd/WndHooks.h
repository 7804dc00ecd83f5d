// Thread hooks on the window procedure: a hook sees every message sent to a window
// of the thread (SendMessage) before the window's procedure does. The newest hook
// is called first and passes the call on with CallNextHookEx.
#pragma once

#include "platform/wnd/Messages.h"

struct HHOOK__;
typedef HHOOK__* HHOOK;
typedef LRESULT (*HOOKPROC)(int code, WPARAM wParam, LPARAM lParam);

#define WH_CALLWNDPROC 4
#define HC_ACTION 0

// The lParam of a WH_CALLWNDPROC hook; wParam is non-zero for a message sent by
// the current thread (always, here).
struct CWPSTRUCT {
    LPARAM lParam;
    WPARAM wParam;
    UINT message;
    HWND hwnd;
};
typedef CWPSTRUCT* PCWPSTRUCT;
typedef CWPSTRUCT* LPCWPSTRUCT;

// Only WH_CALLWNDPROC hooks of the current thread exist; null (last error set)
// for any other kind or a missing procedure.
HHOOK SetWindowsHookEx(int idHook, HOOKPROC lpfn, HINSTANCE hmod, DWORD dwThreadId);
BOOL UnhookWindowsHookEx(HHOOK hhk);
LRESULT CallNextHookEx(HHOOK hhk, int nCode, WPARAM wParam, LPARAM lParam);
DWORD GetCurrentThreadId();

namespace wnd {
// Runs the hook chain for a message about to be sent to `hwnd`.
void CallWindowProcHooks(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
} // namespace wnd
