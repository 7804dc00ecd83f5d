// The style controls of a dialog template: their ids, texts and places.
//
// The rows of the node group are 14 units apart: a combo box's field is taller
// than 13 units at the platform's font. Labels and check boxes get 52 units
// before the controls' column, which "&Background" needs beside its box.
#include "resources/StyleControlItems.h"

#include "platform/controls/CommCtrl.h"
#include "platform/wnd/Messages.h"
#include "resources/resource.h"

// Each call returns a new vector of 24 items. Only the four color buttons' caption, the node
// group's width, the font combo's width and the font-style combo's x and width come from layout;
// every other place is fixed. Items run Fill, Line, then Node, and in dialog templates that item
// order is also the tab order.
std::vector<DialogItemTemplate> StyleControlItems(const StyleControlLayout& layout)
{
    // This style goes on the four color buttons, whose caption comes from layout.colorButtonText.
    // With BS_OWNERDRAW the dialog paints them.
    constexpr DWORD kColorButton = WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW;
    // The Fill and Line groups are 130 units wide at x=7, with rows 16 apart (y 16, 32, 48 and 76,
    // 92, 108). Each label sits 2 units below its control's top. A combo box's height (120, 90,
    // 80) is the height of its dropped list, and the field after the 0 gives its first entries
    // separated by "\n". The font-style combo shares row 41 with the size box, which ends at 180 +
    // 30 = 210, so layout.fontStyleX must clear 210.
    return {
        {"Button", IDC_STATIC, "Fill", 7, 4, 130, 58, WS_VISIBLE | BS_GROUPBOX},
        {"Static", IDC_STATIC, "Pattern", 12, 16, 52, 8, WS_VISIBLE | SS_LEFT},
        {"ComboBoxEx32", IDC_PREF_PATTERN, nullptr, 66, 14, 67, 120, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST},
        {"Static", IDC_STATIC, "Foreground", 12, 32, 52, 8, WS_VISIBLE | SS_LEFT},
        {"Button", IDC_PREF_FILL_COLOR, layout.colorButtonText, 66, 30, 50, 13, kColorButton},
        {"Button", IDC_PREF_FILL_BACKGROUND, "&Background", 12, 48, 53, 10, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
        {"Button", IDC_PREF_FILL_BKCOLOR, layout.colorButtonText, 66, 46, 50, 13, kColorButton},
        {"Button", IDC_STATIC, "Line", 7, 64, 130, 58, WS_VISIBLE | BS_GROUPBOX},
        {"Static", IDC_STATIC, "Style", 12, 76, 52, 8, WS_VISIBLE | SS_LEFT},
        {"ComboBoxEx32", IDC_PREF_DASH, nullptr, 66, 74, 67, 120, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST},
        {"Static", IDC_STATIC, "Width", 12, 92, 52, 8, WS_VISIBLE | SS_LEFT},
        {"ComboBox", IDC_PREF_PEN_WIDTH, nullptr, 66, 90, 30, 90, WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN, 0,
         "0\n1\n2\n3\n4\n5"},
        {"Static", IDC_STATIC, "Color", 12, 108, 52, 8, WS_VISIBLE | SS_LEFT},
        {"Button", IDC_PREF_PEN_COLOR, layout.colorButtonText, 66, 106, 50, 13, kColorButton},
        {"Button", IDC_STATIC, "Node", 142, 4, layout.nodeGroupWidth, 68, WS_VISIBLE | BS_GROUPBOX},
        {"Static", IDC_STATIC, "Font", 147, 15, 30, 8, WS_VISIBLE | SS_LEFT},
        {"ComboBox", IDC_PREF_SYMBOL_FONT, nullptr, 180, 13, layout.fontComboWidth, 120,
         WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT},
        {"Static", IDC_STATIC, "Symbol", 147, 29, 30, 8, WS_VISIBLE | SS_LEFT},
        {"ComboBox", IDC_PREF_SYMBOL, nullptr, 180, 27, 40, 120, WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST},
        {"Static", IDC_STATIC, "Size", 147, 43, 30, 8, WS_VISIBLE | SS_LEFT},
        {"ComboBox", IDC_PREF_SIZE, nullptr, 180, 41, 30, 100, WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN, 0,
         "8\n9\n10\n12\n14\n16\n18\n20\n22"},
        {"ComboBox", IDC_PREF_FONT_STYLE, nullptr, layout.fontStyleX, 41, layout.fontStyleWidth, 80,
         WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 0, "Regular\nBold\nItalic\nBold Italic"},
        {"Static", IDC_STATIC, "Color", 147, 57, 30, 8, WS_VISIBLE | SS_LEFT},
        {"Button", IDC_PREF_SYMBOL_COLOR, layout.colorButtonText, 180, 55, 50, 13, kColorButton},
    };
}
