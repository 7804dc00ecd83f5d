// Print Preview: the pages a view prints, shown at screen resolution. In the
// program it is the toolkit's preview window, which can also print; with a
// dialog handler installed (DialogHook.h) the pages are rendered first and the
// handler looks at them through this object.
#pragma once

#include "platform/dialogs/CommonDialogs.h"

#include <memory>

class CView;
struct CPrintInfo;

class CPrintPreviewDialog : public CCommonDialog {
    DECLARE_DYNAMIC(CPrintPreviewDialog)
public:
    CPrintPreviewDialog(CView* view, CPrintInfo& info);
    ~CPrintPreviewDialog() override;

    INT_PTR DoModal() override;

    // The rendered pages (while the handler runs): count, size in pixels at
    // 96 dpi, and a pixel of page `index` (0-based).
    int GetPageCount() const;
    SIZE GetPageSize() const;
    COLORREF GetPagePixel(int index, int x, int y) const;

private:
    struct Pages;
    CView* m_pView;
    CPrintInfo& m_info;
    std::unique_ptr<Pages> m_pages;
};
