// Decoding and encoding by image format code. Each attempt runs on a codec
// object of its own, so a failed attempt never touches this image; detection
// sets the stream back to where it started before the next codec tries.
// Codecs this build does not have yet answer with a text that says so.
#include "raster/image/RasterImage.h"

#include "raster/codecs/RasterBmpCodec.h"
#include "raster/stream/RasterStream.h"

#include <cstring>

namespace {

const char* const kUnknownFormat = "Decode: Unknown or wrong format";

// The text for a format whose codec is not part of this build, or none.
const char* MissingCodec(DWORD type)
{
    switch (type) {
    case RASTER_FORMAT_JPG: return "JPEG format not available";
    case RASTER_FORMAT_PNG: return "PNG format not available";
    case RASTER_FORMAT_PCX: return "PCX format not available";
    case RASTER_FORMAT_WBMP: return "WBMP format not available";
    case RASTER_FORMAT_WMF: return "WMF format not available";
    case RASTER_FORMAT_JP2:
    case RASTER_FORMAT_JPC:
    case RASTER_FORMAT_PGX:
    case RASTER_FORMAT_PNM:
    case RASTER_FORMAT_RAS: return "JPEG-2000 library formats not available";
    default: return nullptr;
    }
}

} // namespace

CRasterImage::CRasterImage(const char* name, DWORD type)
{
    Startup(type);
    Load(name, type);
}

CRasterImage::CRasterImage(FILE* file, DWORD type)
{
    Startup(type);
    Decode(file, type);
}

CRasterImage::CRasterImage(CRasterStream* file, DWORD type)
{
    Startup(type);
    Decode(file, type);
}

CRasterImage::CRasterImage(BYTE* buffer, DWORD size, DWORD type)
{
    Startup(type);
    Decode(buffer, size, type);
}

bool CRasterImage::Decode(CRasterStream* file, DWORD type)
{
    if (type == RASTER_FORMAT_UNKNOWN) {
        if (!file) {
            SetError(kUnknownFormat);
            return false;
        }
        const long position = file->Tell();
        // BMP is the only codec of this build; the others join the order
        // JPEG, PNG, PCX, WBMP, metafile, JPEG-2000 family after it.
        CRasterBmpCodec bmp(RASTER_FORMAT_BMP);
        bmp.CopyInfo(*this);
        if (bmp.Decode(file))
            return Transfer(bmp);
        file->Seek(position, 0);
        SetError(kUnknownFormat);
        return false;
    }
    if (type == RASTER_FORMAT_BMP) {
        CRasterBmpCodec bmp(RASTER_FORMAT_BMP);
        bmp.CopyInfo(*this);
        if (bmp.Decode(file))
            return Transfer(bmp);
        SetError(bmp.GetLastError());
        return false;
    }
    const char* missing = MissingCodec(type);
    SetError(missing ? missing : kUnknownFormat);
    return false;
}

bool CRasterImage::Decode(FILE* file, DWORD type)
{
    CRasterFileStream stream(file);
    return Decode(file ? &stream : nullptr, type);
}

bool CRasterImage::Decode(BYTE* buffer, DWORD size, DWORD type)
{
    if (!buffer) {
        SetError(kUnknownFormat);
        return false;
    }
    CRasterMemStream stream(buffer, size);
    const bool ok = Decode(&stream, type);
    stream.GetBuffer(true); // the caller's bytes stay the caller's
    return ok;
}

bool CRasterImage::Encode(CRasterStream* file, DWORD type)
{
    if (type == RASTER_FORMAT_BMP) {
        CRasterBmpCodec bmp(RASTER_FORMAT_BMP);
        bmp.Ghost(this);
        if (bmp.Encode(file))
            return true;
        SetError(bmp.GetLastError());
        return false;
    }
    if (type == RASTER_FORMAT_WMF) {
        SetError("Save WMF not supported");
        return false;
    }
    const char* missing = MissingCodec(type);
    SetError(missing ? missing : "Encode: Unknown format");
    return false;
}

bool CRasterImage::Encode(FILE* file, DWORD type)
{
    CRasterFileStream stream(file);
    return Encode(file ? &stream : nullptr, type);
}

bool CRasterImage::Encode(BYTE*& buffer, long& size, DWORD type)
{
    if (buffer)
        return false;
    CRasterMemStream stream;
    if (!stream.Open())
        return false;
    if (!Encode(&stream, type))
        return false;
    size = stream.Size();
    buffer = stream.GetBuffer(true);
    return true;
}

bool CRasterImage::Encode(CRasterStream*, CRasterImage**, int, DWORD)
{
    SetError("Multipage Encode, Unsupported operation for this format");
    return false;
}

bool CRasterImage::Encode(FILE*, CRasterImage**, int, DWORD)
{
    SetError("Multipage Encode, Unsupported operation for this format");
    return false;
}

bool CRasterImage::Load(const char* name, DWORD type)
{
    if (!name)
        return false;
    if (type >= 1 && type <= RASTER_FORMAT_LAST) {
        CRasterFileStream stream;
        if (!stream.Open(name, "rb"))
            return false;
        if (Decode(&stream, type))
            return true;
    }
    char remembered[sizeof info.lastError];
    std::memcpy(remembered, info.lastError, sizeof remembered);
    CRasterFileStream stream;
    if (!stream.Open(name, "rb"))
        return false;
    const bool ok = Decode(&stream, RASTER_FORMAT_UNKNOWN);
    if (!ok && type != RASTER_FORMAT_UNKNOWN)
        std::memcpy(info.lastError, remembered, sizeof remembered);
    return ok;
}

bool CRasterImage::Save(const char* name, DWORD type)
{
    if (!name)
        return false;
    CRasterFileStream stream;
    if (!stream.Open(name, "wb"))
        return false;
    const bool ok = Encode(&stream, type);
    // A file that cannot be completed on disk is not saved.
    return stream.Close() && ok;
}

bool CRasterImage::LoadResource(const void* data, DWORD size, DWORD type)
{
    if (!data) {
        SetError("Unable to load resource!");
        return false;
    }
    CRasterMemStream stream(static_cast<BYTE*>(const_cast<void*>(data)), size);
    const bool ok = Decode(&stream, type);
    stream.GetBuffer(true);
    return ok;
}
