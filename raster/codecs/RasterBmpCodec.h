// The BMP codec: Windows bitmap files and bare packed bitmaps in, bitmap
// files out. Decoding is untrusted-input code: every header field is checked
// before the picture is allocated, every read is checked, and RLE writes stay
// inside the pixel rows (those that fall outside are dropped).
#pragma once

#include "raster/image/RasterImage.h"

class CRasterBmpCodec : public CRasterImage {
public:
    explicit CRasterBmpCodec(DWORD type = RASTER_FORMAT_BMP) : CRasterImage(type) {}
    ~CRasterBmpCodec() override = default;

    bool Decode(CRasterStream* file);
    bool Encode(CRasterStream* file);

protected:
    // What the info header says beyond the 40-byte form kept in `head`.
    struct HeaderExtras {
        bool core = false;       // 12-byte header: 3-byte palette entries
        bool topDown = false;    // negative height in the file
        bool hasMasks = false;   // colour masks inside the header
        DWORD masks[3] = {};     // red, green, blue
    };
    // Reads and normalises the info header into `head`.
    bool ReadHeader(CRasterStream* file, HeaderExtras& extras);

private:
    // The uncompressed rows of 1, 4, 8 and 24 bits into the bitmap.
    bool ReadRows(CRasterStream* file, bool topDown);
    // Run lengths into the bitmap, from the bottom row up (from the top row
    // down for a top-down file); pixels outside the picture are dropped.
    bool ReadRle(CRasterStream* file, bool fourBits, bool topDown);
};
