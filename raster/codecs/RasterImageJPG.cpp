// JPEG decoding and encoding through libjpeg over the image streams.
//
// libjpeg reports errors through a callback that must not return; ours
// longjmps back to RunDecode/RunEncode. The library objects live in a job
// struct owned by the calling frame, and the stream manager (which owns the
// buffer) lives there too, so the jump crosses only frames of plain data.
#include "raster/codecs/RasterImageJPG.h"

#include "raster/stream/RasterStream.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

// libjpeg's headers expect FILE and size_t to be declared before them.
#include <jerror.h>
#include <jpeglib.h>

namespace {

// One buffer serves both directions: FillInputBuffer reads up to this many bytes into it, and
// EmptyOutputBuffer writes exactly this many out of it.
constexpr size_t kBufferSize = 4096;

// libjpeg's whole-image buffers (progressive and two-pass decoding) stay
// within this; beyond it the library fails with its own text.
constexpr long kLibraryMemory = 1L << 30;

// `pub` must stay the first member, because `cinfo->err` points at it and ErrorExit casts that
// pointer back to the whole struct to reach `jump` and `lastError`.
struct JpegErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
    char* lastError; // the image's, at least JMSG_LENGTH_MAX bytes
};

static_assert(sizeof(ImageInfo::lastError) >= JMSG_LENGTH_MAX, "libjpeg's messages must fit lastError");

// libjpeg's error_exit must not return, so the message is formatted straight into the image's
// error text and control jumps to the setjmp in RunDecode or RunEncode, where setjmp then yields 1
// and the run returns false.
void ErrorExit(j_common_ptr cinfo)
{
    auto* error = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, error->lastError);
    std::longjmp(error->jump, 1);
}

// Warnings (a premature end, corrupt data the library steps over) do not
// stop decoding and are not printed.
void SilentMessage(j_common_ptr) {}

// The error manager has to be complete before `cinfo.err` is set and before jpeg_create_* runs,
// since creation already reports errors through it.
void PrepareErrors(JpegErrorManager& error, char* lastError)
{
    jpeg_std_error(&error.pub);
    error.pub.error_exit = ErrorExit;
    error.pub.output_message = SilentMessage;
    error.lastError = lastError;
}

} // namespace

// Serves libjpeg's source and destination from an image stream.
struct CJpegStreamManager {
    // Only `src` is used while decoding and only `dest` while encoding; `client_data` points at
    // this struct so the callbacks can reach the stream and the buffer.
    jpeg_destination_mgr dest{};
    jpeg_source_mgr src{};
    CRasterStream* file = nullptr;
    std::vector<BYTE> buffer = std::vector<BYTE>(kBufferSize);
    // A read of zero bytes while this is still true means the stream held no data at all and is
    // fatal; any later empty read only warns and yields a made-up end marker.
    bool startOfFile = true;
};

// Decode zeroes this whole struct before use, so jpeg_destroy_decompress always sees either a
// zeroed object or one that jpeg_create_decompress set up.
struct JpegDecodeJob {
    jpeg_decompress_struct cinfo;
    JpegErrorManager error;
    CJpegStreamManager* manager;
};

struct JpegEncodeJob {
    jpeg_compress_struct cinfo;
    JpegErrorManager error;
    CJpegStreamManager* manager;
};

namespace {

// `client_data` is set right after jpeg_create_*, before any callback can run.
CJpegStreamManager* Manager(j_common_ptr cinfo)
{
    return static_cast<CJpegStreamManager*>(cinfo->client_data);
}

void InitSource(j_decompress_ptr cinfo)
{
    Manager((j_common_ptr)cinfo)->startOfFile = true;
}

// Always returns TRUE, so the library never suspends. For a 10000-byte stream the calls yield
// 4096, 4096 and 1808 bytes, and every later call yields the two-byte end-of-image marker.
boolean FillInputBuffer(j_decompress_ptr cinfo)
{
    CJpegStreamManager* m = Manager((j_common_ptr)cinfo);
    size_t n = m->file->Read(m->buffer.data(), 1, kBufferSize);
    if (n == 0) {
        if (m->startOfFile)
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        WARNMS(cinfo, JWRN_JPEG_EOF);
        // An end-of-image marker in place of the missing data.
        m->buffer[0] = 0xFF;
        m->buffer[1] = JPEG_EOI;
        n = 2;
    }
    m->src.next_input_byte = m->buffer.data();
    m->src.bytes_in_buffer = n;
    m->startOfFile = false;
    return TRUE;
}

// Refills until the remaining skip fits in the buffer. With 1000 bytes buffered, skipping 5000
// subtracts 1000, refills 4096, then advances 4000, leaving 96. Past the end, each refill supplies
// the two-byte end marker, so the loop still terminates.
void SkipInputData(j_decompress_ptr cinfo, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr* src = cinfo->src;
    while ((size_t)count > src->bytes_in_buffer) {
        count -= (long)src->bytes_in_buffer;
        FillInputBuffer(cinfo);
    }
    src->next_input_byte += count;
    src->bytes_in_buffer -= (size_t)count;
}

void TermSource(j_decompress_ptr) {}

void InitDestination(j_compress_ptr cinfo)
{
    CJpegStreamManager* m = Manager((j_common_ptr)cinfo);
    m->dest.next_output_byte = m->buffer.data();
    m->dest.free_in_buffer = kBufferSize;
}

// libjpeg calls this only when the buffer is full, so the whole buffer is written; a short write
// raises a library error, which longjmps out of the encode.
boolean EmptyOutputBuffer(j_compress_ptr cinfo)
{
    CJpegStreamManager* m = Manager((j_common_ptr)cinfo);
    if (m->file->Write(m->buffer.data(), 1, kBufferSize) != kBufferSize)
        ERREXIT(cinfo, JERR_FILE_WRITE);
    m->dest.next_output_byte = m->buffer.data();
    m->dest.free_in_buffer = kBufferSize;
    return TRUE;
}

// Runs inside jpeg_finish_compress: it writes the used part of the buffer, then flushes, and turns
// a stream error flag into a library error, so a late write failure still makes EncodeBody return
// false.
void TermDestination(j_compress_ptr cinfo)
{
    CJpegStreamManager* m = Manager((j_common_ptr)cinfo);
    const size_t used = kBufferSize - m->dest.free_in_buffer;
    // A partly written tail is as lost as an unwritten one.
    if (used > 0 && m->file->Write(m->buffer.data(), 1, used) != used)
        ERREXIT(cinfo, JERR_FILE_WRITE);
    m->file->Flush();
    if (m->file->Error())
        ERREXIT(cinfo, JERR_FILE_WRITE);
}

// libjpeg 6b's scaling steps: any denominator falls to 1, 2, 4 or 8.
unsigned NormalisedScale(BYTE scale)
{
    // The scale is rounded down to a power of two. 3 gives 2, 5 gives 4, 200 gives 8, and 0 gives
    // 1, so the output is full size.
    if (scale >= 8)
        return 8;
    if (scale >= 4)
        return 4;
    if (scale >= 2)
        return 2;
    return 1;
}

// A resolution as whole dots, saturated to 32 bits.
long WholeDots(double value)
{
    // NaN is the only value unequal to itself; it maps to 0. Values beyond the 32-bit range are
    // clamped to its ends before the cast.
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0)
        return 2147483647L;
    if (value <= -2147483648.0)
        return -2147483647L - 1;
    return (long)value;
}

} // namespace

CRasterImageJPG::CRasterImageJPG(DWORD type) : CRasterImage(type)
{
    std::memset(&exif, 0, sizeof exif);
}

CRasterImageJPG::CRasterImageJPG(const CRasterImageJPG& other) : CRasterImage(other)
{
    CopyJpegFields(other);
}

CRasterImageJPG& CRasterImageJPG::operator=(const CRasterImageJPG& other)
{
    if (this == &other)
        return *this;
    CRasterImage::operator=(other);
    CopyJpegFields(other);
    return *this;
}

void CRasterImageJPG::CopyJpegFields(const CRasterImageJPG& other)
{
    std::memcpy(&exif, &other.exif, sizeof exif);
    // The exif block is copied byte for byte, so its thumbnail pointer still points into `other`.
    // When it pointed at other's own buffer, it is redirected to this copy; otherwise it is kept
    // as copied.
    m_thumbnail = other.m_thumbnail;
    // The copy's thumbnail is its own.
    if (other.exif.thumbnail == other.m_thumbnail.data() && !m_thumbnail.empty())
        exif.thumbnail = m_thumbnail.data();
    smoothing = other.smoothing;
    ditherMethod = other.ditherMethod;
}

bool CRasterImageJPG::DecodeExif(CRasterStream* file)
{
    if (!file)
        return false;
    const long position = file->Tell();
    {
        // The reader is scoped so it is finished before the stream is moved back to where the JPEG
        // data starts for libjpeg.
        CExifReader reader(&exif, &m_thumbnail);
        reader.ReadSections(file);
    }
    file->Seek(position, 0);
    return exif.exifFound;
}

bool CRasterImageJPG::Decode(FILE* file)
{
    CRasterFileStream stream(file);
    // A null FILE becomes a null stream, so the stream overload reports the error.
    return Decode(file ? &stream : nullptr);
}

bool CRasterImageJPG::Encode(FILE* file)
{
    CRasterFileStream stream(file);
    return Encode(file ? &stream : nullptr);
}

bool CRasterImageJPG::DecodeExif(FILE* file)
{
    CRasterFileStream stream(file);
    return DecodeExif(file ? &stream : nullptr);
}

bool CRasterImageJPG::Decode(CRasterStream* file)
{
    if (!file) {
        SetError("null file handler");
        return false;
    }
    const bool exifFound = DecodeExif(file);
    CJpegStreamManager manager;
    manager.file = file;
    JpegDecodeJob job;
    std::memset(&job, 0, sizeof job);
    job.manager = &manager;
    // The decompressor is destroyed on every path, including after a longjmp from ErrorExit, and a
    // failed decode also drops any partly filled bitmap.
    const bool ok = RunDecode(job, exifFound);
    jpeg_destroy_decompress(&job.cinfo);
    if (!ok)
        Destroy();
    return ok;
}

// setjmp lives in this frame and the work in DecodeBody, so after a longjmp only this frame
// resumes; it returns 0 first and nonzero once ErrorExit jumps.
bool CRasterImageJPG::RunDecode(JpegDecodeJob& job, bool exifFound)
{
    PrepareErrors(job.error, info.lastError);
    job.cinfo.err = &job.error.pub;
    if (setjmp(job.error.jump))
        return false;
    return DecodeBody(job, exifFound);
}

bool CRasterImageJPG::DecodeBody(JpegDecodeJob& job, bool exifFound)
{
    jpeg_decompress_struct& cinfo = job.cinfo;
    jpeg_create_decompress(&cinfo);
    cinfo.client_data = job.manager;
    // This caps the library's own allocations.
    cinfo.mem->max_memory_to_use = kLibraryMemory;
    jpeg_source_mgr& src = job.manager->src;
    src.init_source = InitSource;
    src.fill_input_buffer = FillInputBuffer;
    src.skip_input_data = SkipInputData;
    src.resync_to_restart = jpeg_resync_to_restart;
    src.term_source = TermSource;
    src.bytes_in_buffer = 0;
    src.next_input_byte = nullptr;
    cinfo.src = &src;

    jpeg_read_header(&cinfo, TRUE);

    const DWORD options = info.codecOption;
    if (options & kOptionGreyOutput)
        cinfo.out_color_space = JCS_GRAYSCALE;
    if (options & kOptionQuantise) {
        cinfo.quantize_colors = TRUE;
        cinfo.desired_number_of_colors = info.jpegQuality;
    }
    // A dither value is used only when it lies inside libjpeg's J_DITHER_MODE range; others leave
    // the library default.
    if ((options & kOptionDither) && ditherMethod >= JDITHER_NONE && ditherMethod <= JDITHER_FS)
        cinfo.dither_mode = (J_DITHER_MODE)ditherMethod;
    if (options & kOptionOnePass)
        cinfo.two_pass_quantize = FALSE;
    if (options & kOptionNoFancyUpsampling)
        cinfo.do_fancy_upsampling = FALSE;
    cinfo.scale_num = 1;
    cinfo.scale_denom = NormalisedScale(info.jpegScale);

    const bool quantised = cinfo.quantize_colors;
    // Colour rows come out in the bitmap's own blue, green, red order.
    if (!quantised && cinfo.out_color_space == JCS_RGB)
        cinfo.out_color_space = JCS_EXT_BGR;
    const J_COLOR_SPACE space = cinfo.out_color_space;
    // Accepted outputs: grey; BGR; palette indices when quantised; and unquantised CMYK, which is
    // converted below. Any other output space, such as YCbCr, is refused before anything is
    // allocated.
    const bool known = space == JCS_GRAYSCALE || space == JCS_EXT_BGR || (space == JCS_RGB && quantised)
                       || (space == JCS_CMYK && !quantised);
    if (!known) {
        SetError("JPEG colour space not supported");
        return false;
    }

    // This fixes output_width and output_height at the scaled size before allocation. For example,
    // a 1000-pixel width with denominator 4 gives 250.
    jpeg_calc_output_dimensions(&cinfo);
    // An escape of -1 asks only for the size: the bitmap is dropped, `head` receives the scaled
    // dimensions, and the decode counts as a success.
    if (info.escape == -1) {
        Destroy();
        head.biWidth = (LONG)cinfo.output_width;
        head.biHeight = (LONG)cinfo.output_height;
        return true;
    }
    const DWORD width = cinfo.output_width, height = cinfo.output_height;
    const int components = cinfo.output_components;
    // Made before the library's own buffers, so that the size cap comes first.
    if (!Create(width, height, 8 * (DWORD)components, RASTER_FORMAT_JPG))
        return false;

    jpeg_start_decompress(&cinfo);
    // jpeg_start_decompress recomputes the output dimensions, so they are checked against the
    // bitmap that was already allocated.
    if (cinfo.output_width != width || cinfo.output_height != height || cinfo.output_components != components) {
        SetError("JPEG output size changed");
        return false;
    }
    ApplyResolution(job, exifFound);

    if (quantised) {
        // The palette holds the colours the library chose, and the pixel rows
        // follow that palette directly, so the packed bitmap stays one block.
        const int n = cinfo.actual_number_of_colors;
        // The bitmap was created with a full palette. Shrinking biClrUsed to the colours actually
        // chosen moves the pixel rows up to follow the shorter palette, and the header copy in
        // `dib` is updated to match.
        head.biClrUsed = (DWORD)n;
        info.bits = static_cast<BYTE*>(dib) + sizeof head + GetPaletteSize();
        std::memcpy(dib, &head, sizeof head);
        RGBQUAD* palette = GetPalette();
        const bool grey = cinfo.out_color_components == 1;
        for (int i = 0; i < n; ++i) {
            const BYTE r = cinfo.colormap[0][i];
            palette[i].rgbRed = r;
            palette[i].rgbGreen = grey ? r : cinfo.colormap[1][i];
            palette[i].rgbBlue = grey ? r : cinfo.colormap[2][i];
            palette[i].rgbReserved = 0;
        }
        // The palette was replaced, so the nearest-colour data built for the old one is marked
        // stale.
        info.nearestValid = false;
    } else if (space == JCS_GRAYSCALE) {
        SetGrayPalette();
    }

    const bool cmyk = space == JCS_CMYK;
    JSAMPARRAY sample = nullptr;
    if (cmyk)
        sample = (*cinfo.mem->alloc_sarray)((j_common_ptr)&cinfo, JPOOL_IMAGE, width * (DWORD)components, 1);
    while (cinfo.output_scanline < height) {
        // A cancel returns false; Decode then destroys the decompressor and the bitmap.
        if (info.escape)
            return false;
        // Bitmap rows are stored bottom-up: with height 100, scanline 0 (the top) goes to row 99.
        BYTE* stored = GetBits(height - 1 - cinfo.output_scanline);
        if (!cmyk) {
            JSAMPROW row = stored;
            jpeg_read_scanlines(&cinfo, &row, 1);
            continue;
        }
        jpeg_read_scanlines(&cinfo, sample, 1);
        const BYTE* s = sample[0];
        // Each output channel is the ink sample scaled by K over 255. For example, s[2]=200 with
        // K=128 gives 200*128/255 = 100.
        for (DWORD x = 0; x < width; ++x, s += 4, stored += 3) {
            const unsigned k = s[3];
            stored[0] = (BYTE)(s[2] * k / 255);
            stored[1] = (BYTE)(s[1] * k / 255);
            stored[2] = (BYTE)(s[0] * k / 255);
        }
    }
    jpeg_finish_decompress(&cinfo);
    return true;
}

void CRasterImageJPG::ApplyResolution(JpegDecodeJob& job, bool exifFound)
{
    const jpeg_decompress_struct& cinfo = job.cinfo;
    // Exif resolution is divided by its unit field. Otherwise a density unit of 2 means dots per
    // centimetre: 118 becomes 118*2.54+0.5, which truncates to 300. Any other unit is taken as it
    // stands.
    if (exifFound) {
        if (exif.xResolution != 0 && exif.resolutionUnit != 0)
            SetXDPI(WholeDots((double)exif.xResolution / exif.resolutionUnit));
        if (exif.yResolution != 0 && exif.resolutionUnit != 0)
            SetYDPI(WholeDots((double)exif.yResolution / exif.resolutionUnit));
    } else if (cinfo.density_unit == 2) {
        SetXDPI((long)(cinfo.X_density * 2.54 + 0.5));
        SetYDPI((long)(cinfo.Y_density * 2.54 + 0.5));
    } else {
        SetXDPI(cinfo.X_density);
        SetYDPI(cinfo.Y_density);
    }
}

bool CRasterImageJPG::Encode(CRasterStream* file)
{
    if (EncodeSafeCheck(file))
        return false;
    // Only grey palettes can be saved, because a palette index is written as a grey level.
    if (head.biClrUsed != 0 && !IsGrayScale()) {
        SetError("JPEG can save only RGB or GreyScale images");
        return false;
    }
    CJpegStreamManager manager;
    manager.file = file;
    JpegEncodeJob job;
    std::memset(&job, 0, sizeof job);
    job.manager = &manager;
    const bool ok = RunEncode(job);
    jpeg_destroy_compress(&job.cinfo);
    return ok;
}

bool CRasterImageJPG::RunEncode(JpegEncodeJob& job)
{
    PrepareErrors(job.error, info.lastError);
    job.cinfo.err = &job.error.pub;
    // Same pattern as RunDecode: a library error lands here with setjmp returning nonzero, and
    // Encode still destroys the compressor.
    if (setjmp(job.error.jump))
        return false;
    return EncodeBody(job);
}

bool CRasterImageJPG::EncodeBody(JpegEncodeJob& job)
{
    jpeg_compress_struct& cinfo = job.cinfo;
    jpeg_create_compress(&cinfo);
    cinfo.client_data = job.manager;
    jpeg_destination_mgr& dest = job.manager->dest;
    dest.init_destination = InitDestination;
    dest.empty_output_buffer = EmptyOutputBuffer;
    dest.term_destination = TermDestination;
    cinfo.dest = &dest;

    // Encode has already refused non-grey palettes, so any palette here means grey.
    const bool grey = head.biClrUsed != 0;
    const DWORD width = GetWidth(), height = GetHeight();
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = grey ? 1 : 3;
    // The bitmap's rows go in as they are stored: blue, green, red.
    cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
    // jpeg_set_defaults bases its choices on in_color_space, so that must be set first; the
    // quality and options below then override the defaults.
    jpeg_set_defaults(&cinfo);
    const DWORD options = info.codecOption;
    if (options & kOptionGreyJpeg)
        jpeg_set_colorspace(&cinfo, JCS_GRAYSCALE);
    if (options & kOptionSmoothing)
        cinfo.smoothing_factor = smoothing < 0 ? 0 : smoothing > 100 ? 100 : smoothing;
    jpeg_set_quality(&cinfo, info.jpegQuality, (options & kOptionForceBaseline) ? TRUE : FALSE);
    cinfo.density_unit = 1;
    cinfo.X_density = (UINT16)info.xDpi;
    cinfo.Y_density = (UINT16)info.yDpi;
    jpeg_start_compress(&cinfo, TRUE);

    // Rows of fewer than 8 bits are widened to one sample per pixel (a grey
    // palette's index is its level).
    const bool packed = head.biBitCount < 8;
    JSAMPARRAY sample = nullptr;
    if (packed)
        sample = (*cinfo.mem->alloc_sarray)((j_common_ptr)&cinfo, JPOOL_IMAGE, info.effWidth + 8, 1);
    while (cinfo.next_scanline < height) {
        // The bitmap's last stored row is the picture's top, so rows go out from row height-1 down
        // to 0.
        const long y = (long)(height - 1 - cinfo.next_scanline);
        JSAMPROW row = GetBits((DWORD)y);
        if (packed) {
            for (DWORD x = 0; x < width; ++x)
                sample[0][x] = GetPixelIndex((long)x, y);
            row = sample[0];
        }
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    return true;
}
