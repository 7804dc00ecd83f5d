// The raster image map object (type 13): an image placed on the map as a
// rectangle of map coordinates, with a transparent colour, brightness and
// contrast values and georeferencing control points.
//
// Property record (mapeProperty of an image), 292 + 16 n bytes, little-endian:
//   0 272 the style it is drawn with   272 4 transparency flag
//   276 4 transparent colour   280 4 brightness   284 4 contrast   288 4 format code
//   then per control point: image x, image y (int32 each), map point (two floats).
// mapeGeoData holds the original picture encoded as a file of the stored format.
//
// Invariants:
// - The object keeps two pictures: the original, exactly as decoded and never
//   adjusted, and the picture it draws, which is the original with
//   Light(shown brightness, 0) then Light(0, shown contrast) (a call whose
//   value is 0 is left out, so shown values 0 and 0 draw the original itself).
//   The shown values move only through AdjustLight/DrawPreview (by
//   differences) and loading (the stored values, once). m_nBrightness and
//   m_nContrast are the stored values; the registration dialog writes them.
// - Image Y counts rows from the top of the picture everywhere: control
//   points, GetPixelColor, the preview and the crosses.
// - On the map the picture lies as its control points say: turned over left
//   to right when they give column 0 the larger map x, upside down when they
//   give row 0 the smaller map y. The boundary itself is always normalised.
// - With the transparency flag set, pixels of the transparent colour are not
//   drawn on the screen, whatever the picture's depth; drawing leaves the
//   picture's own transparency settings as they were.
// - mapeGeoData is produced once, at insertion: the bytes the picture was read
//   from when they are of the stored format, else the original encoded in the
//   stored format, else in BMP (the stored format code then says BMP).
#pragma once

#include "model/layers/MapObject.h"
#include "raster/image/RasterImage.h"

#include <memory>
#include <vector>

class CRasterStream;

// The transparent colour of new image objects; the registration dialog updates it.
extern COLORREF g_lastTransparentColor;

struct CImageControlPoint {
    static constexpr int kRecordSize = 16;
    // Pixel column and pixel row counted from the top of the picture.
    LONG imageX = 0;
    LONG imageY = 0;
    CFloatPoint mapPoint;
};

static_assert(CImageControlPoint::kRecordSize == 4 + 4 + (int)sizeof(CFloatPoint),
              "a stored control point is two 32-bit image coordinates and a float map point");

using CImageControlPointList = CList<CImageControlPoint, const CImageControlPoint&>;

class CMapImage : public CMapObject {
public:
    // The style record (272 bytes) and five 32-bit fields.
    static constexpr int kRecordHeaderSize = 292;
    static_assert(kRecordHeaderSize == CMapStyle::kRecordSize + 5 * 4);

    // Image format codes of the raster dispatch.
    enum : LONG {
        kFormatNone = 0, kFormatBmp = 1, kFormatJpeg = 2, kFormatPng = 3, kFormatPcx = 4, kFormatWbmp = 5,
        kFormatMetafile = 6, kFormatJp2 = 7, kFormatJpc = 8, kFormatPgx = 9, kFormatPnm = 10, kFormatRas = 11,
    };

    // Empty image, no control points, brightness and contrast 0.
    CMapImage();
    ~CMapImage() override;
    CMapImage(const CMapImage&) = delete;
    CMapImage& operator=(const CMapImage&) = delete;

    // Decodes the file by the format its extension names and places it with
    // (x, y) its upper-left corner, one map unit per pixel. False (nothing
    // changed) for a name without extension or a file that does not decode.
    bool LoadFromFile(const char* path, double x, double y);
    // The text after the last '.' of the file name (folders skipped); empty without one.
    static CString GetFileExtension(const CString& name);
    // The format code of a lower-case extension; 0 for an unknown one.
    static LONG FormatFromExtension(const CString& extension);

    // Width and height in pixels (0, 0 for an empty image).
    CSize GetImageSize() const;
    bool HasImage() const { return m_Original.IsValid(); }

    int GetTransparent() const { return m_nTransparent; }
    void SetTransparent(int flag) { m_nTransparent = flag; }
    COLORREF GetTransparentColor() const { return m_crTransparent; }
    void SetTransparentColor(COLORREF color) { m_crTransparent = color; }
    // 0 none, 1 bmp, 2 jpg, 3 png, 4 pcx, 5 wbmp, 6 wmf/emf, 7 jp2/j2k,
    // 8 jpc/j2c, 9 pgx, 10 pnm/pgm/ppm, 11 ras.
    LONG GetImageFormat() const { return m_nFormat; }
    void SetImageFormat(LONG format) { m_nFormat = format; }

    const CImageControlPointList& GetControlPoints() const { return m_ControlPoints; }
    // Appends and recomputes the placement.
    void AddControlPoint(LONG imageX, LONG imageY, CFloatPoint mapPoint);
    // Replaces the list by a copy of `points` and recomputes the placement.
    void SetControlPoints(const CImageControlPointList& points);
    // From the first point and the first later one that differs from it in
    // both image coordinates: map x = offset x + scale x * column, map y =
    // offset y + scale y * row (row 0 the top). The boundary is normalised.
    // Nothing changes without such a pair or without a picture.
    void ComputePlacement();
    // Whether the control points turn the picture over on the map: left to
    // right (a negative x scale) and upside down (a positive y scale, row 0
    // being the top). Neither without a pair of points that places it.
    bool IsMirrored() const;
    bool IsUpsideDown() const;

    // Writes the bytes the picture was read from when they are of the format
    // code, else the original picture encoded in it; false (nothing useful
    // written) for an empty image or a format whose encoder refuses.
    BOOL EncodeImage(CRasterStream& stream);

    // The colour of the drawn picture at column x, row y counted from the top;
    // black outside.
    RGBQUAD GetPixelColor(long x, long y) const;
    // Moves the shown brightness and contrast by the differences and rebuilds
    // the drawn picture from the original; nothing happens for two zeros.
    void AdjustLight(long brightnessChange, long contrastChange);
    // AdjustLight, then the drawn picture at natural size with its top-left
    // pixel at (x, y), clipped to (left, top, left + width, top + height). 1.
    int DrawPreview(CDC* pDC, int left, int top, int x, int y, int width, int height, long brightnessChange,
                    long contrastChange);
    // A red 9-pixel cross in R2_NOTXORPEN for each point at (left - scrollX +
    // image x, top - scrollY + image y); pen and mode are restored.
    static void DrawControlPoints(CDC* pDC, int left, int top, int scrollX, int scrollY, int width, int height,
                                  const CImageControlPointList& points);

    // The brightness and contrast the drawn picture carries.
    LONG GetShownBrightness() const { return m_nShownBrightness; }
    LONG GetShownContrast() const { return m_nShownContrast; }
    // The picture as decoded, and the picture drawn.
    const CRasterImage& GetOriginal() const { return m_Original; }
    const CRasterImage& GetDrawnImage() const { return m_Drawn ? *m_Drawn : m_Original; }

    // Reads the header fields and the whole control points of a record; FALSE
    // (nothing read) for a record shorter than its header.
    BOOL ReadPropertyRecord(const void* data, int size);

    void Draw(CDC* pDC, const RECT* client, double* originX, double* originY, double* zoom) override;
    void DrawSelected(CDC* pDC, const RECT* client, double* originX, double* originY, double* zoom) override;
    void MoveHandle(CDC* pDC, int handle, int x, int y, double* originX, double* originY, double* zoom) override;
    void DrawTracking(CDC* pDC, const RECT* client, double* originX, double* originY, double* zoom) override;
    // The boundary's corners, as rectangles convert; the control points' map
    // points follow where the conversion is linear.
    int LinearToAngular(double* a, double* b, int reserved) override;
    int AngularToLinear(double* a, double* b) override;
    int Scale(double* factor) override;

    // Before a row is written: settles mapeGeoData and the format code it is in.
    int AttachGeometry() override;
    // The property record, headed by the style the image is drawn with.
    bool WritePropertyColumn(std::vector<BYTE>& record) const override;
    void ReadPropertyColumn(const void* data, int size) override;
    // The picture as a file of the stored format; NULL for an empty image.
    void BindGeometryColumn(CSQLiteStatement& stmt, int index) const override;
    void LoadFromRow(CSQLiteStatement* stmt) override;
    // A full copy with its own pixels; stored into `target` without attribute
    // values, or keeping the id of this image without a target.
    CMapObject* Clone(CMapLayer* target) override;

    // The pixels held (original, drawn, placed, alpha) and the file bytes kept.
    size_t KeptContentBytes() const override;
    // Takes the original picture and its file bytes from `earlier`, whose
    // original is what those bytes (this row's mapeGeoData) decode to in this
    // object's format code and which drew with the same transparency; the
    // picture is then drawn with the light values this object read.
    bool AdoptKeptContent(CMapObject& earlier) override;

    // Stored brightness and contrast, applied to the decoded picture when a row
    // is read; written by the registration dialog.
    LONG m_nContrast = 0;
    LONG m_nBrightness = 0;

private:
    // The placement the control points give (see ComputePlacement); false
    // without a pair of points that places the picture.
    bool PlacementFromPoints(double& scaleX, double& offsetX, double& scaleY, double& offsetY) const;
    // Rebuilds the drawn picture from the original and the shown values (the
    // placed picture is made again when next drawn).
    void RebuildDrawn();
    // The drawn picture as it lies on the map (IsMirrored, IsUpsideDown).
    CRasterImage& PlacedPicture();
    // Settles the bytes and format code mapeGeoData gets (at most one encoding).
    void ResolveStoredImage();
    void SetBoundaryRect(double left, double bottom, double right, double top);
    // Ends a unit conversion or scaling of the boundary.
    int BoundaryConverted(const CDoubleRect& converted);
    void DrawFrame(CDC* pDC, double* originX, double* originY, double* zoom, int width, COLORREF color);

    CRasterImage m_Original;
    std::unique_ptr<CRasterImage> m_Drawn; // none while the shown values are 0 and 0
    // The drawn picture turned over as m_bPlacedMirrored and m_bPlacedUpsideDown
    // say; none until a drawing needs it turned over.
    std::unique_ptr<CRasterImage> m_Placed;
    bool m_bPlacedMirrored = false;
    bool m_bPlacedUpsideDown = false;
    LONG m_nShownBrightness = 0;
    LONG m_nShownContrast = 0;
    CImageControlPointList m_ControlPoints;
    LONG m_nFormat = 0;
    COLORREF m_crTransparent;
    LONG m_nTransparent = 0;
    // The bytes of a file of format m_nEncodedFormat that decode to the
    // original (read from the file or the row, or encoded once for a row).
    // Shared by clones and undo copies: never changed once made.
    std::shared_ptr<const std::vector<BYTE>> m_EncodedImage;
    LONG m_nEncodedFormat = 0;
    // The original is exactly what m_EncodedImage decodes to in
    // m_nEncodedFormat (false once it was encoded anew, perhaps lossily).
    bool m_bOriginalDecoded = false;
};
