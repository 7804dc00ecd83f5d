// Styles: defaults from the "New Object" preference, setters that mark the
// style modified only on a change, the 272-byte record written field by field,
// and the pens, brushes and fonts it creates.
#include "core/MapStyle.h"

#include "core/Utilities.h"
#include "core/Settings.h"
#include "platform/base/CArchive.h"
#include "platform/base/DeviceCoordinates.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

// ---------------------------------------------------------------- stored-record helpers
namespace MapRecord {
// Lays a font out in 92 bytes, which the static_asserts below tie to kLogFontWSize. The five
// 32-bit fields take bytes 0 to 19, the eight single bytes take 20 to 27, and the 32-unit face
// name takes 28 to 91 (28 + 2 × 32 = 92).
void PutLogFontW(BYTE* p, const LOGFONTW& f)
{
    PutDword(p + 0, (DWORD)f.lfHeight);
    PutDword(p + 4, (DWORD)f.lfWidth);
    PutDword(p + 8, (DWORD)f.lfEscapement);
    PutDword(p + 12, (DWORD)f.lfOrientation);
    PutDword(p + 16, (DWORD)f.lfWeight);
    p[20] = f.lfItalic;
    p[21] = f.lfUnderline;
    p[22] = f.lfStrikeOut;
    p[23] = f.lfCharSet;
    p[24] = f.lfOutPrecision;
    p[25] = f.lfClipPrecision;
    p[26] = f.lfQuality;
    p[27] = f.lfPitchAndFamily;
    // The face name is 32 little-endian 16-bit units: on a little-endian host
    // that is the array as it lies in memory.
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(p + 28, f.lfFaceName, sizeof f.lfFaceName);
    } else {
        for (int i = 0; i < LF_FACESIZE; ++i)
            PutWord(p + 28 + 2 * i, (WORD)f.lfFaceName[i]);
    }
}

// Reads the same offsets that PutLogFontW writes, so a font survives a write and read unchanged.
// The caller must have 92 readable bytes at p.
void GetLogFontW(const BYTE* p, LOGFONTW& f)
{
    f.lfHeight = (LONG)GetDword(p + 0);
    f.lfWidth = (LONG)GetDword(p + 4);
    f.lfEscapement = (LONG)GetDword(p + 8);
    f.lfOrientation = (LONG)GetDword(p + 12);
    f.lfWeight = (LONG)GetDword(p + 16);
    f.lfItalic = p[20];
    f.lfUnderline = p[21];
    f.lfStrikeOut = p[22];
    f.lfCharSet = p[23];
    f.lfOutPrecision = p[24];
    f.lfClipPrecision = p[25];
    f.lfQuality = p[26];
    f.lfPitchAndFamily = p[27];
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(f.lfFaceName, p + 28, sizeof f.lfFaceName);
    } else {
        for (int i = 0; i < LF_FACESIZE; ++i)
            f.lfFaceName[i] = (WCHAR)GetWord(p + 28 + 2 * i);
    }
}
}

// Keeps at most 31 UTF-16 units, so the 32nd unit stays the zero terminator. For example, a
// 40-unit name is cut to 31 units, and to 30 if unit 31 would be a high surrogate whose low half
// was cut off.
void SetLogFontFaceName(LOGFONTW& font, const char* face)
{
    const std::u16string wide = CString(face).ToUtf16();
    size_t n = wide.size() < LF_FACESIZE - 1 ? wide.size() : LF_FACESIZE - 1;
    // Never keep the first half of a surrogate pair alone.
    if (n > 0 && n < wide.size() && wide[n - 1] >= 0xD800 && wide[n - 1] <= 0xDBFF)
        --n;
    // Clears all 32 units first, so a shorter name leaves no characters of the previous name
    // behind its terminator.
    std::memset(font.lfFaceName, 0, sizeof font.lfFaceName);
    for (size_t i = 0; i < n; ++i)
        font.lfFaceName[i] = wide[i];
}

// Hands FromUtf16 the whole 32-unit array. Where the name ends inside it is decided by that
// conversion.
CString GetLogFontFaceName(const LOGFONTW& font) { return CString::FromUtf16(font.lfFaceName, LF_FACESIZE); }

namespace {
// Everything but the face name, which the two records hold in different encodings.
template <class From, class To>
void copyLogFontMetrics(const From& in, To& out)
{
    // The fields are copied one by one because LOGFONTA and LOGFONTW are distinct types. The
    // template lets one body serve both directions.
    out.lfHeight = in.lfHeight;
    out.lfWidth = in.lfWidth;
    out.lfEscapement = in.lfEscapement;
    out.lfOrientation = in.lfOrientation;
    out.lfWeight = in.lfWeight;
    out.lfItalic = in.lfItalic;
    out.lfUnderline = in.lfUnderline;
    out.lfStrikeOut = in.lfStrikeOut;
    out.lfCharSet = in.lfCharSet;
    out.lfOutPrecision = in.lfOutPrecision;
    out.lfClipPrecision = in.lfClipPrecision;
    out.lfQuality = in.lfQuality;
    out.lfPitchAndFamily = in.lfPitchAndFamily;
}
} // namespace

void LogFontWToA(const LOGFONTW& in, LOGFONTA& out)
{
    copyLogFontMetrics(in, out);
    const CString face = GetLogFontFaceName(in);
    // A UTF-8 character that does not fit whole is left out.
    const int n = CString::Utf8FitLength(face.GetString(), face.GetLength(), LF_FACESIZE - 1);
    // n is at most 31, so zeroing the array first leaves at least the last byte as a terminator
    // after the copied name.
    std::memset(out.lfFaceName, 0, sizeof out.lfFaceName);
    std::memcpy(out.lfFaceName, face.GetString(), (size_t)n);
}

void LogFontAToW(const LOGFONTA& in, LOGFONTW& out)
{
    copyLogFontMetrics(in, out);
    // strnlen stops at 32 bytes, so a narrow face that fills its array without a terminator is
    // read no further than the array.
    SetLogFontFaceName(out, CString(in.lfFaceName, (int)strnlen(in.lfFaceName, LF_FACESIZE)));
}

// ---------------------------------------------------------------- record layout
namespace {
// Offsets of the 272-byte record; the first word, the two bytes after the
// symbol character and the last word are not part of the style's data.
enum : int {
    // Fields follow in the order that WriteRecord and ReadGroups use. Each is 4 bytes, except the
    // two 92-byte fonts and the 16-bit symbol character at 100.
    kOffSymbolFont = 4,
    kOffSymbolColor = 96,
    kOffSymbolChar = 100,
    kOffPenStyle = 104,
    kOffPenColor = 108,
    kOffBeginArrowStyle = 112,
    kOffBeginArrowSize = 116,
    kOffEndArrowStyle = 120,
    kOffEndArrowSize = 124,
    kOffPenWidth = 128,
    kOffBrushStyle = 132,
    kOffBrushColor = 136,
    kOffBkColor = 140,
    kOffBkOpaque = 144,
    kOffPredefined = 148,
    kOffTextFont = 152,
    kOffTextColor = 244,
    kOffTextBkColor = 248,
    kOffTextBackground = 252,
    kOffTextLine = 256,
    kOffTextLineColor = 260,
    kOffTextReserved = 264,
    kOffFlags = 268,
};
// If a font offset moves or the font layout changes size, the build fails here instead of letting
// fields overlap; 268 + 4 gives the 272-byte record.
static_assert(kOffSymbolColor == kOffSymbolFont + MapRecord::kLogFontWSize);
static_assert(kOffTextColor == kOffTextFont + MapRecord::kLogFontWSize);
static_assert(kOffFlags + 4 == CMapStyle::kRecordSize);

// The face used by the built-in symbol font and by most predefined symbol styles below.
const char* const kSymbolFace = "Map Symbols";

// Every field that is not set here stays zero, so weight, italic, angle and quality all start at
// 0.
LOGFONTW DefaultFont(const char* face, LONG height, LONG width)
{
    LOGFONTW f{};
    f.lfHeight = height;
    f.lfWidth = width;
    f.lfCharSet = DEFAULT_CHARSET;
    SetLogFontFaceName(f, face);
    return f;
}

// Going through BYTE keeps a negative char from sign-extending. For example, char 0xE9 becomes
// U+00E9, not 0xFFE9.
WCHAR AnsiToWide(char c) { return (WCHAR)(BYTE)c; }

// Anything above 0xFF has no single byte and becomes '?'. For example, U+2022 narrows to '?', so a
// narrow round trip loses it.
char WideToAnsi(WCHAR c) { return c <= 0xFF ? (char)(BYTE)c : '?'; }

// Archive form of a font: five 32-bit fields, eight bytes, the face as a string.
void StoreFont(CArchive& ar, const LOGFONTW& f)
{
    // The order here must match LoadFont exactly; the archive has no field tags, only position.
    ar << (LONG)f.lfHeight << (LONG)f.lfWidth << (LONG)f.lfEscapement << (LONG)f.lfOrientation
       << (LONG)f.lfWeight;
    ar << f.lfItalic << f.lfUnderline << f.lfStrikeOut << f.lfCharSet << f.lfOutPrecision << f.lfClipPrecision
       << f.lfQuality << f.lfPitchAndFamily;
    ar << GetLogFontFaceName(f);
}

void LoadFont(CArchive& ar, LOGFONTW& f)
{
    // Reads straight into the font's fields in StoreFont's order. The face then passes through
    // SetLogFontFaceName, so it is cut to 31 units.
    ar >> f.lfHeight >> f.lfWidth >> f.lfEscapement >> f.lfOrientation >> f.lfWeight;
    ar >> f.lfItalic >> f.lfUnderline >> f.lfStrikeOut >> f.lfCharSet >> f.lfOutPrecision >> f.lfClipPrecision
        >> f.lfQuality >> f.lfPitchAndFamily;
    CString face;
    ar >> face;
    SetLogFontFaceName(f, face);
}
}

// ---------------------------------------------------------------- construction
// Every object is made with a style, so the defaults are worked out once: the
// built-in ones never change, and those of the "New Object" preferences are
// kept beside the preference values they came from and made again only when
// one of those values changed.
namespace {
// A snapshot of the preference globals that the cached default style was last made from.
// AreCurrent checks it against the globals field by field.
struct NewObjectPreferences {
    int brushStyle, bkColor, brushColor, bkOpaque, penColor, penStyle, beginArrow, endArrow;
    BYTE penWidth, symbolSize, symbolChar;
    int symbolColor;
    COLORREF textColor, textBkColor;
    CString symbolFace;

    static NewObjectPreferences Current()
    {
        // Aggregate initialisation fills the members in declaration order, so this list must
        // follow the member order above.
        return {g_NewObjectBrushStyle, g_NewObjectBkColor,       g_NewObjectBrushColor,     g_NewObjectBkOpaque,
                g_NewObjectPenColor,   g_NewObjectPenStyle,      g_NewObjectBeginArrowStyle, g_NewObjectEndArrowStyle,
                g_NewObjectPenWidth,   g_NewObjectSymbolSize,    g_NewObjectSymbolChar,     g_NewObjectSymbolColor,
                g_DefaultTextColor,    g_DefaultTextBkColor,     g_NewObjectSymbolFontName};
    }
    // Compared without building a copy of the face name.
    bool AreCurrent() const
    {
        return brushStyle == g_NewObjectBrushStyle && bkColor == g_NewObjectBkColor
            && brushColor == g_NewObjectBrushColor && bkOpaque == g_NewObjectBkOpaque
            && penColor == g_NewObjectPenColor && penStyle == g_NewObjectPenStyle
            && beginArrow == g_NewObjectBeginArrowStyle && endArrow == g_NewObjectEndArrowStyle
            && penWidth == g_NewObjectPenWidth && symbolSize == g_NewObjectSymbolSize
            && symbolChar == g_NewObjectSymbolChar && symbolColor == g_NewObjectSymbolColor
            && textColor == g_DefaultTextColor && textBkColor == g_DefaultTextBkColor
            && symbolFace == g_NewObjectSymbolFontName;
    }
};
}

// The built-in defaults, worked out on first use.
namespace {
// Shared by every CMapStyle. It starts at 1 and only moves forward when some style's symbol height
// changes.
uint64_t g_SymbolHeightGeneration = 1;

// Advances the generation when a change left the symbol height other than it was.
class SymbolHeightWatch {
public:
    // Holds a reference to the font and compares it with the saved height in the destructor. A
    // watch must therefore be declared before the change and must not outlive the font. For
    // example, a size change from 13 to 20 ends with 20 != 13 and advances the generation.
    explicit SymbolHeightWatch(const LOGFONTW& font) : m_font(font), m_before(font.lfHeight) {}
    ~SymbolHeightWatch()
    {
        if (m_font.lfHeight != m_before)
            ++g_SymbolHeightGeneration;
    }
    SymbolHeightWatch(const SymbolHeightWatch&) = delete;
    SymbolHeightWatch& operator=(const SymbolHeightWatch&) = delete;

private:
    const LOGFONTW& m_font;
    LONG m_before;
};
}

// Returns the counter that SymbolHeightWatch advances. A caller that kept an earlier value can
// tell whether any style's symbol height has changed since.
uint64_t CMapStyle::SymbolHeightGeneration()
{
    return g_SymbolHeightGeneration;
}

const CMapStyle& CMapStyle::BuiltInDefaults()
{
    // A function-local static is built on the first call only, and its construction is not raced
    // by concurrent first callers.
    static const CMapStyle defaults(BuiltInTag{});
    return defaults;
}

// Sets every group directly, with no setter and no height watch, because it builds the source that
// SetBuiltInDefaults and the caches copy from.
CMapStyle::CMapStyle(BuiltInTag)
{
    m_symbolFont = DefaultFont(kSymbolFace, 13, 9);
    m_symbolColor = 0;
    m_symbolChar = u'<';
    // A solid pen in colour 0, both arrow styles 0, both arrow sizes 1.0 and width 1.0, in
    // SetPen's field order.
    m_pen = {MAPPEN_SOLID, 0, 0, 1.0f, 0, 1.0f, 1.0f};
    m_brush = {MAPBRUSH_SOLID, 0xFFFFFF, 0xFFFFFF, 0};
    m_predefined = 0;
    // A width of 0 leaves the character width to the font mapper, unlike the symbol font's fixed
    // 9.
    m_text.font = DefaultFont(g_DefaultTextFaceName, 13, 0);
    m_text.color = 0;
    m_text.bkColor = 0xFFFFFF;
    m_text.background = 0;
    m_text.line = 0;
    m_text.lineColor = 0;
    m_text.reserved = 0;
    m_flags = 0;
}

void CMapStyle::SetBuiltInDefaults()
{
    // Declared before the copy, so the generation advances only if the built-in height of 13
    // differs from the height held before.
    const SymbolHeightWatch watch(m_symbolFont);
    CopyGroups(BuiltInDefaults());
    m_flags = 0;
}

void CMapStyle::ApplyNewObjectPreferences()
{
    // Each setter below marks the style modified only when it changes something, but m_flags is
    // cleared at the end, so the prepared style is never left marked. SetPredefinedStyle(0) finds
    // the built-in 0 already in place and returns at once.
    SetBuiltInDefaults();
    SetBrushStyle(g_NewObjectBrushStyle);
    SetBkColor((COLORREF)g_NewObjectBkColor);
    SetBrushColor((COLORREF)g_NewObjectBrushColor);
    SetBkOpaque(g_NewObjectBkOpaque);
    SetPenColor((COLORREF)g_NewObjectPenColor);
    SetPenStyle(g_NewObjectPenStyle);
    SetBeginArrowStyle(g_NewObjectBeginArrowStyle);
    SetEndArrowStyle(g_NewObjectEndArrowStyle);
    SetEndArrowSize(1.0f);
    // The arrow sizes are reset to 1.0 explicitly rather than taken from a preference.
    SetBeginArrowSize(1.0f);
    SetPenWidth((float)g_NewObjectPenWidth);
    SetSymbolFontName(g_NewObjectSymbolFontName);
    SetSymbolSize(g_NewObjectSymbolSize);
    SetSymbolColor((COLORREF)g_NewObjectSymbolColor);
    SetSymbolChar((char)g_NewObjectSymbolChar);
    SetTextFontName(g_DefaultTextFaceName);
    // The text height becomes 12, not the built-in 13.
    SetTextSize(12);
    SetTextColor(g_DefaultTextColor);
    SetTextBkColor(g_DefaultTextBkColor);
    SetTextBackground(0);
    SetPredefinedStyle(0);
    m_flags = 0;
}

// Rebuilds the cached style only on this thread's first use, or after any snapshot field stops
// matching its global. Every other construction is one group copy.
CMapStyle::CMapStyle()
{
    // One per thread: a thread never sees another's half-made copy.
    struct Cached {
        NewObjectPreferences preferences;
        CMapStyle style{BuiltInTag{}};
        bool made = false;
    };
    thread_local Cached cached;
    if (!cached.made || !cached.preferences.AreCurrent()) {
        // The snapshot is taken before the style is rebuilt, so the next AreCurrent check compares
        // against the values that style was made from.
        cached.preferences = NewObjectPreferences::Current();
        cached.style.ApplyNewObjectPreferences();
        cached.made = true;
    }
    // CopyGroups leaves m_flags alone, so each constructor sets it itself.
    CopyGroups(cached.style);
    m_flags = 0;
}

// Every group is taken from `other`: nothing of the built-in defaults would remain.
CMapStyle::CMapStyle(const CMapStyle& other)
{
    // A copy never starts modified, even when `other` is marked modified.
    CopyGroups(other);
    m_flags = 0;
}

// ReadGroups never reads the flags word at 268, so a style read from a record always starts
// unmodified.
CMapStyle::CMapStyle(const void* record, int size)
{
    // A whole record sets every group; only a short one leaves the defaults.
    if (!ReadGroups(record, size))
        CopyGroups(BuiltInDefaults());
    m_flags = 0;
}

// CopyGroups excludes m_flags, so assignment keeps this style's own modified state. The self-check
// also skips the height watch when nothing could change.
CMapStyle& CMapStyle::operator=(const CMapStyle& other)
{
    if (this != &other) {
        const SymbolHeightWatch watch(m_symbolFont);
        CopyGroups(other);
    }
    return *this;
}

// Copies every data group but not m_flags; each caller decides what the flags become.
void CMapStyle::CopyGroups(const CMapStyle& other)
{
    m_brush = other.m_brush;
    m_pen = other.m_pen;
    m_symbolColor = other.m_symbolColor;
    m_symbolChar = other.m_symbolChar;
    m_symbolFont = other.m_symbolFont;
    m_text = other.m_text;
    m_predefined = other.m_predefined;
}

// ---------------------------------------------------------------- record
void CMapStyle::WriteRecord(BYTE* r) const
{
    using namespace MapRecord;
    // Zeroing first makes the unused bytes (the first word, bytes 102 and 103, and any face bytes
    // past the terminator) deterministic. This lets two records be compared byte for byte.
    std::memset(r, 0, kRecordSize);
    PutLogFontW(r + kOffSymbolFont, m_symbolFont);
    PutDword(r + kOffSymbolColor, m_symbolColor);
    // The symbol character is stored as its 16-bit unit, so characters above 0xFF survive the
    // record, unlike the archive form.
    PutWord(r + kOffSymbolChar, (WORD)m_symbolChar);
    PutDword(r + kOffPenStyle, (DWORD)m_pen.style);
    PutDword(r + kOffPenColor, m_pen.color);
    PutDword(r + kOffBeginArrowStyle, (DWORD)m_pen.beginArrowStyle);
    PutFloat(r + kOffBeginArrowSize, m_pen.beginArrowSize);
    PutDword(r + kOffEndArrowStyle, (DWORD)m_pen.endArrowStyle);
    PutFloat(r + kOffEndArrowSize, m_pen.endArrowSize);
    PutFloat(r + kOffPenWidth, m_pen.width);
    PutDword(r + kOffBrushStyle, (DWORD)m_brush.style);
    PutDword(r + kOffBrushColor, m_brush.color);
    PutDword(r + kOffBkColor, m_brush.bkColor);
    PutDword(r + kOffBkOpaque, (DWORD)m_brush.bkOpaque);
    PutDword(r + kOffPredefined, (DWORD)m_predefined);
    PutLogFontW(r + kOffTextFont, m_text.font);
    PutDword(r + kOffTextColor, m_text.color);
    PutDword(r + kOffTextBkColor, m_text.bkColor);
    PutDword(r + kOffTextBackground, (DWORD)m_text.background);
    PutDword(r + kOffTextLine, (DWORD)m_text.line);
    PutDword(r + kOffTextLineColor, m_text.lineColor);
    PutDword(r + kOffTextReserved, m_text.reserved);
    // The flags are written, but ReadGroups does not read them back.
    PutDword(r + kOffFlags, m_flags);
}

CMapStyle::Record CMapStyle::ToRecord() const
{
    Record r;
    WriteRecord(r.data());
    return r;
}

// Wraps ReadGroups in a height watch. When the read fails nothing changes, and in either case the
// modified flag is left as it was.
BOOL CMapStyle::ReadRecord(const void* record, int size)
{
    const SymbolHeightWatch watch(m_symbolFont);
    return ReadGroups(record, size);
}

BOOL CMapStyle::ReadGroups(const void* record, int size)
{
    using namespace MapRecord;
    // Null or short input changes nothing. For example, size 271 returns FALSE. A longer buffer is
    // accepted, and only its first 272 bytes are read.
    if (!record || size < kRecordSize)
        return FALSE;
    const BYTE* r = static_cast<const BYTE*>(record);
    GetLogFontW(r + kOffSymbolFont, m_symbolFont);
    m_symbolColor = GetDword(r + kOffSymbolColor);
    m_symbolChar = (WCHAR)GetWord(r + kOffSymbolChar);
    m_pen.style = (LONG)GetDword(r + kOffPenStyle);
    m_pen.color = GetDword(r + kOffPenColor);
    m_pen.beginArrowStyle = (LONG)GetDword(r + kOffBeginArrowStyle);
    m_pen.beginArrowSize = GetFloat(r + kOffBeginArrowSize);
    m_pen.endArrowStyle = (LONG)GetDword(r + kOffEndArrowStyle);
    m_pen.endArrowSize = GetFloat(r + kOffEndArrowSize);
    m_pen.width = GetFloat(r + kOffPenWidth);
    m_brush.style = (LONG)GetDword(r + kOffBrushStyle);
    m_brush.color = GetDword(r + kOffBrushColor);
    m_brush.bkColor = GetDword(r + kOffBkColor);
    m_brush.bkOpaque = (LONG)GetDword(r + kOffBkOpaque);
    m_predefined = (LONG)GetDword(r + kOffPredefined);
    GetLogFontW(r + kOffTextFont, m_text.font);
    m_text.color = GetDword(r + kOffTextColor);
    m_text.bkColor = GetDword(r + kOffTextBkColor);
    m_text.background = (LONG)GetDword(r + kOffTextBackground);
    m_text.line = (LONG)GetDword(r + kOffTextLine);
    m_text.lineColor = GetDword(r + kOffTextLineColor);
    m_text.reserved = GetDword(r + kOffTextReserved);
    return TRUE;
}

namespace {
// Equal as stored: every field of the record, floats by their bits.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Compares the same fields that PutLogFontW stores, one by one, so struct padding never affects
// the result. The whole 32-unit face array is compared, including units after the terminator, just
// as they would appear in the record.
bool SameFont(const LOGFONTW& a, const LOGFONTW& b)
{
    return a.lfHeight == b.lfHeight && a.lfWidth == b.lfWidth && a.lfEscapement == b.lfEscapement
        && a.lfOrientation == b.lfOrientation && a.lfWeight == b.lfWeight && a.lfItalic == b.lfItalic
        && a.lfUnderline == b.lfUnderline && a.lfStrikeOut == b.lfStrikeOut && a.lfCharSet == b.lfCharSet
        && a.lfOutPrecision == b.lfOutPrecision && a.lfClipPrecision == b.lfClipPrecision
        && a.lfQuality == b.lfQuality && a.lfPitchAndFamily == b.lfPitchAndFamily
        && std::memcmp(a.lfFaceName, b.lfFaceName, sizeof a.lfFaceName) == 0;
}
}

// The same answer as comparing the two 272-byte records, without writing them.
BOOL CMapStyle::IsEqual(const CMapStyle& other) const
{
    // The flags word is included because the record stores it at 268. Floats use SameBits, so a
    // NaN width equals the same NaN bits, and 0.0 differs from -0.0.
    const MapStylePen& p = m_pen;
    const MapStylePen& q = other.m_pen;
    const MapStyleText& t = m_text;
    const MapStyleText& u = other.m_text;
    return m_flags == other.m_flags && m_symbolColor == other.m_symbolColor && m_symbolChar == other.m_symbolChar
        && m_predefined == other.m_predefined && p.style == q.style && p.color == q.color
        && p.beginArrowStyle == q.beginArrowStyle && SameBits(p.beginArrowSize, q.beginArrowSize)
        && p.endArrowStyle == q.endArrowStyle && SameBits(p.endArrowSize, q.endArrowSize)
        && SameBits(p.width, q.width) && m_brush.style == other.m_brush.style
        && m_brush.color == other.m_brush.color && m_brush.bkColor == other.m_brush.bkColor
        && m_brush.bkOpaque == other.m_brush.bkOpaque && t.color == u.color && t.bkColor == u.bkColor
        && t.background == u.background && t.line == u.line && t.lineColor == u.lineColor
        && t.reserved == u.reserved && SameFont(m_symbolFont, other.m_symbolFont)
        && SameFont(t.font, u.font);
}

// Looks only at the symbol, pen and brush, so text, the predefined number and the flags never make
// two styles differ here. For example, two styles that differ only in text colour give FALSE here,
// while IsEqual also reports them unequal.
BOOL CMapStyle::IsDifferent(const CMapStyle& other) const
{
    const MapStylePen& p = m_pen;
    const MapStylePen& q = other.m_pen;
    // Of the symbol font, only the face name, the height and GetSymbolStyleCode take part; other
    // font fields such as width or angle are ignored.
    const bool sameSymbol = GetSymbolFontName() == other.GetSymbolFontName() &&
                            m_symbolFont.lfHeight == other.m_symbolFont.lfHeight &&
                            m_symbolColor == other.m_symbolColor &&
                            GetSymbolStyleCode() == other.GetSymbolStyleCode() &&
                            GetSymbolCharAnsi() == other.GetSymbolCharAnsi();
    // Unlike IsEqual, the floats use ==, so a NaN width always counts as different, while 0.0 and
    // -0.0 count as the same.
    const bool samePen = p.style == q.style && p.color == q.color && p.beginArrowStyle == q.beginArrowStyle &&
                         p.beginArrowSize == q.beginArrowSize && p.endArrowStyle == q.endArrowStyle &&
                         p.endArrowSize == q.endArrowSize && p.width == q.width;
    const bool sameBrush = m_brush.style == other.m_brush.style && m_brush.color == other.m_brush.color &&
                           m_brush.bkColor == other.m_brush.bkColor && m_brush.bkOpaque == other.m_brush.bkOpaque;
    return !(sameSymbol && samePen && sameBrush);
}

void CMapStyle::SetModified(bool modified)
{
    // Only kModifiedFlag is touched; any other bits of m_flags are kept.
    if (modified)
        m_flags |= kModifiedFlag;
    else
        m_flags &= ~kModifiedFlag;
}

// ---------------------------------------------------------------- archive
void CMapStyle::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The brush style, opaque flag and pen style are cut to 16 bits. For example, style 70000
        // is stored as 4464. The arrow styles and arrow sizes are not written at all.
        ar << (WORD)m_brush.style << (DWORD)m_brush.color << (DWORD)m_brush.bkColor << (WORD)m_brush.bkOpaque;
        ar << (WORD)m_pen.style << (DWORD)m_pen.color << m_pen.width;
        // The symbol character is narrowed by WideToAnsi, so anything above 0xFF is stored as '?'.
        ar << (DWORD)m_symbolColor << (BYTE)WideToAnsi(m_symbolChar);
        StoreFont(ar, m_symbolFont);
        // The text fields follow a different order from the record; loading below must repeat
        // exactly this order.
        ar << (LONG)m_text.background << (DWORD)m_text.reserved << (LONG)m_text.line << (DWORD)m_text.bkColor
           << (DWORD)m_text.color << (DWORD)m_text.lineColor;
        StoreFont(ar, m_text.font);
        ar << (WORD)m_predefined;
    } else {
        // Each 16-bit field is read into w and widened, mirroring the WORD casts used when
        // storing.
        WORD w = 0;
        ar >> w;
        m_brush.style = w;
        ar >> m_brush.color >> m_brush.bkColor;
        ar >> w;
        m_brush.bkOpaque = w;
        ar >> w;
        m_pen.style = w;
        ar >> m_pen.color >> m_pen.width;
        BYTE c = 0;
        ar >> m_symbolColor >> c;
        m_symbolChar = AnsiToWide((char)c);
        // The watch lives until the end of this block, so it compares the height after the text
        // font and the predefined number have also been read.
        const SymbolHeightWatch watch(m_symbolFont);
        LoadFont(ar, m_symbolFont);
        ar >> m_text.background >> m_text.reserved >> m_text.line >> m_text.bkColor >> m_text.color >> m_text.lineColor;
        LoadFont(ar, m_text.font);
        ar >> w;
        m_predefined = w;
    }
}

// ---------------------------------------------------------------- brush
void CMapStyle::SetBrushStyle(int style)
{
    // Only a real change marks the style modified, so setting the current value leaves the
    // modified state as it was. Most setters below follow this pattern.
    if (m_brush.style != style) {
        m_brush.style = style;
        MarkModified();
    }
}

void CMapStyle::SetBrushColor(COLORREF color)
{
    if (m_brush.color != color) {
        m_brush.color = color;
        MarkModified();
    }
}

void CMapStyle::SetBkColor(COLORREF color)
{
    if (m_brush.bkColor != color) {
        m_brush.bkColor = color;
        MarkModified();
    }
}

void CMapStyle::SetBkOpaque(int opaque)
{
    if (m_brush.bkOpaque != opaque) {
        m_brush.bkOpaque = opaque;
        MarkModified();
    }
}

// Only exactly 1 is opaque. For example, a stored 2 draws transparent.
int CMapStyle::GetBkMode() const { return m_brush.bkOpaque == 1 ? OPAQUE : TRANSPARENT; }

// ---------------------------------------------------------------- pen
void CMapStyle::SetPenStyle(int style)
{
    if (m_pen.style != style) {
        m_pen.style = style;
        MarkModified();
    }
}

void CMapStyle::SetPenColor(COLORREF color)
{
    if (m_pen.color != color) {
        m_pen.color = color;
        MarkModified();
    }
}

void CMapStyle::SetPenWidth(float width)
{
    // Floats compare with !=, so setting NaN counts as a change every time.
    if (m_pen.width != width) {
        m_pen.width = width;
        MarkModified();
    }
}

void CMapStyle::SetBeginArrowStyle(int style)
{
    // Unlike the other setters, both arrow-style setters mark the style modified even when the
    // value is unchanged.
    m_pen.beginArrowStyle = style;
    MarkModified();
}

void CMapStyle::SetEndArrowStyle(int style)
{
    m_pen.endArrowStyle = style;
    MarkModified();
}

void CMapStyle::SetBeginArrowSize(float size)
{
    if (m_pen.beginArrowSize != size) {
        m_pen.beginArrowSize = size;
        MarkModified();
    }
}

void CMapStyle::SetEndArrowSize(float size)
{
    if (m_pen.endArrowSize != size) {
        m_pen.endArrowSize = size;
        MarkModified();
    }
}

void CMapStyle::SetPen(int style, COLORREF color, int beginStyle, float beginSize, int endStyle, float endSize,
                       float width)
{
    const MapStylePen pen = {style, color, beginStyle, beginSize, endStyle, endSize, width};
    // Compares the whole new pen against the current one and assigns it in one step, so a call
    // changing several fields marks the style modified once.
    if (pen.style != m_pen.style || pen.color != m_pen.color || pen.beginArrowStyle != m_pen.beginArrowStyle ||
        pen.beginArrowSize != m_pen.beginArrowSize || pen.endArrowStyle != m_pen.endArrowStyle ||
        pen.endArrowSize != m_pen.endArrowSize || pen.width != m_pen.width) {
        m_pen = pen;
        MarkModified();
    }
}

// ---------------------------------------------------------------- symbol
void CMapStyle::SetSymbolChar(char c)
{
    // The comparison is made on the narrowed character. For example, if the stored character is
    // U+2022, it narrows to '?', so SetSymbolChar('?') counts as no change and U+2022 stays.
    if (WideToAnsi(m_symbolChar) != c) {
        m_symbolChar = AnsiToWide(c);
        MarkModified();
    }
}

char CMapStyle::GetSymbolChar() const { return WideToAnsi(m_symbolChar); }

CString CMapStyle::GetSymbolText() const
{
    // Converts the stored 16-bit unit itself, so a character above 0xFF comes back intact here,
    // where GetSymbolChar would give '?'.
    const char16_t text[2] = {m_symbolChar, 0};
    return CString::FromUtf16(text, 1);
}

void CMapStyle::SetSymbolColor(COLORREF color)
{
    if (m_symbolColor != color) {
        m_symbolColor = color;
        MarkModified();
    }
}

void CMapStyle::SetSymbolFontName(const char* face)
{
    // Compares the stored name with the requested one. A name longer than 31 units is stored cut
    // short, so it never compares equal and marks the style modified on every call.
    if (GetSymbolFontName() != CString(face)) {
        SetLogFontFaceName(m_symbolFont, face);
        MarkModified();
    }
}

CString CMapStyle::GetSymbolFontName() const { return GetLogFontFaceName(m_symbolFont); }

void CMapStyle::SetSymbolSize(int height)
{
    // A 0 height is stored as 13. For example, with a current height of 13, SetSymbolSize(0)
    // passes this check, stores 13 again and marks the style modified, but the watch sees no
    // height change. The width is reset to 0 so that it follows the height.
    if (height == m_symbolFont.lfHeight)
        return;
    const SymbolHeightWatch watch(m_symbolFont);
    m_symbolFont.lfHeight = height == 0 ? 13 : Magnitude(height);
    m_symbolFont.lfWidth = 0;
    MarkModified();
}

int CMapStyle::GetSymbolFontStyle() const
{
    // Weight at or above FW_MEDIUM counts as bold (1) and italic adds 2. For example, a semibold
    // italic font gives 3.
    return (m_symbolFont.lfWeight >= FW_MEDIUM ? 1 : 0) + (m_symbolFont.lfItalic ? 2 : 0);
}

void CMapStyle::SetSymbolFontStyle(int code)
{
    if (code == GetSymbolFontStyle())
        return;
    // Only codes 1 and 3 set bold and only 2 and 3 set italic. Any other code, such as 5, gives a
    // normal upright font but still marks the style modified.
    m_symbolFont.lfWeight = (code == 1 || code == 3) ? FW_BOLD : FW_NORMAL;
    m_symbolFont.lfItalic = (code == 2 || code == 3) ? 1 : 0;
    MarkModified();
}

void CMapStyle::SetSymbol(const LOGFONTW& font, COLORREF color, WCHAR c)
{
    // Replaces the whole symbol group and always marks it modified. The watch advances the
    // generation when the new font's height differs from the old one.
    const SymbolHeightWatch watch(m_symbolFont);
    m_symbolFont = font;
    m_symbolColor = color;
    m_symbolChar = c;
    MarkModified();
}

// ---------------------------------------------------------------- text
void CMapStyle::SetTextColor(COLORREF color)
{
    if (m_text.color != color) {
        m_text.color = color;
        MarkModified();
    }
}

void CMapStyle::SetTextBkColor(COLORREF color)
{
    if (m_text.bkColor != color) {
        m_text.bkColor = color;
        MarkModified();
    }
}

void CMapStyle::SetTextBackground(int flag)
{
    if (m_text.background != flag) {
        m_text.background = flag;
        MarkModified();
    }
}

void CMapStyle::SetTextLine(int flag)
{
    if (m_text.line != flag) {
        m_text.line = flag;
        MarkModified();
    }
}

void CMapStyle::SetTextLineColor(COLORREF color)
{
    if (m_text.lineColor != color) {
        m_text.lineColor = color;
        MarkModified();
    }
}

void CMapStyle::SetTextSize(int height)
{
    // Like the symbol setter, a 0 height is stored as 13, and the width is cleared so the font
    // mapper derives it from the height.
    if (Magnitude(height) == m_text.font.lfHeight)
        return;
    m_text.font.lfHeight = height == 0 ? 13 : Magnitude(height);
    m_text.font.lfWidth = 0;
    MarkModified();
}

void CMapStyle::SetTextFontName(const char* face)
{
    // Unlike SetSymbolFontName, this always marks the style modified, even for the same name.
    SetLogFontFaceName(m_text.font, face);
    MarkModified();
}

CString CMapStyle::GetTextFontName() const { return GetLogFontFaceName(m_text.font); }

void CMapStyle::SetTextLogFont(const LOGFONTA& font)
{
    // The narrow face is read as at most 32 bytes and then cut to 31 UTF-16 units when it is
    // stored.
    LogFontAToW(font, m_text.font);
    MarkModified();
}

LOGFONTA CMapStyle::GetTextLogFont() const
{
    LOGFONTA f;
    // The face is narrowed to at most 31 UTF-8 bytes, so a long name comes back shorter than it is
    // stored.
    LogFontWToA(m_text.font, f);
    return f;
}

void CMapStyle::SetTextAngle(int degrees)
{
    // C++ keeps the sign of the dividend, so -450 stays -450 and 3700 becomes 100.
    m_text.font.lfEscapement = degrees % 3600;
    // Setting the orientation equal to the escapement makes each character turn with the baseline.
    m_text.font.lfOrientation = m_text.font.lfEscapement;
    MarkModified();
}

// ---------------------------------------------------------------- predefined styles
void CMapStyle::SetPredefinedStyle(int number)
{
    // Reselecting the current number returns before anything is applied or marked. Numbers with no
    // case, such as 3 or 13, only record the number and mark the style modified.
    if (number == m_predefined)
        return;
    m_predefined = number;
    // COLORREF holds red in its low byte, so 0xFF0000 below is blue and 0x0000FF is red.
    auto pen = [this](COLORREF color, float width) { SetPen(MAPPEN_SOLID, color, 0, 1.0f, 0, 1.0f, width); };
    // Each symbol case uses colour 0. Cases that give a width of 0 let the font mapper choose the
    // width from the height.
    auto symbol = [this](char c, const char* face = kSymbolFace, LONG height = 13, LONG width = 9) {
        SetSymbol(DefaultFont(face, height, width), 0, AnsiToWide(c));
    };
    switch (number) {
    case 1: pen(0x000000, 1.0f); break;
    case 2: pen(0xFF0000, 2.0f); break;
    case 4: pen(0xFF0000, 1.0f); break;
    case 5: pen(0x00FF00, 2.0f); break;
    case 6: pen(0x0000FF, 2.0f); break;
    case 7: symbol('!'); break;
    case 8: symbol('B', "MapInfo Transportation"); break;
    case 9: symbol('*'); break;
    case 10: symbol('"'); break;
    case 11: symbol('C', kSymbolFace, 18, 0); break;
    case 12: symbol('(', kSymbolFace, 16, 0); break;
    case 16: symbol('$'); break;
    case 17: symbol('#', kSymbolFace, 8, 0); break;
    case 18: symbol('(', "MapInfo Cartographic"); break;
    default: break;
    }
    // SetPen and SetSymbol already mark the style; this call also covers the numbers that change
    // nothing else.
    MarkModified();
}

// ---------------------------------------------------------------- GDI objects
BOOL CMapStyle::CreatePen(CPen& pen) const
{
    // The table is indexed by the stored style number, so its order must stay in step with the
    // MAPPEN_ values.
    static const UINT kPenStyles[kMapPenStyleCount] = {PS_NULL, PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT};
    // Files may hold any index; an unknown one draws as the default solid pen.
    const int index = (m_pen.style >= 0 && m_pen.style < kMapPenStyleCount) ? m_pen.style : MAPPEN_SOLID;
    LOGPEN lp;
    lp.lopnStyle = kPenStyles[index];
    // A stored width may be NaN or beyond any device: NaN draws as the thin pen, the rest is limited.
    lp.lopnWidth.x = std::isnan(m_pen.width) ? 0 : ClampDeviceCoordinate((double)m_pen.width);
    // CreatePenIndirect uses only the x member of the width, so y is set to 0.
    lp.lopnWidth.y = 0;
    lp.lopnColor = m_pen.color;
    return pen.CreatePenIndirect(&lp);
}

BOOL CMapStyle::CreateBrush(CBrush& brush) const
{
    struct BrushEntry {
        UINT style;
        UINT_PTR hatch;
    };
    // The hatch each fill list names: "Downward" runs from the top left down
    // to the right, "Upward" from the bottom left up.
    static const BrushEntry kBrushes[kMapBrushStyleCount] = {
        {BS_HOLLOW, 0},          {BS_SOLID, 0},          {BS_HATCHED, HS_FDIAGONAL},
        {BS_HATCHED, HS_CROSS},  {BS_HATCHED, HS_DIAGCROSS}, {BS_HATCHED, HS_BDIAGONAL},
        {BS_HATCHED, HS_HORIZONTAL}, {BS_HATCHED, HS_VERTICAL}, {BS_HATCHED, HS_BDIAGONAL},
    };
    // Files may hold any index; an unknown one fills as the default solid brush.
    const int index = (m_brush.style >= 0 && m_brush.style < kMapBrushStyleCount) ? m_brush.style : MAPBRUSH_SOLID;
    // The hatch value matters only for the BS_HATCHED entries. Indexes 5 and 8 both give
    // HS_BDIAGONAL.
    LOGBRUSH lb;
    lb.lbStyle = kBrushes[index].style;
    lb.lbColor = m_brush.color;
    lb.lbHatch = kBrushes[index].hatch;
    return brush.CreateBrushIndirect(&lb);
}

BOOL CMapStyle::CreateSymbolFont(CFont& font) const
{
    LOGFONTA lf;
    // The font is created from the narrow form, so a face name longer than 31 UTF-8 bytes is
    // shortened before GDI sees it.
    LogFontWToA(m_symbolFont, lf);
    return font.CreateFontIndirect(&lf);
}
