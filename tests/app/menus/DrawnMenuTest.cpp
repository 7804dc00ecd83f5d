// The application's owner-drawn menus: items turned into owner-drawn items with
// their records, the records kept in step with the menu, mnemonics, icons shared
// between menus, and the pixels of each kind of item in the styles.
#include "app/DrawnMenu.h"
#include "app/MenuColors.h"
#include "app/MenuGlyphs.h"

#include "platform/base/ResourceBitmaps.h"
#include "platform/controls/CImageList.h"
#include "platform/base/ResourceToolbars.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/SystemColours.h"
#include "platform/testing/SurfaceProbe.h"
#include "platform/wnd/CWnd.h"
#include "platform/wnd/SystemSettings.h"
#include "platform/wnd/MenuTestProbe.h"
#include "platform/wnd/WndTestInput.h"
#include "tests/support/GradientFillStep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace {

// Command ids for the test menus. kOpen is listed twice in the toolbar below, so picture lookups
// can be checked for first against last occurrence. kToolbar is the one id under which both the
// bitmap and the toolbar are registered.
enum : UINT { kOpen = 57601, kSave = 57603, kSelect = 55032, kZoom = 55034, kClose = 0xF060, kToolbar = 64901 };

// A toolbar of 16x15 images on a grey mask: Open (red square), a separator, Save
// (blue square), Open again.
constexpr COLORREF kMaskGrey = RGB(192, 192, 192);
// The strip holds three 16 x 15 pictures side by side (48 x 15), one for each toolbar button that
// is not a separator.
constexpr int kIconW = 16, kIconH = 15;
// Pixels are written as 0xRRGGBB, so kRed reads back as RGB(200, 0, 0) and kBlue as RGB(0, 0,
// 240), the values the icon tests compare against.
constexpr DWORD kRed = 0xC80000, kBlue = 0x0000F0;

// Builds the strip row by row, 48 pixels to a row. Each picture is grey (0xC0C0C0, the same value
// as kMaskGrey, so it turns transparent) with a 4 x 4 square at local columns 6..9 and rows 5..8.
std::array<DWORD, 3 * kIconW * kIconH> MakePictures()
{
    std::array<DWORD, 3 * kIconW * kIconH> p{};
    for (int y = 0; y < kIconH; ++y)
        for (int x = 0; x < 3 * kIconW; ++x) {
            // The picture index comes from the column, as does the column inside that picture. For
            // example, x = 22 gives picture 1 and local column 6, which lies inside the square on
            // rows 5..8 and so comes out blue.
            const int i = x / kIconW, lx = x % kIconW;
            const bool square = lx >= 6 && lx < 10 && y >= 5 && y < 9;
            // Picture 1 (Save) gets the blue square; pictures 0 and 2 (both Open) get red. The two
            // Open pictures are therefore identical, while Save differs.
            p[(size_t)(y * 3 * kIconW + x)] = square ? (i == 1 ? kBlue : kRed) : 0xC0C0C0;
        }
    return p;
}
// Defined before kPictureBitmap in the same translation unit, so the language initialises it first
// and the bitmap is handed a filled array.
const std::array<DWORD, 3 * kIconW * kIconH> kPictures = MakePictures();
const ResourceBitmap kPictureBitmap{3 * kIconW, kIconH, kPictures.data()};
// A 0 entry is a separator and takes no picture. The repeated kOpen makes Open own two pictures.
const WORD kButtons[] = {kOpen, 0, kSave, kOpen};
// The count of 4 includes the separator, while the bitmap holds only 3 pictures.
const ResourceToolbar kTestToolbar{kIconW, kIconH, 4, kButtons};
// Registered during static initialisation, so kToolbar can be loaded by id before any test runs.
const ResourceBitmapRegistration kBitmapRegistration(kToolbar, kPictureBitmap);
const ResourceToolbarRegistration kToolbarRegistration(kToolbar, kTestToolbar);

// File: &Open, separator, &Save (checked), &Select (grayed); Tools: &Zoom, &Close
// (the system's close command).
HMENU MakeBar()
{
    // Raw platform menus with no owner yet. The caller hands the returned bar to LoadMenuHandle,
    // which converts it.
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
    // The bar owns both popups through MF_POPUP. Only the bar handle goes back to the caller.
    return bar;
}

// Each test gets a freshly loaded bar in style 9, with `file` pointing at the converted File
// popup.
class DrawnMenus : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The menu style is process-wide state. The style returned here is put back in TearDown so
        // that no test leaves another style behind for the next one.
        previousStyle = CDrawnMenu::SetMenuStyle(9);
        ASSERT_TRUE(menu.LoadMenuHandle(MakeBar()));
        // The cast fails unless LoadMenuHandle also turned the sub-menus into CDrawnMenu objects.
        // Every popup test depends on that.
        file = dynamic_cast<CDrawnMenu*>(menu.GetSubMenu(0));
        ASSERT_NE(file, nullptr);
    }
    void TearDown() override { CDrawnMenu::SetMenuStyle(previousStyle); }

    // Draws item `position` of File into a 200 x 22 surface (or one of the size given).
    TestSurface Draw(int position, UINT state, int style = 9, CDrawnMenu* in = nullptr, SIZE size = {200, 22})
    {
        // Without a menu argument the item comes from File, so positions 0..3 are Open, the
        // separator, Save and Select.
        if (!in)
            in = file;
        // The style is switched only for this one draw and reset to 9 at the end, so a test
        // wanting another style must pass it on every call.
        CDrawnMenu::SetMenuStyle(style);
        // Pre-filled with RGB(1, 2, 3), so a pixel the item leaves unpainted keeps that colour and
        // can be told apart.
        TestSurface surface(size.cx, size.cy, RGB(1, 2, 3));
        CDC dc;
        surface.AttachTo(dc);
        DRAWITEMSTRUCT draw{};
        draw.CtlType = ODT_MENU;
        // itemID and itemData are both taken from the record at `position`. DrawItem finds the
        // item through itemData, the same value the menu stores as its item data.
        draw.itemID = (UINT)in->ItemAt(position)->m_commandId;
        draw.itemAction = ODA_DRAWENTIRE;
        draw.itemState = state;
        // The menu handle goes in hwndItem, as the platform does for ODT_MENU items.
        draw.hwndItem = reinterpret_cast<HWND>(in->GetSafeHmenu());
        draw.hDC = dc.GetSafeHdc();
        draw.rcItem = RECT{0, 0, size.cx, size.cy};
        draw.itemData = reinterpret_cast<UINT_PTR>(in->ItemAt(position));
        in->DrawItem(&draw);
        // Resets the style to 9 before returning the surface, so later fixture code sees style 9
        // again.
        CDrawnMenu::SetMenuStyle(9);
        return surface;
    }

    // Overwritten by SetUp before TearDown reads it.
    int previousStyle = 2;
    CDrawnMenu menu;
    // Points at a sub-menu object reached through `menu` and is never deleted here.
    CDrawnMenu* file = nullptr;
};

// Style 9's popup background: the lavender mixed with the system menu colour. It is computed once
// per run from the colour in effect at static initialisation.
const COLORREF kBack9 = MixColors86(RGB(243, 242, 255), ::GetSysColor(COLOR_MENU));
// The dark end of style 9's side-bar gradient, which is also the colour menu-bar items sit on.
const COLORREF kBar9 = RGB(152, 149, 192);
const COLORREF kLavender = RGB(243, 242, 255);

using testsupport::FillStep;

TEST_F(DrawnMenus, EveryItemBecomesOwnerDrawnWithItsRecord)
{
    // Four items, because the separator is converted and recorded as well.
    ASSERT_EQ(file->ItemCount(), 4);
    // The separator's record carries an empty text. The others keep mnemonic and tab-separated
    // accelerator exactly as appended.
    const char* texts[] = {"&Open...\tCtrl+O", "", "&Save", "&Select"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const UINT state = ::GetMenuState(file->GetSafeHmenu(), (UINT)i, MF_BYPOSITION);
        EXPECT_TRUE(state & MF_OWNERDRAW);
        // The item data of each converted item is the address of its record. Measuring and drawing
        // go from the platform's item data back to the record through this link.
        EXPECT_EQ(::AfxGetMenuItemData(file->GetSafeHmenu(), (UINT)i, MF_BYPOSITION),
                  reinterpret_cast<UINT_PTR>(file->ItemAt(i)));
        EXPECT_STREQ((LPCSTR)file->ItemAt(i)->m_text, texts[i]);
    }
    // Conversion to owner-drawn must carry over check and grey states, or the drawing code would
    // lose them.
    EXPECT_TRUE(::GetMenuState(file->GetSafeHmenu(), kSave, MF_BYCOMMAND) & MF_CHECKED) << "states are kept";
    EXPECT_TRUE(::GetMenuState(file->GetSafeHmenu(), kSelect, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_EQ(::AfxGetMenuItemData(menu.GetSafeHmenu(), 0, MF_BYPOSITION), reinterpret_cast<UINT_PTR>(menu.ItemAt(0)))
        << "the bar's items too";
    // A popup records its parent's handle, here the bar.
    EXPECT_EQ(file->ParentMenu(), menu.GetSafeHmenu());
    EXPECT_TRUE(file->IsPopup());
    EXPECT_FALSE(menu.IsPopup());
}

TEST_F(DrawnMenus, ConvertingAgainKeepsTheRecordsOfItemsThatStayed)
{
    // The records are captured before the menu changes, so pointer identity afterwards shows that
    // they were kept rather than rebuilt.
    CDrawnMenuItemData* save = file->ItemAt(2);
    CDrawnMenuItemData* select = file->ItemAt(3);
    // Removing Open shifts Save and Select up by one position. The new item appended next is still
    // a plain string item.
    ASSERT_TRUE(::DeleteMenu(file->GetSafeHmenu(), 0, MF_BYPOSITION));
    ::AppendMenu(file->GetSafeHmenu(), MF_STRING, 60001, "&New item");
    file->ConvertItems();
    // Separator, Save, Select and the new item: four again.
    ASSERT_EQ(file->ItemCount(), 4);
    EXPECT_EQ(file->ItemAt(1), save);
    EXPECT_EQ(file->ItemAt(2), select);
    // Only the new item gets a fresh record, filled from its text and id.
    EXPECT_EQ(file->ItemAt(3)->m_commandId, 60001u);
    EXPECT_STREQ((LPCSTR)file->ItemAt(3)->m_text, "&New item");
    EXPECT_TRUE(::GetMenuState(file->GetSafeHmenu(), 3, MF_BYPOSITION) & MF_OWNERDRAW);
}

TEST_F(DrawnMenus, TextsChangeInTheRecordAndTheItemStaysOwnerDrawn)
{
    // Called on the bar with a command that lives in File, so the lookup by command reaches into
    // sub-menus.
    ASSERT_TRUE(menu.SetMenuText(kSave, "Save &All", MF_BYCOMMAND));
    CString text;
    ASSERT_TRUE(menu.GetItemText(kSave, text));
    EXPECT_STREQ((LPCSTR)text, "Save &All");
    // The rename must leave the item owner-drawn and checked, with its item data still pointing at
    // the same record.
    const UINT state = ::GetMenuState(file->GetSafeHmenu(), 2, MF_BYPOSITION);
    EXPECT_TRUE(state & MF_OWNERDRAW);
    EXPECT_TRUE(state & MF_CHECKED);
    EXPECT_EQ(::AfxGetMenuItemData(file->GetSafeHmenu(), 2, MF_BYPOSITION), reinterpret_cast<UINT_PTR>(file->ItemAt(2)));
    // A popup item renamed keeps its sub-menu.
    ASSERT_TRUE(menu.SetMenuText(0, "&Document", MF_BYPOSITION));
    EXPECT_EQ(::GetSubMenu(menu.GetSafeHmenu(), 0), file->GetSafeHmenu());
    // An unknown command changes nothing and reports failure.
    EXPECT_FALSE(menu.SetMenuText(9999, "x", MF_BYCOMMAND));
}

TEST_F(DrawnMenus, StylesAreChosenByIdAndUnknownIdsAreRefused)
{
    EXPECT_EQ(CDrawnMenu::GetMenuStyle(), 9);
    // Valid ids run from 0 to 9. Out-of-range ids return -1 and leave the current style in place.
    EXPECT_EQ(CDrawnMenu::SetMenuStyle(10), -1);
    EXPECT_EQ(CDrawnMenu::SetMenuStyle(-1), -1);
    EXPECT_EQ(CDrawnMenu::GetMenuStyle(), 9);
    // On success the previous style comes back, so 9 → 3 returns 9 and 3 → 9 returns 3.
    EXPECT_EQ(CDrawnMenu::SetMenuStyle(3), 9);
    EXPECT_EQ(CDrawnMenu::SetMenuStyle(9), 3);
}

TEST_F(DrawnMenus, AMnemonicChoosesTheFirstItemThatMarksIt)
{
    // The result has the WM_MENUCHAR form: low word the item position, high word 2 (MNC_EXECUTE).
    // 'S' matches Save at 2 before Select at 3.
    EXPECT_EQ(CDrawnMenu::FindShortcut('S', 0, file), (LRESULT)MAKELPARAM(2, 2));
    // Lower case 'o' still finds "&Open", so the match ignores case.
    EXPECT_EQ(CDrawnMenu::FindShortcut('o', 0, file), (LRESULT)MAKELPARAM(0, 2));
    // "&Select" contains an 'l' that carries no '&'.
    EXPECT_EQ(CDrawnMenu::FindShortcut('l', 0, file), 0) << "a letter without '&' is never chosen";
    CMenu plain;
    plain.CreatePopupMenu();
    plain.AppendMenu(MF_STRING, 1, "&Select");
    // A plain CMenu holds no drawn records, so even a marked letter gives 0.
    EXPECT_EQ(CDrawnMenu::FindShortcut('s', 0, &plain), 0) << "only drawn menus";
}

TEST_F(DrawnMenus, ItemsAreMeasuredByRoutineCWithTheMenusIconSize)
{
    // The itemData of each struct is a record pointer, and MeasureItem reads the item through it.
    // Separators measure a fixed 3 x 3.
    MEASUREITEMSTRUCT separator{ODT_MENU, 0, 0, 0, 0, reinterpret_cast<UINT_PTR>(file->ItemAt(1))};
    file->MeasureItem(&separator);
    EXPECT_EQ(separator.itemWidth, 3u);
    EXPECT_EQ(separator.itemHeight, 3u);
    MEASUREITEMSTRUCT open{ODT_MENU, 0, kOpen, 0, 0, reinterpret_cast<UINT_PTR>(file->ItemAt(0))};
    file->MeasureItem(&open);
    MEASUREITEMSTRUCT save{ODT_MENU, 0, kSave, 0, 0, reinterpret_cast<UINT_PTR>(file->ItemAt(2))};
    file->MeasureItem(&save);
    const int menuHeight = ::GetSystemMetrics(SM_CYMENU);
    // With an icon height of 15, the expectation is SM_CYMENU when it exceeds 15 + 8 = 23,
    // otherwise 22. For SM_CYMENU = 19 that gives 22.
    EXPECT_EQ((int)open.itemHeight, 15 + 8 < menuHeight ? menuHeight : 22);
    // The accelerator is measured as "nnn" and its text: wider than the label alone.
    EXPECT_GT(open.itemWidth, save.itemWidth);
    // A lower bound built from the icon width and half the menu height. With SM_CYMENU = 20 it is
    // 16 + 10 + 6 = 32.
    EXPECT_GE((int)save.itemWidth, 16 + menuHeight / 2 + 6);
    // A record of another menu is not this menu's to measure.
    MEASUREITEMSTRUCT foreign{ODT_MENU, 0, kZoom, 0, 0, reinterpret_cast<UINT_PTR>(
                                                           dynamic_cast<CDrawnMenu*>(menu.GetSubMenu(1))->ItemAt(0))};
    // The record belongs to Tools, not File. Its width stays at 0, the value the struct was zeroed
    // to.
    file->MeasureItem(&foreign);
    EXPECT_EQ(foreign.itemWidth, 0u);
}

TEST_F(DrawnMenus, Style9PaintsTheSideBarBackgroundSelectionAndSeparator)
{
    const COLORREF highlight = ::GetSysColor(COLOR_HIGHLIGHT);
    const TestSurface normal = Draw(0, 0);
    // Row 11 is the middle of the 22-pixel item. The side bar's gradient runs across columns
    // 0..23.
    EXPECT_EQ(normal.GetPixel(0, 11), kBack9) << "the side bar starts in the background colour";
    // Column 22 is step 22 of 24 between the background colour and kBar9.
    EXPECT_EQ(normal.GetPixel(22, 11), FillStep(kBack9, kBar9, 22, 24)) << "24 wide: the icon and 8";
    EXPECT_EQ(normal.GetPixel(199, 0), kBack9);
    EXPECT_EQ(normal.GetPixel(199, 21), kBack9);
    const TestSurface selected = Draw(0, ODS_SELECTED);
    // When selected, the outer ring of pixels is the highlight frame, drawn across the side bar as
    // well.
    EXPECT_EQ(selected.GetPixel(0, 0), highlight) << "framed";
    EXPECT_EQ(selected.GetPixel(199, 21), highlight);
    EXPECT_EQ(selected.GetPixel(5, 1), RGB(224, 223, 244)) << "filled over the side bar";
    EXPECT_EQ(selected.GetPixel(198, 20), RGB(224, 223, 244));
    const TestSurface separator = Draw(1, 0);
    // The separator is a one-pixel line in the grey-text colour on row 11. Row 10 keeps the
    // background.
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
    // At least some of the label's pixels are in the plain menu-text colour, which antialiasing
    // does not change.
    EXPECT_GT(CountInText(open, ::GetSysColor(COLOR_MENUTEXT)), 10);
    // The accelerator ends 15 pixels left of the item's right edge.
    int rightmost = -1;
    for (int y = 0; y < 22; ++y)
        for (int x = 30; x < 200; ++x)
            if (open.GetPixel(x, y) == ::GetSysColor(COLOR_MENUTEXT))
                rightmost = std::max(rightmost, x);
    // The right edge is 200 - 15 - 1 = 184. The lower bound of 175 leaves room for the last
    // glyph's side bearing.
    EXPECT_LE(rightmost, 184);
    EXPECT_GE(rightmost, 175);
    const TestSurface grayed = Draw(3, ODS_GRAYED);
    // A grey item must draw no text at all in the normal colour.
    EXPECT_EQ(CountInText(grayed, ::GetSysColor(COLOR_MENUTEXT)), 0);
    EXPECT_GT(CountInText(grayed, ::GetSysColor(COLOR_GRAYTEXT)), 10);
}

TEST_F(DrawnMenus, ACheckedItemWithoutIconShowsAMarkOnAPaleOrOrangeBox)
{
    const TestSurface normal = Draw(2, ODS_CHECKED);
    // (3, 3) lies inside the check box in the icon column, which is pale when not selected.
    EXPECT_EQ(normal.GetPixel(3, 3), RGB(255, 254, 226));
    // (1, 1) is the box's one-pixel frame.
    EXPECT_EQ(normal.GetPixel(1, 1), ::GetSysColor(COLOR_HIGHLIGHT)) << "the box's frame";
    // Passes if there is any black in the text area or any menu-text pixel in the 24-column icon
    // area, either of which counts as the mark.
    EXPECT_GT(CountInText(normal, 0) + [&] {
        int n = 0;
        for (int y = 0; y < 22; ++y)
            for (int x = 0; x < 24; ++x)
                n += normal.GetPixel(x, y) == ::GetSysColor(COLOR_MENUTEXT);
        return n;
    }(), 0) << "a mark";
    const TestSurface selected = Draw(2, ODS_CHECKED | ODS_SELECTED);
    // Selected, the same box turns orange.
    EXPECT_EQ(selected.GetPixel(3, 3), RGB(254, 128, 62));
}

TEST_F(DrawnMenus, TheOtherStylesShowTheirOwnColours)
{
    const COLORREF menuColour = ::GetSysColor(COLOR_MENU);
    const COLORREF highlight = ::GetSysColor(COLOR_HIGHLIGHT);
    const COLORREF window = ::GetSysColor(COLOR_WINDOW);
    struct Case {
        int style;
        // Sampled at (199, 1), the far right column and off the frame.
        COLORREF background; // far right, unselected
        // Sampled at (197, 2), inside the two-pixel reach of any frame.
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
        // The style goes to Draw on each call, since Draw resets it to 9 afterwards.
        EXPECT_EQ(Draw(0, 0, c.style).GetPixel(199, 1), c.background);
        EXPECT_EQ(Draw(0, ODS_SELECTED, c.style).GetPixel(197, 2), c.selection);
    }
}

// The leftmost and rightmost columns (x) of the text area holding `color`; -1 when none.
std::pair<int, int> InkColumns(const TestSurface& s, COLORREF color, int from = 30)
{
    // -1 marks "not found yet". The first hit sets left, after which only smaller columns replace
    // it.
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
    // Styles 6 and 7 are the shaded ones. All the other classic styles use the button highlight
    // and shadow.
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
        // The ground runs top to bottom from the menu colour lightened by 30 to the menu colour
        // darkened by 30, so row 0 is the light end and row 21 the dark end.
        EXPECT_EQ(normal.GetPixel(199, 0), LightenColor(30, menu));
        // Row 10 is step 10 of 22 of that gradient.
        EXPECT_EQ(normal.GetPixel(199, 10), FillStep(LightenColor(30, menu), DarkenColor(30, menu), 10, 22));
        EXPECT_EQ(normal.GetPixel(199, 21), DarkenColor(30, menu));
        EXPECT_EQ(normal.GetPixel(5, 21), DarkenColor(30, menu)) << "the icon column too";
        // Selected without icon or check: the highlight's gradient over the whole
        // item in a sunken edge.
        const TestSurface selected = Draw(0, ODS_SELECTED, style);
        // Sunken: dark on the top row and left column, light on the bottom row and right column.
        EXPECT_EQ(selected.GetPixel(0, 0), edges.dark);
        EXPECT_EQ(selected.GetPixel(100, 0), edges.dark);
        EXPECT_EQ(selected.GetPixel(199, 21), edges.light);
        EXPECT_EQ(selected.GetPixel(199, 5), edges.light);
        // The highlight's gradient runs vertically like the ground. Row 1 is step 1 of 22 and row
        // 20 is step 20.
        EXPECT_EQ(selected.GetPixel(100, 1), FillStep(LightenColor(30, highlight), DarkenColor(30, highlight), 1, 22));
        EXPECT_EQ(selected.GetPixel(100, 20), FillStep(LightenColor(30, highlight), DarkenColor(30, highlight), 20, 22));
        // Text on a selected shaded item uses the highlight-text colour.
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
        // The label starts at column 28 (16 + 12). Up to two more columns are allowed for the
        // first glyph's bearing.
        EXPECT_GE(left, 28);
        EXPECT_LE(left, 30);
        // The accelerator's last ink sits at or before column 183 (200 - 16 - 1), within 4 pixels
        // of it.
        EXPECT_LE(right, 200 - 16 - 1);
        EXPECT_GE(right, 200 - 16 - 5);

        // A grey item not lit: the button highlight one pixel down and right, the grey over it.
        const TestSurface grayed = Draw(3, ODS_GRAYED, style);
        // Embossing shows as a large count of button-highlight pixels under the grey text.
        EXPECT_GT(CountInText(grayed, ::GetSysColor(COLOR_BTNHIGHLIGHT)), 10) << "no embossing";
        EXPECT_GT(CountInText(grayed, ::GetSysColor(COLOR_GRAYTEXT)), 10);
        // The highlight copy starts exactly one column right of the grey copy.
        EXPECT_EQ(InkColumns(grayed, ::GetSysColor(COLOR_BTNHIGHLIGHT), 0).first,
                  InkColumns(grayed, ::GetSysColor(COLOR_GRAYTEXT), 0).first + 1);

        // A checked item: a sunken box in the icon column (its width + 6, less 1
        // and 2) round the check; the selection lies right of the column.
        for (UINT state : {(UINT)ODS_CHECKED, (UINT)(ODS_CHECKED | ODS_SELECTED)}) {
            SCOPED_TRACE(state);
            const TestSurface checked = Draw(2, state, style);
            // Top and left of the box (columns 1 and rows 1) are dark; right (column 19) and
            // bottom (row 20) are light, so the box is sunken in both the plain and the selected
            // state.
            EXPECT_EQ(checked.GetPixel(1, 1), edges.dark);
            EXPECT_EQ(checked.GetPixel(1, 10), edges.dark);
            EXPECT_EQ(checked.GetPixel(10, 1), edges.dark);
            EXPECT_EQ(checked.GetPixel(19, 20), edges.light);
            EXPECT_EQ(checked.GetPixel(19, 10), edges.light);
            EXPECT_EQ(checked.GetPixel(10, 20), edges.light);
            int mark = 0;
            // Only the box's inside is searched, between its edges.
            for (int y = 2; y < 20; ++y)
                for (int x = 2; x < 19; ++x)
                    mark += checked.GetPixel(x, y) == menuText;
            EXPECT_GT(mark, 10) << "no check";
        }
        const TestSurface checkedSelected = Draw(2, ODS_CHECKED | ODS_SELECTED, style);
        // In the shaded styles the selection starts at column 22 with its own sunken edge and
        // shaded fill.
        if (style == 6 || style == 7) {
            EXPECT_EQ(checkedSelected.GetPixel(22, 0), edges.dark);
            EXPECT_EQ(checkedSelected.GetPixel(100, 1),
                      FillStep(LightenColor(30, highlight), DarkenColor(30, highlight), 1, 22));
        } else {
            // In the other styles the highlight starts at column 22, and column 21 keeps the menu
            // colour.
            EXPECT_EQ(checkedSelected.GetPixel(22, 0), highlight);
            EXPECT_EQ(checkedSelected.GetPixel(21, 0), ::GetSysColor(COLOR_MENU)) << "the column keeps its ground";
        }

        // Separators are etched.
        const TestSurface separator = Draw(1, 0, style);
        // Etched: a shadow row at 10 above a highlight row at 11.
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
        // Drawn from the bar, position 0 is the "&File" item.
        const TestSurface normal = Draw(0, 0, style, &menu);
        const int label = InkColumns(normal, menuText, 0).first;
        // Bar labels sit 6 pixels in, plus up to 2 for the glyph's bearing.
        EXPECT_GE(label, 6) << "6 pixels in, not centred";
        EXPECT_LE(label, 8);
        // Styles 6 and 7 shade the bar item top to bottom like popup items. Styles 0 and 1 leave
        // it on the flat menu colour.
        if (style >= 6) {
            EXPECT_EQ(normal.GetPixel(199, 0), LightenColor(30, ground));
            EXPECT_EQ(normal.GetPixel(199, 21), DarkenColor(30, ground));
        } else {
            EXPECT_EQ(normal.GetPixel(199, 0), ground);
            EXPECT_EQ(normal.GetPixel(199, 21), ground);
        }
        // Selected without an open popup: hot, raised.
        const TestSurface hot = Draw(0, ODS_SELECTED, style, &menu);
        // Hot is raised: light on the top left, dark on the bottom right, and the label stays in
        // place.
        EXPECT_EQ(hot.GetPixel(0, 0), edges.light);
        EXPECT_EQ(hot.GetPixel(199, 21), edges.dark);
        EXPECT_EQ(InkColumns(hot, menuText, 0).first, label);
        // Open: sunken, the label pressed one pixel down and right.
        CDrawnMenu::AfterInitMenuPopup(nullptr, file, 0, FALSE);
        const TestSurface open = Draw(0, ODS_SELECTED, style, &menu);
        file->OnClosePopup();
        EXPECT_EQ(open.GetPixel(0, 0), edges.dark);
        EXPECT_EQ(open.GetPixel(199, 21), edges.light);
        // The sunken label shifts one column right.
        EXPECT_EQ(InkColumns(open, menuText, 0).first, label + 1);
    }
    for (int style : {4, 5}) {
        SCOPED_TRACE(style);
        // A flat bar: the lit item filled, its label centred in the highlight text colour.
        const TestSurface normal = Draw(0, 0, style, &menu);
        EXPECT_EQ(normal.GetPixel(0, 0), ground);
        // Centred in a 200-wide item, the first ink lies beyond column 60.
        EXPECT_GT(InkColumns(normal, menuText, 0).first, 60) << "centred";
        const TestSurface hot = Draw(0, ODS_SELECTED, style, &menu);
        EXPECT_EQ(hot.GetPixel(0, 0), ::GetSysColor(COLOR_HIGHLIGHT));
        EXPECT_EQ(hot.GetPixel(199, 21), ::GetSysColor(COLOR_HIGHLIGHT));
        EXPECT_GT(InkColumns(hot, ::GetSysColor(COLOR_HIGHLIGHTTEXT), 0).first, 60);
    }
}

TEST_F(DrawnMenus, SystemCommandsShowTheirMarkInTheIconColumn)
{
    // Position 1 of the bar is Tools, whose item 1 is Close with the system close command 0xF060.
    auto* tools = dynamic_cast<CDrawnMenu*>(menu.GetSubMenu(1));
    ASSERT_NE(tools, nullptr);
    for (int style : {9, 0, 6}) {
        SCOPED_TRACE(style);
        // Position 1 of Tools is Close, which has no icon. Its mark comes from the command id.
        const TestSurface close = Draw(1, 0, style, tools);
        int mark = 0;
        for (int y = 0; y < 22; ++y)
            for (int x = 0; x < 22; ++x)
                mark += close.GetPixel(x, y) == ::GetSysColor(COLOR_MENUTEXT);
        EXPECT_GT(mark, 8) << "no close mark";
        // (11, 11) is the middle of the 22 x 22 square, where the two strokes of the cross meet.
        EXPECT_EQ(close.GetPixel(11, 11), ::GetSysColor(COLOR_MENUTEXT)) << "the cross meets in the middle";
    }
}

TEST(MenuGlyphs, TheCheckTheBulletAndTheSystemMarks)
{
    const COLORREF ink = RGB(0, 0, 0), paper = RGB(255, 255, 255);
    // Each glyph is drawn centred in a 24 x 24 square of white paper, in black.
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
    // Points are given around the centre (12, 12). The stroke passes left of centre, just below
    // it, and up to the right; the lower right stays clear.
    EXPECT_EQ(check.GetPixel(12 - 3, 12 - 1), ink);
    EXPECT_EQ(check.GetPixel(12 - 1, 12 + 1), ink);
    EXPECT_EQ(check.GetPixel(12 + 3, 12 - 3), ink);
    EXPECT_EQ(check.GetPixel(12 + 3, 12 + 3), paper);
    EXPECT_GT(count(draw(kGlyphCheck, true)), count(check)) << "bold is heavier";
    // The bullet: a round dot, its box's corners left out.
    const TestSurface bullet = draw(kGlyphBullet, false);
    EXPECT_EQ(bullet.GetPixel(12, 12), ink);
    // (9, 10) is in the dot but (9, 9) is a corner of its box, so the dot is rounded rather than
    // square. It has 32 pixels in all.
    EXPECT_EQ(bullet.GetPixel(9, 10), ink);
    EXPECT_EQ(bullet.GetPixel(9, 9), paper);
    EXPECT_EQ(count(bullet), 32);
    // Both flags false gives the check. The first flag alone gives the bullet, and with the second
    // flag as well the check comes back.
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
    // An unknown glyph character draws nothing.
    EXPECT_EQ(count(draw('x', false)), 0);
}

TEST_F(DrawnMenus, MenuBarItemsSitOnTheBarColourAndLightUpWhenHotOrOpen)
{
    const COLORREF bar = RGB(152, 149, 192);
    const COLORREF highlight = ::GetSysColor(COLOR_HIGHLIGHT);
    const TestSurface normal = Draw(0, 0, 9, &menu);
    // At rest, a style 9 bar item is all bar colour, corner to corner.
    EXPECT_EQ(normal.GetPixel(0, 0), bar);
    EXPECT_EQ(normal.GetPixel(199, 21), bar);
    // Selected without an open popup is hot: framed in the highlight colour over a
    // gradient from lavender, the 4 pixels on the right in the background.
    const TestSurface hot = Draw(0, ODS_SELECTED, 9, &menu);
    EXPECT_EQ(hot.GetPixel(0, 0), highlight);
    // The frame's right edge is at column 195, so columns 196..199 keep the bar colour.
    EXPECT_EQ(hot.GetPixel(195, 21), highlight);
    // The fill is a vertical gradient over 22 rows from lavender to the selection colour. Row 1 is
    // step 1 and row 20 is step 20.
    EXPECT_EQ(hot.GetPixel(5, 1), FillStep(kLavender, RGB(224, 223, 244), 1, 22));
    EXPECT_EQ(hot.GetPixel(5, 20), FillStep(kLavender, RGB(224, 223, 244), 20, 22));
    EXPECT_EQ(hot.GetPixel(198, 10), bar);
    // With its popup open: a darker frame and the gradient towards the bar colour.
    CDrawnMenu::AfterInitMenuPopup(nullptr, file, 0, FALSE);
    const TestSurface open = Draw(0, ODS_SELECTED, 9, &menu);
    // Open: the frame is the menu colour darkened by 128, and the gradient ends at the bar colour.
    EXPECT_EQ(open.GetPixel(0, 0), DarkenColor(128, ::GetSysColor(COLOR_MENU)));
    EXPECT_EQ(open.GetPixel(5, 1), FillStep(kLavender, bar, 1, 22));
    EXPECT_EQ(open.GetPixel(5, 20), FillStep(kLavender, bar, 20, 22));
    // Its shadow on the bar: each column darker inwards (k = 6, 12, ...), by 5 k below row 7.
    EXPECT_EQ(open.GetPixel(199, 2), bar);
    EXPECT_EQ(open.GetPixel(199, 10), DarkenColor(30, bar));
    EXPECT_EQ(open.GetPixel(198, 10), DarkenColor(60, bar));
    EXPECT_EQ(open.GetPixel(198, 5), DarkenColor(24, bar));
    // Closing the popup must bring the hot look back on the next draw.
    file->OnClosePopup();
    EXPECT_EQ(Draw(0, ODS_SELECTED, 9, &menu).GetPixel(0, 0), highlight) << "closed: hot again";
}


// Puts back what a test changes of the host, the display and the platform's settings.
class MenuHostScope {
public:
    // Installs host code 7 and keeps the previous code, the current display and the menu-bar
    // colour for the destructor.
    MenuHostScope()
        : m_code(CDrawnMenu::SetHostForTesting(7, FALSE)), m_display(CDrawnMenu::Display()),
          m_menuBar(::GetSysColor(COLOR_MENUBAR))
    {
    }
    ~MenuHostScope()
    {
        // Restores the host code and display saved by the constructor.
        CDrawnMenu::SetHostForTesting(m_code, FALSE);
        CDrawnMenu::SetDisplayForTesting(m_display);
        ::SystemParametersInfo(SPI_SETFLATMENU, 0, nullptr, 0);
        AfxSetThemeActive(FALSE);
        // SetSysColors changes the colour for the whole session, so the saved menu-bar colour is
        // written back.
        const int index = COLOR_MENUBAR;
        ::SetSysColors(1, &index, &m_menuBar);
    }
    // Copying would restore the settings twice.
    MenuHostScope(const MenuHostScope&) = delete;
    MenuHostScope& operator=(const MenuHostScope&) = delete;

    // The menu-bar colour made to differ from the menu colour.
    static COLORREF DistinctMenuBar()
    {
        const int index = COLOR_MENUBAR;
        // A colour picked to differ from COLOR_MENU, so a test can tell which of the two a
        // function returned.
        const COLORREF colour = RGB(10, 20, 30);
        ::SetSysColors(1, &index, &colour);
        return colour;
    }

private:
    int m_code;
    MenuDisplay m_display;
    COLORREF m_menuBar;
};

TEST_F(DrawnMenus, MenuColoursFollowTheMenusBrushFlatMenusAndTheTheme)
{
    MenuHostScope host;
    // Read before flat menus or a theme are switched on by the cases below.
    const COLORREF menuColour = ::GetSysColor(COLOR_MENU);
    const COLORREF bar = MenuHostScope::DistinctMenuBar();
    const struct {
        const char* what;
        int code;
        BOOL flat, theme;
        COLORREF menu, background;
    } cases[] = {
        {"classic menus", 7, FALSE, FALSE, menuColour, menuColour},
        {"flat menus", 7, TRUE, FALSE, bar, bar},
        {"a visual theme", 7, FALSE, TRUE, menuColour, bar},
        {"both", 7, TRUE, TRUE, bar, bar},
        {"flat menus and a theme on Windows 2000", 6, TRUE, TRUE, menuColour, menuColour},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CDrawnMenu::SetHostForTesting(c.code, FALSE);
        ::SystemParametersInfo(SPI_SETFLATMENU, 0, c.flat ? reinterpret_cast<PVOID>(1) : nullptr, 0);
        AfxSetThemeActive(c.theme);
        // nullptr asks for the host-wide colours. File has no brush of its own, so it must give
        // the same answer.
        EXPECT_EQ(MenuColor(nullptr), c.menu);
        EXPECT_EQ(MenuBackgroundColor(nullptr), c.background);
        EXPECT_EQ(MenuColor(file->GetSafeHmenu()), c.menu) << "a menu without a brush";
        EXPECT_EQ(MenuBackgroundColor(file->GetSafeHmenu()), c.background);
    }
    // A menu's own background brush decides, whatever the host says: a solid
    // brush's colour, the bar colour that style 9's gradient pattern starts with.
    CDrawnMenu::SetHostForTesting(7, FALSE);
    ::SystemParametersInfo(SPI_SETFLATMENU, 0, reinterpret_cast<PVOID>(1), 0);
    CBrush solid(RGB(1, 2, 3));
    MENUINFO info;
    info.fMask = MIM_BACKGROUND;
    info.hbrBack = (HBRUSH)solid.GetSafeHandle();
    // Setting a brush on the bar alone, with flat menus on and host code 7.
    ASSERT_TRUE(::SetMenuInfo(menu.GetSafeHmenu(), &info));
    // A solid brush's colour overrides what the host settings would give.
    EXPECT_EQ(MenuColor(menu.GetSafeHmenu()), RGB(1, 2, 3));
    EXPECT_EQ(MenuBackgroundColor(menu.GetSafeHmenu()), RGB(1, 2, 3));
    // The brush belongs to the bar's handle only, so File still answers from the host settings.
    EXPECT_EQ(MenuColor(file->GetSafeHmenu()), bar) << "its sub-menus keep theirs";
    // Installs style 9's gradient brush on the bar. Its colour is read as kBar9.
    CDrawnMenu::SetMenuBackground(menu.GetSafeHmenu());
    EXPECT_EQ(MenuColor(menu.GetSafeHmenu()), kBar9);
    EXPECT_EQ(MenuBackgroundColor(menu.GetSafeHmenu()), kBar9);
    // Takes the brush back off the bar before `solid` is destroyed at the end of the test.
    info.hbrBack = nullptr;
    ::SetMenuInfo(menu.GetSafeHmenu(), &info);
}

TEST_F(DrawnMenus, TheLavenderBarIsASolidBrushOnFewColoursOrInHighContrast)
{
    MenuHostScope host;
    // Installs a display and reads back the brush's LOGBRUSH through GetObjectA. The call returns
    // the number of bytes written, which must be the whole struct.
    const auto brushOf = [](const MenuDisplay& display) {
        CDrawnMenu::SetDisplayForTesting(display);
        LOGBRUSH lb{};
        const HBRUSH brush = CDrawnMenu::GetBackgroundBrush();
        EXPECT_EQ(::GetObjectA(brush, sizeof(lb), &lb), (int)sizeof(lb));
        return lb;
    };
    CDrawnMenu::SetMenuStyle(9);
    // 64000 colours without high contrast gives the gradient as a pattern brush.
    EXPECT_EQ(brushOf({64000, FALSE}).lbStyle, (UINT)BS_PATTERN) << "the gradient";
    // 256 colours or high contrast gives a solid brush in kBar9.
    for (const MenuDisplay display : {MenuDisplay{256, FALSE}, MenuDisplay{64000, TRUE}}) {
        const LOGBRUSH lb = brushOf(display);
        EXPECT_EQ(lb.lbStyle, (UINT)BS_SOLID);
        EXPECT_EQ(lb.lbColor, kBar9);
    }
    CDrawnMenu::SetMenuStyle(3);
    // Style 3 uses a solid brush in the button-face colour.
    EXPECT_EQ(brushOf({64000, FALSE}).lbColor, ::GetSysColor(COLOR_BTNFACE));
    CDrawnMenu::SetMenuStyle(0);
    // Style 0 has no background brush.
    EXPECT_EQ(CDrawnMenu::GetBackgroundBrush(), nullptr);
}

TEST_F(DrawnMenus, TheHighlightBlendFollowsTheDisplay)
{
    MenuHostScope host;
    const COLORREF window = ::GetSysColor(COLOR_WINDOW), highlight = ::GetSysColor(COLOR_HIGHLIGHT);
    const struct {
        MenuDisplay display;
        COLORREF expected;
    } cases[] = {
        {{64000, FALSE}, MixColors70(window, highlight)},
        {{257, FALSE}, MixColors70(window, highlight)},
        {{256, FALSE}, window},
        {{16, FALSE}, window},
        {{64000, TRUE}, highlight},
        {{256, TRUE}, highlight},
    };
    for (const auto& c : cases) {
        // The trace names the display, so a failing row can be identified.
        SCOPED_TRACE(testing::Message() << c.display.colours << " colours, high contrast " << c.display.highContrast);
        CDrawnMenu::SetDisplayForTesting(c.display);
        EXPECT_EQ(HighlightBlendColor(), c.expected);
    }
}

TEST(MenuGradients, ThePlatformsFillOrTwoPixelBands)
{
    MenuHostScope host;
    const COLORREF a = RGB(0, 100, 200), b = RGB(200, 50, 0), paper = RGB(1, 2, 3);
    // A 40 x 12 surface in a colour no gradient endpoint matches, so anything the fill overruns
    // shows.
    TestSurface s(40, 12, paper);
    CDC dc;
    s.AttachTo(dc);
    // The solid flag counts only on a device with a palette, which this is not.
    for (const bool solid : {false, true}) {
        SCOPED_TRACE(solid);
        s.Fill(paper);
        // Horizontal over 30 columns from x = 5: column x is step x - 5 of 30, on both the first
        // row (2) and the last row (7).
        FillGradient(&dc, RECT{5, 2, 35, 8}, a, b, true, solid);
        for (int x = 5; x < 35; ++x)
            for (const int y : {2, 7})
                EXPECT_EQ(s.GetPixel(x, y), FillStep(a, b, x - 5, 30)) << x;
        // One pixel beyond each side of the rectangle stays paper.
        for (const POINT p : {POINT{4, 4}, POINT{35, 4}, POINT{10, 1}, POINT{10, 8}})
            EXPECT_EQ(s.GetPixel(p.x, p.y), paper) << p.x << "," << p.y;
    }
    // Vertical over the whole surface: row y is step y of 12.
    FillGradient(&dc, RECT{0, 0, 40, 12}, a, b, false, false);
    for (int y = 0; y < 12; ++y)
        EXPECT_EQ(s.GetPixel(20, y), FillStep(a, b, y, 12)) << y;

    // Where the platform has no gradient fill (Windows 98): 2-pixel bands from
    // offset 0 to extent - 2 over the second colour.
    CDrawnMenu::SetHostForTesting(3, FALSE);
    s.Fill(paper);
    FillGradient(&dc, RECT{5, 2, 35, 8}, a, b, true, false);
    // Bands start at even offsets. For example, x = 8 has offset 3, rounded down to 2, giving step
    // 2 of 28 (30 - 2).
    for (int x = 5; x < 35; ++x)
        EXPECT_EQ(s.GetPixel(x, 4), GradientStep(a, b, (x - 5) / 2 * 2, 28)) << x;
    s.Fill(paper);
    // Five columns: columns 0 and 1 are the first band (a), columns 2 and 3 are step 2 of 3, and
    // column 4 keeps b.
    FillGradient(&dc, RECT{0, 0, 5, 12}, a, b, true, false);
    EXPECT_EQ(s.GetPixel(0, 0), a);
    EXPECT_EQ(s.GetPixel(3, 0), GradientStep(a, b, 2, 3));
    EXPECT_EQ(s.GetPixel(4, 0), b) << "the odd pixel keeps the second colour";
    EXPECT_EQ(s.GetPixel(5, 0), paper);
}

TEST(MenuMemDC, AnItemDrawnOffScreenReachesTheTargetWhenTheBufferGoes)
{
    const COLORREF paper = RGB(9, 9, 9), red = RGB(200, 0, 0), green = RGB(0, 200, 0), blue = RGB(0, 0, 200);
    TestSurface s(30, 20, paper);
    CDC dc;
    s.AttachTo(dc);
    const RECT item{10, 5, 25, 15};
    {
        // Covers the item's rectangle only. Drawing goes to an off-screen buffer, copied to the
        // target when the buffer object is destroyed.
        CMenuMemDC buffer(&dc, item);
        ASSERT_FALSE(buffer.IsDirect());
        // Drawn in the target's coordinates.
        buffer.Dc()->FillSolidRect(&item, red);
        buffer.Dc()->SetPixelV(12, 7, green);
        buffer.Dc()->FillSolidRect(0, 0, 10, 20, blue); // beside the item: nowhere
        EXPECT_EQ(s.GetPixel(12, 7), paper) << "nothing on the target yet";
    }
    // After the scope ends, the buffer's content has reached the target within the rectangle
    // (10..24, 5..14) and nowhere else.
    EXPECT_EQ(s.GetPixel(12, 7), green);
    EXPECT_EQ(s.GetPixel(10, 5), red);
    EXPECT_EQ(s.GetPixel(24, 14), red);
    for (const POINT p : {POINT{9, 5}, POINT{25, 5}, POINT{10, 4}, POINT{10, 15}, POINT{0, 0}})
        EXPECT_EQ(s.GetPixel(p.x, p.y), paper) << p.x << "," << p.y;
    {
        CMenuMemDC buffer(&dc, item);
        buffer.Dc()->FillSolidRect(&item, blue);
        // After SetDirect, drawing goes straight to the target.
        buffer.SetDirect();
        buffer.Dc()->SetPixelV(11, 6, green);
        EXPECT_EQ(s.GetPixel(11, 6), green) << "directly, at once";
    }
    // The blue fill made before SetDirect never reaches the target, so the red from the first
    // buffer survives.
    EXPECT_EQ(s.GetPixel(20, 10), red) << "what the buffer held before is not copied";
}

TEST_F(DrawnMenus, Styles2And3LightTheirMenuBarItemsAsTheLavenderStylesDo)
{
    MenuHostScope host;
    const COLORREF highlight = ::GetSysColor(COLOR_HIGHLIGHT), menuText = ::GetSysColor(COLOR_MENUTEXT);
    // Host code 7 with flat menus and the theme off, as set by the scope.
    const COLORREF back = MenuBackgroundColor(nullptr);
    // The popup's side-bar colour: back mixed with the window colour, in the reverse order from
    // the popup background's mix.
    const COLORREF side = MixColors86(back, ::GetSysColor(COLOR_WINDOW));
    for (const int style : {2, 3}) {
        SCOPED_TRACE(style);
        const TestSurface normal = Draw(0, 0, style, &menu);
        EXPECT_EQ(normal.GetPixel(0, 0), back);
        EXPECT_EQ(normal.GetPixel(199, 21), back);
        // Like styles 4 and 5, these bar labels are centred.
        EXPECT_GT(InkColumns(normal, menuText, 0).first, 60) << "the label centred";
        // Hot: the selection colour, solid, in a highlight frame; the right 4
        // pixels stay ground; the label in the menu text colour.
        const TestSurface hot = Draw(0, ODS_SELECTED, style, &menu);
        // The frame spans columns 0..195. Columns 196..199 keep the ground.
        EXPECT_EQ(hot.GetPixel(0, 0), highlight);
        EXPECT_EQ(hot.GetPixel(195, 21), highlight);
        // The fill is the same solid blend HighlightBlendColor returns for the current display.
        EXPECT_EQ(hot.GetPixel(5, 1), HighlightBlendColor());
        EXPECT_EQ(hot.GetPixel(5, 20), HighlightBlendColor());
        EXPECT_EQ(hot.GetPixel(197, 10), back);
        EXPECT_GT(CountInText(hot, menuText), 10);
        // Unlike styles 4 and 5, the hot label stays in menu text.
        EXPECT_EQ(CountInText(hot, ::GetSysColor(COLOR_HIGHLIGHTTEXT)), 0);
        // Open: the popup's side-bar colour in a dark frame, and the shadow.
        CDrawnMenu::AfterInitMenuPopup(nullptr, file, 0, FALSE);
        const TestSurface open = Draw(0, ODS_SELECTED, style, &menu);
        file->OnClosePopup();
        // Open: a frame of the background darkened by 128, filled with the popup's side-bar
        // colour, with the same shadow values as style 9 at (199, 10) and (198, 5).
        EXPECT_EQ(open.GetPixel(0, 0), DarkenColor(128, back));
        EXPECT_EQ(open.GetPixel(195, 21), DarkenColor(128, back));
        EXPECT_EQ(open.GetPixel(5, 1), side);
        EXPECT_EQ(open.GetPixel(5, 20), side);
        EXPECT_EQ(open.GetPixel(199, 2), back);
        EXPECT_EQ(open.GetPixel(199, 10), DarkenColor(30, back));
        EXPECT_EQ(open.GetPixel(198, 5), DarkenColor(24, back));
        EXPECT_GT(CountInText(open, menuText), 10);
    }
    // With 256 colours: the window colour when hot, the button face when open,
    // and the popup's side bar in the button face too.
    CDrawnMenu::SetDisplayForTesting(MenuDisplay{256, FALSE});
    EXPECT_EQ(Draw(0, ODS_SELECTED, 3, &menu).GetPixel(5, 5), ::GetSysColor(COLOR_WINDOW));
    CDrawnMenu::AfterInitMenuPopup(nullptr, file, 0, FALSE);
    const TestSurface few = Draw(0, ODS_SELECTED, 3, &menu);
    file->OnClosePopup();
    EXPECT_EQ(few.GetPixel(5, 5), ::GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(few.GetPixel(197, 10), ::GetSysColor(COLOR_BTNSHADOW)) << "two shadow columns";
    // Drawn from File: the popup's side bar also turns to the button face at this depth.
    EXPECT_EQ(Draw(0, 0, 3).GetPixel(5, 11), ::GetSysColor(COLOR_BTNFACE));
}

TEST_F(DrawnMenus, ThePopupStylesInTheirOwnColours)
{
    // One item of each kind in each of the blended and lavender styles, pixel by
    // pixel at the places each colour rule decides.
    MenuHostScope host;
    const COLORREF window = ::GetSysColor(COLOR_WINDOW), highlight = ::GetSysColor(COLOR_HIGHLIGHT);
    // The popup ground for styles 2 and 3 (window mixed into the background) and their side bar
    // (the reverse mix). The order of the arguments to MixColors86 decides which colour dominates.
    const COLORREF back23 = MixColors86(window, MenuBackgroundColor(nullptr));
    const COLORREF side23 = MixColors86(MenuBackgroundColor(nullptr), window);
    const COLORREF blend = HighlightBlendColor();
    struct Case {
        int style;
        COLORREF sideLeft, sideRight, back, selection, checkBox, checkBoxSelected;
    };
    const Case cases[] = {
        {2, side23, side23, back23, blend, MixColors86(side23, highlight), MixColors86(blend, highlight)},
        {3, side23, side23, back23, blend, MixColors86(side23, highlight), MixColors86(blend, highlight)},
        {8, kBack9, FillStep(kBack9, kBar9, 23, 24), kBack9, RGB(224, 223, 244), RGB(255, 254, 226),
         RGB(254, 128, 62)},
        {9, kBack9, FillStep(kBack9, kBar9, 23, 24), kBack9, RGB(224, 223, 244), RGB(255, 254, 226),
         RGB(254, 128, 62)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        const TestSurface normal = Draw(0, 0, c.style);
        EXPECT_EQ(normal.GetPixel(0, 11), c.sideLeft);
        EXPECT_EQ(normal.GetPixel(23, 11), c.sideRight);
        EXPECT_EQ(normal.GetPixel(24, 11), c.back);
        EXPECT_EQ(normal.GetPixel(199, 0), c.back);
        const TestSurface selected = Draw(0, ODS_SELECTED, c.style);
        EXPECT_EQ(selected.GetPixel(0, 0), highlight);
        EXPECT_EQ(selected.GetPixel(199, 21), highlight);
        EXPECT_EQ(selected.GetPixel(1, 11), c.selection);
        EXPECT_EQ(selected.GetPixel(198, 20), c.selection);
        // (3, 3) lies inside the check box of Save.
        EXPECT_EQ(Draw(2, ODS_CHECKED, c.style).GetPixel(3, 3), c.checkBox);
        EXPECT_EQ(Draw(2, ODS_CHECKED | ODS_SELECTED, c.style).GetPixel(3, 3), c.checkBoxSelected);
        const TestSurface separator = Draw(1, 0, c.style);
        // The separator's line starts at column 28, and column 27 is background.
        EXPECT_EQ(separator.GetPixel(28, 11), ::GetSysColor(COLOR_GRAYTEXT));
        EXPECT_EQ(separator.GetPixel(27, 11), c.back);
        EXPECT_EQ(separator.GetPixel(0, 11), c.sideLeft);
    }
    // High contrast: the frame in the button text colour, an unselected label
    // in the window text colour.
    CDrawnMenu::SetDisplayForTesting(MenuDisplay{64000, TRUE});
    // In high contrast the selection frame uses the button-text colour instead of the highlight.
    EXPECT_EQ(Draw(0, ODS_SELECTED, 9).GetPixel(0, 0), ::GetSysColor(COLOR_BTNTEXT));
    EXPECT_GT(CountInText(Draw(0, 0, 9), ::GetSysColor(COLOR_WINDOWTEXT)), 10);
}

TEST_F(DrawnMenus, TitleItemsAreCaptionBandsInEveryStyle)
{
    CDrawnMenuItemData* title = file->ItemAt(1);
    // Turns the separator's record into a title by giving it text and title flags. The record at
    // position 1 is the one drawn.
    title->m_text = "Tools";
    const COLORREF caption = ::GetSysColor(COLOR_ACTIVECAPTION);
    const COLORREF gradient = ::GetSysColor(COLOR_GRADIENTACTIVECAPTION);
    const COLORREF text = ::GetSysColor(COLOR_CAPTIONTEXT);
    for (const int style : {0, 3, 6, 9}) {
        SCOPED_TRACE(style);
        title->m_titleFlags = kMenuTitle;
        const TestSurface plain = Draw(1, 0, style);
        // A plain title fills the whole band with the active caption colour.
        EXPECT_EQ(plain.GetPixel(0, 0), caption);
        EXPECT_EQ(plain.GetPixel(199, 21), caption);
        const auto [left, right] = InkColumns(plain, text, 0);
        // Left-aligned 4 pixels in, with room for bearing. Five letters end well before the
        // middle.
        EXPECT_GE(left, 4) << "4 pixels in";
        EXPECT_LE(left, 6);
        EXPECT_LT(right, 100);

        title->m_titleFlags = kMenuTitle | kMenuTitleGradient | kMenuTitleCentred | kMenuTitleFrame |
                              kMenuTitleRounded | kMenuTitleLines;
        const TestSurface fancy = Draw(1, 0, style);
        // The rounded corners leave the menu colour at (0, 0) and (199, 21). Just inside, the
        // frame is raised: highlight at (1, 0) and shadow at (198, 21).
        EXPECT_EQ(fancy.GetPixel(0, 0), MenuColor(file->GetSafeHmenu())) << "a rounded corner";
        EXPECT_EQ(fancy.GetPixel(199, 21), MenuColor(file->GetSafeHmenu()));
        EXPECT_EQ(fancy.GetPixel(1, 0), ::GetSysColor(COLOR_BTNHIGHLIGHT)) << "a raised frame";
        EXPECT_EQ(fancy.GetPixel(198, 21), ::GetSysColor(COLOR_BTNSHADOW));
        // The gradient is horizontal over the full 200 columns: column x is step x of 200.
        EXPECT_EQ(fancy.GetPixel(2, 2), FillStep(caption, gradient, 2, 200));
        EXPECT_EQ(fancy.GetPixel(197, 2), FillStep(caption, gradient, 197, 200));
        // Centred, with a line on either side.
        EXPECT_EQ(fancy.GetPixel(4, 11), text);
        EXPECT_EQ(fancy.GetPixel(195, 11), text);
        EXPECT_EQ(fancy.GetPixel(3, 11), FillStep(caption, gradient, 3, 200));
        // The text's ink, inside the frame and off the lines' row.
        int inkLeft = 200, inkRight = -1;
        // Rows 0..1 and 20..21 and columns 0..1 and 198..199 are frame, and row 11 is the lines,
        // so only the text's own ink is counted.
        for (int y = 2; y < 20; ++y)
            for (int x = 2; x < 198; ++x)
                if (y != 11 && fancy.GetPixel(x, y) == text) {
                    inkLeft = std::min(inkLeft, x);
                    inkRight = std::max(inkRight, x);
                }
        ASSERT_GE(inkRight, 0) << "no text";
        // Centred in 200 columns, leftmost and rightmost ink add up to about 199 (0 + 199).
        EXPECT_NEAR(inkLeft + inkRight, 199, 4) << "centred";
    }
    // Vertical: the text runs upwards from 4 pixels above the bottom.
    title->m_titleFlags = kMenuTitle | kMenuTitleVertical;
    // A tall, narrow surface (24 x 120) for the vertical band.
    const TestSurface vertical = Draw(1, 0, 9, nullptr, SIZE{24, 120});
    int top = 120, bottom = -1, left = 24, right = -1;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 24; ++x)
            if (vertical.GetPixel(x, y) == text) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_GE(bottom, 0) << "no text";
    // Text turned upwards has a span from top to bottom more than twice its span from left to
    // right.
    EXPECT_GT(bottom - top, 2 * (right - left)) << "taller than wide";
    // The text's lowest ink is between row 110 and row 116 (120 - 4).
    EXPECT_LE(bottom, 116);
    EXPECT_GE(bottom, 110);
    // Measured by the text in the title font, along the band.
    MEASUREITEMSTRUCT across{ODT_MENU, 0, 0, 0, 0, reinterpret_cast<UINT_PTR>(title)};
    title->m_titleFlags = kMenuTitle;
    file->MeasureItem(&across);
    MEASUREITEMSTRUCT along{ODT_MENU, 0, 0, 0, 0, reinterpret_cast<UINT_PTR>(title)};
    title->m_titleFlags = kMenuTitle | kMenuTitleVertical;
    file->MeasureItem(&along);
    EXPECT_GT(across.itemWidth, 30u);
    // Vertical measuring swaps the two sizes: the horizontal width less 8 equals the vertical
    // height less 8, and the same holds for the other pair with 4.
    EXPECT_EQ(across.itemWidth - 8, along.itemHeight - 8);
    EXPECT_EQ(across.itemHeight - 4, along.itemWidth - 4);
    // Returns the record to a plain item.
    title->m_titleFlags = 0;
}

TEST_F(DrawnMenus, APopupsBackgroundIsErasedInItsStylesColour)
{
    MenuHostScope host;
    const COLORREF bar = MenuHostScope::DistinctMenuBar();
    AfxSetThemeActive(TRUE); // the background colour is now the bar's, the menu colour stays
    const COLORREF paper = RGB(1, 2, 3);
    // With a theme on, styles 9 and 3 erase in the background colour, here the bar's, while styles
    // 0 and 6 use the menu colour.
    for (const auto& [style, colour] : {std::pair{9, bar}, std::pair{3, bar}, std::pair{0, ::GetSysColor(COLOR_MENU)},
                                        std::pair{6, ::GetSysColor(COLOR_MENU)}}) {
        SCOPED_TRACE(style);
        CDrawnMenu::SetMenuStyle(style);
        TestSurface s(50, 30, paper);
        CDC dc;
        s.AttachTo(dc);
        // Fills exactly the given rectangle: (5, 5) through (44, 24). One pixel outside on each
        // side stays paper.
        EXPECT_TRUE(file->EraseBackground(&dc, RECT{5, 5, 45, 25}));
        EXPECT_EQ(s.GetPixel(5, 5), colour);
        EXPECT_EQ(s.GetPixel(44, 24), colour);
        EXPECT_EQ(s.GetPixel(4, 5), paper);
        EXPECT_EQ(s.GetPixel(45, 24), paper);
    }
    // Puts back the fixture's style, since SetMenuStyle was called directly here.
    CDrawnMenu::SetMenuStyle(9);
}

// A menu whose pictures of checked items a test hands over, as no operation does.
class MenuWithCheckImages : public CDrawnMenu {
public:
    // Sets the check images and whether the menu owns them. The second argument TRUE means the
    // list belongs to someone else.
    void Give(CImageList* list, BOOL notOwned)
    {
        m_checkImages = list;
        m_checkImagesNotOwned = notOwned;
    }
    // Read after DestroyMenu to see that the menu let go of the list.
    const CImageList* Images() const { return m_checkImages; }
};

TEST(DrawnMenuRecords, CheckImagesRecordKindsAndDumps)
{
    // An owned list goes with the menu (the leak check would see it stay); a
    // list the menu does not own is left to its owner.
    MenuWithCheckImages owning;
    ASSERT_TRUE(owning.LoadMenuHandle(MakeBar()));
    // Owned list: DestroyMenu must delete it. The existing comment notes the leak check that would
    // catch it surviving.
    owning.Give(new CImageList, FALSE);
    owning.DestroyMenu();
    EXPECT_EQ(owning.Images(), nullptr);
    CImageList kept;
    MenuWithCheckImages borrowing;
    ASSERT_TRUE(borrowing.LoadMenuHandle(MakeBar()));
    // `kept` is a local, so the menu must not delete it. DestroyMenu only drops the pointer.
    borrowing.Give(&kept, TRUE);
    borrowing.DestroyMenu();
    EXPECT_EQ(borrowing.Images(), nullptr);

    EXPECT_STREQ(RUNTIME_CLASS(CDrawnMenuBitmaps)->m_lpszClassName, "CDrawnMenuBitmaps");
    // CDrawnMenuBitmaps is registered in the runtime class system as a kind of CDrawnMenuIcons.
    EXPECT_TRUE(RUNTIME_CLASS(CDrawnMenuBitmaps)->IsDerivedFrom(RUNTIME_CLASS(CDrawnMenuIcons)));
    CDrawnMenuBitmaps bitmaps;
    EXPECT_TRUE(bitmaps.IsKindOf(RUNTIME_CLASS(CDrawnMenuIcons)));
    // An empty set dumps its prefix with nothing after it. A record dumps its full text, tab
    // included.
    EXPECT_STREQ((LPCSTR)bitmaps.Dump(), "DrawnMenuIcons: ");
    CDrawnMenuItemData record;
    record.m_text = "&Open...\tCtrl+O";
    EXPECT_STREQ((LPCSTR)record.Dump(), "MenuItem: &Open...\tCtrl+O");
}

class DrawnMenuIcons : public DrawnMenus {
protected:
    void TearDown() override
    {
        DrawnMenus::TearDown();
        // Runs after the base TearDown restores the style, and clears out icon sets no longer in
        // use that the test loaded.
        CDrawnMenuIcons::DeleteUnused();
    }
};

TEST_F(DrawnMenuIcons, AToolbarsPicturesGoToTheItemsOfItsCommands)
{
    // Loads the registered toolbar and attaches its pictures to every item, in File or elsewhere,
    // whose command it lists.
    ASSERT_TRUE(menu.LoadToolBarIcons(kToolbar));
    const CDrawnMenuItemData* open = file->ItemAt(0);
    const CDrawnMenuItemData* save = file->ItemAt(2);
    ASSERT_NE(open->m_icons, nullptr);
    EXPECT_EQ(open->m_icons, save->m_icons) << "one set";
    // Ids follow the buttons with the separator skipped, so kOpen appears at 0 and 2.
    EXPECT_EQ(open->m_icons->Ids(), (std::vector<UINT>{kOpen, kSave, kOpen})) << "separators give no id";
    // Images come three to a picture, so picture p starts at 3p. Open takes picture 0 (index 0)
    // and Save picture 1 (index 3).
    EXPECT_EQ(open->m_imageIndex, 0) << "the first occurrence's picture stays";
    EXPECT_EQ(save->m_imageIndex, 3);
    // The search runs from the end and finds Open's second picture, at 2 × 3 = 6. Three pictures
    // give 9 images.
    EXPECT_EQ(open->m_icons->FindImage(kOpen), 6) << "searched from the end";
    EXPECT_EQ(open->m_icons->ImageCount(), 9);
    // Select is not on the toolbar, so its item has no set.
    EXPECT_EQ(file->ItemAt(3)->m_icons, nullptr);

    // A second menu shares the set; each item holds a reference.
    CDrawnMenu other;
    ASSERT_TRUE(other.LoadMenuHandle(MakeBar()));
    ASSERT_TRUE(other.LoadToolBarIcons(kToolbar));
    CDrawnMenuIcons* set = open->m_icons;
    EXPECT_EQ(dynamic_cast<CDrawnMenu*>(other.GetSubMenu(0))->ItemAt(0)->m_icons, set);
    // One reference per item holding the set: Open and Save in each of the two menus, so 2 × 2 =
    // 4.
    EXPECT_EQ(set->RefCount(), 4);
    // The second load reuses the set rather than registering a copy.
    EXPECT_EQ(std::count(CDrawnMenuIcons::All().begin(), CDrawnMenuIcons::All().end(), set), 1);
    other.DestroyMenu();
    // Destroying the other menu drops its two items' references.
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
    // 48 ids, three images each, so 144 images of 16 x 15.
    EXPECT_EQ(set->Ids().size(), 48u);
    EXPECT_EQ(set->ImageCount(), 3 * 48);
    EXPECT_EQ(set->ImageSize().cx, 16);
    EXPECT_EQ(set->ImageSize().cy, 15);
    // Open is picture 1 (index 3) and Save picture 2 (index 6).
    EXPECT_EQ(open->m_imageIndex, 3) << "Open is the second picture";
    EXPECT_EQ(save->m_imageIndex, 6);
    // 41 × 3 = 123 is the start of the later of the two pictures listed for that command.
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
                // Image 3i is the plain picture of entry i. PixelOf returns CLR_INVALID where the
                // mask colour made the pixel transparent.
                p.push_back(set->PixelOf(3 * i, x, y));
                opaque += p.back() != CLR_INVALID;
            }
        // Each picture needs more than 20 opaque pixels and fewer than all 240.
        EXPECT_GT(opaque, 20) << "picture " << i << " of command " << ids[(size_t)i];
        EXPECT_LT(opaque, 16 * 15) << "picture " << i << " has no transparent ground";
        for (int j = 0; j < i; ++j) {
            // Two entries of the same command are allowed to share a picture. Any other pair must
            // differ.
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
    // The registered toolbar uses kToolbar, and nothing here registers 64999.
    const WORD missing[] = {64999, 16, 15, kOpen, kSave, 0};
    EXPECT_FALSE(menu.LoadIconArray(missing, kMaskGrey));
    // On failure no icon set is added, and Open gets no set.
    EXPECT_EQ(CDrawnMenuIcons::All().size(), before);
    EXPECT_EQ(file->ItemAt(0)->m_icons, nullptr);
}

TEST_F(DrawnMenuIcons, IconsAreDrawnDimmedDisabledOrRaisedByState)
{
    ASSERT_TRUE(menu.LoadToolBarIcons(kToolbar));
    const COLORREF red = RGB(0xC8, 0, 0);
    // Centred vertically: (22 - 15) / 2 = 3. The red square's first pixel is then at (3 + 6, 3 +
    // 5) = (9, 8).
    const int x = 3, y = (22 - kIconH) / 2; // the icon's place in the side bar
    struct Case {
        const char* what;
        UINT state;
        POINT at;        // a pixel of the red square
        COLORREF colour;
    };
    // The raised icon's shadow is derived from the selection fill it lies on.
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
    // (8, 7) in the normal draw is mask grey, so the side bar's step 8 of 24 shows through.
    EXPECT_EQ(Draw(0, 0).GetPixel(x + 5, y + 4), FillStep(kBack9, kBar9, x + 5, 24))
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
        // The classic styles draw the picture as it is, in its own place.
        EXPECT_EQ(Draw(0, 0, style).GetPixel(x + 6, y + 5), red) << "the picture itself, not dimmed";
        const TestSurface selected = Draw(0, ODS_SELECTED, style);
        EXPECT_EQ(selected.GetPixel(x + 6, y + 5), red);
        // The raised frame runs from (1, 1), light, to (19, 20), dark.
        EXPECT_EQ(selected.GetPixel(1, 1), edges.light) << "raised";
        EXPECT_EQ(selected.GetPixel(19, 20), edges.dark);
        // The platform's disabled look: brightness 200 x 30 / 100 = 60 gives the
        // grey 128 + 127 x 60 / 255 = 157, over the highlight one pixel down and right.
        const TestSurface disabled = Draw(0, ODS_GRAYED, style);
        EXPECT_EQ(disabled.GetPixel(x + 6, y + 5), RGB(157, 157, 157));
        // (13, 12) is one pixel down and right of the square's last pixel (12, 11), where the
        // disabled look puts its highlight copy.
        EXPECT_EQ(disabled.GetPixel(x + 10, y + 9), ::GetSysColor(COLOR_BTNHIGHLIGHT));
    }
}

// The tick count RefreshIcons reads, set by the test.
DWORD g_fakeTicks = 0;
DWORD FakeTicks() { return g_fakeTicks; }

TEST_F(DrawnMenuIcons, ColourChangesRebuildTheIconsAtMostEveryTwoSeconds)
{
    ASSERT_TRUE(menu.LoadToolBarIcons(kToolbar));
    CDrawnMenuIcons* set = file->ItemAt(0)->m_icons;
    // Keeps the previous tick source so it can be restored at the end.
    const CDrawnMenu::TickSource previous = CDrawnMenu::SetTickSource(&FakeTicks);
    // Across the tick count's wrap-around, 1000 ms before it.
    g_fakeTicks = 0xFFFFFFFFu - 999;
    EXPECT_TRUE(CDrawnMenu::RefreshIcons()) << "the first";
    g_fakeTicks += 1999;
    EXPECT_FALSE(CDrawnMenu::RefreshIcons()) << "1999 ms later";
    g_fakeTicks += 1;
    // A refresh happens once 2000 ms have passed since the last refresh.
    EXPECT_TRUE(CDrawnMenu::RefreshIcons()) << "2000 ms later";
    g_fakeTicks += 1000;
    EXPECT_FALSE(CDrawnMenu::RefreshIcons());
    g_fakeTicks += 1000;
    // The clock runs from the last refresh, not the last call: 1000 + 1000 ms after the refresh at
    // +2000.
    EXPECT_TRUE(CDrawnMenu::RefreshIcons()) << "2000 ms after the last refresh, 1000 after the last call";
    // Restored before the checks below, which read the rebuilt set.
    CDrawnMenu::SetTickSource(previous);
    // The images keep their order and pictures.
    EXPECT_EQ(set->ImageCount(), 9);
    // Image 3 is Save's plain picture, still blue at (6, 5). Image 4 is its copy darkened by 50.
    EXPECT_EQ(set->PixelOf(3, 6, 5), RGB(0, 0, 0xF0));
    EXPECT_EQ(set->PixelOf(4, 6, 5), DarkenColor(50, RGB(0, 0, 0xF0)));
    // (0, 0) is mask ground, still transparent after the rebuild.
    EXPECT_EQ(set->PixelOf(3, 0, 0), CLR_INVALID) << "the mask stays";
}

// The menus in a window: the platform measures and draws them through their owner.
class DrawnFrame : public CWnd {
public:
    // The command ids of every WM_COMMAND received, in order.
    std::vector<UINT> commands;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        // The low word of wParam is the command id.
        commands.push_back(LOWORD(wParam));
        return TRUE;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Owner-drawn menu items are measured through the owner window's WM_MEASUREITEM. Handled
        // items return TRUE; the rest go on to the base class.
        if (message == WM_MEASUREITEM &&
            CDrawnMenu::HandleMeasureItem(this, reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam)))
            return TRUE;
        if (message == WM_INITMENUPOPUP) {
            // The default handling runs first. Then the popup handle from wParam, its position
            // (low word of lParam) and the system-menu flag (high word) go to AfterInitMenuPopup.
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
    // The frame now shows the converted bar. It is detached again before the window is destroyed,
    // since a window's menu is destroyed with it.
    ASSERT_TRUE(::SetMenu(frame.GetSafeHwnd(), menu.GetSafeHmenu()));
    AfxTestProcessEvents();
    // SC_KEYMENU with 'f' opens the menu whose mnemonic is F, here File, as Alt+F would.
    frame.SendMessage(WM_SYSCOMMAND, SC_KEYMENU, 'f');
    AfxTestProcessEvents();
    MenuSnapshot shot;
    ASSERT_TRUE(AfxTestGrabOpenMenu(shot));
    const RECT open = AfxTestOpenMenuItemRect(0);
    const RECT separator = AfxTestOpenMenuItemRect(1);
    // The platform took the separator's height from MeasureItem: 3.
    EXPECT_EQ(separator.bottom - separator.top, 3);
    // The open File popup is painted by DrawItem in style 9: side bar on the left, background on
    // the right.
    EXPECT_EQ(shot.At(open.left, (open.top + open.bottom) / 2), kBack9) << "the side bar";
    EXPECT_EQ(shot.At(open.right - 2, open.top + 1), kBack9);
    // Pressing O in the open popup chooses Open, which must reach the frame as a WM_COMMAND
    // carrying kOpen.
    ASSERT_TRUE(AfxTestMenuKey('O', "o"));
    AfxTestProcessEvents();
    EXPECT_EQ(frame.commands, std::vector<UINT>{kOpen});
    AfxTestCloseMenus();
    ::SetMenu(frame.GetSafeHwnd(), nullptr);
    frame.DestroyWindow();
    AfxTestProcessEvents();
}

} // namespace
