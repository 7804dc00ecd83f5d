// Fuzz target: the JPEG decoder. Whatever it accepts must be a whole picture
// of the size it announced, laid out as one packed bitmap, that writes as a
// JPEG and reads back at the same size.
#include "fuzz/FuzzTarget.h"

#include "raster/image/RasterImage.h"

#include <cstring>
#include <vector>

namespace {

// Pictures above this many pixels are only sized: decoding them proves
// nothing more and takes the fuzzer's time.
constexpr unsigned long long kMaxPixels = 1ull << 22;

void DecodeWith(std::vector<BYTE>& bytes, DWORD option, BYTE colours, BYTE scale)
{
    CRasterImage size;
    size.SetEscape(-1);
    size.SetJpegScale(scale);
    if (!size.Decode(bytes.data(), (DWORD)bytes.size(), RASTER_FORMAT_JPG)) {
        FuzzCheck(size.GetLastError()[0] != '\0', "a refusal without a text");
        return;
    }
    FuzzCheck(!size.IsValid(), "a size-only decode made a picture");
    if ((unsigned long long)size.GetWidth() * size.GetHeight() > kMaxPixels)
        return;

    CRasterImage image;
    image.SetCodecOption(option);
    image.SetJpegQuality(colours);
    image.SetJpegScale(scale);
    if (!image.Decode(bytes.data(), (DWORD)bytes.size(), RASTER_FORMAT_JPG)) {
        FuzzCheck(image.GetLastError()[0] != '\0', "a refusal without a text");
        FuzzCheck(!image.IsValid(), "a refusal left a picture");
        return;
    }
    FuzzCheck(image.GetWidth() == size.GetWidth() && image.GetHeight() == size.GetHeight(),
              "the picture is not of the announced size");
    const BYTE* dib = static_cast<const BYTE*>(image.GetDIB());
    FuzzCheck(image.GetBits() == dib + 40 + 4 * image.GetNumColors(), "the pixels do not follow the palette");

    BYTE* encoded = nullptr;
    long length = 0;
    if (!image.Encode(encoded, length, RASTER_FORMAT_JPG)) {
        // Only a quantised picture (a coloured palette) may be refused.
        FuzzCheck(image.GetNumColors() != 0 && !image.IsGrayScale(), "a decoded picture does not encode");
        return;
    }
    CRasterImage again(encoded, (DWORD)length, RASTER_FORMAT_JPG);
    std::free(encoded);
    FuzzCheck(again.IsValid() && again.GetWidth() == image.GetWidth() && again.GetHeight() == image.GetHeight(),
              "what we wrote does not read back");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // At least one byte, so that the buffer is never none.
    std::vector<BYTE> bytes(size ? size : 1, 0);
    if (size)
        std::memcpy(bytes.data(), data, size);
    // The last byte chooses the decoder's options, so that every output path is reached.
    const BYTE choice = bytes.back();
    static constexpr DWORD kOptions[] = {0, 0x80, 0x100, 0x100 | 0x400, 0x800, 0x100 | 0x80};
    DecodeWith(bytes, kOptions[choice % 6], (BYTE)(8 + choice % 64), (BYTE)((choice >> 4) & 7));
    return 0;
}
