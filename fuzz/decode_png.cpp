// Fuzz target: the PNG decoder. Whatever it accepts must be a whole picture
// that writes as a PNG and reads back with the same colours and alpha; a
// refusal always says why.
#include "fuzz/FuzzTarget.h"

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
    CRasterImage again(encoded, (DWORD)length, RASTER_FORMAT_PNG);
    std::free(encoded);
    FuzzCheck(again.IsValid() && again.GetWidth() == image.GetWidth() && again.GetHeight() == image.GetHeight(),
              "what we wrote does not read back");
    for (long y = 0; y < (long)image.GetHeight(); ++y)
        for (long x = 0; x < (long)image.GetWidth(); ++x) {
            const RGBQUAD a = image.GetPixelColor(x, y, false), b = again.GetPixelColor(x, y, false);
            FuzzCheck(a.rgbRed == b.rgbRed && a.rgbGreen == b.rgbGreen && a.rgbBlue == b.rgbBlue,
                      "a pixel changed on its way through a file");
            FuzzCheck(image.AlphaGet(x, y) == again.AlphaGet(x, y), "an alpha value changed on its way through a file");
        }
    return 0;
}
