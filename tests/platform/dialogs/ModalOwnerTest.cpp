// A modal dialog owns the input: while it runs, the rest of the program (its
// owner, the windows that own that one, and every window they own) is disabled,
// so the owner's menu bar opens nothing and its accelerators run nothing; when it
// ends, the owner is enabled while the dialog still shows and gets the activation
// and the keyboard back. A disabled owner that the window system activates hands
// the activation on to the dialog it waits on.
#include "DialogTestSupport.h"

#include "platform/wnd/Accelerators.h"
#include "platform/wnd/CMenu.h"
#include "platform/wnd/MenuBarTestProbe.h"

#include <functional>
#include <vector>

namespace {

enum : UINT { kOpen = 901, kRefresh = 902 };

// A top-level window that notes the commands it gets; owned by `owner` when one is given.
class CommandWindow : public CWnd {
public:
    CommandWindow(const char* title, HWND owner, int x)
    {
        CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), title,
                 (owner ? WS_POPUP | WS_CAPTION : WS_OVERLAPPEDWINDOW) | WS_VISIBLE, x, 40, 240, 180, owner, nullptr);
    }
    ~CommandWindow() override
    {
        if (m_hWnd)
            DestroyWindow();
    }

    std::vector<UINT> commands;
    std::function<void()> onEnabled; // runs when the window is enabled again

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        commands.push_back(LOWORD(wParam));
        return TRUE;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_ENABLE && wParam && onEnabled)
            onEnabled();
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class ModalOwner : public ::testing::Test {
protected:
    void TearDown() override
    {
        AfxTestCloseMenus();
        AfxTestProcessEvents();
    }
    // Whether a popup menu is open; closes it.
    static bool MenuOpen()
    {
        AfxTestProcessEvents();
        const bool open = AfxTestMenuKey(VK_ESCAPE);
        AfxTestCloseMenus();
        return open;
    }

    CommandWindow main{"Main", nullptr, 10};
};

TEST_F(ModalOwner, TheProgramButTheDialogIsDisabledWhileItRuns)
{
    CommandWindow tool("Tool", main.m_hWnd, 300);
    CommandWindow toolOfTool("Tool of tool", tool.m_hWnd, 560);
    CommandWindow stranger("Stranger", nullptr, 800);
    CommandWindow disabledBefore("Disabled before", main.m_hWnd, 900);
    disabledBefore.EnableWindow(FALSE);
    CWnd control;
    ASSERT_TRUE(control.Create("BUTTON", "QBE", WS_CHILD | WS_VISIBLE, CRect(5, 5, 60, 25), &tool, 100));

    // Owned by the main window, and by a control of a tool window (a bar that floats).
    for (CWnd* parent : {static_cast<CWnd*>(&main), &control}) {
        DialogAnswerer answers;
        TestDialog dlg(IDD_TEST_EDIT, parent);
        bool asked = false;
        answers.Then([&](CWnd&) {
            asked = true;
            EXPECT_FALSE(main.IsWindowEnabled());
            EXPECT_FALSE(tool.IsWindowEnabled());
            EXPECT_FALSE(toolOfTool.IsWindowEnabled());
            EXPECT_TRUE(stranger.IsWindowEnabled());
            EXPECT_TRUE(dlg.IsWindowEnabled());
            // A second click on the control that opened the dialog reaches nothing.
            AfxTestMouse(control.m_hWnd, WM_LBUTTONDOWN, 10, 10, MK_LBUTTON);
            AfxTestMouse(control.m_hWnd, WM_LBUTTONUP, 10, 10, 0);
            AfxTestProcessEvents();
            EXPECT_TRUE(tool.commands.empty());
            return IDOK;
        });
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_TRUE(asked);
        EXPECT_TRUE(main.IsWindowEnabled());
        EXPECT_TRUE(tool.IsWindowEnabled());
        EXPECT_TRUE(toolOfTool.IsWindowEnabled());
        EXPECT_FALSE(disabledBefore.IsWindowEnabled());
    }
    // Enabled again, the control works.
    AfxTestMouse(control.m_hWnd, WM_LBUTTONDOWN, 10, 10, MK_LBUTTON);
    AfxTestMouse(control.m_hWnd, WM_LBUTTONUP, 10, 10, 0);
    AfxTestProcessEvents();
    EXPECT_EQ(tool.commands, (std::vector<UINT>{100}));
}

TEST_F(ModalOwner, TheOwnersMenuBarOpensNothingWhileADialogRuns)
{
    HMENU bar = ::CreateMenu();
    HMENU file = ::CreatePopupMenu();
    ::AppendMenu(file, MF_STRING, kOpen, "&Open");
    ::AppendMenu(bar, MF_POPUP, (UINT_PTR)file, "&File");
    ASSERT_TRUE(::SetMenu(main.m_hWnd, bar));
    AfxTestProcessEvents();

    DialogAnswerer answers;
    TestDialog dlg(IDD_TEST_EDIT, &main);
    answers.Then([&](CWnd&) {
        EXPECT_TRUE(AfxTestClickMenuBarItem(main.m_hWnd, 0));
        EXPECT_FALSE(MenuOpen()) << "a click on the bar";
        main.SendMessage(WM_SYSCOMMAND, SC_KEYMENU, 'f');
        EXPECT_FALSE(MenuOpen()) << "Alt+F";
        return IDOK;
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(main.commands.empty());

    EXPECT_TRUE(AfxTestClickMenuBarItem(main.m_hWnd, 0));
    EXPECT_TRUE(MenuOpen()) << "the bar after the dialog";
}

TEST_F(ModalOwner, TheAcceleratorsOfADisabledOwnerRunNothingAndLeaveTheKey)
{
    static const ACCEL entries[] = {{FVIRTKEY, VK_F5, kRefresh}};
    static const ResourceAccelerators table{0, entries};
    const HACCEL accelerators = reinterpret_cast<HACCEL>(const_cast<ResourceAccelerators*>(&table));

    DialogAnswerer answers;
    TestDialog dlg(IDD_TEST_EDIT, &main);
    answers.Then([&](CWnd&) {
        MSG key{::GetDlgItem(dlg.m_hWnd, IDC_VALUE), WM_KEYDOWN, VK_F5, 0, 0, POINT{0, 0}};
        EXPECT_EQ(::TranslateAccelerator(main.m_hWnd, accelerators, &key), 0);
        return IDOK;
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(main.commands.empty());

    MSG key{main.m_hWnd, WM_KEYDOWN, VK_F5, 0, 0, POINT{0, 0}};
    EXPECT_EQ(::TranslateAccelerator(main.m_hWnd, accelerators, &key), 1);
    EXPECT_EQ(main.commands, (std::vector<UINT>{kRefresh}));
}

TEST_F(ModalOwner, TheOwnerIsEnabledBeforeTheDialogHidesAndTakesTheActivationBack)
{
    main.SetActiveWindow();
    AfxTestProcessEvents();

    DialogAnswerer answers;
    TestDialog dlg(IDD_TEST_EDIT, &main);
    int enabledWhileShown = -1;
    main.onEnabled = [&] { enabledWhileShown = dlg.m_hWnd && dlg.IsWindowVisible() ? 1 : 0; };
    answers.Then([&](CWnd&) {
        EXPECT_EQ(::GetActiveWindow(), dlg.m_hWnd);
        return IDOK;
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    AfxTestProcessEvents();
    EXPECT_EQ(enabledWhileShown, 1);
    EXPECT_EQ(::GetActiveWindow(), main.m_hWnd);
}

TEST_F(ModalOwner, ADisabledOwnerTheWindowSystemActivatesHandsTheActivationToItsDialog)
{
    // A dialog opened from a dialog: once the inner one has gone, a window manager
    // that falls back on the main window must not take the keyboard from the outer
    // one, whose Escape then closes it.
    DialogAnswerer answers;
    TestDialog outer(IDD_TEST_EDIT, &main);
    answers.Then([&](CWnd&) {
        TestDialog inner(IDD_TEST_EXCHANGE, &outer);
        EXPECT_EQ(inner.DoModal(), IDCANCEL);
        AfxTestProcessEvents();
        EXPECT_EQ(::GetActiveWindow(), outer.m_hWnd);
        EXPECT_TRUE(AfxTestSystemActivate(main.m_hWnd));
        EXPECT_EQ(::GetActiveWindow(), outer.m_hWnd);
        EXPECT_TRUE(AfxTestSystemKeyStroke(VK_ESCAPE));
        AfxTestProcessEvents();
        return IDOK; // not taken when Escape ended the dialog
    });
    answers.Then([](CWnd& w) { return DialogAnswerer::Press(w, IDCANCEL); });
    EXPECT_EQ(outer.DoModal(), IDCANCEL);
}

} // namespace
