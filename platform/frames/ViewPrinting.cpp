// The views' printing (CView.h): print preparation, the print loop over the
// pages and bands, and Print Preview.
#include "platform/frames/CView.h"

#include "platform/base/MessageBox.h"
#include "platform/dialogs/PrinterQt.h"
#include "platform/frames/CPrintInfo.h"
#include "platform/frames/PrintJob.h"
#include "platform/frames/PrintPreview.h"
#include "platform/gdi/CDC.h"

#include <QImage>
#include <QPainter>
#include <QPrinter>

#include <algorithm>

// The print dialog starts with all pages chosen and no selection offered; it lives as long as this
// print info, and DoPreparePrinting is what shows it.
CPrintInfo::CPrintInfo() : m_pPD(std::make_unique<CPrintDialog>(FALSE, PD_ALLPAGES | PD_NOSELECTION)) {}
CPrintInfo::~CPrintInfo() = default;

UINT CPrintInfo::GetFromPage() const
{
    // A range chosen in the dialog is clamped to the view's pages: a from-page below the minimum
    // starts at the minimum. Without a chosen range, printing starts at the minimum page.
    return m_pPD->PrintRange() ? std::max<UINT>(m_pPD->GetFromPage(), GetMinPage()) : GetMinPage();
}

UINT CPrintInfo::GetToPage() const
{
    // The to-page is capped at the maximum page in the same way: dialog pages 3 to 50 on a view
    // whose maximum is 10 give pages 3 to 10.
    return m_pPD->PrintRange() ? std::min<UINT>(m_pPD->GetToPage(), GetMaxPage()) : GetMaxPage();
}

BOOL CView::OnPreparePrinting(CPrintInfo*) { return TRUE; }

void CView::OnPrint(CDC* pDC, CPrintInfo*) { OnDraw(pDC); }

BOOL CView::DoPreparePrinting(CPrintInfo* pInfo)
{
    // Preview and direct printing go straight on without asking the user, so they keep whatever
    // range the print info already holds.
    if (pInfo->m_bPreview || pInfo->m_bDirect)
        return TRUE;
    CPrintDialog& dialog = *pInfo->m_pPD;
    dialog.m_pd.hwndOwner = GetSafeHwnd();
    return dialog.DoModal() == IDOK;
}

// Each page is drawn band by band into one bitmap at most bandRows rows high, and each band is
// copied onto the sink's page painter at its row offset. Returns FALSE for a non-positive size,
// dpi or band height, for a bitmap that could not be made, and when no page was begun.
BOOL CView::PrintPages(CPrintInfo& info, int dpi, SIZE page, PrintPageSink& sink, int bandRows)
{
    if (page.cx <= 0 || page.cy <= 0 || dpi <= 0 || bandRows <= 0)
        return FALSE;
    // One band bitmap serves every band of every page.
    QImage band(page.cx, std::min<int>(bandRows, page.cy), QImage::Format_RGB32);
    if (band.isNull())
        return FALSE;
    CDC dc;
    dc.AttachSurface(&band);
    dc.SetPrinterDevice(dpi, page);
    info.m_rectDraw.SetRect(0, 0, page.cx, page.cy);
    OnBeginPrinting(&dc, &info);
    // The range is read after OnBeginPrinting, so any page limits the view sets there are used.
    const UINT from = info.GetFromPage(), to = info.GetToPage();
    bool first = true;
    // Every page asks the view whether to go on: a view that does not know its
    // page count prints its first page only.
    for (UINT number = from; number <= to && number != 0; ++number) {
        info.m_nCurPage = number;
        // The flag is reset before each OnPrepareDC, so a view that clears it ends the job before
        // this page is begun.
        info.m_bContinuePrinting = TRUE;
        OnPrepareDC(&dc, &info);
        if (!info.m_bContinuePrinting)
            break;
        // `first` tells the sink to start the job rather than a new page; a null painter ends the
        // loop.
        QPainter* painter = sink.BeginPage(first);
        if (!painter)
            break;
        first = false;
        // With a page 2500 rows high and a band of 1000, the bands start at rows 0, 1000 and 2000,
        // and the last one copies only 500 rows.
        for (int top = 0; top < page.cy; top += band.height()) {
            band.fill(Qt::white);
            // OnPrepareDC and the viewport offset below change the DC's mapping, so each band
            // restores the saved state and begins from the same mapping.
            const int saved = dc.SaveDC();
            OnPrepareDC(&dc, &info);
            info.m_rectDraw.SetRect(0, 0, page.cx, page.cy);
            // The draw rectangle is put into the view's logical units, so OnPrint sees the page in
            // its own coordinates.
            dc.DPtoLP(&info.m_rectDraw);
            // The band shows the page's rows from `top` on.
            dc.OffsetViewportOrg(0, -top);
            OnPrint(&dc, &info);
            dc.RestoreDC(saved);
            const int rows = std::min(band.height(), (int)page.cy - top);
            painter->drawImage(QPoint(0, top), band, QRect(0, 0, band.width(), rows));
        }
        // The loop ends after page 0xFFFF, whatever the to-page says.
        if (number == 0xFFFF)
            break;
    }
    OnEndPrinting(&dc, &info);
    dc.DetachSurface();
    // TRUE only when at least one page was begun on the sink.
    return first ? FALSE : TRUE;
}

namespace {

// The first page begins painting on the printer, and each later page asks the printer for a new
// sheet; ending the painter in the destructor finishes the job.
class PrinterSink : public PrintPageSink {
public:
    explicit PrinterSink(QPrinter& printer) : m_printer(printer) {}
    QPainter* BeginPage(bool first) override
    {
        if (first) {
            if (!m_painter.begin(&m_printer))
                return nullptr;
            // A map's edges and thin lines must not blur: no lossy image compression.
            m_painter.setRenderHint(QPainter::LosslessImageRendering);
            return &m_painter;
        }
        // A printer that cannot start a new page returns null, which ends the print loop.
        return m_printer.newPage() ? &m_painter : nullptr;
    }
    bool Started() const { return m_painter.isActive(); }
    ~PrinterSink() override
    {
        if (m_painter.isActive())
            m_painter.end();
    }

private:
    QPrinter& m_printer;
    QPainter m_painter;
};

} // namespace

SIZE AfxPrinterPageSize(QPrinter& printer)
{
    // The page is the paintable rectangle, margins left out, in printer dots at the printer's
    // resolution.
    const QRect paint = printer.pageLayout().paintRectPixels(printer.resolution());
    return SIZE{paint.width(), paint.height()};
}

BOOL CView::PrintTo(CPrintInfo& info, QPrinter& printer)
{
    PrinterSink sink(printer);
    return PrintPages(info, printer.resolution(), AfxPrinterPageSize(printer), sink, kPrintBandRows);
}

void CView::OnFilePrint()
{
    CPrintInfo info;
    if (!OnPreparePrinting(&info))
        return;
    QPrinter printer(QPrinter::HighResolution);
    ApplyPrinterSettings(printer, AfxGetPrinterSettings());
    // PrintTo returns FALSE when no page was begun, and that includes the printer's painter
    // failing to start.
    if (!PrintTo(info, printer))
        AfxMessageBox("The document could not be printed: the printer did not start.", MB_OK | MB_ICONEXCLAMATION);
}

void CView::OnFilePrintPreview()
{
    CPrintInfo info;
    // m_bPreview is set before OnPreparePrinting, so a view that calls DoPreparePrinting gets no
    // print dialog for a preview.
    info.m_bPreview = TRUE;
    if (!OnPreparePrinting(&info))
        return;
    CPrintPreviewDialog preview(this, info);
    preview.DoModal();
}
