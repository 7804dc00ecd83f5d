// Fuzz target: the JPEG-2000 family's detection and readers (JP2, code
// streams, PGX, PNM, Sun raster). A refusal carries a text; a picture that
// is accepted is whole, and when it is grey or colour it writes as PNM and
// reads back with the same pixels.
#include "fuzz/FuzzImage.h"

#include "raster/image/RasterImage.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// A code stream claiming more samples than this is not decoded: a few hundred
// bytes of absent tiles or empty code blocks describe tens of millions of
// samples, and decoding them proves nothing more and takes the fuzzer's time.
// (The other members hold every sample in the file; a fuzzer's input holds few.)
constexpr uint64_t kMaxSamples = uint64_t{1} << 22;

uint32_t Be32(const uint8_t* p)
{
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

// The most samples any code stream header (SOC followed by SIZ) in the input
// claims: a JP2 file's code stream lies inside it, wherever a box puts it.
double ClaimedSamples(const uint8_t* data, size_t size)
{
    double most = 0;
    for (size_t at = 0; at + 42 <= size; ++at) {
        if (data[at] != 0xFF || data[at + 1] != 0x4F || data[at + 2] != 0xFF || data[at + 3] != 0x51)
            continue;
        // SIZ: length, capabilities, the picture's far corner and origin, ..., the component count.
        const uint8_t* siz = data + at + 4;
        const double width = Be32(siz + 4) - std::min(Be32(siz + 4), Be32(siz + 12));
        const double height = Be32(siz + 8) - std::min(Be32(siz + 8), Be32(siz + 16));
        const double components = std::max(1, siz[36] << 8 | siz[37]);
        most = std::max(most, width * height * components);
    }
    return most;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (ClaimedSamples(data, size) > (double)kMaxSamples)
        return 0;
    std::vector<BYTE> bytes(data, data + size);
    bytes.push_back(0); // a valid pointer for an empty input; not part of the picture
    CRasterImage image;
    // The first byte picks the frame, so that later components are read too.
    image.SetFrame(size > 0 ? data[0] % 3 : 0);
    if (!image.Decode(bytes.data(), (DWORD)size, RASTER_FORMAT_JP2)) {
        FuzzCheck(image.GetLastError()[0] != '\0', "a refusal without a text");
        return 0;
    }
    FuzzCheck(image.IsValid() && image.GetWidth() > 0 && image.GetHeight() > 0, "an accepted picture is empty");
    // Large pictures (a few header bytes may claim them) are left at decoding: the round trip would
    // only measure the time of the comparison.
    if ((image.GetBpp() != 24 && !(image.GetBpp() == 8 && image.IsGrayScale()))
        || (uint64_t)image.GetWidth() * image.GetHeight() > 1000000)
        return 0;
    BYTE* encoded = nullptr;
    long length = 0;
    FuzzCheck(image.Encode(encoded, length, RASTER_FORMAT_PNM), "a decoded picture does not encode");
    FuzzCheckReadsBack(image, encoded, length, RASTER_FORMAT_PNM, {.depth = true});
    return 0;
}
