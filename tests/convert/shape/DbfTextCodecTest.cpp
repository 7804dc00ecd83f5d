// Texts of .dbf tables into UTF-8 by the code page the table states.
#include "convert/DbfTextCodec.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DbfTextCodec, StatedCodePagesNameTheirCharsets)
{
    const struct {
        const char* stated;
        const char* charset;
    } cases[] = {
        {nullptr, ""},        {"", ""},           {"UTF-8", ""},           {"utf8", ""},
        {"65001", ""},        {"LDID/87", "ISO-8859-1"}, {"LDID/3", "CP1252"}, {"LDID/201", "CP1251"},
        {"LDID/250", ""},     {"1252", "CP1252"}, {"ANSI 1251", "CP1251"}, {"88591", "ISO-8859-1"},
        {"8859-2", "ISO-8859-2"}, {"ISO-8859-15", "ISO-8859-15"}, {"ISO88591", "ISO-8859-1"}, {"cp850", "CP850"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stated ? c.stated : "(none)");
        EXPECT_EQ(CDbfTextCodec::CharsetOf(c.stated), c.charset);
    }
}

TEST(DbfTextCodec, DecodesIntoValidUtf8)
{
    const struct {
        const char* stated;
        std::string bytes;
        const char* text;
    } cases[] = {
        {"LDID/87", "M\xfcller", "Müller"},
        {"1252", "\x80 5", "€ 5"},
        {"1252", "a\x81z", "a\xEF\xBF\xBDz"},   // a byte CP1252 leaves undefined
        {"LDID/1", "Gr\x81\xe1""e", "Grüße"},
        {"UTF-8", "Grüße", "Grüße"},
        {"UTF-8", "Stra\xdf""e", "Straße"},   // said to be UTF-8 but is not: read as ISO-8859-1
        {nullptr, "Grüße", "Grüße"},
        {nullptr, "Stra\xdf""e", "Straße"},
        {nullptr, "\xe2\x82", "\xc3\xa2\xc2\x82"},   // a cut sequence is no UTF-8
        {"no such page", "\xe9t\xe9", "été"},
        {"1252", "plain", "plain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        const CDbfTextCodec codec(c.stated);
        EXPECT_STREQ(codec.Decode(c.bytes.data(), c.bytes.size()), c.text);
    }
}

} // namespace
