// Fuzz target: the WBMP decoder. Whatever it accepts must be a whole 1-bit
// picture; those the encoder takes (up to 255 x 255) read back with the same
// pixels.
#include "fuzz/FuzzTarget.h"

#include "raster/image/RasterImage.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<BYTE> bytes(data, data + size);
    bytes.reserve(1); // a buffer even for empty input
    CRasterImage image;
    if (!image.Decode(bytes.data(), (DWORD)bytes.size(), RASTER_FORMAT_WBMP)) {
        FuzzCheck(image.GetLastError()[0] != '\0', "a refusal without a text");
        FuzzCheck(!image.IsValid(), "a refusal left a picture");
        return 0;
    }
    FuzzCheck(image.GetBpp() == 1 && image.GetWidth() > 0 && image.GetHeight() > 0, "not a 1-bit picture");
    BYTE* encoded = nullptr;
    long length = 0;
    if (!image.Encode(encoded, length, RASTER_FORMAT_WBMP)) {
        FuzzCheck(std::strcmp(image.GetLastError(), "Can't save this image as WBMP") == 0
                      && (image.GetWidth() > 255 || image.GetHeight() > 255),
                  "a decoded picture does not encode");
        return 0;
    }
    CRasterImage again(encoded, (DWORD)length, RASTER_FORMAT_WBMP);
    std::free(encoded);
    FuzzCheck(again.IsValid() && again.GetWidth() == image.GetWidth() && again.GetHeight() == image.GetHeight(),
              "what we wrote does not read back");
    for (long y = 0; y < (long)image.GetHeight(); ++y)
        for (long x = 0; x < (long)image.GetWidth(); ++x)
            FuzzCheck(image.GetPixelIndex(x, y) == again.GetPixelIndex(x, y),
                      "a pixel changed on its way through a file");
    return 0;
}
