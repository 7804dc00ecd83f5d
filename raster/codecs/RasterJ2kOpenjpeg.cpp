// JP2 files and JPEG-2000 code streams through OpenJPEG. The library only
// ever sees our CRasterStream through its stream callbacks (positions count
// from where the stream stood when we began), and its messages go to handlers
// of ours, so a bad code stream ends in a text, never on the console. The
// header's sizes are checked before anything is decoded.
#include "raster/codecs/RasterJ2kComponents.h"

#include "raster/stream/RasterStream.h"

#include <openjpeg.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

namespace rasterj2k {
namespace {

struct StreamContext {
    CRasterStream* file;
    long start;
};

OPJ_SIZE_T ReadCallback(void* buffer, OPJ_SIZE_T count, void* user)
{
    auto* context = static_cast<StreamContext*>(user);
    const size_t got = context->file->Read(buffer, 1, count);
    // A read of zero bytes is reported as (OPJ_SIZE_T)-1, the library's end-of-stream value.
    return got ? got : (OPJ_SIZE_T)-1;
}

OPJ_SIZE_T WriteCallback(void* buffer, OPJ_SIZE_T count, void* user)
{
    auto* context = static_cast<StreamContext*>(user);
    const size_t put = context->file->Write(buffer, 1, count);
    // A short write counts as failure, which makes the library's compress step fail.
    return put == count ? put : (OPJ_SIZE_T)-1;
}

bool SeekTo(StreamContext* context, OPJ_OFF_T position)
{
    // Library positions are offsets from `start`. Negative offsets, and offsets whose sum with
    // `start` would overflow a long, are refused.
    if (position < 0 || position > (OPJ_OFF_T)LONG_MAX - context->start)
        return false;
    return context->file->Seek(context->start + (long)position, 0);
}

OPJ_OFF_T SkipCallback(OPJ_OFF_T count, void* user)
{
    auto* context = static_cast<StreamContext*>(user);
    const long now = context->file->Tell();
    // A failed Tell (-1) or a position before `start` cannot be mapped to an offset.
    if (now < context->start)
        return -1;
    const OPJ_OFF_T here = now - context->start;
    // A negative count seeks backwards, and SeekTo refuses to go before `start`.
    if (count > 0 && here > (OPJ_OFF_T)LONG_MAX - count)
        return -1;
    return SeekTo(context, here + count) ? count : -1;
}

OPJ_BOOL SeekCallback(OPJ_OFF_T position, void* user)
{
    return SeekTo(static_cast<StreamContext*>(user), position) ? OPJ_TRUE : OPJ_FALSE;
}

// The library's messages are not ours to print; an error makes the call fail anyway.
void QuietHandler(const char*, void*) {}

struct CodecDeleter {
    void operator()(opj_codec_t* codec) const { opj_destroy_codec(codec); }
};
struct StreamDeleter {
    void operator()(opj_stream_t* stream) const { opj_stream_destroy(stream); }
};
using CodecPtr = std::unique_ptr<opj_codec_t, CodecDeleter>;
using StreamPtr = std::unique_ptr<opj_stream_t, StreamDeleter>;

void Silence(opj_codec_t* codec)
{
    opj_set_error_handler(codec, QuietHandler, nullptr);
    opj_set_warning_handler(codec, QuietHandler, nullptr);
    opj_set_info_handler(codec, QuietHandler, nullptr);
}

StreamPtr MakeStream(StreamContext& context, bool input)
{
    StreamPtr stream(opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, input ? OPJ_TRUE : OPJ_FALSE));
    if (!stream)
        return stream;
    // The stream keeps a pointer to `context`. Both callers declare the context before the stream,
    // so the stream is destroyed first.
    opj_stream_set_user_data(stream.get(), &context, nullptr);
    if (input) {
        opj_stream_set_read_function(stream.get(), ReadCallback);
        const long size = context.file->Size();
        // The length is the bytes from `start` to the end, or 0 when Size fails or does not pass
        // `start`.
        opj_stream_set_user_data_length(stream.get(), size > context.start ? (OPJ_UINT64)(size - context.start) : 0);
    } else {
        opj_stream_set_write_function(stream.get(), WriteCallback);
    }
    opj_stream_set_skip_function(stream.get(), SkipCallback);
    opj_stream_set_seek_function(stream.get(), SeekCallback);
    return stream;
}

uint64_t CeilDiv(uint64_t a, uint64_t b)
{
    // Used for a component's size on the reference grid: x0=1, x1=10, dx=2 gives
    // ceil(10/2)-ceil(1/2) = 5-1 = 4 columns.
    return (a + b - 1) / b;
}

} // namespace

const char* ReadJpeg2000(CRasterStream* file, bool fileFormat, ComponentImage& image)
{
    image.components.clear();
    StreamContext context{file, file->Tell()};
    if (context.start < 0)
        return kCannotLoad;
    CodecPtr codec(opj_create_decompress(fileFormat ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
    if (!codec)
        return kCannotLoad;
    Silence(codec.get());
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    if (!opj_setup_decoder(codec.get(), &parameters))
        return kCannotLoad;
    StreamPtr stream = MakeStream(context, true);
    if (!stream)
        return kCannotLoad;

    opj_image_t* header = nullptr;
    // The header can be allocated even when reading fails, so it is destroyed on that path too.
    if (!opj_read_header(stream.get(), codec.get(), &header) || !header) {
        opj_image_destroy(header);
        return kCannotLoad;
    }
    // Shared ownership lets `image.keeper` keep this library image alive. The components' `data`
    // pointers point straight into its planes.
    std::shared_ptr<opj_image_t> decoded(header, opj_image_destroy);
    if (decoded->numcomps == 0 || decoded->x1 <= decoded->x0 || decoded->y1 <= decoded->y0)
        return kCannotLoad;
    if (decoded->numcomps > kJ2kMaxComponents)
        return kTooMuchComponents;
    // What decoding will allocate: one 32-bit plane per component.
    uint64_t samples = 0;
    for (OPJ_UINT32 i = 0; i < decoded->numcomps; ++i) {
        const opj_image_comp_t& c = decoded->comps[i];
        if (c.dx == 0 || c.dy == 0)
            return kCannotLoad;
        samples += (CeilDiv(decoded->x1, c.dx) - CeilDiv(decoded->x0, c.dx))
                   * (CeilDiv(decoded->y1, c.dy) - CeilDiv(decoded->y0, c.dy));
        // The running total is checked after each component, before opj_decode allocates any
        // plane.
        if (samples > kJ2kMaxSamples)
            return kCannotAllocate;
    }
    if (!opj_decode(codec.get(), stream.get(), decoded.get()) || !opj_end_decompress(codec.get(), stream.get()))
        return kCannotLoad;

    // A palette box may have changed the component count.
    if (decoded->numcomps == 0)
        return kCannotLoad;
    if (decoded->numcomps > kJ2kMaxComponents)
        return kTooMuchComponents;
    image.components.reserve(decoded->numcomps);
    for (OPJ_UINT32 i = 0; i < decoded->numcomps; ++i) {
        const opj_image_comp_t& c = decoded->comps[i];
        // One bad component empties the list. `keeper` is not set in that case, so the decoded
        // image is freed on return.
        if (!c.data || c.w == 0 || c.h == 0 || c.prec < 1 || c.prec > 31) {
            image.components.clear();
            return kCannotLoad;
        }
        Component component;
        component.width = c.w;
        component.height = c.h;
        component.precision = (int)c.prec;
        component.isSigned = c.sgnd != 0;
        component.data = c.data;
        image.components.push_back(std::move(component));
    }
    // Copies of the ComponentImage share `keeper`. A Component separated from it keeps a `data`
    // pointer into freed memory.
    image.keeper = decoded;
    return nullptr;
}

bool WriteJpeg2000(CRasterStream* file, bool fileFormat, const ComponentImage& image, double rate)
{
    const size_t count = image.components.size();
    // Only grey (one) or RGB (three) are written, and every plane takes the first one's size.
    if (count != 1 && count != 3)
        return false;
    const DWORD width = image.components[0].width, height = image.components[0].height;

    opj_image_cmptparm_t parameters[3];
    std::memset(parameters, 0, sizeof parameters);
    for (size_t k = 0; k < count; ++k) {
        parameters[k].dx = parameters[k].dy = 1;
        parameters[k].w = width;
        parameters[k].h = height;
        parameters[k].prec = 8;
        parameters[k].sgnd = 0;
    }
    std::unique_ptr<opj_image_t, void (*)(opj_image_t*)> picture(
        opj_image_create((OPJ_UINT32)count, parameters, count == 1 ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB),
        opj_image_destroy);
    if (!picture)
        return false;
    // The image area starts at the grid origin, so component and image sizes agree.
    picture->x0 = picture->y0 = 0;
    picture->x1 = width;
    picture->y1 = height;
    for (size_t k = 0; k < count; ++k) {
        const Component& source = image.components[k];
        OPJ_INT32* target = picture->comps[k].data;
        for (size_t i = 0, n = (size_t)width * height; i < n; ++i)
            target[i] = (OPJ_INT32)source.Unsigned(i);
    }

    opj_cparameters_t settings;
    opj_set_default_encoder_parameters(&settings);
    settings.tcp_numlayers = 1;
    settings.cp_disto_alloc = 1;
    // The library counts compression as raw size over coded size; 0 keeps every bit.
    settings.tcp_rates[0] = rate >= 1.0 ? 0.0f : (float)(1.0 / std::max(rate, 0.01));
    // The colour transform is used only for three components.
    settings.tcp_mct = count == 3 ? 1 : 0;
    // Each resolution level halves the picture: a small one has fewer.
    const DWORD shorter = std::min(width, height);
    // A picture whose shorter side is 10 keeps at most 4 levels, because 2^3 = 8 fits and 2^4 = 16
    // does not.
    while (settings.numresolution > 1 && (DWORD{1} << (settings.numresolution - 1)) > shorter)
        --settings.numresolution;

    CodecPtr codec(opj_create_compress(fileFormat ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
    if (!codec)
        return false;
    Silence(codec.get());
    if (!opj_setup_encoder(codec.get(), &settings, picture.get()))
        return false;
    // Offsets are counted from where the stream stands now, so the JP2 or code stream is written
    // from here on.
    StreamContext context{file, file->Tell()};
    if (context.start < 0)
        return false;
    StreamPtr stream = MakeStream(context, false);
    if (!stream)
        return false;
    // The three steps short-circuit: the first failure ends the write, and a partly written file
    // may remain.
    return opj_start_compress(codec.get(), picture.get(), stream.get()) && opj_encode(codec.get(), stream.get())
           && opj_end_compress(codec.get(), stream.get());
}

}
