/*
 * Turns a table's field list into text and back: each field becomes its type code, its width and
 * its name's bytes as lowercase hex, with ";" between fields. Decoding checks every item and
 * rebuilds each field's quoted column name from the decoded name, so a caller gets either the
 * whole list or nothing.
 */
#include "model/store/PgFieldList.h"

#include "core/MapField.h"
#include "core/MapFieldValue.h"
#include "model/store/PgNames.h"

#include <climits>
#include <utility>

namespace {
int HexDigit(char c)
{
    // Value of one hex digit of either case, -1 for any other character; for example 'B' gives 11.
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

// A whole number within an int, nothing else (atoi would take "3x" as 3 and
// "" as 0).
bool ReadCount(const std::string& text, int& value)
{
    long long whole = 0;
    if (!CMapFieldValue::ReadWholeNumber(text, whole) || whole < INT_MIN || whole > INT_MAX)
        return false;
    value = (int)whole;
    return true;
}
} // namespace

std::string EncodeTableFields(const std::vector<TableField>& fields)
{
    static const char* hex = "0123456789abcdef";
    std::string text;
    for (const TableField& f : fields) {
        if (!text.empty())
            text += ";";
        // For example, type 2, width 10 and the name "ab" give "2,10,6162"; the hex part never
        // holds a comma or ";", whatever bytes the name has.
        text += std::to_string(f.type) + "," + std::to_string(f.width) + ",";
        for (int i = 0; i < f.name.GetLength(); ++i) {
            const unsigned char c = (unsigned char)f.name[i];
            text += hex[c >> 4];
            text += hex[c & 15];
        }
    }
    return text;
}

bool DecodeTableFields(const std::string& text, std::vector<TableField>& fields)
{
    // Read aside, so that a damaged list leaves nothing half read.
    std::vector<TableField> read;
    // Cleared first, so every false return below leaves the caller's list empty.
    fields.clear();
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(';', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string item = text.substr(at, end - at);
        // The second comma is sought only after the first; without either comma, c2 stays npos and
        // the item is rejected.
        const size_t c1 = item.find(','), c2 = c1 == std::string::npos ? c1 : item.find(',', c1 + 1);
        TableField f;
        if (c2 == std::string::npos || !ReadCount(item.substr(0, c1), f.type) ||
            !ReadCount(item.substr(c1 + 1, c2 - c1 - 1), f.width) || f.type < FIELD_TYPE_SHORT ||
            f.type > FIELD_TYPE_DATE || f.width < 0)
            return false;
        const std::string hex = item.substr(c2 + 1);
        // An odd count cannot be whole byte pairs.
        if (hex.size() % 2)
            return false;
        std::string name;
        for (size_t i = 0; i < hex.size(); i += 2) {
            const int high = HexDigit(hex[i]), low = HexDigit(hex[i + 1]);
            if (high < 0 || low < 0)
                return false;
            name += (char)(high * 16 + low);
        }
        f.name = CString(name.c_str(), (int)name.size());
        f.column = QuoteIdentifier(FieldColumnName(f.name));
        read.push_back(f);
        // After the last item this passes the end and stops the loop, so a trailing ";" adds no
        // empty item; an empty text decodes to an empty list and true.
        at = end + 1;
    }
    fields = std::move(read);
    return true;
}
