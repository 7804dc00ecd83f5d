#include "platform/frames/PrintPreview.h"

#include "platform/dialogs/DialogHook.h"
#include "platform/dialogs/PrinterQt.h"
#include "platform/frames/CPrintInfo.h"
#include "platform/frames/CView.h"
#include "platform/frames/PrintJob.h"
#include "platform/wnd/WndInternal.h"

#include <QImage>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <vector>

IMPLEMENT_DYNAMIC(CPrintPreviewDialog, CCommonDialog)

namespace {
constexpr int kPreviewDpi = 96;
}

struct CPrintPreviewDialog::Pages : PrintPageSink {
    SIZE size{};
    std::vector<QImage> images;
    QPainter painter;

    QPainter* BeginPage(bool) override
    {
        if (painter.isActive())
            painter.end();
        images.emplace_back(size.cx, size.cy, QImage::Format_RGB32);
        images.back().fill(Qt::white);
        return painter.begin(&images.back()) ? &painter : nullptr;
    }
};

CPrintPreviewDialog::CPrintPreviewDialog(CView* view, CPrintInfo& info)
    : CCommonDialog(view), m_pView(view), m_info(info), m_pages(std::make_unique<Pages>())
{
}

CPrintPreviewDialog::~CPrintPreviewDialog() = default;

INT_PTR CPrintPreviewDialog::DoModal()
{
    QPrinter printer(QPrinter::ScreenResolution);
    ApplyPrinterSettings(printer, AfxGetPrinterSettings());
    if (AfxHasDialogHandler()) {
        printer.setResolution(kPreviewDpi);
        m_pages->size = AfxPrinterPageSize(printer);
        m_pView->PrintPages(m_info, kPreviewDpi, m_pages->size, *m_pages);
        if (m_pages->painter.isActive())
            m_pages->painter.end();
        DialogRequest request;
        request.dialog = this;
        request.caption = "Print Preview";
        return AfxCallDialogHandler(request);
    }
    const HWND owner = m_pView ? m_pView->GetSafeHwnd() : nullptr;
    QWidget* parent = owner ? wnd::WidgetOf(owner) : nullptr;
    QPrintPreviewDialog dialog(&printer, parent ? parent->window() : nullptr);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, [this](QPrinter* target) {
        m_info.m_bContinuePrinting = TRUE;
        m_pView->PrintTo(m_info, *target);
    });
    return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

int CPrintPreviewDialog::GetPageCount() const { return (int)m_pages->images.size(); }

SIZE CPrintPreviewDialog::GetPageSize() const { return m_pages->size; }

COLORREF CPrintPreviewDialog::GetPagePixel(int index, int x, int y) const
{
    if (index < 0 || index >= GetPageCount())
        return CLR_INVALID;
    const QImage& image = m_pages->images[(size_t)index];
    if (!image.valid(x, y))
        return CLR_INVALID;
    const QRgb p = image.pixel(x, y);
    return RGB((BYTE)qRed(p), (BYTE)qGreen(p), (BYTE)qBlue(p));
}
