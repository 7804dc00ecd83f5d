// Documents, views and templates in an MDI frame: opening documents, activation,
// the routing order of commands, the save question when a document closes, and
// saving that never loses the file it replaces.
#include "FrameTestSupport.h"

#include "platform/dialogs/CDialog.h"
#include "platform/frames/CDocManager.h"
#include "platform/frames/CDocTemplate.h"
#include "platform/frames/CDocument.h"
#include "platform/frames/CMDIChildWnd.h"
#include "platform/frames/CMDIFrameWnd.h"
#include "platform/wnd/CMenu.h"
#include "platform/frames/CStatusBar.h"
#include "platform/frames/CToolBar.h"
#include "platform/frames/CView.h"
#include "platform/testing/DialogAnswerer.h"
#include "platform/testing/ModalRecorder.h"

#include <gtest/gtest.h>

#include "platform/testing/WidgetProbe.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr UINT kMainId = 9100;
// LoadTestMenu builds menus only for kMainId and kDocId. Any other id gets null, as if it had no
// resource.
constexpr UINT kDocId = 9101;
// Commands handled by: all five; all but the view; ...; the application alone.
constexpr UINT kFirstCmd = 40001;
// A command of the document and one of the view that run a modal dialog: what the
// user does meanwhile is g_whileModal.
constexpr UINT kDocModalCmd = 40011;
// The modal commands are sent to the main frame and reach the active document or view through
// command routing.
constexpr UINT kViewModalCmd = 40012;
// Each test that sends a modal command sets g_whileModal first and resets it to null at the end.
// This keeps a later test from calling a lambda whose captured locals are gone.
std::function<void()> g_whileModal;
// The destructors of TestDoc and TestView increment these counters, so a test can tell exactly
// when the objects are freed.
int g_docsDeleted = 0;
int g_viewsDeleted = 0;

// A view without a document logs "-" in place of a title.
std::string Name(const CDocument* doc) { return doc ? std::string(doc->GetTitle().GetString()) : "-"; }

class TestApp : public CWinApp {
protected:
    afx_msg void OnCmd(UINT id) { g_log.push_back("app " + std::to_string(id)); }
    DECLARE_MESSAGE_MAP()
};
// The application's range, kFirstCmd to kFirstCmd + 4, is the widest. Each range below it stops
// one command sooner, so each command id is logged by exactly one handler in the route.
BEGIN_MESSAGE_MAP(TestApp, CWinApp)
    ON_COMMAND_RANGE(kFirstCmd, kFirstCmd + 4, OnCmd)
END_MESSAGE_MAP()

class TestDoc : public CDocument {
    // Dynamic creation lets the template create the document from RUNTIME_CLASS(TestDoc). The view
    // and child frame below need it for the same reason.
    DECLARE_DYNCREATE(TestDoc)
public:
    ~TestDoc() override { ++g_docsDeleted; }
    // When set, Serialize throws while storing, before it writes any content. This drives the
    // failed-save test.
    BOOL m_failSave = FALSE;
    BOOL m_second = TRUE; // whether the second command is enabled
    // Saved files are checked for this text to show that Serialize wrote the document.
    CString m_content = "map data";
    // The "save <path>" line is how the close tests tell whether a save happened, and to which
    // path.
    BOOL OnSaveDocument(LPCTSTR path) override
    {
        g_log.push_back("save " + std::string(path));
        return CDocument::OnSaveDocument(path);
    }
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            if (m_failSave)
                AfxThrowArchiveException(CArchiveException::genericException);
            ar << m_content;
        } else {
            ar >> m_content;
        }
    }

protected:
    // The title in the log line shows which document received the command when two are open, for
    // example "doc Map2 40002".
    afx_msg void OnCmd(UINT id) { g_log.push_back("doc " + Name(this) + " " + std::to_string(id)); }
    // The toolbar button and menu item for kFirstCmd + 1 follow m_second whenever the update pass
    // runs.
    afx_msg void OnUpdateSecond(CCmdUI* ui) { ui->Enable(m_second); }
    // After g_whileModal has closed the document, the log line reads m_content and the deletion
    // count. "0 deleted" shows the object is still alive while its command runs.
    afx_msg void OnModal()
    {
        g_whileModal();
        g_log.push_back("doc after the dialog: " + std::string(m_content.GetString()) + ", " +
                        std::to_string(g_docsDeleted) + " deleted");
    }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(TestDoc, CDocument)
BEGIN_MESSAGE_MAP(TestDoc, CDocument)
    ON_COMMAND_RANGE(kFirstCmd, kFirstCmd + 1, OnCmd)
    ON_COMMAND(kDocModalCmd, OnModal)
    ON_UPDATE_COMMAND_UI(kFirstCmd + 1, OnUpdateSecond)
END_MESSAGE_MAP()

class TestView : public CView {
    DECLARE_DYNCREATE(TestView)
public:
    ~TestView() override { ++g_viewsDeleted; }

protected:
    void OnDraw(CDC*) override {}
    // Logs the document's title and the hint, so UpdateAllViews can be checked for which views it
    // reached.
    void OnUpdate(CView*, LPARAM hint, CObject*) override
    {
        g_log.push_back("update " + Name(GetDocument()) + " " + std::to_string(hint));
    }
    // The (de)activation is logged before the base class runs, so the log shows the order in which
    // views lose and gain activation.
    void OnActivateView(BOOL activate, CView* a, CView* d) override
    {
        g_log.push_back(std::string(activate ? "activate " : "deactivate ") + Name(GetDocument()));
        CView::OnActivateView(activate, a, d);
    }
    afx_msg void OnCmd(UINT id) { g_log.push_back("view " + std::to_string(id)); }
    // Records whether the view still has a window after the dialog. The expected "no window, 0
    // deleted" means the window is gone but the C++ object survives until the command returns.
    afx_msg void OnModal()
    {
        g_whileModal();
        g_log.push_back("view after the dialog: " + std::string(m_hWnd ? "a window" : "no window") + ", " +
                        std::to_string(g_viewsDeleted) + " deleted");
    }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(TestView, CView)
BEGIN_MESSAGE_MAP(TestView, CView)
    ON_COMMAND_RANGE(kFirstCmd, kFirstCmd, OnCmd)
    ON_COMMAND(kViewModalCmd, OnModal)
END_MESSAGE_MAP()

class TestChild : public CMDIChildWnd {
    DECLARE_DYNCREATE(TestChild)
protected:
    afx_msg void OnCmd(UINT id) { g_log.push_back("child " + std::to_string(id)); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(TestChild, CMDIChildWnd)
BEGIN_MESSAGE_MAP(TestChild, CMDIChildWnd)
    ON_COMMAND_RANGE(kFirstCmd, kFirstCmd + 2, OnCmd)
END_MESSAGE_MAP()

class TestMain : public CMDIFrameWnd {
protected:
    afx_msg void OnCmd(UINT id) { g_log.push_back("main " + std::to_string(id)); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(TestMain, CMDIFrameWnd)
    ON_COMMAND_RANGE(kFirstCmd, kFirstCmd + 3, OnCmd)
END_MESSAGE_MAP()

// Menu resources: one popup whose title tells which menu it is.
HMENU LoadTestMenu(UINT id)
{
    if (id != kMainId && id != kDocId)
        return nullptr;
    // Each menu has one popup, titled Main or Document, holding Close. The document menu also gets
    // a Window popup at index 1, which WindowList reads and where the child window list appears.
    HMENU bar = ::CreateMenu();
    HMENU popup = ::CreatePopupMenu();
    ::AppendMenu(popup, MF_STRING, ID_FILE_CLOSE, "Close");
    ::AppendMenu(bar, MF_POPUP, (UINT_PTR)popup, id == kMainId ? "Main" : "Document");
    if (id == kDocId) {
        HMENU window = ::CreatePopupMenu();
        ::AppendMenu(window, MF_STRING, ID_WINDOW_CASCADE, "&Cascade");
        ::AppendMenu(bar, MF_POPUP, (UINT_PTR)window, "&Window");
    }
    return bar;
}

class DocViewTest : public ::testing::Test {
protected:
    // The menu loader must be installed before LoadFrame, which loads kMainId's menu through it.
    void SetUp() override
    {
        g_log.clear();
        AfxSetMenuResourceLoader(LoadTestMenu);
        main = new TestMain;
        ASSERT_TRUE(main->LoadFrame(kMainId));
        main->SetTitle("App");
        // Updating the title now gives the main window "App" before any document exists, which the
        // first test checks.
        main->OnUpdateFrameTitle(TRUE);
        app.m_pMainWnd = main;
        main->ShowWindow(SW_SHOW);
        tmpl = new CMultiDocTemplate(kDocId, RUNTIME_CLASS(TestDoc), RUNTIME_CLASS(TestChild), RUNTIME_CLASS(TestView));
        // The newline-separated fields give the document type name Map, from which new documents
        // are titled Map1, Map2 and so on, and the .map extension.
        tmpl->m_strDocStrings = "\nMap\nMap\nMaps (*.map)\n.map\nTest.Map\nTest map";
        AfxGetDocManager()->AddDocTemplate(tmpl);
    }
    // m_pMainWnd is cleared first, and the main frame is destroyed only if a test has not already
    // closed it.
    void TearDown() override
    {
        app.m_pMainWnd = nullptr;
        if (::IsWindow(mainWnd()))
            main->DestroyWindow();
        // Destroying the document manager drops this test's template and any documents left open,
        // so the next test starts empty.
        AfxDestroyDocManager();
        AfxSetMenuResourceLoader(nullptr);
        // Pending events are run, then any WM_QUIT that closing the main window posted is drained.
        // Otherwise it would end a later test's loop.
        AfxTestProcessEvents();
        MSG msg;
        while (::PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
    }

    // The handle is cached on first use. IsWindow can then still be asked about it after the main
    // frame has destroyed itself.
    HWND mainWnd() const { return m_mainWnd ? m_mainWnd : (m_mainWnd = main->GetSafeHwnd()); }
    // Uses the document's first view. A document without views gives null.
    CFrameWnd* FrameOf(CDocument* doc)
    {
        POSITION pos = doc->GetFirstViewPosition();
        return pos ? doc->GetNextView(pos)->GetParentFrame() : nullptr;
    }
    CView* ViewOf(CDocument* doc)
    {
        POSITION pos = doc->GetFirstViewPosition();
        return pos ? doc->GetNextView(pos) : nullptr;
    }
    int DocCount() { return AfxGetDocManager()->GetOpenDocumentCount(); }
    CString MainTitle()
    {
        CString text;
        main->GetWindowText(text);
        return text;
    }
    // The file lives in this fixture's own temporary folder, which the failed-save test lists to
    // look for stray files.
    CString TempPath(const char* name) { return dir.File(name); }
    static void WriteFile(const CString& path, const char* content)
    {
        std::ofstream f(path.GetString(), std::ios::binary | std::ios::trunc);
        ASSERT_TRUE(f.is_open());
        f << content;
    }
    static std::string ReadFile(const CString& path)
    {
        std::ifstream f(path.GetString(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    static bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

    // Constructing a TestApp makes it the application that receives commands routed past the main
    // frame.
    TestApp app;
    TestMain* main = nullptr;
    mutable HWND m_mainWnd = nullptr;
    CMultiDocTemplate* tmpl = nullptr;
    // The folder name starts with this prefix.
    testsupport::TempFolder dir{"platform_frames_"};
};

TEST_F(DocViewTest, TemplateOpensDocumentsInChildFramesAndActivatesTheNewest)
{
    // The menu loaded for kMainId is the frame's default menu, shown while no child is open.
    const HMENU defaultMenu = ::GetMenu(mainWnd());
    ASSERT_TRUE(defaultMenu);
    EXPECT_EQ(main->m_hMenuDefault, defaultMenu);
    EXPECT_EQ(MainTitle(), "App");

    // A null path creates a new untitled document, with its own child frame and view.
    CDocument* a = tmpl->OpenDocumentFile(nullptr);
    CDocument* b = tmpl->OpenDocumentFile(nullptr);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->GetTitle(), "Map1");
    EXPECT_EQ(b->GetTitle(), "Map2");
    EXPECT_TRUE(a->IsKindOf(RUNTIME_CLASS(TestDoc)));
    EXPECT_TRUE(FrameOf(a)->IsKindOf(RUNTIME_CLASS(TestChild)));
    EXPECT_TRUE(ViewOf(b)->IsKindOf(RUNTIME_CLASS(TestView)));
    // Child frames are children of the MDI client window, not of the main frame itself.
    EXPECT_EQ(FrameOf(a)->GetParent()->GetSafeHwnd(), main->m_hWndMDIClient);

    // The newest is active: its frame, its view, the shared menu and the titles.
    EXPECT_EQ(main->MDIGetActive(), FrameOf(b));
    EXPECT_EQ(main->GetActiveFrame(), FrameOf(b));
    EXPECT_EQ(main->GetActiveFrame()->GetActiveDocument(), b);
    // The active child's document type supplies the shared menu, which replaces the default menu
    // in the main window.
    EXPECT_EQ(::GetMenu(mainWnd()), tmpl->m_hMenuShared);
    EXPECT_EQ(MainTitle(), "App - Map2");
    CString childTitle;
    FrameOf(b)->GetWindowText(childTitle);
    EXPECT_EQ(childTitle, "Map2");
    EXPECT_EQ(g_log.back(), "activate Map2");

    g_log.clear();
    // Switching the active child logs the old view's deactivation before the new view's
    // activation.
    main->MDIActivate(FrameOf(a));
    EXPECT_EQ(g_log, (std::vector<std::string>{"deactivate Map2", "activate Map1"}));
    EXPECT_EQ(main->MDIGetActive(), FrameOf(a));
    EXPECT_EQ(MainTitle(), "App - Map1");
    // With two children, MDINext alternates between them.
    main->MDINext();
    EXPECT_EQ(main->MDIGetActive(), FrameOf(b));
    main->MDINext();
    EXPECT_EQ(main->MDIGetActive(), FrameOf(a));

    // A maximized child shows in the main title in brackets, and the next child opens maximized too.
    main->MDIMaximize(FrameOf(a));
    BOOL maximized = FALSE;
    main->MDIGetActive(&maximized);
    EXPECT_TRUE(maximized);
    EXPECT_EQ(MainTitle(), "App - [Map1]");
    // A child opened while the active one is maximized opens maximized too.
    CDocument* c = tmpl->OpenDocumentFile(nullptr);
    EXPECT_EQ(main->MDIGetActive(&maximized), FrameOf(c));
    EXPECT_TRUE(maximized);
    main->MDIRestore(FrameOf(c));
    EXPECT_EQ(MainTitle(), "App - Map3");

    // Closing an unmodified document asks nothing; the previous child takes over.
    ModalRecorder boxes;
    FrameOf(c)->SendMessage(WM_CLOSE);
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(DocCount(), 2);
    // After c closes, a (the child active before c opened) becomes active again.
    EXPECT_EQ(main->MDIGetActive(), FrameOf(a));
    // Once the last document closes, the default menu and the bare "App" title return.
    a->OnCloseDocument();
    b->OnCloseDocument();
    EXPECT_EQ(DocCount(), 0);
    EXPECT_EQ(main->MDIGetActive(), nullptr);
    EXPECT_EQ(::GetMenu(mainWnd()), defaultMenu);
    EXPECT_EQ(MainTitle(), "App");
}

// The screen's pixels of `colour` in the band above a window (its caption), from
// its left edge over `width` pixels.
int CaptionPixels(HWND h, COLORREF colour, int width)
{
    // Pending events run first, so the caption has been painted before the screen is read.
    AfxTestProcessEvents();
    RECT r;
    ::GetWindowRect(h, &r);
    HDC screen = ::GetDC(nullptr);
    int n = 0;
    // Samples 30 rows above the window's top edge, from 4 pixels left of its left edge to width
    // pixels right of it. With width 40 that is 30 × 44 = 1320 pixels.
    for (int y = r.top - 30; y < r.top; ++y)
        for (int x = r.left - 4; x < r.left + width; ++x)
            n += ::GetPixel(screen, x, y) == colour;
    ::ReleaseDC(nullptr, screen);
    return n;
}

// A map's window shows the icon of its document type in its caption, also when
// maximized; without one it shows none, never the toolkit's own (a green logo).
TEST_F(DocViewTest, AChildFrameShowsItsDocumentTypesIconAndNoOther)
{
    // Pixels of this colour in the caption would mean the toolkit's own icon is showing.
    constexpr COLORREF kToolkitGreen = RGB(0x41, 0xCD, 0x52);
    CDocument* plain = tmpl->OpenDocumentFile(nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(CaptionPixels(FrameOf(plain)->GetSafeHwnd(), kToolkitGreen, 40), 0);
    plain->OnCloseDocument();

    // A 16 × 16 opaque magenta icon, registered under the template's resource id, so that
    // documents of this type use it.
    std::vector<DWORD> magenta(16 * 16, 0xFFFF00FF);
    AfxRegisterIconResource(kDocId, 16, 16, magenta.data());
    CDocument* doc = tmpl->OpenDocumentFile(nullptr);
    ASSERT_NE(doc, nullptr);
    // More than 50 matching pixels in the sampled band count as the icon being shown.
    EXPECT_GT(CaptionPixels(FrameOf(doc)->GetSafeHwnd(), RGB(255, 0, 255), 40), 50);
    main->MDIMaximize(FrameOf(doc));
    EXPECT_GT(CaptionPixels(FrameOf(doc)->GetSafeHwnd(), RGB(255, 0, 255), 40), 50);
    EXPECT_EQ(CaptionPixels(FrameOf(doc)->GetSafeHwnd(), kToolkitGreen, 40), 0);
    doc->OnCloseDocument();
}

TEST_F(DocViewTest, CommandsGoToViewDocumentChildFrameMainFrameApplicationInThisOrder)
{
    // A toolbar on the main frame with one button per command. A click on a button sends its
    // command into the same routing as a menu choice.
    CToolBar bar;
    ASSERT_TRUE(bar.Create(main));
    const UINT ids[] = {kFirstCmd, kFirstCmd + 1, kFirstCmd + 2, kFirstCmd + 3, kFirstCmd + 4};
    ASSERT_TRUE(bar.SetButtons(ids, 5));
    main->RecalcLayout();
    // Two documents are opened, leaving the second (Map2) active. That is why the document handler
    // logs Map2.
    tmpl->OpenDocumentFile(nullptr);
    CDocument* second = tmpl->OpenDocumentFile(nullptr);
    ASSERT_TRUE(second);

    const struct {
        UINT id;
        const char* handler;
    } table[] = {
        {kFirstCmd, "view 40001"},      {kFirstCmd + 1, "doc Map2 40002"}, {kFirstCmd + 2, "child 40003"},
        {kFirstCmd + 3, "main 40004"}, {kFirstCmd + 4, "app 40005"},
    };
    for (int i = 0; i < 5; ++i) {
        g_log.clear();
        CRect r;
        bar.GetItemRect(i, &r);
        AfxTestMouse(bar.GetSafeHwnd(), WM_LBUTTONDOWN, r.CenterPoint().x, r.CenterPoint().y, MK_LBUTTON);
        AfxTestMouse(bar.GetSafeHwnd(), WM_LBUTTONUP, r.CenterPoint().x, r.CenterPoint().y, 0);
        // Exactly one line per click: the first object along the route whose range covers the id.
        // For example, kFirstCmd + 2 is outside the ranges of the view and the document, so the
        // child frame takes it.
        EXPECT_EQ(g_log, (std::vector<std::string>{table[i].handler})) << table[i].id;
    }
    // Showing and hiding a bar of the main frame passes the child frame by.
    CStatusBar status;
    ASSERT_TRUE(status.Create(main));
    main->RecalcLayout();
    // The status bar is visible after Create, so the first ID_VIEW_STATUS_BAR hides it.
    main->SendMessage(WM_COMMAND, ID_VIEW_STATUS_BAR);
    EXPECT_FALSE(status.IsVisible());
    CMenu view;
    view.CreatePopupMenu();
    view.AppendMenu(MF_STRING, ID_VIEW_STATUS_BAR, "Status Bar");
    view.AppendMenu(MF_STRING, ID_VIEW_TOOLBAR, "Toolbar");
    // WM_INITMENUPOPUP runs the update handlers for the popup's items. They uncheck Status Bar,
    // now hidden, and check Toolbar, still shown.
    main->SendMessage(WM_INITMENUPOPUP, (WPARAM)view.GetSafeHmenu(), 0);
    EXPECT_EQ(view.GetMenuState(0, MF_BYPOSITION) & MF_CHECKED, 0u);
    EXPECT_NE(view.GetMenuState(1, MF_BYPOSITION) & MF_CHECKED, 0u);
    main->SendMessage(WM_COMMAND, ID_VIEW_STATUS_BAR);
    EXPECT_TRUE(status.IsVisible());

    // Commands and their updates reach the active document only.
    dynamic_cast<TestDoc*>(second)->m_second = FALSE;
    // An idle pass with count 0 runs the toolbar's update handlers against the active document,
    // Map2.
    app.OnIdle(0);
    EXPECT_TRUE(bar.GetButtonStyle(1) & TBBS_DISABLED);
    // With Map1 active, whose m_second is still TRUE, the next idle pass enables the button again.
    main->MDINext();
    app.OnIdle(0);
    EXPECT_FALSE(bar.GetButtonStyle(1) & TBBS_DISABLED);
    g_log.clear();
    main->SendMessage(WM_COMMAND, kFirstCmd + 1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"doc Map1 40002"}));
    // Without a child the main frame is first.
    while (CMDIChildWnd* child = main->MDIGetActive())
        child->GetActiveDocument()->OnCloseDocument();
    g_log.clear();
    // With no child, kFirstCmd, which the view took before, goes to the main frame.
    main->SendMessage(WM_COMMAND, kFirstCmd);
    EXPECT_EQ(g_log, (std::vector<std::string>{"main 40001"}));
}

TEST_F(DocViewTest, ADocumentOrViewClosedWhileOneOfItsCommandsRunsLivesUntilTheCommandReturns)
{
    // A command of the document or the view runs a dialog, during which the document
    // is closed (File > Close of the frame, or the frame's window destroyed): the
    // command goes on with objects that still exist, which are deleted once it returns.
    const struct {
        UINT command;
        bool destroyFrame;
        const char* after;
    } cases[] = {
        {kDocModalCmd, false, "doc after the dialog: map data, 0 deleted"},
        {kViewModalCmd, false, "view after the dialog: no window, 0 deleted"},
        {kViewModalCmd, true, "view after the dialog: no window, 0 deleted"},
    };
    for (const auto& c : cases) {
        CDocument* doc = tmpl->OpenDocumentFile(nullptr);
        ASSERT_TRUE(doc);
        CFrameWnd* frame = FrameOf(doc);
        // The lambda captures c and frame by reference. Each iteration of the loop sets it anew
        // before sending its command.
        g_whileModal = [&] {
            if (c.destroyFrame)
                frame->DestroyWindow();
            else
                main->SendMessage(WM_COMMAND, ID_FILE_CLOSE);
            // Inside the dialog the document has already left the manager's list, even though the
            // object is still alive.
            EXPECT_EQ(DocCount(), 0);
        };
        // The counters are reset per case, so that the checks below count only this case's
        // deletions.
        g_docsDeleted = g_viewsDeleted = 0;
        g_log.clear();
        main->SendMessage(WM_COMMAND, c.command);
        ASSERT_FALSE(g_log.empty());
        EXPECT_EQ(g_log.back(), c.after) << c.command;
        // Once the command has returned, the document and its single view have each been deleted
        // exactly once.
        EXPECT_EQ(g_docsDeleted, 1) << c.command;
        EXPECT_EQ(g_viewsDeleted, 1) << c.command;
        EXPECT_EQ(main->MDIGetActive(), nullptr);
    }
    g_whileModal = nullptr;
}

TEST_F(DocViewTest, NothingClosesOrResizesADocumentsWindowWhileADialogOfItsCommandsIsOpen)
{
    // Under the dialog of a command of the document or the view: the caption
    // buttons of its frame, its window menu's close, File > Close and the main
    // window's close. The document stays, and its frame as it was.
    const DialogTemplate dialogTemplate{0, "Working", 0, 0, 80, 40, WS_POPUP | WS_CAPTION | DS_SETFONT, 0, nullptr,
                                        0, {}};
    for (const UINT command : {kDocModalCmd, kViewModalCmd}) {
        SCOPED_TRACE(command);
        CDocument* doc = tmpl->OpenDocumentFile(nullptr);
        ASSERT_TRUE(doc);
        const CString title = doc->GetTitle();
        const HWND frame = FrameOf(doc)->GetSafeHwnd();
        int tried = 0;
        // The modal step opens a real dialog. The DialogAnswerer callback runs while that dialog
        // is up, tries every way to close or resize the frame, and then ends the dialog with IDOK.
        g_whileModal = [&] {
            DialogAnswerer answers;
            answers.Then([&](CWnd&) {
                // The modal dialog disables its owner, the main frame.
                EXPECT_FALSE(::IsWindowEnabled(mainWnd()));
                // Each caption button must be found and clicked, yet must have no effect while the
                // dialog is open.
                for (MdiCaptionButton button :
                     {MdiCaptionButton::Close, MdiCaptionButton::Maximize, MdiCaptionButton::Minimize}) {
                    EXPECT_TRUE(ClickMdiCaptionButton(title, button));
                    AfxTestProcessEvents();
                }
                ::SendMessage(frame, WM_SYSCOMMAND, SC_CLOSE, 0);
                main->SendMessage(WM_COMMAND, ID_FILE_CLOSE);
                main->SendMessage(WM_CLOSE);
                AfxTestProcessEvents();
                // DocCount is recorded inside the callback. tried being 1 afterwards shows the
                // callback ran and the document was still open at that point.
                tried = DocCount();
                EXPECT_TRUE(::IsWindow(frame));
                EXPECT_FALSE(::IsZoomed(frame));
                EXPECT_FALSE(::IsIconic(frame));
                return IDOK;
            });
            // A dialog class of its own with nothing added, built from the in-memory template with
            // the main frame as owner.
            struct Working : CDialog {};
            Working dialog;
            dialog.InitModalIndirect(&dialogTemplate, main);
            EXPECT_EQ(dialog.DoModal(), IDOK);
        };
        g_docsDeleted = g_viewsDeleted = 0;
        main->SendMessage(WM_COMMAND, command);
        EXPECT_EQ(tried, 1);
        EXPECT_EQ(DocCount(), 1);
        EXPECT_EQ(g_docsDeleted, 0);
        ASSERT_TRUE(::IsWindow(mainWnd()));

        // Without the dialog the same buttons act.
        EXPECT_TRUE(ClickMdiCaptionButton(title, MdiCaptionButton::Maximize));
        AfxTestProcessEvents();
        EXPECT_TRUE(::IsZoomed(frame));
        main->MDIRestore(FrameOf(doc));
        // The document is unmodified, so Close removes it without asking.
        EXPECT_TRUE(ClickMdiCaptionButton(title, MdiCaptionButton::Close));
        AfxTestProcessEvents();
        EXPECT_EQ(DocCount(), 0);
    }
    g_whileModal = nullptr;
}

TEST_F(DocViewTest, TheUserActivatesAndClosesChildren)
{
    CDocument* a = tmpl->OpenDocumentFile(nullptr);
    CDocument* b = tmpl->OpenDocumentFile(nullptr);
    ASSERT_EQ(main->MDIGetActive(), FrameOf(b));
    // A click into the inactive document's view activates it.
    const HWND view = ViewOf(a)->GetSafeHwnd();
    // A click into the inactive child's view activates that child and makes the clicked view the
    // frame's active view.
    AfxTestMouse(view, WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);
    AfxTestMouse(view, WM_LBUTTONUP, 5, 5, 0);
    EXPECT_EQ(main->MDIGetActive(), FrameOf(a));
    EXPECT_EQ(FrameOf(a)->GetActiveView(), ViewOf(a));

    // The sub-window's close box closes the document, asking first.
    b->SetModifiedFlag();
    // The queued IDNO answers the save question that the modified Map2 raises. Map2 then closes
    // without being saved, and a becomes active.
    ModalRecorder boxes({IDNO});
    ASSERT_TRUE(PressMdiCloseBox("Map2"));
    AfxTestProcessEvents();
    EXPECT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(DocCount(), 1);
    EXPECT_EQ(main->MDIGetActive(), FrameOf(a));
}

TEST_F(DocViewTest, WindowCommandsArrangeTheChildren)
{
    CDocument* a = tmpl->OpenDocumentFile(nullptr);
    CDocument* b = tmpl->OpenDocumentFile(nullptr);
    CRect client;
    ::GetClientRect(main->m_hWndMDIClient, &client);
    // Converts the frame's screen rectangle into MDI client coordinates, one corner at a time.
    auto rectOf = [&](CDocument* doc) {
        CRect r;
        FrameOf(doc)->GetWindowRect(&r);
        ::ScreenToClient(main->m_hWndMDIClient, (POINT*)&r.left);
        ::ScreenToClient(main->m_hWndMDIClient, (POINT*)&r.right);
        return r;
    };
    // Map2 is active and is placed first, so b's frame ends above a's. The checks allow one pixel
    // of overlap.
    main->SendMessage(WM_COMMAND, ID_WINDOW_TILE_HORZ);
    AfxTestProcessEvents();
    // The active child comes first.
    CRect ra = rectOf(a), rb = rectOf(b);
    EXPECT_LE(rb.bottom, ra.top + 1); // one above the other
    // A horizontal tile spans the client width, so each child is wider than half of it.
    EXPECT_GT(ra.Width(), client.Width() / 2);
    main->SendMessage(WM_COMMAND, ID_WINDOW_TILE_VERT);
    AfxTestProcessEvents();
    ra = rectOf(a);
    rb = rectOf(b);
    EXPECT_LE(rb.right, ra.left + 1); // side by side
    EXPECT_GT(ra.Height(), client.Height() / 2);
    // The view follows its frame's size.
    CRect view, frameClient;
    ViewOf(a)->GetWindowRect(&view);
    FrameOf(a)->GetClientRect(&frameClient);
    EXPECT_EQ(view.Size(), frameClient.Size());

    // Window commands are enabled while a child exists.
    CMenu popup;
    popup.CreatePopupMenu();
    popup.AppendMenu(MF_STRING, ID_WINDOW_CASCADE, "Cascade");
    popup.AppendMenu(MF_STRING, 40999, "Nobody handles this");
    main->SendMessage(WM_INITMENUPOPUP, (WPARAM)popup.GetSafeHmenu(), 0);
    EXPECT_EQ(popup.GetMenuState(0, MF_BYPOSITION) & MF_GRAYED, 0u);
    EXPECT_NE(popup.GetMenuState(1, MF_BYPOSITION) & MF_GRAYED, 0u);
    // Unless the frame enables menu items that have no handler.
    main->m_bAutoMenuEnable = FALSE;
    popup.EnableMenuItem(1, MF_BYPOSITION | MF_ENABLED);
    main->SendMessage(WM_INITMENUPOPUP, (WPARAM)popup.GetSafeHmenu(), 0);
    EXPECT_EQ(popup.GetMenuState(1, MF_BYPOSITION) & MF_GRAYED, 0u);

    // MDIDestroy closes the child; its document goes with its last view.
    static_cast<CMDIChildWnd*>(FrameOf(b))->MDIDestroy();
    EXPECT_EQ(DocCount(), 1);
    a->OnCloseDocument();
    main->m_bAutoMenuEnable = TRUE;
    // With no child left, Cascade has no handler and is grayed again.
    main->SendMessage(WM_INITMENUPOPUP, (WPARAM)popup.GetSafeHmenu(), 0);
    EXPECT_NE(popup.GetMenuState(0, MF_BYPOSITION) & MF_GRAYED, 0u);
}

TEST_F(DocViewTest, ClosingAModifiedDocumentAsksToSave)
{
    const CString path = TempPath("roads.map");
    // An empty file is written so that the path exists: opening a missing file fails, as
    // OpeningFiles shows.
    WriteFile(path, "");
    const struct {
        int answer;
        bool closed;
        bool saved;
    } cases[] = {{IDNO, true, false}, {IDCANCEL, false, false}, {IDYES, true, true}};
    for (const auto& c : cases) {
        g_log.clear();
        CDocument* doc = AfxGetDocManager()->OpenDocumentFile(path);
        ASSERT_TRUE(doc);
        EXPECT_EQ(doc->GetTitle(), "roads.map");
        doc->SetModifiedFlag();
        ModalRecorder boxes({c.answer});
        FrameOf(doc)->SendMessage(WM_CLOSE);
        ASSERT_EQ(boxes.Boxes().size(), 1u) << c.answer;
        EXPECT_EQ(boxes.Boxes()[0].text, "Save changes to roads.map?");
        // The low four bits of the box type hold its button set, which must be Yes/No/Cancel.
        EXPECT_EQ(boxes.Boxes()[0].type & 0xF, (UINT)MB_YESNOCANCEL);
        EXPECT_EQ(DocCount(), c.closed ? 0 : 1) << c.answer;
        const bool saved = std::find(g_log.begin(), g_log.end(), "save " + std::string(path)) != g_log.end();
        EXPECT_EQ(saved, c.saved) << c.answer;
        // In the cancel case the document is still open. Its modified flag is cleared so that the
        // closing below asks nothing.
        if (!c.closed) {
            doc->SetModifiedFlag(FALSE);
            doc->OnCloseDocument();
        }
    }
}

TEST_F(DocViewTest, SavingANewDocumentAsksForTheFileName)
{
    CDocument* doc = tmpl->OpenDocumentFile(nullptr);
    ASSERT_TRUE(doc);
    doc->SetModifiedFlag();
    const CString path = TempPath("new.map");
    {
        // Yes, then Cancel in the file dialog: the document stays open.
        ModalRecorder boxes({IDYES});
        DialogAnswerer dialogs;
        dialogs.ThenPress(IDCANCEL);
        FrameOf(doc)->SendMessage(WM_CLOSE);
        EXPECT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].text, "Save changes to Map1?");
        EXPECT_EQ(DocCount(), 1);
    }
    {
        ModalRecorder boxes({IDYES});
        DialogAnswerer dialogs;
        // The file dialog is answered with path, so the document is saved there and then closed.
        dialogs.ThenFile(path);
        FrameOf(doc)->SendMessage(WM_CLOSE);
        ASSERT_EQ(dialogs.Dialogs().size(), 1u);
        EXPECT_EQ(DocCount(), 0);
        // Only that the document's text appears somewhere in the file is checked.
        EXPECT_TRUE(Contains(ReadFile(path), "map data"));
    }
}

TEST_F(DocViewTest, AFailedSaveKeepsTheFileItWouldReplace)
{
    auto* doc = dynamic_cast<TestDoc*>(tmpl->OpenDocumentFile(nullptr));
    ASSERT_TRUE(doc);
    const CString existing = TempPath("kept.map");
    WriteFile(existing, "old content");
    doc->m_failSave = TRUE;
    {
        ModalRecorder boxes;
        DialogAnswerer dialogs;
        dialogs.ThenFile(existing);
        // DoSave with a null path asks for a file name, and the throwing Serialize makes the save
        // fail and report the failure in a single box.
        EXPECT_FALSE(doc->DoSave(nullptr));
        EXPECT_EQ(boxes.Boxes().size(), 1u); // the failure is reported
    }
    // The failed save must leave the existing file's content unchanged.
    EXPECT_EQ(ReadFile(existing), "old content");
    const CString fresh = TempPath("fresh.map");
    {
        ModalRecorder boxes;
        DialogAnswerer dialogs;
        dialogs.ThenFile(fresh);
        EXPECT_FALSE(doc->DoSave(nullptr));
    }
    // A failed save to a new name creates no file there. The folder listing shows that no
    // temporary file is left either.
    EXPECT_FALSE(std::filesystem::exists(fresh.GetString()));
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"kept.map"}); // no temporary left

    // A save that works replaces the file and makes its name the document's.
    doc->m_failSave = FALSE;
    // With a path given and no dialog answer queued, the save goes straight to that file. It also
    // takes over the path name and the title and clears the modified flag.
    EXPECT_TRUE(doc->DoSave(existing));
    EXPECT_TRUE(Contains(ReadFile(existing), "map data"));
    EXPECT_EQ(doc->GetPathName(), existing);
    EXPECT_EQ(doc->GetTitle(), "kept.map");
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(DocViewTest, ClosingTheMainFrameAsksEveryDocument)
{
    CDocument* a = tmpl->OpenDocumentFile(nullptr);
    CDocument* b = tmpl->OpenDocumentFile(nullptr);
    a->SetModifiedFlag();
    b->SetModifiedFlag();
    {
        // One document gets No and the other Cancel. Cancel stops the whole close, so both stay
        // open, including the one answered No, and the main window survives.
        ModalRecorder boxes({IDNO, IDCANCEL});
        main->SendMessage(WM_CLOSE);
        EXPECT_EQ(boxes.Boxes().size(), 2u);
        EXPECT_EQ(DocCount(), 2);
        EXPECT_TRUE(::IsWindow(mainWnd()));
    }
    ModalRecorder boxes({IDNO, IDNO});
    // With No to both, every document closes and the main window is destroyed, which clears
    // m_pMainWnd and leaves a quit pending. TearDown drains that quit.
    main->SendMessage(WM_CLOSE);
    EXPECT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(DocCount(), 0);
    EXPECT_FALSE(::IsWindow(mainWnd()));
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    EXPECT_TRUE(AfxIsQuitPending());
}

TEST_F(DocViewTest, SecondFrameOnADocument)
{
    CDocument* doc = tmpl->OpenDocumentFile(nullptr);
    CView* first = ViewOf(doc);
    // A second frame on the same document. InitialUpdateFrame gives it its view, which becomes the
    // frame's active view.
    CFrameWnd* frame2 = tmpl->CreateNewFrame(doc, nullptr);
    ASSERT_TRUE(frame2);
    tmpl->InitialUpdateFrame(frame2, doc);
    CView* second = frame2->GetActiveView();
    ASSERT_TRUE(second && second != first);
    CString t1, t2;
    first->GetParentFrame()->GetWindowText(t1);
    frame2->GetWindowText(t2);
    // With two frames, each title gets a :n suffix.
    EXPECT_EQ(t1, "Map1:1");
    EXPECT_EQ(t2, "Map1:2");

    // The sender is not told about its own change.
    g_log.clear();
    // The sending view is skipped, so only the second view logs the update with hint 7.
    doc->UpdateAllViews(first, 7);
    EXPECT_EQ(g_log, (std::vector<std::string>{"update Map1 7"}));

    // Closing one of two frames closes no document and asks nothing, even when modified.
    doc->SetModifiedFlag();
    ModalRecorder boxes;
    // Closing the second of two frames asks nothing, even though the document is modified. The
    // remaining frame's title loses its suffix.
    frame2->SendMessage(WM_CLOSE);
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(DocCount(), 1);
    first->GetParentFrame()->GetWindowText(t1);
    EXPECT_EQ(t1, "Map1");
    doc->SetModifiedFlag(FALSE);
}

TEST_F(DocViewTest, OpeningFiles)
{
    const CString path = TempPath("lakes.map");
    WriteFile(path, "");
    CDocument* doc = AfxGetDocManager()->OpenDocumentFile(path);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->GetPathName(), path);
    // The same path again brings the open document forward.
    tmpl->OpenDocumentFile(nullptr);
    // Opening a path that is already open returns the existing document and activates its frame,
    // instead of opening it again.
    EXPECT_EQ(AfxGetDocManager()->OpenDocumentFile(path), doc);
    EXPECT_EQ(DocCount(), 2);
    EXPECT_EQ(main->MDIGetActive(), FrameOf(doc));

    // A file that cannot be read: one message, no document, no frame left behind.
    ModalRecorder boxes;
    // The failed open reports once and leaves the document count and the number of MDI children as
    // they were.
    EXPECT_EQ(AfxGetDocManager()->OpenDocumentFile(TempPath("missing.map")), nullptr);
    EXPECT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(DocCount(), 2);
    int children = 0;
    // Counts the MDI client's child windows, to show that no frame was left behind.
    for (HWND c = ::GetWindow(main->m_hWndMDIClient, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
        ++children;
    EXPECT_EQ(children, 2);
}

} // namespace

namespace {

// The window list at the end of the Window popup: "&1 Map1", ..., the active one checked.
std::vector<std::string> WindowList(HMENU bar, std::string* checked)
{
    std::vector<std::string> list;
    // Position 1 of the bar is the Window popup, which exists only in the document menu. With
    // another menu the loop reads nothing.
    const HMENU window = ::GetSubMenu(bar, 1);
    for (int i = 0; window && i < ::GetMenuItemCount(window); ++i) {
        const UINT id = ::GetMenuItemID(window, i);
        char text[64] = {};
        ::GetMenuString(window, (UINT)i, text, sizeof(text), MF_BYPOSITION);
        // A separator, whose id is 0, shows as "-". Ids from AFX_IDM_FIRST_MDICHILD up are the
        // child entries. Items like Cascade are left out.
        if (id == 0)
            list.push_back("-");
        else if (id >= AFX_IDM_FIRST_MDICHILD)
            list.push_back(text);
        // The checked entry's text is stored in *checked. The active child is expected to be the
        // only one checked.
        if (id >= AFX_IDM_FIRST_MDICHILD && (::GetMenuState(window, (UINT)i, MF_BYPOSITION) & MF_CHECKED))
            *checked = text;
    }
    return list;
}

TEST_F(DocViewTest, TheWindowMenuListsTheChildrenAndItsEntriesActivateThem)
{
    CDocument* a = tmpl->OpenDocumentFile(nullptr);
    CDocument* b = tmpl->OpenDocumentFile(nullptr);
    CDocument* c = tmpl->OpenDocumentFile(nullptr);
    ASSERT_TRUE(a && b && c);
    const HMENU bar = ::GetMenu(mainWnd());
    ASSERT_EQ(bar, tmpl->m_hMenuShared);
    std::string checked;
    // Entries follow the order in which the children were opened, numbered from &1, after a
    // separator. The newest, Map3, is active and checked.
    EXPECT_EQ(WindowList(bar, &checked), (std::vector<std::string>{"-", "&1 Map1", "&2 Map2", "&3 Map3"}));
    EXPECT_EQ(checked, "&3 Map3");

    // Choosing an entry activates its map, from the menu bar or wherever the command comes.
    main->SendMessage(WM_COMMAND, AFX_IDM_FIRST_MDICHILD + 0);
    EXPECT_EQ(main->MDIGetActive(), FrameOf(a));
    EXPECT_EQ(WindowList(bar, &checked).size(), 4u);
    EXPECT_EQ(checked, "&1 Map1");

    // A title with an ampersand keeps it as text; closing a map numbers the rest again.
    b->SetTitle("R&D");
    FrameOf(b)->OnUpdateFrameTitle(TRUE);
    EXPECT_EQ(WindowList(bar, &checked)[2], "&2 R&&D");
    // After Map3 closes, its entry is removed, and the remaining entries keep their numbers 1 and
    // 2.
    FrameOf(c)->SendMessage(WM_CLOSE);
    AfxTestProcessEvents();
    EXPECT_EQ(WindowList(bar, &checked), (std::vector<std::string>{"-", "&1 Map1", "&2 R&&D"}));
    // An entry beyond the list does nothing.
    main->SendMessage(WM_COMMAND, AFX_IDM_FIRST_MDICHILD + 5);
    EXPECT_EQ(main->MDIGetActive(), FrameOf(a));
}

TEST_F(DocViewTest, AClickOnTheCaptionOfAChildBehindBringsItForward)
{
    CDocument* a = tmpl->OpenDocumentFile(nullptr);
    CDocument* b = tmpl->OpenDocumentFile(nullptr);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(main->MDIGetActive(), FrameOf(b));
    g_log.clear();
    // Clicking Map1's caption while it is behind activates it, and its view logs the activation.
    ASSERT_TRUE(ClickMdiTitleBar("Map1"));
    AfxTestProcessEvents();
    EXPECT_EQ(main->MDIGetActive(), FrameOf(a));
    EXPECT_NE(std::find(g_log.begin(), g_log.end(), "activate Map1"), g_log.end());
    // A click on the active child's caption changes nothing.
    g_log.clear();
    // Clicking the active child's caption logs no further activation.
    ASSERT_TRUE(ClickMdiTitleBar("Map1"));
    AfxTestProcessEvents();
    EXPECT_EQ(main->MDIGetActive(), FrameOf(a));
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "activate Map1"), 0);
}

} // namespace
