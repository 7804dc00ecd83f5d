// Type-ahead of the list controls (list boxes, combo boxes and list views), as
// desktop lists have it: characters typed in quick succession make a prefix,
// and the first item from the current one on that begins with it is chosen, so
// that "WGS 84" finds the item of that name and not the first of each letter.
// One character typed over and over steps through the items it begins.
// Private to the platform.
#pragma once

#include "platform/base/WinTypes.h"

#include <functional>
#include <string>

namespace ctl {

// A pause longer than this between two characters starts a new prefix.
constexpr DWORD kTypeAheadPause = 1000;

class TypeAhead {
public:
    // The item that character `c` typed now leads to, among `count` items whose
    // texts `text` gives, `current` being the current item (-1 for none); -1
    // when no item begins with what was typed.
    int Next(char c, int count, int current, const std::function<std::string(int)>& text);
    // Whether a prefix is being typed: a space then belongs to it.
    bool Typing() const;

private:
    std::string m_prefix;
    DWORD m_last = 0;
};

} // namespace ctl
