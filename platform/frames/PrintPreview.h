// Print Preview: the pages a view prints, shown as the toolkit's preview window,
// which can also print. It opens large enough to show a whole page. With a
// dialog handler installed (DialogHook.h) the window is laid out and drawn as it
// would open, without waiting for the user, and the handler looks at the pages
// and at that picture through this object.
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
    // GetPageDpi(), and a pixel of page `index` (0-based).
    int GetPageCount() const;
    SIZE GetPageSize() const;
    int GetPageDpi() const;
    COLORREF GetPagePixel(int index, int x, int y) const;

    // The preview window as it opened (while the handler runs): its size and
    // a pixel of its picture, (0, 0) being its top-left corner.
    SIZE GetShownSize() const;
    COLORREF GetShownPixel(int x, int y) const;

private:
    struct Pages;
    CView* m_pView;
    CPrintInfo& m_info;
    std::unique_ptr<Pages> m_pages;
};
