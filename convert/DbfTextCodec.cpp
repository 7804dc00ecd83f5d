/*
 * Turns the code page a .dbf states into an iconv charset name and decodes field bytes into UTF-8.
 * CharsetOf upper-cases the stated text, drops its spaces, looks up "LDID/" numbers in kLdids and
 * strips ESRI-style prefixes. The constructor opens one iconv converter for that name and clears
 * the name when iconv refuses it. Decode returns ASCII as it is, converts through the converter
 * when one is open, keeps valid UTF-8 when no charset is set, and otherwise maps each byte as
 * ISO-8859-1, the path a stated ISO-8859-1 also takes, since no converter is opened for it.
 */
#include "convert/DbfTextCodec.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// dBASE language driver ids and the code pages they stand for.
struct Ldid {
    int id;
    const char* charset;
};
constexpr Ldid kLdids[] = {
    {1, "CP437"},    {2, "CP850"},    {3, "CP1252"},  {4, "MACINTOSH"}, {8, "CP865"},   {9, "CP437"},
    {10, "CP850"},   {11, "CP437"},   {13, "CP437"},  {14, "CP850"},    {15, "CP437"},  {16, "CP850"},
    {17, "CP437"},   {18, "CP850"},   {19, "CP932"},  {20, "CP850"},    {21, "CP437"},  {22, "CP850"},
    {23, "CP865"},   {24, "CP437"},   {25, "CP437"},  {26, "CP850"},    {27, "CP437"},  {28, "CP863"},
    {29, "CP850"},   {31, "CP852"},   {34, "CP852"},  {35, "CP852"},    {36, "CP860"},  {37, "CP850"},
    {38, "CP866"},   {55, "CP850"},   {64, "CP852"},  {77, "CP936"},    {78, "CP949"},  {79, "CP950"},
    {80, "CP874"},   {87, "ISO-8859-1"}, {88, "CP1252"}, {89, "CP1252"}, {100, "CP852"}, {101, "CP866"},
    {102, "CP865"},  {103, "CP861"},  {106, "CP737"}, {107, "CP857"},   {108, "CP863"}, {120, "CP950"},
    {121, "CP949"},  {122, "CP936"},  {123, "CP932"}, {124, "CP874"},   {134, "CP737"}, {135, "CP852"},
    {136, "CP857"},  {200, "CP1250"}, {201, "CP1251"}, {202, "CP1254"}, {203, "CP1253"}, {204, "CP1257"},
};

std::string Upper(std::string s)
{
    for (char& c : s)
        c = (char)std::toupper((unsigned char)c);
    return s;
}

bool AllDigits(const std::string& s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The length of the valid UTF-8 sequence at `p` (at most `left` bytes), 0 when there is none.
size_t Utf8Sequence(const unsigned char* p, size_t left)
{
    const unsigned char c = p[0];
    size_t n = 0;
    unsigned min = 0;
    if (c < 0x80)
        return 1;
    // 0xC0 and 0xC1 could only start overlong two-byte forms, so lead bytes begin at 0xC2; `min`
    // rejects the overlong longer forms, e.g. E0 80 80 decodes to 0, below 0x800, and gives 0.
    if (c >= 0xC2 && c <= 0xDF)
        n = 2, min = 0x80;
    else if (c >= 0xE0 && c <= 0xEF)
        n = 3, min = 0x800;
    else if (c >= 0xF0 && c <= 0xF4)
        n = 4, min = 0x10000;
    else
        return 0;
    if (n > left)
        return 0;
    // 0x7F >> n keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
    // for four.
    unsigned code = c & (0x7F >> n);
    for (size_t i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (p[i] & 0x3F);
    }
    // Rejects surrogates and values past U+10FFFF, e.g. F4 90 80 80 decodes to 0x110000.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return n;
}

bool IsUtf8(const char* bytes, size_t length)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < length;) {
        const size_t n = Utf8Sequence(p + i, length - i);
        if (!n)
            return false;
        i += n;
    }
    return true;
}

// ISO-8859-1 maps every byte to the code point of its value.
std::string Latin1ToUtf8(const char* bytes, size_t length)
{
    std::string out;
    // No byte becomes more than two output bytes.
    out.reserve(length * 2);
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = (unsigned char)bytes[i];
        if (c < 0x80) {
            out += (char)c;
        } else {
            // E.g. 0xE9 becomes C3 A9: 0xC0 | 3, then 0x80 | 0x29.
            out += (char)(0xC0 | (c >> 6));
            out += (char)(0x80 | (c & 0x3F));
        }
    }
    return out;
}

bool IsAscii(const char* bytes, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        if ((unsigned char)bytes[i] >= 0x80)
            return false;
    return true;
}

} // namespace

std::string CDbfTextCodec::CharsetOf(const char* codePage)
{
    if (!codePage)
        return "";
    std::string name = Upper(codePage);
    name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return std::isspace((unsigned char)c); }),
               name.end());
    // An empty result means no conversion: UTF-8 in its names and as code page 65001, or nothing
    // stated.
    if (name.empty() || name == "UTF-8" || name == "UTF8" || name == "65001")
        return "";
    if (name.rfind("LDID/", 0) == 0) {
        // A number atoi cannot read gives 0, which no entry has, so the charset is "".
        const int id = std::atoi(name.c_str() + 5);
        for (const Ldid& l : kLdids)
            if (l.id == id)
                return l.charset;
        return "";
    }
    // ESRI's .cpg names: "1252", "ANSI 1252", "88591", "8859-1", "ISO88591"...
    if (name.rfind("ANSI", 0) == 0)
        name = name.substr(4);
    // "ISO-8859-1" leaves "8859-1" and "ISO88591" leaves "88591"; both reach the 8859 test below.
    if (name.rfind("ISO", 0) == 0)
        name = name.substr(name[3] == '-' ? 4 : 3);
    if (name.rfind("8859", 0) == 0) {
        std::string part = name.substr(4);
        if (!part.empty() && (part[0] == '-' || part[0] == '_'))
            part = part.substr(1);
        // "8859_15" gives "ISO-8859-15"; atoi drops leading zeros from the part.
        if (AllDigits(part))
            return "ISO-8859-" + std::to_string(std::atoi(part.c_str()));
    }
    // After the prefixes are stripped, "ANSI 1252" (spaces already removed) arrives as "1252" and
    // becomes "CP1252".
    if (AllDigits(name))
        return "CP" + name;
    // Any other name goes to iconv as it stands, upper-cased and without spaces.
    return name;
}

CDbfTextCodec::CDbfTextCodec(const char* codePage) : m_Charset(CharsetOf(codePage))
{
    // Decode handles an empty charset and ISO-8859-1 by itself, so no converter is opened for
    // them.
    if (m_Charset.empty() || m_Charset == "ISO-8859-1")
        return;
    iconv_t converter = iconv_open("UTF-8", m_Charset.c_str());
    if (converter == (iconv_t)-1) {
        // A code page this system cannot convert: read as a table without one.
        m_Charset.clear();
        return;
    }
    m_pConverter = converter;
}

CDbfTextCodec::~CDbfTextCodec()
{
    if (m_pConverter)
        iconv_close((iconv_t)m_pConverter);
}

CString CDbfTextCodec::Decode(const char* bytes, size_t length) const
{
    if (IsAscii(bytes, length))
        return CString(bytes, (int)length);
    if (m_pConverter) {
        // Resets the converter's shift state, which would otherwise carry over from the previous
        // text.
        iconv((iconv_t)m_pConverter, nullptr, nullptr, nullptr, nullptr);
        std::vector<char> out(length * 4 + 4);
        char* in = const_cast<char*>(bytes);
        size_t inLeft = length;
        char* to = out.data();
        size_t outLeft = out.size();
        while (inLeft > 0) {
            // A result other than -1 means all input was converted; E2BIG stops with the output
            // written so far.
            if (iconv((iconv_t)m_pConverter, &in, &inLeft, &to, &outLeft) != (size_t)-1)
                break;
            if (errno == E2BIG)
                break;
            // A byte the code page does not define becomes U+FFFD.
            if (outLeft < 3)
                break;
            std::memcpy(to, "\xEF\xBF\xBD", 3);
            to += 3;
            outLeft -= 3;
            ++in;
            --inLeft;
        }
        // Only the bytes written so far are kept, so a stop partway gives a shortened text.
        return CString(out.data(), (int)(to - out.data()));
    }
    // With no charset set, valid UTF-8 is kept; anything else, and a stated ISO-8859-1, is read as
    // ISO-8859-1.
    if (m_Charset.empty() && IsUtf8(bytes, length))
        return CString(bytes, (int)length);
    const std::string text = Latin1ToUtf8(bytes, length);
    return CString(text.c_str(), (int)text.size());
}
