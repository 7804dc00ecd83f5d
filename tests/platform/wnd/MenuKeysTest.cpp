// The keyboard in a menu bar's popup: a letter that several items mark moves the
// highlight from one to the next and chooses nothing until Enter; a letter that
// one enabled item marks chooses it at once.
#include "WndTestSupport.h"

#include "platform/wnd/CMenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The ids count up from 501, so kLine is 501 and kNode is 506; each item's command reaches
// MenuFrame as its id.
enum : UINT { kLine = 501, kRectangle, kSplit, kEllipse, kPie, kNode };

class MenuFrame : public CWnd {
public:
    // Every command the frame receives, in order; tests clear it before each case and compare it
    // whole.
    std::vector<UINT> commands;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        // The low word of wParam is the command id; the high word is dropped.
        commands.push_back(LOWORD(wParam));
        return TRUE;
    }
};

class MenuKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(frame.CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
                                   0, 400, 300, nullptr, nullptr));
        HMENU bar = ::CreateMenu();
        // Kept so tests can change items later. In the popup's items, L marks both Line and Split,
        // E marks both Ellipse and Pie, R marks only Rectangle, and N marks only Node.
        drawing = ::CreatePopupMenu();
        ::AppendMenu(drawing, MF_STRING, kLine, "&Line");
        ::AppendMenu(drawing, MF_STRING, kRectangle, "&Rectangle");
        ::AppendMenu(drawing, MF_STRING, kSplit, "Sp&lit Polygon");
        ::AppendMenu(drawing, MF_STRING, kEllipse, "&Ellipse");
        ::AppendMenu(drawing, MF_STRING, kPie, "Pi&e");
        ::AppendMenu(drawing, MF_STRING, kNode, "&Node && Handle");
        ::AppendMenu(bar, MF_POPUP, (UINT_PTR)drawing, "&Drawing");
        ASSERT_TRUE(::SetMenu(frame.GetSafeHwnd(), bar));
        AfxTestProcessEvents();
    }
    void TearDown() override
    {
        // Any open popup is closed before the frame goes, so none outlives its owner.
        AfxTestCloseMenus();
        if (frame.GetSafeHwnd())
            frame.DestroyWindow();
        AfxTestProcessEvents();
    }
    // Opens Drawing with Alt+D, as the user does.
    void OpenDrawing()
    {
        // SC_KEYMENU with 'd' opens the Drawing popup through the menu bar's mnemonic.
        frame.SendMessage(WM_SYSCOMMAND, SC_KEYMENU, 'd');
        AfxTestProcessEvents();
    }
    void Press(char letter)
    {
        const char text[2] = {letter, 0};
        // Subtracting 'a' and adding 'A' turns the lowercase letter into its virtual key, so 'l'
        // becomes 'L'; the one-character text goes with it. The conversion holds only for
        // lowercase letters.
        ASSERT_TRUE(AfxTestMenuKey((UINT)(letter - 'a' + 'A'), text)) << "no popup open for " << letter;
        AfxTestProcessEvents();
    }

    MenuFrame frame;
    HMENU drawing = nullptr;
};

TEST_F(MenuKeys, ALetterOfSeveralItemsHighlightsTheNextAndEnterChooses)
{
    struct Case {
        const char* keys;
        std::vector<UINT> highlighted; // after each key
        UINT chosen;                   // by Enter after the keys
    };
    // The "lll" case wraps from the second item marked by L back to the first. In "vl", L starts
    // from Rectangle and moves to the next item it marks.
    const Case cases[] = {
        {"l", {kLine}, kLine},
        {"ll", {kLine, kSplit}, kSplit},
        {"lll", {kLine, kSplit, kLine}, kLine}, // round again
        {"e", {kEllipse}, kEllipse},
        {"ee", {kEllipse, kPie}, kPie},
        {"vl", {kRectangle, kSplit}, kSplit}, // from another item (v: Down), the next of the letter
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        frame.commands.clear();
        OpenDrawing();
        std::vector<UINT> seen;
        for (const char* k = c.keys; *k; ++k) {
            if (*k == 'v') {
                // If nothing is highlighted yet, one extra Down is sent so that 'v' leaves
                // Rectangle highlighted in either case.
                if (AfxTestActiveMenuItem() == 0) {
                    ASSERT_TRUE(AfxTestMenuKey(VK_DOWN));
                }
                ASSERT_TRUE(AfxTestMenuKey(VK_DOWN));
                AfxTestProcessEvents();
            } else {
                Press(*k);
            }
            seen.push_back(AfxTestActiveMenuItem());
        }
        EXPECT_EQ(seen, c.highlighted);
        // No item may be chosen until Enter, however many letter keys were pressed.
        EXPECT_TRUE(frame.commands.empty()) << "a letter of several items chose one";
        ASSERT_TRUE(AfxTestMenuKey(VK_RETURN));
        AfxTestProcessEvents();
        EXPECT_EQ(frame.commands, std::vector<UINT>{c.chosen});
        // Each case closes the popup so the next one starts from a freshly opened menu.
        AfxTestCloseMenus();
    }
}

TEST_F(MenuKeys, ALetterOfOneEnabledItemChoosesItAtOnce)
{
    OpenDrawing();
    // N marks only Node, so that item is chosen with no Enter.
    Press('n'); // "&Node && Handle": the doubled ampersand is text
    EXPECT_EQ(frame.commands, std::vector<UINT>{kNode});
}

TEST_F(MenuKeys, ADisabledItemOfTheLetterKeepsTheOtherFromBeingChosenAtOnce)
{
    ::EnableMenuItem(drawing, kLine, MF_BYCOMMAND | MF_GRAYED);
    OpenDrawing();
    // The grayed Line still counts as an item marked by L, so Split is not chosen at once.
    Press('l');
    EXPECT_TRUE(frame.commands.empty()) << "the one enabled item of the letter was chosen at once";
    Press('l');
    // The second L lands on Split, the only enabled item marked by L.
    EXPECT_EQ(AfxTestActiveMenuItem(), (UINT)kSplit);
    EXPECT_TRUE(frame.commands.empty());
    ASSERT_TRUE(AfxTestMenuKey(VK_RETURN));
    AfxTestProcessEvents();
    EXPECT_EQ(frame.commands, std::vector<UINT>{kSplit});
}

} // namespace
