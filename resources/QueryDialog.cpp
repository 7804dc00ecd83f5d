// The query builder's dialog (1001) and the record lists' sort images (202).
#include "platform/base/DialogTemplates.h"
#include "platform/base/ResourceBitmaps.h"
#include "platform/controls/CommCtrl.h"
#include "platform/wnd/Messages.h"
#include "resources/BrowseResources.h"

#include <array>

namespace {

// Every query combo is a drop-down list, so field, operator and value are picked rather than
// typed.
constexpr DWORD kCombo = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
// Style for Add, Close, Load and Save. Apply alone is the default button.
constexpr DWORD kButton = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;

// Each comparison operator is stored with the spaces around it. The editor is a multi-line rich
// edit with ES_WANTRETURN, so Enter starts a new line instead of pressing Apply.
// IDC_QUERY_ACTIVITY lacks WS_VISIBLE, so it starts hidden with empty text.
const DialogItemTemplate kQueryItems[] = {
    {"ComboBox", IDC_QUERY_LOGICAL, nullptr, 7, 7, 36, 60, kCombo},
    {"ComboBox", IDC_QUERY_FIELD, nullptr, 46, 7, 80, 100, kCombo},
    {"ComboBox", IDC_QUERY_COMPARISON, nullptr, 129, 7, 40, 100, kCombo,
     0, " = \n <> \n >= \n <= \n > \n < \n like "},
    {"ComboBox", IDC_QUERY_VALUE, nullptr, 172, 7, 94, 100, kCombo},
    {"Button", IDC_QUERY_ADD, "Add", 270, 7, 47, 14, kButton},
    {RICHEDIT_CLASS, IDC_QUERY_EDITOR, nullptr, 7, 26, 259, 80,
     WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN},
    {"Button", IDOK, "Apply", 270, 26, 47, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {"Button", IDCANCEL, "Close", 270, 44, 47, 14, kButton},
    {"Button", IDC_QUERY_LOAD, "Load", 270, 70, 47, 14, kButton},
    {"Button", IDC_QUERY_SAVE, "Save", 270, 88, 47, 14, kButton},
    {"Static", IDC_STATIC, "* Using Ctrl-Space ....", 7, 112, 150, 10, WS_VISIBLE | SS_LEFT},
    {"Static", IDC_QUERY_ACTIVITY, "", 160, 112, 106, 10, SS_LEFT},
};
// A 324 x 135 unit modal. The button column at x 270 to 317 sits right of the editor, which ends
// at 266.
const DialogTemplate kQuery = {IDD_QUERY, "Query", 0, 0, 324, 135,
                               DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0,
                               "MS Sans Serif", 8, kQueryItems};
// Built during static initialisation from the namespace-scope query template.
const DialogTemplateRegistration kQueryRegistration(kQuery);

// Three 16 x 16 images side by side on white: blank, a triangle pointing down,
// one pointing up.
constexpr int kImage = 16;
// The function is constexpr, so the pixels are computed at compile time. One row is 48 pixels
// wide, and the pixel at x in image i on row y is at index y * 48 + i * 16 + x.
constexpr std::array<DWORD, 3 * kImage * kImage> SortImages()
{
    std::array<DWORD, 3 * kImage * kImage> pixels{};
    // Every pixel starts white, with the top byte left zero; image 0 stays that way and is the
    // blank image.
    for (DWORD& p : pixels)
        p = 0xFFFFFF;
    constexpr DWORD kGrey = 0x808080;
    // Row r fills x from 4 + r up to 11 - r. Row 0 fills x 4 to 11 (8 pixels), row 1 fills 6
    // pixels, row 2 fills 4 and row 3 fills 2. Row 4 fills none, because 8 < 8 fails, so each
    // triangle is four pixels tall.
    for (int row = 0; row < 5; ++row)
        for (int x = 4 + row; x < 12 - row; ++x) {
            // The down triangle uses y 5 (widest) through y 8 in image 1. The up triangle uses y
            // 10 (widest) down to y 7 in image 2.
            pixels[(size_t)((5 + row) * 3 * kImage + kImage + x)] = kGrey;       // down: wide at the top
            pixels[(size_t)((10 - row) * 3 * kImage + 2 * kImage + x)] = kGrey;  // up: wide at the bottom
        }
    return pixels;
}
constexpr auto kSortPixels = SortImages();
// A 48 x 16 strip whose data is the constexpr array above; it stays valid for the whole run of the
// program.
const ResourceBitmap kSortBitmap = {3 * kImage, kImage, kSortPixels.data()};
// Binds the strip to IDB_SORT_HEADER at static initialisation.
const ResourceBitmapRegistration kSortRegistration(IDB_SORT_HEADER, kSortBitmap);

} // namespace
