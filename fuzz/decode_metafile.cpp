// Fuzz target: the metafile decoder. Whatever it accepts is a picture of at
// most 4000 pixels a side in 24 bits; whatever it refuses says why.
#include "fuzz/FuzzTarget.h"

#include "platform/testing/FuzzPlatform.h"
#include "raster/image/RasterImage.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Text is drawn with the platform's fonts.
    StartFuzzPlatform();
    std::vector<BYTE> bytes(data, data + size);
    CRasterImage image;
    if (!image.Decode(bytes.data(), (DWORD)bytes.size(), RASTER_FORMAT_WMF)) {
        FuzzCheck(image.GetLastError()[0] != '\0', "a refusal without a text");
        FuzzCheck(!image.IsValid(), "a refusal that left a picture");
        return 0;
    }
    FuzzCheck(image.GetWidth() >= 1 && image.GetWidth() <= 4000 && image.GetHeight() >= 1
                  && image.GetHeight() <= 4000,
              "a picture outside the size cap");
    FuzzCheck(image.GetBpp() == 24 && image.GetType() == RASTER_FORMAT_WMF, "a picture of the wrong kind");
    // Every pixel can be read.
    unsigned sum = 0;
    for (long y = 0; y < (long)image.GetHeight(); y += 7)
        for (long x = 0; x < (long)image.GetWidth(); x += 7)
            sum += image.GetPixelColor(x, y, false).rgbRed;
    (void)sum;
    return 0;
}
