// Searches of an item source (ComboItemSource.h).
#include "mapwindow/browse/ComboItemSource.h"

#include <cstring>
#include <strings.h>

namespace {

// Sign of the comparison of the item's first |text| characters with text.
int ComparePrefix(const CString& item, const CString& text, bool exact)
{
    // With `exact` the whole texts are compared byte for byte and case counts, so "Ab" against
    // "Abc" is negative and never a match.
    if (exact)
        return std::strcmp(item.GetString(), text.GetString());
    // Otherwise only the first |text| characters count, ignoring case: "ROAD 5" against "road"
    // compares 4 characters and gives 0. An empty text compares no characters, so it matches every
    // item.
    return ::strncasecmp(item.GetString(), text.GetString(), (size_t)text.GetLength());
}

} // namespace

bool CComboItemSource::Matches(int index, const CString& text, bool exact)
{
    return ComparePrefix(GetItemText(index), text, exact) == 0;
}

int CComboItemSource::Bisect(int lo, int hi, const CString& text, bool last, bool exact)
{
    int found = -1;
    // The half-open range [lo, hi) narrows each step, and a hit is remembered while the search
    // goes on toward the low end (first) or high end (last). Example: items 0..4 comparing
    // -,0,0,0,+ for a first find: mid 2 hits, hi=2; mid 1 hits, hi=1; mid 0 is below, lo=1; the
    // result is 1.
    while (lo < hi) {
        // Written as lo + (hi - lo) / 2 so that lo + hi cannot overflow.
        const int mid = lo + (hi - lo) / 2;
        const int c = ComparePrefix(GetItemText(mid), text, exact);
        if (c == 0) {
            found = mid;
            if (last)
                lo = mid + 1;
            else
                hi = mid;
        } else if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return found;
}

int CComboItemSource::FindString(int start, const CString& text)
{
    const int count = GetCount();
    if (start < 0)
        start = 0;
    if (IsSorted()) {
        const int hit = Bisect(start, count, text, false, false);
        // The sorted find wraps: [start, count) first, then [0, start). A start past the end, such
        // as 12 of 10, gives an empty first range, and the second search covers all 10 items.
        return hit >= 0 ? hit : Bisect(0, start < count ? start : count, text, false, false);
    }
    // Unsorted sources are scanned in the same wrap-around order, one text at a time.
    for (int i = start; i < count; ++i)
        if (Matches(i, text, false))
            return i;
    for (int i = 0; i < start && i < count; ++i)
        if (Matches(i, text, false))
            return i;
    return -1;
}

int CComboItemSource::FindStringBefore(int start, const CString& text)
{
    const int count = GetCount();
    if (start < 0)
        start = 0;
    // Clamping start to count keeps the backward range [0, start) within the items.
    if (start > count)
        start = count;
    if (IsSorted()) {
        // The last match before start comes first; only when there is none does the search go
        // forward from start.
        const int hit = Bisect(0, start, text, true, false);
        return hit >= 0 ? hit : Bisect(start, count, text, false, false);
    }
    for (int i = start - 1; i >= 0; --i)
        if (Matches(i, text, false))
            return i;
    for (int i = start; i < count; ++i)
        if (Matches(i, text, false))
            return i;
    return -1;
}

int CComboItemSource::FindStringExact(int start, const CString& text)
{
    const int count = GetCount();
    if (start < 0)
        start = 0;
    // Exact finds do not wrap: only [start, count) is searched, sorted or not.
    if (IsSorted())
        return Bisect(start, count, text, false, true);
    for (int i = start; i < count; ++i)
        if (Matches(i, text, true))
            return i;
    return -1;
}
