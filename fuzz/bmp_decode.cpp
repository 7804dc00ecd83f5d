// Fuzz target: the BMP decoder. Whatever it accepts must be a whole picture
// that writes as a BMP and reads back with the same pixels.
#include "fuzz/FuzzImage.h"

#include "raster/image/RasterImage.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<BYTE> bytes(data, data + size);
    CRasterImage image;
    if (!image.Decode(bytes.data(), (DWORD)bytes.size(), RASTER_FORMAT_BMP)) {
        FuzzCheck(image.GetLastError()[0] != '\0' || size < 14, "a refusal without a text");
        return 0;
    }
    FuzzCheck(image.IsValid() && image.GetWidth() > 0 && image.GetHeight() > 0, "an accepted picture is empty");
    // Large pictures (a few bytes of run lengths may claim them) are left at decoding: the round trip would
    // only measure the time of the comparison.
    if ((uint64_t)image.GetWidth() * image.GetHeight() > 1000000)
        return 0;
    BYTE* encoded = nullptr;
    long length = 0;
    FuzzCheck(image.Encode(encoded, length, RASTER_FORMAT_BMP), "a decoded picture does not encode");
    FuzzCheckReadsBack(image, encoded, length, RASTER_FORMAT_BMP, {.depth = true});
    return 0;
}
