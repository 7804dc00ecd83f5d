// The records of 16-bit metafiles. Parameters are 16-bit words stored in the
// reverse order of the call's arguments (y before x, bottom before top).
// The viewport records are not played: the placement box and the bitmap
// decide the viewport, as when such a picture is played into a rectangle.
#include "raster/codecs/RasterMetafilePlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace rastermeta {

namespace {

COLORREF Colour(uint32_t c)
{
    // A palette index has no palette to look into here: black.
    return (c & 0x01000000u) ? 0 : (c & 0x00FFFFFFu);
}

// `count` points of two signed words each from `offset` on; none when the record is short.
bool Points16(const RecordReader& r, size_t offset, uint64_t count, std::vector<double>& xy)
{
    if (!r.Has(offset, count * 4))
        return false;
    xy.resize((size_t)count * 2);
    for (size_t i = 0; i < count; ++i) {
        xy[2 * i] = r.S16(offset + 4 * i);
        xy[2 * i + 1] = r.S16(offset + 4 * i + 2);
    }
    return true;
}

} // namespace

bool CRasterMetafilePlayer::WmfRecord(uint16_t function, const RecordReader& r)
{
    State& s = m_state;
    auto need = [&](size_t bytes) { return r.Has(0, bytes); };
    switch (function) {
    // ---- state
    case 0x001E: // SAVEDC
        SaveState();
        return true;
    case 0x0127: // RESTOREDC
        if (!need(2))
            return false;
        RestoreState(r.S16(0));
        return true;
    case 0x0201: // SETBKCOLOR
        if (!need(4))
            return false;
        s.bkColor = Colour(r.U32(0));
        return true;
    case 0x0209: // SETTEXTCOLOR
        if (!need(4))
            return false;
        s.textColor = Colour(r.U32(0));
        return true;
    case 0x0102: // SETBKMODE
        if (!need(2))
            return false;
        if (r.U16(0) == TRANSPARENT || r.U16(0) == OPAQUE)
            s.bkMode = r.U16(0);
        return true;
    case 0x0103: // SETMAPMODE: only the scalable modes keep the picture's frame
        if (!need(2))
            return false;
        if (r.U16(0) == MM_ISOTROPIC || r.U16(0) == MM_ANISOTROPIC)
            s.mapMode = r.U16(0);
        return true;
    case 0x0104: // SETROP2
        if (!need(2))
            return false;
        if (r.U16(0) >= R2_BLACK && r.U16(0) <= R2_WHITE)
            s.rop2 = r.U16(0);
        return true;
    case 0x0106: // SETPOLYFILLMODE
        if (!need(2))
            return false;
        if (r.U16(0) == ALTERNATE || r.U16(0) == WINDING)
            s.polyFillMode = r.U16(0);
        return true;
    case 0x0107: // SETSTRETCHBLTMODE
        if (!need(2))
            return false;
        if (r.U16(0) >= BLACKONWHITE && r.U16(0) <= HALFTONE)
            s.stretchMode = r.U16(0);
        return true;
    case 0x012E: // SETTEXTALIGN
        if (!need(2))
            return false;
        s.textAlign = r.U16(0);
        return true;
    case 0x020B: // SETWINDOWORG
        if (!need(4))
            return false;
        s.winOrgY = r.S16(0), s.winOrgX = r.S16(2);
        return true;
    case 0x020C: // SETWINDOWEXT: zero extents are refused
        if (!need(4))
            return false;
        if (r.S16(0) && r.S16(2))
            s.winExtY = r.S16(0), s.winExtX = r.S16(2);
        return true;
    case 0x020F: // OFFSETWINDOWORG
        if (!need(4))
            return false;
        s.winOrgY += r.S16(0), s.winOrgX += r.S16(2);
        return true;
    case 0x0410: { // SCALEWINDOWEXT: yDenom, yNum, xDenom, xNum
        if (!need(8))
            return false;
        const double yd = r.S16(0), yn = r.S16(2), xd = r.S16(4), xn = r.S16(6);
        const double x = xd ? s.winExtX * xn / xd : 0, y = yd ? s.winExtY * yn / yd : 0;
        // Repeated scaling must not run the extents to zero or infinity.
        if (std::fabs(x) > 1e-12 && std::fabs(y) > 1e-12 && std::fabs(x) < 1e12 && std::fabs(y) < 1e12)
            s.winExtX = x, s.winExtY = y;
        return true;
    }
    case 0x020D: case 0x020E: case 0x0211: case 0x0412: // viewport origin and extent
        return true;
    case 0x0105: case 0x0108: case 0x020A: case 0x0231: case 0x0626: // rel/abs, char extra, justification, mapper, escape
        return true;
    // ---- clipping
    case 0x0415: case 0x0416: { // EXCLUDECLIPRECT, INTERSECTCLIPRECT: bottom, right, top, left
        if (!need(8))
            return false;
        const double b = r.S16(0), rt = r.S16(2), t = r.S16(4), l = r.S16(6);
        if (function == 0x0416)
            IntersectClip(l, t, rt, b);
        else
            ExcludeClip(l, t, rt, b);
        return true;
    }
    case 0x0220: // OFFSETCLIPRGN
        if (!need(4))
            return false;
        OffsetClip(r.S16(2), r.S16(0));
        return true;
    // ---- objects
    case 0x02FA: { // CREATEPENINDIRECT: style, width (x, y), colour
        if (!need(10))
            return false;
        MetaObject o;
        o.kind = MetaObject::Pen;
        o.pen = PenDef{r.U16(0), (double)std::abs((int)r.S16(2)), Colour(r.U32(6))};
        AddObject(o);
        return true;
    }
    case 0x02FC: { // CREATEBRUSHINDIRECT: style, colour, hatch
        if (!need(8))
            return false;
        MetaObject o;
        o.kind = MetaObject::Brush;
        const UINT style = r.U16(0);
        o.brush = BrushDef{style == BS_NULL || style == BS_HATCHED ? style : (UINT)BS_SOLID, Colour(r.U32(2)),
                           r.U16(6), nullptr};
        AddObject(o);
        return true;
    }
    case 0x0142: { // DIBCREATEPATTERNBRUSH: style, usage, packed bitmap
        MetaObject o;
        o.kind = MetaObject::Brush;
        o.brush = BrushDef{BS_NULL, 0, 0, nullptr};
        if (need(4) && r.U16(0) != 3 /* a device-dependent bitmap */) {
            o.brush.pattern = ParseDib(r.At(4), r.Size() - 4, nullptr, 0, r.U16(2));
            if (o.brush.pattern)
                o.brush.style = BS_DIBPATTERN;
        }
        AddObject(o);
        return o.brush.pattern != nullptr;
    }
    case 0x02FB: { // CREATEFONTINDIRECT
        MetaObject o;
        o.kind = MetaObject::Font;
        if (need(18)) {
            LOGFONTA& f = o.font.font;
            f.lfHeight = r.S16(0);
            f.lfWidth = r.S16(2);
            f.lfEscapement = r.S16(4);
            f.lfOrientation = r.S16(6);
            f.lfWeight = r.S16(8);
            f.lfItalic = r.At(10)[0];
            f.lfUnderline = r.At(11)[0];
            f.lfStrikeOut = r.At(12)[0];
            f.lfCharSet = r.At(13)[0];
            f.lfOutPrecision = r.At(14)[0];
            f.lfClipPrecision = r.At(15)[0];
            f.lfQuality = r.At(16)[0];
            f.lfPitchAndFamily = r.At(17)[0];
            const std::string face = AnsiToUtf8(r.At(18), std::min<size_t>(r.Size() - 18, 32));
            std::strncpy(f.lfFaceName, face.c_str(), LF_FACESIZE - 1);
        }
        AddObject(o);
        return true;
    }
    case 0x00F7: case 0x01F9: case 0x06FF: { // CREATEPALETTE, CREATEPATTERNBRUSH, CREATEREGION hold a slot
        MetaObject o;
        o.kind = MetaObject::Other;
        AddObject(o);
        return false;
    }
    case 0x012D: // SELECTOBJECT
        if (!need(2))
            return false;
        SelectObjectAt(r.U16(0));
        return true;
    case 0x01F0: // DELETEOBJECT
        if (!need(2))
            return false;
        DeleteObjectAt(r.U16(0));
        return true;
    case 0x0234: case 0x0035: case 0x0037: case 0x0139: case 0x0436: // palettes
        return true;
    // ---- lines and figures
    case 0x0214: // MOVETO
        if (!need(4))
            return false;
        MoveTo(r.S16(2), r.S16(0));
        return true;
    case 0x0213: // LINETO
        if (!need(4))
            return false;
        LineTo(r.S16(2), r.S16(0));
        return true;
    case 0x0325: case 0x0324: { // POLYLINE, POLYGON: count, points
        if (!need(2))
            return false;
        std::vector<double> xy;
        if (!Points16(r, 2, (uint16_t)r.S16(0), xy))
            return false;
        Polyline(xy, function == 0x0324);
        return true;
    }
    case 0x0538: { // POLYPOLYGON: count of polygons, their counts, all points
        if (!need(2))
            return false;
        const uint64_t polygons = r.U16(0);
        if (!r.Has(2, polygons * 2))
            return false;
        std::vector<INT> counts;
        uint64_t total = 0;
        for (size_t i = 0; i < polygons; ++i) {
            counts.push_back(r.U16(2 + 2 * i));
            total += (uint64_t)counts.back();
        }
        std::vector<double> xy;
        if (!Points16(r, 2 + 2 * (size_t)polygons, total, xy))
            return false;
        PolyPolygon(xy, counts);
        return true;
    }
    case 0x041B: case 0x0418: { // RECTANGLE, ELLIPSE: bottom, right, top, left
        if (!need(8))
            return false;
        const double b = r.S16(0), rt = r.S16(2), t = r.S16(4), l = r.S16(6);
        if (function == 0x041B)
            Rectangle(l, t, rt, b);
        else
            Ellipse(l, t, rt, b);
        return true;
    }
    case 0x061C: // ROUNDRECT: height, width, bottom, right, top, left
        if (!need(12))
            return false;
        RoundRect(r.S16(10), r.S16(8), r.S16(6), r.S16(4), r.S16(2), r.S16(0));
        return true;
    case 0x0817: case 0x0830: case 0x081A: { // ARC, CHORD, PIE: yEnd, xEnd, yStart, xStart, bottom, right, top, left
        if (!need(16))
            return false;
        const ArcKind kind = function == 0x0817 ? ArcOnly : function == 0x0830 ? ChordShape : PieShape;
        ArcShape(kind, r.S16(14), r.S16(12), r.S16(10), r.S16(8), r.S16(6), r.S16(4), r.S16(2), r.S16(0));
        return true;
    }
    case 0x041F: // SETPIXEL: colour, y, x
        if (!need(8))
            return false;
        SetPixel(r.S16(6), r.S16(4), Colour(r.U32(0)));
        return true;
    case 0x061D: // PATBLT: rop, height, width, y, x
        if (!need(12))
            return false;
        PatBlt(r.S16(10), r.S16(8), r.S16(6), r.S16(4), r.U32(0));
        return true;
    // ---- text
    case 0x0521: { // TEXTOUT: count, string (padded to words), y, x
        if (!need(2))
            return false;
        const uint64_t count = (uint16_t)r.S16(0);
        const uint64_t padded = (count + 1) & ~1ull;
        if (!r.Has(2, padded + 4))
            return false;
        const std::string text = AnsiToUtf8(r.At(2), (size_t)count);
        TextOut(r.S16(2 + (size_t)padded + 2), r.S16(2 + (size_t)padded), 0, nullptr, text);
        return true;
    }
    case 0x0A32: { // EXTTEXTOUT: y, x, count, options, [rect], string, [dx]
        if (!need(8))
            return false;
        const double y = r.S16(0), x = r.S16(2);
        const uint64_t count = r.U16(4);
        const UINT options = r.U16(6);
        size_t at = 8;
        double rect[4];
        const bool hasRect = options & (ETO_OPAQUE | ETO_CLIPPED);
        if (hasRect) {
            if (!need(16))
                return false;
            rect[0] = r.S16(8), rect[1] = r.S16(10), rect[2] = r.S16(12), rect[3] = r.S16(14);
            at = 16;
        }
        if (!r.Has(at, count))
            return false;
        TextOut(x, y, options, hasRect ? rect : nullptr, AnsiToUtf8(r.At(at), (size_t)count));
        return true;
    }
    // ---- bitmaps
    case 0x0F43: { // STRETCHDIB: rop, usage, srcH, srcW, ySrc, xSrc, destH, destW, yDest, xDest, DIB
        if (!need(22))
            return false;
        auto dib = ParseDib(r.At(22), r.Size() - 22, nullptr, 0, r.U16(4));
        if (!dib)
            return false;
        DrawDib(*dib, r.S16(20), r.S16(18), r.S16(16), r.S16(14), r.S16(12), r.S16(10), r.S16(8), r.S16(6),
                r.U32(0));
        return true;
    }
    case 0x0B41: { // DIBSTRETCHBLT: rop, srcH, srcW, ySrc, xSrc, [reserved,] destH, destW, yDest, xDest, [DIB]
        if (r.Size() == 22) { // no bitmap: a pattern fill
            PatBlt(r.S16(20), r.S16(18), r.S16(16), r.S16(14), r.U32(0));
            return true;
        }
        if (!need(20))
            return false;
        auto dib = ParseDib(r.At(20), r.Size() - 20, nullptr, 0, DIB_RGB_COLORS);
        if (!dib)
            return false;
        DrawDib(*dib, r.S16(18), r.S16(16), r.S16(14), r.S16(12), r.S16(10), r.S16(8), r.S16(6), r.S16(4),
                r.U32(0));
        return true;
    }
    case 0x0940: { // DIBBITBLT: rop, ySrc, xSrc, [reserved,] height, width, yDest, xDest, [DIB]
        if (r.Size() == 18) {
            PatBlt(r.S16(16), r.S16(14), r.S16(12), r.S16(10), r.U32(0));
            return true;
        }
        if (!need(16))
            return false;
        auto dib = ParseDib(r.At(16), r.Size() - 16, nullptr, 0, DIB_RGB_COLORS);
        if (!dib)
            return false;
        const int w = r.S16(10), h = r.S16(8);
        DrawDib(*dib, r.S16(14), r.S16(12), w, h, r.S16(6), r.S16(4), w, h, r.U32(0));
        return true;
    }
    case 0x0D33: { // SETDIBTODEV: usage, scans, start, yDib, xDib, height, width, yDest, xDest, DIB
        if (!need(18))
            return false;
        auto dib = ParseDib(r.At(18), r.Size() - 18, nullptr, 0, r.U16(0));
        if (!dib || r.U16(4) != 0)
            return false;
        const int w = r.S16(12), h = r.S16(10);
        DrawDib(*dib, r.S16(16), r.S16(14), w, h, r.S16(8), r.S16(6), w, h, SRCCOPY);
        return true;
    }
    default:
        return false;
    }
}

} // namespace rastermeta
