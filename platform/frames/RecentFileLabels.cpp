// Recent-file entries that can be told apart.
#include "platform/frames/RecentFileLabels.h"

#include <QDir>

#include <algorithm>
#include <string>

namespace {
// The path's parts after its last separators ('/' or '\\'), last first.
std::vector<std::string> PartsFromEnd(const CString& path)
{
    std::vector<std::string> parts;
    std::string part;
    // Each separator ends a part, and empty parts are dropped, so "a//b/" yields "b", "a".
    for (const char c : std::string(path.GetString(), (size_t)path.GetLength())) {
        if (c == '/' || c == '\\') {
            if (!part.empty())
                parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty())
        parts.push_back(part);
    // Reversed so that index 0 is the file name and index i is the i-th folder above it; SameTail
    // and the label loop both index this way.
    std::reverse(parts.begin(), parts.end());
    return parts;
}

// Whether the last `count` parts of both are the same.
bool SameTail(const std::vector<std::string>& a, const std::vector<std::string>& b, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        // When one path runs out within `count`, the two clash only if both have the same number
        // of parts, that is, identical paths; a shorter path that matches the other's tail does
        // not clash.
        if (i >= a.size() || i >= b.size())
            return a.size() == b.size();
        if (a[i] != b[i])
            return false;
    }
    return true;
}

CString Escaped(std::string text)
{
    // The search resumes two past the doubled ampersand, so the inserted one is not doubled again.
    for (size_t at = text.find('&'); at != std::string::npos; at = text.find('&', at + 2))
        text.insert(at, 1, '&');
    return CString(text);
}
}

std::vector<CString> RecentFileLabels(const std::vector<CString>& paths)
{
    std::vector<std::vector<std::string>> parts;
    for (const CString& path : paths)
        parts.push_back(PartsFromEnd(path));
    const std::string home = QDir::homePath().toStdString();
    std::vector<CString> labels;
    for (size_t i = 0; i < parts.size(); ++i) {
        // One more folder while another entry ends the same way.
        size_t count = 1;
        const auto clash = [&] {
            for (size_t j = 0; j < parts.size(); ++j)
                if (j != i && SameTail(parts[i], parts[j], count))
                    return true;
            return false;
        };
        // Example: "/a/north/Sample.kwz" and "/b/south/Sample.kwz" clash at count 1 but not at 2,
        // since north differs from south, so count stops at 2.
        while (count < parts[i].size() && clash())
            ++count;
        // A path with no parts, empty or only separators, is shown whole.
        if (parts[i].empty()) {
            labels.push_back(Escaped(paths[i].GetString()));
            continue;
        }
        if (count == 1) {
            labels.push_back(Escaped(parts[i][0]));
            continue;
        }
        std::string text;
        if (count >= parts[i].size()) {
            text = paths[i].GetString();
            // A home of "/" is skipped, since it would match every absolute path.
            if (!home.empty() && home != "/" && text.rfind(home + "/", 0) == 0)
                text = "~" + text.substr(home.size());
        } else {
            text = "\xE2\x80\xA6";   // the folders above, left out
            // k runs from count-1 down to 0, so the topmost kept folder comes first and the file
            // name last.
            for (size_t k = count; k-- > 0;)
                text += "/" + parts[i][k];
        }
        labels.push_back(Escaped(text));
    }
    return labels;
}
