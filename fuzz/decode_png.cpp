// Fuzz target: the PNG decoder. Whatever it accepts must be a whole picture
// that writes as a PNG and reads back with the same colours and alpha; a
// refusal always says why.
#include "fuzz/FuzzImage.h"

#include "raster/image/RasterImage.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<BYTE> bytes(data, data + size);
    CRasterImage image;
    if (!image.Decode(bytes.data(), (DWORD)bytes.size(), RASTER_FORMAT_PNG)) {
        FuzzCheck(image.GetLastError()[0] != '\0', "a refusal without a text");
        FuzzCheck(!image.IsValid(), "a refusal that left a picture");
        return 0;
    }
    BYTE* encoded = nullptr;
    long length = 0;
    FuzzCheck(image.Encode(encoded, length, RASTER_FORMAT_PNG), "a decoded picture does not encode");
    FuzzCheckReadsBack(image, encoded, length, RASTER_FORMAT_PNG, {.alphaValues = true});
    return 0;
}
