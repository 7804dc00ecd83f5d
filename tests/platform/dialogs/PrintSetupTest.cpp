// The printer's settings through the toolkit's printer, as the Print and Print
// Setup dialogs take and give them: every paper size, the orientation and the
// margins come back as they went.
#include "platform/dialogs/PrintDialog.h"
#include "platform/testing/PrinterProbe.h"

#include <gtest/gtest.h>

namespace {

// One paper size to send through the toolkit. `code` is a DMPAPER_ constant, and the sizes are
// those of the upright sheet.
struct PaperCase {
    const char* what;
    int code;
    int width, length; // tenths of a millimetre
};

TEST(PrintSetup, EveryPaperSizeTheOrientationAndTheMarginsAreKept)
{
    // The last case gives no named size, so the toolkit must keep the given width and length as
    // they are.
    const PaperCase cases[] = {
        {"Letter", DMPAPER_LETTER, 2159, 2794},      {"Legal", DMPAPER_LEGAL, 2159, 3556},
        {"Tabloid", DMPAPER_TABLOID, 2794, 4318},    {"Executive", DMPAPER_EXECUTIVE, 1842, 2667},
        {"A3", DMPAPER_A3, 2970, 4200},              {"A4", DMPAPER_A4, 2100, 2970},
        {"A5", DMPAPER_A5, 1480, 2100},              {"B5", DMPAPER_B5, 1820, 2570},
        {"a size of no name", DMPAPER_USER, 1500, 2000},
    };
    for (const PaperCase& c : cases) {
        // Each size is tried in both orientations: nine sizes make eighteen round trips.
        for (int orientation : {DMORIENT_PORTRAIT, DMORIENT_LANDSCAPE}) {
            PrinterSettings settings;
            settings.outputFile = "/tmp/print-setup-test.pdf";
            settings.paperSize = c.code;
            settings.paperWidth = c.width;
            settings.paperLength = c.length;
            settings.orientation = orientation;
            settings.margins = RECT{1000, 1500, 2000, 2500};
            const PrinterSettings back = PrinterSettingsThroughToolkit(settings);
            // The trace is set after the call, so a failing check names its case, for example "A4,
            // landscape".
            SCOPED_TRACE(std::string(c.what) + (orientation == DMORIENT_LANDSCAPE ? ", landscape" : ", upright"));
            EXPECT_EQ(back.paperSize, c.code);
            // A tolerance of 2 tenths of a millimetre: for A4, a width between 2098 and 2102
            // passes.
            EXPECT_NEAR(back.paperWidth, c.width, 2);
            EXPECT_NEAR(back.paperLength, c.length, 2);
            // Width and length are compared with the upright values even in landscape, so
            // orientation must come back separately and not as swapped dimensions.
            EXPECT_EQ(back.orientation, orientation);
            EXPECT_EQ(back.margins.left, 1000);
            EXPECT_EQ(back.margins.top, 1500);
            EXPECT_EQ(back.margins.right, 2000);
            EXPECT_EQ(back.margins.bottom, 2500);
        }
    }
}

TEST(PrintSetup, WithoutMarginsThePrintersOwnAreTaken)
{
    // Only the output file is set: no paper size and no margins are given.
    PrinterSettings settings;
    settings.outputFile = "/tmp/print-setup-test.pdf";
    const PrinterSettings back = PrinterSettingsThroughToolkit(settings);
    EXPECT_EQ(back.paperSize, DMPAPER_A4);
    EXPECT_GE(back.margins.left, 0);
    EXPECT_GE(back.margins.top, 0);
    // The margins must not be negative, and the left one must be under 5000.
    EXPECT_LT(back.margins.left, 5000) << "a printer's margins are a few millimetres";
}

} // namespace
