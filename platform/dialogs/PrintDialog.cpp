#include "platform/dialogs/PrintDialog.h"

#include "platform/dialogs/DialogHook.h"
#include "platform/dialogs/PrinterQt.h"
#include "platform/wnd/WndInternal.h"

#include <algorithm>

#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

IMPLEMENT_DYNAMIC(CPrintDialog, CCommonDialog)

PrinterSettings& AfxGetPrinterSettings()
{
    static PrinterSettings settings;
    return settings;
}

void ApplyPrinterSettings(QPrinter& printer, const PrinterSettings& settings)
{
    printer.setResolution(settings.resolution > 0 ? settings.resolution : 300);
    if (!settings.outputFile.IsEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromUtf8(settings.outputFile.GetString()));
    } else {
        printer.setOutputFormat(QPrinter::NativeFormat);
        if (!settings.printerName.IsEmpty())
            printer.setPrinterName(QString::fromUtf8(settings.printerName.GetString()));
    }
    printer.setPageSize(QPageSize(settings.paperSize == DMPAPER_LETTER ? QPageSize::Letter : QPageSize::A4));
    printer.setPageOrientation(settings.orientation == DMORIENT_LANDSCAPE ? QPageLayout::Landscape
                                                                          : QPageLayout::Portrait);
}

void ReadPrinterSettings(const QPrinter& printer, PrinterSettings& settings)
{
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        settings.outputFile = printer.outputFileName().toUtf8().constData();
    } else {
        settings.outputFile.Empty();
        settings.printerName = printer.printerName().toUtf8().constData();
    }
    settings.orientation =
        printer.pageLayout().orientation() == QPageLayout::Landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    settings.paperSize = printer.pageLayout().pageSize().id() == QPageSize::Letter ? DMPAPER_LETTER : DMPAPER_A4;
}

CPrintDialog::CPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags, CWnd* pParentWnd) : CCommonDialog(pParentWnd)
{
    m_pd.lStructSize = sizeof(m_pd);
    m_pd.Flags = dwFlags | (bPrintSetupOnly ? PD_PRINTSETUP : 0);
    m_pd.nFromPage = m_pd.nMinPage = 1;
    m_pd.nToPage = m_pd.nMaxPage = 0xFFFF;
    m_pd.nCopies = 1;
}

INT_PTR CPrintDialog::DoModal()
{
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
            QPageSetupDialog dialog(&printer, parent);
            result = dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
        } else {
            QPrintDialog dialog(&printer, parent);
            dialog.setMinMax(m_pd.nMinPage, m_pd.nMaxPage);
            QAbstractPrintDialog::PrintDialogOptions options = QAbstractPrintDialog::PrintToFile;
            if (!(m_pd.Flags & PD_NOPAGENUMS))
                options |= QAbstractPrintDialog::PrintPageRange;
            dialog.setOptions(options);
            result = dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
            if (result == IDOK) {
                m_pd.Flags &= ~(PD_PAGENUMS | PD_SELECTION);
                if (printer.printRange() == QPrinter::PageRange) {
                    m_pd.Flags |= PD_PAGENUMS;
                    m_pd.nFromPage = (WORD)printer.fromPage();
                    m_pd.nToPage = (WORD)printer.toPage();
                }
                m_pd.nCopies = (WORD)std::max(1, printer.copyCount());
            }
        }
        if (result == IDOK)
            ReadPrinterSettings(printer, m_settings);
    }
    if (result == IDOK)
        AfxGetPrinterSettings() = m_settings;
    return result;
}
