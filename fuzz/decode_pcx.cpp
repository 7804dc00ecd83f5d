// Fuzz target: the PCX decoder. Whatever it accepts must be a whole picture
// that writes as a PCX and reads back with the same pixels and alpha.
#include "fuzz/FuzzImage.h"

#include "raster/image/RasterImage.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<BYTE> bytes(data, data + size);
    bytes.reserve(1); // a buffer even for empty input
    CRasterImage image;
    if (!image.Decode(bytes.data(), (DWORD)bytes.size(), RASTER_FORMAT_PCX)) {
        FuzzCheck(image.GetLastError()[0] != '\0', "a refusal without a text");
        FuzzCheck(!image.IsValid(), "a refusal left a picture");
        return 0;
    }
    BYTE* encoded = nullptr;
    long length = 0;
    if (!image.Encode(encoded, length, RASTER_FORMAT_PCX)) {
        // Only a line too long for the header's 16 bits may be refused.
        FuzzCheck(std::strcmp(image.GetLastError(), "Image size out of range for PCX") == 0 && image.GetWidth() > 65534,
                  "a decoded picture does not encode");
        return 0;
    }
    FuzzCheckReadsBack(image, encoded, length, RASTER_FORMAT_PCX,
                       {.depth = true, .alphaChannel = true, .alphaValues = true});
    return 0;
}
