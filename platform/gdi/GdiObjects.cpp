// GDI objects and their handles (GdiObjects.h): a selected object outlives DeleteObject until the
// last DC lets go of it.
#include "platform/gdi/GdiInternal.h"
#include "platform/gdi/SystemColours.h"

#include "platform/base/ResourceBitmaps.h"

#include <QPolygon>

#include <algorithm>
#include <climits>
#include <cmath>
#include <unordered_map>

// Runtime class information for the wrapper classes, each deriving from CGdiObject.
IMPLEMENT_DYNAMIC(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)
IMPLEMENT_DYNAMIC(CPalette, CGdiObject)

namespace gdi {

namespace {
// Maps each live handle to the object it names. The map's shared pointers are what keep an object
// alive, so erasing an entry destroys the object unless someone else still holds a shared pointer
// to it.
struct HandleTable {
    std::unordered_map<HGDIOBJ, std::shared_ptr<Object>> objects;
    // Next handle value to hand out. It starts at 0x10000 and grows by 16 per object, so every
    // handle is non-null and distinct.
    uintptr_t next = 0x10000;
};
HandleTable& table()
{
    static HandleTable* t = new HandleTable; // lives to the end of the process: wrappers may outlive statics
    return *t;
}
} // namespace

// Clears the lazily made wrapper's handle before the unique pointer destroys that wrapper.
// ~CGdiObject then finds no handle and does not call DeleteObject on an object that is already
// being destroyed.
Object::~Object()
{
    if (wrapper)
        wrapper->m_hObject = nullptr;
}

// The raw pointer stays valid only while the table entry, or another shared pointer, keeps the
// object alive. A null or unknown handle gives null.
Object* lookup(HGDIOBJ h)
{
    if (!h)
        return nullptr;
    auto it = table().objects.find(h);
    return it == table().objects.end() ? nullptr : it->second.get();
}

// Same search as lookup, but it hands back a shared pointer, so the caller can keep the object
// alive across an erase of its table entry.
std::shared_ptr<Object> share(HGDIOBJ h)
{
    if (!h)
        return {};
    auto it = table().objects.find(h);
    return it == table().objects.end() ? nullptr : it->second;
}

// The object learns its own handle before it moves into the table, so code holding only the Object
// can find its entry again (releaseSelection, wrapperOf). Example: the first call returns 0x10000
// and the second 0x10010.
HGDIOBJ registerObject(std::shared_ptr<Object> object)
{
    HandleTable& t = table();
    // Handles are never reused, so a stale handle finds nothing rather than another object.
    HGDIOBJ h = reinterpret_cast<HGDIOBJ>(t.next);
    t.next += 16;
    object->handle = h;
    t.objects.emplace(h, std::move(object));
    return h;
}

// Erases the entry only when no selection is left and DeleteObject has marked the object pending;
// in every other case it does nothing.
void releaseSelection(Object* o)
{
    if (o->selectCount == 0 && o->pendingDelete)
        table().objects.erase(o->handle); // the caller's shared pointer keeps it until it returns
}

// Returns the CGdiObject that took ownership through Attach, if there is one. Otherwise it makes,
// once, a wrapper of the class matching the object's kind and stores it in the object itself, so
// repeated calls return the same pointer and the wrapper dies with the object.
CGdiObject* wrapperOf(Object* o)
{
    if (!o)
        return nullptr;
    if (o->owner)
        return o->owner;
    if (!o->wrapper) {
        switch (o->kind) {
        case Kind::Pen: o->wrapper = std::make_unique<CPen>(); break;
        case Kind::Brush: o->wrapper = std::make_unique<CBrush>(); break;
        case Kind::Font: o->wrapper = std::make_unique<CFont>(); break;
        case Kind::Bitmap: o->wrapper = std::make_unique<CBitmap>(); break;
        case Kind::Region: o->wrapper = std::make_unique<CRgn>(); break;
        case Kind::Palette: o->wrapper = std::make_unique<CPalette>(); break;
        }
        // The handle is set directly rather than through Attach, so o->owner stays null and this
        // wrapper is not recorded as the handle's owner.
        o->wrapper->m_hObject = o->handle;
    }
    return o->wrapper.get();
}

namespace {

template <class T>
std::shared_ptr<T> make() { return std::make_shared<T>(); }

// Builds one stock object for a GetStockObject index. Stock objects are flagged so DeleteObject
// leaves them in the table. An index outside the listed ones gives a null handle.
HGDIOBJ makeStock(int index)
{
    switch (index) {
    case WHITE_BRUSH: case LTGRAY_BRUSH: case GRAY_BRUSH: case DKGRAY_BRUSH: case BLACK_BRUSH: case NULL_BRUSH:
    case DC_BRUSH: {
        auto b = make<Brush>();
        // Indexed by the stock id itself, since WHITE_BRUSH through NULL_BRUSH are the first six
        // stock ids; GRAY_BRUSH, for example, picks RGB(128, 128, 128). DC_BRUSH is not among them
        // and takes white on the next lines.
        static const COLORREF colors[] = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128),
                                          RGB(64, 64, 64), RGB(0, 0, 0), 0};
        b->style = index == NULL_BRUSH ? BS_NULL : BS_SOLID;
        b->color = index == DC_BRUSH ? RGB(255, 255, 255) : colors[index];
        b->stock = true;
        return registerObject(b);
    }
    case WHITE_PEN: case BLACK_PEN: case NULL_PEN: case DC_PEN: {
        auto p = make<Pen>();
        p->style = index == NULL_PEN ? PS_NULL : PS_SOLID;
        // Every stock pen except WHITE_PEN is black, NULL_PEN and DC_PEN included.
        p->color = index == WHITE_PEN ? RGB(255, 255, 255) : 0;
        p->stock = true;
        return registerObject(p);
    }
    case OEM_FIXED_FONT: case ANSI_FIXED_FONT: case ANSI_VAR_FONT: case SYSTEM_FONT: case DEVICE_DEFAULT_FONT:
    case SYSTEM_FIXED_FONT: case DEFAULT_GUI_FONT: {
        auto f = make<Font>();
        LOGFONTA& lf = f->lf;
        const char* face = "MS Sans Serif";
        lf.lfWeight = FW_NORMAL;
        lf.lfCharSet = ANSI_CHARSET;
        // Each font starts as a normal-weight ANSI "MS Sans Serif" font and is then adjusted. The
        // GUI font gets a negative (character) height, the system and device fonts become bold
        // "System", and the remaining fixed-pitch indexes fall to the Courier New default.
        switch (index) {
        case DEFAULT_GUI_FONT: lf.lfHeight = -11; face = "MS Shell Dlg"; break;
        case ANSI_VAR_FONT: lf.lfHeight = 13; break;
        case SYSTEM_FONT: case DEVICE_DEFAULT_FONT: lf.lfHeight = 16; lf.lfWeight = FW_BOLD; face = "System"; break;
        default: lf.lfHeight = 13; face = "Courier New"; lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN; break;
        }
        // At most LF_FACESIZE - 1 characters are copied, which leaves the field's last byte to end
        // the name.
        std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
        f->stock = true;
        return registerObject(f);
    }
    case DEFAULT_PALETTE: {
        auto p = make<Palette>();
        // The 16 colours of a 4-bit colour table.
        for (const RGBQUAD& c : standardColorTable(4))
            p->entries.push_back({c.rgbRed, c.rgbGreen, c.rgbBlue, 0});
        p->stock = true;
        return registerObject(p);
    }
    default: return nullptr;
    }
}

} // namespace

// A single 1x1 black monochrome bitmap, made on the first call and returned on every later one. It
// is marked stock, so DeleteObject never removes it.
HGDIOBJ defaultBitmapHandle()
{
    static HGDIOBJ h = [] {
        auto b = std::make_shared<Bitmap>();
        b->image = QImage(1, 1, QImage::Format_RGB32);
        b->image.fill(0xFF000000u);
        b->mono = true;
        b->stock = true;
        return registerObject(b);
    }();
    return h;
}

// ---------------------------------------------------------------- DIB sections

void Bitmap::loadFromBits()
{
    // A section's image has its size from its making on.
    const int w = header.biWidth, rows = std::abs(header.biHeight);
    // Only DIB sections carry raw bits. A bitmap whose image no longer has the header's size is
    // left untouched rather than decoded into the wrong shape.
    if (!dib || bits.empty() || image.width() != w || image.height() != rows)
        return;
    const DibRowFormat format = rowFormat();
    for (int y = 0; y < rows; ++y)
        decodeDibRow(format, scanLine(y), 0, w, reinterpret_cast<uint32_t*>(image.scanLine(y)));
    // For formats that keep their fourth byte, that byte is stored inverted in the image's alpha:
    // a raw top byte of 0 becomes alpha 255, and 255 becomes alpha 0. storeToBits applies the same
    // inversion in reverse.
    if (keepsTopByte())
        forEachTopByte([](uint32_t& pixel, uint8_t& top) { pixel = (pixel & 0xFFFFFFu) | ((uint32_t)(255 - top) << 24); });
}

// Walks raw 32-bit pixels in step with image pixels and calls f with each image pixel and the top
// byte of its raw counterpart. The stride is width * 4 with no padding, which is a 32-bit DIB row.
// With a positive biHeight, raw row 0 pairs with the image's last row.
template <class F>
void Bitmap::forEachTopByte(F f)
{
    const int rows = std::abs(header.biHeight), w = header.biWidth;
    // Skips the walk when the image is smaller than the header says, since image rows or columns
    // would then be out of range.
    if (image.width() < w || image.height() < rows)
        return;
    const size_t stride = (size_t)w * 4;
    for (int scan = 0; scan < rows; ++scan) {
        const int y = header.biHeight > 0 ? rows - 1 - scan : scan;
        auto* line = reinterpret_cast<uint32_t*>(image.scanLine(y));
        uint8_t* raw = bits.data() + (size_t)scan * stride;
        for (int x = 0; x < w; ++x)
            f(line[x], raw[4 * x + 3]);
    }
}

// Maps an image row to the start of its raw DIB row. With a positive biHeight the rows are stored
// bottom-up, so in a 10-row bitmap y = 0 is raw row 9; with a negative biHeight y maps straight
// through.
uint8_t* Bitmap::scanLine(int y)
{
    const int rows = std::abs(header.biHeight);
    const int scan = header.biHeight > 0 ? rows - 1 - y : y;
    return bits.data() + (size_t)scan * (size_t)dibStride(header.biWidth, header.biBitCount);
}

DibRowFormat Bitmap::rowFormat() const
{
    // The colour table's first entries, or the masks.
    return dibRowFormat(header, colors.empty() ? nullptr : colors.data(),
                        std::min(dibColorCount(header), (int)colors.size()));
}

// Encodes the whole image back into the raw bits, so callers reading the section's memory see any
// drawing done on the image; loadFromBits goes the other way.
void Bitmap::storeToBits()
{
    if (!dib || bits.empty())
        return;
    encodeDib(image, header, colors.data(), (int)colors.size(), bits.data(), 0, std::abs(header.biHeight));
    if (keepsTopByte())
        forEachTopByte([](uint32_t& pixel, uint8_t& top) { top = (uint8_t)(255 - (pixel >> 24)); });
}

} // namespace gdi

using namespace gdi;

// ---------------------------------------------------------------- Win32 object calls

HGDIOBJ GetStockObject(int index)
{
    // Caches each stock handle by index, so repeated calls for one index return the same object. A
    // failed makeStock is not cached, so an unknown index is retried, and fails again, on every
    // call.
    static std::unordered_map<int, HGDIOBJ> stock;
    auto it = stock.find(index);
    if (it != stock.end())
        return it->second;
    HGDIOBJ h = makeStock(index);
    if (h)
        stock[index] = h;
    return h;
}

// Unknown handles fail, stock objects report success but stay, a repeated delete of a pending
// object fails, and a selected object is only marked. Past the pending check, an owning wrapper
// always loses its handle, so its destructor will not delete it again.
BOOL DeleteObject(HGDIOBJ h)
{
    Object* o = lookup(h);
    if (!o)
        return FALSE;
    if (o->stock)
        return TRUE;
    if (o->pendingDelete)
        return FALSE;
    if (o->owner) {
        o->owner->m_hObject = nullptr;
        o->owner = nullptr;
    }
    if (o->selectCount > 0) {
        // Still selected: as on Windows the call fails, but the object goes with its last selection
        // instead of leaking.
        o->pendingDelete = true;
        return FALSE;
    }
    // The local shared pointer keeps the object alive until the erase has returned. Its
    // destructor, which reaches into its wrapper, therefore runs only after the table is done
    // changing.
    std::shared_ptr<Object> keep = share(h);
    table().objects.erase(h);
    return TRUE;
}

// An object's kind is returned directly as its type. Handles not in the table are tried as device
// contexts: a memory DC gives OBJ_MEMDC, any other DC gives OBJ_DC, and anything else gives 0.
DWORD GetObjectType(HGDIOBJ h)
{
    if (Object* o = lookup(h))
        return (DWORD)o->kind;
    if (dcFromHandle((HDC)h))
        return dcFromHandle((HDC)h)->memory ? OBJ_MEMDC : OBJ_DC;
    return 0;
}

int GetObjectA(HGDIOBJ h, int count, LPVOID buffer)
{
    Object* o = lookup(h);
    if (!o)
        return 0;
    // With a null buffer this returns the size the full record needs. Otherwise it copies
    // min(count, size) bytes and returns that number, copying nothing when count is zero or
    // negative.
    auto put = [&](const void* data, int size) {
        if (!buffer)
            return size;
        const int n = std::min(count, size);
        if (n <= 0)
            return 0;
        std::memcpy(buffer, data, (size_t)n);
        return n;
    };
    switch (o->kind) {
    case Kind::Pen: {
        const Pen* p = static_cast<Pen*>(o);
        LOGPEN lp{p->style, {p->width, 0}, p->color};
        return put(&lp, sizeof lp);
    }
    case Kind::Brush: {
        const Brush* b = static_cast<Brush*>(o);
        // lbHatch carries the hatch style for hatched brushes. For every other style it is
        // patternHandle, which CreatePatternBrush sets to the source bitmap's handle.
        LOGBRUSH lb{b->style, b->color, b->style == BS_HATCHED ? (UINT_PTR)b->hatch : b->patternHandle};
        return put(&lb, sizeof lb);
    }
    case Kind::Font: return put(&static_cast<Font*>(o)->lf, sizeof(LOGFONTA));
    case Kind::Bitmap: {
        Bitmap* b = static_cast<Bitmap*>(o);
        DIBSECTION ds{};
        ds.dsBm.bmWidth = b->width();
        ds.dsBm.bmHeight = b->height();
        ds.dsBm.bmPlanes = 1;
        // A DIB section reports its real depth, its padded stride and a pointer to its raw bits.
        // Other bitmaps report 1 bit when monochrome and 32 otherwise, with rows padded to 16
        // bits; a mono bitmap 10 pixels wide gives (25 / 16) * 2 = 2 bytes per row.
        if (b->dib) {
            ds.dsBm.bmBitsPixel = b->header.biBitCount;
            ds.dsBm.bmWidthBytes = dibStride(b->width(), b->header.biBitCount);
            ds.dsBm.bmBits = b->bits.data();
            ds.dsBmih = b->header;
            ds.dsBmih.biSizeImage = (DWORD)b->bits.size();
        } else {
            ds.dsBm.bmBitsPixel = b->mono ? 1 : 32;
            ds.dsBm.bmWidthBytes = b->mono ? ((b->width() + 15) / 16) * 2 : b->width() * 4;
        }
        // The whole DIBSECTION is copied only for a DIB section and only when the caller's buffer
        // can hold it; otherwise just its BITMAP part is copied.
        if (b->dib && count >= (int)sizeof(DIBSECTION))
            return put(&ds, sizeof ds);
        return put(&ds.dsBm, sizeof(BITMAP));
    }
    case Kind::Palette: {
        // A palette's record is only its entry count, as a WORD.
        WORD n = (WORD)static_cast<Palette*>(o)->entries.size();
        return put(&n, sizeof n);
    }
    case Kind::Region: return 0;
    }
    return 0;
}

// Keeps the full style, end cap and join bits included. A null brush replaces only the dash bits
// with PS_NULL. Dash lengths are stored only for PS_USERSTYLE, and only when an array is given.
HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount, const DWORD* styles)
{
    auto p = make<Pen>();
    p->style = style;
    p->width = (int)width;
    p->color = brush ? brush->lbColor : 0;
    if (brush && brush->lbStyle == BS_NULL)
        p->style = (style & ~PS_STYLE_MASK) | PS_NULL;
    if ((style & PS_STYLE_MASK) == PS_USERSTYLE && styles)
        p->userStyle.assign(styles, styles + styleCount);
    return (HPEN)registerObject(p);
}

// Drops every bit outside PS_STYLE_MASK, makes a style whose dash style lies beyond PS_INSIDEFRAME
// solid, and clamps a negative width to 0.
HPEN CreatePen(int style, int width, COLORREF color)
{
    auto p = make<Pen>();
    p->style = (UINT)style & PS_STYLE_MASK;
    if (p->dashStyle() > PS_INSIDEFRAME)
        p->style = PS_SOLID;
    p->width = std::max(0, width);
    p->color = color;
    return (HPEN)registerObject(p);
}

// Only the x of lopnWidth is used as the width. A null record gives a null handle.
HPEN CreatePenIndirect(const LOGPEN* lp)
{
    return lp ? CreatePen((int)lp->lopnStyle, lp->lopnWidth.x, lp->lopnColor) : nullptr;
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    auto b = make<Brush>();
    b->color = color;
    return (HBRUSH)registerObject(b);
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color)
{
    // A hatch outside HS_HORIZONTAL..HS_DIAGCROSS gives a null handle instead of a brush.
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS)
        return nullptr;
    auto b = make<Brush>();
    b->style = BS_HATCHED;
    b->hatch = hatch;
    b->color = color;
    return (HBRUSH)registerObject(b);
}

// The bitmap is refreshed from its raw bits first, so a DIB section's brush shows what the caller
// last wrote into its memory. The brush takes the image and its mono flag; the handle is kept for
// GetObject's lbHatch.
HBRUSH CreatePatternBrush(HBITMAP bitmap)
{
    Bitmap* bm = lookupAs<Bitmap>(bitmap, Kind::Bitmap);
    if (!bm)
        return nullptr;
    bm->loadFromBits();
    auto b = make<Brush>();
    b->style = BS_PATTERN;
    // The brush keeps a copy: the bitmap may be deleted while the brush lives.
    b->pattern = bm->image.copy();
    b->monoPattern = bm->mono;
    b->patternHandle = (UINT_PTR)bitmap;
    return (HBRUSH)registerObject(b);
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* lb)
{
    if (!lb)
        return nullptr;
    // Solid and hatched records reuse their direct creators, and for pattern styles lbHatch holds
    // the bitmap handle. Any other style gives a null handle.
    switch (lb->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(lb->lbColor);
    case BS_NULL: {
        auto b = make<Brush>();
        b->style = BS_NULL;
        return (HBRUSH)registerObject(b);
    }
    case BS_HATCHED: return CreateHatchBrush((int)lb->lbHatch, lb->lbColor);
    case BS_PATTERN: case BS_PATTERN8X8: return CreatePatternBrush((HBITMAP)lb->lbHatch);
    default: return nullptr;
    }
}

HFONT CreateFontIndirectA(const LOGFONTA* lf)
{
    if (!lf)
        return nullptr;
    auto f = make<Font>();
    f->lf = *lf;
    // Forces the last face-name byte to zero, so a name that fills the whole field still ends
    // inside it.
    f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
    return (HFONT)registerObject(f);
}

// The two records share their layout up to lfFaceName, so the numeric fields are copied as raw
// bytes. The wide face name is read up to its terminator or LF_FACESIZE characters, converted to
// UTF-8, and fitted into the narrow field by CopyToField.
HFONT CreateFontIndirectW(const LOGFONTW* lfw)
{
    if (!lfw)
        return nullptr;
    LOGFONTA lf{};
    std::memcpy(&lf, lfw, offsetof(LOGFONTA, lfFaceName));
    int n = 0;
    while (n < LF_FACESIZE && lfw->lfFaceName[n])
        ++n;
    const QByteArray face = QString::fromUtf16(lfw->lfFaceName, n).toUtf8();
    CString::CopyToField(lf.lfFaceName, LF_FACESIZE, face.constData());
    return CreateFontIndirectA(&lf);
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCSTR faceName)
{
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    // Each DWORD flag is cut to the byte LOGFONTA stores; an italic of 0x101, for example, becomes
    // 1.
    lf.lfItalic = (BYTE)italic;
    lf.lfUnderline = (BYTE)underline;
    lf.lfStrikeOut = (BYTE)strikeOut;
    lf.lfCharSet = (BYTE)charSet;
    lf.lfOutPrecision = (BYTE)outPrecision;
    lf.lfClipPrecision = (BYTE)clipPrecision;
    lf.lfQuality = (BYTE)quality;
    lf.lfPitchAndFamily = (BYTE)pitchAndFamily;
    CString::CopyToField(lf.lfFaceName, LF_FACESIZE, faceName);
    return CreateFontIndirectA(&lf);
}

// ---------------------------------------------------------------- bitmaps

namespace {
// Allocates a black RGB32 image for a device-dependent bitmap. A zero or negative width or height
// gives a 1x1 monochrome bitmap instead of failing; only a failed image allocation returns null.
HBITMAP newBitmap(int w, int h, bool mono)
{
    if (w <= 0 || h <= 0)
        w = h = 1, mono = true;
    auto b = make<Bitmap>();
    b->image = QImage(w, h, QImage::Format_RGB32);
    if (b->image.isNull())
        return nullptr;
    b->image.fill(0xFF000000u);
    b->mono = mono;
    return (HBITMAP)registerObject(b);
}

// Rows padded to 16 bits, top-down (the layout of CreateBitmap and Get/SetBitmapBits).
int ddbStride(int w, int bpp) { return ((w * bpp + 15) / 16) * 2; }

// Decodes device-dependent rows into the image and stops at the first row that would read past
// count bytes, so a short buffer leaves the lower rows as they were. Depth 1 maps a set bit to
// white, 16 is 5-5-5, 24 is BGR, and any other depth is read as 32-bit BGRX.
void readDdbBits(Bitmap* b, int bpp, const uint8_t* src, size_t count)
{
    const int w = b->width(), h = b->height(), stride = ddbStride(w, bpp);
    for (int y = 0; y < h; ++y) {
        if ((size_t)(y + 1) * stride > count)
            break;
        const uint8_t* row = src + (size_t)y * stride;
        auto* out = reinterpret_cast<uint32_t*>(b->image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            uint32_t p = 0;
            switch (bpp) {
            // Bit 7 of each byte is the leftmost pixel; x = 9, for example, reads bit 6 of byte 1
            // (0x80 >> 1).
            case 1: p = (row[x >> 3] & (0x80 >> (x & 7))) ? 0xFFFFFF : 0; break;
            case 16: {
                const unsigned v = row[2 * x] | (row[2 * x + 1] << 8);
                const unsigned r = (v >> 10) & 31, g = (v >> 5) & 31, bl = v & 31;
                // Widens each 5-bit channel to 8 bits by repeating its top bits: 31 becomes 248 |
                // 7 = 255 and 16 becomes 128 | 4 = 132, so full intensity stays full.
                p = ((r << 3 | r >> 2) << 16) | ((g << 3 | g >> 2) << 8) | (bl << 3 | bl >> 2);
                break;
            }
            case 24: p = (row[3 * x + 2] << 16) | (row[3 * x + 1] << 8) | row[3 * x]; break;
            default: p = (row[4 * x + 2] << 16) | (row[4 * x + 1] << 8) | row[4 * x]; break;
            }
            // Image pixels are always opaque: alpha is set to 0xFF whatever the source holds.
            out[x] = 0xFF000000u | p;
        }
    }
}
} // namespace

// The depth is planes times bits per pixel, and the bitmap is monochrome only when that product is
// 1. Initial bits are read only for depths 1, 16, 24 and 32, with the buffer taken to hold
// ddbStride * height bytes. Any other depth, or no bits at all, leaves the bitmap black.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
{
    const int bpp = (int)(planes * bitsPerPixel);
    HBITMAP h = newBitmap(width, height, bpp == 1);
    Bitmap* b = lookupAs<Bitmap>(h, Kind::Bitmap);
    if (b && bits && width > 0 && height > 0 && (bpp == 1 || bpp == 16 || bpp == 24 || bpp == 32))
        readDdbBits(b, bpp, static_cast<const uint8_t*>(bits), (size_t)ddbStride(width, bpp) * height);
    return h;
}

HBITMAP CreateBitmapIndirect(const BITMAP* bm)
{
    return bm ? CreateBitmap(bm->bmWidth, bm->bmHeight, bm->bmPlanes, bm->bmBitsPixel, bm->bmBits) : nullptr;
}

// Follows the DC's bitmap. A memory DC with no bitmap, or with a monochrome non-DIB bitmap
// selected, gets a monochrome bitmap. A DIB section, any other DC, or a null or unknown DC gives
// colour.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height)
{
    DCImpl* d = dcFromHandle(dc);
    bool mono = false;
    if (d && d->memory) {
        Bitmap* cur = d->st.bitmap.get();
        mono = !cur || (cur->mono && !cur->dib);
    }
    return newBitmap(width, height, mono);
}

HBITMAP LoadBitmapA(HINSTANCE, LPCSTR name)
{
    const uintptr_t v = reinterpret_cast<uintptr_t>(name);
    // A null value, or one with bits set above the low 16, is a string name and is refused.
    if (v == 0 || (v >> 16) != 0)
        return nullptr; // only integer resource ids name bitmaps here
    const ResourceBitmap* res = FindResourceBitmap((UINT)v);
    if (!res || !res->pixels || res->width <= 0 || res->height <= 0)
        return nullptr;
    HBITMAP h = newBitmap(res->width, res->height, false);
    Bitmap* b = lookupAs<Bitmap>(h, Kind::Bitmap);
    // Copies the resource pixels row by row, replacing each top byte with full alpha.
    for (int y = 0; y < res->height; ++y) {
        auto* out = reinterpret_cast<uint32_t*>(b->image.scanLine(y));
        for (int x = 0; x < res->width; ++x)
            out[x] = 0xFF000000u | (res->pixels[(size_t)y * res->width + x] & 0xFFFFFF);
    }
    return h;
}

// Produces device-dependent rows: 1 bit per pixel for monochrome bitmaps and 32 for others, padded
// to 16 bits. A null buffer returns the full size. Otherwise the copy stops at count bytes,
// possibly partway through a row. Example: a mono 10x2 bitmap has 2-byte rows and a total of 4.
LONG GetBitmapBits(HBITMAP bitmap, LONG count, LPVOID bits)
{
    Bitmap* b = lookupAs<Bitmap>(bitmap, Kind::Bitmap);
    if (!b || count < 0)
        return 0;
    b->loadFromBits();
    const int bpp = b->mono ? 1 : 32, w = b->width(), stride = ddbStride(w, bpp);
    const LONG total = stride * b->height();
    if (!bits)
        return total;
    auto* out = static_cast<uint8_t*>(bits);
    const LONG n = std::min(count, total);
    std::vector<uint8_t> row((size_t)stride);
    LONG written = 0;
    for (int y = 0; y < b->height() && written < n; ++y) {
        std::fill(row.begin(), row.end(), 0);
        const auto* in = reinterpret_cast<const uint32_t*>(b->image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            // Any non-black pixel becomes a set bit. In 32-bit rows the fourth byte stays zero
            // from the row clear.
            if (bpp == 1) {
                if (in[x] & 0xFFFFFF)
                    row[x >> 3] |= (uint8_t)(0x80 >> (x & 7));
            } else {
                row[4 * x] = in[x] & 0xFF;
                row[4 * x + 1] = (in[x] >> 8) & 0xFF;
                row[4 * x + 2] = (in[x] >> 16) & 0xFF;
            }
        }
        const LONG k = std::min<LONG>(stride, n - written);
        std::memcpy(out + written, row.data(), (size_t)k);
        written += k;
    }
    return written;
}

// The current raw bits are loaded first, so rows the buffer does not reach keep their pixels, and
// the result is then written back for DIB sections. The return is count capped at the bitmap's
// full size, even when fewer whole rows were decoded.
LONG SetBitmapBits(HBITMAP bitmap, DWORD count, const void* bits)
{
    Bitmap* b = lookupAs<Bitmap>(bitmap, Kind::Bitmap);
    if (!b || !bits || b->stock)
        return 0;
    b->loadFromBits();
    const int bpp = b->mono ? 1 : 32;
    readDdbBits(b, bpp, static_cast<const uint8_t*>(bits), count);
    b->storeToBits();
    return (LONG)std::min<DWORD>(count, (DWORD)(ddbStride(b->width(), bpp) * b->height()));
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE, DWORD)
{
    if (bits)
        *bits = nullptr;
    if (!info)
        return nullptr;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    const int bpp = h.biBitCount;
    // Width must be positive, height non-zero (negative means top-down), and the depth one of the
    // DIB depths.
    if (h.biWidth <= 0 || h.biHeight == 0 || (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32))
        return nullptr;
    // Masks describe 16- and 32-bit pixels only; a palette format with masks has no colour table to read.
    if (h.biCompression != BI_RGB && (h.biCompression != BI_BITFIELDS || (bpp != 16 && bpp != 32)))
        return nullptr;
    const int64_t rows = std::abs((int64_t)h.biHeight);
    const int64_t size = (int64_t)dibStride(h.biWidth, bpp) * rows;
    // Caps the raw buffer at 2^31 bytes and each side at 65535, so size fits the DWORD of
    // biSizeImage and rows fits the int that QImage takes.
    if (size <= 0 || size > (int64_t)1 << 31 || h.biWidth > 65535 || rows > 65535)
        return nullptr;
    auto b = make<Bitmap>();
    b->dib = true;
    b->header = h;
    b->header.biSize = sizeof(BITMAPINFOHEADER);
    b->header.biSizeImage = (DWORD)size;
    const int ncolors = dibColorCount(h);
    // With bitfields, the first three bmiColors entries are the red, green and blue masks.
    // Otherwise a palette format copies the caller's table for DIB_RGB_COLORS and takes the
    // standard table for any other usage.
    if (h.biCompression == BI_BITFIELDS) {
        b->colors.resize(3);
        std::memcpy(b->colors.data(), info->bmiColors, 3 * sizeof(RGBQUAD));
    } else if (ncolors > 0) {
        b->colors.resize((size_t)ncolors);
        if (usage == DIB_RGB_COLORS)
            std::memcpy(b->colors.data(), info->bmiColors, (size_t)ncolors * sizeof(RGBQUAD));
        else
            b->colors = standardColorTable(bpp);
        b->mono = bpp == 1;
    }
    b->bits.assign((size_t)size, 0);
    b->image = QImage(h.biWidth, (int)rows, QImage::Format_RGB32);
    if (b->image.isNull())
        return nullptr;
    b->loadFromBits();
    b->mono = false; // a DIB section keeps its colour table; drawing into it is in colour
    // The raw pointer comes from the object the table keeps alive, and it reaches the caller only
    // after registration, so any earlier failure leaves *bits null as set on entry.
    void* p = b->bits.data();
    HBITMAP handle = (HBITMAP)registerObject(b);
    if (bits)
        *bits = p;
    return handle;
}

// With biBitCount zero it only fills the header from the bitmap and returns 1. Otherwise it
// describes and encodes rows in the depth the caller asks for, whatever depth the bitmap itself
// has.
int GetDIBits(HDC, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info, UINT)
{
    Bitmap* b = lookupAs<Bitmap>(bitmap, Kind::Bitmap);
    if (!b || !info)
        return 0;
    b->loadFromBits();
    BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biBitCount == 0) {
        // Only the bitmap's description is asked for.
        h.biSize = sizeof(BITMAPINFOHEADER);
        h.biWidth = b->width();
        h.biHeight = b->height();
        h.biPlanes = 1;
        h.biBitCount = b->dib ? b->header.biBitCount : (b->mono ? 1 : 32);
        h.biCompression = BI_RGB;
        h.biSizeImage = (DWORD)(dibStride(b->width(), h.biBitCount) * b->height());
        return 1;
    }
    const int bpp = h.biBitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return 0;
    if (h.biWidth <= 0 || h.biHeight == 0)
        return 0;
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biPlanes = 1;
    if (h.biCompression != BI_BITFIELDS)
        h.biCompression = BI_RGB;
    h.biSizeImage = (DWORD)(dibStride(h.biWidth, bpp) * std::abs(h.biHeight));
    std::vector<RGBQUAD> table;
    // Palette depths get a full table of 2^bpp entries: the DIB section's own table when the
    // depths match, otherwise the standard one, padded or cut to size. biClrUsed 0 tells the
    // caller the table is full.
    if (bpp <= 8) {
        if (b->dib && b->header.biBitCount == bpp && !b->colors.empty())
            table = b->colors;
        else
            table = standardColorTable(bpp);
        table.resize((size_t)1 << bpp);
        std::memcpy(info->bmiColors, table.data(), table.size() * sizeof(RGBQUAD));
        h.biClrUsed = 0;
    } else if (h.biCompression == BI_BITFIELDS) {
        // masks stay as the caller gave them
    }
    // With no buffer only the header and colour table are filled, and the return is lines capped
    // at the height, whatever start is.
    if (!bits)
        return (int)std::min<UINT>(lines, (UINT)std::abs(h.biHeight));
    const int rows = std::abs(h.biHeight);
    if ((int)start >= rows)
        return 0;
    const int n = std::min((int)lines, rows - (int)start);
    QImage src = b->image;
    // When the caller's size differs from the bitmap's, the image is first cropped or padded with
    // black to that size. Reading a 10x5 bitmap as 20 wide, for example, makes the right 10
    // columns black.
    if (src.width() != h.biWidth || src.height() != rows) {
        QImage sized(h.biWidth, rows, QImage::Format_RGB32);
        sized.fill(0xFF000000u);
        for (int y = 0; y < std::min(rows, src.height()); ++y)
            std::memcpy(sized.scanLine(y), src.constScanLine(y), (size_t)std::min(h.biWidth, src.width()) * 4);
        src = sized;
    }
    // Tells encodeDib how many entries to read: the full table for palette depths, three masks for
    // bitfields, none otherwise.
    const int ncolors = bpp <= 8 ? (1 << bpp) : (h.biCompression == BI_BITFIELDS ? 3 : 0);
    encodeDib(src, h, bpp <= 8 ? table.data() : info->bmiColors, ncolors, bits, (int)start, n);
    return n;
}

// Decodes the caller's rows and copies them over the bitmap, clipped to its width and height;
// monochrome bitmaps pass each pixel through monoOf. The return is end - first as decodeDib
// reported it.
int SetDIBits(HDC, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage)
{
    Bitmap* b = lookupAs<Bitmap>(bitmap, Kind::Bitmap);
    if (!b || !bits || !info || b->stock)
        return 0;
    // Loading first keeps every row outside the decoded range as the raw bits hold it, since
    // storeToBits later writes the whole image back.
    b->loadFromBits();
    QImage decoded;
    int first = 0, end = 0;
    if (!decodeDib(info, usage, bits, (int)start, (int)lines, &decoded, &first, &end))
        return 0;
    for (int y = first; y < end && y < b->height(); ++y) {
        auto* out = reinterpret_cast<uint32_t*>(b->image.scanLine(y));
        const auto* in = reinterpret_cast<const uint32_t*>(decoded.constScanLine(y));
        for (int x = 0; x < std::min(b->width(), decoded.width()); ++x)
            out[x] = b->mono ? (0xFF000000u | monoOf(in[x])) : in[x];
    }
    b->storeToBits();
    return end - first;
}

// Makes a colour device-dependent bitmap of the header's width and absolute height. Only with
// CBM_INIT and both bits and info does it fill the bitmap through SetDIBits, using info's own
// height as the line count.
HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info,
                       UINT usage)
{
    if (!header)
        return nullptr;
    HBITMAP h = newBitmap(header->biWidth, std::abs(header->biHeight), false);
    (void)dc;
    if ((init & CBM_INIT) && bits && info)
        SetDIBits(dc, h, 0, (UINT)std::abs(info->bmiHeader.biHeight), bits, info, usage);
    return h;
}

// ---------------------------------------------------------------- regions

namespace {
// Orders the corners, so either corner order gives the same rectangle, with right and bottom
// exclusive. Example: (10, 5, 2, 1) gives QRect(2, 1, 8, 4), covering x 2..9 and y 1..4.
QRect normRect(int x1, int y1, int x2, int y2)
{
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    return QRect(x1, y1, x2 - x1, y2 - y1);
}
HRGN newRegion(const QRegion& r)
{
    auto o = make<Region>();
    o->region = r;
    return (HRGN)registerObject(o);
}
// Rasterises the rounded rectangle, with a cw by ch corner ellipse, into spans, and joins the
// outline and interior spans into one region. The huge clip rectangle keeps any span from being
// cut. An empty rectangle gives an empty region.
QRegion roundRegion(int x1, int y1, int x2, int y2, int cw, int ch)
{
    const QRect r = normRect(x1, y1, x2, y2);
    if (r.isEmpty())
        return {};
    Spans outline, interior;
    const QRect unbounded(INT_MIN / 4, INT_MIN / 4, INT_MAX / 2, INT_MAX / 2);
    roundRectSpans(r.left(), r.top(), r.left() + r.width(), r.top() + r.height(), cw, ch, unbounded, &outline,
                   &interior);
    outline.insert(outline.end(), interior.begin(), interior.end());
    return spansToRegion(outline);
}
// Points are consumed across the polygons in order, counts[i] at a time, and shifted half a pixel
// so they sit at pixel centres. WINDING selects winding fill; any other mode fills as non-winding.
QRegion polygonRegion(const POINT* pts, const INT* counts, int polygons, int mode)
{
    std::vector<std::vector<QPointF>> polys;
    int k = 0;
    for (int i = 0; i < polygons; ++i) {
        std::vector<QPointF> poly;
        for (int j = 0; j < counts[i]; ++j, ++k)
            poly.emplace_back(pts[k].x + 0.5, pts[k].y + 0.5);
        polys.push_back(std::move(poly));
    }
    Spans spans;
    const QRect unbounded(INT_MIN / 4, INT_MIN / 4, INT_MAX / 2, INT_MAX / 2);
    fillPolygons(polys, mode == WINDING, unbounded, spans);
    return spansToRegion(spans);
}
} // namespace

HRGN CreateRectRgn(int x1, int y1, int x2, int y2) { return newRegion(QRegion(normRect(x1, y1, x2, y2))); }
HRGN CreateRectRgnIndirect(LPCRECT r) { return r ? CreateRectRgn(r->left, r->top, r->right, r->bottom) : nullptr; }
HRGN CreateEllipticRgn(int x1, int y1, int x2, int y2)
{
    const QRect r = normRect(x1, y1, x2, y2);
    // Using the rectangle's full width and height as the corner ellipse turns the rounded
    // rectangle into an ellipse.
    return newRegion(roundRegion(x1, y1, x2, y2, r.width(), r.height()));
}
HRGN CreateEllipticRgnIndirect(LPCRECT r) { return r ? CreateEllipticRgn(r->left, r->top, r->right, r->bottom) : nullptr; }
HRGN CreateRoundRectRgn(int x1, int y1, int x2, int y2, int w, int h) { return newRegion(roundRegion(x1, y1, x2, y2, w, h)); }
HRGN CreatePolygonRgn(const POINT* points, int count, int mode)
{
    // Fewer than two points gives a null handle. A single polygon then goes through the
    // multi-polygon path with a one-entry count array.
    if (!points || count < 2)
        return nullptr;
    const INT counts[1] = {count};
    return newRegion(polygonRegion(points, counts, 1, mode));
}
HRGN CreatePolyPolygonRgn(const POINT* points, const INT* counts, int polygons, int mode)
{
    if (!points || !counts || polygons <= 0)
        return nullptr;
    return newRegion(polygonRegion(points, counts, polygons, mode));
}

int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode)
{
    Region* d = lookupAs<Region>(dest, Kind::Region);
    Region* ra = lookupAs<Region>(a, Kind::Region);
    Region* rb = lookupAs<Region>(b, Kind::Region);
    // RGN_COPY needs only a; every other mode also needs b. The destination may be one of the
    // sources, because each operation builds a new QRegion before assigning it.
    if (!d || !ra || (mode != RGN_COPY && !rb))
        return ERROR;
    switch (mode) {
    case RGN_AND: d->region = ra->region.intersected(rb->region); break;
    case RGN_OR: d->region = ra->region.united(rb->region); break;
    case RGN_XOR: d->region = ra->region.xored(rb->region); break;
    case RGN_DIFF: d->region = ra->region.subtracted(rb->region); break;
    case RGN_COPY: d->region = ra->region; break;
    default: return ERROR;
    }
    return regionType(d->region);
}

BOOL EqualRgn(HRGN a, HRGN b)
{
    Region* ra = lookupAs<Region>(a, Kind::Region);
    Region* rb = lookupAs<Region>(b, Kind::Region);
    return ra && rb && ra->region == rb->region;
}

int OffsetRgn(HRGN region, int dx, int dy)
{
    Region* r = lookupAs<Region>(region, Kind::Region);
    if (!r)
        return ERROR;
    r->region.translate(dx, dy);
    return regionType(r->region);
}

int GetRgnBox(HRGN region, LPRECT rect)
{
    Region* r = lookupAs<Region>(region, Kind::Region);
    if (!r || !rect)
        return ERROR;
    // Right and bottom are left + width and top + height, so the box is exclusive. An empty region
    // gives an all-zero rectangle but still returns its type.
    const QRect b = r->region.boundingRect();
    if (b.isEmpty())
        *rect = RECT{0, 0, 0, 0};
    else
        *rect = RECT{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
    return regionType(r->region);
}

BOOL PtInRegion(HRGN region, int x, int y)
{
    Region* r = lookupAs<Region>(region, Kind::Region);
    return r && r->region.contains(QPoint(x, y));
}

BOOL RectInRegion(HRGN region, LPCRECT rect)
{
    Region* r = lookupAs<Region>(region, Kind::Region);
    // The rectangle is normalised first, so reversed corners test the same area.
    return r && rect && r->region.intersects(normRect(rect->left, rect->top, rect->right, rect->bottom));
}

BOOL SetRectRgn(HRGN region, int x1, int y1, int x2, int y2)
{
    Region* r = lookupAs<Region>(region, Kind::Region);
    if (!r)
        return FALSE;
    r->region = QRegion(normRect(x1, y1, x2, y2));
    return TRUE;
}

// ---------------------------------------------------------------- palettes

HPALETTE CreatePalette(const LOGPALETTE* lp)
{
    if (!lp)
        return nullptr;
    auto p = make<Palette>();
    // Entries are copied from the record's trailing array using palNumEntries, so the caller's
    // block must hold that many.
    p->entries.assign(lp->palPalEntry, lp->palPalEntry + lp->palNumEntries);
    return (HPALETTE)registerObject(p);
}

// With a null buffer this returns the total entry count. Otherwise it copies from start until
// count entries are done or the palette ends. Example: 16 entries, start 14 and count 5 give 2.
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, LPPALETTEENTRY entries)
{
    Palette* p = lookupAs<Palette>(palette, Kind::Palette);
    if (!p)
        return 0;
    if (!entries)
        return (UINT)p->entries.size();
    UINT n = 0;
    for (; n < count && start + n < p->entries.size(); ++n)
        entries[n] = p->entries[start + n];
    return n;
}

// Picks the entry at the smallest squared RGB distance. On a tie the first such index wins, since
// only a strictly smaller distance replaces it. An empty or unknown palette gives CLR_INVALID.
UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color)
{
    Palette* p = lookupAs<Palette>(palette, Kind::Palette);
    if (!p || p->entries.empty())
        return CLR_INVALID;
    UINT best = 0;
    long bestD = LONG_MAX;
    for (UINT i = 0; i < p->entries.size(); ++i) {
        const PALETTEENTRY& e = p->entries[i];
        const long dr = e.peRed - GetRValue(color), dg = e.peGreen - GetGValue(color), db = e.peBlue - GetBValue(color);
        const long d = dr * dr + dg * dg + db * db;
        if (d < bestD)
            bestD = d, best = i;
    }
    return best;
}

// ---------------------------------------------------------------- system colours

namespace {
// Colours SetSysColors gave, by index.
std::unordered_map<int, COLORREF>& ChangedSysColors()
{
    // Holds only the indexes SetSysColors changed; GetSysColor falls back to DefaultSysColor for
    // all the others.
    static std::unordered_map<int, COLORREF> changed;
    return changed;
}
std::unordered_map<int, HGDIOBJ>& SysColorBrushes()
{
    // One brush handle per system colour index, made on first request by GetSysColorBrush and
    // recoloured in place by SetSysColors.
    static std::unordered_map<int, HGDIOBJ> brushes;
    return brushes;
}
DWORD DefaultSysColor(int index);
} // namespace

DWORD GetSysColor(int index)
{
    const auto& changed = ChangedSysColors();
    const auto it = changed.find(index);
    return it != changed.end() ? it->second : DefaultSysColor(index);
}

// Indexes outside 0..COLOR_MENUBAR are skipped without failing the call. Each stored colour has
// its top byte cleared. An existing brush for that index is recoloured, so handles already handed
// out draw in the new colour.
BOOL SetSysColors(int count, const int* elements, const COLORREF* values)
{
    if (count < 0 || (count > 0 && (!elements || !values)))
        return FALSE;
    for (int i = 0; i < count; ++i) {
        if (elements[i] < 0 || elements[i] > COLOR_MENUBAR)
            continue;
        ChangedSysColors()[elements[i]] = values[i] & 0xFFFFFF;
        const auto brush = SysColorBrushes().find(elements[i]);
        if (brush != SysColorBrushes().end())
            if (Brush* b = lookupAs<Brush>(brush->second, Kind::Brush))
                b->color = values[i] & 0xFFFFFF;
    }
    return TRUE;
}

namespace {
DWORD DefaultSysColor(int index)
{
    // An index with no case here, including any beyond COLOR_MENUBAR, gives black (0).
    switch (index) {
    case COLOR_SCROLLBAR: return RGB(192, 192, 192);
    case COLOR_BACKGROUND: return RGB(0, 128, 128);
    case COLOR_ACTIVECAPTION: return RGB(0, 0, 128);
    case COLOR_INACTIVECAPTION: return RGB(128, 128, 128);
    case COLOR_MENU: return RGB(192, 192, 192);
    case COLOR_WINDOW: return RGB(255, 255, 255);
    case COLOR_WINDOWFRAME: return RGB(0, 0, 0);
    case COLOR_MENUTEXT: return RGB(0, 0, 0);
    case COLOR_WINDOWTEXT: return RGB(0, 0, 0);
    case COLOR_CAPTIONTEXT: return RGB(255, 255, 255);
    case COLOR_ACTIVEBORDER: return RGB(192, 192, 192);
    case COLOR_INACTIVEBORDER: return RGB(192, 192, 192);
    case COLOR_APPWORKSPACE: return RGB(128, 128, 128);
    case COLOR_HIGHLIGHT: return RGB(0, 0, 128);
    case COLOR_HIGHLIGHTTEXT: return RGB(255, 255, 255);
    case COLOR_BTNFACE: return RGB(192, 192, 192);
    case COLOR_BTNSHADOW: return RGB(128, 128, 128);
    case COLOR_GRAYTEXT: return RGB(128, 128, 128);
    case COLOR_BTNTEXT: return RGB(0, 0, 0);
    case COLOR_INACTIVECAPTIONTEXT: return RGB(192, 192, 192);
    case COLOR_BTNHIGHLIGHT: return RGB(255, 255, 255);
    case COLOR_3DDKSHADOW: return RGB(0, 0, 0);
    case COLOR_3DLIGHT: return RGB(223, 223, 223);
    case COLOR_INFOTEXT: return RGB(0, 0, 0);
    case COLOR_INFOBK: return RGB(255, 255, 225);
    case COLOR_HOTLIGHT: return RGB(0, 0, 255);
    case COLOR_GRADIENTACTIVECAPTION: return RGB(16, 132, 208);
    case COLOR_GRADIENTINACTIVECAPTION: return RGB(181, 181, 181);
    case COLOR_MENUHILIGHT: return RGB(0, 0, 128);
    case COLOR_MENUBAR: return RGB(192, 192, 192);
    default: return 0;
    }
}
} // namespace

HBRUSH GetSysColorBrush(int index)
{
    auto& brushes = SysColorBrushes();
    if (index < 0 || index > COLOR_MENUBAR)
        return nullptr;
    auto it = brushes.find(index);
    if (it != brushes.end())
        return (HBRUSH)it->second;
    // Made once per index with the current colour and flagged stock, so DeleteObject on it reports
    // success without freeing it, and later calls return the same handle.
    auto b = make<Brush>();
    b->color = GetSysColor(index);
    b->stock = true;
    HGDIOBJ h = registerObject(b);
    brushes[index] = h;
    return (HBRUSH)h;
}

// The product is taken in 64 bits, then divided with halves rounded away from zero. Example:
// MulDiv(5, 3, 2) gives (15 + 1) / 2 = 8, and with a = -5 the same 8 is negated to -8. A zero
// divisor, or a result outside int, gives -1.
int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    int64_t p = (int64_t)a * b;
    // Round half away from zero.
    const bool negative = (p < 0) != (c < 0);
    const int64_t ap = p < 0 ? -p : p, ac = c < 0 ? -(int64_t)c : c;
    int64_t q = (ap + ac / 2) / ac;
    if (negative)
        q = -q;
    if (q > INT_MAX || q < INT_MIN)
        return -1;
    return (int)q;
}

// ---------------------------------------------------------------- bridges

bool GdiGetBitmapImage(HBITMAP bitmap, QImage* out)
{
    Bitmap* b = lookupAs<Bitmap>(bitmap, Kind::Bitmap);
    if (!b || !out)
        return false;
    // Refreshes from the raw bits first, so a DIB section's image reflects writes to its memory;
    // the caller then gets a deep copy it may change freely.
    b->loadFromBits();
    *out = b->image.copy();
    return true;
}

HBITMAP GdiCreateBitmapFromImage(const QImage& image)
{
    if (image.isNull())
        return nullptr;
    auto b = make<Bitmap>();
    // Converting to RGB32 makes every pixel opaque, like the other images here.
    b->image = image.convertToFormat(QImage::Format_RGB32);
    return (HBITMAP)registerObject(b);
}

bool GdiGetRegion(HRGN region, QRegion* out)
{
    Region* r = lookupAs<Region>(region, Kind::Region);
    if (!r || !out)
        return false;
    *out = r->region;
    return true;
}

HRGN GdiCreateRegion(const QRegion& region) { return newRegion(region); }

bool GdiGetFont(HFONT font, QFont* out)
{
    Font* f = lookupAs<Font>(font, Kind::Font);
    if (!f || !out)
        return false;
    *out = qtFont(f->lf);
    return true;
}

// ---------------------------------------------------------------- wrapper classes

CGdiObject::~CGdiObject()
{
    // Ownership is cleared and m_hObject nulled before the delete, so DeleteObject does not reach
    // back into this wrapper. A wrapper that Attach did not make owner still deletes the handle it
    // refers to.
    if (m_hObject) {
        if (Object* o = lookup(m_hObject); o && o->owner == this)
            o->owner = nullptr;
        HGDIOBJ h = m_hObject;
        m_hObject = nullptr;
        ::DeleteObject(h);
    }
}

// An unknown handle gives null; a known one gives its owner, or a wrapper the object owns and
// destroys with itself.
CGdiObject* CGdiObject::FromHandle(HGDIOBJ h) { return wrapperOf(lookup(h)); }

// Takes ownership only of a non-stock handle that no wrapper owns yet. Either way the wrapper now
// refers to the handle, and its destructor will delete it. A non-null handle missing from the
// table is accepted too.
BOOL CGdiObject::Attach(HGDIOBJ h)
{
    if (!h)
        return FALSE;
    Object* o = lookup(h);
    if (o && !o->stock && !o->owner)
        o->owner = this;
    m_hObject = h;
    return TRUE;
}

// Gives up the handle without deleting it; ownership is dropped only if this wrapper held it.
HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ h = m_hObject;
    if (Object* o = lookup(h); o && o->owner == this)
        o->owner = nullptr;
    m_hObject = nullptr;
    return h;
}

BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject)
        return FALSE;
    return ::DeleteObject(Detach()); // may destroy this wrapper when it is a handle's own: nothing follows
}

int CGdiObject::GetObject(int count, LPVOID buffer) const { return ::GetObjectA(m_hObject, count, buffer); }
UINT CGdiObject::GetObjectType() const { return ::GetObjectType(m_hObject); }
BOOL CGdiObject::CreateStockObject(int index) { return Attach(::GetStockObject(index)); }
// Only reports whether a handle is attached.
BOOL CGdiObject::UnrealizeObject() { return m_hObject != nullptr; }

CPen::CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
CPen::CPen(int style, int width, const LOGBRUSH* brush, int styleCount, const DWORD* styles)
{
    CreatePen(style, width, brush, styleCount, styles);
}
CPen* CPen::FromHandle(HPEN h) { return static_cast<CPen*>(wrapperOf(lookupAs<Pen>(h, Kind::Pen))); }
BOOL CPen::CreatePen(int style, int width, COLORREF color) { return Attach(::CreatePen(style, width, color)); }
BOOL CPen::CreatePen(int style, int width, const LOGBRUSH* brush, int styleCount, const DWORD* styles)
{
    return Attach(::ExtCreatePen((DWORD)style, (DWORD)width, brush, (DWORD)styleCount, styles));
}
BOOL CPen::CreatePenIndirect(const LOGPEN* pen) { return Attach(::CreatePenIndirect(pen)); }
int CPen::GetLogPen(LOGPEN* pen) const { return ::GetObjectA(m_hObject, sizeof(LOGPEN), pen); }

CBrush::CBrush(COLORREF color) { CreateSolidBrush(color); }
CBrush::CBrush(int hatch, COLORREF color) { CreateHatchBrush(hatch, color); }
CBrush::CBrush(CBitmap* bitmap) { CreatePatternBrush(bitmap); }
CBrush* CBrush::FromHandle(HBRUSH h) { return static_cast<CBrush*>(wrapperOf(lookupAs<Brush>(h, Kind::Brush))); }
BOOL CBrush::CreateSolidBrush(COLORREF color) { return Attach(::CreateSolidBrush(color)); }
BOOL CBrush::CreateHatchBrush(int hatch, COLORREF color) { return Attach(::CreateHatchBrush(hatch, color)); }
BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* brush) { return Attach(::CreateBrushIndirect(brush)); }
BOOL CBrush::CreatePatternBrush(CBitmap* bitmap)
{
    return bitmap ? Attach(::CreatePatternBrush((HBITMAP)bitmap->m_hObject)) : FALSE;
}
BOOL CBrush::CreateSysColorBrush(int index) { return Attach(::GetSysColorBrush(index)); }
int CBrush::GetLogBrush(LOGBRUSH* brush) const { return ::GetObjectA(m_hObject, sizeof(LOGBRUSH), brush); }

CFont* CFont::FromHandle(HFONT h) { return static_cast<CFont*>(wrapperOf(lookupAs<Font>(h, Kind::Font))); }
BOOL CFont::CreateFontIndirect(const LOGFONTA* font) { return Attach(::CreateFontIndirectA(font)); }
BOOL CFont::CreateFontIndirectW(const LOGFONTW* font) { return Attach(::CreateFontIndirectW(font)); }
BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                       BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                       BYTE quality, BYTE pitchAndFamily, LPCTSTR faceName)
{
    return Attach(::CreateFontA(height, width, escapement, orientation, weight, italic, underline, strikeOut,
                                charSet, outPrecision, clipPrecision, quality, pitchAndFamily, faceName));
}
BOOL CFont::CreatePointFont(int pointSize, LPCTSTR faceName, CDC* dc)
{
    LOGFONTA lf{};
    lf.lfHeight = pointSize;
    lf.lfCharSet = DEFAULT_CHARSET;
    CString::CopyToField(lf.lfFaceName, LF_FACESIZE, faceName);
    return CreatePointFontIndirect(&lf, dc);
}
BOOL CFont::CreatePointFontIndirect(const LOGFONTA* font, CDC* dc)
{
    if (!font)
        return FALSE;
    LOGFONTA lf = *font;
    const int dpi = dc ? dc->GetDeviceCaps(LOGPIXELSY) : 96;
    // Tenths of a point to an em height in whole pixels (truncated), as a character height (negative).
    lf.lfHeight = -std::abs(lf.lfHeight * dpi / 720);
    return CreateFontIndirect(&lf);
}
int CFont::GetLogFont(LOGFONTA* font) const { return ::GetObjectA(m_hObject, sizeof(LOGFONTA), font); }

CBitmap* CBitmap::FromHandle(HBITMAP h) { return static_cast<CBitmap*>(wrapperOf(lookupAs<Bitmap>(h, Kind::Bitmap))); }
BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
{
    return Attach(::CreateBitmap(width, height, planes, bitsPerPixel, bits));
}
BOOL CBitmap::CreateBitmapIndirect(const BITMAP* bitmap) { return Attach(::CreateBitmapIndirect(bitmap)); }
BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height)
{
    return Attach(::CreateCompatibleBitmap(dc ? dc->m_hDC : nullptr, width, height));
}
// The id travels in the low bits of the name pointer, the form LoadBitmapA accepts as an integer
// resource id.
BOOL CBitmap::LoadBitmap(UINT id) { return Attach(::LoadBitmapA(nullptr, reinterpret_cast<LPCSTR>((uintptr_t)id))); }
BOOL CBitmap::LoadBitmap(LPCTSTR name) { return Attach(::LoadBitmapA(nullptr, name)); }
int CBitmap::GetBitmap(BITMAP* bitmap) const { return ::GetObjectA(m_hObject, sizeof(BITMAP), bitmap); }
DWORD CBitmap::SetBitmapBits(DWORD count, const void* bits) { return (DWORD)::SetBitmapBits((HBITMAP)m_hObject, count, bits); }
DWORD CBitmap::GetBitmapBits(DWORD count, LPVOID bits) const
{
    return (DWORD)::GetBitmapBits((HBITMAP)m_hObject, (LONG)count, bits);
}
// Always (0, 0): no dimension is stored for bitmaps here.
CSize CBitmap::GetBitmapDimension() const { return CSize(0, 0); }

CRgn* CRgn::FromHandle(HRGN h) { return static_cast<CRgn*>(wrapperOf(lookupAs<Region>(h, Kind::Region))); }
BOOL CRgn::CreateRectRgn(int x1, int y1, int x2, int y2) { return Attach(::CreateRectRgn(x1, y1, x2, y2)); }
BOOL CRgn::CreateRectRgnIndirect(LPCRECT rect) { return Attach(::CreateRectRgnIndirect(rect)); }
BOOL CRgn::CreateEllipticRgn(int x1, int y1, int x2, int y2) { return Attach(::CreateEllipticRgn(x1, y1, x2, y2)); }
BOOL CRgn::CreateEllipticRgnIndirect(LPCRECT rect) { return Attach(::CreateEllipticRgnIndirect(rect)); }
BOOL CRgn::CreatePolygonRgn(const POINT* points, int count, int fillMode)
{
    return Attach(::CreatePolygonRgn(points, count, fillMode));
}
BOOL CRgn::CreatePolyPolygonRgn(const POINT* points, const INT* counts, int polygons, int fillMode)
{
    return Attach(::CreatePolyPolygonRgn(points, counts, polygons, fillMode));
}
BOOL CRgn::CreateRoundRectRgn(int x1, int y1, int x2, int y2, int width, int height)
{
    return Attach(::CreateRoundRectRgn(x1, y1, x2, y2, width, height));
}
void CRgn::SetRectRgn(int x1, int y1, int x2, int y2) { ::SetRectRgn((HRGN)m_hObject, x1, y1, x2, y2); }
void CRgn::SetRectRgn(LPCRECT r) { ::SetRectRgn((HRGN)m_hObject, r->left, r->top, r->right, r->bottom); }
int CRgn::CombineRgn(const CRgn* a, const CRgn* b, int mode)
{
    // A null CRgn pointer passes a null handle, which CombineRgn accepts only as b with RGN_COPY.
    return ::CombineRgn((HRGN)m_hObject, a ? (HRGN)a->m_hObject : nullptr, b ? (HRGN)b->m_hObject : nullptr, mode);
}
int CRgn::CopyRgn(const CRgn* src) { return CombineRgn(src, nullptr, RGN_COPY); }
BOOL CRgn::EqualRgn(const CRgn* other) const { return other && ::EqualRgn((HRGN)m_hObject, (HRGN)other->m_hObject); }
int CRgn::OffsetRgn(int dx, int dy) { return ::OffsetRgn((HRGN)m_hObject, dx, dy); }
int CRgn::GetRgnBox(LPRECT rect) const { return ::GetRgnBox((HRGN)m_hObject, rect); }
BOOL CRgn::PtInRegion(int x, int y) const { return ::PtInRegion((HRGN)m_hObject, x, y); }
BOOL CRgn::RectInRegion(LPCRECT rect) const { return ::RectInRegion((HRGN)m_hObject, rect); }

CPalette* CPalette::FromHandle(HPALETTE h) { return static_cast<CPalette*>(wrapperOf(lookupAs<Palette>(h, Kind::Palette))); }
BOOL CPalette::CreatePalette(const LOGPALETTE* palette) { return Attach(::CreatePalette(palette)); }
// Builds a LOGPALETTE in a byte buffer sized for 256 trailing entries and fills it from the 8-bit
// standard colour table. The DC argument is not used.
BOOL CPalette::CreateHalftonePalette(CDC*)
{
    std::vector<uint8_t> buf(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
    auto* lp = reinterpret_cast<LOGPALETTE*>(buf.data());
    lp->palVersion = 0x300;
    const std::vector<RGBQUAD> table = standardColorTable(8);
    lp->palNumEntries = (WORD)table.size();
    for (size_t i = 0; i < table.size(); ++i)
        lp->palPalEntry[i] = {table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, 0};
    return CreatePalette(lp);
}
// A null buffer makes GetPaletteEntries return the total count.
int CPalette::GetEntryCount() const { return (int)::GetPaletteEntries((HPALETTE)m_hObject, 0, 0, nullptr); }
UINT CPalette::GetPaletteEntries(UINT start, UINT count, LPPALETTEENTRY entries) const
{
    // A null buffer gives 0 here rather than the entry count.
    return entries ? ::GetPaletteEntries((HPALETTE)m_hObject, start, count, entries) : 0;
}
UINT CPalette::SetPaletteEntries(UINT start, UINT count, const PALETTEENTRY* entries)
{
    Palette* p = lookupAs<Palette>(m_hObject, Kind::Palette);
    if (!p || !entries)
        return 0;
    UINT n = 0;
    // Writes straight into the palette, clipped to its current size, so it never grows the
    // palette.
    for (; n < count && start + n < p->entries.size(); ++n)
        p->entries[start + n] = entries[n];
    return n;
}
UINT CPalette::GetNearestPaletteIndex(COLORREF color) const { return ::GetNearestPaletteIndex((HPALETTE)m_hObject, color); }
