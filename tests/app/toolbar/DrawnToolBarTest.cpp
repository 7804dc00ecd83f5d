// Owner-drawn toolbars in style 9: the docked bar's body, line and gripper, the
// boxes and shadow images of hot, pressed, checked and disabled buttons, floating
// bars, the grey-tinted image list and loading images from a bitmap.
#include "app/DrawnMenu.h"
#include "app/DrawnToolBar.h"
#include "app/MenuColors.h"

#include "platform/base/ResourceBitmaps.h"
#include "platform/base/ResourceToolbars.h"
#include "platform/frames/CFrameWnd.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/testing/SurfaceProbe.h"
#include "platform/wnd/CMenu.h"
#include "platform/wnd/WindowDC.h"
#include "platform/wnd/WndTestInput.h"
#include "resources/resource.h"

#include "tests/support/GradientFillStep.h"

#include <gtest/gtest.h>

#include <array>

namespace {

enum : UINT { kBar = 64921, kRichImages = 64922, kCmdA = 64931, kCmdB = 64932, kCmdC = 64933 };

constexpr int kW = 16, kH = 15;
constexpr DWORD kFace = 0xC0C0C0;
constexpr DWORD kSquare = 0x0000A0;      // dark blue: dark enough for the disabled look
constexpr DWORD kRichBack = 0xFF00FF;    // the rich bitmap's top-left colour, its mask
constexpr DWORD kRichSquare = 0x208020;  // dark green
constexpr COLORREF kBoxFrame = RGB(4, 2, 132);

// Three images, each a 6 x 6 square at (4, 4) on `back`.
template <DWORD Back, DWORD Square>
std::array<DWORD, 3 * kW * kH> MakeStrip()
{
    std::array<DWORD, 3 * kW * kH> p{};
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < 3 * kW; ++x) {
            const int lx = x % kW;
            p[(size_t)(y * 3 * kW + x)] = lx >= 4 && lx < 10 && y >= 4 && y < 10 ? Square : Back;
        }
    return p;
}
const auto kStrip = MakeStrip<kFace, kSquare>();
const auto kRichStrip = MakeStrip<kRichBack, kRichSquare>();
const ResourceBitmap kStripBitmap{3 * kW, kH, kStrip.data()};
const ResourceBitmap kRichBitmap{3 * kW, kH, kRichStrip.data()};
const WORD kButtons[] = {kCmdA, 0, kCmdB, kCmdC};
const ResourceToolbar kToolbar{kW, kH, 4, kButtons};
const ResourceBitmapRegistration kStripRegistration(kBar, kStripBitmap);
const ResourceBitmapRegistration kRichRegistration(kRichImages, kRichBitmap);
const ResourceToolbarRegistration kToolbarRegistration(kBar, kToolbar);

COLORREF Rgb(DWORD p) { return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF); }

// Child, visible, top, gripper, tool tips, fly-by help, dynamic size: the editor's bars.
constexpr DWORD kBarStyle = 0x5040283C;

class DrawnToolBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousStyle = CDrawnMenu::SetMenuStyle(9);
        frame = new CFrameWnd;
        ASSERT_TRUE(frame->Create(nullptr, "Bars", WS_OVERLAPPEDWINDOW, CRect(40, 40, 440, 300)));
        ASSERT_TRUE(bar.CreateEx(frame, TBSTYLE_FLAT, kBarStyle, CRect(0, 0, 0, 0), AFX_IDW_TOOLBAR));
        ASSERT_TRUE(bar.LoadToolBar(kBar));
        frame->EnableDocking(CBRS_ALIGN_ANY);
        bar.EnableDocking(CBRS_ALIGN_ANY);
        frame->DockControlBar(&bar);
        frame->ShowWindow(SW_SHOW);
        frame->RecalcLayout();
        frame->SetFocus();
        Repaint();
    }
    void TearDown() override
    {
        if (frame->GetSafeHwnd())
            frame->DestroyWindow();
        AfxTestProcessEvents();
        CDrawnMenu::SetMenuStyle(previousStyle);
    }

    void Repaint()
    {
        bar.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE | RDW_UPDATENOW);
        AfxTestProcessEvents();
    }
    // A pixel of the bar's window, borders and gripper included.
    COLORREF Window(int x, int y)
    {
        CWindowDC dc(&bar);
        return dc.GetPixel(x, y);
    }
    // The client origin within the window.
    CPoint ClientOffset()
    {
        CRect window, client;
        bar.GetWindowRect(&window);
        bar.GetClientRect(&client);
        bar.ClientToScreen(&client);
        return CPoint(client.left - window.left, client.top - window.top);
    }
    CRect Item(int index)
    {
        CRect r;
        bar.GetItemRect(index, &r);
        return r;
    }
    COLORREF Client(int x, int y) { return bar.GetSurfacePixel(x, y); }
    void Hover(int index)
    {
        const CPoint c = Item(index).CenterPoint();
        AfxTestMouse(bar.GetSafeHwnd(), WM_MOUSEMOVE, c.x, c.y, 0);
        Repaint();
    }

    int previousStyle = 2;
    CFrameWnd* frame = nullptr;
    CDrawnToolBar bar;
};

TEST_F(DrawnToolBarTest, DockedBarShowsBodyLineAndGripperDots)
{
    ASSERT_FALSE(bar.IsFloating());
    CRect window;
    bar.GetWindowRect(&window);
    const int w = window.Width(), h = window.Height();
    ASSERT_GT(h, 10);
    const ToolBarShades shades = ToolBarShadesOf(BarFaceColor89());
    const CRect borders = bar.GetBorders();
    const int x = w - borders.right - 2; // right of every button: only the body
    // The frame's background behind the bar shows in its top and bottom two rows.
    EXPECT_EQ(Window(x, 0), ::GetSysColor(COLOR_3DLIGHT));
    EXPECT_EQ(Window(x, h - 1), ::GetSysColor(COLOR_3DLIGHT));
    // The body: light at its top, darkening downwards, the darkest line 3 pixels above the bottom.
    EXPECT_EQ(Window(x, 2), shades.light);
    EXPECT_EQ(Window(x, h / 2), shades.middle);
    // The lower half runs from the middle row to 2 rows above the bottom; its
    // last row lies under the darkest line.
    const int lower = h - 2 - h / 2;
    EXPECT_EQ(Window(x, h - 4), testsupport::FillStep(shades.middle, shades.dark, lower - 2, lower));
    EXPECT_EQ(Window(x, h - 3), shades.darkest);
    // Gripper: dark 2 x 2 dots with white ones one pixel down and right, every 4 pixels.
    const int x0 = borders.left, y0 = borders.top;
    const COLORREF dark = DarkenColor(10, ::GetSysColor(COLOR_ACTIVECAPTION));
    for (int y : {y0 + 5, y0 + 9}) {
        EXPECT_EQ(Window(x0 + 4, y), dark) << y;
        EXPECT_EQ(Window(x0 + 6, y + 2), RGB(255, 255, 255)) << y;
        EXPECT_NE(Window(x0 + 4, y + 3), dark) << y; // the gap between dots
    }
    EXPECT_GE(ClientOffset().x, x0 + 7); // the gripper lies left of the buttons
}

TEST_F(DrawnToolBarTest, DockedBarContinuesTheFramesMenuBackground)
{
    // A pattern of 8 columns of one colour and 8 of another, as the frame's menu background.
    constexpr COLORREF kA = RGB(10, 200, 30), kB = RGB(200, 20, 90);
    DWORD stripes[16 * 8];
    for (int i = 0; i < 16 * 8; ++i)
        stripes[i] = (i % 16) < 8 ? 0x0AC81E : 0xC8145A;
    CBitmap pattern;
    ASSERT_TRUE(pattern.CreateBitmap(16, 8, 1, 32, stripes));
    CBrush brush;
    ASSERT_TRUE(brush.CreatePatternBrush(&pattern));
    HMENU menu = ::CreateMenu();
    ::AppendMenu(menu, MF_STRING, kCmdA, "&Item");
    MENUINFO info{};
    info.fMask = MIM_BACKGROUND;
    info.hbrBack = (HBRUSH)brush.GetSafeHandle();
    ASSERT_TRUE(::SetMenuInfo(menu, &info));
    ::SetMenu(frame->GetSafeHwnd(), menu);
    frame->RecalcLayout();
    Repaint();
    CRect frameRect, barRect;
    frame->GetWindowRect(&frameRect);
    bar.GetWindowRect(&barRect);
    const int h = barRect.Height();
    // The stripes run on from the frame's left edge.
    for (int x = 20; x < 36; ++x) { // past the gripper's corners
        const COLORREF expected = ((barRect.left - frameRect.left + x) % 16) < 8 ? kA : kB;
        EXPECT_EQ(Window(x, h - 1), expected) << x;
        EXPECT_EQ(Window(x, 0), expected) << x;
    }
    ::SetMenu(frame->GetSafeHwnd(), nullptr);
    ::DestroyMenu(menu);
}

TEST_F(DrawnToolBarTest, HotButtonHasBoxAndShadowImage)
{
    Hover(0);
    const CRect r = Item(0);
    EXPECT_EQ(Client(r.left, r.top), kBoxFrame);
    EXPECT_EQ(Client(r.right - 1, r.bottom - 1), kBoxFrame);
    EXPECT_EQ(Client(r.left + 1, r.top + 1), RGB(250, 239, 219));
    // The image moved up-left to (2, 2), its one-colour copy at (4, 4).
    EXPECT_EQ(Client(r.left + 2 + 4, r.top + 2 + 4), Rgb(kSquare));
    EXPECT_EQ(Client(r.left + 4 + 9, r.top + 4 + 9), bar.SchemeShadow());
    // The button left behind is plain again.
    Hover(2);
    EXPECT_NE(Client(r.left, r.top), kBoxFrame);
    EXPECT_EQ(Client(r.left + 3 + 4, r.top + 3 + 4), Rgb(kSquare));
}

TEST_F(DrawnToolBarTest, PressedHotButtonHasDarkBoxAndImageDownRight)
{
    const CRect r = Item(0);
    const CPoint c = r.CenterPoint();
    AfxTestMouse(bar.GetSafeHwnd(), WM_MOUSEMOVE, c.x, c.y, 0);
    AfxTestMouse(bar.GetSafeHwnd(), WM_LBUTTONDOWN, c.x, c.y, MK_LBUTTON);
    Repaint();
    EXPECT_EQ(Client(r.left, r.top), kBoxFrame);
    EXPECT_EQ(Client(r.left + 1, r.top + 1), RGB(242, 151, 107));
    EXPECT_EQ(Client(r.left + 4 + 4, r.top + 4 + 4), Rgb(kSquare));
    EXPECT_NE(Client(r.left + 3 + 4, r.top + 3 + 4), Rgb(kSquare));
    AfxTestMouse(bar.GetSafeHwnd(), WM_LBUTTONUP, c.x + 300, c.y, 0);
}

TEST_F(DrawnToolBarTest, DisabledHotButtonHasShadowCopyButNoBox)
{
    bar.SetButtonStyle(0, bar.GetButtonStyle(0) | TBBS_DISABLED);
    Hover(0);
    const CRect r = Item(0);
    EXPECT_NE(Client(r.left, r.top), kBoxFrame);
    EXPECT_NE(Client(r.left + 1, r.top + 1), RGB(250, 239, 219));
    // Shadow copy at (4, 4); the image itself in the disabled look at (2, 2): the
    // dark blue square as a grey a little lighter than the button shadow
    // (brightness 0xA0 x 11 / 100 = 17; 128 + 127 x 17 / 255 = 136).
    EXPECT_EQ(Client(r.left + 4 + 9, r.top + 4 + 9), bar.SchemeShadow());
    EXPECT_EQ(Client(r.left + 2 + 4, r.top + 2 + 4), RGB(136, 136, 136));
}

TEST_F(DrawnToolBarTest, DisabledButtonsKeepTheShapeOfTheirPictures)
{
    // The editor's Tool toolbar with its own pictures; View Entire Map is a black
    // frame round a sea with an island.
    CDrawnToolBar tools;
    ASSERT_TRUE(tools.CreateEx(frame, TBSTYLE_FLAT, kBarStyle, CRect(0, 0, 0, 0), AFX_IDW_TOOLBAR + 1));
    ASSERT_TRUE(tools.LoadToolBar(IDR_TOOLBAR_TOOL));
    ASSERT_TRUE(tools.LoadToolBarImages(IDB_TOOLBAR_TOOL, kMaskFromTopLeft));
    tools.EnableDocking(CBRS_ALIGN_ANY);
    frame->DockControlBar(&tools);
    const int entire = tools.CommandToIndex(ID_VIEW_ENTIRE_MAP);
    ASSERT_GE(entire, 0);
    tools.SetButtonStyle(entire, tools.GetButtonStyle(entire) | TBBS_DISABLED);
    AfxTestMouse(tools.GetSafeHwnd(), WM_MOUSEMOVE, -50, -50, 0);
    tools.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE | RDW_UPDATENOW);
    AfxTestProcessEvents();
    CRect r;
    tools.GetItemRect(entire, &r);
    const auto at = [&](int x, int y) { return tools.GetSurfacePixel(r.left + 3 + x, r.top + 3 + y); };
    const COLORREF frameLine = at(1, 7), sea = at(3, 2), island = at(8, 7);
    for (COLORREF c : {frameLine, sea, island}) {
        EXPECT_EQ(GetRValue(c), GetGValue(c)) << "grey, not coloured";
        EXPECT_EQ(GetGValue(c), GetBValue(c));
    }
    EXPECT_NE(sea, frameLine) << "the picture became a solid square";
    EXPECT_NE(island, sea);
    EXPECT_LT(GetRValue(island), GetRValue(sea)) << "the green island darker than the light sea";
    EXPECT_EQ(frameLine, ::GetSysColor(COLOR_BTNSHADOW));
    // The edge: the highlight one pixel right of the frame's right line.
    EXPECT_EQ(at(17, 7), ::GetSysColor(COLOR_3DHIGHLIGHT));
}

TEST_F(DrawnToolBarTest, CheckedButtonIsFilledAndFramed)
{
    bar.SetButtonStyle(2, bar.GetButtonStyle(2) | TBBS_CHECKED);
    Repaint();
    const CRect r = Item(2);
    EXPECT_EQ(Client(r.left, r.top), kBoxFrame);
    EXPECT_EQ(Client(r.left + 1, r.top + 1), RGB(255, 238, 194));
    EXPECT_EQ(Client(r.left + 3 + 4, r.top + 3 + 4), Rgb(kSquare));
    // Disabled, it shows no box.
    bar.SetButtonStyle(2, bar.GetButtonStyle(2) | TBBS_DISABLED);
    Repaint();
    EXPECT_NE(Client(r.left, r.top), kBoxFrame);
    EXPECT_NE(Client(r.left + 1, r.top + 1), RGB(255, 238, 194));
}

TEST_F(DrawnToolBarTest, FloatingBarHasNoBordersOrGripper)
{
    frame->FloatControlBar(&bar, CPoint(100, 100));
    AfxTestProcessEvents();
    ASSERT_TRUE(bar.IsFloating());
    EXPECT_EQ(bar.GetBorders(), CRect(0, 0, 0, 0));
    Repaint();
    EXPECT_EQ(ClientOffset(), CPoint(0, 0));
    // The body runs from the left edge: no dots, no frame background.
    const ToolBarShades shades = ToolBarShadesOf(BarFaceColor89());
    const COLORREF dark = DarkenColor(10, ::GetSysColor(COLOR_ACTIVECAPTION));
    for (int y = 0; y < 12; ++y)
        EXPECT_NE(Window(4, y), dark) << y;
    EXPECT_EQ(Window(0, Item(0).top), shades.light);
    // Docked again, the borders come back.
    frame->DockControlBar(&bar);
    EXPECT_EQ(bar.GetBorders(), CRect(3, 1, 3, 1));
}

TEST_F(DrawnToolBarTest, CustomDrawReflectsBackThroughTheParent)
{
    NMTBCUSTOMDRAW record{};
    record.nmcd.hdr.hwndFrom = bar.GetSafeHwnd();
    record.nmcd.hdr.idFrom = AFX_IDW_TOOLBAR;
    record.nmcd.hdr.code = (UINT)NM_CUSTOMDRAW;
    const struct {
        DWORD stage;
        LRESULT answer;
    } cases[] = {{CDDS_PREPAINT, 0x34}, {CDDS_POSTPAINT, 0x24}, {CDDS_ITEMPOSTPAINT, 0x24}, {CDDS_PREERASE, 0}};
    for (const auto& c : cases) {
        record.nmcd.dwDrawStage = c.stage;
        EXPECT_EQ(::SendMessage(::GetParent(bar.GetSafeHwnd()), WM_NOTIFY, AFX_IDW_TOOLBAR, (LPARAM)&record),
                  c.answer)
            << c.stage;
    }
}

TEST_F(DrawnToolBarTest, RichImagesReplaceTheResourceImagesAndAMissingBitmapKeepsThem)
{
    const CRect r = Item(0);
    EXPECT_EQ(Client(r.left + 3 + 4, r.top + 3 + 4), Rgb(kSquare));
    EXPECT_FALSE(bar.LoadToolBarImages(64999, kMaskFromTopLeft));
    Repaint();
    EXPECT_EQ(Client(r.left + 3 + 4, r.top + 3 + 4), Rgb(kSquare));
    EXPECT_EQ(bar.GetImageList(), &bar.GetNormalImages());

    ASSERT_TRUE(bar.LoadToolBarImages(kRichImages, kMaskFromTopLeft));
    EXPECT_EQ(bar.GetImageList(), &bar.GetNormalImages());
    EXPECT_EQ(bar.GetNormalImages().GetImageCount(), 3);
    EXPECT_EQ(bar.GetGrayImages().GetImageCount(), 3);
    Repaint();
    EXPECT_EQ(Client(r.left + 3 + 4, r.top + 3 + 4), Rgb(kRichSquare));
    // The top-left colour is transparent: the body shows around the square.
    EXPECT_NE(Client(r.left + 3 + 1, r.top + 3 + 1), Rgb(kRichBack));

    // The grey list: the same images tinted, its mask the tinted top-left colour.
    const COLORREF tint = LightenColor(115, BarFaceColor89());
    TestSurface surface(kW, kH, RGB(1, 2, 3));
    CDC dc;
    surface.AttachTo(dc);
    bar.GetGrayImages().Draw(&dc, 1, CPoint(0, 0), ILD_TRANSPARENT);
    EXPECT_EQ(surface.GetPixel(5, 5), TintGray(Rgb(kRichSquare), 110, tint));
    EXPECT_EQ(surface.GetPixel(0, 0), RGB(1, 2, 3));
}

TEST(DrawnToolBarColours, ShadesComeFromTheTableOrAreComputed)
{
    const struct {
        COLORREF bar;
        ToolBarShades shades;
    } cases[] = {
        {RGB(218, 218, 170), {RGB(244, 247, 222), RGB(209, 222, 172), RGB(183, 198, 145), RGB(96, 128, 88)}},
        {RGB(215, 215, 229), {RGB(243, 244, 250), RGB(225, 226, 236), RGB(153, 151, 181), RGB(124, 124, 148)}},
        {RGB(163, 194, 245), {RGB(221, 236, 254), RGB(196, 219, 249), RGB(129, 169, 226), RGB(59, 97, 156)}},
        // 214,211,206: light = c + (255 - c) x 140 / 255, middle with 115, dark = c x 215 / 255, darkest x 145 / 255.
        {RGB(214, 211, 206), {RGB(237, 235, 233), RGB(232, 231, 228), RGB(180, 178, 174), RGB(122, 120, 117)}},
    };
    for (const auto& c : cases) {
        const ToolBarShades s = ToolBarShadesOf(c.bar);
        EXPECT_EQ(s.light, c.shades.light) << c.bar;
        EXPECT_EQ(s.middle, c.shades.middle) << c.bar;
        EXPECT_EQ(s.dark, c.shades.dark) << c.bar;
        EXPECT_EQ(s.darkest, c.shades.darkest) << c.bar;
    }
    EXPECT_EQ(BarFaceColor89(), RGB(214, 211, 206));
}

TEST(DrawnToolBarColours, TintBitmapGrayMixesGreyAndTint)
{
    // grey = (30 + 60 + 90) / 3 = 60; each channel (60 x 110 + tint x 145) / 256, rounded down.
    EXPECT_EQ(TintGray(RGB(30, 60, 90), 110, RGB(200, 100, 0)), RGB(139, 82, 25));
    EXPECT_EQ(TintGray(RGB(255, 255, 255), 110, RGB(255, 255, 255)), RGB(254, 254, 254));
    EXPECT_EQ(TintGray(RGB(0, 0, 0), 110, RGB(0, 0, 0)), RGB(0, 0, 0));
    // grey 2 (7 / 3 truncated): (2 x 110 + 10 x 145) / 256 = 1670 / 256 = 6.
    EXPECT_EQ(TintGray(RGB(1, 2, 4), 110, RGB(10, 10, 10)), RGB(6, 6, 6));

    const DWORD pixels[] = {0x1E3C5A, 0xFFFFFF};
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateBitmap(2, 1, 1, 32, pixels));
    ASSERT_TRUE(TintBitmapGray(bitmap, 110, RGB(200, 100, 0)));
    DWORD out[2] = {};
    ASSERT_EQ(bitmap.GetBitmapBits(sizeof(out), out), sizeof(out));
    EXPECT_EQ(out[0] & 0xFFFFFF, 0x8B5219u); // 139, 82, 25
    EXPECT_EQ(out[1] & 0xFFFFFF, (DWORD)((((255 * 110 + 200 * 145) / 256) << 16) | (((255 * 110 + 100 * 145) / 256) << 8) |
                                         ((255 * 110) / 256)));
    CBitmap empty;
    EXPECT_FALSE(TintBitmapGray(empty, 110, 0));
}

} // namespace
