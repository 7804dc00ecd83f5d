// Printing through a view: the print loop asks the view for each page, draws
// every page in bands that join without a seam, and a DC that stands for a
// printer reports the printer's resolution and maps metric units to its pixels.
#include "platform/dialogs/DialogHook.h"
#include "platform/frames/CPrintInfo.h"
#include "platform/frames/CView.h"
#include "platform/frames/PrintPreview.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/testing/SurfaceProbe.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Prints a black square 10 cm wide from the page's top-left corner; with
// `pages` set, the document has that many pages.
class SquareView : public CView {
public:
    explicit SquareView(UINT pages = 0) : m_nPages(pages) {}
    std::vector<UINT> printed; // the page number of every band drawn
    int dpiSeen = 0;
    BOOL printingSeen = FALSE;

protected:
    void OnDraw(CDC*) override {}
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override
    {
        if (m_nPages)
            pInfo->SetMaxPage(m_nPages);
        return DoPreparePrinting(pInfo);
    }
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override
    {
        printed.push_back(pInfo->m_nCurPage);
        dpiSeen = pDC->GetDeviceCaps(LOGPIXELSY);
        printingSeen = pDC->IsPrinting();
        const int old = pDC->SetMapMode(MM_LOMETRIC);
        pDC->SelectStockObject(BLACK_BRUSH);
        pDC->SelectStockObject(NULL_PEN);
        pDC->Rectangle(0, 0, 1000, -1000);
        pDC->SetMapMode(old);
    }

private:
    UINT m_nPages;
};

struct PreviewResult {
    int pages = 0;
    SIZE size{};
    std::vector<COLORREF> column; // page 1, x = 10, every row
    COLORREF lastPageCorner = CLR_INVALID;
};

PreviewResult Preview(SquareView& view)
{
    PreviewResult result;
    DialogHandler previous = AfxSetDialogHandler([&](const DialogRequest& request) {
        auto* preview = dynamic_cast<CPrintPreviewDialog*>(request.dialog);
        EXPECT_NE(preview, nullptr);
        if (!preview)
            return IDCANCEL;
        EXPECT_EQ(request.caption, CString("Print Preview"));
        result.pages = preview->GetPageCount();
        result.size = preview->GetPageSize();
        for (int y = 0; y < result.size.cy; ++y)
            result.column.push_back(preview->GetPagePixel(0, 10, y));
        result.lastPageCorner = preview->GetPagePixel(result.pages - 1, 5, 5);
        return IDOK;
    });
    view.OnFilePrintPreview();
    AfxSetDialogHandler(previous);
    return result;
}

TEST(Printing, APageIsDrawnInBandsThatJoinWithoutASeam)
{
    SquareView view;
    const PreviewResult result = Preview(view);
    ASSERT_EQ(result.pages, 1) << "a document of unknown length prints its first page only";
    ASSERT_GT(result.size.cy, 600);
    // 10 cm at 96 dpi: 378 rows of black, across the band boundary at row 256.
    const int side = (int)(1000 * 96 / 254.0 + 0.5);
    for (int y : {0, 255, 256, side - 2})
        EXPECT_EQ(result.column[(size_t)y], RGB(0, 0, 0)) << "row " << y;
    for (int y : {side + 1, 512, (int)result.size.cy - 1})
        EXPECT_EQ(result.column[(size_t)y], RGB(255, 255, 255)) << "row " << y;
    // Every band of the page asked the view to draw.
    EXPECT_EQ(view.printed.size(), (size_t)((result.size.cy + 255) / 256));
    EXPECT_EQ(view.dpiSeen, 96);
    EXPECT_TRUE(view.printingSeen);
}

TEST(Printing, EveryPageOfAKnownLengthIsPrinted)
{
    SquareView view(3);
    const PreviewResult result = Preview(view);
    EXPECT_EQ(result.pages, 3);
    EXPECT_EQ(result.lastPageCorner, RGB(0, 0, 0));
    ASSERT_FALSE(view.printed.empty());
    EXPECT_EQ(view.printed.front(), 1u);
    EXPECT_EQ(view.printed.back(), 3u);
}

TEST(Printing, APrinterDcCountsInThePrintersPixels)
{
    TestSurface surface(64, 64);
    CDC dc;
    surface.AttachTo(dc);
    EXPECT_FALSE(dc.IsPrinting());
    dc.SetPrinterDevice(300, SIZE{2480, 3508});
    EXPECT_TRUE(dc.IsPrinting());
    EXPECT_EQ(dc.GetDeviceCaps(TECHNOLOGY), DT_RASPRINTER);
    EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSX), 300);
    EXPECT_EQ(dc.GetDeviceCaps(HORZRES), 2480);
    EXPECT_EQ(dc.GetDeviceCaps(VERTRES), 3508);
    EXPECT_EQ(dc.GetDeviceCaps(HORZSIZE), 210);
    dc.SetMapMode(MM_LOMETRIC);
    POINT p{254, -2540};
    dc.LPtoDP(&p);
    EXPECT_EQ(p.x, 300);
    EXPECT_EQ(p.y, 3000);
}

} // namespace
