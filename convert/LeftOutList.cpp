#include "convert/LeftOutList.h"

CString LeftOutList(const std::vector<long long>& numbers)
{
    constexpr size_t kShown = 10;
    CString list;
    for (size_t k = 0; k < numbers.size() && k < kShown; ++k)
        list.AppendFormat("%s%lld", k ? ", " : "", numbers[k]);
    if (numbers.size() > kShown)
        list += ", ...";
    return list;
}
