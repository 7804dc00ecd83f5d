// Rendering text into the image: the platform draws white text on black into
// a work section, and every lit pixel of it is painted into this image.
#include "raster/image/RasterImage.h"

#include "platform/gdi/CDC.h"
#include "platform/wnd/CWnd.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// A memory context with a font selected and a zeroed 24-bit section that
// text can be drawn into; releases everything it made.
class TextCanvas {
public:
    // If the memory context cannot be made, every handle stays null, and Measure and Render then
    // return without drawing. A font that fails to be created falls back to the stock GUI font.
    // White text on an opaque black background means any lit pixel has a nonzero blue channel.
    TextCanvas(HDC compatible, const LOGFONTA& logFont)
    {
        dc_ = CreateCompatibleDC(compatible);
        if (!dc_)
            return;
        font_ = CreateFontIndirectA(&logFont);
        oldFont_ = SelectObject(dc_, font_ ? (HGDIOBJ)font_ : GetStockObject(DEFAULT_GUI_FONT));
        SetTextColor(dc_, RGB(255, 255, 255));
        SetBkColor(dc_, RGB(0, 0, 0));
        SetBkMode(dc_, OPAQUE);
    }
    // Restores the original bitmap and font before deleting the section and font, since a GDI
    // object still selected into a context cannot be deleted. The context is deleted last.
    ~TextCanvas()
    {
        if (dc_ && oldBitmap_)
            SelectObject(dc_, oldBitmap_);
        if (section_)
            DeleteObject(section_);
        if (dc_ && oldFont_)
            SelectObject(dc_, oldFont_);
        if (font_)
            DeleteObject(font_);
        if (dc_)
            DeleteDC(dc_);
    }
    TextCanvas(const TextCanvas&) = delete;
    TextCanvas& operator=(const TextCanvas&) = delete;

    HDC dc() const { return dc_; }
    // DT_CALCRECT only sizes the text and draws nothing. Without a context the result is an empty
    // rectangle.
    RECT Measure(const char* text, UINT format) const
    {
        RECT r{0, 0, 0, 0};
        if (dc_)
            DrawTextA(dc_, text, (int)std::strlen(text), &r, format | DT_CALCRECT);
        return r;
    }
    // Draws the text into a fresh w x h section and reads it back into `out`.
    bool Render(const char* text, long w, long h, UINT format, CRasterImage& out)
    {
        // section_ and oldBitmap_ hold a single section, and only that one is released by the
        // destructor.
        if (!dc_ || w <= 0 || h <= 0)
            return false;
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 24;
        void* bits = nullptr;
        section_ = CreateDIBSection(dc_, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (!section_ || !bits)
            return false;
        // Rows of a 24-bit DIB are padded to 4 bytes. For w = 10, that is (240 + 31) / 32 * 4 = 32
        // bytes per row.
        std::memset(bits, 0, (size_t)(((w * 24 + 31) / 32) * 4) * (size_t)h);
        oldBitmap_ = SelectObject(dc_, section_);
        RECT r{0, 0, (LONG)w, (LONG)h};
        DrawTextA(dc_, text, (int)std::strlen(text), &r, format);
        return out.CreateFromHBITMAP(section_);
    }

private:
    HDC dc_ = nullptr;
    HFONT font_ = nullptr;
    HGDIOBJ oldFont_ = nullptr;
    HBITMAP section_ = nullptr;
    HGDIOBJ oldBitmap_ = nullptr;
};

} // namespace

// Every path returns 1. The face name is copied at most 31 characters into a zeroed struct, so it
// always ends in a terminator. The work width is the measured width plus the text height.
long CRasterImage::DrawString(HDC dc, long x, long y, const char* text, RGBQUAD color, const char* fontName,
                              long size, long weight, BYTE italic, BYTE underline, bool setAlpha)
{
    if (!dib)
        return 1;
    if (!text)
        return 1;
    LOGFONTA lf{};
    if (fontName)
        std::strncpy(lf.lfFaceName, fontName, 31);
    lf.lfHeight = (LONG)size;
    lf.lfWeight = (LONG)weight;
    lf.lfItalic = italic;
    lf.lfUnderline = underline;
    TextCanvas canvas(dc, lf);
    const RECT box = canvas.Measure(text, 0);
    const long w = (long)box.right + box.bottom;
    const long h = box.bottom;
    CRasterImage rendered;
    if (!canvas.Render(text, w, h, 0, rendered))
        return 1;
    // Rendered row j lands on image row height - y - 1 + j, so y is measured from the last image
    // row down. Only lit pixels are painted; the black background is not copied.
    const long height = head.biHeight;
    for (long j = 0; j < (long)rendered.GetHeight(); ++j)
        for (long i = 0; i < (long)rendered.GetWidth(); ++i)
            if (rendered.GetPixelColor(i, j, false).rgbBlue)
                SetPixelColor(x + i, height - y - 1 + j, color, setAlpha);
    return 1;
}

// Returns -1 without pixel data, 0 without textInfo, and 1 otherwise. Invalid fields in textInfo
// are corrected in place, so the caller sees the corrected values.
long CRasterImage::DrawStringEx(HDC dc, long x, long y, tagRasterTextInfo* textInfo, bool setAlpha)
{
    if (!dib)
        return -1;
    if (!textInfo)
        return 0;
    // The text must end inside its field whatever the caller left there.
    textInfo->text[sizeof(textInfo->text) - 1] = 0;
    // A screen context is borrowed when none is given. It is released only after the inner block
    // ends, so the canvas built on it is destroyed first.
    HDC screen = nullptr;
    if (!dc)
        dc = screen = GetDC(nullptr);
    {
        TextCanvas canvas(dc, textInfo->font);
        const RGBQUAD textColor = RGBtoRGBQUAD(textInfo->textColor);
        const RGBQUAD backColor = RGBtoRGBQUAD(textInfo->backColor);

        // align is OR-ed into the DrawText format, where 0, 1 and 2 are left, centre and right.
        if (textInfo->align != 0 && textInfo->align != 1 && textInfo->align != 2)
            textInfo->align = 1;
        if (textInfo->roundPercent > 50)
            textInfo->roundPercent = 10;
        // Written so that NaN, which fails both comparisons, is also reset to 0.
        if (!(textInfo->backOpacity >= 0.0f && textInfo->backOpacity <= 1.0f))
            textInfo->backOpacity = 0.0f;

        // Each '\r' starts another line. H / lines is then the height of one line, used for the
        // italic slant, the corner radius and the padding.
        long lines = 1;
        for (const char* p = textInfo->text; *p; ++p)
            lines += *p == '\r';
        const RECT box = canvas.Measure(textInfo->text, DT_NOPREFIX);
        long W = box.right;
        const long H = box.bottom;
        if (textInfo->font.lfItalic)
            W += (H / 2) / lines;
        long radius = 0;
        long margin = 0;
        if (textInfo->opaque) {
            // With H = 40, one line and roundPercent 20: radius is 8, margin is (long)(2.34) = 2,
            // and W grows by 13.
            radius = (H / lines) * textInfo->roundPercent / 100;
            margin = (long)(radius * 0.29289);
            W += (H / lines) / 3;
        }
        const long bw = W + 2 * margin;
        const long bh = H + 2 * margin;
        CRasterImage rendered;
        if (canvas.Render(textInfo->text, bw, bh, (UINT)textInfo->align | DT_NOPREFIX, rendered)) {
            if (textInfo->align == 1)
                x -= bw / 2;
            else if (textInfo->align == 2)
                x -= bw;
            if (x < 0)
                x = 0;
            const long yb = (long)head.biHeight - y - 1;

            if (textInfo->opaque) {
                const float opacity = textInfo->backOpacity;
                const bool blend = opacity > 0.0f && opacity < 1.0f;
                const double r = (double)radius;
                for (long i = 0; i < bw; ++i) {
                    // cut is how many rows the rounded corner trims from the top and bottom of
                    // this column. With radius 8, column 0 gets cut = 8 and column 8 gets 0.
                    // Columns in the middle keep cut = 0 and are filled fully.
                    long cut = 0;
                    if (i <= radius)
                        cut = (long)(r + 0.5 - std::sqrt(std::max(0.0, r * r - (double)(i - radius) * (i - radius))));
                    else if (i >= bw - radius - 1) {
                        const double d = (double)(bw - i - radius - 1);
                        cut = (long)(r + 0.5 - std::sqrt(std::max(0.0, r * r - d * d)));
                    }
                    for (long j = 0; j < bh; ++j) {
                        if (cut && (j < cut || j > bh - cut - 1))
                            continue;
                        RGBQUAD c = backColor;
                        // Only opacity strictly between 0 and 1 mixes in the existing pixel,
                        // weighted by opacity. At 0 or 1, backColor is painted as it is.
                        if (blend) {
                            const RGBQUAD old = GetPixelColor(x + i, yb + j, false);
                            c.rgbBlue = (BYTE)(old.rgbBlue * opacity + backColor.rgbBlue * (1.0f - opacity));
                            c.rgbGreen = (BYTE)(old.rgbGreen * opacity + backColor.rgbGreen * (1.0f - opacity));
                            c.rgbRed = (BYTE)(old.rgbRed * opacity + backColor.rgbRed * (1.0f - opacity));
                            c.rgbReserved = 0;
                        }
                        SetPixelColor(x + i, yb + j, c, setAlpha);
                    }
                }
            }
            // The text is offset by the margin inside the background box.
            for (long j = 0; j < (long)rendered.GetHeight(); ++j)
                for (long i = 0; i < (long)rendered.GetWidth(); ++i)
                    if (rendered.GetPixelColor(i, j, false).rgbBlue)
                        SetPixelColor(x + margin + i, yb - margin + j, textColor, setAlpha);
        }
    }
    if (screen)
        ReleaseDC(nullptr, screen);
    return 1;
}

// Zeroes the whole struct, so any field not set below is 0 or false. A negative lfHeight asks GDI
// for a character height of 36 rather than a cell height.
void CRasterImage::InitTextInfo(tagRasterTextInfo* textInfo)
{
    if (!textInfo)
        return;
    std::memset(textInfo, 0, sizeof(*textInfo));
    std::strcpy(textInfo->text, "Sample Text 01234\xF5\xFB");
    LOGFONTA& f = textInfo->font;
    f.lfHeight = -36;
    f.lfWeight = 400;
    f.lfCharSet = 238;
    f.lfQuality = 2;
    std::strcpy(f.lfFaceName, "Arial");
    textInfo->textColor = RGB(0xFF, 0xFF, 0xA0);
    textInfo->align = 1;
    textInfo->opaque = true;
    textInfo->backColor = RGB(0x20, 0x60, 0x00);
    textInfo->backOpacity = 0.0f;
    textInfo->outline = 0;
    textInfo->roundPercent = 20;
}
