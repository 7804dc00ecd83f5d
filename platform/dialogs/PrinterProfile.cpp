// The paper and margins chosen in Print Setup, kept in the profile so that
// the next start of the program prints on them again.
#include "platform/dialogs/PrintDialog.h"

#include "platform/base/Profile.h"

namespace {

const char kSection[] = "Page Setup";

// Sizes in tenths of a millimetre a paper may have: a stamp to a 5 m roll.
constexpr int kMinPaper = 100, kMaxPaper = 50000;

bool PaperSizeValid(int width, int length)
{
    return width >= kMinPaper && width <= kMaxPaper && length >= kMinPaper && length <= kMaxPaper;
}

// The margins in hundredths of a millimetre: all the printer's own (-1), or
// each side non-negative and leaving some of the paper between them.
bool MarginsValid(const RECT& m, int width, int length, int orientation)
{
    if (m.left == -1 && m.top == -1 && m.right == -1 && m.bottom == -1)
        return true;
    const long long across = orientation == DMORIENT_LANDSCAPE ? length : width;
    const long long down = orientation == DMORIENT_LANDSCAPE ? width : length;
    return m.left >= 0 && m.top >= 0 && m.right >= 0 && m.bottom >= 0 &&
           (long long)m.left + m.right < across * 10 && (long long)m.top + m.bottom < down * 10;
}

int Read(const char* entry, int def) { return (int)AfxGetProfileInt(kSection, entry, def); }

} // namespace

void AfxSavePrinterSettings(const PrinterSettings& settings)
{
    CProfileWriteGroup group;
    AfxWriteProfileInt(kSection, "PaperSize", settings.paperSize);
    AfxWriteProfileInt(kSection, "PaperWidth", settings.paperWidth);
    AfxWriteProfileInt(kSection, "PaperLength", settings.paperLength);
    AfxWriteProfileInt(kSection, "Orientation", settings.orientation);
    AfxWriteProfileInt(kSection, "MarginLeft", settings.margins.left);
    AfxWriteProfileInt(kSection, "MarginTop", settings.margins.top);
    AfxWriteProfileInt(kSection, "MarginRight", settings.margins.right);
    AfxWriteProfileInt(kSection, "MarginBottom", settings.margins.bottom);
    AfxWriteProfileInt(kSection, "Placement", settings.placement);
}

BOOL AfxLoadPrinterSettings(PrinterSettings& settings)
{
    // A value that is missing or out of range leaves every setting as it was:
    // a paper taken with margins meant for another would be neither.
    constexpr int kMissing = -2;
    const int code = Read("PaperSize", kMissing), width = Read("PaperWidth", kMissing),
              length = Read("PaperLength", kMissing), orientation = Read("Orientation", kMissing);
    const RECT margins{Read("MarginLeft", kMissing), Read("MarginTop", kMissing), Read("MarginRight", kMissing),
                       Read("MarginBottom", kMissing)};
    if (code <= 0 || code > DMPAPER_USER || !PaperSizeValid(width, length) ||
        (orientation != DMORIENT_PORTRAIT && orientation != DMORIENT_LANDSCAPE) ||
        !MarginsValid(margins, width, length, orientation))
        return FALSE;
    settings.paperSize = code;
    settings.paperWidth = width;
    settings.paperLength = length;
    settings.orientation = orientation;
    settings.margins = margins;
    // Written by an earlier version without it, or unknown: the default.
    const int placement = Read("Placement", PRINT_PLACE_CENTRE);
    settings.placement = placement == PRINT_PLACE_FILL ? PRINT_PLACE_FILL : PRINT_PLACE_CENTRE;
    return TRUE;
}
