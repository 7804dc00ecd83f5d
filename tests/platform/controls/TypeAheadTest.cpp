// Type-ahead in list boxes, drop-list combo boxes and list views: what is typed
// in quick succession is a prefix the choice begins with (not each letter
// anew), a pause starts a new prefix, and one letter again and again steps
// through the items it begins.
#include "ControlTestSupport.h"

#include "platform/base/Clock.h"
#include "platform/controls/CComboBox.h"
#include "platform/controls/CListBox.h"
#include "platform/controls/CListCtrl.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

const char* const kSystems[] = {"NAD83 / UTM zone 33N", "S-JTSK / Krovak", "WGS 72", "WGS 84",
                                "WGS 84 / UTM zone 33N", "Web Mercator"};
constexpr int kWgs72 = 2, kWgs84 = 3, kWgs84Utm = 4, kWebMercator = 5;

struct Kind {
    const char* name;
    std::function<HWND(HWND parent)> make;
    std::function<int(HWND)> current;
};

HWND Create(const char* cls, DWORD style, HWND parent)
{
    HWND h = ::CreateWindowEx(0, cls, "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | style, 10, 10, 240, 150, parent,
                              (HMENU)(UINT_PTR)50, nullptr, nullptr);
    Pump();
    return h;
}

const Kind kKinds[] = {
    {"list box",
     [](HWND parent) {
         HWND h = Create(WC_LISTBOX, LBS_NOTIFY, parent);
         for (const char* s : kSystems)
             ::SendMessage(h, LB_ADDSTRING, 0, (LPARAM)s);
         return h;
     },
     [](HWND h) { return (int)::SendMessage(h, LB_GETCURSEL, 0, 0); }},
    {"drop-list combo box",
     [](HWND parent) {
         HWND h = Create(WC_COMBOBOX, CBS_DROPDOWNLIST, parent);
         for (const char* s : kSystems)
             ::SendMessage(h, CB_ADDSTRING, 0, (LPARAM)s);
         return h;
     },
     [](HWND h) { return (int)::SendMessage(h, CB_GETCURSEL, 0, 0); }},
    {"list view",
     [](HWND parent) {
         HWND h = Create(WC_LISTVIEW, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, parent);
         auto* list = static_cast<CListCtrl*>(CWnd::FromHandle(h));
         list->InsertColumn(0, "System", LVCFMT_LEFT, 200);
         for (int i = 0; i < (int)std::size(kSystems); ++i)
             list->InsertItem(i, kSystems[i]);
         return h;
     },
     [](HWND h) { return (int)::SendMessage(h, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED); }},
};

// Waits out the type-ahead pause on the test clock.
void Pause()
{
    AfxSetTestClockScale(0.01);
    Sleep(1500);
    AfxSetTestClockScale(1.0);
}

TEST(TypeAhead, WhatIsTypedIsThePrefixOfTheChoice)
{
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        ParentWnd parent;
        const HWND h = kind.make(parent.m_hWnd);
        ::SetFocus(h);
        // Letter by letter this would end on "S-JTSK / Krovak".
        TypeText(h, "WGS 84");
        EXPECT_EQ(kind.current(h), kWgs84);
        // Typed on, the prefix still fits the current item, then a longer one.
        TypeText(h, " /");
        EXPECT_EQ(kind.current(h), kWgs84Utm);
        // After a pause a letter starts again, beyond the current item; the
        // same letter again steps on, round to the first.
        Pause();
        TypeText(h, "w");
        EXPECT_EQ(kind.current(h), kWebMercator);
        TypeText(h, "w");
        EXPECT_EQ(kind.current(h), kWgs72);
        TypeText(h, "w");
        EXPECT_EQ(kind.current(h), kWgs84);
        // Without regard to case; nothing that fits leaves the choice alone.
        Pause();
        TypeText(h, "wgs 7");
        EXPECT_EQ(kind.current(h), kWgs72);
        Pause();
        TypeText(h, "x");
        EXPECT_EQ(kind.current(h), kWgs72);
        ::DestroyWindow(h);
    }
}

} // namespace
