// Owner-drawn menu items: the owner measures them (WM_MEASUREITEM) and paints them
// with a DC (WM_DRAWITEM) on the popup's surface, told each item's state and data;
// the keyboard and the mouse reach them as they reach any item.
#include "WndTestSupport.h"

#include "platform/gdi/CDC.h"
#include "platform/wnd/CMenu.h"
#include "platform/wnd/MenuTestProbe.h"
#include "platform/wnd/SystemSettings.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// Command ids counting up from 601, so kPlain is 604.
enum : UINT { kRed = 601, kGreen, kBlue, kPlain };
// Colour the owner paints a selected item with, whatever its data holds.
constexpr COLORREF kSelected = RGB(0, 0, 160);
constexpr UINT kItemWidth = 150;
// Height of every measured item except the separator, whose data is RGB(1, 1, 1).
constexpr UINT kItemHeight = 25;
constexpr UINT kSeparatorHeight = 7;

// Paints each owner-drawn item in the colour its item data holds (kSelected when
// selected), and notes the states it was drawn with.
class DrawingFrame : public CWnd {
public:
    std::vector<UINT> commands;
    // Keyed by item data, which is each item's colour; each WM_DRAWITEM overwrites the state
    // recorded for that colour.
    std::map<UINT_PTR, UINT> lastState; // by item data
    // When false, WM_MEASUREITEM goes to CWnd::WindowProc unanswered, so the menu object's
    // MeasureItem has to size the items.
    bool answerMeasure = true;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        commands.push_back(LOWORD(wParam));
        return TRUE;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_MEASUREITEM && answerMeasure) {
            auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
            // Messages for controls that are not menus go to the default handling.
            if (measure->CtlType != ODT_MENU)
                return CWnd::WindowProc(message, wParam, lParam);
            measure->itemWidth = kItemWidth;
            // The separator is told apart only by its data: RGB(1, 1, 1) gives 7 pixels, and every
            // other item gets 25.
            measure->itemHeight = measure->itemData == RGB(1, 1, 1) ? kSeparatorHeight : kItemHeight;
            return TRUE;
        }
        if (message == WM_DRAWITEM) {
            auto* draw = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
            if (draw->CtlType != ODT_MENU)
                return CWnd::WindowProc(message, wParam, lParam);
            // The state is recorded before painting, so tests can read it after any redraw.
            lastState[draw->itemData] = draw->itemState;
            CDC* dc = CDC::FromHandle(draw->hDC);
            // The whole item rectangle is filled, corners included, with the item's data read as a
            // COLORREF, or with kSelected while selected.
            dc->FillSolidRect(&draw->rcItem,
                              (draw->itemState & ODS_SELECTED) ? kSelected : (COLORREF)draw->itemData);
            return TRUE;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// A menu object that measures its items itself, for owners that do not.
class MeasuringMenu : public CMenu {
public:
    // A fixed 90 by 31, unlike the frame's sizes, so the test can tell which one measured.
    void MeasureItem(LPMEASUREITEMSTRUCT measure) override
    {
        measure->itemWidth = 90;
        measure->itemHeight = 31;
    }
};

class OwnerDrawnMenus : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(frame.CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
                                   0, 400, 300, nullptr, nullptr));
        HMENU bar = ::CreateMenu();
        colours = ::CreatePopupMenu();
        ::AppendMenu(colours, MF_STRING, kRed, "&Red");
        ::AppendMenu(colours, MF_SEPARATOR, 0, nullptr);
        ::AppendMenu(colours, MF_STRING | MF_CHECKED, kGreen, "&Green\tCtrl+G");
        ::AppendMenu(colours, MF_STRING | MF_GRAYED, kBlue, "&Blue");
        ::AppendMenu(colours, MF_STRING, kPlain, "&Plain");
        // Rewritten as the application's menus rewrite their items: the text goes, the data comes.
        const UINT_PTR data[] = {RGB(200, 0, 0), RGB(1, 1, 1), RGB(0, 200, 0), RGB(0, 0, 240)};
        // Only the first four positions are rewritten: Red, the separator, Green and Blue. Plain,
        // at position 4, stays a string item.
        for (UINT i = 0; i < 4; ++i) {
            const UINT state = ::GetMenuState(colours, i, MF_BYPOSITION);
            const UINT id = ::GetMenuItemID(colours, (int)i);
            // ModifyMenu takes the item's flags from its arguments, so the separator, checked and
            // grayed bits read above are added back. The colour goes where a string pointer would.
            ASSERT_TRUE(::ModifyMenu(colours, i, MF_BYPOSITION | MF_OWNERDRAW | (state & (MF_SEPARATOR | MF_CHECKED |
                                                                                             MF_GRAYED)),
                                     id, reinterpret_cast<LPCSTR>(data[i])));
        }
        ::AppendMenu(bar, MF_POPUP, (UINT_PTR)colours, "&Colours");
        ASSERT_TRUE(::SetMenu(frame.GetSafeHwnd(), bar));
        AfxTestProcessEvents();
    }
    void TearDown() override
    {
        AfxTestCloseMenus();
        if (frame.GetSafeHwnd())
            frame.DestroyWindow();
        AfxTestProcessEvents();
    }
    void Open()
    {
        // 'c' opens the Colours popup through the bar's mnemonic.
        frame.SendMessage(WM_SYSCOMMAND, SC_KEYMENU, 'c');
        AfxTestProcessEvents();
    }
    // The colour in the middle of item `position` as the open popup shows it.
    COLORREF ShownAt(int position)
    {
        MenuSnapshot shot;
        EXPECT_TRUE(AfxTestGrabOpenMenu(shot));
        const RECT r = AfxTestOpenMenuItemRect(position);
        // The colour is sampled at the centre of the item, away from any edge.
        return shot.At((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }

    DrawingFrame frame;
    HMENU colours = nullptr;
};

TEST_F(OwnerDrawnMenus, ThePopupShowsTheOwnersPixelsAtTheOwnersSizes)
{
    Open();
    MenuSnapshot shot;
    ASSERT_TRUE(AfxTestGrabOpenMenu(shot));
    const RECT red = AfxTestOpenMenuItemRect(0);
    const RECT separator = AfxTestOpenMenuItemRect(1);
    EXPECT_EQ(red.bottom - red.top, (LONG)kItemHeight);
    EXPECT_EQ(separator.bottom - separator.top, (LONG)kSeparatorHeight);
    // The width is only at least the owner's, because the menu adds room beside it.
    EXPECT_GE(red.right - red.left, (LONG)kItemWidth);
    // Every pixel of the item is the owner's, corners included.
    for (const POINT p : {POINT{red.left, red.top}, POINT{red.right - 1, red.bottom - 1},
                          POINT{(red.left + red.right) / 2, (red.top + red.bottom) / 2}})
        EXPECT_EQ(shot.At(p.x, p.y), RGB(200, 0, 0)) << p.x << "," << p.y;
    // The separator is owner-drawn too, so it shows its data colour.
    EXPECT_EQ(ShownAt(1), RGB(1, 1, 1));
    EXPECT_EQ(ShownAt(2), RGB(0, 200, 0));
    EXPECT_EQ(ShownAt(3), RGB(0, 0, 240));
    // Plain was never rewritten, so its pixels are not the owner's.
    EXPECT_NE(ShownAt(4), RGB(0, 0, 240)) << "the string item is the platform's to draw";
}

TEST_F(OwnerDrawnMenus, AnItemRewrittenAsOwnerDrawnKeepsItsTextForTheKeyboard)
{
    CString text;
    CMenu::FromHandle(colours)->GetMenuString(kGreen, text, MF_BYCOMMAND);
    EXPECT_EQ(text, "&Green\tCtrl+G");
    // The item data is the colour passed in place of the string in SetUp.
    EXPECT_EQ(::AfxGetMenuItemData(colours, kGreen, MF_BYCOMMAND), (UINT_PTR)RGB(0, 200, 0));
    // Rewritten once more, it still has the text it had as a string item.
    ASSERT_TRUE(::ModifyMenu(colours, kGreen, MF_BYCOMMAND | MF_OWNERDRAW, kGreen, reinterpret_cast<LPCSTR>(7)));
    CMenu::FromHandle(colours)->GetMenuString(kGreen, text, MF_BYCOMMAND);
    EXPECT_EQ(text, "&Green\tCtrl+G");
    // Appended owner-drawn, an item has no text.
    ::AppendMenu(colours, MF_OWNERDRAW, 700, reinterpret_cast<LPCSTR>(9));
    CMenu::FromHandle(colours)->GetMenuString(700, text, MF_BYCOMMAND);
    EXPECT_EQ(text, "");
}

TEST_F(OwnerDrawnMenus, TheOwnerIsToldEachItemsState)
{
    Open();
    // The colour is unused; the call grabs the open popup before any states are read.
    ShownAt(0);
    EXPECT_EQ(frame.lastState[RGB(0, 200, 0)], (UINT)ODS_CHECKED);
    EXPECT_EQ(frame.lastState[RGB(0, 0, 240)], (UINT)ODS_GRAYED);
    // The first Down highlights Red at position 0.
    ASSERT_TRUE(AfxTestMenuKey(VK_DOWN));
    AfxTestProcessEvents();
    ASSERT_EQ(AfxTestActiveMenuItem(), (UINT)kRed);
    EXPECT_EQ(ShownAt(0), kSelected);
    EXPECT_TRUE(frame.lastState[RGB(200, 0, 0)] & ODS_SELECTED);
    ASSERT_TRUE(AfxTestMenuKey(VK_DOWN)); // over the separator
    AfxTestProcessEvents();
    EXPECT_EQ(AfxTestActiveMenuItem(), (UINT)kGreen);
    EXPECT_EQ(ShownAt(0), RGB(200, 0, 0)) << "the item left is drawn unselected again";
    EXPECT_EQ(ShownAt(2), kSelected);
    // Checked and selected combine in one state.
    EXPECT_EQ(frame.lastState[RGB(0, 200, 0)], (UINT)(ODS_SELECTED | ODS_CHECKED));
}

TEST_F(OwnerDrawnMenus, LettersArrowsEnterAndTheMouseChooseOwnerDrawnItems)
{
    struct Case {
        const char* name;
        // Captureless lambdas convert to this plain function pointer.
        void (*act)();
        UINT chosen;
    };
    const Case cases[] = {
        {"letter", [] { AfxTestMenuKey('G', "g"); }, kGreen},
        {"arrows and Enter",
         [] {
             AfxTestMenuKey(VK_DOWN);
             AfxTestMenuKey(VK_RETURN);
         },
         kRed},
        {"mouse", [] { AfxTestClickOpenMenuItem(2); }, kGreen},
        {"letter of a grayed item", [] { AfxTestMenuKey('B', "b"); }, 0},
        {"mouse on a grayed item", [] { AfxTestClickOpenMenuItem(3); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame.commands.clear();
        Open();
        c.act();
        AfxTestProcessEvents();
        // A chosen value of 0 means no command is expected.
        EXPECT_EQ(frame.commands, c.chosen ? std::vector<UINT>{c.chosen} : std::vector<UINT>{});
        AfxTestCloseMenus();
    }
}

TEST_F(OwnerDrawnMenus, AnOwnerThatDoesNotMeasureLeavesItToTheMenuObject)
{
    MeasuringMenu object;
    // The menu object only wraps the frame's popup, so its MeasureItem is called for items the
    // frame leaves unmeasured.
    ASSERT_TRUE(object.Attach(colours));
    frame.answerMeasure = false;
    Open();
    const RECT red = AfxTestOpenMenuItemRect(0);
    EXPECT_EQ(red.bottom - red.top, 31);
    EXPECT_GE(red.right - red.left, 90);
    AfxTestCloseMenus();
    // The handle is taken back from the object before it goes out of scope, since the frame's bar
    // still holds the menu.
    object.Detach();
}

} // namespace

// The menu leaves room for a check mark beside the owner's width, and draws a
// sub-menu's arrow there over what the owner painted.
TEST_F(OwnerDrawnMenus, AnOwnerDrawnSubMenuItemGetsTheArrowInTheRoomTheMenuAdds)
{
    HMENU more = ::CreatePopupMenu();
    ::AppendMenu(more, MF_STRING, kPlain + 1, "&Inner");
    // The sub-menu item lands at position 5, after Plain. Its data is Red's colour, so the owner
    // fills it red.
    ASSERT_TRUE(::AppendMenu(colours, MF_POPUP | MF_OWNERDRAW, (UINT_PTR)more,
                             reinterpret_cast<LPCSTR>((UINT_PTR)RGB(200, 0, 0))));
    Open();
    MenuSnapshot shot;
    ASSERT_TRUE(AfxTestGrabOpenMenu(shot));
    const RECT sub = AfxTestOpenMenuItemRect(5);
    // The room the menu adds at the right of an owner-drawn item, one pixel less than the
    // check-mark width.
    const LONG room = ::GetSystemMetrics(SM_CXMENUCHECK) - 1;
    EXPECT_GE(sub.right - sub.left, (LONG)kItemWidth + room);
    int arrow = 0;
    for (LONG y = sub.top; y < sub.bottom; ++y)
        for (LONG x = sub.right - room; x < sub.right; ++x)
            arrow += shot.At(x, y) == ::GetSysColor(COLOR_MENUTEXT);
    EXPECT_GE(arrow, 6) << "no arrow in the room at the right";
    // The left of the item is still the owner's red, so the arrow is drawn only in the added room.
    EXPECT_EQ(shot.At(sub.left + 2, (sub.top + sub.bottom) / 2), RGB(200, 0, 0));
    // A plain owner-drawn item keeps the room but has no arrow.
    const RECT red = AfxTestOpenMenuItemRect(0);
    // For the plain Red item, the owner's fill reaches the whole added strip.
    for (LONG x = red.right - room; x < red.right; ++x)
        EXPECT_EQ(shot.At(x, (red.top + red.bottom) / 2), RGB(200, 0, 0));
}

TEST(MenuSettings, FlatMenusHighContrastAndTheThemeAreOffUntilSet)
{
    // Started at TRUE, so the read has to write FALSE.
    BOOL flat = TRUE;
    ASSERT_TRUE(::SystemParametersInfo(SPI_GETFLATMENU, 0, &flat, 0));
    EXPECT_FALSE(flat);
    HIGHCONTRAST contrast{};
    contrast.cbSize = sizeof(contrast);
    // Flags set before the read, so a read that did not clear them fails.
    contrast.dwFlags = HCF_HIGHCONTRASTON;
    ASSERT_TRUE(::SystemParametersInfo(SPI_GETHIGHCONTRAST, sizeof(contrast), &contrast, 0));
    EXPECT_EQ(contrast.dwFlags, 0u);
    EXPECT_FALSE(::IsThemeActive());

    // Each set as Windows takes it: flat menus in the pointer itself, high
    // contrast in its record, whose size must be right.
    ASSERT_TRUE(::SystemParametersInfo(SPI_SETFLATMENU, 0, reinterpret_cast<PVOID>(1), 0));
    ASSERT_TRUE(::SystemParametersInfo(SPI_GETFLATMENU, 0, &flat, 0));
    EXPECT_TRUE(flat);
    contrast.dwFlags = HCF_HIGHCONTRASTON;
    ASSERT_TRUE(::SystemParametersInfo(SPI_SETHIGHCONTRAST, sizeof(contrast), &contrast, 0));
    contrast.dwFlags = 0;
    ASSERT_TRUE(::SystemParametersInfo(SPI_GETHIGHCONTRAST, sizeof(contrast), &contrast, 0));
    EXPECT_EQ(contrast.dwFlags, (DWORD)HCF_HIGHCONTRASTON);
    HIGHCONTRAST wrong{};
    // A record whose cbSize is 0 is refused.
    EXPECT_FALSE(::SystemParametersInfo(SPI_GETHIGHCONTRAST, 0, &wrong, 0)) << "cbSize not set";
    AfxSetThemeActive(TRUE);
    EXPECT_TRUE(::IsThemeActive());

    ::SystemParametersInfo(SPI_SETFLATMENU, 0, nullptr, 0);
    contrast.dwFlags = 0;
    ::SystemParametersInfo(SPI_SETHIGHCONTRAST, sizeof(contrast), &contrast, 0);
    AfxSetThemeActive(FALSE);
    ASSERT_TRUE(::SystemParametersInfo(SPI_GETFLATMENU, 0, &flat, 0));
    EXPECT_FALSE(flat);
}
