// Printing through a view: the print loop asks the view for each page; Print
// Preview opens large enough to show a whole page, and shows it without a seam;
// a DC that stands for a printer reports the printer's resolution and maps
// metric units to its pixels.
#include "platform/dialogs/DialogHook.h"
#include "platform/dialogs/PrintDialog.h"
#include "platform/frames/CPrintInfo.h"
#include "platform/frames/CView.h"
#include "platform/frames/PrintPreview.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/testing/SurfaceProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <utility>
#include <vector>

namespace {

// Prints a black bar 10 cm wide from the page's top-left corner down four fifths
// of the printable height; with `pages` set, the document has that many pages.
class BarView : public CView {
public:
    explicit BarView(UINT pages = 0) : m_nPages(pages) {}
    std::vector<UINT> printed; // the page number of every band drawn
    std::vector<int> bandTops; // the page row each band starts at
    int dpiSeen = 0;
    int barLength = 0; // tenths of a millimetre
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
        bandTops.push_back(-pDC->GetViewportOrg().y);
        dpiSeen = pDC->GetDeviceCaps(LOGPIXELSY);
        printingSeen = pDC->IsPrinting();
        barLength = pDC->GetDeviceCaps(VERTSIZE) * 8;
        const int old = pDC->SetMapMode(MM_LOMETRIC);
        pDC->SelectStockObject(BLACK_BRUSH);
        pDC->SelectStockObject(NULL_PEN);
        pDC->Rectangle(0, 0, 1000, -barLength);
        pDC->SetMapMode(old);
    }

private:
    UINT m_nPages;
};

// A picture read back from the preview: rows of colours.
struct Picture {
    int width = 0, height = 0;
    std::vector<COLORREF> pixels;
    COLORREF At(int x, int y) const { return pixels[(size_t)y * width + x]; }
    // The bounds of the pixels within `area` that pass `test`; empty without any.
    template <class Test>
    CRect Bounds(const CRect& area, Test test) const
    {
        CRect r(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
        for (int y = std::max<int>(0, area.top); y < std::min<int>(height, area.bottom); ++y)
            for (int x = std::max<int>(0, area.left); x < std::min<int>(width, area.right); ++x)
                if (test(At(x, y)))
                    r.SetRect(std::min<int>(r.left, x), std::min<int>(r.top, y), std::max<int>(r.right, x + 1),
                              std::max<int>(r.bottom, y + 1));
        return r.left == INT_MAX ? CRect() : r;
    }
    // The longest run of pixels of `colour` along row y (vertical: column x),
    // as [first, end).
    std::pair<int, int> LongestRun(bool vertical, int line, COLORREF colour) const
    {
        std::pair<int, int> best{0, 0};
        const int n = vertical ? height : width;
        for (int i = 0; i < n;) {
            int j = i;
            while (j < n && (vertical ? At(line, j) : At(j, line)) == colour)
                ++j;
            if (j - i > best.second - best.first)
                best = {i, j};
            i = j + 1;
        }
        return best;
    }
};

struct PreviewResult {
    int pages = 0;
    int dpi = 0;
    SIZE size{};
    std::vector<COLORREF> column; // page 1, x = 10, every row
    COLORREF lastPageCorner = CLR_INVALID;
    Picture shown; // the preview window as it opened
};

PreviewResult Preview(BarView& view)
{
    PreviewResult result;
    DialogHandler previous = AfxSetDialogHandler([&](const DialogRequest& request) {
        auto* preview = dynamic_cast<CPrintPreviewDialog*>(request.dialog);
        EXPECT_NE(preview, nullptr);
        if (!preview)
            return IDCANCEL;
        EXPECT_EQ(request.caption, CString("Print Preview"));
        result.pages = preview->GetPageCount();
        result.dpi = preview->GetPageDpi();
        result.size = preview->GetPageSize();
        for (int y = 0; y < result.size.cy; ++y)
            result.column.push_back(preview->GetPagePixel(0, 10, y));
        result.lastPageCorner = preview->GetPagePixel(result.pages - 1, 5, 5);
        const SIZE shown = preview->GetShownSize();
        result.shown.width = shown.cx;
        result.shown.height = shown.cy;
        for (int y = 0; y < shown.cy; ++y)
            for (int x = 0; x < shown.cx; ++x)
                result.shown.pixels.push_back(preview->GetShownPixel(x, y));
        return IDOK;
    });
    view.OnFilePrintPreview();
    AfxSetDialogHandler(previous);
    return result;
}

TEST(Printing, ThePreviewDrawsAPageInOnePiece)
{
    BarView view;
    const PreviewResult result = Preview(view);
    ASSERT_EQ(result.pages, 1) << "a document of unknown length prints its first page only";
    ASSERT_GT(result.dpi, 0);
    const int tall = (int)(view.barLength * result.dpi / 254.0 + 0.5);
    ASSERT_GT(result.size.cy, tall + 2);
    for (int y : {0, 255, 256, tall - 2})
        EXPECT_EQ(result.column[(size_t)y], RGB(0, 0, 0)) << "row " << y;
    for (int y : {tall + 1, (int)result.size.cy - 1})
        EXPECT_EQ(result.column[(size_t)y], RGB(255, 255, 255)) << "row " << y;
    ASSERT_FALSE(view.bandTops.empty());
    for (int top : view.bandTops)
        EXPECT_EQ(top, 0) << "a page of the preview is drawn in one band";
    EXPECT_EQ(view.dpiSeen, result.dpi);
    EXPECT_TRUE(view.printingSeen);
}

// The preview as the user first sees it, on papers of several sizes: the whole
// page, large, and the bar in one piece. A page drawn in bands at the printer's
// resolution, each band a picture of its own, showed light lines across the bar
// where bands met, at most of the scales a page is shown at.
TEST(Printing, ThePreviewOpensOnTheWholePageWithoutASeam)
{
    const PrinterSettings saved = AfxGetPrinterSettings();
    struct Paper {
        int code;
        double length; // millimetres
    };
    for (const Paper paper : {Paper{DMPAPER_A4, 297}, Paper{DMPAPER_LETTER, 279.4}, Paper{DMPAPER_A5, 210},
                              Paper{DMPAPER_LEGAL, 355.6}, Paper{DMPAPER_A3, 420}}) {
        SCOPED_TRACE("paper " + std::to_string(paper.code));
        AfxGetPrinterSettings().paperSize = paper.code;
        BarView view;
        const PreviewResult result = Preview(view);
        const Picture& shown = result.shown;
        ASSERT_GT(shown.width, 0);
        const auto dark = [](COLORREF c) { return GetRValue(c) < 100 && GetGValue(c) < 100 && GetBValue(c) < 100; };
        // The page is the white sheet on the preview's grey: the longest white
        // run down the window's right-hand part, beside the bar, then across
        // the page's bottom.
        const COLORREF white = RGB(255, 255, 255);
        const auto down = shown.LongestRun(true, shown.width * 3 / 4, white);
        const auto across = shown.LongestRun(false, down.second - 4, white);
        const CRect page(across.first, down.first, across.second, down.second);
        ASSERT_GT(page.Width(), 20);
        ASSERT_GT(page.Height(), 20);
        const CRect bar = shown.Bounds(page, dark);
        ASSERT_FALSE(bar.IsRectEmpty()) << "the bar is not shown";
        EXPECT_GT(page.left, 0);
        EXPECT_GT(page.top, 0);
        EXPECT_LT(page.right, shown.width) << "the page is cut at the right";
        EXPECT_LT(page.bottom, shown.height) << "the page is cut at the bottom";
        EXPECT_GT(page.Height(), shown.height / 2) << "the page is shown small";
        // The whole page at one scale: the paper's length and the bar's width.
        const double scale = bar.Height() / (view.barLength / 10.0);
        EXPECT_NEAR(page.Height() / scale, paper.length, paper.length / 25);
        EXPECT_NEAR(bar.Width() / scale, 100, 4);
        // Every row down the bar is the bar's, not a lighter seam.
        int seams = 0;
        for (int y = bar.top + 2; y < bar.bottom - 2; ++y)
            for (int x : {bar.left + bar.Width() / 4, bar.CenterPoint().x, bar.right - bar.Width() / 4})
                seams += !dark(shown.At(x, y));
        EXPECT_EQ(seams, 0) << "pixels of light seams across the bar";
    }
    AfxGetPrinterSettings() = saved;
}

TEST(Printing, EveryPageOfAKnownLengthIsPrinted)
{
    BarView view(3);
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
