// A route's point texts as one JSON array (GpxPointTexts.h): written with
// every byte above 0x1F as it stands (UTF-8 stays UTF-8), read back by a
// strict reader of exactly that shape.
#include "convert/GpxPointTexts.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace {

// Pairs each JSON key with the GpxValues member it fills; the writer and the reader share this one
// table, so a key added here is both written and accepted.
struct Key {
    const char* name;
    CString GpxValues::*text;
};
// The order of this table is the order of the keys in the written JSON. The reader looks keys up
// by name, so it takes them in any order.
const Key kKeys[] = {{"name", &GpxValues::name}, {"ele", &GpxValues::elevation}, {"time", &GpxValues::time},
                     {"desc", &GpxValues::desc}, {"cmt", &GpxValues::comment},   {"sym", &GpxValues::symbol}};

void AppendString(std::string& out, std::string_view text)
{
    out += '"';
    for (const char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            // The cast stops bytes of 0x80 and above, which are negative as a signed char, from
            // being taken for control characters.
            if ((unsigned char)c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", (unsigned)(unsigned char)c);
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

// Reads the JSON text from `at` on; false at the first thing it does not take.
class CReader {
public:
    explicit CReader(std::string_view text) : m_Text(text) {}

    // An empty array succeeds and adds nothing. End demands that only white space follows the
    // closing bracket, so trailing text fails.
    bool Array(std::vector<GpxValues>& points)
    {
        if (!Take('['))
            return false;
        if (Take(']'))
            return End();
        do {
            GpxValues point;
            // On failure, the points already pushed stay in the vector; GpxPointTextsFromJson
            // clears them.
            if (!Object(point))
                return false;
            points.push_back(point);
        } while (Take(','));
        return Take(']') && End();
    }

private:
    void Space()
    {
        while (m_At < m_Text.size() && (m_Text[m_At] == ' ' || m_Text[m_At] == '\t' || m_Text[m_At] == '\n' ||
                                         m_Text[m_At] == '\r'))
            ++m_At;
    }
    // Skips white space first, so every token may be preceded by it.
    bool Take(char c)
    {
        Space();
        if (m_At < m_Text.size() && m_Text[m_At] == c) {
            ++m_At;
            return true;
        }
        return false;
    }
    bool End()
    {
        Space();
        return m_At == m_Text.size();
    }

    // An empty object leaves every text empty. A key given twice keeps its last value, because
    // each assignment overwrites the one before.
    bool Object(GpxValues& point)
    {
        if (!Take('{'))
            return false;
        if (Take('}'))
            return true;
        do {
            std::string key, value;
            if (!String(key) || !Take(':') || !String(value))
                return false;
            const Key* found = nullptr;
            // There is no break: the loop leaves `found` at the table entry whose name matches, or
            // null when none does.
            for (const Key& k : kKeys)
                found = key == k.name ? &k : found;
            if (!found)
                return false;
            point.*(found->text) = CString(value.data(), (int)value.size());
        } while (Take(','));
        return Take('}');
    }

    static int Hex(char c)
    {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    }
    // Needs exactly four hex digits of either case and consumes them. For example, "00e9" gives
    // 0*4096 + 0*256 + 14*16 + 9 = 233.
    bool Code(unsigned& code)
    {
        code = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = m_At < m_Text.size() ? Hex(m_Text[m_At++]) : -1;
            if (digit < 0)
                return false;
            code = code * 16 + (unsigned)digit;
        }
        return true;
    }
    // Raw control bytes inside the quotes are refused, as in strict JSON; bytes of 0x80 and above
    // are copied unchanged.
    bool String(std::string& out)
    {
        if (!Take('"'))
            return false;
        while (m_At < m_Text.size()) {
            const char c = m_Text[m_At++];
            if (c == '"')
                return true;
            if ((unsigned char)c < 0x20)
                return false;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (m_At >= m_Text.size())
                return false;
            switch (m_Text[m_At++]) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            // The UTF-16 unit, or pair of units, is turned into CString text by FromUtf16, and
            // those bytes are appended.
            case 'u': {
                char16_t units[2] = {0, 0};
                unsigned code = 0;
                if (!Code(code))
                    return false;
                units[0] = (char16_t)code;
                // A surrogate pair is one character; a lone half is none.
                if (code >= 0xD800 && code < 0xDC00) {
                    if (m_At + 1 >= m_Text.size() || m_Text[m_At] != '\\' || m_Text[m_At + 1] != 'u')
                        return false;
                    m_At += 2;
                    if (!Code(code) || code < 0xDC00 || code >= 0xE000)
                        return false;
                    units[1] = (char16_t)code;
                } else if (code >= 0xDC00 && code < 0xE000) {
                    return false;
                }
                const CString text = CString::FromUtf16(units, units[1] ? 2 : 1);
                out.append(text.GetString(), (size_t)text.GetLength());
                break;
            }
            default: return false;
            }
        }
        // Reached when the text ends before the closing quote.
        return false;
    }

    std::string_view m_Text;
    size_t m_At = 0;
};

} // namespace

// Empty texts are left out, so a point without texts writes {}. Two points, the second empty, give
// [{"name":"Start"},{}].
CString GpxPointTextsToJson(const std::vector<GpxValues>& points)
{
    std::string out = "[";
    for (size_t i = 0; i < points.size(); ++i) {
        out += i ? ",{" : "{";
        bool first = true;
        for (const Key& key : kKeys) {
            const CString& text = points[i].*(key.text);
            if (text.IsEmpty())
                continue;
            if (!first)
                out += ',';
            first = false;
            AppendString(out, key.name);
            out += ':';
            AppendString(out, std::string_view(text.GetString(), (size_t)text.GetLength()));
        }
        out += '}';
    }
    out += ']';
    // Built from the byte count, so the CString holds exactly the JSON bytes.
    return CString(out.data(), (int)out.size());
}

// Clears `points` first, so a successful read never adds to earlier content.
bool GpxPointTextsFromJson(const CString& text, std::vector<GpxValues>& points)
{
    points.clear();
    CReader reader(std::string_view(text.GetString(), (size_t)text.GetLength()));
    if (reader.Array(points))
        return true;
    // Drops the points read before the error, so a failure always leaves the vector empty.
    points.clear();
    return false;
}
