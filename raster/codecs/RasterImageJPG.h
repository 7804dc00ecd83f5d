// The JPEG codec (format code 2) on libjpeg: decodes any JPEG the library
// reads into a grey 8-bit, a quantised 8-bit or a 24-bit picture, and
// encodes 24-bit and grey-palette images as sequential JFIF JPEG.
//
// Invariants:
// - libjpeg's errors unwind by longjmp only through frames that hold no
//   object with a destructor; every error leaves its text in lastError and
//   releases the library object and the stream buffer.
// - The picture's size is checked against the image's memory cap before the
//   library allocates its decoding buffers.
// - `exif` is the record of the last DecodeExif; its `thumbnail`, when set,
//   points into this object's own copy of the thumbnail bytes.
#pragma once

#include "raster/codecs/RasterJpegExif.h"
#include "raster/image/RasterImage.h"

#include <vector>

struct JpegDecodeJob;
struct JpegEncodeJob;
struct CJpegStreamManager;

class CRasterImageJPG : public CRasterImage {
public:
    // Decoder options in codecOption.
    static constexpr DWORD kOptionForceBaseline = 0x01;
    static constexpr DWORD kOptionGreyJpeg = 0x04;
    static constexpr DWORD kOptionSmoothing = 0x40;
    static constexpr DWORD kOptionGreyOutput = 0x80;
    static constexpr DWORD kOptionQuantise = 0x100;
    static constexpr DWORD kOptionDither = 0x200;
    static constexpr DWORD kOptionOnePass = 0x400;
    static constexpr DWORD kOptionNoFancyUpsampling = 0x800;

    explicit CRasterImageJPG(DWORD type = RASTER_FORMAT_JPG);
    CRasterImageJPG(const CRasterImageJPG& other);
    CRasterImageJPG& operator=(const CRasterImageJPG& other);
    ~CRasterImageJPG() override = default;

    bool Decode(CRasterStream* file);
    bool Encode(CRasterStream* file);
    // Reads the sections before the image data into `exif` and sets the
    // stream back; true when an EXIF block was read without error.
    bool DecodeExif(CRasterStream* file);
    bool Decode(FILE* file);
    bool Encode(FILE* file);
    bool DecodeExif(FILE* file);

    ExifRecord exif;
    int smoothing = 0;      // encoder smoothing factor (bit 0x40), 0 ... 100
    int ditherMethod = 0;   // decoder dither mode (bit 0x200): 0 none, 1 ordered, 2 error diffusion

private:
    // The jump point of libjpeg's errors, and the work under it: the bodies
    // hold no object with a destructor.
    bool RunDecode(JpegDecodeJob& job, bool exifFound);
    bool DecodeBody(JpegDecodeJob& job, bool exifFound);
    bool RunEncode(JpegEncodeJob& job);
    bool EncodeBody(JpegEncodeJob& job);
    void ApplyResolution(JpegDecodeJob& job, bool exifFound);
    void CopyJpegFields(const CRasterImageJPG& other);

    std::vector<BYTE> m_thumbnail;
};
