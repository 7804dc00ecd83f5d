// The image registration dialog under test: pictures written as BMP files whose
// every pixel tells its own column and row, image objects loaded from them, and
// the user's input on the dialog's controls.
#pragma once

#include "dialogs/ControlPointDlg.h"
#include "dialogs/ImageRegistrationDlg.h"
#include "model/objects/MapImage.h"
#include "platform/dialogs/CDialog.h"
#include "platform/wnd/WndTestInput.h"
#include "raster/image/RasterImage.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace imagereg {

// The pattern's colour of column x, row y counted from the top: red and green
// the low bytes of x and y, blue their high parts, so that no two pixels of a
// picture up to 1024 x 1024 share a colour. Levels near 0 and 255 are there on
// purpose: light changes clip them.
inline COLORREF PatternColor(int x, int y)
{
    return RGB(x & 0xFF, y & 0xFF, 16 + 48 * ((x >> 8) & 3) + 12 * ((y >> 8) & 3));
}

inline void PutLE(std::vector<BYTE>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(BYTE(value >> (8 * i)));
}

// A 24-bit bottom-up BMP file of the pattern (or of `color` when given).
inline void WritePatternBmp(const CString& path, int width, int height,
                            const std::function<COLORREF(int, int)>& color = PatternColor)
{
    const uint32_t stride = uint32_t((width * 3 + 3) & ~3);
    const uint32_t imageSize = stride * uint32_t(height);
    std::vector<BYTE> file;
    file.push_back('B');
    file.push_back('M');
    PutLE(file, 54 + imageSize, 4);
    PutLE(file, 0, 4);
    PutLE(file, 54, 4);
    PutLE(file, 40, 4);
    PutLE(file, uint32_t(width), 4);
    PutLE(file, uint32_t(height), 4);
    PutLE(file, 1, 2);
    PutLE(file, 24, 2);
    PutLE(file, 0, 4);
    PutLE(file, imageSize, 4);
    PutLE(file, 2835, 4);
    PutLE(file, 2835, 4);
    PutLE(file, 0, 4);
    PutLE(file, 0, 4);
    for (int row = height - 1; row >= 0; --row) {
        const size_t start = file.size();
        for (int x = 0; x < width; ++x) {
            const COLORREF c = color(x, row);
            file.push_back(GetBValue(c));
            file.push_back(GetGValue(c));
            file.push_back(GetRValue(c));
        }
        file.resize(start + stride, 0);
    }
    FILE* out = std::fopen(path, "wb");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(std::fwrite(file.data(), 1, file.size(), out), file.size());
    std::fclose(out);
}

// An image object holding a picture of that size (the pattern unless `color` says otherwise), placed at (0, height).
inline std::unique_ptr<CMapImage> PatternImage(const testsupport::TempFolder& folder, int width, int height,
                                               const std::function<COLORREF(int, int)>& color = PatternColor)
{
    static int files = 0;
    const CString path = folder.File(("picture" + std::to_string(++files) + ".bmp").c_str());
    WritePatternBmp(path, width, height, color);
    auto image = std::make_unique<CMapImage>();
    EXPECT_TRUE(image->LoadFromFile(path, 0, height));
    return image;
}

inline COLORREF ToColorRef(RGBQUAD q) { return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue); }

// The picture's colour at column x, row y counted from the top.
inline COLORREF PictureColor(const CRasterImage& picture, int x, int y)
{
    return ToColorRef(picture.GetPixelColor(x, (long)picture.GetHeight() - 1 - y, false));
}

// What the dialog's surface shows inside the rectangle.
inline std::vector<COLORREF> SurfacePixels(const CWnd& window, const CRect& rect)
{
    std::vector<COLORREF> pixels;
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x)
            pixels.push_back(window.GetSurfacePixel(x, y));
    return pixels;
}

// ---- the user's input

inline void ClickAt(HWND h, int x, int y)
{
    AfxTestMouse(h, WM_LBUTTONDOWN, x, y, MK_LBUTTON);
    AfxTestMouse(h, WM_LBUTTONUP, x, y, 0);
    AfxTestProcessEvents();
}

// A click in the middle of the dialog's control `id`.
inline void Click(CWnd& dialog, int id)
{
    CWnd* item = dialog.GetDlgItem(id);
    ASSERT_NE(item, nullptr) << "control " << id;
    CRect client;
    item->GetClientRect(&client);
    ClickAt(item->GetSafeHwnd(), client.Width() / 2, client.Height() / 2);
}

// Clicks the button; the dialog's result when that ended it, else -1.
inline int ClickButton(CDialog& dialog, int id)
{
    Click(dialog, id);
    return dialog.ContinueModal() ? -1 : id;
}

inline void Key(HWND h, UINT vk, const char* text = nullptr)
{
    AfxTestKey(h, vk, true, text);
    AfxTestKey(h, vk, false);
    AfxTestProcessEvents();
}

// Selects all the edit holds and types `text` over it.
inline void TypeInto(CWnd& dialog, int id, const char* text)
{
    CWnd* edit = dialog.GetDlgItem(id);
    ASSERT_NE(edit, nullptr) << "control " << id;
    Click(dialog, id);
    edit->SendMessage(EM_SETSEL, 0, -1);
    Key(edit->GetSafeHwnd(), VK_DELETE);
    for (const char* p = text; *p; ++p) {
        const char s[2] = {*p, 0};
        UINT vk = 0;
        if ((*p >= '0' && *p <= '9') || (*p >= 'A' && *p <= 'Z'))
            vk = (UINT)*p;
        else if (*p >= 'a' && *p <= 'z')
            vk = (UINT)('A' + (*p - 'a'));
        AfxTestKey(edit->GetSafeHwnd(), vk, true, s);
        AfxTestKey(edit->GetSafeHwnd(), vk, false);
    }
    AfxTestProcessEvents();
}

// The thumb dragged to `pos`: the slider reports the move as the trackbar does.
inline void DragSlider(CWnd& dialog, CSliderCtrl& slider, int pos)
{
    slider.SetPos(pos);
    dialog.SendMessage(WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, (WORD)(SHORT)pos), (LPARAM)slider.GetSafeHwnd());
    AfxTestProcessEvents();
    dialog.SendMessage(WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), (LPARAM)slider.GetSafeHwnd());
    AfxTestProcessEvents();
}

// One action of the user on a scroll bar of the preview.
inline void ScrollBy(CWnd& dialog, CScrollBar& bar, UINT code, bool vertical)
{
    dialog.SendMessage(vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, 0), (LPARAM)bar.GetSafeHwnd());
    AfxTestProcessEvents();
}

} // namespace imagereg
