// Query file names and text (QueryFile.h).
#include "mapwindow/browse/QueryFile.h"

#include <algorithm>

namespace browse {

CString QueryFileName(const CString& chosen)
{
    // Only a dot after the last separator starts an extension. For "dir.x/q", slash is 5 and dot
    // is 3, giving "dir.x/q.mqb".
    const int slash = std::max(chosen.ReverseFind('/'), chosen.ReverseFind('\\'));
    const int dot = chosen.ReverseFind('.');
    const CString extension = dot > slash ? chosen.Mid(dot + 1) : CString();
    // The comparison counts case, so "Q.MQB" becomes "Q.MQB.mqb".
    return extension == "mqb" ? chosen : chosen + ".mqb";
}

CString ToQueryFileText(const CString& text)
{
    CString out;
    for (int i = 0; i < text.GetLength(); ++i) {
        const char c = text[i];
        // A lone CR, a CR LF pair and a lone LF each become one CR LF.
        if (c == '\r') {
            out += "\r\n";
            if (i + 1 < text.GetLength() && text[i + 1] == '\n')
                ++i;
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace browse
