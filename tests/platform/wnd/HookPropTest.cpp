// The thread's window-procedure hooks, window properties and the global atom table.
#include "WndTestSupport.h"

#include "platform/wnd/WndHooks.h"
#include "platform/wnd/WndProps.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Each hook call appends (hook number, message) in call order, so a test can compare the whole
// sequence; tests clear it before each message they check.
std::vector<std::pair<int, UINT>> g_calls; // hook number, message
HHOOK g_first = nullptr;
HHOOK g_second = nullptr;

// First only logs and passes the message on; being installed earlier, it runs after Second.
LRESULT First(int code, WPARAM wParam, LPARAM lParam)
{
    g_calls.emplace_back(1, reinterpret_cast<CWPSTRUCT*>(lParam)->message);
    return ::CallNextHookEx(g_first, code, wParam, lParam);
}

LRESULT Second(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* cwp = reinterpret_cast<CWPSTRUCT*>(lParam);
    g_calls.emplace_back(2, cwp->message);
    // Second removes itself while running on WM_USER + 2, yet the chain still reaches First for
    // that message; from WM_USER + 3 on, only First is logged.
    if (cwp->message == WM_USER + 2)
        ::UnhookWindowsHookEx(g_second); // removing itself while it runs
    return ::CallNextHookEx(g_second, code, wParam, lParam);
}

TEST(WindowHooks, EverySentMessagePassesTheNewestHookFirstThenTheChain)
{
    CallLog log;
    RecordingWnd wnd(log, "w");
    ASSERT_TRUE(wnd.CreatePopup(0, 0, 50, 50));
    // Any hook type other than WH_CALLWNDPROC is refused with a null handle.
    EXPECT_EQ(::SetWindowsHookEx(WH_CALLWNDPROC + 1, &First, nullptr, 0), nullptr) << "only WH_CALLWNDPROC";
    g_first = ::SetWindowsHookEx(WH_CALLWNDPROC, &First, nullptr, ::GetCurrentThreadId());
    // The newest hook runs first, so Second's entry precedes First's for each message.
    g_second = ::SetWindowsHookEx(WH_CALLWNDPROC, &Second, nullptr, ::GetCurrentThreadId());
    ASSERT_NE(g_first, nullptr);
    g_calls.clear();
    wnd.SendMessage(WM_USER + 1, 0, 0);
    EXPECT_EQ(g_calls, (std::vector<std::pair<int, UINT>>{{2, WM_USER + 1}, {1, WM_USER + 1}}));
    g_calls.clear();
    wnd.SendMessage(WM_USER + 2, 0, 0);
    wnd.SendMessage(WM_USER + 3, 0, 0);
    EXPECT_EQ(g_calls, (std::vector<std::pair<int, UINT>>{{2, WM_USER + 2}, {1, WM_USER + 2}, {1, WM_USER + 3}}));
    EXPECT_TRUE(::UnhookWindowsHookEx(g_first));
    // A second unhook of the same handle fails.
    EXPECT_FALSE(::UnhookWindowsHookEx(g_first)) << "already removed";
    g_calls.clear();
    wnd.SendMessage(WM_USER + 4, 0, 0);
    // With both hooks gone, sending logs nothing.
    EXPECT_TRUE(g_calls.empty());
    wnd.DestroyWindow();
}

TEST(WindowProperties, AreKeptByNameUntilRemovedOrTheWindowGoes)
{
    CallLog log;
    RecordingWnd wnd(log, "w");
    ASSERT_TRUE(wnd.CreatePopup(0, 0, 50, 50));
    const HWND h = wnd.GetSafeHwnd();
    int value = 0;
    EXPECT_TRUE(::SetProp(h, "OldMenuProc", &value));
    EXPECT_EQ(::GetProp(h, "oldmenuproc"), &value) << "names ignore case";
    EXPECT_EQ(::RemoveProp(h, "OldMenuProc"), &value);
    EXPECT_EQ(::GetProp(h, "OldMenuProc"), nullptr);
    EXPECT_TRUE(::SetProp(h, "Kept", &value));
    wnd.DestroyWindow();
    // Destroying the window drops its remaining properties; h then names no window, so SetProp
    // fails.
    EXPECT_EQ(::GetProp(h, "Kept"), nullptr);
    EXPECT_FALSE(::SetProp(h, "Kept", &value)) << "no window";
}

TEST(GlobalAtoms, CountAddsAndDeletes)
{
    // Atoms ignore case and count additions: this one is added twice, so the first delete returns
    // 0 and keeps it, the second removes it, and a third returns the atom itself.
    const ATOM a = ::GlobalAddAtom("OldMenuProc");
    ASSERT_NE(a, 0);
    EXPECT_EQ(::GlobalAddAtom("OLDMENUPROC"), a);
    EXPECT_EQ(::GlobalFindAtom("oldMenuProc"), a);
    char name[32];
    // The length excludes the terminator, and the name keeps the case of the first addition.
    EXPECT_EQ(::GlobalGetAtomName(a, name, sizeof(name)), 11u);
    EXPECT_STREQ(name, "OldMenuProc");
    EXPECT_EQ(::GlobalDeleteAtom(a), 0);
    EXPECT_EQ(::GlobalFindAtom("OldMenuProc"), a) << "added twice";
    EXPECT_EQ(::GlobalDeleteAtom(a), 0);
    EXPECT_EQ(::GlobalFindAtom("OldMenuProc"), 0);
    EXPECT_EQ(::GlobalDeleteAtom(a), a) << "gone";
}

} // namespace
