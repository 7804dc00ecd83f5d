// Fuzz target: the BMP decoder. Whatever it accepts must be a whole picture
// that writes as a BMP and reads back with the same pixels.
#include "fuzz/FuzzTarget.h"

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
    BYTE* encoded = nullptr;
    long length = 0;
    FuzzCheck(image.Encode(encoded, length, RASTER_FORMAT_BMP), "a decoded picture does not encode");
    CRasterImage again(encoded, (DWORD)length, RASTER_FORMAT_BMP);
    std::free(encoded);
    FuzzCheck(again.IsValid() && again.GetWidth() == image.GetWidth() && again.GetHeight() == image.GetHeight()
                  && again.GetBpp() == image.GetBpp(),
              "what we wrote does not read back");
    for (long y = 0; y < (long)image.GetHeight(); ++y)
        for (long x = 0; x < (long)image.GetWidth(); ++x) {
            const RGBQUAD a = image.GetPixelColor(x, y, false), b = again.GetPixelColor(x, y, false);
            FuzzCheck(a.rgbRed == b.rgbRed && a.rgbGreen == b.rgbGreen && a.rgbBlue == b.rgbBlue,
                      "a pixel changed on its way through a file");
        }
    return 0;
}
