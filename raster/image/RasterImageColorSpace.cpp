// Colour spaces: single colours between RGB and HSL, YUV, YIQ and XYZ; images
// split into one grey channel image per channel and combined back; hue
// palettes and tinting. The conversions keep their integer and
// single-precision arithmetic, so that channel values match stored pictures
// made with them.
#include "raster/image/RasterImage.h"
#include "raster/image/RasterRegion.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace {

using Convert = RGBQUAD (*)(RGBQUAD);

// Passes the colour through unchanged. SplitRGB uses it so that red, green and blue land in the
// first three channels directly, and ToRgbOf returns it for any space number outside 1 to 4.
RGBQUAD Same(RGBQUAD c)
{
    return c;
}

// Truncated towards zero, then limited to 0 ... 255 (NaN counts as 0).
BYTE Clamped(float v)
{
    // Written as !(v > 0) because NaN fails every comparison and so also ends here. For example
    // -3.7 gives 0, 254.9 gives 254 and 300 gives 255.
    if (!(v > 0))
        return 0;
    if (v >= 255)
        return 255;
    return BYTE(int(v));
}

// Puts the three values in the red, green and blue places with reserved set to 0. The BYTE casts
// keep only the low 8 bits of anything outside 0 ... 255.
RGBQUAD Places(int red, int green, int blue)
{
    return RGBQUAD{BYTE(blue), BYTE(green), BYTE(red), 0};
}

// Maps Combine's space number to the conversion back to RGB: 1 is HSL, 2 YUV, 3 YIQ and 4 XYZ. Any
// other value, 0 included, takes the three channels as red, green and blue.
Convert ToRgbOf(long space)
{
    switch (space) {
    // The cast selects the RGBQUAD overload, because HSLtoRGB also has a COLORREF overload and the
    // bare name would be ambiguous.
    case 1: return static_cast<RGBQUAD (*)(RGBQUAD)>(&CRasterImage::HSLtoRGB);
    case 2: return &CRasterImage::YUVtoRGB;
    case 3: return &CRasterImage::YIQtoRGB;
    case 4: return &CRasterImage::XYZtoRGB;
    default: return &Same;
    }
}

// The channel bytes of one converted colour: red place, green place, blue place,
// and for CMYK the black level.
struct Channels {
    // Byte i goes to target i of SplitInto. The fourth byte stays 0 in three-channel splits.
    BYTE v[4];
};

// Fills one channel image per target that is not none from the channels of
// every pixel; the targets receive their images only once every pixel is
// read, so a target may be the image itself.
template <class Split>
bool SplitInto(CRasterImage& image, const std::array<CRasterImage*, 4>& targets, Split split, std::string& error)
{
    // Returns false without touching any target when the image is invalid or every target is null.
    if (!image.IsValid() || std::all_of(targets.begin(), targets.end(), [](CRasterImage* t) { return !t; }))
        return false;
    const long width = long(image.GetWidth());
    const long height = long(image.GetHeight());
    // Only slots that have a target are created, each as an 8-bit grey-palette image of the source
    // size.
    std::array<CRasterImage, 4> channels;
    for (size_t i = 0; i < targets.size(); ++i) {
        if (!targets[i])
            continue;
        // A failed create hands its error to the caller's string, and no target has been changed
        // yet.
        if (!channels[i].Create(DWORD(width), DWORD(height), 8, 0)) {
            error = channels[i].GetLastError();
            return false;
        }
        channels[i].SetGrayPalette();
    }
    // Non-indexed rows are read directly as three bytes per pixel. Indexed images are read through
    // GetPixelColor pixel by pixel.
    const bool trueColour = !image.IsIndexed();
    std::array<BYTE*, 4> rows{};
    for (long y = 0; y < height; ++y) {
        // Row pointers are fetched again for every row. A null pointer marks a channel nobody
        // asked for.
        for (size_t i = 0; i < targets.size(); ++i)
            rows[i] = targets[i] ? channels[i].GetBits(DWORD(y)) : nullptr;
        const BYTE* from = trueColour ? image.GetBits(DWORD(y)) : nullptr;
        for (long x = 0; x < width; ++x) {
            RGBQUAD c;
            if (from) {
                const BYTE* p = from + 3 * size_t(x);
                // RGBQUAD's fields run blue, green, red, reserved, which is the order of the
                // stored bytes.
                c = RGBQUAD{p[0], p[1], p[2], 0};
            } else {
                c = image.GetPixelColor(x, y, true);
            }
            const Channels out = split(c);
            for (size_t i = 0; i < rows.size(); ++i)
                if (rows[i])
                    rows[i][x] = out.v[i];
        }
    }
    // Every target is transferred even after an earlier transfer fails. The result is false if any
    // transfer failed.
    bool moved = true;
    for (size_t i = 0; i < targets.size(); ++i)
        if (targets[i])
            moved = targets[i]->Transfer(channels[i]) && moved;
    return moved;
}

// Adapts a conversion to SplitInto: the converted red, green and blue places become channels one
// to three, and the fourth target is always null.
template <class Split>
bool SplitThree(CRasterImage& image, CRasterImage* c1, CRasterImage* c2, CRasterImage* c3, Split convert,
                std::string& error)
{
    return SplitInto(image, {c1, c2, c3, nullptr}, [&](RGBQUAD c) {
        const RGBQUAD s = convert(c);
        return Channels{{s.rgbRed, s.rgbGreen, s.rgbBlue, 0}};
    }, error);
}

} // namespace

// Works in integers with hue, saturation and lightness each in 0 ... 255. Pure red (255,0,0)
// traces as follows: lightness = (255*255+255)/510 = 128; q = 510-255 = 255; saturation =
// (65025+127)/255 = 255; gd = bd = (10710+127)/255 = 42; hue = 42-42 = 0.
RGBQUAD CRasterImage::RGBtoHSL(RGBQUAD c)
{
    const int r = c.rgbRed, g = c.rgbGreen, b = c.rgbBlue;
    const int max = std::max({r, g, b});
    const int min = std::min({r, g, b});
    const int lightness = ((max + min) * 255 + 255) / 510;
    // A grey colour gets hue place 170 and saturation 0. For example (100,100,100) gives lightness
    // (200*255+255)/510 = 100.
    if (max == min)
        return Places(170, 0, lightness);
    const int d = max - min;
    // Never 0: equal extremes of 0 or 255 left above.
    const int q = lightness <= 127 ? max + min : 510 - max - min;
    // Adding q/2 before dividing rounds to nearest rather than truncating.
    const int saturation = (d * 255 + q / 2) / q;
    // Each channel's distance from max is scaled to 0 ... 42, rounded by adding d/2.
    const int rd = (42 * (max - r) + d / 2) / d;
    const int gd = (42 * (max - g) + d / 2) / d;
    const int bd = (42 * (max - b) + d / 2) / d;
    int hue;
    if (r == max)
        hue = bd - gd;
    else if (g == max)
        hue = rd - bd + 85;
    else
        hue = gd - rd + 170;
    // Hues from the red branch can be negative, and the mask wraps them: -10 becomes 246.
    return Places(hue & 0xFF, saturation, lightness);
}

// Works in degrees and wraps only once, so only inputs from -360 to 720 land in 0 ... 360. Exactly
// 360 is not wrapped, but it yields m1, the same as 0. Multiplying by 0.016666668 divides by 60.
float CRasterImage::HueToRGB(float m1, float m2, float hue)
{
    if (hue > 360)
        hue -= 360;
    else if (hue < 0)
        hue += 360;
    if (hue < 60)
        return m1 + (m2 - m1) * hue * 0.016666668f;
    if (hue < 180)
        return m2;
    if (hue < 240)
        return m1 + (m2 - m1) * (240 - hue) * 0.016666668f;
    return m1;
}

RGBQUAD CRasterImage::HSLtoRGB(RGBQUAD c)
{
    // Scales the hue byte so that 255 maps to about 360, the range HueToRGB expects. Saturation
    // and lightness are scaled to 0 ... 1.
    const float h = float(c.rgbRed) * 1.4117647f;
    const float s = float(c.rgbGreen) * 0.003921569f;
    const float l = float(c.rgbBlue) * 0.003921569f;
    // m2 is the upper level and m1 the lower. For example l = 0.5 and s = 1 give m2 = 1 and m1 =
    // 0.
    const float m2 = l <= 0.5f ? l * (1 + s) : l + s - l * s;
    const float m1 = 2 * l - m2;
    // m1 and m2 lie in 0 ... 1, so every product below fits an int.
    auto level = [](float v) { return int(v * 255) & 0xFF; };
    if (s == 0) {
        const int grey = level(l);
        return Places(grey, grey, grey);
    }
    // Red samples the hue turned by +120 and blue by -120. The sums run from -120 to 480, which
    // HueToRGB's single wrap covers.
    return Places(level(HueToRGB(m1, m2, h + 120)), level(HueToRGB(m1, m2, h)), level(HueToRGB(m1, m2, h - 120)));
}

RGBQUAD CRasterImage::HSLtoRGB(COLORREF c)
{
    return HSLtoRGB(RGBtoRGBQUAD(c));
}

// Y goes to the red place and U, V to green and blue, both offset by 128. Black therefore gives
// (0,128,128).
RGBQUAD CRasterImage::RGBtoYUV(RGBQUAD c)
{
    const float r = c.rgbRed, g = c.rgbGreen, b = c.rgbBlue;
    const int y = int(0.299f * r + 0.587f * g + 0.114f * b);
    const BYTE u = Clamped((b - float(y)) * 0.565f + 128);
    const BYTE v = Clamped((r - float(y)) * 0.713f + 128);
    return Places(std::clamp(y, 0, 255), u, v);
}

// Reads Y from red and U, V from green and blue less 128. A grey with U = V = 128 returns Y in all
// three places.
RGBQUAD CRasterImage::YUVtoRGB(RGBQUAD c)
{
    const float y = c.rgbRed, u = float(c.rgbGreen) - 128, v = float(c.rgbBlue) - 128;
    return Places(Clamped(y + 1.403f * v), Clamped(y - 0.344f * u - 0.714f * v), Clamped(y + 1.770f * u));
}

RGBQUAD CRasterImage::RGBtoYIQ(RGBQUAD c)
{
    const float r = c.rgbRed, g = c.rgbGreen, b = c.rgbBlue;
    return Places(Clamped(0.2992f * r + 0.5868f * g + 0.114f * b),
                  Clamped(0.596f * r - 0.2742f * g - 0.3219f * b + 128),
                  Clamped(0.2109f * r - 0.5229f * g + 0.312f * b + 128));
}

RGBQUAD CRasterImage::YIQtoRGB(RGBQUAD c)
{
    const float y = c.rgbRed, i = float(c.rgbGreen) - 128, q = float(c.rgbBlue) - 128;
    return Places(Clamped(y + 0.956f * i + 0.621f * q), Clamped(y - 0.273f * i - 0.647f * q),
                  Clamped(y - 1.104f * i + 1.701f * q));
}

RGBQUAD CRasterImage::RGBtoXYZ(RGBQUAD c)
{
    const float r = c.rgbRed, g = c.rgbGreen, b = c.rgbBlue;
    // Each weighted sum stays within 0 ... 255 for any colour.
    const int x = int(0.412453f * r + 0.35758f * g + 0.180423f * b);
    const int y = int(0.212671f * r + 0.71516f * g + 0.072169f * b);
    // Z is scaled by 0.9184837 here and by 1.088751 in XYZtoRGB. Their product is about 1, so the
    // round trip keeps Z's scale.
    const int z = int((0.019334f * r + 0.119193f * g + 0.950227f * b) * 0.9184837f);
    return Places(x & 0xFF, y & 0xFF, z & 0xFF);
}

// Reads X, Y, Z from the red, green and blue places, as RGBtoXYZ stores them. Each result is
// clamped, so out-of-gamut values saturate at 0 or 255.
RGBQUAD CRasterImage::XYZtoRGB(RGBQUAD c)
{
    const float x = c.rgbRed, y = c.rgbGreen, z = c.rgbBlue;
    return Places(Clamped(3.240479f * x - 1.53715f * y - 0.498535f * 1.088751f * z),
                  Clamped(-0.969256f * x + 1.875992f * y + 0.041556f * 1.088751f * z),
                  Clamped(0.055648f * x - 0.204043f * y + 1.057311f * 1.088751f * z));
}

bool CRasterImage::SplitRGB(CRasterImage* red, CRasterImage* green, CRasterImage* blue)
{
    std::string error;
    const bool ok = SplitThree(*this, red, green, blue, &Same, error);
    // The error is set only when a channel image failed to be created. A false return for an
    // invalid image, or for all targets null, leaves the previous error in place.
    if (!error.empty())
        SetError(error.c_str());
    return ok;
}

bool CRasterImage::SplitYUV(CRasterImage* y, CRasterImage* u, CRasterImage* v)
{
    std::string error;
    // Y, U and V come from the red, green and blue places of RGBtoYUV's result, in that order.
    const bool ok = SplitThree(*this, y, u, v, &RGBtoYUV, error);
    if (!error.empty())
        SetError(error.c_str());
    return ok;
}

bool CRasterImage::SplitYIQ(CRasterImage* y, CRasterImage* i, CRasterImage* q)
{
    std::string error;
    const bool ok = SplitThree(*this, y, i, q, &RGBtoYIQ, error);
    if (!error.empty())
        SetError(error.c_str());
    return ok;
}

bool CRasterImage::SplitXYZ(CRasterImage* x, CRasterImage* y, CRasterImage* z)
{
    std::string error;
    const bool ok = SplitThree(*this, x, y, z, &RGBtoXYZ, error);
    if (!error.empty())
        SetError(error.c_str());
    return ok;
}

bool CRasterImage::SplitHSL(CRasterImage* hue, CRasterImage* saturation, CRasterImage* lightness)
{
    std::string error;
    // The hue image therefore holds hue steps 0 ... 255, and grey pixels show 170 there.
    const bool ok = SplitThree(*this, hue, saturation, lightness, &RGBtoHSL, error);
    if (!error.empty())
        SetError(error.c_str());
    return ok;
}

bool CRasterImage::SplitCMYK(CRasterImage* cyan, CRasterImage* magenta, CRasterImage* yellow, CRasterImage* black)
{
    std::string error;
    const bool ok = SplitInto(*this, {cyan, magenta, yellow, black}, [](RGBQUAD c) {
        // The weights sum to 1024, so the shift divides by their total. White gives 255 in the
        // fourth channel and black gives 0, because the channel is this grey level itself, not its
        // inverse.
        const BYTE grey = BYTE((601 * c.rgbGreen + 306 * c.rgbRed + 117 * c.rgbBlue) >> 10);
        return Channels{{BYTE(255 - c.rgbRed), BYTE(255 - c.rgbGreen), BYTE(255 - c.rgbBlue), grey}};
    }, error);
    if (!error.empty())
        SetError(error.c_str());
    return ok;
}

// c1 sets the size. Any of c2, c3 or alphaImage with a different size is resampled in place, so
// callers see those images changed. All three channel images must be non-null.
bool CRasterImage::Combine(CRasterImage* c1, CRasterImage* c2, CRasterImage* c3, CRasterImage* alphaImage,
                           long space)
{
    if (!c1 || !c2 || !c3)
        return false;
    const long width = long(c1->GetWidth());
    const long height = long(c1->GetHeight());
    // Built aside and moved in at the end: a channel image may be this image.
    CRasterImage result;
    if (!CreateLike(result, DWORD(width), DWORD(height), 24))
        return false;
    result.info.type = 0;
    if (width > 0 && height > 0) {
        for (CRasterImage* other : {c2, c3, alphaImage})
            if (other && other->IsValid()
                && (long(other->GetWidth()) != width || long(other->GetHeight()) != height))
                other->Resample(width, height, 1, nullptr);
    }
    if (alphaImage)
        result.AlphaCreate();
    const Convert toRgb = ToRgbOf(space);
    for (long y = 0; y < height; ++y) {
        // Progress is reported per row on this image, not on the result.
        info.progress = ProgressPercent(y, height);
        BYTE* row = result.GetBits(DWORD(y));
        for (long x = 0; x < width; ++x) {
            const RGBQUAD c =
                toRgb(Places(c1->GetPixelIndex(x, y), c2->GetPixelIndex(x, y), c3->GetPixelIndex(x, y)));
            BYTE* p = row + 3 * size_t(x);
            // Written in blue, green, red order to match the 24-bit row layout.
            p[0] = c.rgbBlue;
            p[1] = c.rgbGreen;
            p[2] = c.rgbRed;
            if (alphaImage)
                result.AlphaSet(x, y, alphaImage->GetPixelIndex(x, y));
        }
    }
    return Transfer(result);
}

// Spreads the palette over the hue range at HSL bytes saturation 240 and lightness 120. With 16
// entries the step is 255/15 = 17, so with correction 1 entry j gets hue 17*j, up to 255.
void CRasterImage::HuePalette(float correction)
{
    if (!GetPalette())
        return;
    const DWORD n = head.biClrUsed;
    // One entry (only a codec makes such a palette) gets the first hue.
    const DWORD step = n > 1 ? 255 / (n - 1) : 0;
    for (DWORD j = 0; j < n && j < 256; ++j) {
        // The product is computed in float and truncated toward zero. With correction 2, entry 8
        // of 16 gives 272, which wraps to 16.
        const double turned = std::trunc(double(float(step * j) * correction));
        // The low 8 bits of the truncated value, for any size and sign.
        double low = std::isfinite(turned) ? std::fmod(turned, 256.0) : 0;
        // fmod keeps the sign of its argument, so -10 needs +256 to reach 246, matching the mask
        // in RGBtoHSL.
        if (low < 0)
            low += 256;
        SetPaletteColor(BYTE(j), HSLtoRGB(Places(int(low), 240, 120)));
    }
}

// Keeps each colour's lightness and replaces its hue and saturation. Indexed images change only
// the palette and ignore the selection; other images change selected pixels inside the processing
// region.
bool CRasterImage::Colorize(BYTE hue, BYTE saturation)
{
    if (!dib)
        return false;
    auto tint = [&](RGBQUAD c) {
        RGBQUAD hsl = RGBtoHSL(c);
        hsl.rgbRed = hue;
        hsl.rgbGreen = saturation;
        return HSLtoRGB(hsl);
    };
    if (IsIndexed()) {
        // The limit of 256 keeps every index within a BYTE.
        const DWORD colours = std::min<DWORD>(head.biClrUsed, 256);
        for (DWORD i = 0; i < colours; ++i) {
            const RGBQUAD old = GetPaletteColor(BYTE(i));
            RGBQUAD c = tint(old);
            // The fourth byte may be the palette's alpha: it stays.
            c.rgbReserved = old.rgbReserved;
            SetPaletteColor(BYTE(i), c);
        }
        return true;
    }
    const RasterRegion region = ProcessingRegion(*this);
    // Rows run from the region's bottom up to, but not including, its top.
    for (long y = region.bottom; y < region.top; ++y)
        for (long x = region.left; x < region.right; ++x)
            if (SelectionIsInside(x, y))
                SetPixelColor(x, y, tint(GetPixelColor(x, y, true)), false);
    return true;
}
