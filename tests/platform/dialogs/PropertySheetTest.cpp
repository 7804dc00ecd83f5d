// Property sheets: pages on tabs, the order of their notifications, OK, Apply and
// Cancel.
#include "DialogTestSupport.h"

#include "platform/dialogs/CPropertySheet.h"
#include "platform/controls/CTabCtrl.h"

#include <algorithm>

namespace {

// Each page callback appends "Name:Event" (for example "First:Init") to a log shared by all the
// pages, so tests can check the order of events across pages.
class LoggingPage : public CPropertyPage {
public:
    LoggingPage(UINT id, const char* name, std::vector<std::string>& log)
        : CPropertyPage(id), m_name(name), m_log(log)
    {
    }

    // When FALSE, OnApply fails, and the && on its return skips the base class's OnApply entirely.
    BOOL applyResult = TRUE;
    // An optional data exchange that a test supplies; when empty, the page exchanges nothing.
    std::function<void(CDataExchange*)> exchange;

    BOOL OnInitDialog() override
    {
        Log("Init");
        return CPropertyPage::OnInitDialog();
    }
    BOOL OnSetActive() override
    {
        Log("SetActive");
        return CPropertyPage::OnSetActive();
    }
    BOOL OnKillActive() override
    {
        Log("KillActive");
        return CPropertyPage::OnKillActive();
    }
    BOOL OnApply() override
    {
        Log("Apply");
        return applyResult && CPropertyPage::OnApply();
    }
    // OK and Cancel only log and do not call the base class.
    void OnOK() override { Log("OK"); }
    void OnCancel() override { Log("Cancel"); }
    void OnReset() override
    {
        Log("Reset");
        CPropertyPage::OnReset();
    }

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        if (exchange)
            exchange(pDX);
    }
    // Logs "Button" when the page's own IDC_PAGE_BUTTON is clicked.
    afx_msg void OnPageButton() { Log("Button"); }
    DECLARE_MESSAGE_MAP()

private:
    void Log(const char* what) { m_log.push_back(m_name + ":" + what); }
    std::string m_name;
    // A reference: the log must outlive the page. In SheetTest, `log` is declared before the
    // pages, so it is built before them and destroyed after them.
    std::vector<std::string>& m_log;
};

BEGIN_MESSAGE_MAP(LoggingPage, CPropertyPage)
    ON_BN_CLICKED(IDC_PAGE_BUTTON, OnPageButton)
END_MESSAGE_MAP()

class SheetTest : public ::testing::Test {
protected:
    // The pages are added in order, so first, second and third have indices 0, 1 and 2.
    void SetUp() override
    {
        sheet.AddPage(&first);
        sheet.AddPage(&second);
        sheet.AddPage(&third);
    }
    // The sheet counts as open while its modal loop continues and its window is visible.
    bool Open() const { return sheet.ContinueModal() && sheet.IsWindowVisible(); }
    // Null when the sheet has no Apply button.
    HWND Apply() const { return ::GetDlgItem(sheet.m_hWnd, ID_APPLY_NOW); }

    OwnerWindow owner;
    std::vector<std::string> log;
    LoggingPage first{IDD_TEST_PAGE1, "First", log};
    LoggingPage second{IDD_TEST_PAGE2, "Second", log};
    LoggingPage third{IDD_TEST_PAGE3, "Third", log};
    CPropertySheet sheet{"Settings", &owner};
    DialogAnswerer answers;
};

TEST_F(SheetTest, PagesAreChildDialogsOnTabsAndOnlyShownPagesHaveWindows)
{
    answers.Then([&](CWnd& w) {
        EXPECT_EQ(&w, &sheet);
        EXPECT_EQ(TextOf(sheet.m_hWnd), "Settings");
        sheet.SetTitle("Preferences");
        EXPECT_EQ(TextOf(sheet.m_hWnd), "Preferences");
        EXPECT_FALSE(owner.IsWindowEnabled());
        EXPECT_EQ(sheet.GetActiveIndex(), 0);
        EXPECT_EQ(sheet.GetActivePage(), &first);
        EXPECT_EQ(first.GetParent(), &sheet);
        EXPECT_TRUE(first.IsWindowVisible());
        // Pages that have never been shown have no window.
        EXPECT_EQ(second.m_hWnd, nullptr);
        EXPECT_EQ(third.m_hWnd, nullptr);

        CTabCtrl* tabs = sheet.GetTabControl();
        EXPECT_NE(tabs, nullptr);
        if (tabs) {
            EXPECT_EQ(tabs->GetItemCount(), 3);
            EXPECT_EQ(tabs->GetCurSel(), 0);
            char text[32] = {};
            TCITEM item{};
            item.mask = TCIF_TEXT;
            item.pszText = text;
            item.cchTextMax = (int)sizeof text;
            tabs->GetItem(2, &item);
            EXPECT_STREQ(text, "Third");
        }
        // The display area holds the largest page (200 x 100 dialog units).
        RECT page;
        first.GetWindowRect(&page);
        // 200 by 100 dialog units, converted to pixels with the first page's font, must equal the
        // page window's size.
        RECT dlu{0, 0, 200, 100};
        first.MapDialogRect(&dlu);
        EXPECT_EQ(page.right - page.left, dlu.right);
        EXPECT_EQ(page.bottom - page.top, dlu.bottom);
        RECT tab;
        ::GetWindowRect(::GetDlgItem(sheet.m_hWnd, AFX_IDC_TAB_CONTROL), &tab);
        EXPECT_GE(page.left, tab.left);
        // The page's top is strictly below the tab control's top, because the tabs take that band.
        EXPECT_GT(page.top, tab.top); // below the tabs
        EXPECT_LE(page.right, tab.right);
        EXPECT_LE(page.bottom, tab.bottom);
        return IDCANCEL;
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    EXPECT_TRUE(owner.IsWindowEnabled());
    // Closing destroys both the page windows and the sheet window.
    EXPECT_EQ(first.m_hWnd, nullptr);
    EXPECT_EQ(sheet.m_hWnd, nullptr);
}

TEST_F(SheetTest, OkLetsTheActivePageGoThenAppliesEveryPageThatHasAWindow)
{
    answers.Then([&](CWnd&) {
        EXPECT_TRUE(sheet.SetActivePage(2));
        EXPECT_FALSE(first.IsWindowVisible());
        EXPECT_TRUE(third.IsWindowVisible());
        return DialogAnswerer::Press(sheet, IDOK);
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
    // Moving to page 2 lets the first page go and creates the third. On OK, the active page is let
    // go, then Apply and OK run page by page in index order: First, then Third. Second never had a
    // window, so it is skipped.
    EXPECT_EQ(log, (std::vector<std::string>{"First:Init", "First:SetActive", "First:KillActive", "Third:Init",
                                             "Third:SetActive", "Third:KillActive", "First:Apply", "First:OK",
                                             "Third:Apply", "Third:OK"}));
}

TEST_F(SheetTest, TheStartPageIsTheOneGivenAtConstruction)
{
    // The third argument, 1, makes the second page the start page; the first page is never
    // created.
    CPropertySheet other("Other", &owner, 1);
    other.AddPage(&first);
    other.AddPage(&second);
    answers.Then([&](CWnd&) {
        EXPECT_EQ(other.GetActivePage(), &second);
        EXPECT_EQ(first.m_hWnd, nullptr);
        return DialogAnswerer::Press(other, IDCANCEL);
    });
    EXPECT_EQ(other.DoModal(), IDCANCEL);
    EXPECT_EQ(log, (std::vector<std::string>{"Second:Init", "Second:SetActive", "Second:Reset", "Second:Cancel"}));
}

TEST_F(SheetTest, APageThatFailsValidationKeepsTheSheetOpenAndNothingIsApplied)
{
    ModalRecorder boxes;
    int width = 5;
    // DDX reads the edit into `width`, and DDV rejects any value outside 0 to 10.
    first.exchange = [&](CDataExchange* pDX) {
        DDX_Text(pDX, IDC_PAGE_EDIT, width);
        DDV_MinMaxInt(pDX, width, 0, 10);
    };
    answers.Then([&](CWnd&) {
        first.SetDlgItemText(IDC_PAGE_EDIT, "50");
        // Leaving the page runs its validation, 50 fails it, and the tab change is refused.
        EXPECT_FALSE(sheet.SetActivePage(1)); // the page refuses to be left
        EXPECT_EQ(sheet.GetActiveIndex(), 0);
        // OK fails the same validation, so the sheet stays open and Press gives IDCANCEL.
        EXPECT_EQ(DialogAnswerer::Press(sheet, IDOK), IDCANCEL);
        EXPECT_TRUE(Open());
        // One message box for each failed validation: one from the tab change and one from OK.
        EXPECT_EQ(boxes.Boxes().size(), 2u);
        EXPECT_EQ(std::count(log.begin(), log.end(), "First:Apply"), 0);
        first.SetDlgItemText(IDC_PAGE_EDIT, "7");
        // 7 is in range, so OK succeeds and the exchange writes 7 into `width`.
        return DialogAnswerer::Press(sheet, IDOK);
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_EQ(width, 7);
}

TEST_F(SheetTest, APageWhoseApplyFailsBecomesActiveAndTheSheetStays)
{
    first.applyResult = FALSE;
    answers.Then([&](CWnd&) {
        sheet.SetActivePage(2);
        EXPECT_EQ(DialogAnswerer::Press(sheet, IDOK), IDCANCEL);
        EXPECT_TRUE(Open());
        // The failing first page becomes active again. Because pages are applied in index order,
        // the third page's Apply never runs.
        EXPECT_EQ(sheet.GetActiveIndex(), 0);
        EXPECT_EQ(std::count(log.begin(), log.end(), "Third:Apply"), 0);
        return IDCANCEL;
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
}

TEST_F(SheetTest, ApplyIsEnabledByAModifiedPageAndAppliesWithoutClosing)
{
    answers.Then([&](CWnd&) {
        if (!Apply()) {
            ADD_FAILURE() << "no Apply button";
            return IDCANCEL;
        }
        EXPECT_FALSE(::IsWindowEnabled(Apply()));
        first.SetModified(TRUE);
        EXPECT_TRUE(::IsWindowEnabled(Apply()));
        first.SetModified(FALSE);
        EXPECT_FALSE(::IsWindowEnabled(Apply()));
        first.SetModified();
        log.clear();
        // Apply lets the active page go, applies it and sends it OK, without closing the sheet;
        // afterwards the Apply button is disabled again.
        EXPECT_EQ(DialogAnswerer::Press(sheet, ID_APPLY_NOW), IDCANCEL); // still open
        EXPECT_TRUE(Open());
        EXPECT_EQ(log, (std::vector<std::string>{"First:KillActive", "First:Apply", "First:OK"}));
        EXPECT_FALSE(::IsWindowEnabled(Apply()));
        log.clear();
        return DialogAnswerer::Press(sheet, IDCANCEL);
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    // Cancel resets and cancels only the first page, the only one with a window.
    EXPECT_EQ(log, (std::vector<std::string>{"First:Reset", "First:Cancel"}));

    // With this flag, the second run creates no Apply button, while OK is still there.
    sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
    answers.Then([&](CWnd&) {
        EXPECT_EQ(Apply(), nullptr);
        EXPECT_NE(::GetDlgItem(sheet.m_hWnd, IDOK), nullptr);
        return IDCANCEL;
    });
    sheet.DoModal();
}

TEST_F(SheetTest, EnterInAPagePressesOkAndEscapeCancels)
{
    answers.Then([&](CWnd&) {
        const HWND edit = ::GetDlgItem(first.m_hWnd, IDC_PAGE_EDIT);
        EXPECT_EQ(::GetFocus(), edit);
        AfxTestKeyStroke(edit, VK_RETURN);
        AfxTestProcessEvents();
        // Enter has already ended the sheet with IDOK, as the check below shows, so this -5 is not
        // what DoModal returns.
        return -5;
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
    answers.Then([&](CWnd&) {
        AfxTestKeyStroke(::GetDlgItem(first.m_hWnd, IDC_PAGE_EDIT), VK_ESCAPE);
        AfxTestProcessEvents();
        return -5;
    });
    log.clear();
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    // The log was cleared before this second run, and the first page is created again (Init)
    // because closing the sheet destroyed it.
    EXPECT_EQ(log, (std::vector<std::string>{"First:Init", "First:SetActive", "First:Reset", "First:Cancel"}));
}

TEST_F(SheetTest, EnterOnAPagesPushButtonPressesThatButtonOnThePage)
{
    answers.Then([&](CWnd&) {
        sheet.SetActivePage(2);
        // With a push button of the page focused, Enter presses that button rather than the
        // sheet's OK, and the sheet stays open.
        third.GotoDlgCtrl(third.GetDlgItem(IDC_PAGE_BUTTON));
        log.clear();
        AfxTestKeyStroke(::GetFocus(), VK_RETURN);
        AfxTestProcessEvents();
        EXPECT_EQ(log, std::vector<std::string>{"Third:Button"});
        EXPECT_TRUE(Open());
        return IDCANCEL;
    });
    sheet.DoModal();
}

// Ctrl+Tab turns to the next page, Ctrl+Shift+Tab to the previous one, round
// the end, each letting the page that is left go first.
TEST_F(SheetTest, CtrlTabTurnsThePagesBothWays)
{
    // The keys are pressed and released in nested order: Ctrl, optional Shift, then Tab. The flags
    // carry the modifiers held at each step.
    const auto chord = [](bool shift) {
        const UINT flags = MK_CONTROL | (shift ? MK_SHIFT : 0);
        const HWND focus = ::GetFocus();
        AfxTestKey(focus, VK_CONTROL, true, nullptr, MK_CONTROL);
        if (shift)
            AfxTestKey(focus, VK_SHIFT, true, nullptr, flags);
        AfxTestKey(focus, VK_TAB, true, nullptr, flags);
        AfxTestKey(focus, VK_TAB, false, nullptr, flags);
        if (shift)
            AfxTestKey(focus, VK_SHIFT, false, nullptr, MK_CONTROL);
        AfxTestKey(focus, VK_CONTROL, false);
        AfxTestProcessEvents();
    };
    answers.Then([&](CWnd&) {
        log.clear();
        chord(false);
        EXPECT_EQ(sheet.GetActivePage(), &second);
        EXPECT_TRUE(second.IsWindowVisible());
        EXPECT_EQ(log, (std::vector<std::string>{"First:KillActive", "Second:Init", "Second:SetActive"}));
        chord(false);
        EXPECT_EQ(sheet.GetActivePage(), &third);
        chord(false);
        // Going forward from the third page wraps round to the first.
        EXPECT_EQ(sheet.GetActivePage(), &first) << "round the end";
        // Going back from the first page wraps round to the third.
        chord(true);
        EXPECT_EQ(sheet.GetActivePage(), &third);
        chord(true);
        EXPECT_EQ(sheet.GetActivePage(), &second);
        EXPECT_TRUE(Open());
        return IDCANCEL;
    });
    sheet.DoModal();
}

TEST_F(SheetTest, ClickingATabLetsTheActivePageGoAndShowsTheOther)
{
    answers.Then([&](CWnd&) {
        CTabCtrl* tabs = sheet.GetTabControl();
        if (!tabs) {
            ADD_FAILURE() << "no tab control";
            return IDCANCEL;
        }
        RECT item;
        // The rectangle is in the tab control's client coordinates; the click lands at its centre.
        tabs->GetItemRect(1, &item);
        log.clear();
        AfxTestMouse(tabs->m_hWnd, WM_LBUTTONDOWN, (item.left + item.right) / 2, (item.top + item.bottom) / 2,
                     MK_LBUTTON);
        AfxTestMouse(tabs->m_hWnd, WM_LBUTTONUP, (item.left + item.right) / 2, (item.top + item.bottom) / 2);
        AfxTestProcessEvents();
        EXPECT_EQ(sheet.GetActivePage(), &second);
        EXPECT_TRUE(second.IsWindowVisible());
        EXPECT_FALSE(first.IsWindowVisible());
        EXPECT_EQ(log, (std::vector<std::string>{"First:KillActive", "Second:Init", "Second:SetActive"}));
        return IDCANCEL;
    });
    sheet.DoModal();
}

TEST_F(SheetTest, PagesCanBeRemovedAndTheSheetForgetsPagesThatGo)
{
    // Removing the second page before the sheet opens moves the third page to index 1.
    sheet.RemovePage(&second);
    EXPECT_EQ(sheet.GetPageCount(), 2);
    EXPECT_EQ(sheet.GetPage(1), &third);
    {
        LoggingPage temporary(IDD_TEST_PAGE2, "Temporary", log);
        sheet.AddPage(&temporary);
        EXPECT_EQ(sheet.GetPageCount(), 3);
    }
    // When the temporary page is destroyed at the end of its scope, the sheet forgets it, so the
    // count drops back to 2.
    EXPECT_EQ(sheet.GetPageCount(), 2);
    answers.Then([&](CWnd&) {
        EXPECT_EQ(sheet.GetTabControl() ? sheet.GetTabControl()->GetItemCount() : -1, 2);
        // Removing the active page at index 0 makes the third page active and destroys the first
        // page's window.
        sheet.RemovePage(0); // the active page: the next one takes over
        EXPECT_EQ(sheet.GetActivePage(), &third);
        EXPECT_EQ(first.m_hWnd, nullptr);
        return IDCANCEL;
    });
    sheet.DoModal();
}

} // namespace
