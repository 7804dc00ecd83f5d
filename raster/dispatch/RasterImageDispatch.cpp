// Decoding and encoding by image format code. Each attempt runs on a codec
// object of its own, so a failed attempt never touches this image; detection
// sets the stream back to where it started before the next codec tries.
#include "raster/image/RasterImage.h"

#include "raster/codecs/RasterBmpCodec.h"
#include "raster/codecs/RasterImageJPG.h"
#include "raster/codecs/RasterJ2kCodec.h"
#include "raster/codecs/RasterMetafileCodec.h"
#include "raster/codecs/RasterPcxCodec.h"
#include "raster/codecs/RasterPngCodec.h"
#include "raster/codecs/RasterWbmpCodec.h"
#include "raster/stream/RasterStream.h"

#include <cstring>

namespace {
// One text for an unknown code, a missing stream and a detection in which every codec failed, so
// callers cannot tell these cases apart by it.
const char* const kUnknownFormat = "Decode: Unknown or wrong format";
} // namespace

// One attempt with a codec object of its own: the target changes only when
// the codec succeeds. `format` reaches the JPEG-2000 family codec only.
struct RasterCodecAttempt {
// CopyInfo hands the target's settings to the new codec, which has no bitmap yet. On success
// Transfer moves the codec's data in and frees the target's old data; it returns false for a ghost
// target. On failure the target keeps its picture, and its error text changes only with keepError.
template <class Codec, class... Format>
static bool TryDecode(CRasterImage& target, CRasterStream* file, DWORD code, bool keepError, Format... format)
{
    Codec codec(code);
    codec.CopyInfo(target);
    if (codec.Decode(file, format...))
        return target.Transfer(codec);
    if (keepError)
        target.SetError(codec.GetLastError());
    return false;
}

// Ghost lets the codec share the source's bitmap, masks and layers. Destroy refuses a ghost, so
// the codec frees none of them. The encoder's error text is copied back to the source.
template <class Codec, class... Format>
static bool TryEncode(CRasterImage& source, CRasterStream* file, DWORD code, Format... format)
{
    Codec codec(code);
    codec.Ghost(&source);
    if (codec.Encode(file, format...))
        return true;
    source.SetError(codec.GetLastError());
    return false;
}

// The attempt for an explicit code 1 to 11; false with kUnknownFormat for any other.
static bool DecodeAs(CRasterImage& target, CRasterStream* file, DWORD type, bool keepError)
{
    switch (type) {
    case RASTER_FORMAT_BMP: return TryDecode<CRasterBmpCodec>(target, file, type, keepError);
    case RASTER_FORMAT_JPG: return TryDecode<CRasterImageJPG>(target, file, type, keepError);
    case RASTER_FORMAT_PNG: return TryDecode<CRasterPngCodec>(target, file, type, keepError);
    case RASTER_FORMAT_PCX: return TryDecode<CRasterPcxCodec>(target, file, type, keepError);
    case RASTER_FORMAT_WBMP: return TryDecode<CRasterWbmpCodec>(target, file, type, keepError);
    case RASTER_FORMAT_WMF: return TryDecode<CRasterMetafileCodec>(target, file, type, keepError);
    case RASTER_FORMAT_JP2:
    case RASTER_FORMAT_JPC:
    case RASTER_FORMAT_PGX:
    case RASTER_FORMAT_PNM:
    // The five family formats share one codec, built with code 0 and told the wanted format by the
    // trailing argument.
    case RASTER_FORMAT_RAS: return TryDecode<CRasterJ2kCodec>(target, file, 0, keepError, type);
    default:
        target.SetError(kUnknownFormat);
        return false;
    }
}
};

namespace {
using Attempt = RasterCodecAttempt;
} // namespace

// Each of these constructors ignores the result of its load or decode. A failure leaves an image
// with no bitmap, which IsValid and GetLastError report.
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
    // An explicit code gets one attempt, and that codec's error text is kept.
    if (type != RASTER_FORMAT_UNKNOWN)
        return Attempt::DecodeAs(*this, file, type, true);
    if (!file) {
        SetError(kUnknownFormat);
        return false;
    }
    // Every codec in turn, each from where the stream stood; the last, the
    // JPEG-2000 family, is asked with code 0 to find its own format.
    const long position = file->Tell();
    static constexpr DWORD kOrder[] = {RASTER_FORMAT_BMP, RASTER_FORMAT_JPG, RASTER_FORMAT_PNG,
                                       RASTER_FORMAT_PCX, RASTER_FORMAT_WBMP, RASTER_FORMAT_WMF};
    for (DWORD code : kOrder) {
        if (Attempt::DecodeAs(*this, file, code, false))
            return true;
        file->Seek(position, 0);
    }
    // The family codec with format 0 finds its own format. It comes last, after the six codecs in
    // kOrder.
    if (Attempt::TryDecode<CRasterJ2kCodec>(*this, file, 0, false, DWORD(0)))
        return true;
    file->Seek(position, 0);
    // Detection calls with keepError false, so the reported text is this one, never the last
    // codec's.
    SetError(kUnknownFormat);
    return false;
}

bool CRasterImage::Decode(FILE* file, DWORD type)
{
    CRasterFileStream stream(file);
    // A null FILE becomes a null stream. Detection then fails with kUnknownFormat, and an explicit
    // code passes the null on to its codec.
    return Decode(file ? &stream : nullptr, type);
}

bool CRasterImage::Decode(BYTE* buffer, DWORD size, DWORD type)
{
    // A null buffer gives kUnknownFormat whatever the code; the size is not checked here.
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
    switch (type) {
    case RASTER_FORMAT_BMP: return Attempt::TryEncode<CRasterBmpCodec>(*this, file, type);
    case RASTER_FORMAT_JPG: return Attempt::TryEncode<CRasterImageJPG>(*this, file, type);
    case RASTER_FORMAT_PNG: return Attempt::TryEncode<CRasterPngCodec>(*this, file, type);
    case RASTER_FORMAT_PCX: return Attempt::TryEncode<CRasterPcxCodec>(*this, file, type);
    case RASTER_FORMAT_WBMP: return Attempt::TryEncode<CRasterWbmpCodec>(*this, file, type);
    case RASTER_FORMAT_WMF:
        SetError("Save WMF not supported");
        return false;
    case RASTER_FORMAT_JP2:
    case RASTER_FORMAT_JPC:
    case RASTER_FORMAT_PGX:
    case RASTER_FORMAT_PNM:
    // Encoding the family also goes through the one codec, with code 0 and the format as the
    // trailing argument.
    case RASTER_FORMAT_RAS: return Attempt::TryEncode<CRasterJ2kCodec>(*this, file, 0, type);
    default:
        SetError("Encode: Unknown format");
        return false;
    }
}

bool CRasterImage::Encode(FILE* file, DWORD type)
{
    CRasterFileStream stream(file);
    return Encode(file ? &stream : nullptr, type);
}

bool CRasterImage::Encode(BYTE*& buffer, long& size, DWORD type)
{
    // A non-null buffer is refused without an error text and is left untouched.
    if (buffer)
        return false;
    CRasterMemStream stream;
    if (!stream.Open())
        return false;
    if (!Encode(&stream, type))
        return false;
    size = stream.Size();
    // The stream's block becomes the caller's, to be freed with free. Size is read before it is
    // taken.
    buffer = stream.GetBuffer(true);
    return true;
}

// Both multipage forms always fail with the same text, whatever the arguments.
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
    // A code from 1 to RASTER_FORMAT_LAST is tried first. If it fails, the file is opened again so
    // that detection starts from its beginning. Code 0 goes straight to detection, and so does any
    // code above the range.
    if (type >= 1 && type <= RASTER_FORMAT_LAST) {
        CRasterFileStream stream;
        // A file that cannot be opened gives false with no error text.
        if (!stream.Open(name, "rb"))
            return false;
        if (Decode(&stream, type))
            return true;
    }
    // The text left by the explicit attempt is saved. If detection also fails, it is put back for
    // a nonzero code: PNG asked for, with the PNG codec's text and no codec succeeding, still
    // reports the PNG text.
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
    // As in Decode from a buffer, the bytes are taken back from the stream and stay the host's.
    stream.GetBuffer(true);
    return ok;
}
