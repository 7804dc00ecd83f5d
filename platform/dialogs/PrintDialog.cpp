/*
 * Backs the process's one printer setting and the Print and Print Setup dialogs with the Qt
 * toolkit. DoModal works on a copy of the shared settings. It either hands the request to an
 * installed dialog handler, or builds a QPrinter from the copy, runs the toolkit's page-setup or
 * print dialog over it, and on acceptance reads the printer back into the copy and the range and
 * copies into m_pd. Only an IDOK result writes the copy back, so a cancelled dialog leaves the
 * shared setting untouched. ApplyPrinterSettings and ReadPrinterSettings convert between the same
 * units both ways: tenths of a millimetre for paper, hundredths for margins.
 */
#include "platform/dialogs/PrintDialog.h"

#include "platform/base/ModalScope.h"
#include "platform/dialogs/DialogHook.h"
#include "platform/dialogs/PrinterQt.h"
#include "platform/wnd/WndInternal.h"

#include <algorithm>
#include <cmath>

#include <QBoxLayout>
#include <QGroupBox>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRadioButton>

IMPLEMENT_DYNAMIC(CPrintDialog, CCommonDialog)

PrinterSettings& AfxGetPrinterSettings()
{
    // A function-local static is created on the first call and lives for the process, so every
    // caller gets the same object.
    static PrinterSettings settings;
    return settings;
}

namespace {

// The page size the settings name: the code's, else the size given, else A4.
QPageSize PageSizeOf(const PrinterSettings& settings)
{
    // DMPAPER_USER and codes the toolkit doesn't know (id gives Custom) fall through to the stored
    // size; width 2100 and length 2970 give 210 by 297 mm.
    if (settings.paperSize != DMPAPER_USER) {
        const QPageSize::PageSizeId id = QPageSize::id(settings.paperSize);
        if (id != QPageSize::Custom)
            return QPageSize(id);
    }
    if (settings.paperWidth > 0 && settings.paperLength > 0)
        return QPageSize(QSizeF(settings.paperWidth / 10.0, settings.paperLength / 10.0), QPageSize::Millimeter);
    return QPageSize(QPageSize::A4);
}

// A radio button's Alt+letter checks it only after a short pressed look, and
// a dialog closing takes that look away: a Return that closes the dialog
// before then must still find the choice the user made.
template <class Dialog>
class KeepingPressedChoice : public Dialog {
public:
    using Dialog::Dialog;

    void done(int result) override
    {
        // Only an accepted dialog promotes a pressed button; a cancel leaves the earlier choice.
        if (result == QDialog::Accepted)
            for (QRadioButton* button : this->template findChildren<QRadioButton*>())
                if (button->isDown())
                    button->setChecked(true);
        Dialog::done(result);
    }
};

// The placement on larger paper, above the dialog's buttons; the button that
// chooses filling, or null where the dialog has no place for the choice.
QRadioButton* AddPlacementChoice(QPageSetupDialog& dialog, int placement)
{
    auto* layout = qobject_cast<QBoxLayout*>(dialog.layout());
    // Without a box layout there is nowhere to put the group, and the caller then keeps the
    // placement it had.
    if (!layout)
        return nullptr;
    auto* group = new QGroupBox("Placement on larger paper", &dialog);
    auto* centre = new QRadioButton("Ce&ntred at its size", group);
    auto* fill = new QRadioButton("Scaled to fi&ll the page", group);
    auto* rows = new QVBoxLayout(group);
    rows->addWidget(centre);
    rows->addWidget(fill);
    (placement == PRINT_PLACE_FILL ? fill : centre)->setChecked(true);
    // Inserting before the last item puts the group above the buttons; on an empty layout count-1
    // is -1, clamped to the start.
    layout->insertWidget(std::max(0, layout->count() - 1), group);
    return fill;
}

} // namespace

void ApplyPrinterSettings(QPrinter& printer, const PrinterSettings& settings)
{
    // A resolution of zero or less falls back to 300 dpi.
    printer.setResolution(settings.resolution > 0 ? settings.resolution : 300);
    // An output file wins over the printer name, and an empty printer name leaves the QPrinter's
    // default printer.
    if (!settings.outputFile.IsEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromUtf8(settings.outputFile.GetString()));
    } else {
        printer.setOutputFormat(QPrinter::NativeFormat);
        if (!settings.printerName.IsEmpty())
            printer.setPrinterName(QString::fromUtf8(settings.printerName.GetString()));
    }
    printer.setPageSize(PageSizeOf(settings));
    printer.setPageOrientation(settings.orientation == DMORIENT_LANDSCAPE ? QPageLayout::Landscape
                                                                          : QPageLayout::Portrait);
    const RECT& m = settings.margins;
    // The margins apply only when all four are set; one negative value keeps the printer's own. A
    // left of 1500 is 15 mm.
    if (m.left >= 0 && m.top >= 0 && m.right >= 0 && m.bottom >= 0)
        printer.setPageMargins(QMarginsF(m.left / 100.0, m.top / 100.0, m.right / 100.0, m.bottom / 100.0),
                               QPageLayout::Millimeter);
}

void ReadPrinterSettings(const QPrinter& printer, PrinterSettings& settings)
{
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        settings.outputFile = printer.outputFileName().toUtf8().constData();
    } else {
        // Clearing the file makes the next ApplyPrinterSettings choose native output; PDF output
        // leaves the printer name as it was.
        settings.outputFile.Empty();
        settings.printerName = printer.printerName().toUtf8().constData();
    }
    const QPageLayout layout = printer.pageLayout();
    settings.orientation = layout.orientation() == QPageLayout::Landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    const QPageSize page = layout.pageSize();
    const int code = page.windowsId();
    // The code is kept only when it lies between 1 and 255 and maps back to the same page;
    // anything else becomes DMPAPER_USER. The width and length are written either way.
    settings.paperSize = code > 0 && code < DMPAPER_USER && QPageSize::id(code) == page.id() ? code : DMPAPER_USER;
    const QSizeF size = page.size(QPageSize::Millimeter);
    settings.paperWidth = (int)std::lround(size.width() * 10);
    settings.paperLength = (int)std::lround(size.height() * 10);
    const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
    // Millimetres times 100, rounded: 12.7 mm is stored as 1270.
    settings.margins = RECT{(LONG)std::lround(margins.left() * 100), (LONG)std::lround(margins.top() * 100),
                            (LONG)std::lround(margins.right() * 100), (LONG)std::lround(margins.bottom() * 100)};
}

CPrintDialog::CPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags, CWnd* pParentWnd) : CCommonDialog(pParentWnd)
{
    m_pd.lStructSize = sizeof(m_pd);
    // IsSetup reads PD_PRINTSETUP from Flags, so the flag carries the choice of dialog.
    m_pd.Flags = dwFlags | (bPrintSetupOnly ? PD_PRINTSETUP : 0);
    m_pd.nFromPage = m_pd.nMinPage = 1;
    // 0xFFFF, the largest WORD, offers every page by default.
    m_pd.nToPage = m_pd.nMaxPage = 0xFFFF;
    m_pd.nCopies = 1;
}

INT_PTR CPrintDialog::DoModal()
{
    const AfxModalScope modal;
    m_settings = AfxGetPrinterSettings();
    const HWND owner = OwnerWindow(m_pd.hwndOwner);
    m_pd.hwndOwner = owner;
    INT_PTR result = IDCANCEL;
    if (AfxHasDialogHandler()) {
        DialogRequest request;
        request.dialog = this;
        request.caption = IsSetup() ? "Print Setup" : "Print";
        result = AfxCallDialogHandler(request);
    } else {
        QPrinter printer(QPrinter::HighResolution);
        ApplyPrinterSettings(printer, m_settings);
        QWidget* parent = owner ? wnd::WidgetOf(owner) : nullptr;
        if (parent)
            parent = parent->window();
        if (IsSetup()) {
            KeepingPressedChoice<QPageSetupDialog> dialog(&printer, parent);
            QRadioButton* fill = AddPlacementChoice(dialog, m_settings.placement);
            result = dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
            if (result == IDOK && fill)
                m_settings.placement = fill->isChecked() ? PRINT_PLACE_FILL : PRINT_PLACE_CENTRE;
        } else {
            KeepingPressedChoice<QPrintDialog> dialog(&printer, parent);
            dialog.setMinMax(m_pd.nMinPage, m_pd.nMaxPage);
            QAbstractPrintDialog::PrintDialogOptions options = QAbstractPrintDialog::PrintToFile;
            if (!(m_pd.Flags & PD_NOPAGENUMS))
                options |= QAbstractPrintDialog::PrintPageRange;
            dialog.setOptions(options);
            result = dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
            if (result == IDOK) {
                // The range flags are cleared first, so choosing all pages leaves PrintAll true.
                m_pd.Flags &= ~(PD_PAGENUMS | PD_SELECTION);
                if (printer.printRange() == QPrinter::PageRange) {
                    m_pd.Flags |= PD_PAGENUMS;
                    m_pd.nFromPage = (WORD)printer.fromPage();
                    m_pd.nToPage = (WORD)printer.toPage();
                }
                // A copy count below 1 is stored as 1.
                m_pd.nCopies = (WORD)std::max(1, printer.copyCount());
            }
        }
        // The printer is read back only on IDOK; changes made in a cancelled dialog are dropped
        // with the QPrinter.
        if (result == IDOK)
            ReadPrinterSettings(printer, m_settings);
    }
    // This also stores what a dialog handler wrote into m_settings.
    if (result == IDOK)
        AfxGetPrinterSettings() = m_settings;
    return result;
}
