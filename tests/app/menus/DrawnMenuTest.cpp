// The application's owner-drawn menus: items turned into owner-drawn items with
// their records, the records kept in step with the menu, mnemonics, icons shared
// between menus, and the pixels of each kind of item in the styles.
#include "app/DrawnMenu.h"
#include "app/MenuColors.h"
#include "app/MenuGlyphs.h"

#include "platform/base/Clock.h"
#include "platform/base/ResourceBitmaps.h"
#include "platform/base/ResourceToolbars.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/testing/SurfaceProbe.h"
#include "platform/wnd/CWnd.h"
#include "platform/wnd/MenuTestProbe.h"
#include "platform/wnd/WndTestInput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace {

enum : UINT { kOpen = 57601, kSave = 57603, kSelect = 55032, kZoom = 55034, kClose = 0xF060, kToolbar = 64901 };

// A toolbar of 16x15 images on a grey mask: Open (red square), a separator, Save
// (blue square), Open again.
constexpr COLORREF kMaskGrey = RGB(192, 192, 192);
constexpr int kIconW = 16, kIconH = 15;
constexpr DWORD kRed = 0xC80000, kBlue = 0x0000F0;

std::array<DWORD, 3 * kIconW * kIconH> MakePictures()
{
    std::array<DWORD, 3 * kIconW * kIconH> p{};
    for (int y = 0; y < kIconH; ++y)
        for (int x = 0; x < 3 * kIconW; ++x) {
            const int i = x / kIconW, lx = x % kIconW;
            const bool square = lx >= 6 && lx < 10 && y >= 5 && y < 9;
            p[(size_t)(y * 3 * kIconW + x)] = square ? (i == 1 ? kBlue : kRed) : 0xC0C0C0;
        }
    return p;
}
const std::array<DWORD, 3 * kIconW * kIconH> kPictures = MakePictures();
const ResourceBitmap kPictureBitmap{3 * kIconW, kIconH, kPictures.data()};
const WORD kButtons[] = {kOpen, 0, kSave, kOpen};
const ResourceToolbar kTestToolbar{kIconW, kIconH, 4, kButtons};
const ResourceBitmapRegistration kBitmapRegistration(kToolbar, kPictureBitmap);
const ResourceToolbarRegistration kToolbarRegistration(kToolbar, kTestToolbar);

// File: &Open, separator, &Save (checked), &Select (grayed); Tools: &Zoom, &Close
// (the system's close command).
HMENU MakeBar()
{
    HMENU bar = ::CreateMenu();
    HMENU file = ::CreatePopupMenu();
    ::AppendMenu(file, MF_STRING, kOpen, "&Open...\tCtrl+O");
    ::AppendMenu(file, MF_SEPARATOR, 0, nullptr);
    ::AppendMenu(file, MF_STRING | MF_CHECKED, kSave, "&Save");
    ::AppendMenu(file, MF_STRING | MF_GRAYED, kSelect, "&Select");
    HMENU tools = ::CreatePopupMenu();
    ::AppendMenu(tools, MF_STRING, kZoom, "&Zoom");
    ::AppendMenu(tools, MF_STRING, kClose, "&Close\tAlt+F4");
    ::AppendMenu(bar, MF_POPUP, (UINT_PTR)file, "&File");
    ::AppendMenu(bar, MF_POPUP, (UINT_PTR)tools, "&Tools");
    return bar;
}

class DrawnMenus : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousStyle = CDrawnMenu::SetMenuStyle(9);
        ASSERT_TRUE(menu.LoadMenuHandle(MakeBar()));
        file = dynamic_cast<CDrawnMenu*>(menu.GetSubMenu(0));
        ASSERT_NE(file, nullptr);
    }
    void TearDown() override { CDrawnMenu::SetMenuStyle(previousStyle); }

    // Draws item `position` of File into a 200 x 22 surface.
    TestSurface Draw(int position, UINT state, int style = 9, CDrawnMenu* in = nullptr)
    {
        if (!in)
            in = file;
        CDrawnMenu::SetMenuStyle(style);
        TestSurface surface(200, 22, RGB(1, 2, 3));
        CDC dc;
        surface.AttachTo(dc);
        DRAWITEMSTRUCT draw{};
        draw.CtlType = ODT_MENU;
        draw.itemID = (UINT)in->ItemAt(position)->m_commandId;
        draw.itemAction = ODA_DRAWENTIRE;
        draw.itemState = state;
        draw.hwndItem = reinterpret_cast<HWND>(in->GetSafeHmenu());
        draw.hDC = dc.GetSafeHdc();
        draw.rcItem = RECT{0, 0, 200, 22};
        draw.itemData = reinterpret_cast<UINT_PTR>(in->ItemAt(position));
        in->DrawItem(&draw);
        CDrawnMenu::SetMenuStyle(9);
        return surface;
    }

    int previousStyle = 2;
    CDrawnMenu menu;
    CDrawnMenu* file = nullptr;
};

const COLORREF kBack9 = MixColors86(RGB(243, 242, 255), ::GetSysColor(COLOR_MENU));

TEST_F(DrawnMenus, EveryItemBecomesOwnerDrawnWithItsRecord)
{
    ASSERT_EQ(file->ItemCount(), 4);
    const char* texts[] = {"&Open...\tCtrl+O", "", "&Save", "&Select"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const UINT state = ::GetMenuState(file->GetSafeHmenu(), (UINT)i, MF_BYPOSITION);
        EXPECT_TRUE(state & MF_OWNERDRAW);
        EXPECT_EQ(::AfxGetMenuItemData(file->GetSafeHmenu(), (UINT)i, MF_BYPOSITION),
                  reinterpret_cast<UINT_PTR>(file->ItemAt(i)));
        EXPECT_STREQ((LPCSTR)file->ItemAt(i)->m_text, texts[i]);
    }
    EXPECT_TRUE(::GetMenuState(file->GetSafeHmenu(), kSave, MF_BYCOMMAND) & MF_CHECKED) << "states are kept";
    EXPECT_TRUE(::GetMenuState(file->GetSafeHmenu(), kSelect, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_EQ(::AfxGetMenuItemData(menu.GetSafeHmenu(), 0, MF_BYPOSITION), reinterpret_cast<UINT_PTR>(menu.ItemAt(0)))
        << "the bar's items too";
    EXPECT_EQ(file->ParentMenu(), menu.GetSafeHmenu());
    EXPECT_TRUE(file->IsPopup());
    EXPECT_FALSE(menu.IsPopup());
}

TEST_F(DrawnMenus, ConvertingAgainKeepsTheRecordsOfItemsThatStayed)
{
    CDrawnMenuItemData* save = file->ItemAt(2);
    CDrawnMenuItemData* select = file->ItemAt(3);
    ASSERT_TRUE(::DeleteMenu(file->GetSafeHmenu(), 0, MF_BYPOSITION));
    ::AppendMenu(file->GetSafeHmenu(), MF_STRING, 60001, "&New item");
    file->ConvertItems();
    ASSERT_EQ(file->ItemCount(), 4);
    EXPECT_EQ(file->ItemAt(1), save);
    EXPECT_EQ(file->ItemAt(2), select);
    EXPECT_EQ(file->ItemAt(3)->m_commandId, 60001u);
    EXPECT_STREQ((LPCSTR)file->ItemAt(3)->m_text, "&New item");
    EXPECT_TRUE(::GetMenuState(file->GetSafeHmenu(), 3, MF_BYPOSITION) & MF_OWNERDRAW);
}

TEST_F(DrawnMenus, TextsChangeInTheRecordAndTheItemStaysOwnerDrawn)
{
    ASSERT_TRUE(menu.SetMenuText(kSave, "Save &All", MF_BYCOMMAND));
    CString text;
    ASSERT_TRUE(menu.GetItemText(kSave, text));
    EXPECT_STREQ((LPCSTR)text, "Save &All");
    const UINT state = ::GetMenuState(file->GetSafeHmenu(), 2, MF_BYPOSITION);
    EXPECT_TRUE(state & MF_OWNERDRAW);
    EXPECT_TRUE(state & MF_CHECKED);
    EXPECT_EQ(::AfxGetMenuItemData(file->GetSafeHmenu(), 2, MF_BYPOSITION), reinterpret_cast<UINT_PTR>(file->ItemAt(2)));
    // A popup item renamed keeps its sub-menu.
    ASSERT_TRUE(menu.SetMenuText(0, "&Document", MF_BYPOSITION));
    EXPECT_EQ(::GetSubMenu(menu.GetSafeHmenu(), 0), file->GetSafeHmenu());
    EXPECT_FALSE(menu.SetMenuText(9999, "x", MF_BYCOMMAND));
}

TEST_F(DrawnMenus, StylesAreChosenByIdAndUnknownIdsAreRefused)
{
    EXPECT_EQ(CDrawnMenu::GetMenuStyle(), 9);
    EXPECT_EQ(CDrawnMenu::SetMenuStyle(10), -1);
    EXPECT_EQ(CDrawnMenu::SetMenuStyle(-1), -1);
    EXPECT_EQ(CDrawnMenu::GetMenuStyle(), 9);
    EXPECT_EQ(CDrawnMenu::SetMenuStyle(3), 9);
    EXPECT_EQ(CDrawnMenu::SetMenuStyle(9), 3);
}

TEST_F(DrawnMenus, AMnemonicChoosesTheFirstItemThatMarksIt)
{
    EXPECT_EQ(CDrawnMenu::FindShortcut('S', 0, file), (LRESULT)MAKELPARAM(2, 2));
    EXPECT_EQ(CDrawnMenu::FindShortcut('o', 0, file), (LRESULT)MAKELPARAM(0, 2));
    EXPECT_EQ(CDrawnMenu::FindShortcut('l', 0, file), 0) << "a letter without '&' is never chosen";
    CMenu plain;
    plain.CreatePopupMenu();
    plain.AppendMenu(MF_STRING, 1, "&Select");
    EXPECT_EQ(CDrawnMenu::FindShortcut('s', 0, &plain), 0) << "only drawn menus";
}

TEST_F(DrawnMenus, ItemsAreMeasuredByRoutineCWithTheMenusIconSize)
{
    MEASUREITEMSTRUCT separator{ODT_MENU, 0, 0, 0, 0, reinterpret_cast<UINT_PTR>(file->ItemAt(1))};
    file->MeasureItem(&separator);
    EXPECT_EQ(separator.itemWidth, 3u);
    EXPECT_EQ(separator.itemHeight, 3u);
    MEASUREITEMSTRUCT open{ODT_MENU, 0, kOpen, 0, 0, reinterpret_cast<UINT_PTR>(file->ItemAt(0))};
    file->MeasureItem(&open);
    MEASUREITEMSTRUCT save{ODT_MENU, 0, kSave, 0, 0, reinterpret_cast<UINT_PTR>(file->ItemAt(2))};
    file->MeasureItem(&save);
    const int menuHeight = ::GetSystemMetrics(SM_CYMENU);
    EXPECT_EQ((int)open.itemHeight, 15 + 8 < menuHeight ? menuHeight : 22);
    // The accelerator is measured as "nnn" and its text: wider than the label alone.
    EXPECT_GT(open.itemWidth, save.itemWidth);
    EXPECT_GE((int)save.itemWidth, 16 + menuHeight / 2 + 6);
    // A record of another menu is not this menu's to measure.
    MEASUREITEMSTRUCT foreign{ODT_MENU, 0, kZoom, 0, 0, reinterpret_cast<UINT_PTR>(
                                                           dynamic_cast<CDrawnMenu*>(menu.GetSubMenu(1))->ItemAt(0))};
    file->MeasureItem(&foreign);
    EXPECT_EQ(foreign.itemWidth, 0u);
}

TEST_F(DrawnMenus, Style9PaintsTheSideBarBackgroundSelectionAndSeparator)
{
    const COLORREF highlight = ::GetSysColor(COLOR_HIGHLIGHT);
    const TestSurface normal = Draw(0, 0);
    EXPECT_EQ(normal.GetPixel(0, 11), kBack9) << "the side bar starts in the background colour";
    EXPECT_EQ(normal.GetPixel(22, 11), GradientStep(kBack9, RGB(152, 149, 192), 22, 22));
    EXPECT_EQ(normal.GetPixel(199, 0), kBack9);
    EXPECT_EQ(normal.GetPixel(199, 21), kBack9);
    const TestSurface selected = Draw(0, ODS_SELECTED);
    EXPECT_EQ(selected.GetPixel(0, 0), highlight) << "framed";
    EXPECT_EQ(selected.GetPixel(199, 21), highlight);
    EXPECT_EQ(selected.GetPixel(5, 1), RGB(224, 223, 244)) << "filled over the side bar";
    EXPECT_EQ(selected.GetPixel(198, 20), RGB(224, 223, 244));
    const TestSurface separator = Draw(1, 0);
    EXPECT_EQ(separator.GetPixel(100, 11), ::GetSysColor(COLOR_GRAYTEXT));
    EXPECT_EQ(separator.GetPixel(199, 11), ::GetSysColor(COLOR_GRAYTEXT));
    EXPECT_EQ(separator.GetPixel(100, 10), kBack9);
    EXPECT_EQ(separator.GetPixel(27, 11), kBack9) << "the line starts 4 pixels into the text area";
}

// Counts the pixels of the text area (right of the side bar) in `color`.
int CountInText(const TestSurface& s, COLORREF color)
{
    int n = 0;
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 30; x < s.Width(); ++x)
            n += s.GetPixel(x, y) == color;
    return n;
}

TEST_F(DrawnMenus, LabelsAndAcceleratorsInTheirColours)
{
    const TestSurface open = Draw(0, 0);
    EXPECT_GT(CountInText(open, ::GetSysColor(COLOR_MENUTEXT)), 10);
    // The accelerator ends 15 pixels left of the item's right edge.
    int rightmost = -1;
    for (int y = 0; y < 22; ++y)
        for (int x = 30; x < 200; ++x)
            if (open.GetPixel(x, y) == ::GetSysColor(COLOR_MENUTEXT))
                rightmost = std::max(rightmost, x);
    EXPECT_LE(rightmost, 184);
    EXPECT_GE(rightmost, 175);
    const TestSurface grayed = Draw(3, ODS_GRAYED);
    EXPECT_EQ(CountInText(grayed, ::GetSysColor(COLOR_MENUTEXT)), 0);
    EXPECT_GT(CountInText(grayed, ::GetSysColor(COLOR_GRAYTEXT)), 10);
}

TEST_F(DrawnMenus, ACheckedItemWithoutIconShowsAMarkOnAPaleOrOrangeBox)
{
    const TestSurface normal = Draw(2, ODS_CHECKED);
    EXPECT_EQ(normal.GetPixel(3, 3), RGB(255, 254, 226));
    EXPECT_EQ(normal.GetPixel(1, 1), ::GetSysColor(COLOR_HIGHLIGHT)) << "the box's frame";
    EXPECT_GT(CountInText(normal, 0) + [&] {
        int n = 0;
        for (int y = 0; y < 22; ++y)
            for (int x = 0; x < 24; ++x)
                n += normal.GetPixel(x, y) == ::GetSysColor(COLOR_MENUTEXT);
        return n;
    }(), 0) << "a mark";
    const TestSurface selected = Draw(2, ODS_CHECKED | ODS_SELECTED);
    EXPECT_EQ(selected.GetPixel(3, 3), RGB(254, 128, 62));
}

TEST_F(DrawnMenus, TheOtherStylesShowTheirOwnColours)
{
    const COLORREF menuColour = ::GetSysColor(COLOR_MENU);
    const COLORREF highlight = ::GetSysColor(COLOR_HIGHLIGHT);
    const COLORREF window = ::GetSysColor(COLOR_WINDOW);
    struct Case {
        int style;
        COLORREF background; // far right, unselected
        COLORREF selection;  // inside, selected
    };
    const Case cases[] = {
        {0, menuColour, highlight}, {1, menuColour, highlight}, {4, menuColour, highlight},
        {5, menuColour, highlight},
        {2, MixColors86(window, menuColour), MixColors70(window, highlight)},
        {3, MixColors86(window, menuColour), MixColors70(window, highlight)},
        {8, kBack9, RGB(224, 223, 244)}, {9, kBack9, RGB(224, 223, 244)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        EXPECT_EQ(Draw(0, 0, c.style).GetPixel(199, 1), c.background);
        EXPECT_EQ(Draw(0, ODS_SELECTED, c.style).GetPixel(197, 2), c.selection);
    }
}

// The leftmost and rightmost columns (x) of the text area holding `color`; -1 when none.
std::pair<int, int> InkColumns(const TestSurface& s, COLORREF color, int from = 30)
{
    int left = -1, right = -1;
    for (int y = 0; y < s.Height(); ++y)
        for (int x = from; x < s.Width(); ++x)
            if (s.GetPixel(x, y) == color) {
                left = left < 0 ? x : std::min(left, x);
                right = std::max(right, x);
            }
    return {left, right};
}

// The 3-D edges of the classic styles: the button highlight and shadow, in the
// shaded styles the menu colour lightened and darkened by 60.
struct Edges {
    COLORREF light, dark;
};
Edges EdgesOf(int style)
{
    const COLORREF menu = ::GetSysColor(COLOR_MENU);
    if (style == 6 || style == 7)
        return {LightenColor(60, menu), DarkenColor(60, menu)};
    return {::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW)};
}

TEST_F(DrawnMenus, TheShadedStylesRunEveryItemFromLightToDark)
{
    const COLORREF menu = ::GetSysColor(COLOR_MENU);
    const COLORREF highlight = ::GetSysColor(COLOR_HIGHLIGHT);
    for (int style : {6, 7}) {
        SCOPED_TRACE(style);
        const Edges edges = EdgesOf(style);
        // A 22-pixel item: bands of 2 from the top (i = 0) to i = n = 20.
        const TestSurface normal = Draw(0, 0, style);
        EXPECT_EQ(normal.GetPixel(199, 0), LightenColor(30, menu));
        EXPECT_EQ(normal.GetPixel(199, 10), GradientStep(LightenColor(30, menu), DarkenColor(30, menu), 10, 20));
        EXPECT_EQ(normal.GetPixel(199, 21), DarkenColor(30, menu));
        EXPECT_EQ(normal.GetPixel(5, 21), DarkenColor(30, menu)) << "the icon column too";
        // Selected without icon or check: the highlight's gradient over the whole
        // item in a sunken edge.
        const TestSurface selected = Draw(0, ODS_SELECTED, style);
        EXPECT_EQ(selected.GetPixel(0, 0), edges.dark);
        EXPECT_EQ(selected.GetPixel(100, 0), edges.dark);
        EXPECT_EQ(selected.GetPixel(199, 21), edges.light);
        EXPECT_EQ(selected.GetPixel(199, 5), edges.light);
        EXPECT_EQ(selected.GetPixel(100, 1), LightenColor(30, highlight));
        EXPECT_EQ(selected.GetPixel(100, 20), DarkenColor(30, highlight));
        EXPECT_GT(CountInText(selected, ::GetSysColor(COLOR_HIGHLIGHTTEXT)), 10);
    }
}

TEST_F(DrawnMenus, TheClassicStylesEdgeTheirChecksAndEmbossGreyText)
{
    const COLORREF menuText = ::GetSysColor(COLOR_MENUTEXT);
    const COLORREF highlight = ::GetSysColor(COLOR_HIGHLIGHT);
    for (int style : {0, 1, 4, 5, 6, 7}) {
        SCOPED_TRACE(style);
        const Edges edges = EdgesOf(style);
        // The label 16 + 12 pixels in, the accelerator ending 16 pixels before the right edge.
        const auto [left, right] = InkColumns(Draw(0, 0, style), menuText, 0);
        EXPECT_GE(left, 28);
        EXPECT_LE(left, 30);
        EXPECT_LE(right, 200 - 16 - 1);
        EXPECT_GE(right, 200 - 16 - 5);

        // A grey item not lit: the button highlight one pixel down and right, the grey over it.
        const TestSurface grayed = Draw(3, ODS_GRAYED, style);
        EXPECT_GT(CountInText(grayed, ::GetSysColor(COLOR_BTNHIGHLIGHT)), 10) << "no embossing";
        EXPECT_GT(CountInText(grayed, ::GetSysColor(COLOR_GRAYTEXT)), 10);
        EXPECT_EQ(InkColumns(grayed, ::GetSysColor(COLOR_BTNHIGHLIGHT), 0).first,
                  InkColumns(grayed, ::GetSysColor(COLOR_GRAYTEXT), 0).first + 1);

        // A checked item: a sunken box in the icon column (its width + 6, less 1
        // and 2) round the check; the selection lies right of the column.
        for (UINT state : {(UINT)ODS_CHECKED, (UINT)(ODS_CHECKED | ODS_SELECTED)}) {
            SCOPED_TRACE(state);
            const TestSurface checked = Draw(2, state, style);
            EXPECT_EQ(checked.GetPixel(1, 1), edges.dark);
            EXPECT_EQ(checked.GetPixel(1, 10), edges.dark);
            EXPECT_EQ(checked.GetPixel(10, 1), edges.dark);
            EXPECT_EQ(checked.GetPixel(19, 20), edges.light);
            EXPECT_EQ(checked.GetPixel(19, 10), edges.light);
            EXPECT_EQ(checked.GetPixel(10, 20), edges.light);
            int mark = 0;
            for (int y = 2; y < 20; ++y)
                for (int x = 2; x < 19; ++x)
                    mark += checked.GetPixel(x, y) == menuText;
            EXPECT_GT(mark, 10) << "no check";
        }
        const TestSurface checkedSelected = Draw(2, ODS_CHECKED | ODS_SELECTED, style);
        if (style == 6 || style == 7) {
            EXPECT_EQ(checkedSelected.GetPixel(22, 0), edges.dark);
            EXPECT_EQ(checkedSelected.GetPixel(100, 1), LightenColor(30, highlight));
        } else {
            EXPECT_EQ(checkedSelected.GetPixel(22, 0), highlight);
            EXPECT_EQ(checkedSelected.GetPixel(21, 0), ::GetSysColor(COLOR_MENU)) << "the column keeps its ground";
        }

        // Separators are etched.
        const TestSurface separator = Draw(1, 0, style);
        EXPECT_EQ(separator.GetPixel(100, 10), ::GetSysColor(COLOR_BTNSHADOW));
        EXPECT_EQ(separator.GetPixel(100, 11), ::GetSysColor(COLOR_BTNHIGHLIGHT));
    }
}

TEST_F(DrawnMenus, ClassicMenuBarItemsRiseWhenHotAndSinkWhenOpen)
{
    const COLORREF menuText = ::GetSysColor(COLOR_MENUTEXT);
    const COLORREF ground = ::GetSysColor(COLOR_MENU);
    for (int style : {0, 1, 6, 7}) {
        SCOPED_TRACE(style);
        const Edges edges = EdgesOf(style);
        const TestSurface normal = Draw(0, 0, style, &menu);
        const int label = InkColumns(normal, menuText, 0).first;
        EXPECT_GE(label, 6) << "6 pixels in, not centred";
        EXPECT_LE(label, 8);
        if (style >= 6) {
            EXPECT_EQ(normal.GetPixel(199, 0), LightenColor(30, ground));
            EXPECT_EQ(normal.GetPixel(199, 21), DarkenColor(30, ground));
        } else {
            EXPECT_EQ(normal.GetPixel(199, 0), ground);
            EXPECT_EQ(normal.GetPixel(199, 21), ground);
        }
        // Selected without an open popup: hot, raised.
        const TestSurface hot = Draw(0, ODS_SELECTED, style, &menu);
        EXPECT_EQ(hot.GetPixel(0, 0), edges.light);
        EXPECT_EQ(hot.GetPixel(199, 21), edges.dark);
        EXPECT_EQ(InkColumns(hot, menuText, 0).first, label);
        // Open: sunken, the label pressed one pixel down and right.
        CDrawnMenu::AfterInitMenuPopup(nullptr, file, 0, FALSE);
        const TestSurface open = Draw(0, ODS_SELECTED, style, &menu);
        file->OnClosePopup();
        EXPECT_EQ(open.GetPixel(0, 0), edges.dark);
        EXPECT_EQ(open.GetPixel(199, 21), edges.light);
        EXPECT_EQ(InkColumns(open, menuText, 0).first, label + 1);
    }
    for (int style : {4, 5}) {
        SCOPED_TRACE(style);
        // A flat bar: the lit item filled, its label centred in the highlight text colour.
        const TestSurface normal = Draw(0, 0, style, &menu);
        EXPECT_EQ(normal.GetPixel(0, 0), ground);
        EXPECT_GT(InkColumns(normal, menuText, 0).first, 60) << "centred";
        const TestSurface hot = Draw(0, ODS_SELECTED, style, &menu);
        EXPECT_EQ(hot.GetPixel(0, 0), ::GetSysColor(COLOR_HIGHLIGHT));
        EXPECT_EQ(hot.GetPixel(199, 21), ::GetSysColor(COLOR_HIGHLIGHT));
        EXPECT_GT(InkColumns(hot, ::GetSysColor(COLOR_HIGHLIGHTTEXT), 0).first, 60);
    }
}

TEST_F(DrawnMenus, SystemCommandsShowTheirMarkInTheIconColumn)
{
    auto* tools = dynamic_cast<CDrawnMenu*>(menu.GetSubMenu(1));
    ASSERT_NE(tools, nullptr);
    for (int style : {9, 0, 6}) {
        SCOPED_TRACE(style);
        const TestSurface close = Draw(1, 0, style, tools);
        int mark = 0;
        for (int y = 0; y < 22; ++y)
            for (int x = 0; x < 22; ++x)
                mark += close.GetPixel(x, y) == ::GetSysColor(COLOR_MENUTEXT);
        EXPECT_GT(mark, 8) << "no close mark";
        EXPECT_EQ(close.GetPixel(11, 11), ::GetSysColor(COLOR_MENUTEXT)) << "the cross meets in the middle";
    }
}

TEST(MenuGlyphs, TheCheckTheBulletAndTheSystemMarks)
{
    const COLORREF ink = RGB(0, 0, 0), paper = RGB(255, 255, 255);
    const auto draw = [&](char glyph, bool bold) {
        TestSurface s(24, 24, paper);
        CDC dc;
        s.AttachTo(dc);
        DrawMenuGlyph(&dc, RECT{0, 0, 24, 24}, glyph, bold, ink);
        return s;
    };
    const auto count = [&](const TestSurface& s) {
        int n = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x)
                n += s.GetPixel(x, y) == ink;
        return n;
    };
    // The check: a short stroke down to its lowest point, a long one up to the right.
    const TestSurface check = draw(kGlyphCheck, false);
    EXPECT_EQ(check.GetPixel(12 - 3, 12 - 1), ink);
    EXPECT_EQ(check.GetPixel(12 - 1, 12 + 1), ink);
    EXPECT_EQ(check.GetPixel(12 + 3, 12 - 3), ink);
    EXPECT_EQ(check.GetPixel(12 + 3, 12 + 3), paper);
    EXPECT_GT(count(draw(kGlyphCheck, true)), count(check)) << "bold is heavier";
    // The bullet: a round dot, its box's corners left out.
    const TestSurface bullet = draw(kGlyphBullet, false);
    EXPECT_EQ(bullet.GetPixel(12, 12), ink);
    EXPECT_EQ(bullet.GetPixel(9, 10), ink);
    EXPECT_EQ(bullet.GetPixel(9, 9), paper);
    EXPECT_EQ(count(bullet), 32);
    EXPECT_EQ(CheckGlyphOf(false, false), kGlyphCheck);
    EXPECT_EQ(CheckGlyphOf(true, false), kGlyphBullet);
    EXPECT_EQ(CheckGlyphOf(true, true), kGlyphCheck);
    // The system marks by command, the low four bits aside.
    EXPECT_EQ(SystemCommandGlyph(0xF020), kGlyphMinimize);
    EXPECT_EQ(SystemCommandGlyph(0xF032), kGlyphMaximize);
    EXPECT_EQ(SystemCommandGlyph(0xF060), kGlyphClose);
    EXPECT_EQ(SystemCommandGlyph(0xF120), kGlyphRestore);
    EXPECT_EQ(SystemCommandGlyph(0xF100), 0);
    for (char glyph : {kGlyphMinimize, kGlyphMaximize, kGlyphRestore, kGlyphClose})
        EXPECT_GT(count(draw(glyph, false)), 8) << glyph;
    EXPECT_EQ(count(draw('x', false)), 0);
}

TEST_F(DrawnMenus, MenuBarItemsSitOnTheBarColourAndLightUpWhenHotOrOpen)
{
    const COLORREF bar = RGB(152, 149, 192);
    const COLORREF highlight = ::GetSysColor(COLOR_HIGHLIGHT);
    const TestSurface normal = Draw(0, 0, 9, &menu);
    EXPECT_EQ(normal.GetPixel(0, 0), bar);
    EXPECT_EQ(normal.GetPixel(199, 21), bar);
    // Selected without an open popup is hot: framed in the highlight colour over a
    // gradient from lavender, the 4 pixels on the right in the background.
    const TestSurface hot = Draw(0, ODS_SELECTED, 9, &menu);
    EXPECT_EQ(hot.GetPixel(0, 0), highlight);
    EXPECT_EQ(hot.GetPixel(195, 21), highlight);
    EXPECT_EQ(hot.GetPixel(5, 1), RGB(243, 242, 255));
    EXPECT_EQ(hot.GetPixel(198, 10), bar);
    // With its popup open: a darker frame and the gradient towards the bar colour.
    CDrawnMenu::AfterInitMenuPopup(nullptr, file, 0, FALSE);
    const TestSurface open = Draw(0, ODS_SELECTED, 9, &menu);
    EXPECT_EQ(open.GetPixel(0, 0), DarkenColor(128, ::GetSysColor(COLOR_MENU)));
    EXPECT_EQ(open.GetPixel(5, 1), RGB(243, 242, 255));
    EXPECT_EQ(open.GetPixel(5, 20), GradientStep(RGB(243, 242, 255), bar, 20, 20));
    // Its shadow on the bar: each column darker inwards (k = 6, 12, ...), by 5 k below row 7.
    EXPECT_EQ(open.GetPixel(199, 2), bar);
    EXPECT_EQ(open.GetPixel(199, 10), DarkenColor(30, bar));
    EXPECT_EQ(open.GetPixel(198, 10), DarkenColor(60, bar));
    EXPECT_EQ(open.GetPixel(198, 5), DarkenColor(24, bar));
    file->OnClosePopup();
    EXPECT_EQ(Draw(0, ODS_SELECTED, 9, &menu).GetPixel(0, 0), highlight) << "closed: hot again";
}

class DrawnMenuIcons : public DrawnMenus {
protected:
    void TearDown() override
    {
        DrawnMenus::TearDown();
        CDrawnMenuIcons::DeleteUnused();
    }
};

TEST_F(DrawnMenuIcons, AToolbarsPicturesGoToTheItemsOfItsCommands)
{
    ASSERT_TRUE(menu.LoadToolBarIcons(kToolbar));
    const CDrawnMenuItemData* open = file->ItemAt(0);
    const CDrawnMenuItemData* save = file->ItemAt(2);
    ASSERT_NE(open->m_icons, nullptr);
    EXPECT_EQ(open->m_icons, save->m_icons) << "one set";
    EXPECT_EQ(open->m_icons->Ids(), (std::vector<UINT>{kOpen, kSave, kOpen})) << "separators give no id";
    EXPECT_EQ(open->m_imageIndex, 0) << "the first occurrence's picture stays";
    EXPECT_EQ(save->m_imageIndex, 3);
    EXPECT_EQ(open->m_icons->FindImage(kOpen), 6) << "searched from the end";
    EXPECT_EQ(open->m_icons->ImageCount(), 9);
    EXPECT_EQ(file->ItemAt(3)->m_icons, nullptr);

    // A second menu shares the set; each item holds a reference.
    CDrawnMenu other;
    ASSERT_TRUE(other.LoadMenuHandle(MakeBar()));
    ASSERT_TRUE(other.LoadToolBarIcons(kToolbar));
    CDrawnMenuIcons* set = open->m_icons;
    EXPECT_EQ(dynamic_cast<CDrawnMenu*>(other.GetSubMenu(0))->ItemAt(0)->m_icons, set);
    EXPECT_EQ(set->RefCount(), 4);
    EXPECT_EQ(std::count(CDrawnMenuIcons::All().begin(), CDrawnMenuIcons::All().end(), set), 1);
    other.DestroyMenu();
    EXPECT_EQ(set->RefCount(), 2);
}

TEST_F(DrawnMenuIcons, TheStartUpArraysGiveTheirCommandsPictures)
{
    ASSERT_TRUE(menu.LoadIconArray(kStandardMenuIcons, kMaskGrey));
    const CDrawnMenuItemData* open = file->ItemAt(0);
    const CDrawnMenuItemData* save = file->ItemAt(2);
    ASSERT_NE(open->m_icons, nullptr);
    CDrawnMenuIcons* set = open->m_icons;
    EXPECT_EQ(save->m_icons, set);
    EXPECT_EQ(set->Ids().size(), 48u);
    EXPECT_EQ(set->ImageCount(), 3 * 48);
    EXPECT_EQ(set->ImageSize().cx, 16);
    EXPECT_EQ(set->ImageSize().cy, 15);
    EXPECT_EQ(open->m_imageIndex, 3) << "Open is the second picture";
    EXPECT_EQ(save->m_imageIndex, 6);
    EXPECT_EQ(set->FindImage(57651), 41 * 3) << "Tile is listed twice: the last is found";
    EXPECT_EQ(set->FindImage(60134), 47 * 3) << "MapLocator";

    // Every picture shows something on the mask colour; each differs from the
    // others but where a command is listed twice.
    const std::vector<UINT>& ids = set->Ids();
    std::vector<std::vector<COLORREF>> pictures;
    for (int i = 0; i < 48; ++i) {
        std::vector<COLORREF> p;
        int opaque = 0;
        for (int y = 0; y < 15; ++y)
            for (int x = 0; x < 16; ++x) {
                p.push_back(set->PixelOf(3 * i, x, y));
                opaque += p.back() != CLR_INVALID;
            }
        EXPECT_GT(opaque, 20) << "picture " << i << " of command " << ids[(size_t)i];
        EXPECT_LT(opaque, 16 * 15) << "picture " << i << " has no transparent ground";
        for (int j = 0; j < i; ++j) {
            if (ids[(size_t)i] != ids[(size_t)j]) {
                EXPECT_NE(p, pictures[(size_t)j]) << "pictures " << j << " and " << i;
            }
        }
        pictures.push_back(std::move(p));
    }

    // The tool array: the File menu holding Select takes its 18 x 16 icon size.
    ASSERT_TRUE(menu.LoadIconArray(kToolMenuIcons, kMaskGrey));
    EXPECT_EQ(file->ItemAt(3)->m_imageIndex, 0);
    EXPECT_EQ(file->IconSize().cx, 18);
    EXPECT_EQ(file->IconSize().cy, 16);
}

TEST_F(DrawnMenuIcons, AMissingBitmapLeavesTheItemsWithoutIcons)
{
    const size_t before = CDrawnMenuIcons::All().size();
    const WORD missing[] = {64999, 16, 15, kOpen, kSave, 0};
    EXPECT_FALSE(menu.LoadIconArray(missing, kMaskGrey));
    EXPECT_EQ(CDrawnMenuIcons::All().size(), before);
    EXPECT_EQ(file->ItemAt(0)->m_icons, nullptr);
}

TEST_F(DrawnMenuIcons, IconsAreDrawnDimmedDisabledOrRaisedByState)
{
    ASSERT_TRUE(menu.LoadToolBarIcons(kToolbar));
    const COLORREF red = RGB(0xC8, 0, 0);
    const int x = 3, y = (22 - kIconH) / 2; // the icon's place in the side bar
    struct Case {
        const char* what;
        UINT state;
        POINT at;        // a pixel of the red square
        COLORREF colour;
    };
    const COLORREF shadow = ShadowColor(RGB(224, 223, 244));
    const Case cases[] = {
        {"normal: dimmed", 0, {x + 6, y + 5}, DarkenColor(50, red)},
        {"disabled", ODS_GRAYED,
         {x + 6, y + 5},
         MixColors86(LightenColor(100, GrayColor(red)), MenuBackgroundColor(nullptr))},
        {"selected: raised", ODS_SELECTED, {x + 5, y + 4}, red},
        {"selected: its shadow", ODS_SELECTED, {x + 10, y + 9}, shadow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Draw(0, c.state).GetPixel(c.at.x, c.at.y), c.colour);
    }
    EXPECT_EQ(Draw(0, 0).GetPixel(x + 5, y + 4), GradientStep(kBack9, RGB(152, 149, 192), x + 5, 22))
        << "the mask colour lets the side bar through";
}

TEST_F(DrawnMenuIcons, ClassicStylesShowIconsWholeRaisedWhenSelectedAndGreyWhenDisabled)
{
    ASSERT_TRUE(menu.LoadToolBarIcons(kToolbar));
    const COLORREF red = RGB(0xC8, 0, 0);
    const int x = 3, y = (22 - kIconH) / 2;
    for (int style : {0, 6}) {
        SCOPED_TRACE(style);
        const Edges edges = EdgesOf(style);
        EXPECT_EQ(Draw(0, 0, style).GetPixel(x + 6, y + 5), red) << "the picture itself, not dimmed";
        const TestSurface selected = Draw(0, ODS_SELECTED, style);
        EXPECT_EQ(selected.GetPixel(x + 6, y + 5), red);
        EXPECT_EQ(selected.GetPixel(1, 1), edges.light) << "raised";
        EXPECT_EQ(selected.GetPixel(19, 20), edges.dark);
        // The platform's disabled look: brightness 200 x 30 / 100 = 60 gives the
        // grey 128 + 127 x 60 / 255 = 157, over the highlight one pixel down and right.
        const TestSurface disabled = Draw(0, ODS_GRAYED, style);
        EXPECT_EQ(disabled.GetPixel(x + 6, y + 5), RGB(157, 157, 157));
        EXPECT_EQ(disabled.GetPixel(x + 10, y + 9), ::GetSysColor(COLOR_BTNHIGHLIGHT));
    }
}

TEST_F(DrawnMenuIcons, ColourChangesRebuildTheIconsAtMostEveryTwoSeconds)
{
    ASSERT_TRUE(menu.LoadToolBarIcons(kToolbar));
    CDrawnMenuIcons* set = file->ItemAt(0)->m_icons;
    CDrawnMenu::RefreshIcons();
    ::Sleep(0);
    AfxSetTestClockScale(0.01);
    ::Sleep(2100);
    EXPECT_TRUE(CDrawnMenu::RefreshIcons());
    EXPECT_FALSE(CDrawnMenu::RefreshIcons()) << "within 2000 ms";
    ::Sleep(1000);
    EXPECT_FALSE(CDrawnMenu::RefreshIcons());
    ::Sleep(1100);
    EXPECT_TRUE(CDrawnMenu::RefreshIcons());
    AfxSetTestClockScale(1.0);
    // The images keep their order and pictures.
    EXPECT_EQ(set->ImageCount(), 9);
    EXPECT_EQ(set->PixelOf(3, 6, 5), RGB(0, 0, 0xF0));
    EXPECT_EQ(set->PixelOf(4, 6, 5), DarkenColor(50, RGB(0, 0, 0xF0)));
    EXPECT_EQ(set->PixelOf(3, 0, 0), CLR_INVALID) << "the mask stays";
}

// The menus in a window: the platform measures and draws them through their owner.
class DrawnFrame : public CWnd {
public:
    std::vector<UINT> commands;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        commands.push_back(LOWORD(wParam));
        return TRUE;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_MEASUREITEM &&
            CDrawnMenu::HandleMeasureItem(this, reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam)))
            return TRUE;
        if (message == WM_INITMENUPOPUP) {
            const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
            CDrawnMenu::AfterInitMenuPopup(this, CMenu::FromHandle(reinterpret_cast<HMENU>(wParam)), LOWORD(lParam),
                                           HIWORD(lParam));
            return result;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

TEST_F(DrawnMenus, AWindowsMenuIsDrawnInStyle9AndAnswersItsKeys)
{
    DrawnFrame frame;
    ASSERT_TRUE(frame.CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                               400, 300, nullptr, nullptr));
    ASSERT_TRUE(::SetMenu(frame.GetSafeHwnd(), menu.GetSafeHmenu()));
    AfxTestProcessEvents();
    frame.SendMessage(WM_SYSCOMMAND, SC_KEYMENU, 'f');
    AfxTestProcessEvents();
    MenuSnapshot shot;
    ASSERT_TRUE(AfxTestGrabOpenMenu(shot));
    const RECT open = AfxTestOpenMenuItemRect(0);
    const RECT separator = AfxTestOpenMenuItemRect(1);
    EXPECT_EQ(separator.bottom - separator.top, 3);
    EXPECT_EQ(shot.At(open.left, (open.top + open.bottom) / 2), kBack9) << "the side bar";
    EXPECT_EQ(shot.At(open.right - 2, open.top + 1), kBack9);
    ASSERT_TRUE(AfxTestMenuKey('O', "o"));
    AfxTestProcessEvents();
    EXPECT_EQ(frame.commands, std::vector<UINT>{kOpen});
    AfxTestCloseMenus();
    ::SetMenu(frame.GetSafeHwnd(), nullptr);
    frame.DestroyWindow();
    AfxTestProcessEvents();
}

} // namespace
