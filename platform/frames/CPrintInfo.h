// What a print job tells the view it prints: the pages asked for, the page
// being printed, whether it is a preview, and where on the page to draw.
#pragma once

#include "platform/base/CRect.h"
#include "platform/dialogs/PrintDialog.h"

#include <memory>

struct CPrintInfo {
    CPrintInfo();
    ~CPrintInfo();
    CPrintInfo(const CPrintInfo&) = delete;
    CPrintInfo& operator=(const CPrintInfo&) = delete;

    void SetMinPage(UINT nMinPage) { m_pPD->m_pd.nMinPage = (WORD)nMinPage; }
    void SetMaxPage(UINT nMaxPage) { m_pPD->m_pd.nMaxPage = (WORD)nMaxPage; }
    UINT GetMinPage() const { return m_pPD->m_pd.nMinPage; }
    UINT GetMaxPage() const { return m_pPD->m_pd.nMaxPage; }
    // The pages to print: the range chosen in the Print dialog, else all.
    UINT GetFromPage() const;
    UINT GetToPage() const;

    std::unique_ptr<CPrintDialog> m_pPD; // the Print dialog of the job
    BOOL m_bDirect = FALSE;              // printed without the Print dialog
    BOOL m_bPreview = FALSE;
    BOOL m_bContinuePrinting = TRUE;     // cleared by the view to end the job
    UINT m_nCurPage = 1;
    UINT m_nNumPreviewPages = 1;
    void* m_lpUserData = nullptr;
    CRect m_rectDraw; // the page's printable area in the DC's logical units
};
