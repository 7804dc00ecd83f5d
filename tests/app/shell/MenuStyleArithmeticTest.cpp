// The menu styles' colour arithmetic and measure rules, case by case: each value
// worked out by hand from the per-channel formulas, with halves rounded away
// from zero.
#include "app/MenuColors.h"
#include "app/MenuMeasure.h"

#include <gtest/gtest.h>

namespace {

// One colour check: a label naming the case for failure output, the value the code under test
// produced and the value worked out by hand.
struct ColourCase {
    const char* what;
    COLORREF result, expected;
};

TEST(MenuColors, ChannelArithmeticRoundsAsThePlatform)
{
    const COLORREF white = RGB(255, 255, 255);
    // Every case is computed when the list is built, and each mismatch is reported with its label,
    // so one wrong formula does not hide the others.
    for (const ColourCase& c : {
             // 255 - 128 = 127. The next case scales each channel by (255 - 6) / 255: 200 × 249 /
             // 255 = 195.3 gives 195, and 100 × 249 / 255 = 97.6 gives 98. Lightening 30 adds (255
             // - c) × 30 / 255: 100 + 18.2 gives 118. The mixes round each weighted term on its
             // own. For example, 255 × 0.3 = 76.5 gives 77. The gradient third is 243 + (152 -
             // 243) / 3 = 212.7, which gives 213. A zero extent returns the start colour, so it
             // never divides by zero.
             ColourCase{"darken half of white", DarkenColor(128, white), RGB(127, 127, 127)},
             ColourCase{"darken 6", DarkenColor(6, RGB(200, 100, 0)), RGB(195, 98, 0)},
             ColourCase{"darken 0 keeps", DarkenColor(0, RGB(1, 2, 3)), RGB(1, 2, 3)},
             ColourCase{"darken beyond 255 is black", DarkenColor(300, RGB(9, 200, 255)), RGB(0, 0, 0)},
             ColourCase{"negative darkening stops at white", DarkenColor(-10, white), white},
             ColourCase{"lighten 30", LightenColor(30, RGB(100, 0, 255)), RGB(118, 30, 255)},
             ColourCase{"lighten beyond 255 stops at white", LightenColor(300, RGB(0, 10, 20)), white},
             ColourCase{"style 9 background over white", MixColors86(RGB(243, 242, 255), white), RGB(245, 244, 255)},
             ColourCase{"style 9 background over button face", MixColors86(RGB(243, 242, 255), RGB(212, 208, 200)),
                        RGB(239, 237, 247)},
             // 3.5 and 1.5 both round up: the sum exceeds the exact mix.
             ColourCase{"mix 70 rounds each half up", MixColors70(RGB(5, 0, 0), RGB(5, 0, 0)), RGB(6, 0, 0)},
             ColourCase{"mix 70 of black and white", MixColors70(RGB(0, 0, 0), white), RGB(77, 77, 77)},
             ColourCase{"grey truncates", GrayColor(RGB(255, 255, 254)), RGB(254, 254, 254)},
             ColourCase{"grey of little", GrayColor(RGB(1, 1, 2)), RGB(1, 1, 1)},
             ColourCase{"shadow of the selection", ShadowColor(RGB(224, 223, 244)), RGB(157, 156, 209)},
             ColourCase{"shadow of white stays in range", ShadowColor(white), RGB(179, 179, 217)},
             ColourCase{"gradient start", GradientStep(RGB(243, 242, 255), RGB(152, 149, 192), 0, 3),
                        RGB(243, 242, 255)},
             ColourCase{"gradient third", GradientStep(RGB(243, 242, 255), RGB(152, 149, 192), 1, 3),
                        RGB(213, 211, 234)},
             ColourCase{"gradient end", GradientStep(RGB(243, 242, 255), RGB(152, 149, 192), 3, 3),
                        RGB(152, 149, 192)},
             ColourCase{"gradient without extent", GradientStep(RGB(1, 2, 3), white, 0, 0), RGB(1, 2, 3)},
         })
        EXPECT_EQ(c.result, c.expected) << c.what;
}

// MenuMulDiv multiplies, then divides with rounding, as the Windows MulDiv does.
TEST(MenuColors, MulDivRoundsHalvesAwayFromZero)
{
    EXPECT_EQ(MenuMulDiv(7, 1, 2), 4);
    // The sign of either operand moves the half away from zero: -3.5 gives -4.
    EXPECT_EQ(MenuMulDiv(-7, 1, 2), -4);
    EXPECT_EQ(MenuMulDiv(7, 1, -2), -4);
    // 10 / 3 = 3.33 goes down to 3, so only exact halves go up.
    EXPECT_EQ(MenuMulDiv(10, 1, 3), 3);
    // 2^30 × 4 = 2^32 would overflow a 32-bit int, so the product must be held wider before
    // dividing.
    EXPECT_EQ(MenuMulDiv(1 << 30, 4, 8), 1 << 29); // no overflow in the product
    // A zero divisor gives -1, the same failure value as the platform's MulDiv.
    EXPECT_EQ(MenuMulDiv(5, 5, 0), -1);
}

// One measuring case: the routine, the item's metrics and the expected width and height in pixels.
struct MeasureCase {
    const char* what;
    MenuMeasureRoutine routine;
    MenuItemMetrics item;
    int width, height;
};

// Builds the metrics of a plain popup item. Every flag is left as the default-constructed
// MenuItemMetrics has it.
MenuItemMetrics Popup(int textWidth, int textHeight, int iconHeight, int menuHeight)
{
    MenuItemMetrics m;
    m.textWidth = textWidth;
    m.textHeight = textHeight;
    m.iconHeight = iconHeight;
    m.menuHeight = menuHeight;
    return m;
}

// Builds a menu-bar item with the metrics of a standard popup (text 13 high, icon 15, menu 19);
// only the width and the ampersand differ.
MenuItemMetrics Bar(int textWidth, bool ampersand)
{
    MenuItemMetrics m = Popup(textWidth, 13, 15, 19);
    m.menuBar = true;
    m.hasAmpersand = ampersand;
    return m;
}

TEST(MenuMeasure, RoutinesGiveTheirSizes)
{
    MenuItemMetrics separator;
    separator.separator = true;
    MenuItemMetrics system = Popup(60, 13, 15, 19);
    system.systemCommand = true;
    MenuItemMetrics tallText = Popup(50, 30, 15, 19);
    for (const MeasureCase& c : {
             // Routine A on a 100-pixel text gives 100 + 32 + 2 = 134 wide and the menu's 19 high.
             // A 16-pixel icon raises the height to 20. Routine C's middle term grows from 9 to 11
             // to 12 as the menu height goes from 19 to 23 to 24. Its height stays 22 until the
             // menu reaches 24, and a 30-pixel text sets the height. On the bar, an ampersand
             // takes 6 pixels off routines A and C. A system command keeps the 19-pixel menu
             // height rather than C's 22.
             MeasureCase{"A popup", MenuMeasureRoutine::A, Popup(100, 13, 15, 19), 100 + 32 + 2, 19},
             MeasureCase{"A icon taller than the menu", MenuMeasureRoutine::A, Popup(100, 13, 16, 19), 134, 20},
             MeasureCase{"B popup", MenuMeasureRoutine::B, Popup(100, 13, 15, 19), 134, 21},
             MeasureCase{"C popup", MenuMeasureRoutine::C, Popup(100, 13, 15, 19), 16 + 9 + 100 + 6, 22},
             MeasureCase{"C menu height 23, icon 15", MenuMeasureRoutine::C, Popup(10, 13, 15, 23), 16 + 11 + 10 + 6, 22},
             MeasureCase{"C menu taller than icon + 8", MenuMeasureRoutine::C, Popup(10, 13, 15, 24), 16 + 12 + 10 + 6, 24},
             MeasureCase{"C tall text", MenuMeasureRoutine::C, tallText, 16 + 9 + 50 + 6, 30},
             MeasureCase{"A bar with &", MenuMeasureRoutine::A, Bar(40, true), 40 - 6, 19},
             MeasureCase{"B bar without &", MenuMeasureRoutine::B, Bar(40, false), 40, 21},
             MeasureCase{"C bar with &", MenuMeasureRoutine::C, Bar(40, true), 34, 22},
             MeasureCase{"separator", MenuMeasureRoutine::C, separator, 3, 3},
             MeasureCase{"system command", MenuMeasureRoutine::C, system, 16 + 9 + 60 + 6, 19},
         }) {
        // Width and height are checked separately, so a failure shows which one is wrong.
        const SIZE size = MeasureMenuItem(c.routine, c.item);
        EXPECT_EQ(size.cx, c.width) << c.what;
        EXPECT_EQ(size.cy, c.height) << c.what;
    }
}

TEST(MenuMeasure, StylesTextsAndSystemCommands)
{
    // Styles 9 and 2 measure with C, style 7 with B, and styles 0 and 5 with A.
    EXPECT_EQ(MeasureRoutineOfStyle(9), MenuMeasureRoutine::C);
    EXPECT_EQ(MeasureRoutineOfStyle(2), MenuMeasureRoutine::C);
    EXPECT_EQ(MeasureRoutineOfStyle(7), MenuMeasureRoutine::B);
    EXPECT_EQ(MeasureRoutineOfStyle(0), MenuMeasureRoutine::A);
    EXPECT_EQ(MeasureRoutineOfStyle(5), MenuMeasureRoutine::A);
    // Routine C measures the tab as "nnn", which adds room between the label and the shortcut.
    // Routine A measures the text unchanged.
    EXPECT_EQ(MenuMeasureText(MenuMeasureRoutine::C, "&Save All\tCtrl+S"), CString("&Save AllnnnCtrl+S"));
    EXPECT_EQ(MenuMeasureText(MenuMeasureRoutine::A, "&Save All\tCtrl+S"), CString("&Save All\tCtrl+S"));
    // 0xF000 and 0xF153 are both accepted, 0xF160 is not, and 57603 (0xE103) lies below the range.
    EXPECT_TRUE(IsSystemMenuCommand(0xF060));
    EXPECT_TRUE(IsSystemMenuCommand(0xF153));
    EXPECT_TRUE(IsSystemMenuCommand(0xF000));
    EXPECT_FALSE(IsSystemMenuCommand(0xF160));
    EXPECT_FALSE(IsSystemMenuCommand(57603));
}

} // namespace
