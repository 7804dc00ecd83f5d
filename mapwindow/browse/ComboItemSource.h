// The items of a drop-list combo, asked for one at a time: a source knows its
// count and the text of each item, and finds items by prefix or whole text. A
// sorted source answers its finds by bisection, trusting the order it claims.
#pragma once

#include "platform/base/CString.h"

class CComboItemSource {
public:
    CComboItemSource() = default;
    CComboItemSource(const CComboItemSource&) = delete;
    CComboItemSource& operator=(const CComboItemSource&) = delete;

    virtual int GetCount() = 0;
    virtual CString GetItemText(int index) = 0;
    virtual int GetItemHeight() { return 0; }
    virtual int IsOwnerDrawn() { return 0; }
    virtual int IsSorted() { return 0; }
    virtual int GetItemData(int) { return -1; }
    virtual int DeleteItem(int) { return -1; }
    virtual int SetItemData(int, int) { return -1; }
    // The first item from `start` to the end that begins with `text` ignoring
    // case, else the first such item from 0 up to `start`; -1 when none.
    virtual int FindString(int start, const CString& text);
    // The last such item before `start`, else the first from `start` on.
    virtual int FindStringBefore(int start, const CString& text);
    // The first item from `start` whose whole text equals `text` byte for byte.
    virtual int FindStringExact(int start, const CString& text);
    virtual ~CComboItemSource() = default;

private:
    // Bisection over [lo, hi) for the first (or last) item whose prefix compares
    // equal; -1 when none there.
    int Bisect(int lo, int hi, const CString& text, bool last, bool exact);
    bool Matches(int index, const CString& text, bool exact);
};
