// What a dialog's combo boxes and group boxes show on screen: a combo box's
// scroll style scrolls its list and draws no bar beside the combo box; a group
// box draws its frame and title and leaves the rest of its title band to the
// dialog. Pixels are read from a screen DC, which shows every window as composed.
#include "DialogTestSupport.h"

#include "platform/controls/CComboBox.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/testing/WidgetProbe.h"

#include <string>
#include <vector>

namespace {

enum : int {
    IDC_LOOK_GROUP = 1301,
    IDC_LOOK_DROPLIST = 1302,
    IDC_LOOK_DROPDOWN = 1303,
    IDC_LOOK_EX = 1304,
};

std::string ManyItems()
{
    std::string items;
    for (int i = 0; i < 30; ++i)
        items += (i ? "\n" : "") + std::string("Item ") + std::to_string(i);
    return items;
}

const std::string kItems = ManyItems();
const DialogItemTemplate kLookItems[] = {
    {"Button", IDC_LOOK_GROUP, "Fill", 7, 4, 150, 80, WS_VISIBLE | BS_GROUPBOX},
    {"ComboBox", IDC_LOOK_DROPLIST, nullptr, 14, 18, 80, 120, WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0,
     kItems.c_str()},
    {"ComboBox", IDC_LOOK_DROPDOWN, nullptr, 14, 36, 50, 90, WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN, 0,
     "8\n9\n10"},
    {"ComboBoxEx32", IDC_LOOK_EX, nullptr, 14, 54, 80, 120, WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST},
};
const DialogTemplate kLook = {0, "Look", 0, 0, 170, 100, WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_SETFONT, 0,
                              "MS Sans Serif", 8, kLookItems};

// The screen as the user sees it: a snapshot taken when it is made.
class Screen {
public:
    Screen()
    {
        AfxTestProcessEvents();
        m_dc = ::GetDC(nullptr);
    }
    ~Screen() { ::ReleaseDC(nullptr, m_dc); }
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;
    COLORREF At(int x, int y) const { return ::GetPixel(m_dc, x, y); }

private:
    HDC m_dc = nullptr;
};

RECT ScreenRect(HWND h)
{
    RECT r;
    ::GetWindowRect(h, &r);
    return r;
}

// The pixels of `area` (screen coordinates) that the screen shows otherwise than
// `face` holds them on its surface.
int ForeignPixels(const Screen& screen, HWND face, const RECT& area)
{
    POINT origin{0, 0};
    ::ClientToScreen(face, &origin);
    const CWnd* w = CWnd::FromHandle(face);
    int foreign = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            foreign += screen.At(x, y) != w->GetSurfacePixel(x - origin.x, y - origin.y);
    return foreign;
}

class ControlLook : public ::testing::Test {
protected:
    OwnerWindow owner;
    TestDialog dlg;

    void SetUp() override
    {
        ASSERT_TRUE(dlg.CreateIndirect(&kLook, &owner));
        AfxTestProcessEvents();
        ASSERT_TRUE(dlg.IsWindowVisible());
    }
    HWND Item(int id) const { return ::GetDlgItem(dlg.m_hWnd, id); }
};

TEST_F(ControlLook, ACombosScrollStyleScrollsItsListAndDrawsNoBarBesideIt)
{
    const HWND ex = Item(IDC_LOOK_EX);
    const HWND exCombo = ::GetWindow(ex, GW_CHILD);
    ASSERT_NE(exCombo, nullptr);
    struct Case {
        const char* name;
        HWND control; // the window the template made
        HWND face;    // the combo box that draws the drop button
    };
    const Case cases[] = {
        {"drop-down list", Item(IDC_LOOK_DROPLIST), Item(IDC_LOOK_DROPLIST)},
        {"drop-down", Item(IDC_LOOK_DROPDOWN), Item(IDC_LOOK_DROPDOWN)},
        {"extended", ex, exCombo},
    };
    const int strip = ::GetSystemMetrics(SM_CXVSCROLL) + 4;
    Screen screen;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The drop button at the right end is the combo box's own drawing: no
        // scroll bar of the control's frame covers it.
        RECT area = ScreenRect(c.control);
        area.left = area.right - strip;
        EXPECT_EQ(ForeignPixels(screen, c.face, area), 0);
        // The frame has no room for a bar: the client fills the window.
        RECT wr = ScreenRect(c.control), cr;
        ::GetClientRect(c.control, &cr);
        EXPECT_EQ(cr.right, wr.right - wr.left);
    }

    // The style's scrolling is the list's: thirty items in a list of a few rows scroll.
    auto* combo = static_cast<CComboBox*>(CWnd::FromHandle(Item(IDC_LOOK_DROPLIST)));
    ASSERT_EQ(combo->GetCount(), 30);
    combo->ShowDropDown(TRUE);
    AfxTestProcessEvents();
    const HWND list = ::GetCapture();
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list, combo->m_hWnd);
    EXPECT_TRUE(WidgetProbe(list).HasScrollBar());
    combo->ShowDropDown(FALSE);
}

TEST_F(ControlLook, AGroupBoxLeavesItsTitleBandToTheDialog)
{
    const HWND group = Item(IDC_LOOK_GROUP);
    RECT gr = ScreenRect(group);
    POINT dlgOrigin{0, 0};
    ::ClientToScreen(dlg.m_hWnd, &dlgOrigin);
    TEXTMETRIC tm{};
    HDC dc = ::CreateCompatibleDC(nullptr);
    ::SelectObject(dc, (HFONT)::SendMessage(group, WM_GETFONT, 0, 0));
    ::GetTextMetrics(dc, &tm);
    SIZE title{};
    ::GetTextExtentPoint32(dc, "Fill", 4, &title);
    ::DeleteDC(dc);
    const int edge = gr.top + tm.tmHeight / 2; // the etched line's two rows start here

    Screen screen;
    const CWnd* d = CWnd::FromHandle(dlg.m_hWnd);
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    // Right of the title, in the rows of the title band above and below the
    // etched line, the dialog shows through; inside the frame it does as well.
    int foreign = 0, white = 0;
    for (int y = gr.top; y < gr.top + tm.tmHeight + 4; ++y) {
        if (y == edge || y == edge + 1)
            continue;
        for (int x = gr.left + 8 + title.cx + 8; x < gr.right - 4; ++x) {
            const COLORREF shown = screen.At(x, y);
            foreign += shown != d->GetSurfacePixel(x - dlgOrigin.x, y - dlgOrigin.y);
            white += shown == RGB(255, 255, 255);
        }
    }
    EXPECT_EQ(foreign, 0);
    EXPECT_EQ(white, 0);
    EXPECT_EQ(d->GetSurfacePixel(gr.right - 10 - dlgOrigin.x, gr.top + 2 - dlgOrigin.y), face);

    // The frame and its title are drawn: the etched line's shadow runs along the
    // top edge, and the title's text is dark.
    const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
    int line = 0;
    for (int x = gr.left + 8 + title.cx + 8; x < gr.right - 4; ++x)
        line += screen.At(x, edge) == shadow;
    EXPECT_GT(line, (gr.right - gr.left) / 2);
    int ink = 0;
    for (int y = gr.top; y < gr.top + tm.tmHeight; ++y)
        for (int x = gr.left + 10; x < gr.left + 10 + title.cx; ++x)
            ink += screen.At(x, y) == ::GetSysColor(COLOR_BTNTEXT);
    EXPECT_GT(ink, 5);

    // A new title reshapes the box: a longer title is shown whole.
    ::SetWindowText(group, "Fill and pattern");
    Screen after;
    int inkAfter = 0;
    for (int y = gr.top; y < gr.top + tm.tmHeight; ++y)
        for (int x = gr.left + 10 + title.cx + 4; x < gr.left + 10 + 3 * title.cx; ++x)
            inkAfter += after.At(x, y) == ::GetSysColor(COLOR_BTNTEXT);
    EXPECT_GT(inkAfter, 5);
}

} // namespace
