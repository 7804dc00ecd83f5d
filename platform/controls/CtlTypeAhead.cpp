#include "platform/controls/CtlTypeAhead.h"

#include "platform/base/Clock.h"
#include "platform/controls/CtlCommon.h"

#include <algorithm>

namespace ctl {

bool TypeAhead::Typing() const { return !m_prefix.empty() && GetTickCount() - m_last <= kTypeAheadPause; }

int TypeAhead::Next(char c, int count, int current, const std::function<std::string(int)>& text)
{
    if (!Typing())
        m_prefix.clear();
    m_last = GetTickCount();
    m_prefix.push_back(c);
    if (count <= 0)
        return -1;
    // A new prefix, or one key again and again, looks beyond the current item;
    // a longer prefix may still be the current item's.
    const bool repeated =
        std::all_of(m_prefix.begin(), m_prefix.end(), [this](char k) { return k == m_prefix.front(); });
    const std::string wanted = repeated ? m_prefix.substr(0, 1) : m_prefix;
    const int from = current >= 0 && current < count ? current + (repeated ? 1 : 0) : 0;
    for (int k = 0; k < count; ++k) {
        const int i = (from + k) % count;
        if (StartsWithNoCase(text(i), wanted))
            return i;
    }
    return -1;
}

} // namespace ctl
