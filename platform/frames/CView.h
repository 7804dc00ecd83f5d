// Views: the windows that show a document inside a frame. A view made by a
// frame from a creation context joins the context's document; it paints through
// OnDraw, is told about document changes through OnUpdate and about activation
// through OnActivateView, and passes the commands it does not handle on to its
// document. Views live on the heap and delete themselves with their window.
#pragma once

#include "platform/wnd/CWnd.h"

class CDocument;
class CFrameWnd;
class PrintPageSink;
class QPrinter;
struct CPrintInfo;

class CView : public CWnd {
    DECLARE_DYNAMIC(CView)
public:
    CView();
    ~CView() override; // leaves its document

    CDocument* GetDocument() const { return m_pDocument; }
    CFrameWnd* GetParentFrame() const;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    virtual void OnInitialUpdate(); // OnUpdate(nullptr, 0, nullptr)
    // While printing, pInfo is the job: a view whose page count is unknown
    // (maximum page 0xFFFF) ends the job after its first page.
    virtual void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr);

    // Print and Print Preview, as the class library's views offer them to their
    // message maps; Print prints on the process's printer (PrintDialog.h).
    afx_msg void OnFilePrint();
    afx_msg void OnFilePrintPreview();
    // Prints the pages of `info` on `printer`; FALSE when no page was printed.
    BOOL PrintTo(CPrintInfo& info, QPrinter& printer);
    // The print loop: each page in bands of `bandRows` rows (at least 1) on a DC
    // that stands for a printer of `dpi` and a printable area of `page` pixels.
    BOOL PrintPages(CPrintInfo& info, int dpi, SIZE page, PrintPageSink& sink, int bandRows);

protected:
    virtual void OnDraw(CDC* pDC) = 0;
    // The document changed (pSender: the view that made the change); invalidates the view.
    virtual void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint);
    virtual void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView);
    virtual void OnActivateFrame(UINT nState, CFrameWnd* pFrameWnd);
    // Printing: preparation (TRUE goes on; the default prepares nothing), the
    // job's start and end, and one page (the default draws the view).
    virtual BOOL OnPreparePrinting(CPrintInfo* pInfo);
    virtual void OnBeginPrinting(CDC*, CPrintInfo*) {}
    virtual void OnEndPrinting(CDC*, CPrintInfo*) {}
    virtual void OnPrint(CDC* pDC, CPrintInfo* pInfo);
    // Shows the job's Print dialog (not for a preview or a direct print); FALSE when cancelled.
    BOOL DoPreparePrinting(CPrintInfo* pInfo);
    void PostNcDestroy() override;

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
    afx_msg LRESULT OnInitialUpdateMessage(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    CDocument* m_pDocument = nullptr;

    friend class CDocument;
    friend class CFrameWnd;
    friend class CMDIChildWnd;
};
