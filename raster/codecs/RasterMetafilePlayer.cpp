// The metafile player's state machine and drawing: mapping, saved states,
// clipping, the object table and what is realised in the DC before a figure.
#include "raster/codecs/RasterMetafilePlayer.h"

#include "platform/base/DeviceCoordinates.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace rastermeta {

// Reads a little-endian 16-bit value, so bytes 0x34 0x12 give 0x1234. A read that would run past
// the data yields 0 rather than failing, so a truncated record reads as zeros.
uint16_t RecordReader::U16(size_t offset) const
{
    if (!Has(offset, 2))
        return 0;
    return (uint16_t)(m_data[offset] | (m_data[offset + 1] << 8));
}

// Assembles four little-endian bytes in 32-bit arithmetic, so the top byte shifts without sign
// trouble. Like U16, it returns 0 when any of the four bytes lies outside the data.
uint32_t RecordReader::U32(size_t offset) const
{
    if (!Has(offset, 4))
        return 0;
    return (uint32_t)m_data[offset] | ((uint32_t)m_data[offset + 1] << 8) | ((uint32_t)m_data[offset + 2] << 16)
           | ((uint32_t)m_data[offset + 3] << 24);
}

float RecordReader::F32(size_t offset) const
{
    const uint32_t bits = U32(offset);
    float f;
    // Reinterprets the bits through memcpy instead of a pointer cast, which keeps the read
    // well-defined. An out-of-range offset gives 0 bits and therefore 0.0f.
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

bool ReadEmfHeader(const BYTE* data, size_t size, EmfHeader& header)
{
    const RecordReader r(data, size);
    // The first record must be type 1 and at least 88 bytes long, which covers every field read
    // below.
    if (!r.Has(0, 88) || r.U32(0) != 1)
        return false;
    const uint32_t headerSize = r.U32(4);
    // The header's own size field must cover those 88 bytes and lie inside the data, and offset 40
    // must hold the fixed signature word.
    if (headerSize < 88 || !r.Has(0, headerSize) || r.U32(40) != 0x464D4520u)
        return false;
    header.bounds = RECT{r.S32(8), r.S32(12), r.S32(16), r.S32(20)};
    header.frame = RECT{r.S32(24), r.S32(28), r.S32(32), r.S32(36)};
    header.bytes = r.U32(48);
    header.handles = r.U16(56);
    header.palEntries = r.U32(68);
    header.device = SIZE{r.S32(72), r.S32(76)};
    header.millimeters = SIZE{r.S32(80), r.S32(84)};
    // Succeeds only when the declared total size is at least the header and no larger than the
    // buffer. PlayEmf then uses header.bytes as the end of its record loop.
    return header.bytes >= headerSize && header.bytes <= size;
}

// Returns the transform that applies a first and then b, with points mapped as x' = x*m11 + y*m21
// + dx. Total relies on this order to run world, then page, then base.
Affine Compose(const Affine& a, const Affine& b)
{
    Affine c;
    c.m11 = a.m11 * b.m11 + a.m12 * b.m21;
    c.m12 = a.m11 * b.m12 + a.m12 * b.m22;
    c.m21 = a.m21 * b.m11 + a.m22 * b.m21;
    c.m22 = a.m21 * b.m12 + a.m22 * b.m22;
    c.dx = a.dx * b.m11 + a.dy * b.m21 + b.dx;
    c.dy = a.dx * b.m12 + a.dy * b.m22 + b.dy;
    return c;
}

namespace {

// Bitmaps larger than this are not drawn: the platform expands them to 32 bits.
constexpr uint64_t kMaxDibPixels = 4096ull * 4096ull;

// Encodes one code point as 1 to 4 UTF-8 bytes chosen by its range. For example, 0x20AC takes the
// three-byte form E2 82 AC.
void PutUtf8(std::string& out, uint32_t c)
{
    if (c < 0x80) {
        out += (char)c;
    } else if (c < 0x800) {
        out += (char)(0xC0 | (c >> 6));
        out += (char)(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += (char)(0xE0 | (c >> 12));
        out += (char)(0x80 | ((c >> 6) & 0x3F));
        out += (char)(0x80 | (c & 0x3F));
    } else {
        out += (char)(0xF0 | (c >> 18));
        out += (char)(0x80 | ((c >> 12) & 0x3F));
        out += (char)(0x80 | ((c >> 6) & 0x3F));
        out += (char)(0x80 | (c & 0x3F));
    }
}

} // namespace

// Stops at the first zero byte or after count bytes. Bytes 0x80-0x9F go through the table, and an
// empty slot becomes '?': 0x81 hits a zero entry and gives '?'. Every other byte is taken as the
// code point of the same value, so 0xE9 becomes C3 A9.
std::string AnsiToUtf8(const BYTE* text, size_t count)
{
    // The page's characters 0x80-0x9F that differ from Latin-1.
    static const uint16_t k80[32] = {0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                     0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                     0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        const BYTE b = text[i];
        if (b == 0)
            break;
        uint32_t c = b;
        if (b >= 0x80 && b < 0xA0)
            c = k80[b - 0x80] ? k80[b - 0x80] : (uint32_t)'?';
        PutUtf8(out, c);
    }
    return out;
}

// Reads 2*units bytes as little-endian 16-bit units, so the caller must supply that many. Output
// stops at a zero unit.
std::string Utf16ToUtf8(const BYTE* text, size_t units)
{
    std::string out;
    for (size_t i = 0; i < units; ++i) {
        uint32_t c = (uint32_t)(text[2 * i] | (text[2 * i + 1] << 8));
        if (c == 0)
            break;
        // A high surrogate pairs only when a following unit exists. For example, D83D DE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < units) {
            const uint32_t low = (uint32_t)(text[2 * i + 2] | (text[2 * i + 3] << 8));
            if (low >= 0xDC00 && low < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
                PutUtf8(out, c);
                continue;
            }
        }
        // Any surrogate left unpaired is dropped rather than encoded.
        if (c >= 0xD800 && c < 0xE000)
            continue;
        PutUtf8(out, c);
    }
    return out;
}

// Accepts a 12-byte core header or a 40 to 124 byte info header and rebuilds it as a 40-byte
// header plus a colour or mask table in dib->info. Pixels come from bits, or, when bits is null,
// from just after the table in the header buffer. Any unsupported or short input yields nullptr.
std::shared_ptr<Dib> ParseDib(const BYTE* header, size_t headerSize, const BYTE* bits, size_t bitsSize, UINT usage)
{
    const RecordReader r(header, headerSize);
    if (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS)
        return nullptr;
    if (!r.Has(0, 4))
        return nullptr;
    const uint32_t size = r.U32(0);
    BITMAPINFOHEADER h{};
    size_t tableEntrySize = 4;
    // The core header holds 16-bit width and height, and its colour table uses 3-byte entries.
    if (size == 12) {
        if (!r.Has(0, 12))
            return nullptr;
        h.biWidth = r.U16(4);
        h.biHeight = r.U16(6);
        h.biPlanes = r.U16(8);
        h.biBitCount = r.U16(10);
        tableEntrySize = 3;
    } else if (size >= 40 && size <= 124) {
        if (!r.Has(0, size))
            return nullptr;
        h.biWidth = r.S32(4);
        h.biHeight = r.S32(8);
        h.biPlanes = r.U16(12);
        h.biBitCount = r.U16(14);
        h.biCompression = r.U32(16);
        h.biClrUsed = r.U32(32);
    } else {
        return nullptr;
    }
    const WORD bpp = h.biBitCount;
    // Only single-plane bitmaps at the six standard depths are accepted.
    if (h.biPlanes != 1 || (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32))
        return nullptr;
    // Pixels must be uncompressed, except that masks are allowed at 16 and 32 bits.
    if (h.biCompression != BI_RGB && !(h.biCompression == BI_BITFIELDS && (bpp == 16 || bpp == 32)))
        return nullptr;
    // A negative height marks rows stored top-down. INT32_MIN is rejected so the height's
    // magnitude still fits in 32 bits.
    if (h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN)
        return nullptr;
    const uint64_t width = (uint64_t)h.biWidth, rows = (uint64_t)std::llabs((long long)h.biHeight);
    // Caps the bitmap at 4096*4096 pixels before any size arithmetic depends on it.
    if (width * rows > kMaxDibPixels)
        return nullptr;
    // The table copied below holds at most 1 << bpp entries, so a larger used-colour count is
    // refused.
    if (bpp <= 8 && h.biClrUsed > (1u << bpp))
        return nullptr;
    // Above 8 bits there is no palette, and biClrUsed is ignored.
    const uint64_t colours = bpp <= 8 ? (h.biClrUsed ? h.biClrUsed : (1u << bpp)) : 0;
    // Masks of a 40-byte header follow it; later headers hold them at 40.
    const bool maskTable = h.biCompression == BI_BITFIELDS;
    const uint64_t tableStart = size;
    // With masks, a header shorter than 52 bytes has 12 bytes of masks after it; longer headers
    // hold them inside. Otherwise the table is 2 bytes per palette index, or 3 or 4 per colour.
    // For 8 bits with a 40-byte header and clrUsed 0, that is 256*4 = 1024 bytes, from 40 to 1064.
    const uint64_t tableBytes = maskTable ? (size >= 52 ? 0 : 12)
                                          : colours * (usage == DIB_PAL_COLORS ? 2 : tableEntrySize);
    if (!r.Has(tableStart, tableBytes) && !(maskTable && size >= 52))
        return nullptr;
    // Each row is padded to a 4-byte boundary. A 3-pixel row at 24 bits is 72 bits, so (72+31)/32
    // = 3 words, or 12 bytes.
    const uint64_t stride = ((width * bpp + 31) / 32) * 4;
    const uint64_t pixelBytes = stride * rows;

    auto dib = std::make_shared<Dib>();
    dib->usage = usage;
    // Header, then up to 256 table entries (or three masks), in 32-bit words.
    const size_t tableEntries = bpp <= 8 ? ((size_t)1 << bpp) : 3;
    // Allocates room for the full 256 entries at 8 bits: (40 + 1024)/4 = 266 words. This holds
    // whatever biClrUsed is.
    dib->info.assign((40 + 4 * tableEntries) / 4, 0);
    // The stored header is always the 40-byte form with the computed image size. Info() therefore
    // presents one layout whatever the source header was.
    h.biSize = 40;
    h.biSizeImage = (DWORD)pixelBytes;
    h.biClrUsed = bpp <= 8 ? (DWORD)colours : 0;
    std::memcpy(dib->info.data(), &h, sizeof h);
    // Word 10 is byte 40, just after the rewritten header.
    uint32_t* table = dib->info.data() + 10;
    if (maskTable) {
        const size_t at = size >= 52 ? 40 : size;
        for (int i = 0; i < 3; ++i)
            table[i] = r.U32(at + 4 * (size_t)i);
    } else if (usage == DIB_PAL_COLORS) {
        // Indices into a logical palette this player does not keep: the platform
        // reads the standard table for them.
        for (uint64_t i = 0; i < colours; ++i)
            table[i] = r.U16(tableStart + 2 * i);
    } else {
        // Copies the first three bytes of each entry into the blue, green and red slots with a
        // zero reserved byte. This works for both 3- and 4-byte entries.
        for (uint64_t i = 0; i < colours; ++i) {
            const size_t at = (size_t)(tableStart + tableEntrySize * i);
            const RGBQUAD q{r.At(at)[0], r.At(at)[1], r.At(at)[2], 0};
            std::memcpy(&table[i], &q, sizeof q);
        }
    }
    const BYTE* pixels = bits;
    uint64_t available = bitsSize;
    // A packed bitmap: the pixels follow the header and table in the same buffer.
    if (!bits) {
        const uint64_t start = tableStart + tableBytes;
        pixels = start <= headerSize ? header + start : nullptr;
        available = start <= headerSize ? headerSize - start : 0;
    }
    // The pixel data must cover every padded row, or nothing is returned.
    if (!pixels || pixelBytes > available)
        return nullptr;
    // Copies the pixels so the Dib does not depend on the record buffer staying alive.
    dib->bits.assign(pixels, pixels + pixelBytes);
    return dib;
}

// ---------------------------------------------------------------- player

CRasterMetafilePlayer::CRasterMetafilePlayer(CDC& dc, int width, int height, const LONG* escape)
    : m_dc(dc), m_width(width), m_height(height), m_escape(escape)
{
}

// Puts back the objects that were selected before this player's first pen, brush and font. The DC
// then no longer holds them when the member smart pointers destroy them after this body. Clipping
// is then cleared.
CRasterMetafilePlayer::~CRasterMetafilePlayer()
{
    if (m_oldPen)
        m_dc.SelectObject(m_oldPen);
    if (m_oldBrush)
        m_dc.SelectObject(m_oldBrush);
    if (m_oldFont)
        m_dc.SelectObject(m_oldFont);
    m_dc.SelectClipRgn(nullptr);
}

// Clears all per-play state. A pen width of -1 keeps a stale pen from matching a non-negative
// width, m_fontMade forces a new font, and m_brushDirty forces a new brush. The DC clip and
// position start fresh.
void CRasterMetafilePlayer::Reset()
{
    m_state = State{};
    m_saved.clear();
    m_objects.clear();
    m_freeSlots.clear();
    m_overflowSaves = 0;
    m_penWidth = -1;
    m_fontMade = false;
    m_brushDirty = true;
    m_dc.SelectClipRgn(nullptr);
    m_dc.MoveTo(0, 0);
}

// Builds the logical-to-page scale and offset for the map mode. Fixed modes use the pixels-per-mm
// figures with y negated, so y grows upward. At 4 px/mm, MM_HIMETRIC gives sx = 0.04, so 1000
// units is 40 px. Extent modes divide viewport by window extent.
Affine CRasterMetafilePlayer::PageTransform() const
{
    const State& s = m_state;
    double sx = 1, sy = 1;
    switch (s.mapMode) {
    case MM_LOMETRIC: sx = m_pxPerMmX * 0.1, sy = -m_pxPerMmY * 0.1; break;
    case MM_HIMETRIC: sx = m_pxPerMmX * 0.01, sy = -m_pxPerMmY * 0.01; break;
    case MM_LOENGLISH: sx = m_pxPerMmX * 0.254, sy = -m_pxPerMmY * 0.254; break;
    case MM_HIENGLISH: sx = m_pxPerMmX * 0.0254, sy = -m_pxPerMmY * 0.0254; break;
    case MM_TWIPS: sx = m_pxPerMmX * 25.4 / 1440, sy = -m_pxPerMmY * 25.4 / 1440; break;
    case MM_ISOTROPIC:
    case MM_ANISOTROPIC:
        sx = s.vpExtX / s.winExtX;
        sy = s.vpExtY / s.winExtY;
        // The isotropic mode uses the smaller magnitude on both axes but keeps each sign. With
        // viewport 200x100 and window 100x100, sx = 2 and sy = 1 both become 1.
        if (s.mapMode == MM_ISOTROPIC) {
            const double m = std::min(std::fabs(sx), std::fabs(sy));
            sx = std::copysign(m, sx);
            sy = std::copysign(m, sy);
        }
        break;
    default: break;
    }
    Affine page;
    page.m11 = sx;
    page.m22 = sy;
    // The offsets are chosen so that the window origin lands exactly on the viewport origin.
    page.dx = s.vpOrgX - s.winOrgX * sx;
    page.dy = s.vpOrgY - s.winOrgY * sy;
    return page;
}

Affine CRasterMetafilePlayer::Total() const
{
    // Composes world, then page, then the play's base mapping to the bitmap.
    return Compose(Compose(m_state.world, PageTransform()), m_base);
}

POINT CRasterMetafilePlayer::ToDevice(double x, double y) const
{
    double ox, oy;
    Total().Apply(x, y, ox, oy);
    return POINT{RoundDeviceCoordinate(ox), RoundDeviceCoordinate(oy)};
}

// True when the off-diagonal terms are within 1e-9 of the diagonal's size. The 1e-300 keeps the
// threshold positive when the diagonal is zero. Figures use this test to choose between a DC
// primitive and a polygon.
bool CRasterMetafilePlayer::AxisAligned() const
{
    const Affine t = Total();
    return std::fabs(t.m12) < 1e-9 * (std::fabs(t.m11) + 1e-300) && std::fabs(t.m21) < 1e-9 * (std::fabs(t.m22) + 1e-300);
}

RECT CRasterMetafilePlayer::DeviceRect(double l, double t, double r, double b) const
{
    // Maps all four corners and takes their bounding box. A mirrored or rotated mapping therefore
    // still yields left <= right and top <= bottom.
    const POINT p[4] = {ToDevice(l, t), ToDevice(r, t), ToDevice(r, b), ToDevice(l, b)};
    RECT out{p[0].x, p[0].y, p[0].x, p[0].y};
    for (const POINT& q : p) {
        out.left = std::min(out.left, q.x);
        out.right = std::max(out.right, q.x);
        out.top = std::min(out.top, q.y);
        out.bottom = std::max(out.bottom, q.y);
    }
    return out;
}

double CRasterMetafilePlayer::ScaleX() const
{
    const Affine t = Total();
    // Gives the device length of a unit logical x step, which also holds under rotation. A
    // 90-degree turn with scale 2 has m11 = 0 and m12 = 2, giving 2. A non-finite length becomes
    // 0.
    const double v = std::hypot(t.m11, t.m12);
    return std::isfinite(v) ? v : 0;
}

double CRasterMetafilePlayer::ScaleY() const
{
    const Affine t = Total();
    const double v = std::hypot(t.m21, t.m22);
    return std::isfinite(v) ? v : 0;
}

void CRasterMetafilePlayer::SetMapModeRecord(int mode)
{
    // Modes outside the defined range are ignored and leave the state unchanged.
    if (mode < MM_TEXT || mode > MM_ANISOTROPIC)
        return;
    State& s = m_state;
    s.mapMode = mode;
    // Fixed modes reset the extents to 1 but keep both origins.
    if (mode != MM_ISOTROPIC && mode != MM_ANISOTROPIC) {
        s.winExtX = s.winExtY = s.vpExtX = s.vpExtY = 1;
    }
}

void CRasterMetafilePlayer::SaveState()
{
    // The stack is bounded. Saves past the limit are only counted, so later relative restores can
    // consume them without popping real states.
    if (m_saved.size() >= kMaxSavedStates) {
        ++m_overflowSaves;
        return;
    }
    m_saved.push_back(m_state);
}

void CRasterMetafilePlayer::RestoreState(int which)
{
    size_t target; // the number of saved states left afterwards
    if (which < 0) {
        // Negating in 64 bits keeps INT_MIN from overflowing.
        uint64_t levels = (uint64_t)(-(int64_t)which);
        // Relative levels first consume the counted overflow saves, which have no stored state.
        // For example, with 2 counted and which = -3, one real state is popped.
        const uint64_t dropped = std::min<uint64_t>(levels, m_overflowSaves);
        m_overflowSaves -= (size_t)dropped;
        levels -= dropped;
        if (levels == 0)
            return;
        if (levels > m_saved.size())
            return;
        // With 3 saved and which = -1, this restores m_saved[2] and leaves 2 on the stack.
        target = m_saved.size() - (size_t)levels;
    } else if (which > 0) {
        if ((size_t)which > m_saved.size())
            return;
        // A positive index is 1-based. which = 2 restores m_saved[1] and leaves one state saved.
        target = (size_t)which - 1;
        m_overflowSaves = 0;
    } else {
        return;
    }
    m_state = m_saved[target];
    m_saved.resize(target);
    // The brush is tracked by a dirty flag, so it must be marked after a restore. Pen and font
    // compare against cached keys and notice changes on their own. The restored clip must be
    // reselected.
    m_brushDirty = true;
    ApplyClip();
}

void CRasterMetafilePlayer::ApplyClip()
{
    // A null region selects no clipping. Saved states share the same CRgn objects, so a region is
    // never changed in place once it is stored in a state.
    m_dc.SelectClipRgn(m_state.clip.get());
}

void CRasterMetafilePlayer::SetClipRects(const std::vector<RECT>& rects, int mode)
{
    // Unites the device rectangles into one region.
    auto area = std::make_shared<CRgn>();
    area->CreateRectRgn(0, 0, 0, 0);
    for (const RECT& r : rects) {
        CRgn piece;
        piece.CreateRectRgn(r.left, r.top, r.right, r.bottom);
        area->CombineRgn(area.get(), &piece, RGN_OR);
    }
    if (mode == RGN_COPY) {
        m_state.clip = area;
    } else {
        // With no clip yet, the current area is the whole bitmap. With no clip, excluding
        // (10,10,20,20) leaves the bitmap minus that square.
        auto now = std::make_shared<CRgn>();
        now->CreateRectRgn(0, 0, m_width, m_height);
        if (m_state.clip)
            now->CopyRgn(m_state.clip.get());
        auto result = std::make_shared<CRgn>();
        result->CreateRectRgn(0, 0, 0, 0);
        result->CombineRgn(now.get(), area.get(), mode);
        // The result is a new region, so saved states that share the old one keep it unchanged.
        m_state.clip = result;
    }
    ApplyClip();
}

void CRasterMetafilePlayer::IntersectClip(double l, double t, double r, double b)
{
    // A rotated mapping clips to the device bounding box of the rectangle, not the rotated shape
    // itself.
    const RECT d = DeviceRect(l, t, r, b);
    SetClipRects({d}, RGN_AND);
}

void CRasterMetafilePlayer::ExcludeClip(double l, double t, double r, double b)
{
    const RECT d = DeviceRect(l, t, r, b);
    SetClipRects({d}, RGN_DIFF);
}

void CRasterMetafilePlayer::OffsetClip(double dx, double dy)
{
    if (!m_state.clip)
        return;
    const Affine t = Total();
    // A displacement uses only the linear part of the transform, without its translation. With
    // scale 2, dx = 5 moves the region 10 px.
    const int ox = RoundDeviceCoordinate(t.m11 * dx + t.m21 * dy);
    const int oy = RoundDeviceCoordinate(t.m12 * dx + t.m22 * dy);
    auto moved = std::make_shared<CRgn>();
    moved->CreateRectRgn(0, 0, 0, 0);
    moved->CopyRgn(m_state.clip.get());
    moved->OffsetRgn(ox, oy);
    m_state.clip = moved;
    ApplyClip();
}

// ---------------------------------------------------------------- objects

size_t CRasterMetafilePlayer::AddObject(const MetaObject& object)
{
    // The lowest free slot, as the graphics interface numbers them; kept in a
    // set so that a table full of objects costs no scan per record.
    if (!m_freeSlots.empty()) {
        const size_t i = *m_freeSlots.begin();
        m_freeSlots.erase(m_freeSlots.begin());
        m_objects[i] = object;
        return i;
    }
    // A full table returns kMaxObjects. PutObject and SelectObjectAt both ignore that index, since
    // the table never grows past kMaxObjects.
    if (m_objects.size() >= kMaxObjects)
        return kMaxObjects;
    m_objects.push_back(object);
    return m_objects.size() - 1;
}

// Stores at the slot the record names, growing the table with empty objects if needed. Removing
// the slot from the free set stops AddObject from handing it out again.
void CRasterMetafilePlayer::PutObject(size_t index, const MetaObject& object)
{
    if (index >= kMaxObjects)
        return;
    if (index >= m_objects.size())
        m_objects.resize(index + 1);
    m_objects[index] = object;
    m_freeSlots.erase(index);
}

void CRasterMetafilePlayer::SelectObjectAt(size_t index)
{
    if (index >= m_objects.size())
        return;
    // Copies the definition into the state. Empty slots and other kinds leave the state unchanged.
    const MetaObject& o = m_objects[index];
    switch (o.kind) {
    case MetaObject::Pen: m_state.pen = o.pen; break;
    case MetaObject::Brush: m_state.brush = o.brush, m_brushDirty = true; break;
    case MetaObject::Font: m_state.font = o.font; break;
    default: break;
    }
}

void CRasterMetafilePlayer::SelectStock(uint32_t index)
{
    switch (index) {
    case WHITE_BRUSH: case LTGRAY_BRUSH: case GRAY_BRUSH: case DKGRAY_BRUSH: case BLACK_BRUSH: case DC_BRUSH: {
        // Indexed by the stock brush constants 0 to 4. DC_BRUSH is treated as white.
        static const BYTE grey[5] = {255, 192, 128, 64, 0};
        const BYTE g = index == DC_BRUSH ? 255 : grey[index];
        m_state.brush = BrushDef{BS_SOLID, RGB(g, g, g), 0, nullptr};
        m_brushDirty = true;
        break;
    }
    case NULL_BRUSH:
        m_state.brush = BrushDef{BS_NULL, 0, 0, nullptr};
        m_brushDirty = true;
        break;
    // Stock pens get width 0, which the DC draws one pixel wide.
    case WHITE_PEN: m_state.pen = PenDef{PS_SOLID, 0, RGB(255, 255, 255)}; break;
    case BLACK_PEN: case DC_PEN: m_state.pen = PenDef{PS_SOLID, 0, 0}; break;
    case NULL_PEN: m_state.pen = PenDef{PS_NULL, 0, 0}; break;
    case OEM_FIXED_FONT: case ANSI_FIXED_FONT: case ANSI_VAR_FONT: case SYSTEM_FONT: case DEVICE_DEFAULT_FONT:
    case SYSTEM_FIXED_FONT: case DEFAULT_GUI_FONT:
        // Every stock font resets the state to the default FontDef.
        m_state.font = FontDef{};
        break;
    default: break;
    }
}

void CRasterMetafilePlayer::DeleteObjectAt(size_t index)
{
    // A selected object stays in use: the state holds its own copy.
    if (index < m_objects.size() && m_objects[index].kind != MetaObject::Empty) {
        m_objects[index] = MetaObject{};
        m_freeSlots.insert(index);
    }
}

// ---------------------------------------------------------------- realisation

void CRasterMetafilePlayer::RealizeAttributes()
{
    // Pushes the state's plain attributes into the DC before each figure. Nothing here is cached.
    const State& s = m_state;
    m_dc.SetTextColor(s.textColor);
    m_dc.SetBkColor(s.bkColor);
    m_dc.SetBkMode(s.bkMode);
    m_dc.SetROP2(s.rop2);
    m_dc.SetPolyFillMode(s.polyFillMode);
    m_dc.SetStretchBltMode(s.stretchMode);
    const Affine t = Total();
    // A mapping that mirrors one axis turns the logical direction around on the device.
    const bool mirrored = t.m11 * t.m22 - t.m12 * t.m21 < 0;
    const bool clockwise = (s.arcDirection == AD_CLOCKWISE) != mirrored;
    m_dc.SetArcDirection(clockwise ? AD_CLOCKWISE : AD_COUNTERCLOCKWISE);
}

void CRasterMetafilePlayer::RealizePen()
{
    const PenDef& p = m_state.pen;
    const double w = p.width * ScaleX();
    // Scales the width by the x scale and clamps it. For example, width 10 at scale 0.5 gives 5,
    // and a non-finite result gives 0.
    const int width = std::isfinite(w) ? (int)std::min(std::lround(std::min(w, 1e6)), 100000L) : 0;
    // Reuses the selected pen when width, style and colour all match the cached key.
    if (m_pen && width == m_penWidth && p.style == m_penKey.style && p.color == m_penKey.color)
        return;
    auto pen = std::make_unique<CPen>();
    // Keeps only the style, end-cap, join and type bits.
    UINT style = p.style & (PS_STYLE_MASK | PS_ENDCAP_MASK | PS_JOIN_MASK | PS_TYPE_MASK);
    // User-defined and unknown dash styles become solid, since no dash array is kept.
    if ((style & PS_STYLE_MASK) > PS_ALTERNATE || (style & PS_STYLE_MASK) == PS_USERSTYLE)
        style = (style & ~PS_STYLE_MASK) | PS_SOLID;
    // A geometric pen needs a brush description and a width of at least 1.
    if ((style & PS_TYPE_MASK) == PS_GEOMETRIC) {
        LOGBRUSH brush{BS_SOLID, p.color, 0};
        pen->CreatePen((int)style, std::max(width, 1), &brush);
    } else {
        pen->CreatePen((int)(style & PS_STYLE_MASK), width, p.color);
    }
    // If creation fails, the previously selected pen stays in use.
    if (!pen->GetSafeHandle())
        return;
    // Only the first replaced object is kept for the destructor. Later ones are this player's own
    // pens.
    CPen* old = m_dc.SelectObject(pen.get());
    if (!m_oldPen)
        m_oldPen = old;
    // The old pen is released only after the new one is selected, so the DC never holds a
    // destroyed pen.
    m_pen = std::move(pen);
    m_penKey = p;
    m_penWidth = width;
}

void CRasterMetafilePlayer::RealizeBrush()
{
    // Unlike the pen, the brush is rebuilt only when the state marks it dirty.
    if (m_brush && !m_brushDirty)
        return;
    const BrushDef& b = m_state.brush;
    auto brush = std::make_unique<CBrush>();
    std::unique_ptr<CBitmap> bitmap;
    if (b.style == BS_NULL) {
        LOGBRUSH lb{BS_NULL, 0, 0};
        brush->CreateBrushIndirect(&lb);
    } else if (b.style == BS_HATCHED && b.hatch <= HS_DIAGCROSS) {
        brush->CreateHatchBrush((int)b.hatch, b.color);
    } else if (b.pattern) {
        HBITMAP h = CreateDIBitmap(m_dc.GetSafeHdc(), &b.pattern->Info()->bmiHeader, CBM_INIT,
                                   b.pattern->bits.data(), b.pattern->Info(), b.pattern->usage);
        if (h) {
            bitmap = std::make_unique<CBitmap>();
            bitmap->Attach(h);
            brush->CreatePatternBrush(bitmap.get());
        }
    }
    if (!brush->GetSafeHandle())
        brush->CreateSolidBrush(b.style == BS_SOLID || b.style == BS_HATCHED ? b.color : 0);
    if (!brush->GetSafeHandle())
        return;
    CBrush* old = m_dc.SelectObject(brush.get());
    if (!m_oldBrush)
        m_oldBrush = old;
    m_brush = std::move(brush);
    // The pattern bitmap lives exactly as long as the brush made from it.
    m_patternBitmap = std::move(bitmap);
    m_brushDirty = false;
}

void CRasterMetafilePlayer::RealizeFont()
{
    // Height scales by the y scale and width by the x scale. lround keeps the sign of a negative
    // height, and the result is clamped to ±100000.
    LOGFONTA f = m_state.font.font;
    auto scaled = [](LONG v, double s) {
        const double d = v * s;
        return (LONG)(std::isfinite(d) ? std::clamp(std::lround(d), -100000L, 100000L) : 0);
    };
    f.lfHeight = scaled(f.lfHeight, ScaleY());
    f.lfWidth = scaled(f.lfWidth, ScaleX());
    // Compares the whole scaled LOGFONT byte by byte with the last one created.
    if (m_font && m_fontMade && std::memcmp(&f, &m_fontKey, sizeof f) == 0)
        return;
    auto font = std::make_unique<CFont>();
    if (!font->CreateFontIndirect(&f))
        return;
    CFont* old = m_dc.SelectObject(font.get());
    if (!m_oldFont)
        m_oldFont = old;
    m_font = std::move(font);
    m_fontKey = f;
    m_fontMade = true;
}

// ---------------------------------------------------------------- drawing

namespace {
std::vector<POINT> DevicePoints(const std::vector<double>& xy, const Affine& t)
{
    // Takes coordinates in pairs, so a trailing odd value is ignored.
    std::vector<POINT> out(xy.size() / 2);
    for (size_t i = 0; i < out.size(); ++i) {
        double x, y;
        t.Apply(xy[2 * i], xy[2 * i + 1], x, y);
        out[i] = POINT{RoundDeviceCoordinate(x), RoundDeviceCoordinate(y)};
    }
    return out;
}
} // namespace

void CRasterMetafilePlayer::MoveTo(double x, double y)
{
    // The current position is kept in logical doubles, so later mapping changes still place it
    // correctly.
    m_state.curX = x, m_state.curY = y;
    const POINT p = ToDevice(x, y);
    m_dc.MoveTo(p.x, p.y);
}

void CRasterMetafilePlayer::LineTo(double x, double y)
{
    PrepareLines();
    const POINT from = ToDevice(m_state.curX, m_state.curY);
    const CPoint now = m_dc.GetCurrentPosition();
    // The DC position can disagree with the logical one, for example after a mapping change. It is
    // resynchronised before drawing.
    if (now.x != from.x || now.y != from.y)
        m_dc.MoveTo(from.x, from.y);
    const POINT to = ToDevice(x, y);
    m_dc.LineTo(to.x, to.y);
    m_state.curX = x, m_state.curY = y;
}

void CRasterMetafilePlayer::Polyline(const std::vector<double>& xy, bool polygon)
{
    const std::vector<POINT> p = DevicePoints(xy, Total());
    // Fewer than two points draws nothing. A polygon is filled, and a polyline gets only the pen.
    if (p.size() < 2)
        return;
    if (polygon) {
        PrepareFills();
        m_dc.Polygon(p.data(), (int)p.size());
    } else {
        PrepareLines();
        m_dc.Polyline(p.data(), (int)p.size());
    }
}

void CRasterMetafilePlayer::PolylineTo(const std::vector<double>& xy)
{
    // Needs at least one point. The logical current position moves to the last point.
    if (xy.size() < 2)
        return;
    PrepareLines();
    const POINT from = ToDevice(m_state.curX, m_state.curY);
    const CPoint now = m_dc.GetCurrentPosition();
    if (now.x != from.x || now.y != from.y)
        m_dc.MoveTo(from.x, from.y);
    const std::vector<POINT> p = DevicePoints(xy, Total());
    m_dc.PolylineTo(p.data(), (int)p.size());
    m_state.curX = xy[xy.size() - 2], m_state.curY = xy.back();
}

void CRasterMetafilePlayer::PolyBezier(const std::vector<double>& xy, bool fromCurrent)
{
    // Flattened in logical space: each cubic segment becomes 16 chords.
    std::vector<double> pts;
    size_t i = 0;
    double x0, y0;
    if (fromCurrent) {
        x0 = m_state.curX, y0 = m_state.curY;
    } else {
        // Without the current position, the start point and one segment need at least 8 numbers.
        // An incomplete trailing segment is ignored.
        if (xy.size() < 8)
            return;
        x0 = xy[0], y0 = xy[1];
        i = 2;
    }
    pts.push_back(x0), pts.push_back(y0);
    for (; i + 6 <= xy.size(); i += 6) {
        const double x1 = xy[i], y1 = xy[i + 1], x2 = xy[i + 2], y2 = xy[i + 3], x3 = xy[i + 4], y3 = xy[i + 5];
        for (int k = 1; k <= 16; ++k) {
            const double t = k / 16.0, u = 1 - t;
            pts.push_back(u * u * u * x0 + 3 * u * u * t * x1 + 3 * u * t * t * x2 + t * t * t * x3);
            pts.push_back(u * u * u * y0 + 3 * u * u * t * y1 + 3 * u * t * t * y2 + t * t * t * y3);
        }
        x0 = x3, y0 = y3;
    }
    if (fromCurrent) {
        // Drops the start point, since PolylineTo begins at the current position. One segment thus
        // sends 16 points, or 32 numbers.
        pts.erase(pts.begin(), pts.begin() + 2);
        PolylineTo(pts);
    } else {
        Polyline(pts, false);
    }
}

void CRasterMetafilePlayer::PolyPolygon(const std::vector<double>& xy, const std::vector<INT>& counts)
{
    const std::vector<POINT> p = DevicePoints(xy, Total());
    if (p.empty() || counts.empty())
        return;
    PrepareFills();
    // The counts split the points into polygons in order; {4,3} takes four points, then three.
    // They are passed unchecked, so their sum must not exceed the point count.
    m_dc.PolyPolygon(p.data(), counts.data(), (int)counts.size());
}

void CRasterMetafilePlayer::PolyPolyline(const std::vector<double>& xy, const std::vector<INT>& counts)
{
    const std::vector<POINT> p = DevicePoints(xy, Total());
    if (p.empty() || counts.empty())
        return;
    PrepareLines();
    // PolyPolyline takes its counts as DWORDs, so they are converted first.
    std::vector<DWORD> c(counts.begin(), counts.end());
    m_dc.PolyPolyline(p.data(), c.data(), (int)c.size());
}

void CRasterMetafilePlayer::Rectangle(double l, double t, double r, double b)
{
    // Under rotation or shear, the four transformed corners are drawn as a filled polygon.
    if (!AxisAligned()) {
        Polyline({l, t, r, t, r, b, l, b}, true);
        return;
    }
    PrepareFills();
    const RECT d = DeviceRect(l, t, r, b);
    m_dc.Rectangle(d.left, d.top, d.right, d.bottom);
}

void CRasterMetafilePlayer::RoundRect(double l, double t, double r, double b, double w, double h)
{
    // Under rotation or shear, the corners lose their rounding and a plain rectangle is drawn.
    if (!AxisAligned()) {
        Rectangle(l, t, r, b);
        return;
    }
    PrepareFills();
    const RECT d = DeviceRect(l, t, r, b);
    // The corner width and height scale by the axis scales and ignore their signs.
    const int cw = RoundDeviceCoordinate(std::fabs(w) * ScaleX()), ch = RoundDeviceCoordinate(std::fabs(h) * ScaleY());
    m_dc.RoundRect(d.left, d.top, d.right, d.bottom, cw, ch);
}

void CRasterMetafilePlayer::Ellipse(double l, double t, double r, double b)
{
    // Samples 64 points in logical space and transforms each one. Rotation and shear are therefore
    // applied exactly at every vertex.
    if (!AxisAligned()) {
        std::vector<double> xy;
        const double cx = (l + r) / 2, cy = (t + b) / 2, rx = (r - l) / 2, ry = (b - t) / 2;
        for (int k = 0; k < 64; ++k) {
            const double a = k * 2 * M_PI / 64;
            xy.push_back(cx + rx * std::cos(a));
            xy.push_back(cy + ry * std::sin(a));
        }
        Polyline(xy, true);
        return;
    }
    PrepareFills();
    const RECT d = DeviceRect(l, t, r, b);
    m_dc.Ellipse(d.left, d.top, d.right, d.bottom);
}

void CRasterMetafilePlayer::ArcShape(ArcKind kind, double l, double t, double r, double b, double xs, double ys,
                                     double xe, double ye)
{
    // An open arc uses only the pen. Chord and pie are also filled.
    if (kind == ArcOnly)
        PrepareLines();
    else
        PrepareFills();
    const RECT d = DeviceRect(l, t, r, b);
    const POINT s = ToDevice(xs, ys), e = ToDevice(xe, ye);
    switch (kind) {
    case ArcOnly: m_dc.Arc(d.left, d.top, d.right, d.bottom, s.x, s.y, e.x, e.y); break;
    case ChordShape: m_dc.Chord(d.left, d.top, d.right, d.bottom, s.x, s.y, e.x, e.y); break;
    case PieShape: m_dc.Pie(d.left, d.top, d.right, d.bottom, s.x, s.y, e.x, e.y); break;
    }
}

void CRasterMetafilePlayer::SetPixel(double x, double y, COLORREF color)
{
    const POINT p = ToDevice(x, y);
    m_dc.SetPixelV(p.x, p.y, color);
}

void CRasterMetafilePlayer::PatBlt(double x, double y, double w, double h, DWORD rop)
{
    // Only the brush is realised, since the fill uses no pen. A negative w or h still yields a
    // normalised box: x = 10 with w = -5 covers 5 to 10.
    RealizeAttributes();
    RealizeBrush();
    const RECT d = DeviceRect(x, y, x + w, y + h);
    m_dc.PatBlt(d.left, d.top, d.right - d.left, d.bottom - d.top, rop);
}

void CRasterMetafilePlayer::DrawDib(const Dib& dib, double x, double y, double w, double h, int xSrc, int ySrc,
                                   int wSrc, int hSrc, DWORD rop)
{
    // The source rectangle must lie inside the bitmap.
    const int64_t sx = wSrc < 0 ? (int64_t)xSrc + wSrc : xSrc, sy = hSrc < 0 ? (int64_t)ySrc + hSrc : ySrc;
    // For example, xSrc = 10 with wSrc = -4 gives sx = 6 and sw = 4, which must end within the
    // bitmap width.
    const int64_t sw = std::llabs((long long)wSrc), sh = std::llabs((long long)hSrc);
    if (sw == 0 || sh == 0 || sx < 0 || sy < 0 || sx + sw > dib.Width() || sy + sh > std::llabs((long long)dib.Height()))
        return;
    RealizeAttributes();
    RealizeBrush();
    // The two destination corners keep their order, so a negative width or height mirrors the
    // image. The original signed source values are passed on unchanged.
    const POINT a = ToDevice(x, y), b = ToDevice(x + w, y + h);
    StretchDIBits(m_dc.GetSafeHdc(), a.x, a.y, b.x - a.x, b.y - a.y, xSrc, ySrc, wSrc, hSrc, dib.bits.data(),
                  dib.Info(), dib.usage, rop);
}

void CRasterMetafilePlayer::TextOut(double x, double y, UINT options, const double* rect, const std::string& utf8)
{
    RealizeAttributes();
    RealizeFont();
    const State& s = m_state;
    m_dc.SetTextAlign(s.textAlign);
    RECT box{};
    if (rect)
        box = DeviceRect(rect[0], rect[1], rect[2], rect[3]);
    // With TA_UPDATECP the DC draws at its own current position, not at x,y, so that position is
    // synchronised first.
    const bool updateCp = s.textAlign & TA_UPDATECP;
    if (updateCp) {
        const POINT from = ToDevice(s.curX, s.curY);
        m_dc.MoveTo(from.x, from.y);
    }
    const POINT p = ToDevice(x, y);
    // Only the opaque and clipped options reach the DC.
    m_dc.ExtTextOut(p.x, p.y, options & (ETO_OPAQUE | ETO_CLIPPED), rect ? &box : nullptr, utf8.c_str(),
                    (UINT)utf8.size(), nullptr);
    if (updateCp) {
        // The DC moved its position along the text: take it back into logical units.
        const CPoint now = m_dc.GetCurrentPosition();
        const Affine t = Total();
        const double det = t.m11 * t.m22 - t.m12 * t.m21;
        // Inverts the total transform. With scale 2 and no offset, a device x of 40 becomes a
        // logical 20. A singular mapping leaves the logical position unchanged.
        if (std::isfinite(det) && det != 0) {
            const double ux = now.x - t.dx, uy = now.y - t.dy;
            m_state.curX = (t.m22 * ux - t.m21 * uy) / det;
            m_state.curY = (-t.m12 * ux + t.m11 * uy) / det;
        }
    }
}

void CRasterMetafilePlayer::StrokeFillPath(int which)
{
    // Both pen and brush are prepared whichever operation runs. 0 strokes, 1 fills, and any other
    // value does both.
    PrepareFills();
    switch (which) {
    case 0: m_dc.StrokePath(); break;
    case 1: m_dc.FillPath(); break;
    default: m_dc.StrokeAndFillPath(); break;
    }
}

// ---------------------------------------------------------------- the two record loops

void CRasterMetafilePlayer::PlayWmf(const BYTE* data, size_t size, int left, int top, int right, int bottom)
{
    Reset();
    // Maps the logical rectangle onto the whole bitmap through the anisotropic mode. left = 0 and
    // right = 1000 on a 500-pixel bitmap scale x by 0.5. A zero extent becomes 1 to avoid dividing
    // by zero.
    m_base = Affine{};
    m_state.mapMode = MM_ANISOTROPIC;
    m_state.winOrgX = left, m_state.winOrgY = top;
    m_state.winExtX = right - left ? right - left : 1;
    m_state.winExtY = bottom - top ? bottom - top : 1;
    m_state.vpExtX = m_width, m_state.vpExtY = m_height;
    const RecordReader header(data, size);
    if (!header.Has(0, 18))
        return;
    // The header size field counts 16-bit words, and the header is never taken as shorter than 18
    // bytes.
    const uint64_t headerBytes = std::max<uint64_t>(18, 2ull * header.U16(2));
    // The header's object count only reserves capacity, capped at 4096.
    m_objects.reserve(std::min<size_t>(header.U16(10), 4096));
    uint64_t pos = headerBytes;
    while (pos + 6 <= size && !Cancelled()) {
        const RecordReader head(data + pos, size - pos);
        // Record sizes count 16-bit words. Doubling in 64 bits cannot overflow.
        const uint64_t bytes = 2ull * head.U32(0);
        const uint16_t function = head.U16(4);
        // A record shorter than its own fields or past the end ends the play.
        if (bytes < 6 || bytes > size - pos)
            break;
        // Function 0 marks the end record.
        if (function == 0)
            break;
        // Handlers receive only the parameters after the 6-byte size and function fields.
        const RecordReader params(data + pos + 6, (size_t)bytes - 6);
        WmfRecord(function, params);
        pos += bytes;
    }
}

void CRasterMetafilePlayer::PlayEmf(const BYTE* data, size_t size)
{
    Reset();
    EmfHeader h;
    if (!ReadEmfHeader(data, size, h))
        return;
    // The header's byte count, already checked against the buffer, bounds the record loop.
    size = h.bytes;
    // Pixels per mm come from the reference device, and only when all four sizes are positive.
    if (h.device.cx > 0 && h.device.cy > 0 && h.millimeters.cx > 0 && h.millimeters.cy > 0) {
        m_pxPerMmX = (double)h.device.cx / h.millimeters.cx;
        m_pxPerMmY = (double)h.device.cy / h.millimeters.cy;
    }
    // The picture frame (in the reference device's pixels) fills the bitmap;
    // without a usable frame the bounds do.
    double fl = h.frame.left * m_pxPerMmX / 100, ft = h.frame.top * m_pxPerMmY / 100;
    double fr = h.frame.right * m_pxPerMmX / 100, fb = h.frame.bottom * m_pxPerMmY / 100;
    // The negated test also rejects NaN, and the bounds are used instead of the frame.
    if (!(fr > fl) || !(fb > ft)) {
        fl = h.bounds.left, ft = h.bounds.top, fr = h.bounds.right, fb = h.bounds.bottom;
    }
    if (!(fr > fl) || !(fb > ft))
        return;
    m_base = Affine{};
    // Scales and shifts so that the chosen rectangle fills the bitmap exactly.
    m_base.m11 = m_width / (fr - fl);
    m_base.m22 = m_height / (fb - ft);
    m_base.dx = -fl * m_base.m11;
    m_base.dy = -ft * m_base.m22;
    m_objects.reserve(std::min<size_t>(h.handles, 4096));
    uint64_t pos = 0;
    // Starts at offset 0, so the header record also reaches EmfRecord.
    while (pos + 8 <= size && !Cancelled()) {
        const RecordReader head(data + pos, size - pos);
        const uint32_t type = head.U32(0);
        const uint64_t bytes = head.U32(4);
        // Every record is at least 8 bytes, a multiple of 4, and inside the data. Otherwise
        // playback stops.
        if (bytes < 8 || bytes % 4 || bytes > size - pos)
            break;
        if (type == 14) // EMR_EOF
            break;
        // Unlike WMF, the handler receives the whole record, including its 8-byte type and size.
        const RecordReader record(data + pos, (size_t)bytes);
        EmfRecord(type, record);
        pos += bytes;
    }
}

} // namespace rastermeta
