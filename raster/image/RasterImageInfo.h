// The information record of a raster image and the small value types its
// members pass around. ImageInfo is copied whole (CopyInfo, Copy, Transfer,
// Ghost) and compared word for word (operator==), so it holds no object with
// a constructor of its own.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/gdi/GdiObjects.h"

#include <cstdint>

class CRasterImage;

// Largest picture a Create accepts: width x height x bits / 256 above this is
// refused before anything is allocated.
inline constexpr uint64_t kRasterMaxMemory = 256000000;

// Largest pixel block (the rows of the picture as the image keeps them) that
// the BMP decoder makes: as large as the largest file a map image reads, the
// most a picture placed on a map can use. Run-length data describes far more
// pixels than it holds, so the check comes before the allocation.
inline constexpr uint64_t kRasterMaxDecodedBytes = uint64_t{1} << 30;

// Image format codes (0 = detect by content).
enum RasterFormat : DWORD {
    RASTER_FORMAT_UNKNOWN = 0,
    RASTER_FORMAT_BMP = 1,
    RASTER_FORMAT_JPG = 2,
    RASTER_FORMAT_PNG = 3,
    RASTER_FORMAT_PCX = 4,
    RASTER_FORMAT_WBMP = 5,
    RASTER_FORMAT_WMF = 6,
    RASTER_FORMAT_JP2 = 7,
    RASTER_FORMAT_JPC = 8,
    RASTER_FORMAT_PGX = 9,
    RASTER_FORMAT_PNM = 10,
    RASTER_FORMAT_RAS = 11,
    RASTER_FORMAT_LAST = 11,
};

// Three bytes red, green, blue (one form of SetPalette).
struct rgb_color {
    BYTE r;
    BYTE g;
    BYTE b;
};

struct ImageInfo {
    DWORD effWidth;            // row length in bytes, padded to 4
    BYTE* bits;                // first pixel byte inside dib
    CRasterImage* ghost;       // the image whose data a ghost shares
    CRasterImage* parent;      // the image holding this one as a layer
    DWORD type;                // RasterFormat
    char lastError[256];       // NUL-terminated
    LONG progress;             // percent done of a running operation
    LONG escape;               // non-zero asks a running operation to stop
    LONG transIndex;           // transparent palette index, -1 none
    RGBQUAD transColor;        // transparent colour of a true-colour image
    BYTE jpegQuality;
    BYTE jpegScale;
    LONG frame;
    LONG numFrames;
    DWORD frameDelay;
    LONG xDpi;
    LONG yDpi;
    RECT selectionBox;         // right and top exclusive, top above bottom
    BYTE alphaMax;             // overall opacity when drawing
    bool alphaPaletteEnabled;  // palette's fourth byte is alpha when drawing
    bool enabled;              // drawing is enabled
    LONG xOffset;
    LONG yOffset;
    DWORD codecOption;
    RGBQUAD nearestColor;      // last nearest-index question ...
    BYTE nearestIndex;         // ... its answer ...
    bool nearestValid;         // ... and whether it may be reused
    LONG numLayers;
    DWORD flags;               // low 16 bits the user's, high 16 reserved
};

// Text description of DrawStringEx.
struct tagRasterTextInfo {
    char text[4096];           // lines separated by carriage returns
    LOGFONTA font;
    COLORREF textColor;
    LONG align;                // 0 left, 1 centre, 2 right
    bool opaque;               // box behind the text
    COLORREF backColor;
    float backOpacity;         // weight of the old pixels under the box
    BYTE outline;              // stored only
    BYTE roundPercent;         // corner radius, percent of one line's height
};
typedef tagRasterTextInfo RasterTextInfo;
