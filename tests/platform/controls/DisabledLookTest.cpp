// A control draws disabled by its own state only. A modal loop disables the owner
// dialog: its buttons, statics and lists keep their look meanwhile and after, and
// take no input while it lasts; disabling or enabling a control repaints it.
#include "ControlTestSupport.h"

#include "platform/controls/CButton.h"
#include "platform/controls/CComboBox.h"
#include "platform/controls/CListBox.h"
#include "platform/controls/CStatic.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Pixels of the normal and of the grey text colour on a window's surface.
struct Ink {
    // Counts of pixels exactly equal to each colour; pixels of any other colour are not counted.
    int text = 0;
    int grey = 0;
};

// Pumps first so pending paints reach the surface, then reads every pixel of `area` from the
// window's surface and counts exact matches of the button-text and grey-text system colours.
Ink InkIn(HWND h, const RECT& area)
{
    Pump();
    const CWnd* w = CWnd::FromHandle(h);
    const COLORREF text = ::GetSysColor(COLOR_BTNTEXT), grey = ::GetSysColor(COLOR_GRAYTEXT);
    Ink ink;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            const COLORREF c = w->GetSurfacePixel(x, y);
            ink.text += c == text;
            ink.grey += c == grey;
        }
    }
    return ink;
}

::testing::AssertionResult DrawnNormally(HWND h, const RECT& area)
{
    // Passes only with some text pixels and no grey ones, so an area that holds no label fails
    // too.
    const Ink ink = InkIn(h, area);
    if (ink.text > 0 && ink.grey == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "text pixels " << ink.text << ", grey pixels " << ink.grey;
}

::testing::AssertionResult DrawnGrey(HWND h, const RECT& area)
{
    // The converse: some grey pixels and no pixels in the normal text colour.
    const Ink ink = InkIn(h, area);
    if (ink.grey > 0 && ink.text == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "text pixels " << ink.text << ", grey pixels " << ink.grey;
}

// What a modal loop does to its owner while a nested dialog runs: the owner is
// disabled and the nested window takes the focus, then the owner is enabled again.
class NestedModal {
public:
    // Creates a visible popup owned by `owner`, disables the owner, moves the focus to the popup,
    // then pumps so the resulting repaints are done before the test looks.
    explicit NestedModal(HWND owner) : m_owner(owner)
    {
        m_nested.CreateEx(0, AfxRegisterWndClass(0, nullptr, (HBRUSH)(COLOR_BTNFACE + 1)), "Nested",
                          WS_POPUP | WS_VISIBLE, 60, 60, 120, 80, owner, nullptr);
        ::EnableWindow(owner, FALSE);
        m_nested.SetFocus();
        Pump();
    }
    // Enables the owner before destroying the popup, then pumps so the repaints that follow are
    // drawn.
    ~NestedModal()
    {
        ::EnableWindow(m_owner, TRUE);
        m_nested.DestroyWindow();
        Pump();
    }
    // Not copyable, so the owner is disabled and enabled again exactly once per object.
    NestedModal(const NestedModal&) = delete;
    NestedModal& operator=(const NestedModal&) = delete;

private:
    HWND m_owner;
    CWnd m_nested;
};

struct LookCase {
    const char* name;
    LPCSTR cls;
    DWORD style;
    const char* text;
    SIZE size;
    // In the control's client coordinates; it must cover some label pixels for DrawnNormally or
    // DrawnGrey to pass.
    RECT ink; // where the label is drawn and no frame is
    // Run after creation to give tab and header controls an item, since they have no label of
    // their own otherwise.
    void (*fill)(HWND) = nullptr;
};

void AddTab(HWND h)
{
    TCITEM item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<LPSTR>("Layers");
    ::SendMessage(h, TCM_INSERTITEM, 0, (LPARAM)&item);
}

void AddColumn(HWND h)
{
    HDITEM item{};
    item.mask = HDI_TEXT | HDI_WIDTH;
    item.cxy = 100;
    item.pszText = const_cast<LPSTR>("Layers");
    ::SendMessage(h, HDM_INSERTITEM, 0, (LPARAM)&item);
}

// The check box and radio areas start at x = 18, past the mark; the group box area is only the
// caption strip at the top, clear of the frame lines.
const LookCase kLookCases[] = {
    {"push button", WC_BUTTON, BS_PUSHBUTTON, "New", {100, 24}, {5, 5, 95, 19}},
    {"default push button", WC_BUTTON, BS_DEFPUSHBUTTON, "New", {100, 24}, {5, 5, 95, 19}},
    {"check box", WC_BUTTON, BS_AUTOCHECKBOX, "Visible", {100, 20}, {18, 0, 100, 20}},
    {"radio button", WC_BUTTON, BS_AUTORADIOBUTTON | WS_GROUP, "Visible", {100, 20}, {18, 0, 100, 20}},
    {"group box", WC_BUTTON, BS_GROUPBOX, "Group box", {140, 60}, {10, 0, 40, 10}},
    {"static", WC_STATIC, SS_LEFT, "Name:", {100, 20}, {0, 0, 100, 20}},
    {"tab control", WC_TABCONTROL, 0, "", {160, 80}, {8, 4, 40, 16}, AddTab},
    {"header", WC_HEADER, 0, "", {160, 20}, {4, 3, 40, 16}, AddColumn},
};

class DisabledLookTest : public ::testing::Test {
protected:
    ParentWnd parent;

    // `host` is the window the control is a child of: the parent, or a panel inside it.
    HWND Make(HWND host, const LookCase& c, UINT id)
    {
        HWND h = ::CreateWindowEx(0, c.cls, c.text, WS_CHILD | WS_VISIBLE | c.style, 10, 10, c.size.cx, c.size.cy,
                                  host, (HMENU)(UINT_PTR)id, nullptr, nullptr);
        if (c.fill)
            c.fill(h);
        Pump();
        return h;
    }
};

TEST_F(DisabledLookTest, ControlsKeepTheirLookWhileANestedDialogDisablesTheirDialog)
{
    UINT id = 100;
    for (const LookCase& c : kLookCases) {
        SCOPED_TRACE(c.name);
        HWND h = Make(parent.m_hWnd, c, ++id);
        ASSERT_TRUE(DrawnNormally(h, c.ink));
        ::SetFocus(h); // losing the focus to the nested dialog repaints it
        Pump();
        {
            // The invalidation below makes the control repaint while its dialog is disabled, so
            // its look at that time is what gets checked.
            NestedModal modal(parent.m_hWnd);
            ::InvalidateRect(h, nullptr, TRUE);
            EXPECT_TRUE(DrawnNormally(h, c.ink)) << "while the dialog is disabled";
        }
        EXPECT_TRUE(DrawnNormally(h, c.ink)) << "after the nested dialog closed";
        ::DestroyWindow(h);
    }
}

TEST_F(DisabledLookTest, DisablingAControlItselfGreysItAndEnablingRepaintsIt)
{
    UINT id = 200;
    for (const LookCase& c : kLookCases) {
        SCOPED_TRACE(c.name);
        // Ids start at 201, apart from the ids of the test above.
        HWND h = Make(parent.m_hWnd, c, ++id);
        ::EnableWindow(h, FALSE);
        EXPECT_TRUE(DrawnGrey(h, c.ink)) << "disabled";
        {
            // The dialog enabled again leaves a control disabled of its own.
            NestedModal modal(parent.m_hWnd);
        }
        EXPECT_TRUE(DrawnGrey(h, c.ink)) << "disabled, after a nested dialog";
        ::EnableWindow(h, TRUE);
        EXPECT_TRUE(DrawnNormally(h, c.ink)) << "enabled again";
        ::DestroyWindow(h);
    }
}

// A child window disabled as a whole (a page, a panel): its controls keep their
// look too and take no input until it is enabled.
TEST_F(DisabledLookTest, DisabledChildPanelBlocksInputButKeepsItsControlsLook)
{
    CWnd panel;
    ASSERT_TRUE(panel.CreateEx(0, AfxRegisterWndClass(0, nullptr, (HBRUSH)(COLOR_BTNFACE + 1)), "",
                               WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, parent.m_hWnd, nullptr));
    // Entry 2 of kLookCases is the automatic check box.
    const LookCase& check = kLookCases[2];
    HWND h = Make(panel.m_hWnd, check, 301);
    ::EnableWindow(panel.m_hWnd, FALSE);
    // (40, 10) falls on the label, right of the mark.
    Click(h, 40, 10);
    EXPECT_EQ(::SendMessage(h, BM_GETCHECK, 0, 0), BST_UNCHECKED) << "a click in the disabled panel";
    ::InvalidateRect(h, nullptr, TRUE);
    EXPECT_TRUE(DrawnNormally(h, check.ink)) << "while the panel is disabled";
    ::EnableWindow(panel.m_hWnd, TRUE);
    EXPECT_TRUE(DrawnNormally(h, check.ink)) << "after the panel is enabled";
    Click(h, 40, 10);
    EXPECT_EQ(::SendMessage(h, BM_GETCHECK, 0, 0), BST_CHECKED) << "a click in the enabled panel";
}

TEST_F(DisabledLookTest, InputStaysBlockedWhileTheDialogIsDisabled)
{
    // Entry 0 of kLookCases is the plain push button.
    HWND button = Make(parent.m_hWnd, kLookCases[0], 401);
    HWND check = ::CreateWindowEx(0, WC_BUTTON, "Visible", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 10, 50, 100, 20,
                                  parent.m_hWnd, (HMENU)(UINT_PTR)402, nullptr, nullptr);
    Pump();
    parent.Clear();
    {
        NestedModal modal(parent.m_hWnd);
        Click(button, 20, 10);
        Click(check, 40, 10);
        Key(check, VK_SPACE, " ");
        ::SendMessage(button, BM_CLICK, 0, 0);
        // None of the four inputs (two clicks, the space bar, BM_CLICK) reached a control while
        // the dialog was disabled.
        EXPECT_EQ(parent.Count(WM_COMMAND, BN_CLICKED), 0);
        EXPECT_EQ(::SendMessage(check, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    }
    Click(button, 20, 10);
    Click(check, 40, 10);
    // Once the dialog is enabled, one BN_CLICKED comes from the push button and one from the check
    // box.
    EXPECT_EQ(parent.Count(WM_COMMAND, BN_CLICKED), 2);
    EXPECT_EQ(::SendMessage(check, BM_GETCHECK, 0, 0), BST_CHECKED);
}

// Owners that draw a control are told it is disabled by its own state only.
TEST_F(DisabledLookTest, OwnerDrawnControlsAreToldTheirOwnState)
{
    struct OwnerCase {
        const char* name;
        LPCSTR cls;
        DWORD style;
        UINT ctlType;
    };
    const OwnerCase cases[] = {
        {"button", WC_BUTTON, BS_OWNERDRAW, ODT_BUTTON},
        {"static", WC_STATIC, SS_OWNERDRAW, ODT_STATIC},
        {"list box", WC_LISTBOX, LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, ODT_LISTBOX},
        {"drop-down list", WC_COMBOBOX, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, ODT_COMBOBOX},
    };
    // The state of the last whole drawing of the control; -1 for none.
    const auto drawnState = [&](int id) {
        // Later drawings overwrite earlier ones, so the last whole drawing wins; real states are
        // bit sets and never negative, which the ASSERT_GE checks below rely on.
        long state = -1;
        for (const Event& e : parent.events)
            if (e.message == WM_DRAWITEM && e.id == id && (e.action & ODA_DRAWENTIRE))
                state = (long)e.state;
        return state;
    };
    UINT id = 500;
    for (const OwnerCase& c : cases) {
        SCOPED_TRACE(c.name);
        ++id;
        HWND h = ::CreateWindowEx(0, c.cls, "Item", WS_CHILD | WS_VISIBLE | c.style, 10, 10, 120, 60, parent.m_hWnd,
                                  (HMENU)(UINT_PTR)id, nullptr, nullptr);
        // The list box and the drop-down list each get one item to draw; the drop-down list also
        // needs a selection so its closed field draws it.
        if (c.ctlType == ODT_LISTBOX)
            ::SendMessage(h, LB_ADDSTRING, 0, (LPARAM) "Item");
        if (c.ctlType == ODT_COMBOBOX) {
            ::SendMessage(h, CB_ADDSTRING, 0, (LPARAM) "Item");
            ::SendMessage(h, CB_SETCURSEL, 0, 0);
        }
        Pump();
        {
            NestedModal modal(parent.m_hWnd);
            // Cleared after the popup disabled the dialog, so only drawings made while it is
            // disabled are looked at.
            parent.Clear();
            ::InvalidateRect(h, nullptr, TRUE);
            Pump();
            ASSERT_GE(drawnState((int)id), 0) << "drawn while the dialog is disabled";
            EXPECT_FALSE(drawnState((int)id) & ODS_DISABLED);
        }
        // Each of the following checks clears the record first, so drawnState sees only drawings
        // caused by its own EnableWindow.
        parent.Clear();
        ::EnableWindow(h, FALSE);
        Pump();
        ASSERT_GE(drawnState((int)id), 0) << "drawn when disabled itself";
        EXPECT_TRUE(drawnState((int)id) & ODS_DISABLED);
        parent.Clear();
        ::EnableWindow(h, TRUE);
        Pump();
        ASSERT_GE(drawnState((int)id), 0) << "drawn when enabled again";
        EXPECT_FALSE(drawnState((int)id) & ODS_DISABLED);
        ::DestroyWindow(h);
    }
}

} // namespace
