// Caches of text drawing (private to the platform): the Qt font and metrics of each font
// record, the ink of each glyph drawn, and each line of text drawn, either as its own ink or
// as the glyphs it is made of. All are emptied when face substitutions or registered fonts change.
#pragma once

#include <QFont>
#include <QHash>
#include <QFontMetrics>
#include <QRawFont>
#include <QString>

#include "platform/gdi/GdiObjects.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gdi {

// The glyph and advance of each printable Latin character of a font: a line of these characters
// needs no shaping, so its glyphs and their places follow from the characters alone.
struct LatinGlyphs {
    static constexpr char16_t kFirst = 0x20, kEnd = 0x250;
    std::vector<quint32> glyphs; // by character - kFirst; 0 where the font has none
    std::vector<double> advances;
};

struct FontEntry {
    QFont font;
    QFontMetrics metrics;
    int ascent, descent, height;
    uint64_t serial; // names this entry in line keys; never reused
    QRawFont raw;    // the font's glyphs, for lines that need no shaping
    // The advances of short texts measured in this font: shaping a text costs
    // more than drawing a short one, and a map draws the same symbol or
    // label again and again.
    mutable QHash<QString, int> advances;
    mutable std::unique_ptr<LatinGlyphs> latin; // made on first use
};

// The advance of `text` in the font of `entry`, measured once for short texts.
int cachedAdvance(const FontEntry& entry, const QString& text);

// The glyphs of `entry`'s printable Latin characters, looked up once.
const LatinGlyphs& latinGlyphs(const FontEntry& entry);

// The font of `lf` at `scale` device pixels per logical unit.
std::shared_ptr<const FontEntry> cachedFont(const LOGFONTA& lf, double scale);

// A row of ink pixels [x0, x1) on row y, relative to the point a line was drawn at.
struct InkRun {
    int y, x0, x1;
};

// The ink of one glyph kept in the glyph store: runs [first, first + count) of glyphRuns(),
// relative to the pixel its origin lies in.
struct GlyphInk {
    uint32_t first = 0, count = 0;
};

// A glyph of a line: its ink moved by (x, y) whole pixels.
struct PlacedGlyph {
    GlyphInk ink;
    int x, y;
};

// A line of text as drawn at the device origin: its width in device pixels and, when `exact`
// (drawing it elsewhere moves its pixels by whole pixels and changes nothing else), its ink:
// `runs` of its own, or the `glyphs` it is composed of.
struct LineInk {
    double width = 0;
    bool exact = false;
    std::vector<InkRun> runs;
    std::vector<PlacedGlyph> glyphs;
};

// The glyph store: the ink of a glyph of the font `fontSerial` drawn alone with its origin at a
// fraction (in 64ths of a pixel) of a pixel from the device origin. When the store is full it
// starts again empty, and so does the line cache, whose lines point into it: glyphEpoch()
// then changes, and glyph inks found before are void.
struct GlyphKey {
    uint64_t font;
    uint32_t glyph;
    int fx, fy;
    bool operator==(const GlyphKey& o) const { return font == o.font && glyph == o.glyph && fx == o.fx && fy == o.fy; }
};
const GlyphInk* findGlyph(const GlyphKey& key);
GlyphInk addGlyph(const GlyphKey& key, const std::vector<InkRun>& runs);
const InkRun* glyphRuns(); // valid until the next addGlyph
uint64_t glyphEpoch();

// The line that `key` names (everything its pixels depend on besides an integer move), or none;
// valid until the next call of the text caches.
const LineInk* findLine(const std::string& key);
const LineInk& addLine(const std::string& key, LineInk&& line);

} // namespace gdi
