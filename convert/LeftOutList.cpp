/*
 * Joins left-out record names or numbers into the short list a message shows: at most kShown,
 * separated by commas, then ", ..." when there are more.
 */
#include "convert/LeftOutList.h"

namespace {
constexpr size_t kShown = 10;
}

CString LeftOutList(const std::vector<CString>& names)
{
    CString list;
    for (size_t k = 0; k < names.size() && k < kShown; ++k) {
        if (k)
            list += ", ";
        list += names[k];
    }
    if (names.size() > kShown)
        list += ", ...";
    return list;
}

CString LeftOutList(const std::vector<long long>& numbers)
{
    // One number more than is shown tells the list there are more.
    std::vector<CString> names;
    // Only kShown + 1 numbers are formatted: for 11 or more numbers the names overload still sees
    // more than kShown and adds ", ...".
    for (size_t k = 0; k < numbers.size() && k <= kShown; ++k) {
        CString number;
        number.Format("%lld", numbers[k]);
        names.push_back(number);
    }
    return LeftOutList(names);
}
