// Fuzz target: the JPEG-2000 family's detection and readers (JP2, code
// streams, PGX, PNM, Sun raster). A refusal carries a text; a picture that
// is accepted is whole, and when it is grey or colour it writes as PNM and
// reads back with the same pixels.
#include "fuzz/FuzzTarget.h"

#include "raster/image/RasterImage.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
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
    CRasterImage again(encoded, (DWORD)length, RASTER_FORMAT_PNM);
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
