// Idle command updates follow every command: a command whose handler runs a
// nested loop (as a modal dialog does) and changes the state after it still
// gets an idle update, with no further input.
#include "FrameTestSupport.h"

#include "platform/base/MessageBox.h"
#include "platform/frames/CWinApp.h"

#include <gtest/gtest.h>

namespace {

constexpr UINT kMakeLayer = 300;
constexpr UINT_PTR kDialogTimer = 7;
bool g_watchdogFired = false;
bool g_updateSawLayer = false; // an idle update ran after the layer was made

class LayerFrame : public CWnd {
public:
    bool layerMade = false; // the state a toolbar button follows

protected:
    afx_msg void OnMakeLayer()
    {
        // The dialog's own loop: it waits (idle time comes meanwhile) until it closes.
        SetTimer(kDialogTimer, 30, nullptr);
        MSG msg;
        while (::GetMessage(&msg, nullptr, 0, 0)) {
            if (msg.message == WM_TIMER && msg.wParam == kDialogTimer)
                break;
            ::DispatchMessage(&msg);
        }
        KillTimer(kDialogTimer);
        layerMade = true;
    }
    afx_msg LRESULT OnIdleUpdate(WPARAM, LPARAM)
    {
        if (layerMade && !g_updateSawLayer && !g_watchdogFired) {
            g_updateSawLayer = true;
            PostMessage(WM_CLOSE);
        }
        return 0;
    }
    void PostNcDestroy() override { delete this; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(LayerFrame, CWnd)
    ON_COMMAND(kMakeLayer, OnMakeLayer)
    ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdate)
END_MESSAGE_MAP()

class LayerApp : public CWinApp {
public:
    LayerFrame* frame = nullptr;
    bool commandSent = false;

    BOOL InitInstance() override
    {
        frame = new LayerFrame;
        if (!frame->CreateEx(0, AfxRegisterWndClass(0), "Main", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr))
            return FALSE;
        m_pMainWnd = frame;
        return TRUE;
    }
    BOOL OnIdle(LONG lCount) override
    {
        const BOOL more = CWinApp::OnIdle(lCount);
        if (!commandSent && m_pMainWnd) {
            commandSent = true;
            m_pMainWnd->PostMessage(WM_COMMAND, kMakeLayer); // the user chooses New Layer
        }
        return more;
    }
};

void GiveUp(HWND, UINT, UINT_PTR, DWORD)
{
    g_watchdogFired = true;
    if (CWnd* main = AfxGetMainWnd())
        main->PostMessage(WM_CLOSE);
    else
        PostQuitMessage(0);
}

TEST(IdleUpdate, FollowsACommandThatRanANestedLoop)
{
    g_watchdogFired = false;
    g_updateSawLayer = false;
    LayerApp app;
    const UINT_PTR watchdog = SetTimer(nullptr, 0, 3000, GiveUp);
    char arg0[] = "/opt/bin/kolvo";
    char* argv[] = {arg0, nullptr};
    AfxWinMain(1, argv);
    KillTimer(nullptr, watchdog);
    AfxSetAppTitle("Map Editor");
    EXPECT_TRUE(app.commandSent);
    EXPECT_TRUE(g_updateSawLayer) << "no idle update after the command changed the state";
    EXPECT_FALSE(g_watchdogFired);
}

} // namespace
