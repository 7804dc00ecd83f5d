// Styles: defaults from the preferences, setters that mark a change only, the
// 272-byte record against an independently written one, the archive form, and
// the pens, brushes and fonts a style creates.
#include "core/MapStyle.h"
#include "core/Settings.h"
#include "platform/base/CArchive.h"
#include "platform/base/CFile.h"
#include "tests/core/values/ValuesTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// A style with the built-in defaults only (no preferences): what a reader of a
// record that cannot be used ends with.
CMapStyle BuiltIn() { return CMapStyle(nullptr, 0); }

// Builds a UTF-16 string from the wide face name up to its first NUL, so face comparisons ignore
// whatever the rest of the 32-character array holds.
std::u16string Face(const LOGFONTW& f) { return std::u16string(f.lfFaceName); }

// A record written independently of the style's writer, with junk where the
// record holds no data (reserved word, padding after the symbol character,
// flags word) and distinctive values at every documented offset.
CMapStyle::Record FixtureRecord()
{
    // The braces zero all 272 bytes, so every offset not written below stays zero, such as the
    // text weight at 168 and bytes 25, 26 and 28 to 30. By the offsets used, the symbol LOGFONT
    // runs from 4 to 95 (28 bytes of fields, then 64 of face) and the text LOGFONT from 152 to
    // 243.
    CMapStyle::Record r{};
    Put32(&r[0], 0xDEADBEEF);                       // reserved
    Put32(&r[4], (DWORD)-15);                        // symbol lfHeight
    Put32(&r[8], 7);                                 // lfWidth
    Put32(&r[12], 30);                               // lfEscapement
    Put32(&r[16], 31);                               // lfOrientation
    Put32(&r[20], 700);                              // lfWeight
    r[24] = 1;                                       // lfItalic
    r[27] = 2;                                       // lfCharSet
    r[31] = 0x22;                                    // lfPitchAndFamily
    PutFace(&r[32], u"Map Symbols");
    r[32 + 2 * 20] = 0x5A;                           // junk after the face's terminator is kept
    Put32(&r[96], 0x00112233);                       // symbol colour
    r[100] = 'C';                                    // symbol character
    r[102] = 0xAB;                                   // padding
    r[103] = 0xCD;
    Put32(&r[104], 4);                               // pen dash style
    Put32(&r[108], 0x00445566);                      // pen colour
    Put32(&r[112], 2);                               // begin arrow style
    PutF32(&r[116], 1.5f);                           // begin arrow size
    Put32(&r[120], 3);                               // end arrow style
    PutF32(&r[124], 2.25f);                          // end arrow size
    PutF32(&r[128], 3.75f);                          // pen width
    Put32(&r[132], 6);                               // brush style
    Put32(&r[136], 0x00778899);                      // brush colour
    Put32(&r[140], 0x00AABBCC);                      // background colour
    Put32(&r[144], 1);                               // background flag
    Put32(&r[148], 17);                              // predefined number
    Put32(&r[152], 20);                              // text lfHeight
    Put32(&r[160], 450);                             // text lfEscapement
    Put32(&r[164], 450);                             // text lfOrientation
    PutFace(&r[180], u"Liberation Sans");
    Put32(&r[244], 0x000000FF);                      // text colour
    Put32(&r[248], 0x0000FF00);                      // text background colour
    Put32(&r[252], 1);                               // text background flag
    Put32(&r[256], 1);                               // text line flag
    Put32(&r[260], 0x00FF0000);                      // text line colour
    Put32(&r[264], 0x12345678);                      // reserved word of the text group
    Put32(&r[268], 0xFFFFFFFF);                      // flags word as written
    return r;
}

TEST(MapStyle, DefaultStyleFollowsNewObjectPreferencesAndIsNotModified)
{
    const CMapStyle s;
    EXPECT_FALSE(s.IsModified());
    EXPECT_EQ(s.GetBrushStyle(), 1);
    EXPECT_EQ(s.GetBrushColor(), 0xFFFFFFu);
    EXPECT_EQ(s.GetPenStyle(), 1);
    EXPECT_EQ(s.GetPenWidth(), 1.0f);
    EXPECT_EQ(s.GetSymbolChar(), '<');
    EXPECT_EQ(s.GetSymbolColor(), 1u);
    EXPECT_EQ(s.GetSymbolSize(), 12);
    EXPECT_EQ(s.GetSymbolFont().lfWidth, 0);
    EXPECT_EQ(s.GetSymbolFontName(), "Map Symbols");
    EXPECT_EQ(s.GetTextFontName(), "Arial");
    EXPECT_EQ(s.GetTextSize(), 12);
    EXPECT_EQ(s.GetTextBkColor(), 0xFFFFFFu);
    EXPECT_EQ(s.GetPredefinedStyle(), 0);
}

TEST(MapStyle, ChangedPreferencesShapeNewStyles)
{
    // Each preference is saved before being overwritten and restored straight after construction,
    // so tests run later still see the original globals.
    const int brush = g_NewObjectBrushStyle;
    const BYTE size = g_NewObjectSymbolSize, ch = g_NewObjectSymbolChar, width = g_NewObjectPenWidth;
    const int arrow = g_NewObjectEndArrowStyle;
    const CString face = g_NewObjectSymbolFontName;
    g_NewObjectBrushStyle = 5;
    g_NewObjectSymbolSize = 20;
    g_NewObjectSymbolChar = 'A';
    g_NewObjectPenWidth = 3;
    g_NewObjectEndArrowStyle = 2;
    g_NewObjectSymbolFontName = "MapInfo Cartographic";
    // The style takes its values from the preferences when it is constructed; restoring the
    // globals on the next lines must not change it, which the checks below rely on.
    const CMapStyle s;
    g_NewObjectBrushStyle = brush;
    g_NewObjectSymbolSize = size;
    g_NewObjectSymbolChar = ch;
    g_NewObjectPenWidth = width;
    g_NewObjectEndArrowStyle = arrow;
    g_NewObjectSymbolFontName = face;

    EXPECT_EQ(s.GetBrushStyle(), 5);
    EXPECT_EQ(s.GetSymbolSize(), 20);
    EXPECT_EQ(s.GetSymbolChar(), 'A');
    // The pen width preference is a BYTE; the style holds it as a float, so 3 becomes 3.0f.
    EXPECT_EQ(s.GetPenWidth(), 3.0f);
    EXPECT_EQ(s.GetEndArrowStyle(), 2);
    EXPECT_EQ(s.GetSymbolFontName(), "MapInfo Cartographic");
    // Taking the values from the preferences does not count as a change.
    EXPECT_FALSE(s.IsModified());
}

// One row per setter: `same` writes back the value the style already holds, `changed` writes one
// that differs from the default, and `name` labels failures through SCOPED_TRACE.
struct SetterCase {
    const char* name;
    std::function<void(CMapStyle&)> same;     // sets the value the style already has
    std::function<void(CMapStyle&)> changed;  // sets another value
};

TEST(MapStyle, SettersMarkModifiedOnlyOnAChange)
{
    // In the TextSize row, the negated current height is passed as the unchanged value. With a
    // default of 12, passing -12 must leave both the flag and every record byte alone.
    const SetterCase cases[] = {
        {"BrushStyle", [](CMapStyle& s) { s.SetBrushStyle(s.GetBrushStyle()); }, [](CMapStyle& s) { s.SetBrushStyle(4); }},
        {"BrushColor", [](CMapStyle& s) { s.SetBrushColor(s.GetBrushColor()); }, [](CMapStyle& s) { s.SetBrushColor(5); }},
        {"BkColor", [](CMapStyle& s) { s.SetBkColor(s.GetBkColor()); }, [](CMapStyle& s) { s.SetBkColor(5); }},
        {"BkOpaque", [](CMapStyle& s) { s.SetBkOpaque(s.IsBkOpaque()); }, [](CMapStyle& s) { s.SetBkOpaque(1); }},
        {"PenStyle", [](CMapStyle& s) { s.SetPenStyle(s.GetPenStyle()); }, [](CMapStyle& s) { s.SetPenStyle(3); }},
        {"PenColor", [](CMapStyle& s) { s.SetPenColor(s.GetPenColor()); }, [](CMapStyle& s) { s.SetPenColor(9); }},
        {"PenWidth", [](CMapStyle& s) { s.SetPenWidth(s.GetPenWidth()); }, [](CMapStyle& s) { s.SetPenWidth(1.5f); }},
        {"BeginArrowSize", [](CMapStyle& s) { s.SetBeginArrowSize(s.GetBeginArrowSize()); },
         [](CMapStyle& s) { s.SetBeginArrowSize(2.0f); }},
        {"EndArrowSize", [](CMapStyle& s) { s.SetEndArrowSize(s.GetEndArrowSize()); },
         [](CMapStyle& s) { s.SetEndArrowSize(2.0f); }},
        {"Pen", [](CMapStyle& s) { const MapStylePen p = s.GetPen();
             // Writes all seven pen fields back as GetPen reported them, so SetPen must compare
             // each of them before marking a change.
             s.SetPen(p.style, p.color, p.beginArrowStyle, p.beginArrowSize, p.endArrowStyle, p.endArrowSize, p.width); },
         [](CMapStyle& s) { const MapStylePen p = s.GetPen();
             // Only the end arrow size differs (3.0f); that single field is enough to mark the
             // style modified.
             s.SetPen(p.style, p.color, p.beginArrowStyle, p.beginArrowSize, p.endArrowStyle, 3.0f, p.width); }},
        {"SymbolColor", [](CMapStyle& s) { s.SetSymbolColor(s.GetSymbolColor()); }, [](CMapStyle& s) { s.SetSymbolColor(7); }},
        {"SymbolChar", [](CMapStyle& s) { s.SetSymbolChar(s.GetSymbolChar()); }, [](CMapStyle& s) { s.SetSymbolChar('!'); }},
        {"SymbolFontName", [](CMapStyle& s) { s.SetSymbolFontName(s.GetSymbolFontName()); },
         [](CMapStyle& s) { s.SetSymbolFontName("Other"); }},
        {"SymbolSize", [](CMapStyle& s) { s.SetSymbolSize(s.GetSymbolSize()); }, [](CMapStyle& s) { s.SetSymbolSize(30); }},
        {"SymbolFontStyle", [](CMapStyle& s) { s.SetSymbolFontStyle(s.GetSymbolFontStyle()); },
         [](CMapStyle& s) { s.SetSymbolFontStyle(3); }},
        {"TextColor", [](CMapStyle& s) { s.SetTextColor(s.GetTextColor()); }, [](CMapStyle& s) { s.SetTextColor(7); }},
        {"TextBkColor", [](CMapStyle& s) { s.SetTextBkColor(s.GetTextBkColor()); }, [](CMapStyle& s) { s.SetTextBkColor(7); }},
        {"TextBackground", [](CMapStyle& s) { s.SetTextBackground(s.GetTextBackground()); },
         [](CMapStyle& s) { s.SetTextBackground(1); }},
        {"TextLine", [](CMapStyle& s) { s.SetTextLine(s.GetTextLine()); }, [](CMapStyle& s) { s.SetTextLine(1); }},
        {"TextLineColor", [](CMapStyle& s) { s.SetTextLineColor(s.GetTextLineColor()); },
         [](CMapStyle& s) { s.SetTextLineColor(7); }},
        {"TextSize (compares |h|)", [](CMapStyle& s) { s.SetTextSize(-s.GetTextSize()); }, [](CMapStyle& s) { s.SetTextSize(30); }},
        {"PredefinedStyle", [](CMapStyle& s) { s.SetPredefinedStyle(s.GetPredefinedStyle()); },
         [](CMapStyle& s) { s.SetPredefinedStyle(3); }},
    };
    // A fresh style for each case keeps one setter's change from leaking into the next check.
    for (const SetterCase& c : cases) {
        SCOPED_TRACE(c.name);
        CMapStyle s;
        // Taking the whole record shows that the unchanged set altered no stored byte, not merely
        // that the flag stayed clear.
        const CMapStyle::Record before = s.ToRecord();
        c.same(s);
        EXPECT_FALSE(s.IsModified());
        EXPECT_EQ(s.ToRecord(), before);
        // Only the flag is checked after the real change; the new value itself is covered by other
        // tests.
        c.changed(s);
        EXPECT_TRUE(s.IsModified());
    }
}

// These setters mark a change even when given the current value, yet must leave every data byte as
// it was. Their `changed` member is null and never called.
TEST(MapStyle, SomeSettersAlwaysMarkModified)
{
    const SetterCase cases[] = {
        {"BeginArrowStyle", [](CMapStyle& s) { s.SetBeginArrowStyle(s.GetBeginArrowStyle()); }, nullptr},
        {"EndArrowStyle", [](CMapStyle& s) { s.SetEndArrowStyle(s.GetEndArrowStyle()); }, nullptr},
        {"Symbol", [](CMapStyle& s) { s.SetSymbol(s.GetSymbolFont(), s.GetSymbolColor(), s.GetSymbolCharW()); }, nullptr},
        {"TextFontName", [](CMapStyle& s) { s.SetTextFontName(s.GetTextFontName()); }, nullptr},
        {"TextLogFont", [](CMapStyle& s) { s.SetTextLogFont(s.GetTextLogFont()); }, nullptr},
        {"TextAngle", [](CMapStyle& s) { s.SetTextAngle(s.GetTextAngle()); }, nullptr},
    };
    for (const SetterCase& c : cases) {
        SCOPED_TRACE(c.name);
        CMapStyle s;
        const CMapStyle::Record before = s.ToRecord();
        c.same(s);
        EXPECT_TRUE(s.IsModified());
        s.SetModified(false);
        EXPECT_EQ(s.ToRecord(), before);
    }
}

TEST(MapStyle, SizesAndAngles)
{
    // A height of 0 gives the built-in 13, a negative height gives its absolute value, and a
    // positive one is kept. Each call starts from BuiltIn, so height 13 is not the current value;
    // the symbol width is then reset to 0.
    struct { int height; int expected; } sizes[] = {{0, 13}, {-20, 20}, {25, 25}};
    for (const auto& c : sizes) {
        CMapStyle s = BuiltIn();
        s.SetSymbolSize(c.height);
        EXPECT_EQ(s.GetSymbolSize(), c.expected) << c.height;
        EXPECT_EQ(s.GetSymbolFont().lfWidth, 0) << c.height;
        s.SetTextSize(c.height);
        EXPECT_EQ(s.GetTextSize(), c.expected) << c.height;
    }
    // The current height leaves the width as it was.
    CMapStyle s = BuiltIn();
    s.SetSymbolSize(13);
    EXPECT_EQ(s.GetSymbolFont().lfWidth, 9);

    // Angles are in tenths of a degree and are reduced by 3600, keeping the sign of the input:
    // 3700 gives 100, -3700 gives -100, 3600 gives 0, and -450 stays as it is. Escapement and
    // orientation always get the same value.
    struct { int angle; int expected; } angles[] = {{3700, 100}, {-450, -450}, {3600, 0}, {-3700, -100}, {45, 45}};
    for (const auto& c : angles) {
        CMapStyle t;
        t.SetTextAngle(c.angle);
        EXPECT_EQ(t.GetTextFont().lfEscapement, c.expected) << c.angle;
        EXPECT_EQ(t.GetTextFont().lfOrientation, c.expected) << c.angle;
    }
}

TEST(MapStyle, SymbolFontStyleCodes)
{
    // Codes map to weight and italic: 1 is bold, 2 italic, 3 both, 0 neither. One style is reused
    // across the cases, so the last case also checks that going from 3 back to 0 clears both the
    // weight and the italic flag.
    struct { int code; LONG weight; BYTE italic; } cases[] = {{1, 700, 0}, {2, 400, 1}, {3, 700, 1}, {0, 400, 0}};
    CMapStyle s;
    for (const auto& c : cases) {
        s.SetSymbolFontStyle(c.code);
        EXPECT_EQ(s.GetSymbolFontStyle(), c.code);
        EXPECT_EQ(s.GetSymbolFont().lfWeight, c.weight) << c.code;
        EXPECT_EQ(s.GetSymbolFont().lfItalic, c.italic) << c.code;
    }
}

// What the object properties compare: symbol, pen and brush count, the text
// font, text colours and the predefined number do not.
TEST(MapStyle, IsDifferentComparesSymbolPenAndBrushOnly)
{
    // One field change per row, and whether IsDifferent must report it.
    struct Case {
        const char* what;
        std::function<void(CMapStyle&)> change;
        bool differs;
    };
    const Case cases[] = {
        {"symbol face", [](CMapStyle& s) { s.SetSymbolFontName("Other Symbols"); }, true},
        {"symbol height", [](CMapStyle& s) { s.SetSymbolSize(30); }, true},
        {"symbol colour", [](CMapStyle& s) { s.SetSymbolColor(RGB(1, 2, 3)); }, true},
        {"symbol style", [](CMapStyle& s) { s.SetSymbolFontStyle(2); }, true},
        {"symbol character", [](CMapStyle& s) { s.SetSymbolChar('x'); }, true},
        {"pen style", [](CMapStyle& s) { s.SetPenStyle(3); }, true},
        {"pen colour", [](CMapStyle& s) { s.SetPenColor(RGB(9, 9, 9)); }, true},
        {"begin arrow", [](CMapStyle& s) { s.SetBeginArrowStyle(2); }, true},
        {"end arrow size", [](CMapStyle& s) { s.SetEndArrowSize(7.5f); }, true},
        {"pen width", [](CMapStyle& s) { s.SetPenWidth(2.25f); }, true},
        {"brush style", [](CMapStyle& s) { s.SetBrushStyle(4); }, true},
        {"brush colour", [](CMapStyle& s) { s.SetBrushColor(RGB(4, 5, 6)); }, true},
        {"background colour", [](CMapStyle& s) { s.SetBkColor(RGB(7, 8, 9)); }, true},
        {"opaque flag", [](CMapStyle& s) { s.SetBkOpaque(!s.IsBkOpaque()); }, true},
        {"text colour", [](CMapStyle& s) { s.SetTextColor(RGB(1, 1, 1)); }, false},
        {"text size", [](CMapStyle& s) { s.SetTextSize(40); }, false},
        {"text face", [](CMapStyle& s) { s.SetTextFontName("Courier New"); }, false},
        {"predefined style", [](CMapStyle& s) { s.SetPredefinedStyle(3); }, false},
        {"modified flag", [](CMapStyle& s) { s.SetModified(true); }, false},
    };
    // Each changed style also starts from BuiltIn, so exactly one field separates it from `base`.
    const CMapStyle base = BuiltIn();
    EXPECT_FALSE(base.IsDifferent(base));
    for (const Case& c : cases) {
        CMapStyle changed = BuiltIn();
        c.change(changed);
        // Both directions are checked so the comparison is shown to be symmetric; the result is
        // tested against zero because IsDifferent is not compared as a bool.
        EXPECT_EQ(changed.IsDifferent(base) != 0, c.differs) << c.what;
        EXPECT_EQ(base.IsDifferent(changed) != 0, c.differs) << c.what;
    }
    // These alternative accessors must agree with the ones the comparison uses.
    EXPECT_EQ(base.GetSymbolStyleCode(), base.GetSymbolFontStyle());
    EXPECT_EQ(base.GetSymbolCharAnsi(), base.GetSymbolChar());
}

TEST(MapStyle, FaceNamesAreCutAndLeaveNoTrace)
{
    CMapStyle s;
    // Thirty-three characters go in; only the first 31 are kept, leaving index 31 as the
    // terminator of the 32-wide face array.
    s.SetSymbolFontName("A very long symbol font face name");
    EXPECT_EQ(s.GetSymbolFontName(), CString("A very long symbol font face name").Left(31));
    EXPECT_EQ(s.GetSymbolFont().lfFaceName[31], 0);
    // A short name after a long one must zero every later character. Otherwise the old name's tail
    // would stay in the record and in comparisons.
    s.SetSymbolFontName("XY");
    EXPECT_EQ(Face(s.GetSymbolFont()), u"XY");
    for (int i = 2; i < LF_FACESIZE; ++i)
        EXPECT_EQ(s.GetSymbolFont().lfFaceName[i], 0) << i;

    // Wide characters survive the trip to the 8-bit form and back.
    s.SetTextFontName("Éléphant");
    // Checks the wide face the style holds, then the 8-bit LOGFONT form of the same name on the
    // next line.
    EXPECT_EQ(Face(s.GetTextFont()), u"Éléphant");
    EXPECT_STREQ(s.GetTextLogFont().lfFaceName, "Éléphant");
}

TEST(MapStyle, SymbolCharactersBeyondAsciiRoundTrip)
{
    CMapStyle s;
    // 0xE9 passed through a char, which may be negative, must come back as U+00E9 wide and as byte
    // 0xE9 narrow.
    s.SetSymbolChar((char)0xE9);
    EXPECT_EQ(s.GetSymbolCharW(), u'\u00E9');
    EXPECT_EQ((BYTE)s.GetSymbolChar(), 0xE9);
    EXPECT_EQ(s.GetSymbolText(), "é");
}

TEST(MapStyle, PredefinedStyles)
{
    {
        CMapStyle s;
        // A default style's record; the style with number 3 must differ from it only where the
        // next comment says.
        const CMapStyle::Record before = s.ToRecord();
        s.SetPredefinedStyle(3);
        EXPECT_EQ(s.GetPredefinedStyle(), 3);
        EXPECT_TRUE(s.IsModified());
        CMapStyle::Record after = s.ToRecord();
        // Only the number (offset 148) and the modified bit (offset 268) differ.
        EXPECT_EQ(Get32(&after[148]), 3u);
        // Zeroing the number and the flags word leaves 264 bytes, which must match the default
        // record, so number 3 sets no symbol, pen or brush field here.
        Put32(&after[148], 0);
        Put32(&after[268], 0);
        EXPECT_EQ(after, before);
        // Setting the number already held does not mark a change.
        s.SetModified(false);
        s.SetPredefinedStyle(3);
        EXPECT_FALSE(s.IsModified());
    }
    {
        CMapStyle s;
        // Number 2 sets the pen fields checked below.
        s.SetPredefinedStyle(2);
        EXPECT_EQ(s.GetPenStyle(), 1);
        EXPECT_EQ(s.GetPenColor(), 0xFF0000u);
        EXPECT_EQ(s.GetPenWidth(), 2.0f);
        EXPECT_EQ(s.GetBeginArrowSize(), 1.0f);
    }
    struct { int number; char c; const char16_t* face; LONG height; LONG width; } symbols[] = {
        {7, '!', u"Map Symbols", 13, 9},         {8, 'B', u"MapInfo Transportation", 13, 9},
        {11, 'C', u"Map Symbols", 18, 0},        {17, '#', u"Map Symbols", 8, 0},
        {18, '(', u"MapInfo Cartographic", 13, 9},
    };
    for (const auto& c : symbols) {
        CMapStyle s;
        // A non-zero colour set beforehand shows that applying the number resets the symbol colour
        // to 0.
        s.SetSymbolColor(0x123456);
        s.SetPredefinedStyle(c.number);
        EXPECT_EQ(s.GetSymbolChar(), c.c) << c.number;
        EXPECT_EQ(Face(s.GetSymbolFont()), c.face) << c.number;
        EXPECT_EQ(s.GetSymbolFont().lfHeight, c.height) << c.number;
        EXPECT_EQ(s.GetSymbolFont().lfWidth, c.width) << c.number;
        EXPECT_EQ(s.GetSymbolColor(), 0u) << c.number;
    }
}

TEST(MapStyle, RecordRoundTripsAtItsOffsets)
{
    const CMapStyle::Record fixture = FixtureRecord();
    // A style read from a full record starts unmodified, whatever the flags word holds.
    const CMapStyle s(fixture.data(), (int)fixture.size());
    EXPECT_FALSE(s.IsModified());
    EXPECT_EQ(s.GetSymbolFont().lfHeight, -15);
    EXPECT_EQ(s.GetSymbolFont().lfWeight, 700);
    EXPECT_EQ(s.GetSymbolFont().lfPitchAndFamily, 0x22);
    EXPECT_EQ(s.GetSymbolFontName(), "Map Symbols");
    EXPECT_EQ(s.GetSymbolColor(), 0x00112233u);
    EXPECT_EQ(s.GetSymbolChar(), 'C');
    EXPECT_EQ(s.GetPenStyle(), 4);
    EXPECT_EQ(s.GetPenColor(), 0x00445566u);
    EXPECT_EQ(s.GetBeginArrowStyle(), 2);
    EXPECT_EQ(s.GetBeginArrowSize(), 1.5f);
    EXPECT_EQ(s.GetEndArrowStyle(), 3);
    EXPECT_EQ(s.GetEndArrowSize(), 2.25f);
    EXPECT_EQ(s.GetPenWidth(), 3.75f);
    EXPECT_EQ(s.GetBrushStyle(), 6);
    EXPECT_EQ(s.GetBrushColor(), 0x00778899u);
    EXPECT_EQ(s.GetBkColor(), 0x00AABBCCu);
    EXPECT_TRUE(s.IsBkOpaque());
    EXPECT_EQ(s.GetPredefinedStyle(), 17);
    EXPECT_EQ(s.GetTextSize(), 20);
    EXPECT_EQ(s.GetTextAngle(), 450);
    EXPECT_EQ(s.GetTextFontName(), "Liberation Sans");
    EXPECT_EQ(s.GetTextColor(), 0xFFu);
    EXPECT_EQ(s.GetTextBkColor(), 0xFF00u);
    EXPECT_EQ(s.GetTextBackground(), 1);
    EXPECT_EQ(s.GetTextLine(), 1);
    EXPECT_EQ(s.GetTextLineColor(), 0xFF0000u);
    EXPECT_EQ(s.GetText().reserved, 0x12345678u);

    // Written back: every data byte as read; the reserved word and the padding
    // zero, the flags word as held (a style read from a record is not modified).
    CMapStyle::Record expected = fixture;
    Put32(&expected[0], 0);
    expected[102] = expected[103] = 0;
    Put32(&expected[268], 0);
    EXPECT_EQ(s.ToRecord(), expected);

    // Junk in the bytes that carry no data gives the same style.
    CMapStyle::Record other = fixture;
    Put32(&other[0], 0x01020304);
    other[102] = 0;
    Put32(&other[268], 0);
    EXPECT_TRUE(CMapStyle(other.data(), (int)other.size()).IsEqual(s));
}

TEST(MapStyle, ShortOrMissingRecordKeepsTheDefaults)
{
    const CMapStyle::Record fixture = FixtureRecord();
    // The style a reader ends with when a record cannot be used.
    const CMapStyle::Record defaults = BuiltIn().ToRecord();
    EXPECT_EQ(BuiltIn().GetSymbolFont().lfHeight, 13);
    EXPECT_EQ(BuiltIn().GetSymbolFont().lfWidth, 9);
    EXPECT_EQ(BuiltIn().GetTextSize(), 13);

    GuardedBuffer shortRecord(fixture.data(), CMapStyle::kRecordSize - 1);
    // A short record gives exactly the built-in defaults, with none of the fixture's bytes taken.
    EXPECT_EQ(CMapStyle(shortRecord.data(), CMapStyle::kRecordSize - 1).ToRecord(), defaults);

    CMapStyle s;
    s.SetPenColor(0x42);
    const CMapStyle::Record before = s.ToRecord();
    // A null pointer and a short length both return false.
    EXPECT_FALSE(s.ReadRecord(nullptr, CMapStyle::kRecordSize));
    EXPECT_FALSE(s.ReadRecord(shortRecord.data(), CMapStyle::kRecordSize - 1));
    EXPECT_EQ(s.ToRecord(), before);

    // A complete record that ends at the last readable byte is read without faulting.
    GuardedBuffer exact(fixture.data(), fixture.size());
    // Exactly 272 readable bytes: the read succeeds and must not touch the byte after the buffer.
    EXPECT_TRUE(s.ReadRecord(exact.data(), CMapStyle::kRecordSize));
}

TEST(MapStyle, CopiesEqualityAndTheModifiedFlag)
{
    CMapStyle a;
    a.SetPenColor(0x0000FF);
    a.SetTextAngle(90);
    // The checks below depend on the flag, so a failure here stops the test.
    ASSERT_TRUE(a.IsModified());

    // The copy takes the data but not the flag, so it starts unmodified.
    const CMapStyle copy(a);
    EXPECT_FALSE(copy.IsModified());
    EXPECT_EQ(copy.GetPenColor(), 0x0000FFu);
    EXPECT_FALSE(copy.IsEqual(a)); // the modified flag is part of the comparison
    CMapStyle b;
    // Assignment copies the data but leaves `b` with its own clear flag.
    b = a;
    EXPECT_FALSE(b.IsModified()); // assignment keeps the target's flag
    EXPECT_TRUE(b.IsEqual(copy));
    a.SetModified(false);
    EXPECT_TRUE(a.IsEqual(b));
    // The flag is cleared right away so the comparison fails on the brush colour alone.
    b.SetBrushColor(0x010101);
    b.SetModified(false);
    EXPECT_FALSE(a.IsEqual(b));
}

TEST(MapStyle, ArchiveFormRoundTripsWithoutArrows)
{
    CMapStyle::Record fixture = FixtureRecord();
    // The archive stores the face string only, so the byte after its terminator would not survive;
    // clearing it lets the records be compared in full.
    fixture[32 + 2 * 20] = 0; // the archive keeps the face, not what lies after its end
    CMapStyle source(fixture.data(), (int)fixture.size());
    // A character beyond ASCII in the archive form.
    source.SetSymbolChar((char)0xE9);
    // The record includes the flags word, so both styles are compared unmodified.
    source.SetModified(false);
    TempPath path("style.bin");
    {
        CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store);
        source.Serialize(ar);
        // Closing the archive writes out its buffer while the file is still open.
        ar.Close();
    }
    {
        // The 11 and 15 in the sum are the lengths of "Map Symbols" and "Liberation Sans". The
        // total is 137 bytes, and a different face name changes it.
        CFile file(path.c_str(), CFile::modeRead);
        // 12 brush + 10 pen + 5 symbol + font (28 + 1 + 11) + 24 text + font (28 + 1 + 15) + 2.
        EXPECT_EQ(file.GetLength(), 12u + 10 + 5 + 40 + 24 + 44 + 2);
    }
    CMapStyle loaded = BuiltIn();
    loaded.SetBeginArrowStyle(0);
    loaded.SetEndArrowSize(9.0f);
    {
        CFile file(path.c_str(), CFile::modeRead);
        CArchive ar(&file, CArchive::load);
        loaded.Serialize(ar);
    }
    EXPECT_EQ(loaded.GetBeginArrowStyle(), 0);
    EXPECT_EQ(loaded.GetEndArrowSize(), 9.0f);
    // Puts the fixture's arrow values in by hand (2, 1.5, 3, 2.25); after that every byte must
    // match the source.
    loaded.SetPen(loaded.GetPenStyle(), loaded.GetPenColor(), 2, 1.5f, 3, 2.25f, loaded.GetPenWidth());
    loaded.SetModified(false);
    const CMapStyle::Record a = loaded.ToRecord(), b = source.ToRecord();
    // Checks byte by byte so a failure names the offset.
    for (int i = 0; i < CMapStyle::kRecordSize; ++i)
        EXPECT_EQ(a[i], b[i]) << "offset " << i;
}

// ---------------------------------------------------------------- GDI objects

TEST(MapStyle, PenAndBrushTablesWithOutOfRangeIndexesSafe)
{
    // Indexes 0 to 5 select distinct pen styles; 6, a negative index and a very large one all give
    // a solid pen.
    struct { LONG index; UINT pen; } pens[] = {
        {0, PS_NULL}, {1, PS_SOLID}, {2, PS_DASH}, {3, PS_DOT}, {4, PS_DASHDOT}, {5, PS_DASHDOTDOT},
        {6, PS_SOLID}, {-1, PS_SOLID}, {100000, PS_SOLID},
    };
    for (const auto& c : pens) {
        CMapStyle::Record r = FixtureRecord();
        Put32(&r[104], (DWORD)c.index);
        PutF32(&r[128], 2.9f);
        const CMapStyle s(r.data(), (int)r.size());
        EXPECT_EQ(s.GetPenStyle(), c.index); // stored as read
        CPen pen;
        ASSERT_TRUE(s.CreatePen(pen)) << c.index;
        LOGPEN lp{};
        pen.GetLogPen(&lp);
        // Masks off bits other than the dash style before comparing.
        EXPECT_EQ(lp.lopnStyle & PS_STYLE_MASK, c.pen) << c.index;
        EXPECT_EQ(lp.lopnWidth.x, 2) << c.index; // truncated
        EXPECT_EQ(lp.lopnColor, 0x00445566u) << c.index;
    }
    // Index 0 is hollow, 1 solid, and 2 to 8 are hatched, with 8 giving the same hatch as 5. Index
    // 9 and negative indexes fall back to solid.
    struct { LONG index; UINT style; UINT_PTR hatch; } brushes[] = {
        {0, BS_HOLLOW, 0}, {1, BS_SOLID, 0}, {2, BS_HATCHED, HS_FDIAGONAL}, {3, BS_HATCHED, HS_CROSS},
        {4, BS_HATCHED, HS_DIAGCROSS}, {5, BS_HATCHED, HS_BDIAGONAL}, {6, BS_HATCHED, HS_HORIZONTAL},
        {7, BS_HATCHED, HS_VERTICAL}, {8, BS_HATCHED, HS_BDIAGONAL}, {9, BS_SOLID, 0}, {-5, BS_SOLID, 0},
    };
    for (const auto& c : brushes) {
        CMapStyle::Record r = FixtureRecord();
        Put32(&r[132], (DWORD)c.index);
        const CMapStyle s(r.data(), (int)r.size());
        CBrush brush;
        ASSERT_TRUE(s.CreateBrush(brush)) << c.index;
        LOGBRUSH lb{};
        brush.GetLogBrush(&lb);
        EXPECT_EQ(lb.lbStyle, c.style) << c.index;
        // Hatch and colour are checked only for hatched brushes.
        if (c.style == BS_HATCHED) {
            EXPECT_EQ(lb.lbHatch, c.hatch) << c.index;
            EXPECT_EQ(lb.lbColor, 0x00778899u) << c.index;
        }
    }
}

// The eight-pixel hatch tiles of the platform, one byte a row, the leftmost
// pixel in the high bit, for each fill the lists name.
struct HatchTile {
    int style;
    const char* name;
    // Row y of the tile; bit 7 is the leftmost pixel.
    unsigned char rows[8];
};
const HatchTile kHatchTiles[] = {
    {MAPBRUSH_DOWNWARD, "Downward", {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}},
    {MAPBRUSH_CROSS, "Cross", {0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08, 0x08}},
    {MAPBRUSH_DIAGCROSS, "Diagonal Cross", {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}},
    {MAPBRUSH_UPWARD, "Upward", {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}},
    {MAPBRUSH_HORIZONTAL, "Horizontal", {0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00}},
    {MAPBRUSH_VERTICAL, "Vertical", {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08}},
};

// Each hatched fill draws its own tile, aligned to the device origin, in the
// brush's colour; between the lines the background colour where the style's
// background is opaque, and what was there before where it is not.
TEST(MapStyle, EachHatchDrawsItsTileInItsColourOverTheBackgroundItsModeSays)
{
    // The canvas is filled with kUnder first, so pixels the transparent hatch leaves alone still
    // show it; kBack is what opaque gaps must show. Both differ from the three brush colours.
    constexpr COLORREF kUnder = RGB(90, 90, 90);
    constexpr COLORREF kBack = RGB(255, 255, 0);
    for (const HatchTile& tile : kHatchTiles) {
        for (const COLORREF colour : {RGB(0, 0, 255), RGB(255, 0, 0), RGB(0, 160, 0)}) {
            for (const BOOL opaque : {FALSE, TRUE}) {
                SCOPED_TRACE(std::string(tile.name) + (opaque ? " opaque " : " transparent ") +
                             std::to_string(colour));
                CMapStyle s;
                s.SetBrushStyle(tile.style);
                s.SetBrushColor(colour);
                s.SetBkColor(kBack);
                s.SetBkOpaque(opaque);
                // A 40 by 40 pixel surface that can be read back pixel by pixel.
                PixelCanvas canvas(40, 40);
                CBrush under(kUnder);
                canvas.dc()->FillRect(CRect(0, 0, 40, 40), &under);
                CBrush brush;
                ASSERT_TRUE(s.CreateBrush(brush));
                // As an object's drawing selects its style.
                canvas.dc()->SetBkMode(s.GetBkMode());
                canvas.dc()->SetBkColor(s.GetBkColor());
                CBrush* oldBrush = canvas.dc()->SelectObject(&brush);
                // No outline, so the rectangle's edge cannot cover checked pixels.
                CGdiObject* oldPen = canvas.dc()->SelectStockObject(NULL_PEN);
                // Covers 3 to 36 across and 5 to 34 down; the checked area (x 6 to 33, y 8 to 31)
                // lies inside it with a margin on each side.
                canvas.dc()->Rectangle(3, 5, 37, 35);
                // The previous objects go back into the device context before the local pen and
                // brush are destroyed.
                canvas.dc()->SelectObject(oldPen);
                canvas.dc()->SelectObject(oldBrush);
                int lines = 0;
                // 24 rows by 28 columns, 672 pixels checked for each combination.
                for (int y = 8; y < 32; ++y)
                    for (int x = 6; x < 34; ++x) {
                        // With the tile aligned to the device origin, pixel (x, y) takes bit 7 -
                        // x%8 of row y%8. For example, (6, 8) reads bit 1 of row 0.
                        const bool ink = (tile.rows[y % 8] >> (7 - x % 8)) & 1;
                        lines += ink;
                        // ASSERT stops at the first wrong pixel instead of reporting up to 672.
                        ASSERT_EQ(canvas.at(x, y), ink ? colour : opaque ? kBack : kUnder) << x << "," << y;
                    }
                // Guards against a tile with no set bits, which would check only the background.
                EXPECT_GT(lines, 0);
            }
        }
    }
}

TEST(MapStyle, BackgroundModeAndSymbolFont)
{
    CMapStyle s;
    // Only 1 counts as opaque; 0 and 2 both give TRANSPARENT.
    EXPECT_EQ(s.GetBkMode(), TRANSPARENT);
    s.SetBkOpaque(1);
    EXPECT_EQ(s.GetBkMode(), OPAQUE);
    s.SetBkOpaque(2);
    EXPECT_EQ(s.GetBkMode(), TRANSPARENT);

    // Code 3 should produce a bold italic font.
    s.SetSymbolFontStyle(3);
    CFont font;
    ASSERT_TRUE(s.CreateSymbolFont(font));
    LOGFONTA lf{};
    font.GetLogFont(&lf);
    EXPECT_STREQ(lf.lfFaceName, "Map Symbols");
    EXPECT_EQ(lf.lfHeight, 12);
    EXPECT_EQ(lf.lfWeight, 700);
    EXPECT_EQ(lf.lfItalic, 1);
}

} // namespace
