// A player of Windows metafile records (16-bit WMF and enhanced EMF) that
// draws through a memory DC, emulating the graphics state the records set:
// object table, saved states, window/viewport mapping (and the EMF world
// transform), pens, brushes, fonts, text and background attributes, fill
// mode and clipping.
//
// Invariants:
// - The player never reads outside the bytes it is given: every record's
//   size is checked against what is left before the record is looked at,
//   and a record too short for its fields is skipped.
// - All mapping is done here in double precision; the DC stays in MM_TEXT
//   with zero origins, and every device coordinate handed to it is clamped,
//   so extreme extents cannot overflow.
// - Objects the player selects into the DC are deselected before they go.
#pragma once

#include "platform/gdi/CDC.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace rastermeta {

// Little-endian fields of one record. A read outside the record gives 0;
// callers check Has() for the fields they need.
class RecordReader {
public:
    RecordReader(const BYTE* data, size_t size) : m_data(data), m_size(size) {}
    bool Has(uint64_t offset, uint64_t bytes) const { return offset <= m_size && bytes <= m_size - offset; }
    size_t Size() const { return m_size; }
    const BYTE* At(size_t offset) const { return m_data + offset; }
    uint16_t U16(size_t offset) const;
    int16_t S16(size_t offset) const { return (int16_t)U16(offset); }
    uint32_t U32(size_t offset) const;
    int32_t S32(size_t offset) const { return (int32_t)U32(offset); }
    float F32(size_t offset) const;

private:
    const BYTE* m_data;
    size_t m_size;
};

// The fields of an enhanced metafile's header the decoder and the player use.
struct EmfHeader {
    RECT bounds{};      // device units of the reference device, inclusive
    RECT frame{};       // hundredths of a millimetre, inclusive
    uint32_t bytes = 0; // the whole metafile
    uint16_t handles = 0;
    uint32_t palEntries = 0;
    SIZE device{};      // reference device in pixels
    SIZE millimeters{}; // reference device in millimetres
};

// True when `data` starts with a well-formed EMF header whose byte count fits in `size`.
bool ReadEmfHeader(const BYTE* data, size_t size, EmfHeader& header);

// A 2-D affine map: x' = m11 x + m21 y + dx, y' = m12 x + m22 y + dy.
struct Affine {
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
    void Apply(double x, double y, double& ox, double& oy) const
    {
        ox = m11 * x + m21 * y + dx;
        oy = m12 * x + m22 * y + dy;
    }
};
// First `a`, then `b`.
Affine Compose(const Affine& a, const Affine& b);

struct PenDef {
    UINT style = PS_SOLID;
    double width = 0; // logical units; 0 is one pixel
    COLORREF color = 0;
};

// A bitmap checked against its bytes, laid out as the platform reads it:
// a 40-byte header followed by masks or a full colour table.
struct Dib {
    std::vector<uint32_t> info; // BITMAPINFO, kept in 32-bit words for its alignment
    std::vector<BYTE> bits;
    UINT usage = DIB_RGB_COLORS;
    const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(info.data()); }
    LONG Width() const { return Info()->bmiHeader.biWidth; }
    LONG Height() const { return Info()->bmiHeader.biHeight; }
};

// A packed bitmap from its header bytes and its pixel bytes (which may follow
// the header in the same span: pass bitsSize 0 and bits null). None when a
// field is out of range, the compression is not plain, or bytes are missing.
std::shared_ptr<Dib> ParseDib(const BYTE* header, size_t headerSize, const BYTE* bits, size_t bitsSize,
                              UINT usage);

struct BrushDef {
    UINT style = BS_SOLID;
    COLORREF color = RGB(255, 255, 255);
    UINT hatch = 0;
    std::shared_ptr<Dib> pattern;
};

struct FontDef {
    LOGFONTA font{}; // face in UTF-8; height and width in logical units
};

struct MetaObject {
    enum Kind { Empty, Pen, Brush, Font, Other } kind = Empty;
    PenDef pen;
    BrushDef brush;
    FontDef font;
};

class CRasterMetafilePlayer {
public:
    // Draws into `dc`, which holds a bitmap of width x height. `escape`, when
    // given, is polled between records: non-zero stops the play.
    CRasterMetafilePlayer(CDC& dc, int width, int height, const LONG* escape = nullptr);
    ~CRasterMetafilePlayer();
    CRasterMetafilePlayer(const CRasterMetafilePlayer&) = delete;
    CRasterMetafilePlayer& operator=(const CRasterMetafilePlayer&) = delete;

    // A 16-bit metafile from its 18-byte header on, its logical window
    // initially the placement box, stretched over the whole bitmap.
    void PlayWmf(const BYTE* data, size_t size, int left, int top, int right, int bottom);
    // An enhanced metafile, its picture frame stretched over the whole bitmap.
    void PlayEmf(const BYTE* data, size_t size);

    // Nested saved states beyond this are not kept.
    static constexpr size_t kMaxSavedStates = 1024;
    // Slots of the object table.
    static constexpr size_t kMaxObjects = 65536;

private:
    struct State {
        int mapMode = MM_TEXT;
        double winOrgX = 0, winOrgY = 0, winExtX = 1, winExtY = 1;
        double vpOrgX = 0, vpOrgY = 0, vpExtX = 1, vpExtY = 1;
        Affine world;
        PenDef pen;
        BrushDef brush;
        FontDef font;
        COLORREF textColor = 0;
        COLORREF bkColor = RGB(255, 255, 255);
        int bkMode = OPAQUE;
        UINT textAlign = 0;
        int polyFillMode = ALTERNATE;
        int rop2 = R2_COPYPEN;
        int stretchMode = BLACKONWHITE;
        int arcDirection = AD_COUNTERCLOCKWISE;
        double curX = 0, curY = 0; // current position, logical
        std::shared_ptr<CRgn> clip; // device pixels; none: the whole bitmap
    };

    // ---- shared machinery (RasterMetafilePlayer.cpp)
    void Reset();
    bool Cancelled() const { return m_escape && *m_escape; }
    Affine PageTransform() const;
    Affine Total() const; // logical to output pixels
    POINT ToDevice(double x, double y) const;
    bool AxisAligned() const;
    RECT DeviceRect(double l, double t, double r, double b) const; // normalised
    double ScaleX() const;
    double ScaleY() const;
    void SetMapModeRecord(int mode);
    void SaveState();
    void RestoreState(int which); // negative: relative; positive: absolute level
    void ApplyClip();
    void IntersectClip(double l, double t, double r, double b);
    void ExcludeClip(double l, double t, double r, double b);
    void OffsetClip(double dx, double dy);
    void SetClipRects(const std::vector<RECT>& deviceRects, int mode);
    // Object table.
    size_t AddObject(const MetaObject& object); // first free slot (WMF); kMaxObjects when full
    void PutObject(size_t index, const MetaObject& object);
    void SelectObjectAt(size_t index);
    void SelectStock(uint32_t index);
    void DeleteObjectAt(size_t index);
    // Realisation of the state into the DC before drawing.
    void RealizePen();
    void RealizeBrush();
    void RealizeFont();
    void RealizeAttributes();
    void PrepareLines() { RealizeAttributes(); RealizePen(); }
    void PrepareFills() { RealizeAttributes(); RealizePen(); RealizeBrush(); }
    // Drawing in logical units.
    void MoveTo(double x, double y);
    void LineTo(double x, double y);
    void Polyline(const std::vector<double>& xy, bool polygon);
    void PolylineTo(const std::vector<double>& xy);
    void PolyBezier(const std::vector<double>& xy, bool fromCurrent);
    void PolyPolygon(const std::vector<double>& xy, const std::vector<INT>& counts);
    void PolyPolyline(const std::vector<double>& xy, const std::vector<INT>& counts);
    void Rectangle(double l, double t, double r, double b);
    void RoundRect(double l, double t, double r, double b, double w, double h);
    void Ellipse(double l, double t, double r, double b);
    enum ArcKind { ArcOnly, ChordShape, PieShape };
    void ArcShape(ArcKind kind, double l, double t, double r, double b, double xs, double ys, double xe, double ye);
    void SetPixel(double x, double y, COLORREF color);
    void PatBlt(double x, double y, double w, double h, DWORD rop);
    void DrawDib(const Dib& dib, double x, double y, double w, double h, int xSrc, int ySrc, int wSrc, int hSrc,
                 DWORD rop);
    // `utf8` is the text already in UTF-8; `rect` logical (or none).
    void TextOut(double x, double y, UINT options, const double* rect, const std::string& utf8);
    void StrokeFillPath(int which); // 0 stroke, 1 fill, 2 both

    // ---- records (RasterMetafileWmf.cpp, RasterMetafileEmf.cpp); false for
    // a record not played (unknown, or too short for its fields)
    bool WmfRecord(uint16_t function, const RecordReader& r);
    bool EmfRecord(uint32_t type, const RecordReader& r);

    CDC& m_dc;
    int m_width, m_height;
    const LONG* m_escape;
    Affine m_base; // reference device to output pixels
    double m_pxPerMmX = 96 / 25.4, m_pxPerMmY = 96 / 25.4;
    State m_state;
    std::vector<State> m_saved;
    std::vector<MetaObject> m_objects;
    std::set<size_t> m_freeSlots; // emptied slots below m_objects.size(), lowest first
    // What is selected into the DC now, and what was there before the play.
    std::unique_ptr<CPen> m_pen;
    std::unique_ptr<CBrush> m_brush;
    std::unique_ptr<CBitmap> m_patternBitmap;
    std::unique_ptr<CFont> m_font;
    CPen* m_oldPen = nullptr;
    CBrush* m_oldBrush = nullptr;
    CFont* m_oldFont = nullptr;
    // What the selected pen and font were made from; the brush is remade when it changes.
    PenDef m_penKey{};
    int m_penWidth = -1;
    LOGFONTA m_fontKey{};
    bool m_fontMade = false;
    bool m_brushDirty = true;
    size_t m_overflowSaves = 0; // saves beyond kMaxSavedStates, matched by restores first
};

// 8-bit text of the Windows Latin page as UTF-8.
std::string AnsiToUtf8(const BYTE* text, size_t count);
// 16-bit text as UTF-8 (pairs of surrogates joined, lone ones dropped).
std::string Utf16ToUtf8(const BYTE* text, size_t units);

} // namespace rastermeta
