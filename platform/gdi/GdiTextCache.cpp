// The text caches (GdiTextCache.h). Fonts are keyed by the font record's bytes (the face
// name up to its end) and the scale; glyphs by font, glyph and fraction; lines by a key their
// caller builds. Each cache holds a bounded number of entries and starts again empty when
// full; all start again when the font generation changes, so a new substitution is drawn at once.
#include "platform/gdi/GdiTextCache.h"

#include "platform/gdi/GdiInternal.h"

#include <cstring>
#include <string>
#include <unordered_map>

namespace gdi {

namespace {

constexpr size_t kMaxFonts = 256;
constexpr size_t kMaxLines = 4096;
constexpr size_t kMaxGlyphs = 1 << 16;
constexpr size_t kMaxGlyphRuns = 1 << 21;

struct GlyphKeyHash {
    size_t operator()(const GlyphKey& k) const
    {
        uint64_t h = k.font * 0x9E3779B97F4A7C15ull ^ k.glyph;
        h = h * 0xBF58476D1CE4E5B9ull ^ (uint64_t)(uint32_t)(k.fx * 64 + k.fy);
        return (size_t)(h ^ (h >> 31));
    }
};

struct TextCaches {
    unsigned generation = 0;
    uint64_t nextSerial = 1;
    uint64_t glyphEpoch = 0;
    std::unordered_map<std::string, std::shared_ptr<const FontEntry>> fonts;
    std::unordered_map<std::string, LineInk> lines;
    // The glyphs' runs lie in one array: a glyph costs no allocation of its own, and lines
    // name their glyphs by position in it.
    std::unordered_map<GlyphKey, GlyphInk, GlyphKeyHash> glyphs;
    std::vector<InkRun> glyphRuns;
    std::string key; // reused for look-ups

    void clearGlyphs()
    {
        glyphs.clear();
        glyphRuns.clear();
        lines.clear(); // they point into the glyph store
        ++glyphEpoch;
    }
};

TextCaches& caches()
{
    static TextCaches* c = new TextCaches;
    ensureFontsInitialised();
    if (c->generation != fontGeneration()) {
        c->fonts.clear();
        c->clearGlyphs();
        c->generation = fontGeneration();
    }
    return *c;
}

} // namespace

int cachedAdvance(const FontEntry& entry, const QString& text)
{
    // Long texts are seldom drawn twice alike; their advances would crowd the cache.
    constexpr qsizetype kLongestKept = 32;
    constexpr qsizetype kMostKept = 4096;
    if (text.size() > kLongestKept)
        return entry.metrics.horizontalAdvance(text);
    const auto found = entry.advances.constFind(text);
    if (found != entry.advances.constEnd())
        return found.value();
    if (entry.advances.size() >= kMostKept)
        entry.advances.clear();
    const int advance = entry.metrics.horizontalAdvance(text);
    entry.advances.insert(text, advance);
    return advance;
}

const LatinGlyphs& latinGlyphs(const FontEntry& entry)
{
    if (entry.latin)
        return *entry.latin;
    auto table = std::make_unique<LatinGlyphs>();
    const size_t n = LatinGlyphs::kEnd - LatinGlyphs::kFirst;
    table->glyphs.assign(n, 0);
    table->advances.assign(n, 0.0);
    if (entry.raw.isValid()) {
        QString all;
        all.reserve((qsizetype)n);
        for (char16_t c = LatinGlyphs::kFirst; c < LatinGlyphs::kEnd; ++c)
            all.append(QChar(c));
        // None of these is a surrogate: one glyph per character, whatever the ones beside it.
        const QList<quint32> indexes = entry.raw.glyphIndexesForString(all);
        const QList<QPointF> advances = entry.raw.advancesForGlyphIndexes(indexes);
        if ((size_t)indexes.size() == n && (size_t)advances.size() == n)
            for (size_t i = 0; i < n; ++i) {
                table->glyphs[i] = indexes[(qsizetype)i];
                table->advances[i] = advances[(qsizetype)i].x();
            }
    }
    entry.latin = std::move(table);
    return *entry.latin;
}

std::shared_ptr<const FontEntry> cachedFont(const LOGFONTA& lf, double scale)
{
    TextCaches& c = caches();
    LOGFONTA clean = lf;
    const size_t faceLength = strnlen(clean.lfFaceName, LF_FACESIZE);
    std::memset(clean.lfFaceName + faceLength, 0, LF_FACESIZE - faceLength);
    c.key.assign(reinterpret_cast<const char*>(&clean), sizeof clean);
    c.key.append(reinterpret_cast<const char*>(&scale), sizeof scale);
    auto it = c.fonts.find(c.key);
    if (it != c.fonts.end())
        return it->second;
    if (c.fonts.size() >= kMaxFonts)
        c.fonts.clear();
    QFont font = qtFont(lf, scale);
    QFontMetrics m(font);
    // The toolkit's metrics of type many thousand pixels high overflow (a negative
    // ascent), and glyphs drawn by them would be placed in boxes of negative size:
    // such a font is made as large as its metrics stay right.
    while ((m.ascent() < 0 || m.descent() < 0) && font.pixelSize() > 1) {
        font.setPixelSize(font.pixelSize() / 2);
        m = QFontMetrics(font);
    }
    auto entry = std::make_shared<const FontEntry>(FontEntry{
        font, m, m.ascent(), m.descent(), m.ascent() + m.descent(), c.nextSerial++, QRawFont::fromFont(font), {}, {}});
    c.fonts.emplace(c.key, entry);
    return entry;
}

const GlyphInk* findGlyph(const GlyphKey& key)
{
    TextCaches& c = caches();
    auto it = c.glyphs.find(key);
    return it != c.glyphs.end() ? &it->second : nullptr;
}

GlyphInk addGlyph(const GlyphKey& key, const std::vector<InkRun>& runs)
{
    TextCaches& c = caches();
    if (c.glyphs.size() >= kMaxGlyphs || c.glyphRuns.size() + runs.size() > kMaxGlyphRuns)
        c.clearGlyphs();
    const GlyphInk ink{(uint32_t)c.glyphRuns.size(), (uint32_t)runs.size()};
    c.glyphRuns.insert(c.glyphRuns.end(), runs.begin(), runs.end());
    c.glyphs.emplace(key, ink);
    return ink;
}

const InkRun* glyphRuns() { return caches().glyphRuns.data(); }

uint64_t glyphEpoch() { return caches().glyphEpoch; }

const LineInk* findLine(const std::string& key)
{
    TextCaches& c = caches();
    auto it = c.lines.find(key);
    return it != c.lines.end() ? &it->second : nullptr;
}

const LineInk& addLine(const std::string& key, LineInk&& line)
{
    TextCaches& c = caches();
    if (c.lines.size() >= kMaxLines)
        c.lines.clear();
    line.runs.shrink_to_fit();
    line.glyphs.shrink_to_fit();
    return c.lines.insert_or_assign(key, std::move(line)).first->second;
}

} // namespace gdi
