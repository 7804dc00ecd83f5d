#include "platform/frames/PrintPreview.h"

#include "platform/base/ModalScope.h"
#include "platform/dialogs/DialogHook.h"
#include "platform/dialogs/PrinterQt.h"
#include "platform/frames/CPrintInfo.h"
#include "platform/frames/CView.h"
#include "platform/frames/PrintJob.h"
#include "platform/wnd/WndInternal.h"

#include <QApplication>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>

#include <algorithm>
#include <vector>

IMPLEMENT_DYNAMIC(CPrintPreviewDialog, CCommonDialog)

namespace {

// The preview shows each page as one picture of this resolution. The preview
// scales a page to its zoom, smoothing the edges of the pictures it is made of:
// a page made of bands that abut would show a light seam where two edges meet.
constexpr int kPreviewDpi = 150;

// Pixels the preview window needs around a page shown whole: its toolbar, the
// grey border around the page and a scroll bar.
constexpr int kPreviewChrome = 90;
constexpr int kPreviewMinWidth = 480;

// What the preview window records into a printer is its own picture of the
// page; anything else is a real printer, which its Print button prints on.
bool IsPreviewPrinter(QPrinter& printer)
{
    const QPaintEngine* engine = printer.paintEngine();
    return engine && engine->type() == QPaintEngine::Picture;
}

} // namespace

struct CPrintPreviewDialog::Pages : PrintPageSink {
    SIZE size{};
    std::vector<QImage> images;
    QImage shown;
    QPainter painter;

    QPainter* BeginPage(bool) override
    {
        End();
        images.emplace_back(size.cx, size.cy, QImage::Format_RGB32);
        images.back().fill(Qt::white);
        return painter.begin(&images.back()) ? &painter : nullptr;
    }
    void End()
    {
        if (painter.isActive())
            painter.end();
    }

    // The pages of `view` for the printable area of `layout`, each in one band.
    void Render(CView& view, CPrintInfo& info, const QPageLayout& layout)
    {
        const QRect area = layout.paintRectPixels(kPreviewDpi);
        size = SIZE{area.width(), area.height()};
        images.clear();
        info.m_bContinuePrinting = TRUE;
        view.PrintPages(info, kPreviewDpi, size, *this, std::max<int>(1, size.cy));
        End();
    }

    // The rendered pages onto the preview's printer, each filling its printable area.
    void PaintOn(QPrinter& printer) const
    {
        QPainter target;
        if (images.empty() || !target.begin(&printer))
            return;
        target.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRect area(QPoint(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size());
        for (size_t i = 0; i < images.size(); ++i) {
            if (i > 0 && !printer.newPage())
                break;
            target.drawImage(area, images[i]);
        }
    }
};

CPrintPreviewDialog::CPrintPreviewDialog(CView* view, CPrintInfo& info)
    : CCommonDialog(view), m_pView(view), m_info(info), m_pages(std::make_unique<Pages>())
{
}

CPrintPreviewDialog::~CPrintPreviewDialog() = default;

INT_PTR CPrintPreviewDialog::DoModal()
{
    if (!m_pView)
        return IDCANCEL;
    const AfxModalScope modal;
    QPrinter printer(QPrinter::HighResolution);
    ApplyPrinterSettings(printer, AfxGetPrinterSettings());
    const HWND owner = m_pView->GetSafeHwnd();
    QWidget* parent = owner ? wnd::WidgetOf(owner) : nullptr;
    if (parent)
        parent = parent->window();
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle("Print Preview");
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, [this](QPrinter* target) {
        if (IsPreviewPrinter(*target)) {
            m_pages->Render(*m_pView, m_info, target->pageLayout());
            m_pages->PaintOn(*target);
        } else {
            m_info.m_bContinuePrinting = TRUE;
            m_pView->PrintTo(m_info, *target);
        }
    });

    // Tall enough for a page to show whole at the height of the screen, as wide
    // as such a page.
    QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const QSizeF paper = printer.pageLayout().fullRectPoints().size();
    const int height = room.height() * 9 / 10;
    const int pageWidth = paper.height() > 0 ? (int)((height - kPreviewChrome) * paper.width() / paper.height()) : 0;
    const int width = std::min(room.width() * 9 / 10, std::max(kPreviewMinWidth, pageWidth + kPreviewChrome));
    dialog.resize(width, height);
    dialog.move(room.center() - QPoint(width / 2, height / 2));
    auto* preview = dialog.findChild<QPrintPreviewWidget*>();
    if (preview)
        preview->fitInView();

    if (AfxHasDialogHandler()) {
        // Drawn as it opens, then handed to the handler in place of the user.
        dialog.show();
        if (preview)
            preview->updatePreview();
        QCoreApplication::processEvents();
        m_pages->shown = dialog.grab().toImage();
        dialog.hide();
        DialogRequest request;
        request.dialog = this;
        request.caption = "Print Preview";
        return AfxCallDialogHandler(request);
    }
    return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

int CPrintPreviewDialog::GetPageCount() const { return (int)m_pages->images.size(); }

SIZE CPrintPreviewDialog::GetPageSize() const { return m_pages->size; }

int CPrintPreviewDialog::GetPageDpi() const { return kPreviewDpi; }

namespace {
COLORREF PixelOf(const QImage& image, int x, int y)
{
    if (!image.valid(x, y))
        return CLR_INVALID;
    const QRgb p = image.pixel(x, y);
    return RGB((BYTE)qRed(p), (BYTE)qGreen(p), (BYTE)qBlue(p));
}
} // namespace

COLORREF CPrintPreviewDialog::GetPagePixel(int index, int x, int y) const
{
    if (index < 0 || index >= GetPageCount())
        return CLR_INVALID;
    return PixelOf(m_pages->images[(size_t)index], x, y);
}

SIZE CPrintPreviewDialog::GetShownSize() const { return SIZE{m_pages->shown.width(), m_pages->shown.height()}; }

COLORREF CPrintPreviewDialog::GetShownPixel(int x, int y) const { return PixelOf(m_pages->shown, x, y); }
