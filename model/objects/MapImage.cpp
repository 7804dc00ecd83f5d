// Image objects: the picture as decoded and as drawn with its light values,
// placement from control points, drawing stretched into the device
// rectangle, the property record field by field and the picture's file bytes.
#include "model/objects/MapImage.h"

#include "core/DoublePoint.h"
#include "core/MapStyle.h"
#include "core/SQLiteStatement.h"
#include "model/geometry/ObjectDrawScope.h"
#include "model/layers/MapLayer.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "raster/codecs/RasterJ2kCodec.h"
#include "raster/stream/RasterStream.h"

#include <sqlite3.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <optional>
#include <typeinfo>

COLORREF g_lastTransparentColor = 0xFFFFFF;

namespace {
// Files beyond this are not read into memory: a row's BLOB could not hold them.
constexpr long long kMaxFileBytes = 1LL << 30;
// Device coordinates handed to the image's drawing stay within this.
constexpr double kDeviceReach = 1 << 30;

LONG AddSaturated(LONG a, long b)
{
    const long long sum = (long long)a + (long long)b;
    return (LONG)std::clamp<long long>(sum, INT32_MIN, INT32_MAX);
}

// The bytes of a file, or none (unreadable, empty or too large).
std::shared_ptr<const std::vector<BYTE>> ReadFileBytes(const char* path)
{
    std::FILE* file = std::fopen(path, "rb");
    if (!file)
        return nullptr;
    std::shared_ptr<std::vector<BYTE>> bytes;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long size = std::ftell(file);
        if (size > 0 && size <= kMaxFileBytes && std::fseek(file, 0, SEEK_SET) == 0) {
            bytes = std::make_shared<std::vector<BYTE>>((size_t)size);
            if (std::fread(bytes->data(), 1, bytes->size(), file) != bytes->size())
                bytes.reset();
        }
    }
    std::fclose(file);
    return bytes;
}

// The picture the bytes hold in `format` (0: found by content).
bool DecodeBytes(const std::vector<BYTE>& bytes, LONG format, CRasterImage& image)
{
    if (bytes.empty() || bytes.size() > (size_t)kMaxFileBytes || format < 0)
        return false;
    // The memory stream only reads the block it is given.
    return image.Decode(const_cast<BYTE*>(bytes.data()), (DWORD)bytes.size(), (DWORD)format) && image.IsValid();
}

bool FitsFloat(double v)
{
    return std::isfinite(v) && std::fabs(v) <= FLT_MAX;
}

// A rectangle from two device points, cut to what drawing handles.
RECT DeviceRect(const CDoublePoint& a, const CDoublePoint& b)
{
    const auto clamp = [](double v) { return (LONG)std::clamp(v, -kDeviceReach, kDeviceReach); };
    return RECT{clamp(a.x), clamp(a.y), clamp(b.x), clamp(b.y)};
}
} // namespace

CMapImage::CMapImage() : m_crTransparent(g_lastTransparentColor)
{
    m_nType = MAP_OBJECT_IMAGE;
}

CMapImage::~CMapImage() = default;

// ---------------------------------------------------------------- loading
CString CMapImage::GetFileExtension(const CString& name)
{
    const std::string_view text(name.GetString(), (size_t)name.GetLength());
    // A dot in a folder name is no extension.
    const size_t slash = text.find_last_of("/\\");
    const std::string_view file = slash == std::string_view::npos ? text : text.substr(slash + 1);
    const size_t dot = file.rfind('.');
    if (dot == std::string_view::npos)
        return CString();
    return CString(file.substr(dot + 1));
}

LONG CMapImage::FormatFromExtension(const CString& extension)
{
    static const struct {
        const char* extension;
        LONG format;
    } kFormats[] = {
        {"bmp", kFormatBmp}, {"jpg", kFormatJpeg}, {"jpeg", kFormatJpeg}, {"png", kFormatPng},
        {"pcx", kFormatPcx}, {"wbmp", kFormatWbmp}, {"wmf", kFormatMetafile}, {"emf", kFormatMetafile},
        {"jp2", kFormatJp2}, {"j2k", kFormatJp2}, {"jpc", kFormatJpc}, {"j2c", kFormatJpc},
        {"pgx", kFormatPgx}, {"pnm", kFormatPnm}, {"pgm", kFormatPnm}, {"ppm", kFormatPnm},
        {"ras", kFormatRas},
    };
    for (const auto& entry : kFormats) {
        if (extension.Compare(entry.extension) == 0)
            return entry.format;
    }
    return kFormatNone;
}

bool CMapImage::LoadFromFile(const char* path, double x, double y)
{
    if (!path)
        return false;
    CString extension = GetFileExtension(path);
    extension.MakeLower();
    if (extension.IsEmpty())
        return false;
    LONG format = FormatFromExtension(extension);
    auto bytes = ReadFileBytes(path);
    if (!bytes)
        return false;
    CRasterImage decoded;
    if (format == kFormatNone) {
        // An unknown extension: the format found by content, so the row can
        // name the code its bytes decode with. The JPEG-2000 family's codec
        // reads any member under any of its codes: the signature names it.
        for (LONG code = kFormatBmp; code < kFormatJp2 && format == kFormatNone; ++code) {
            if (DecodeBytes(*bytes, code, decoded))
                format = code;
        }
        if (format == kFormatNone) {
            const LONG member = (LONG)CRasterJ2kCodec::FormatOfSignature(bytes->data(), bytes->size());
            if (member != kFormatNone && DecodeBytes(*bytes, member, decoded))
                format = member;
        }
        if (format == kFormatNone)
            return false;
    } else if (!DecodeBytes(*bytes, format, decoded)) {
        return false;
    }

    m_Original.Transfer(decoded);
    m_nShownBrightness = 0;
    m_nShownContrast = 0;
    RebuildDrawn();
    m_nFormat = format;
    m_EncodedImage = std::move(bytes);
    m_nEncodedFormat = format;
    m_bOriginalDecoded = true;

    const CSize size = GetImageSize();
    SetBoundaryRect(x, y - size.cy, x + size.cx, y);
    return true;
}

CSize CMapImage::GetImageSize() const
{
    if (!m_Original.IsValid())
        return CSize();
    return CSize((int)m_Original.GetWidth(), (int)m_Original.GetHeight());
}

void CMapImage::SetBoundaryRect(double left, double bottom, double right, double top)
{
    CDoubleRect rect(left, bottom, right, top);
    rect.Normalize();
    if (!std::isfinite(rect.left) || !std::isfinite(rect.right) || !std::isfinite(rect.bottom)
        || !std::isfinite(rect.top))
        return;
    // A stored image's index entry follows; an unstored one has none.
    if (MoveBoundaryTo(rect))
        CMapObject::UpdateLayerBounds();
}

// ---------------------------------------------------------------- control points
void CMapImage::AddControlPoint(LONG imageX, LONG imageY, CFloatPoint mapPoint)
{
    CImageControlPoint point;
    point.imageX = imageX;
    point.imageY = imageY;
    point.mapPoint = mapPoint;
    m_ControlPoints.AddTail(point);
    ComputePlacement();
}

void CMapImage::SetControlPoints(const CImageControlPointList& points)
{
    if (&points != &m_ControlPoints) {
        m_ControlPoints.RemoveAll();
        for (POSITION pos = points.GetHeadPosition(); pos;)
            m_ControlPoints.AddTail(points.GetNext(pos));
    }
    ComputePlacement();
}

bool CMapImage::PlacementFromPoints(double& scaleX, double& offsetX, double& scaleY, double& offsetY) const
{
    if (m_ControlPoints.GetCount() < 2)
        return false;
    POSITION pos = m_ControlPoints.GetHeadPosition();
    const CImageControlPoint first = m_ControlPoints.GetNext(pos);
    const CImageControlPoint* second = nullptr;
    while (pos) {
        const CImageControlPoint& point = m_ControlPoints.GetNext(pos);
        if (point.imageX != first.imageX && point.imageY != first.imageY) {
            second = &point;
            break;
        }
    }
    if (!second)
        return false;
    scaleX = ((double)second->mapPoint.x - first.mapPoint.x) / ((double)second->imageX - first.imageX);
    offsetX = first.mapPoint.x - scaleX * first.imageX;
    scaleY = ((double)second->mapPoint.y - first.mapPoint.y) / ((double)second->imageY - first.imageY);
    offsetY = first.mapPoint.y - scaleY * first.imageY;
    return true;
}

void CMapImage::ComputePlacement()
{
    double scaleX, offsetX, scaleY, offsetY;
    if (!m_Original.IsValid() || !PlacementFromPoints(scaleX, offsetX, scaleY, offsetY))
        return;
    const CSize size = GetImageSize();
    // Row 0 (the top of the picture) lies at offset y, row `height` beyond it.
    SetBoundaryRect(offsetX, offsetY, offsetX + scaleX * size.cx, offsetY + scaleY * size.cy);
}

bool CMapImage::IsMirrored() const
{
    double scaleX, offsetX, scaleY, offsetY;
    return PlacementFromPoints(scaleX, offsetX, scaleY, offsetY) && scaleX < 0;
}

bool CMapImage::IsUpsideDown() const
{
    double scaleX, offsetX, scaleY, offsetY;
    return PlacementFromPoints(scaleX, offsetX, scaleY, offsetY) && scaleY > 0;
}

// ---------------------------------------------------------------- pixels and light
RGBQUAD CMapImage::GetPixelColor(long x, long y) const
{
    const CRasterImage& image = GetDrawnImage();
    const long height = image.IsValid() ? (long)image.GetHeight() : 0;
    if (!image.IsValid() || x < 0 || y < 0 || x >= (long)image.GetWidth() || y >= height)
        return RGBQUAD{0, 0, 0, 0};
    // The raster counts rows from the bottom.
    return image.GetPixelColor(x, height - 1 - y, false);
}

void CMapImage::RebuildDrawn()
{
    m_Placed.reset();
    if (!m_Original.IsValid() || (m_nShownBrightness == 0 && m_nShownContrast == 0)) {
        m_Drawn.reset();
        return;
    }
    auto drawn = std::make_unique<CRasterImage>(m_Original);
    if (!drawn->IsValid()) {
        m_Drawn.reset();
        return;
    }
    // A zero value is left out: Light with both values 0 is not the identity.
    if (m_nShownBrightness != 0)
        drawn->Light(m_nShownBrightness, 0);
    if (m_nShownContrast != 0)
        drawn->Light(0, m_nShownContrast);
    m_Drawn = std::move(drawn);
}

CRasterImage& CMapImage::PlacedPicture()
{
    CRasterImage& drawn = m_Drawn ? *m_Drawn : m_Original;
    const bool mirrored = IsMirrored(), upsideDown = IsUpsideDown();
    if (!mirrored && !upsideDown)
        return drawn;
    if (!m_Placed || m_bPlacedMirrored != mirrored || m_bPlacedUpsideDown != upsideDown) {
        auto placed = std::make_unique<CRasterImage>(drawn);
        // Unturned rather than not at all when the copy cannot be made.
        if (!placed->IsValid() || (mirrored && !placed->Mirror()) || (upsideDown && !placed->Flip()))
            return drawn;
        m_Placed = std::move(placed);
        m_bPlacedMirrored = mirrored;
        m_bPlacedUpsideDown = upsideDown;
    }
    return *m_Placed;
}

void CMapImage::AdjustLight(long brightnessChange, long contrastChange)
{
    if (brightnessChange == 0 && contrastChange == 0)
        return;
    m_nShownBrightness = AddSaturated(m_nShownBrightness, brightnessChange);
    m_nShownContrast = AddSaturated(m_nShownContrast, contrastChange);
    RebuildDrawn();
}

int CMapImage::DrawPreview(CDC* pDC, int left, int top, int x, int y, int width, int height,
                           long brightnessChange, long contrastChange)
{
    AdjustLight(brightnessChange, contrastChange);
    if (!pDC || !m_Original.IsValid())
        return 1;
    RECT clip{left, top, left + width, top + height};
    CRasterImage& image = m_Drawn ? *m_Drawn : m_Original;
    image.Draw(pDC->GetSafeHdc(), x, y, -1, -1, &clip);
    return 1;
}

void CMapImage::DrawControlPoints(CDC* pDC, int left, int top, int scrollX, int scrollY, int, int,
                                  const CImageControlPointList& points)
{
    if (!pDC)
        return;
    CRopPenScope pen(pDC, PS_SOLID, RGB(255, 0, 0), R2_NOTXORPEN);
    for (POSITION pos = points.GetHeadPosition(); pos;) {
        const CImageControlPoint& point = points.GetNext(pos);
        const long long cx = (long long)left - scrollX + point.imageX;
        const long long cy = (long long)top - scrollY + point.imageY;
        // A cross that far off cannot show, and its ends would not fit in int.
        if (std::llabs(cx) > kDeviceReach || std::llabs(cy) > kDeviceReach)
            continue;
        const int x = (int)cx, y = (int)cy;
        pDC->MoveTo(x - 4, y);
        pDC->LineTo(x + 5, y);
        pDC->MoveTo(x, y - 4);
        pDC->LineTo(x, y + 5);
    }
}

BOOL CMapImage::EncodeImage(CRasterStream& stream)
{
    // The bytes the picture came from, when they are of the format: no
    // generation loss, and what the row holds.
    if (m_EncodedImage && !m_EncodedImage->empty() && m_nEncodedFormat == m_nFormat)
        return stream.Write(m_EncodedImage->data(), 1, m_EncodedImage->size()) == m_EncodedImage->size();
    if (!m_Original.IsValid())
        return FALSE;
    return m_Original.Encode(&stream, (DWORD)m_nFormat) ? TRUE : FALSE;
}

// ---------------------------------------------------------------- drawing
namespace {
// The transparent colour of an image object drawn transparent for the length
// of one drawing, whatever the picture's depth: a true-colour picture is
// given a transparent index (which makes its transparent colour count), and
// the palette entries of the colour an alpha of 0 through the palette's own
// alpha. What decoding gave the picture (a transparent index, palette alpha)
// still counts, and everything is as it was afterwards.
class ChosenTransparency {
public:
    ChosenTransparency(CRasterImage& image, COLORREF colour)
        : m_image(image), m_index(image.GetTransIndex()), m_colour(image.GetTransColor()),
          m_alphaPalette(image.AlphaPaletteIsEnabled())
    {
        const RGBQUAD chosen{GetBValue(colour), GetGValue(colour), GetRValue(colour), 0};
        RGBQUAD* palette = image.GetPalette();
        if (!palette) {
            image.SetTransColor(chosen);
            if (image.GetTransIndex() < 0)
                image.SetTransIndex(0);
            return;
        }
        const DWORD entries = image.GetNumColors();
        m_reserved.resize(entries);
        bool found = false;
        for (DWORD i = 0; i < entries; ++i) {
            m_reserved[i] = palette[i].rgbReserved;
            found = found || SameColour(palette[i], chosen);
        }
        if (!found)
            return;
        for (DWORD i = 0; i < entries; ++i) {
            if (SameColour(palette[i], chosen))
                palette[i].rgbReserved = 0;
            else if (!m_alphaPalette)
                palette[i].rgbReserved = 255; // the entries were opaque: they stay so
        }
        image.AlphaPaletteEnable(true);
    }
    ~ChosenTransparency()
    {
        if (RGBQUAD* palette = m_image.GetPalette()) {
            for (size_t i = 0; i < m_reserved.size(); ++i)
                palette[i].rgbReserved = m_reserved[i];
            m_image.AlphaPaletteEnable(m_alphaPalette);
        } else {
            m_image.SetTransColor(m_colour);
        }
        m_image.SetTransIndex(m_index);
    }
    ChosenTransparency(const ChosenTransparency&) = delete;
    ChosenTransparency& operator=(const ChosenTransparency&) = delete;

private:
    static bool SameColour(RGBQUAD a, RGBQUAD b)
    {
        return a.rgbRed == b.rgbRed && a.rgbGreen == b.rgbGreen && a.rgbBlue == b.rgbBlue;
    }

    CRasterImage& m_image;
    LONG m_index;
    RGBQUAD m_colour;
    bool m_alphaPalette;
    std::vector<BYTE> m_reserved;
};
} // namespace

void CMapImage::Draw(CDC* pDC, const RECT* client, double* originX, double* originY, double* zoom)
{
    CMapObject::Draw(pDC, client, originX, originY, zoom);
    const CDoubleRect d = GetDeviceBoundary(originX, originY, zoom);
    if (d.Width() == 0 || d.Height() == 0 || !m_Original.IsValid())
        return;
    if (!std::isfinite(d.left) || !std::isfinite(d.right) || !std::isfinite(d.bottom) || !std::isfinite(d.top))
        return;
    CRasterImage& image = PlacedPicture();
    // The normalised device rectangle's bottom is its smaller y: the RECT's top.
    const RECT rect = DeviceRect(CDoublePoint(d.left, d.bottom), CDoublePoint(d.right, d.top));
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    if (pDC->IsPrinting()) {
        // Through the page's mapping: its logical units are no printer dots.
        image.Stretch(pDC->GetSafeHdc(), rect, SRCCOPY);
        return;
    }
    std::optional<ChosenTransparency> transparency;
    if (m_nTransparent)
        transparency.emplace(image, m_crTransparent);
    image.Draw(pDC->GetSafeHdc(), rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, nullptr);
}

void CMapImage::DrawSelected(CDC* pDC, const RECT* client, double* originX, double* originY, double* zoom)
{
    Draw(pDC, client, originX, originY, zoom);
    if (IsLayerEditable()) {
        DrawHandles(pDC, client, originX, originY, zoom);
        return;
    }
    const int height = GetViewHeight();
    for (int handle : {0, 2, 4, 6}) {
        const CFloatPoint h = GetHandlePoint(handle);
        const CDoublePoint p = MapToDeviceXY(h.x, h.y, *originX, *originY, *zoom, height);
        if (!(std::fabs(p.x) <= kDeviceReach && std::fabs(p.y) <= kDeviceReach))
            continue;
        pDC->PatBlt((int)p.x - 3, (int)p.y - 3, 7, 7, DSTINVERT);
    }
}

void CMapImage::DrawFrame(CDC* pDC, double* originX, double* originY, double* zoom, int width, COLORREF color)
{
    const int height = GetViewHeight();
    const CDoublePoint a = MapToDeviceXY(m_rcBoundary.left, m_rcBoundary.bottom, *originX, *originY, *zoom, height);
    const CDoublePoint b = MapToDeviceXY(m_rcBoundary.right, m_rcBoundary.top, *originX, *originY, *zoom, height);
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y))
        return;
    const RECT r = DeviceRect(a, b);
    CPen pen(PS_SOLID, width, color);
    const int oldRop = pDC->SetROP2(R2_NOTXORPEN);
    CPen* oldPen = pDC->SelectObject(&pen);
    CGdiObject* oldBrush = pDC->SelectStockObject(NULL_BRUSH);
    pDC->Rectangle(r.left, r.top, r.right, r.bottom);
    if (oldBrush)
        pDC->SelectObject(static_cast<CBrush*>(oldBrush));
    if (oldPen)
        pDC->SelectObject(oldPen);
    pDC->SetROP2(oldRop);
}

void CMapImage::MoveHandle(CDC* pDC, int handle, int x, int y, double* originX, double* originY, double* zoom)
{
    DrawFrame(pDC, originX, originY, zoom, 2, RGB(0, 255, 0));
    CMapObject::MoveHandle(pDC, handle, x, y, originX, originY, zoom);
    DrawFrame(pDC, originX, originY, zoom, 2, RGB(0, 255, 0));
}

void CMapImage::DrawTracking(CDC* pDC, const RECT*, double* originX, double* originY, double* zoom)
{
    DrawFrame(pDC, originX, originY, zoom, 1, RGB(192, 192, 192));
}

// ---------------------------------------------------------------- conversions
namespace {
// Applies a rectangle conversion to a point through a rectangle of no size.
template <class Convert>
bool ConvertPoint(CFloatPoint& point, Convert convert)
{
    CDoubleRect r(point.x, point.y, point.x, point.y);
    if (!convert(r) || !FitsFloat(r.left) || !FitsFloat(r.bottom))
        return false;
    point = CFloatPoint(r.left, r.bottom);
    return true;
}
} // namespace

namespace {
// Converts the boundary and the control points' map points; nothing changes
// unless all of them convert.
template <class Convert>
bool ConvertAll(CDoubleRect& boundary, CImageControlPointList& points, const Convert& convert)
{
    if (!convert(boundary))
        return false;
    boundary.Normalize();
    if (!std::isfinite(boundary.left) || !std::isfinite(boundary.right) || !std::isfinite(boundary.bottom)
        || !std::isfinite(boundary.top))
        return false;
    CImageControlPointList converted;
    for (POSITION pos = points.GetHeadPosition(); pos;) {
        CImageControlPoint point = points.GetNext(pos);
        if (!ConvertPoint(point.mapPoint, convert))
            return false;
        converted.AddTail(point);
    }
    points.RemoveAll();
    for (POSITION pos = converted.GetHeadPosition(); pos;)
        points.AddTail(converted.GetNext(pos));
    return true;
}
} // namespace

int CMapImage::BoundaryConverted(const CDoubleRect& converted)
{
    m_dwFlags |= kIndexStale | kGeometryModified;
    SetBoundary(converted);
    CMapObject::UpdateLayerBounds();
    return 1;
}

// The control points move along, so a later registration keeps the units.
int CMapImage::LinearToAngular(double* a, double* b, int)
{
    CDoubleRect r = m_rcBoundary;
    const auto convert = [&](CDoubleRect& e) { return e.LinearToAngular(*a, *b) != 0; };
    return ConvertAll(r, m_ControlPoints, convert) ? BoundaryConverted(r) : 0;
}

int CMapImage::AngularToLinear(double* a, double* b)
{
    CDoubleRect r = m_rcBoundary;
    const auto convert = [&](CDoubleRect& e) { return e.AngularToLinear(*a, *b) != 0; };
    return ConvertAll(r, m_ControlPoints, convert) ? BoundaryConverted(r) : 0;
}

int CMapImage::Scale(double* factor)
{
    CDoubleRect r = m_rcBoundary;
    const auto convert = [&](CDoubleRect& e) { return e.Scale(*factor) != 0; };
    return ConvertAll(r, m_ControlPoints, convert) ? BoundaryConverted(r) : 0;
}

// ---------------------------------------------------------------- the row
int CMapImage::AttachGeometry()
{
    ResolveStoredImage();
    return CMapObject::AttachGeometry();
}

void CMapImage::ResolveStoredImage()
{
    if (!m_Original.IsValid())
        return;
    if (m_EncodedImage && !m_EncodedImage->empty() && m_nEncodedFormat == m_nFormat)
        return;
    // Encoded once: later rewrites of the row keep these bytes.
    const auto encode = [this](LONG format) -> std::shared_ptr<const std::vector<BYTE>> {
        if (format < kFormatBmp || format > kFormatRas)
            return nullptr;
        CRasterMemStream stream;
        if (!stream.Open() || !m_Original.Encode(&stream, (DWORD)format) || stream.Size() <= 0)
            return nullptr;
        const BYTE* data = stream.GetBuffer(false);
        return std::make_shared<const std::vector<BYTE>>(data, data + stream.Size());
    };
    auto bytes = encode(m_nFormat);
    if (!bytes) {
        // A format that cannot be written (metafiles) keeps its picture as BMP.
        bytes = encode(kFormatBmp);
        if (!bytes)
            return;
        m_nFormat = kFormatBmp;
    }
    m_EncodedImage = std::move(bytes);
    m_nEncodedFormat = m_nFormat;
    // A lossy format does not give the original back.
    m_bOriginalDecoded = false;
}

bool CMapImage::WritePropertyColumn(std::vector<BYTE>& record) const
{
    const int pointSize = CImageControlPoint::RecordSize(VertexLayout::Double);
    record.assign(kRecordHeaderSize + pointSize * m_ControlPoints.GetCount(), 0);
    BYTE* p = record.data();
    GetStyle()->WriteRecord(p);
    MapRecord::PutDword(p + 272, (DWORD)m_nTransparent);
    MapRecord::PutDword(p + 276, m_crTransparent);
    MapRecord::PutDword(p + 280, (DWORD)m_nBrightness);
    MapRecord::PutDword(p + 284, (DWORD)m_nContrast);
    MapRecord::PutDword(p + 288, (DWORD)m_nFormat);
    p += kRecordHeaderSize;
    for (POSITION pos = m_ControlPoints.GetHeadPosition(); pos; p += pointSize) {
        const CImageControlPoint& point = m_ControlPoints.GetNext(pos);
        MapRecord::PutDword(p, (DWORD)point.imageX);
        MapRecord::PutDword(p + 4, (DWORD)point.imageY);
        PutVertexRecord(p + 8, point.mapPoint, VertexLayout::Double);
    }
    return true;
}

BOOL CMapImage::ReadPropertyRecord(const void* data, int size, VertexLayout layout)
{
    if (!data || size < kRecordHeaderSize)
        return FALSE;
    const BYTE* p = static_cast<const BYTE*>(data);
    SetStyle(CMapStyle(p, CMapStyle::kRecordSize));
    m_nTransparent = (LONG)MapRecord::GetDword(p + 272);
    m_crTransparent = MapRecord::GetDword(p + 276);
    m_nBrightness = (LONG)MapRecord::GetDword(p + 280);
    m_nContrast = (LONG)MapRecord::GetDword(p + 284);
    m_nFormat = (LONG)MapRecord::GetDword(p + 288);
    m_ControlPoints.RemoveAll();
    // Only whole entries: a trailing partial entry is not read. The stored
    // boundary, read after, places the image.
    const int pointSize = CImageControlPoint::RecordSize(layout);
    const int count = (size - kRecordHeaderSize) / pointSize;
    for (int i = 0; i < count; ++i) {
        const BYTE* q = p + kRecordHeaderSize + i * pointSize;
        CImageControlPoint point;
        point.imageX = (LONG)MapRecord::GetDword(q);
        point.imageY = (LONG)MapRecord::GetDword(q + 4);
        point.mapPoint = GetVertexRecord(q + 8, layout);
        m_ControlPoints.AddTail(point);
    }
    return TRUE;
}

void CMapImage::ReadPropertyColumn(const void* data, int size)
{
    if (ReadPropertyRecord(data, size, GetStoredLayout())) {
        GetStyle()->SetModified(false);
        return;
    }
    // Not an image record: its style (or the layer's for NULL) and no points.
    m_ControlPoints.RemoveAll();
    CMapObject::ReadPropertyColumn(data, size);
}

void CMapImage::BindGeometryColumn(CSQLiteStatement& stmt, int index) const
{
    if (m_EncodedImage && !m_EncodedImage->empty())
        stmt.BindBlob(index, m_EncodedImage->data(), (int)m_EncodedImage->size(), SQLITE_TRANSIENT);
}

void CMapImage::LoadFromRow(CSQLiteStatement* stmt)
{
    // The common columns first: the property record gives the format code.
    CMapObject::LoadFromRow(stmt);
    m_Original.Destroy();
    m_Drawn.reset();
    m_EncodedImage.reset();
    m_bOriginalDecoded = false;
    const BYTE* image = static_cast<const BYTE*>(stmt->ColumnBlob(5));
    const int bytes = image ? stmt->ColumnBytes(5) : 0;
    if (image && bytes > 0) {
        auto stored = std::make_shared<const std::vector<BYTE>>(image, image + bytes);
        CRasterImage decoded;
        if (DecodeBytes(*stored, m_nFormat, decoded)) {
            m_Original.Transfer(decoded);
            m_bOriginalDecoded = true;
        }
        // Kept even when they do not decode: a copy of the row loses nothing.
        m_EncodedImage = std::move(stored);
        m_nEncodedFormat = m_nFormat;
    }
    // The stored light values, applied once to the picture as decoded.
    m_nShownBrightness = m_nBrightness;
    m_nShownContrast = m_nContrast;
    RebuildDrawn();
}

CMapObject* CMapImage::Clone(CMapLayer* target)
{
    CMapImage* clone = new CMapImage;
    CopyInto(clone, *GetStyle());
    clone->m_nTransparent = m_nTransparent;
    clone->m_crTransparent = m_crTransparent;
    if (m_Original.IsValid())
        clone->m_Original.Copy(m_Original);
    if (m_Drawn)
        clone->m_Drawn = std::make_unique<CRasterImage>(*m_Drawn);
    clone->m_nShownBrightness = m_nShownBrightness;
    clone->m_nShownContrast = m_nShownContrast;
    clone->m_EncodedImage = m_EncodedImage;
    clone->m_nEncodedFormat = m_nEncodedFormat;
    clone->m_bOriginalDecoded = m_bOriginalDecoded && clone->m_Original.IsValid();
    // The points without a new placement: the copy keeps the source's
    // rectangle, which the user may have moved or resized since.
    for (POSITION pos = m_ControlPoints.GetHeadPosition(); pos;)
        clone->m_ControlPoints.AddTail(m_ControlPoints.GetNext(pos));
    clone->m_nBrightness = m_nBrightness;
    clone->m_nContrast = m_nContrast;
    clone->m_nFormat = m_nFormat;
    return PlaceClone(clone, target);
}

namespace {
size_t PixelBytes(const CRasterImage& image)
{
    if (!image.IsValid())
        return 0;
    size_t bytes = image.GetSize();
    if (image.AlphaGetBits())
        bytes += (size_t)image.GetWidth() * image.GetHeight();
    return bytes;
}
} // namespace

size_t CMapImage::KeptContentBytes() const
{
    size_t bytes = PixelBytes(m_Original);
    if (m_Drawn)
        bytes += PixelBytes(*m_Drawn);
    if (m_Placed)
        bytes += PixelBytes(*m_Placed);
    if (m_EncodedImage)
        bytes += m_EncodedImage->size();
    return bytes;
}

bool CMapImage::AdoptKeptContent(CMapObject& earlier)
{
    CMapImage* from = dynamic_cast<CMapImage*>(&earlier);
    // Decoded in another format code the same bytes may give another picture.
    // (Drawing leaves the picture as it was, transparent or not.)
    if (!from || from == this || typeid(*from) != typeid(*this) || !from->m_Original.IsValid()
        || !from->m_bOriginalDecoded || !from->m_EncodedImage || from->m_nEncodedFormat != m_nFormat)
        return false;
    m_Original.Transfer(from->m_Original);
    m_EncodedImage = from->m_EncodedImage;
    m_nEncodedFormat = from->m_nEncodedFormat;
    m_bOriginalDecoded = true;
    from->m_bOriginalDecoded = false;
    from->RebuildDrawn();
    m_nShownBrightness = m_nBrightness;
    m_nShownContrast = m_nContrast;
    RebuildDrawn();
    return m_Original.IsValid();
}
