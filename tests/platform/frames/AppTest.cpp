// The application object: its profile members, cursors and icons, and AfxWinMain
// running the loop until the main window closes.
#include "FrameTestSupport.h"

#include "platform/base/MessageBox.h"
#include "platform/frames/CWinApp.h"
#include "platform/frames/FrameIds.h"
#include "platform/frames/RecentFileLabels.h"
#include "platform/wnd/CMenu.h"

#include <QDir>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// SetRegistryKey and the constructor's name are read back, then each profile type is written and
// read back: a string, a negative int and a binary blob.
TEST(App, ProfileMembersReadBackWhatTheyWrote)
{
    CWinApp app("WndTestApp");
    app.SetRegistryKey("Kv Test Key");
    EXPECT_STREQ(app.m_pszRegistryKey, "Kv Test Key");
    EXPECT_STREQ(app.m_pszProfileName, "WndTestApp");
    EXPECT_TRUE(app.WriteProfileString("Settings", "Name", "value"));
    EXPECT_TRUE(app.WriteProfileInt("Settings", "X", -42));
    const BYTE data[] = {0, 1, 2, 255};
    // WriteProfileBinary takes a non-const pointer, which is why the const_cast is there. The blob
    // holds 0 and 255, so both ends of the byte range must survive the round trip.
    EXPECT_TRUE(app.WriteProfileBinary("Settings", "Blob", const_cast<BYTE*>(data), sizeof(data)));
    EXPECT_EQ(app.GetProfileString("Settings", "Name"), "value");
    // GetProfileInt returns UINT, so the cast back to int is what makes the stored -42 compare
    // equal.
    EXPECT_EQ((int)app.GetProfileInt("Settings", "X", 0), -42);
    // For an entry that was never written, the default passed in (7) comes back, compared as
    // unsigned.
    EXPECT_EQ(app.GetProfileInt("Settings", "Missing", 7), 7u);
    LPBYTE read = nullptr;
    UINT size = 0;
    ASSERT_TRUE(app.GetProfileBinary("Settings", "Blob", &read, &size));
    // The buffer GetProfileBinary hands back belongs to the caller. unique_ptr<BYTE[]> frees it
    // with delete[] even if a later assertion fails.
    std::unique_ptr<BYTE[]> owned(read);
    ASSERT_EQ(size, sizeof(data));
    EXPECT_EQ(0, std::memcmp(read, data, sizeof(data)));
    // A name with no stored blob makes GetProfileBinary fail rather than return an empty buffer.
    EXPECT_FALSE(app.GetProfileBinary("Settings", "NoBlob", &read, &size));
}

// Entries of the same name in other folders show as many folders as tell
// them apart; a name of its own shows alone, as the class library shows it.
TEST(App, RecentFileEntriesOfTheSameNameShowTheFoldersThatTellThemApart)
{
    // The third case builds a path under the home folder, which must show with a leading ~ in
    // place of that folder.
    const std::string home = QDir::homePath().toStdString();
    // Each case pairs the input paths with the labels expected in the same order. Case two needs
    // the full path for the two 2024 entries, because they differ only at the top folder (/a or
    // /b). The 2025 entry differs one folder up, so it shows just that folder. In the last case
    // the & is doubled for the menu, and a backslash path shows only its file name.
    struct {
        std::vector<CString> paths;
        std::vector<CString> labels;
    } cases[] = {
        {{"/maps/north/Sample.kwz", "/maps/south/Sample.kwz", "/data/Walk.kwz"},
         {"\xE2\x80\xA6/north/Sample.kwz", "\xE2\x80\xA6/south/Sample.kwz", "Walk.kwz"}},
        {{"/a/field/2024/Sample.kwz", "/b/field/2024/Sample.kwz", "/b/field/2025/Sample.kwz"},
         {"/a/field/2024/Sample.kwz", "/b/field/2024/Sample.kwz", "\xE2\x80\xA6/2025/Sample.kwz"}},
        {{CString((home + "/maps/Sample.kwz").c_str()), "/srv/maps/Sample.kwz", "Sample.kwz"},
         {"~/maps/Sample.kwz", "/srv/maps/Sample.kwz", "Sample.kwz"}},
        {{"C:\\Maps\\Hill & Dale.kwz", "/maps/Dale.kwz"}, {"Hill && Dale.kwz", "Dale.kwz"}},
    };
    // Streaming the first path into the failure message tells which case failed.
    for (const auto& c : cases)
        EXPECT_EQ(RecentFileLabels(c.paths), c.labels) << c.paths[0].GetString();

    // The File menu's entries, as the menu shows them.
    CWinApp app("WndTestApp");
    app.SetRegistryKey("Kv Test Key");
    // The list is allowed four entries, and the test adds three.
    app.LoadStdProfileSettings(4);
    // The files are added in the order east, south, north. The latest added is listed first, so
    // north becomes &1 and east &3.
    for (const char* folder : {"/maps/east", "/maps/south", "/maps/north"})
        app.AddToRecentFileList(CString(folder) + "/Sample.kwz");
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    // The single ID_FILE_MRU_FILE1 item marks where the update puts the list. It is then expanded
    // to one item per entry, with ids counting up from it.
    menu.AppendMenu(MF_STRING, ID_FILE_MRU_FILE1, "Recent File");
    menu.AppendMenu(MF_STRING, ID_APP_EXIT, "E&xit");
    // The CCmdUI is filled in as the menu update would fill it: position 0 of this menu, with
    // m_nIndexMax as the item count.
    CCmdUI ui;
    ui.m_pMenu = &menu;
    ui.m_nID = ID_FILE_MRU_FILE1;
    ui.m_nIndex = 0;
    ui.m_nIndexMax = menu.GetMenuItemCount();
    app.OnUpdateRecentFileMenu(&ui);
    std::vector<std::string> shown;
    // Reads the three entries back by command id, from ID_FILE_MRU_FILE1 up to ID_FILE_MRU_FILE1 +
    // 2.
    for (UINT id = ID_FILE_MRU_FILE1; id < ID_FILE_MRU_FILE1 + 3; ++id) {
        CString text;
        menu.GetMenuString(id, text, MF_BYCOMMAND);
        shown.push_back(text.GetString());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"&1 \xE2\x80\xA6/north/Sample.kwz", "&2 \xE2\x80\xA6/south/Sample.kwz",
                                               "&3 \xE2\x80\xA6/east/Sample.kwz"}));
    // Empties all four stored entries under the shared key, so that a later run does not start
    // with this run's recent files.
    for (int i = 1; i <= 4; ++i) {
        CString key;
        key.Format("File%d", i);
        app.WriteProfileString("Recent File List", key, "");
    }
}

TEST(App, CursorsAndIcons)
{
    CWinApp app;
    EXPECT_NE(app.LoadStandardCursor(IDC_ARROW), nullptr);
    // Repeated loads of the same standard cursor give the same handle.
    EXPECT_EQ(app.LoadStandardCursor(IDC_ARROW), app.LoadStandardCursor(IDC_ARROW));
    // LoadCursor returns null until a cursor resource is registered under that id.
    EXPECT_EQ(app.LoadCursor(29068), nullptr); // no such resource
    // One pixel value for each cell of the 2 by 2 cursor registered below.
    const DWORD pixels[4] = {0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000};
    AfxRegisterCursorResource(29068, 2, 2, pixels, 1, 1);
    EXPECT_NE(app.LoadCursor(29068), nullptr);
    EXPECT_NE(app.LoadStandardIcon(IDI_APPLICATION), nullptr);

    // The class cursor is what a mouse move over the window shows.
    CWnd w;
    // The window class starts with the arrow as its cursor.
    ASSERT_TRUE(w.CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW)), "W",
                           WS_POPUP | WS_VISIBLE, 0, 0, 40, 40, nullptr, nullptr));
    HCURSOR cross = app.LoadStandardCursor(IDC_CROSS);
    // SetClassLongPtr returns the class's previous cursor. That value is restored below so other
    // windows of the same class keep the arrow.
    const UINT_PTR previous = SetClassLongPtr(w.GetSafeHwnd(), GCLP_HCURSOR, (LONG_PTR)cross);
    // The mouse move is what makes the window show its class cursor, so GetCursor can then be
    // compared with the cross.
    AfxTestMouse(w.GetSafeHwnd(), WM_MOUSEMOVE, 5, 5);
    EXPECT_EQ(GetCursor(), cross);
    SetClassLongPtr(w.GetSafeHwnd(), GCLP_HCURSOR, (LONG_PTR)previous);
    w.DestroyWindow();
}

// IdleFrame counts the WM_IDLEUPDATECMDUI messages it receives. Because PostNcDestroy deletes the
// object, destroying the window frees it and nothing else may delete it.
class IdleFrame : public CWnd {
public:
    int idleUpdates = 0;

protected:
    afx_msg LRESULT OnIdleUpdate(WPARAM, LPARAM)
    {
        ++idleUpdates;
        return 0;
    }
    void PostNcDestroy() override { delete this; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(IdleFrame, CWnd)
    ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdate)
END_MESSAGE_MAP()

class RunningApp : public CWinApp {
public:
    // idleCalls counts every OnIdle call. frameIdleUpdates is a copy of the frame's count, taken
    // before the frame can be deleted.
    int idleCalls = 0;
    int frameIdleUpdates = 0;
    IdleFrame* frame = nullptr;

    // The main window is created here and made m_pMainWnd, the window whose closing ends the loop.
    BOOL InitInstance() override
    {
        frame = new IdleFrame;
        if (!frame->CreateEx(0, AfxRegisterWndClass(0), "Main", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr))
            return FALSE;
        m_pMainWnd = frame;
        return TRUE;
    }
    // The count is copied after the base OnIdle has run, because the test expects that first idle
    // pass to have sent the frame exactly one idle update. The m_pMainWnd check stops frame from
    // being read or closed again once the window is gone, since the frame object is deleted with
    // it.
    BOOL OnIdle(LONG lCount) override
    {
        ++idleCalls;
        const BOOL more = CWinApp::OnIdle(lCount);
        if (lCount == 0 && m_pMainWnd) {
            frameIdleUpdates = frame->idleUpdates;
            m_pMainWnd->PostMessage(WM_CLOSE); // closing the main window ends the loop
        }
        return more;
    }
    // Adding 40 shows that the loop's result passed through ExitInstance: the quit code 0 comes
    // back as 40.
    int ExitInstance() override { return CWinApp::ExitInstance() + 40; }
};

// GiveUp is the watchdog's timer callback. If the loop never ends by itself, it posts a quit with
// code 99, so the result can no longer be 40 and the test fails instead of hanging.
void GiveUp(HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(99); }

TEST(App, WinMainRunsTheLoopUntilTheMainWindowCloses)
{
    RunningApp app;
    // A thread timer with no window and a 5000 ms delay, killed as soon as AfxWinMain returns.
    const UINT_PTR watchdog = SetTimer(nullptr, 0, 5000, GiveUp);
    // argv[0] is a full path, of which m_pszExeName keeps only the last part. The arguments are
    // joined by spaces into m_lpCmdLine, and the one containing a space is put in quotes.
    char arg0[] = "/opt/bin/kolvo", arg1[] = "one", arg2[] = "two words";
    char* argv[] = {arg0, arg1, arg2, nullptr};
    const int result = AfxWinMain(3, argv);
    KillTimer(nullptr, watchdog);
    AfxSetAppTitle("Map Editor");
    EXPECT_EQ(result, 40); // WM_QUIT's 0 through ExitInstance
    EXPECT_GE(app.idleCalls, 1);
    EXPECT_EQ(app.frameIdleUpdates, 1);
    // m_pMainWnd is cleared once the main window has been destroyed.
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    EXPECT_STREQ(app.m_pszExeName, "kolvo");
    EXPECT_STREQ(app.m_lpCmdLine, "one \"two words\"");
    // The loop consumed the WM_QUIT, so none is left pending.
    EXPECT_FALSE(AfxIsQuitPending());
}

} // namespace
