// The raster image: one picture held as a packed device-independent bitmap
// (40-byte header, palette of RGBQUAD entries, rows padded to 4 bytes stored
// bottom-up) in a single C-heap block, with an information record, an
// optional alpha channel and selection mask (width x height bytes each) and
// optional layer images.
//
// Conventions every member follows:
// - Pixel positions (x, y) are column x and stored row y: y counts upwards
//   from the bottom row.
// - Failure is reported by the result (false, none, 0) and, where a text
//   exists, by `lastError`; no member throws, except CreateFromHANDLE for
//   compressions it cannot read (a const char* text).
// - An operation that rebuilds the picture builds it in a temporary image
//   and moves it into place with Transfer.
// - A ghost shares another image's data and owns none of it.
//
// The members are grouped by family; each family lives in its own source
// file (named beside each group). In raster/image/RasterImageAlphaStore.cpp
// only the alpha and selection members the core itself needs are defined:
// AlphaCreate, AlphaDelete, AlphaSet(x, y, level), AlphaGet, AlphaIsValid,
// HasAlpha, AlphaGetBits, AlphaGetMax, AlphaSetMax, AlphaPaletteEnable,
// AlphaPaletteIsEnabled, SelectionCreate, SelectionDelete, SelectionIsValid,
// SelectionIsInside and SelectionGetBox. The rest of the alpha and selection
// family, the point operations, the transformations (with Crop(const RECT&),
// which forwards to them) and the resampling are defined in
// RasterImageAlpha.cpp, RasterImageSelection.cpp, RasterImagePointOps.cpp,
// RasterImageMix.cpp, RasterImageTransform.cpp, RasterImageResample.cpp and
// RasterImageDepth.cpp. Static library objects are linked only when
// referenced, so a member declared here and not defined would break only the
// programs that call it: the installed-library test calls every one.
#pragma once

#include "raster/image/RasterImageInfo.h"

#include <cstdio>

class CRasterStream;

class CRasterImage {
    // The format dispatch hands settings to codec objects and moves their results in.
    friend struct RasterCodecAttempt;

public:
    // Operation codes of Mix.
    enum ImageOpType {
        OpAdd = 0,
        OpAnd = 1,
        OpXor = 2,
        OpOr = 3,
        OpMask = 4,
        OpSrcCopy = 5,
        OpDstCopy = 6,
        OpSub = 7,
        OpSrcBlend = 8,
    };

    // ------------------------------------------------------------------
    // Core: creation, copying, destruction, information (RasterImage.cpp)
    explicit CRasterImage(DWORD type = 0);
    CRasterImage(DWORD width, DWORD height, DWORD bits, DWORD type = 0);
    CRasterImage(const CRasterImage& source, bool copyPixels = true, bool copySelection = true,
                 bool copyAlpha = true);
    virtual ~CRasterImage();

    // Allocates a new bitmap (depth normalised to 1, 4, 8 or 24; pixels not
    // cleared); the bitmap or none.
    void* Create(DWORD width, DWORD height, DWORD bits, DWORD type = 0);
    // Frees everything; false (nothing freed) for a ghost.
    bool Destroy();
    void Copy(const CRasterImage& source, bool copyPixels = true, bool copySelection = true,
              bool copyAlpha = true);
    CRasterImage& operator=(const CRasterImage& other);
    bool operator==(const CRasterImage& other) const;
    // Moves the other image's data into this one, leaving the other empty.
    bool Transfer(CRasterImage& other);

    BYTE* GetBits(DWORD row = 0);
    DWORD GetSize() const;
    bool IsInside(long x, long y) const;
    void Clear(BYTE value = 0);
    bool CreateFromArray(const BYTE* data, DWORD width, DWORD height, DWORD bits, DWORD bytesPerLine,
                         bool flip);
    bool CreateFromMatrix(BYTE** rows, DWORD width, DWORD height, DWORD bits, DWORD bytesPerLine,
                          bool flip);
    RGBQUAD GetTransColor() const;
    BYTE GetColorType() const;
    void SetXDPI(long dpi);
    void SetYDPI(long dpi);
    void SetFlags(DWORD flags, bool lockReserved = true);
    static const char* GetVersion();

    DWORD GetWidth() const { return (DWORD)head.biWidth; }
    DWORD GetHeight() const { return (DWORD)head.biHeight; }
    WORD GetBpp() const { return head.biBitCount; }
    DWORD GetNumColors() const { return head.biClrUsed; }
    DWORD GetClrImportant() const { return head.biClrImportant; }
    DWORD GetEffWidth() const { return info.effWidth; }
    DWORD GetType() const { return info.type; }
    char* GetLastError() { return info.lastError; }
    const char* GetLastError() const { return info.lastError; }
    void* GetDIB() const { return dib; }
    CRasterImage* GetParent() const { return info.parent; }
    long GetNumLayers() const { return info.numLayers; }
    DWORD GetFlags() const { return info.flags; }
    long GetXDPI() const { return info.xDpi; }
    long GetYDPI() const { return info.yDpi; }
    BYTE GetJpegQuality() const { return info.jpegQuality; }
    void SetJpegQuality(BYTE q) { info.jpegQuality = q; }
    BYTE GetJpegScale() const { return info.jpegScale; }
    void SetJpegScale(BYTE s) { info.jpegScale = s; }
    DWORD GetFrameDelay() const { return info.frameDelay; }
    void SetFrameDelay(DWORD d) { info.frameDelay = d; }
    long GetFrame() const { return info.frame; }
    void SetFrame(long f) { info.frame = (LONG)f; }
    long GetNumFrames() const { return info.numFrames; }
    DWORD GetCodecOption() const { return info.codecOption; }
    void SetCodecOption(DWORD o) { info.codecOption = o; }
    long GetProgress() const { return info.progress; }
    void SetProgress(long p) { info.progress = (LONG)p; }
    long GetEscape() const { return info.escape; }
    void SetEscape(long e) { info.escape = (LONG)e; }
    void GetOffset(long* x, long* y) const;
    void SetOffset(long x, long y);
    long GetTransIndex() const { return info.transIndex; }
    void SetTransIndex(long index) { info.transIndex = (LONG)index; }
    void SetTransColor(RGBQUAD c);
    bool IsTransparent() const { return info.transIndex >= 0; }
    bool IsIndexed() const { return head.biClrUsed != 0; }
    bool IsValid() const { return dib != nullptr; }
    bool IsEnabled() const { return info.enabled; }
    void Enable(bool enable = true) { info.enabled = enable; }
    bool Crop(const RECT& rect, CRasterImage* target = nullptr);

    // ------------------------------------------------------------------
    // Palette and pixel access (RasterImagePalette.cpp, RasterImagePixels.cpp)
    DWORD GetPaletteSize() const;
    RGBQUAD* GetPalette() const;
    RGBQUAD GetPaletteColor(BYTE i) const;
    bool GetPaletteColor(BYTE i, BYTE* r, BYTE* g, BYTE* b) const;
    bool GetRGB(int i, BYTE* r, BYTE* g, BYTE* b) const;
    void SetPaletteIndex(BYTE i, BYTE r, BYTE g, BYTE b, BYTE alpha = 0);
    void SetPaletteIndex(BYTE i, RGBQUAD c);
    void SetPaletteIndex(BYTE i, COLORREF c);
    void SetPaletteColor(BYTE i, BYTE r, BYTE g, BYTE b, BYTE alpha = 0);
    void SetPaletteColor(BYTE i, RGBQUAD c);
    void SetPaletteColor(BYTE i, COLORREF c);
    void SetPalette(const RGBQUAD* entries, DWORD n = 256);
    void SetPalette(DWORD n, const BYTE* red, const BYTE* green = nullptr, const BYTE* blue = nullptr);
    void SetPalette(const rgb_color* entries, DWORD n = 256);
    void SetGrayPalette();
    void SetStdPalette();
    void BlendPalette(COLORREF c, long percent);
    bool IsGrayScale() const;
    void SwapIndex(BYTE a, BYTE b);
    void SetClrImportant(DWORD n);
    BYTE GetNearestIndex(RGBQUAD c);
    BYTE GetPixelIndex(long x, long y) const;
    void SetPixelIndex(long x, long y, BYTE i);
    RGBQUAD GetPixelColor(long x, long y, bool withAlpha = true) const;
    void SetPixelColor(long x, long y, RGBQUAD c, bool setAlpha = false);
    void SetPixelColor(long x, long y, COLORREF c);
    BYTE GetPixelGray(long x, long y) const;
    bool IsTransparent(long x, long y) const;
    void DrawLine(int x1, int x2, int y1, int y2, RGBQUAD c, bool setAlpha = false);
    void DrawLine(int x1, int x2, int y1, int y2, COLORREF c);
    static RGBQUAD RGBtoRGBQUAD(COLORREF c);
    static COLORREF RGBQUADtoRGB(RGBQUAD c);

    // ------------------------------------------------------------------
    // Interchange with the platform's bitmaps (RasterImageBitmaps.cpp)
    bool CreateFromHANDLE(HANDLE block);
    bool CreateFromHBITMAP(HBITMAP bitmap, HPALETTE palette = nullptr);
    bool CreateFromHICON(HICON icon);
    HBITMAP MakeBitmap(HDC dc = nullptr);
    HANDLE CopyToHandle() const;

    // ------------------------------------------------------------------
    // Drawing to device contexts, text rendering (RasterImageDraw.cpp,
    // RasterImageText.cpp)
    long Draw(HDC dc, long x = 0, long y = 0, long cx = -1, long cy = -1, RECT* clip = nullptr);
    long Draw(HDC dc, const RECT& r, RECT* clip = nullptr);
    long Draw2(HDC dc, long x = 0, long y = 0, long cx = -1, long cy = -1);
    long Draw2(HDC dc, const RECT& r);
    long Stretch(HDC dc, long x, long y, long cx, long cy, DWORD rop = 0x00CC0020);
    long Stretch(HDC dc, const RECT& r, DWORD rop = 0x00CC0020);
    long Tile(HDC dc, RECT* r);
    long DrawString(HDC dc, long x, long y, const char* text, RGBQUAD color, const char* font, long size = 0,
                    long weight = 400, BYTE italic = 0, BYTE underline = 0, bool setAlpha = false);
    long DrawStringEx(HDC dc, long x, long y, tagRasterTextInfo* info, bool setAlpha = false);
    static void InitTextInfo(tagRasterTextInfo* info);

    // ------------------------------------------------------------------
    // Point operations, lookup tables and mixing (RasterImagePointOps.cpp)
    bool Lut(const BYTE* table);
    bool Lut(const BYTE* red, const BYTE* green, const BYTE* blue, const BYTE* alpha = nullptr);
    bool Light(long brightness, long contrast = 0);
    bool Gamma(float gamma);
    bool ShiftRGB(long red, long green, long blue);
    bool Threshold(BYTE level);
    float Mean();
    bool Noise(long level);
    void Mix(CRasterImage& src, ImageOpType op, long xOffset = 0, long yOffset = 0);
    void MixFrom(CRasterImage& src, long x, long y);

    // ------------------------------------------------------------------
    // Alpha channel and selection (RasterImageAlphaStore.cpp for the ones
    // the core needs, RasterImageAlpha.cpp for the rest)
    void AlphaCreate();
    void AlphaDelete();
    void AlphaClear();
    void AlphaSet(BYTE level);
    void AlphaSet(long x, long y, BYTE level);
    BYTE AlphaGet(long x, long y) const;
    void AlphaInvert();
    bool AlphaCopy(CRasterImage& from);
    bool AlphaSet(CRasterImage& from);
    bool AlphaSplit(CRasterImage* to);
    bool AlphaPaletteSplit(CRasterImage* to);
    bool AlphaFlip();
    bool AlphaMirror();
    void AlphaPaletteClear();
    bool AlphaPaletteIsValid() const;
    void AlphaStrip();
    BYTE AlphaGetMax() const;
    void AlphaSetMax(BYTE max);
    void AlphaPaletteEnable(bool enable = true);
    bool AlphaPaletteIsEnabled() const;
    BYTE* AlphaGetBits() const;
    bool AlphaIsValid() const;
    bool HasAlpha() const;
    bool SelectionCreate();
    bool SelectionDelete();
    bool SelectionClear();
    bool SelectionIsValid() const;
    void SelectionGetBox(RECT& r) const;
    bool SelectionIsInside(long x, long y) const;
    bool SelectionInvert();
    bool SelectionCopy(CRasterImage& from);
    bool SelectionAddRect(RECT r);
    bool SelectionAddEllipse(RECT r);
    bool SelectionAddPolygon(POINT* points, long count);
    bool SelectionAddColor(RGBQUAD c);
    bool SelectionAddPixel(int x, int y);
    bool SelectionToHRGN(HRGN& region);

    // ------------------------------------------------------------------
    // Decoding, encoding, loading and saving by format code
    // (raster/dispatch/RasterImageDispatch.cpp)
    CRasterImage(const char* name, DWORD type);
    CRasterImage(FILE* file, DWORD type);
    CRasterImage(CRasterStream* file, DWORD type);
    CRasterImage(BYTE* buffer, DWORD size, DWORD type);
    bool Decode(CRasterStream* file, DWORD type);
    bool Decode(FILE* file, DWORD type);
    bool Decode(BYTE* buffer, DWORD size, DWORD type);
    bool Encode(CRasterStream* file, DWORD type);
    bool Encode(FILE* file, DWORD type);
    // Into a new C-heap block the caller frees; `buffer` must be none on entry.
    bool Encode(BYTE*& buffer, long& size, DWORD type);
    bool Encode(CRasterStream* file, CRasterImage** images, int count, DWORD type);
    bool Encode(FILE* file, CRasterImage** images, int count, DWORD type);
    bool Load(const char* name, DWORD type = 0);
    bool Save(const char* name, DWORD type);
    // Resources come from the host as bytes here (no module resources).
    bool LoadResource(const void* data, DWORD size, DWORD type);

    // ------------------------------------------------------------------
    // Geometric transformations (RasterImageTransform.cpp)
    bool Flip();
    bool Mirror();
    bool RotateLeft(CRasterImage* target = nullptr);
    bool RotateRight(CRasterImage* target = nullptr);
    bool Rotate180(CRasterImage* target = nullptr);
    bool Rotate(float angle, CRasterImage* target = nullptr);
    bool Crop(long left, long top, long right, long bottom, CRasterImage* target = nullptr);
    bool CropRotatedRectangle(long topX, long topY, long width, long height, float angle,
                              CRasterImage* target = nullptr);
    bool Skew(float xGain, float yGain, long xPivot = 0, long yPivot = 0);
    bool Expand(long left, long top, long right, long bottom, RGBQUAD canvas, CRasterImage* target = nullptr);
    bool Expand(long newWidth, long newHeight, RGBQUAD canvas, CRasterImage* target = nullptr);
    bool CircleTransform(int type, long radius = 0, float factor = 0);

    // ------------------------------------------------------------------
    // Resampling and colour depth (RasterImageResample.cpp)
    bool Resample(long newWidth, long newHeight, int mode = 1, CRasterImage* target = nullptr);
    bool Thumbnail(long newWidth, long newHeight, RGBQUAD canvas, CRasterImage* target = nullptr);
    bool GrayScale();
    bool Negative();
    bool DecreaseBpp(DWORD bits, bool errorDiffusion, RGBQUAD* palette = nullptr, DWORD importantColours = 0);
    bool IncreaseBpp(DWORD bits);
    bool Dither(long method = 0);

    // ------------------------------------------------------------------
    // Colour spaces and channel images (RasterImageColorSpace.cpp). A
    // converted colour carries the space's three channels in the red, green
    // and blue places (HSL: hue 0 ... 255 for a full turn; YUV and YIQ: the
    // chroma channels offset by 128); its fourth byte is 0. Channel images
    // are 8-bit, type 0, with the grey palette: a pixel's index is the value.
    // Colour-space codes of Combine and Repair: 1 HSL, 2 YUV, 3 YIQ, 4 XYZ,
    // anything else RGB.
    static RGBQUAD RGBtoHSL(RGBQUAD c);
    static RGBQUAD HSLtoRGB(RGBQUAD c);
    static RGBQUAD HSLtoRGB(COLORREF c);
    static RGBQUAD RGBtoYUV(RGBQUAD c);
    static RGBQUAD YUVtoRGB(RGBQUAD c);
    static RGBQUAD RGBtoYIQ(RGBQUAD c);
    static RGBQUAD YIQtoRGB(RGBQUAD c);
    static RGBQUAD RGBtoXYZ(RGBQUAD c);
    static RGBQUAD XYZtoRGB(RGBQUAD c);
    // One channel image per argument that is not none; false without a
    // bitmap or when every argument is none. An argument may be this image.
    bool SplitRGB(CRasterImage* red, CRasterImage* green, CRasterImage* blue);
    bool SplitYUV(CRasterImage* y, CRasterImage* u, CRasterImage* v);
    bool SplitYIQ(CRasterImage* y, CRasterImage* i, CRasterImage* q);
    bool SplitXYZ(CRasterImage* x, CRasterImage* y, CRasterImage* z);
    bool SplitHSL(CRasterImage* hue, CRasterImage* saturation, CRasterImage* lightness);
    bool SplitCMYK(CRasterImage* cyan, CRasterImage* magenta, CRasterImage* yellow, CRasterImage* black);
    // A 24-bit image of c1's size; c2, c3 and alphaImage are resampled in
    // place to that size first. False only when c1, c2 or c3 is none.
    bool Combine(CRasterImage* c1, CRasterImage* c2, CRasterImage* c3, CRasterImage* alphaImage, long space);
    void HuePalette(float correction = 1);
    bool Colorize(BYTE hue, BYTE saturation);

protected:
    static float HueToRGB(float m1, float m2, float hue);

public:
    // ------------------------------------------------------------------
    // Neighbourhood filters (RasterImageFilters.cpp). A K x K neighbourhood
    // covers the offsets -K/2 ... K - K/2 - 1 in columns and stored rows;
    // positions outside the image read as GetPixelColor's fallback colour.
    // Kernel sizes run from 1 to kMaxFilterKernel; others are refused. Each
    // filter writes only the pixels the selection accepts and leaves the
    // image unchanged (false) when stopped through the escape value.
    static constexpr long kMaxFilterKernel = 255;
    bool Filter(const long* kernel, long K, long factor, long offset);
    bool Erode(long K);
    bool Dilate(long K);
    bool Median(long K);
    bool Contour();
    bool Jitter(long radius);
    bool Repair(float radius, long iterations, long space);
    // Radii above kMaxUnsharpRadius (and non-finite arguments) are refused.
    static constexpr float kMaxUnsharpRadius = 1000;
    bool UnsharpMask(float radius, float amount, int threshold);

protected:
    bool RepairChannel(CRasterImage* channel, float radius);
    // The kernel goes to a new C-heap block in *matrix that the caller frees;
    // its length, or 0 (and none) for a radius out of range.
    int gen_convolve_matrix(float radius, float** matrix);
    // length x 256 products in a new C-heap block the caller frees.
    float* gen_lookup_table(float* matrix, int length);
    void blur_line(float* table, float* matrix, int length, BYTE* source, BYTE* target, int count,
                   long bytesPerPixel);

public:
    // ------------------------------------------------------------------
    // Fourier transform of images (RasterImageFourier.cpp). Grey images carry
    // the values offset by 128; direction 1 is forward (scaled by 1 / n per
    // line), -1 backward. Grids above kMaxFftPositions positions are refused.
    static constexpr long long kMaxFftPositions = 1LL << 24;
    bool FFT2(CRasterImage* srcReal, CRasterImage* srcImag, CRasterImage* dstReal, CRasterImage* dstImag,
              long direction, bool forceFFT, bool magnitude);

protected:
    // In place over 2^m points (m 0 ... 30).
    bool FFT(int direction, int m, double* re, double* im);
    // Direct transform of n points; re2 and im2 are n-point work arrays.
    bool DFT(int direction, long n, double* re, double* im, double* re2, double* im2);
    bool IsPowerof2(long n);

protected:
    void Startup(DWORD type);
    void CopyInfo(const CRasterImage& source);
    void Ghost(const CRasterImage* source);
    // Expands 16- and 32-bit pixels into this image's 24-bit pixel bytes.
    void Bitfield2RGB(const BYTE* source, DWORD redMask, DWORD greenMask, DWORD blueMask, BYTE bits);
    void RGBtoBGR(BYTE* buffer, int length) const;
    static int CompareColors(const void* a, const void* b);
    // True (with a text) when an encoder must refuse: no stream or no bitmap.
    bool EncodeSafeCheck(CRasterStream* file);
    static float b3spline(float x);
    // A fresh copy of the settings: this image's information record, a new
    // bitmap of the given size and depth, and this image's palette; the
    // pixels in `block` as CreateIn takes it.
    bool CreateLike(CRasterImage& result, DWORD width, DWORD height, DWORD bits, void* block = nullptr,
                    size_t blockSize = 0);
    bool RotateQuarter(bool clockwise, CRasterImage* target);
    // Draw's work within the context's clip box: the image into (x, y, cx, cy),
    // composed over the context's pixels or copied, mirrored as asked.
    void DrawVisible(HDC dc, long x, long y, long cx, long cy, bool composite, bool mirrorX, bool mirrorY);
    // Its per-pixel work on its bottom-up section: 24-bit composed, else 32-bit rows.
    void FillSection(BYTE* bits, long stride, long x, long y, long cx, long cy, long xmin, long xmax, long ymin,
                     long ymax, bool composite, bool mirrorX, bool mirrorY) const;
    // Sets lastError, cut to 255 characters.
    void SetError(const char* text);
    // Create and Copy building the pixels in `block` (taken over, freed when
    // not used) when it has the bitmap's size, else in a fresh zeroed block.
    void* CreateIn(DWORD width, DWORD height, DWORD bits, DWORD type, void* block, size_t blockSize);
    void CopyIn(const CRasterImage& source, bool copyPixels, bool copySelection, bool copyAlpha, void* block,
                size_t blockSize);
    // The work image of an operation that writes every pixel the selection
    // accepts: a copy of this image's records, selection and alpha, with the
    // pixels copied only under a selection, built in the spare block when
    // there is one of the size. False (work empty) when memory runs out.
    bool MakeWork(CRasterImage& work);
    // Transfer(work), keeping the replaced pixel block as the spare, so that
    // repeated operations on a large picture reuse it instead of having the
    // system clear a fresh one each time.
    bool TransferKeepingSpare(CRasterImage& work);
    // For CreateIn: the pixel block of `donor` (another image, not a ghost,
    // not the one whose ghost this image is) when it has the bytes that a
    // bitmap of this size and depth needs, else
    // none (donor untouched). A donor that gave its block keeps its records
    // but no pixels: nothing may fail before Transfer replaces them.
    void* TakeBlockFor(CRasterImage& donor, DWORD width, DWORD height, DWORD bits, size_t& blockSize);
    // Clears the bits past the last pixel of each row, as a fresh block has
    // them: a reused block holds old bytes there, and its pixels' writer
    // writes a partial byte bit by bit.
    void ClearRowPadding();

    void* dib = nullptr;
    BITMAPINFOHEADER head{};
    ImageInfo info{};
    BYTE* selection = nullptr;
    BYTE* alpha = nullptr;
    CRasterImage** layers = nullptr;
    // A pixel block of spareSize bytes from a replaced bitmap, or none; freed
    // by Destroy, so whatever changes the bitmap drops it.
    void* spare = nullptr;
    size_t spareSize = 0;
};
