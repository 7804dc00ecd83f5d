// The records of enhanced metafiles. Every record starts with its type and
// its size (both 32-bit); offsets to bitmaps and strings count from the
// record's start and are checked against the record before use.
#include "raster/codecs/RasterMetafilePlayer.h"

#include "platform/base/DeviceCoordinates.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace rastermeta {

namespace {

COLORREF Colour(uint32_t c)
{
    // A colour with bit 24 set (a palette-index reference) becomes black; any other colour keeps
    // its low 24 bits.
    return (c & 0x01000000u) ? 0 : (c & 0x00FFFFFFu);
}

// `count` points at `offset`, each two 32-bit (or 16-bit) signed values.
bool Points(const RecordReader& r, size_t offset, uint64_t count, bool wide, std::vector<double>& xy)
{
    const size_t step = wide ? 8 : 4;
    // Capping count at the record size first keeps count * step from overflowing; a point needs at
    // least 4 bytes anyway. Three wide points at 28 need bytes 28..51.
    if (count > r.Size() || !r.Has(offset, count * step))
        return false;
    xy.resize((size_t)count * 2);
    for (size_t i = 0; i < count; ++i) {
        const size_t at = offset + step * i;
        xy[2 * i] = wide ? r.S32(at) : r.S16(at);
        xy[2 * i + 1] = wide ? r.S32(at + 4) : r.S16(at + 2);
    }
    return true;
}

// Counts of a poly-poly record; their sum must be the number of points.
bool Counts(const RecordReader& r, size_t offset, uint64_t polys, uint64_t points, std::vector<INT>& counts)
{
    // Same cap as in Points before polys * 4. The total is kept in 64 bits, so the sum of 32-bit
    // counts cannot wrap.
    if (polys > r.Size() || !r.Has(offset, polys * 4))
        return false;
    uint64_t total = 0;
    counts.resize((size_t)polys);
    for (size_t i = 0; i < polys; ++i) {
        const uint32_t c = r.U32(offset + 4 * i);
        if (c > points)
            return false;
        counts[i] = (INT)c;
        total += c;
    }
    // Counts summing to more or fewer than the point count both fail.
    return total == points;
}

bool ReadXform(const RecordReader& r, size_t at, Affine& out)
{
    // Read in order m11, m12, m21, m22, dx, dy. Non-finite values or values above 1e12 reject the
    // transform.
    const float f[6] = {r.F32(at), r.F32(at + 4), r.F32(at + 8), r.F32(at + 12), r.F32(at + 16), r.F32(at + 20)};
    for (float v : f)
        if (!std::isfinite(v) || std::fabs(v) > 1e12f)
            return false;
    out = Affine{f[0], f[1], f[2], f[3], f[4], f[5]};
    // A singular transform is refused, as the graphics interface does.
    return out.m11 * out.m22 - out.m12 * out.m21 != 0;
}

// A bitmap whose header and bits lie at offsets of the record.
std::shared_ptr<Dib> RecordDib(const RecordReader& r, uint32_t offBmi, uint32_t cbBmi, uint32_t offBits,
                               uint32_t cbBits, uint32_t usage)
{
    // A zero header size is refused, and both areas must lie inside the record; ParseDib judges
    // the contents.
    if (!cbBmi || !r.Has(offBmi, cbBmi) || !r.Has(offBits, cbBits))
        return nullptr;
    return ParseDib(r.At(offBmi), cbBmi, r.At(offBits), cbBits, usage);
}

} // namespace

bool CRasterMetafilePlayer::EmfRecord(uint32_t type, const RecordReader& r)
{
    State& s = m_state;
    // Sizes count from the record's start, including its 8 bytes of type and size.
    auto need = [&](size_t bytes) { return r.Has(0, bytes); };
    switch (type) {
    case 1: // HEADER
        return true;
    // ---- figures from point lists
    case 2: case 3: case 4: case 5: case 6: case 85: case 86: case 87: case 88: case 89: {
        // Type, size, a 16-byte bounds rectangle, then the point count at 24 and the points at 28;
        // the bounds are not used.
        if (!need(28))
            return false;
        const bool wide = type < 85;
        // The 16-bit types 85..89 minus 83 give 2..6, the matching 32-bit types: 87 maps to 4, a
        // polyline.
        const uint32_t kind = wide ? type : type - 83;
        std::vector<double> xy;
        if (!Points(r, 28, r.U32(24), wide, xy))
            return false;
        switch (kind) {
        case 2: PolyBezier(xy, false); break;
        case 3: Polyline(xy, true); break;
        case 4: Polyline(xy, false); break;
        case 5: PolyBezier(xy, true); break;
        case 6: PolylineTo(xy); break;
        }
        return true;
    }
    case 7: case 8: case 90: case 91: { // POLYPOLYLINE, POLYPOLYGON (and 16-bit)
        if (!need(32))
            return false;
        const bool wide = type < 90;
        // The poly count is at 24 and the point count at 28. The counts start at 32, and the
        // points follow them at 32 + 4 × polys.
        const uint64_t polys = r.U32(24), points = r.U32(28);
        std::vector<INT> counts;
        std::vector<double> xy;
        if (!Counts(r, 32, polys, points, counts) || !Points(r, 32 + 4 * (size_t)polys, points, wide, xy))
            return false;
        if (type == 7 || type == 90)
            PolyPolyline(xy, counts);
        else
            PolyPolygon(xy, counts);
        return true;
    }
    // ---- mapping
    case 9: case 11: { // SETWINDOWEXTEX, SETVIEWPORTEXTEX
        if (!need(16))
            return false;
        const double cx = r.S32(8), cy = r.S32(12);
        // Zero extents, or any extents outside the isotropic and anisotropic modes, are ignored,
        // but the record still succeeds.
        if (cx == 0 || cy == 0 || (s.mapMode != MM_ISOTROPIC && s.mapMode != MM_ANISOTROPIC))
            return true;
        if (type == 9)
            s.winExtX = cx, s.winExtY = cy;
        else
            s.vpExtX = cx, s.vpExtY = cy;
        return true;
    }
    case 10: case 12: // SETWINDOWORGEX, SETVIEWPORTORGEX
        if (!need(16))
            return false;
        // Origins are stored in every mapping mode.
        if (type == 10)
            s.winOrgX = r.S32(8), s.winOrgY = r.S32(12);
        else
            s.vpOrgX = r.S32(8), s.vpOrgY = r.S32(12);
        return true;
    case 31: case 32: { // SCALEVIEWPORTEXTEX, SCALEWINDOWEXTEX
        if (!need(24))
            return false;
        const double xn = r.S32(8), xd = r.S32(12), yn = r.S32(16), yd = r.S32(20);
        if (!xn || !xd || !yn || !yd || (s.mapMode != MM_ISOTROPIC && s.mapMode != MM_ANISOTROPIC))
            return true;
        // Type 31 scales the viewport extents and 32 the window extents: 1000 with xn 1 and xd 2
        // gives 500.
        double& ex = type == 31 ? s.vpExtX : s.winExtX;
        double& ey = type == 31 ? s.vpExtY : s.winExtY;
        const double x = ex * xn / xd, y = ey * yn / yd;
        // Repeated scaling must not run the extents to zero or infinity.
        if (x != 0 && y != 0 && std::fabs(x) < 1e12 && std::fabs(y) < 1e12 && std::fabs(x) > 1e-12
            && std::fabs(y) > 1e-12)
            ex = x, ey = y;
        return true;
    }
    case 17: // SETMAPMODE
        if (!need(12))
            return false;
        SetMapModeRecord((int)r.U32(8));
        return true;
    case 35: { // SETWORLDTRANSFORM
        Affine x;
        // 8 bytes of header plus the 24-byte transform.
        if (!need(32) || !ReadXform(r, 8, x))
            return false;
        s.world = x;
        return true;
    }
    case 36: { // MODIFYWORLDTRANSFORM
        if (!need(36))
            return false;
        // The mode follows the 24-byte transform. Mode 1 resets to identity without reading the
        // transform, modes 2 and 3 compose in opposite orders, and 4 replaces; other modes fail
        // the record.
        const uint32_t mode = r.U32(32);
        if (mode == 1) {
            s.world = Affine{};
            return true;
        }
        Affine x;
        if (!ReadXform(r, 8, x))
            return false;
        if (mode == 2)
            s.world = Compose(x, s.world);
        else if (mode == 3)
            s.world = Compose(s.world, x);
        else if (mode == 4)
            s.world = x;
        else
            return false;
        return true;
    }
    // ---- attributes
    case 18: case 19: case 20: case 21: case 22: case 24: case 25: case 57: {
        if (!need(12))
            return false;
        const uint32_t v = r.U32(8);
        switch (type) {
        // Values outside each attribute's valid set leave the state unchanged, while text
        // alignment and colours are taken as given.
        case 18: if (v == TRANSPARENT || v == OPAQUE) s.bkMode = (int)v; break;
        case 19: if (v == ALTERNATE || v == WINDING) s.polyFillMode = (int)v; break;
        case 20: if (v >= R2_BLACK && v <= R2_WHITE) s.rop2 = (int)v; break;
        case 21: if (v >= BLACKONWHITE && v <= HALFTONE) s.stretchMode = (int)v; break;
        case 22: s.textAlign = v; break;
        case 24: s.textColor = Colour(v); break;
        case 25: s.bkColor = Colour(v); break;
        case 57: if (v == AD_COUNTERCLOCKWISE || v == AD_CLOCKWISE) s.arcDirection = (int)v; break;
        }
        return true;
    }
    // Accepted without any effect on drawing.
    case 13: case 16: case 23: case 58: case 70: // brush origin, mapper flags, colour adjustment, miter, comment
        return true;
    // ---- states and clipping
    case 33: // SAVEDC
        SaveState();
        return true;
    case 34: // RESTOREDC
        if (!need(12))
            return false;
        RestoreState(r.S32(8));
        return true;
    case 29: case 30: { // EXCLUDECLIPRECT, INTERSECTCLIPRECT
        if (!need(24))
            return false;
        const double l = r.S32(8), t = r.S32(12), rt = r.S32(16), b = r.S32(20);
        if (type == 30)
            IntersectClip(l, t, rt, b);
        else
            ExcludeClip(l, t, rt, b);
        return true;
    }
    case 26: // OFFSETCLIPRGN
        if (!need(16))
            return false;
        OffsetClip(r.S32(8), r.S32(12));
        return true;
    case 75: { // EXTSELECTCLIPRGN: size, mode, region data in reference device units
        if (!need(16))
            return false;
        // The region data starts at 16: its header size at 16 and its rectangle count at 24, then
        // rectangles of 16 bytes each after the header.
        const uint32_t bytes = r.U32(8), mode = r.U32(12);
        if (mode < RGN_AND || mode > RGN_COPY)
            return false;
        if (bytes == 0) {
            if (mode != RGN_COPY)
                return false;
            s.clip.reset();
            ApplyClip();
            return true;
        }
        if (!r.Has(16, bytes) || bytes < 32)
            return false;
        const uint32_t headerSize = r.U32(16), count = r.U32(24);
        // Summed in 64 bits so it cannot wrap: a 32-byte header with 2 rectangles needs 64 bytes.
        if (headerSize < 32 || (uint64_t)headerSize + 16ull * count > bytes)
            return false;
        std::vector<RECT> rects;
        for (uint32_t i = 0; i < count; ++i) {
            const size_t at = 16 + (size_t)headerSize + 16 * (size_t)i;
            double l, t, rt, b;
            // Region rectangles are in reference-device units, mapped through m_base. min and max
            // put the edges in order when the mapping flips an axis.
            m_base.Apply(r.S32(at), r.S32(at + 4), l, t);
            m_base.Apply(r.S32(at + 8), r.S32(at + 12), rt, b);
            rects.push_back(RECT{RoundDeviceCoordinate(std::min(l, rt)), RoundDeviceCoordinate(std::min(t, b)),
                                 RoundDeviceCoordinate(std::max(l, rt)), RoundDeviceCoordinate(std::max(t, b))});
        }
        SetClipRects(rects, (int)mode);
        return true;
    }
    // ---- objects
    case 37: { // SELECTOBJECT
        if (!need(12))
            return false;
        const uint32_t index = r.U32(8);
        // The high bit selects a stock object, numbered by the low 31 bits; otherwise the value is
        // a slot in the object table.
        if (index & 0x80000000u)
            SelectStock(index & 0x7FFFFFFFu);
        else
            SelectObjectAt(index);
        return true;
    }
    case 40: // DELETEOBJECT
        if (!need(12))
            return false;
        DeleteObjectAt(r.U32(8));
        return true;
    case 38: { // CREATEPEN
        if (!need(28))
            return false;
        MetaObject o;
        o.kind = MetaObject::Pen;
        // Style at 12, width as the absolute x of the width point at 16, and colour at 24.
        o.pen = PenDef{r.U32(12), (double)std::llabs((long long)r.S32(16)), Colour(r.U32(24))};
        PutObject(r.U32(8), o);
        return true;
    }
    case 95: { // EXTCREATEPEN
        if (!need(48))
            return false;
        MetaObject o;
        o.kind = MetaObject::Pen;
        const uint32_t style = r.U32(28);
        const bool geometric = (style & PS_TYPE_MASK) == PS_GEOMETRIC;
        // Only geometric pens keep their width, and cosmetic ones get 0. A null brush style at 36
        // swaps the pen's line style for PS_NULL and keeps its other style bits.
        o.pen = PenDef{style, geometric ? (double)r.U32(32) : 0.0, Colour(r.U32(40))};
        if (r.U32(36) == BS_NULL)
            o.pen.style = (style & ~PS_STYLE_MASK) | PS_NULL;
        PutObject(r.U32(8), o);
        return true;
    }
    case 39: { // CREATEBRUSHINDIRECT
        if (!need(24))
            return false;
        MetaObject o;
        o.kind = MetaObject::Brush;
        const uint32_t style = r.U32(12);
        // Any style other than null or hatched becomes solid; the hatch code at 20 is kept as
        // given.
        o.brush = BrushDef{style == BS_NULL || style == BS_HATCHED ? style : (UINT)BS_SOLID, Colour(r.U32(16)),
                           r.U32(20), nullptr};
        PutObject(r.U32(8), o);
        return true;
    }
    case 93: case 94: { // CREATEMONOBRUSH, CREATEDIBPATTERNBRUSHPT
        if (!need(32))
            return false;
        MetaObject o;
        o.kind = MetaObject::Brush;
        o.brush = BrushDef{BS_NULL, 0, 0, nullptr};
        // Usage at 12, header offset and size at 16/20, bits at 24/28. Without a usable bitmap the
        // slot still gets a null brush, but the record reports failure.
        o.brush.pattern = RecordDib(r, r.U32(16), r.U32(20), r.U32(24), r.U32(28), r.U32(12));
        if (o.brush.pattern)
            o.brush.style = BS_DIBPATTERN;
        PutObject(r.U32(8), o);
        return o.brush.pattern != nullptr;
    }
    case 82: { // EXTCREATEFONTINDIRECTW
        // The font's fixed fields take 28 bytes, followed by a 32-character UTF-16 face name: 92
        // bytes after the 12-byte record start.
        if (!need(12 + 92))
            return false;
        MetaObject o;
        o.kind = MetaObject::Font;
        LOGFONTA& f = o.font.font;
        f.lfHeight = r.S32(12);
        f.lfWidth = r.S32(16);
        f.lfEscapement = r.S32(20);
        f.lfOrientation = r.S32(24);
        f.lfWeight = r.S32(28);
        f.lfItalic = r.At(32)[0];
        f.lfUnderline = r.At(33)[0];
        f.lfStrikeOut = r.At(34)[0];
        f.lfCharSet = r.At(35)[0];
        f.lfOutPrecision = r.At(36)[0];
        f.lfClipPrecision = r.At(37)[0];
        f.lfQuality = r.At(38)[0];
        f.lfPitchAndFamily = r.At(39)[0];
        // At most LF_FACESIZE - 1 bytes of the UTF-8 face name are copied.
        const std::string face = Utf16ToUtf8(r.At(40), 32);
        std::strncpy(f.lfFaceName, face.c_str(), LF_FACESIZE - 1);
        PutObject(r.U32(8), o);
        return true;
    }
    case 49: { // CREATEPALETTE holds a slot
        if (!need(12))
            return false;
        // The slot is filled so that a later select or delete by this index finds an object.
        MetaObject o;
        o.kind = MetaObject::Other;
        PutObject(r.U32(8), o);
        return true;
    }
    case 48: case 50: case 51: case 52: // palettes
        return true;
    // ---- lines and shapes
    case 27: case 54: // MOVETOEX, LINETO
        if (!need(16))
            return false;
        if (type == 27)
            MoveTo(r.S32(8), r.S32(12));
        else
            LineTo(r.S32(8), r.S32(12));
        return true;
    case 42: case 43: { // ELLIPSE, RECTANGLE
        if (!need(24))
            return false;
        const double l = r.S32(8), t = r.S32(12), rt = r.S32(16), b = r.S32(20);
        if (type == 42)
            Ellipse(l, t, rt, b);
        else
            Rectangle(l, t, rt, b);
        return true;
    }
    case 44: // ROUNDRECT
        if (!need(32))
            return false;
        RoundRect(r.S32(8), r.S32(12), r.S32(16), r.S32(20), r.S32(24), r.S32(28));
        return true;
    case 45: case 46: case 47: { // ARC, CHORD, PIE
        if (!need(40))
            return false;
        const ArcKind kind = type == 45 ? ArcOnly : type == 46 ? ChordShape : PieShape;
        ArcShape(kind, r.S32(8), r.S32(12), r.S32(16), r.S32(20), r.S32(24), r.S32(28), r.S32(32), r.S32(36));
        return true;
    }
    case 15: // SETPIXELV
        if (!need(20))
            return false;
        SetPixel(r.S32(8), r.S32(12), Colour(r.U32(16)));
        return true;
    // ---- paths
    case 59: m_dc.BeginPath(); return true;
    case 60: m_dc.EndPath(); return true;
    case 61: m_dc.CloseFigure(); return true;
    case 68: m_dc.AbortPath(); return true;
    case 62: StrokeFillPath(1); return true;
    case 63: StrokeFillPath(2); return true;
    case 64: StrokeFillPath(0); return true;
    // ---- text
    case 83: case 84: { // EXTTEXTOUTA, EXTTEXTOUTW
        if (!need(76))
            return false;
        // The reference point is at 36, the character count at 44, the string offset (from the
        // record's start) at 48, the options at 52 and the rectangle at 56..68. Wide text takes 2
        // bytes per character.
        const double x = r.S32(36), y = r.S32(40);
        const uint64_t chars = r.U32(44);
        const uint32_t offString = r.U32(48), options = r.U32(52);
        const double rect[4] = {(double)r.S32(56), (double)r.S32(60), (double)r.S32(64), (double)r.S32(68)};
        const uint64_t bytes = type == 84 ? chars * 2 : chars;
        if (!r.Has(offString, bytes))
            return false;
        const std::string text = type == 84 ? Utf16ToUtf8(r.At(offString), (size_t)chars)
                                            : AnsiToUtf8(r.At(offString), (size_t)chars);
        // The rectangle is passed only with an opaque or clipped option and a positive width and
        // height.
        const bool hasRect = (options & (ETO_OPAQUE | ETO_CLIPPED)) && rect[2] > rect[0] && rect[3] > rect[1];
        TextOut(x, y, options, hasRect ? rect : nullptr, text);
        return true;
    }
    // ---- bitmaps
    case 76: case 77: { // BITBLT, STRETCHBLT
        // 100 bytes reach the source bitmap fields; the stretch record adds the source width and
        // height at 100 and 104.
        if (!need(100) || (type == 77 && !need(108)))
            return false;
        const double x = r.S32(24), y = r.S32(28), w = r.S32(32), h = r.S32(36);
        const DWORD rop = r.U32(40);
        // A zero header size means there is no source bitmap, so the destination gets only the
        // brush and raster operation.
        if (r.U32(88) == 0) { // no source: the brush alone
            PatBlt(x, y, w, h, rop);
            return true;
        }
        auto dib = RecordDib(r, r.U32(84), r.U32(88), r.U32(92), r.U32(96), r.U32(80));
        if (!dib)
            return false;
        // A plain blit uses the destination size as the source size.
        const int ws = type == 77 ? r.S32(100) : (int)w, hs = type == 77 ? r.S32(104) : (int)h;
        DrawDib(*dib, x, y, w, h, r.S32(44), r.S32(48), ws, hs, rop);
        return true;
    }
    case 80: { // SETDIBITSTODEVICE
        if (!need(76))
            return false;
        auto dib = RecordDib(r, r.U32(48), r.U32(52), r.U32(56), r.U32(60), r.U32(64));
        // A record whose start scan (at 68) is not 0 fails.
        if (!dib || r.U32(68) != 0)
            return false;
        const int w = r.S32(40), h = r.S32(44);
        // Drawn at one-to-one size with a plain copy.
        DrawDib(*dib, r.S32(24), r.S32(28), w, h, r.S32(32), r.S32(36), w, h, SRCCOPY);
        return true;
    }
    case 81: { // STRETCHDIBITS
        if (!need(80))
            return false;
        auto dib = RecordDib(r, r.U32(48), r.U32(52), r.U32(56), r.U32(60), r.U32(64));
        if (!dib)
            return false;
        // The destination size is at 72/76, the source rectangle at 32..44 and the raster
        // operation at 68.
        DrawDib(*dib, r.S32(24), r.S32(28), r.S32(72), r.S32(76), r.S32(32), r.S32(36), r.S32(40), r.S32(44),
                r.U32(68));
        return true;
    }
    default:
        // Unknown record types are not played and report false.
        return false;
    }
}

} // namespace rastermeta
