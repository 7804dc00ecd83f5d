// CDocument (CDocument.h): views, title and path, the modified flag, and saving before closing.
#include "platform/frames/CDocument.h"
#include "platform/frames/CWinApp.h"

#include "platform/base/CArchive.h"
#include "platform/frames/CDocManager.h"
#include "platform/frames/CDocTemplate.h"
#include "platform/base/CFile.h"
#include "platform/frames/CFrameWnd.h"
#include "platform/frames/CView.h"
#include "platform/wnd/HandlerLifetime.h"
#include "platform/dialogs/CommonDialogs.h"
#include "platform/base/Exceptions.h"
#include "platform/frames/FrameInternal.h"
#include "platform/base/MessageBox.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <vector>

// Tracks a document's views in m_viewList, keeping each view's m_pDocument pointing back, together
// with its title, path and modified flag. Opening and saving both go through Serialize with a
// CArchive over a CFile; saving writes a temporary file beside the target and renames it over the
// target. Closing first runs SaveModified, which may go through DoFileSave and DoSave. It then
// runs OnCloseDocument, which destroys the views' frames and, with m_bAutoDelete, removes the
// document from its template and schedules its deletion. OnChangedViewList runs after each view
// change and closes an auto-delete document whose last view left.
IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
    ON_COMMAND(ID_FILE_CLOSE, OnFileClose)
    ON_COMMAND(ID_FILE_SAVE, OnFileSave)
    ON_COMMAND(ID_FILE_SAVE_AS, OnFileSaveAs)
END_MESSAGE_MAP()

void AfxFormatString1(CString& rString, UINT nIDS, LPCTSTR lpsz1)
{
    // Every %1 is replaced, and a null argument replaces it with nothing. For example, "Save
    // changes to %1?" with "a.txt" gives "Save changes to a.txt?".
    rString = frame::LoadString(nIDS);
    rString.Replace("%1", lpsz1 ? lpsz1 : "");
}

CDocument::CDocument() = default;

CDocument::~CDocument()
{
    // Views that outlive the document must not keep pointing at it.
    for (POSITION pos = m_viewList.GetHeadPosition(); pos;) {
        CView* view = m_viewList.GetNext(pos);
        view->m_pDocument = nullptr;
    }
    m_viewList.RemoveAll();
    // The template forgets the document, so its list keeps no pointer to a deleted object.
    if (m_pDocTemplate)
        m_pDocTemplate->RemoveDocument(this);
}

// ---------------------------------------------------------------- attributes

void CDocument::SetTitle(LPCTSTR lpszTitle)
{
    m_strTitle = lpszTitle ? lpszTitle : "";
    // Refreshes the numbers and titles of the frames that show the document.
    UpdateFrameCounts();
}

void CDocument::SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU)
{
    const QString path = QString::fromUtf8(lpszPathName ? lpszPathName : "");
    // A null or empty path clears the stored path; any other path is stored in absolute form.
    m_strPathName = path.isEmpty() ? CString() : frame::AbsolutePath(lpszPathName);
    // The title comes from the path as it was given. For example, "dir/report.txt" gives
    // "report.txt", and an empty path gives an empty title.
    SetTitle(QFileInfo(path).fileName().toUtf8().constData());
    // Only a non-empty path goes into the recent-file list.
    if (bAddToMRU && !m_strPathName.IsEmpty())
        if (CWinApp* app = AfxGetApp())
            app->AddToRecentFileList(m_strPathName);
}

// ---------------------------------------------------------------- views

void CDocument::AddView(CView* pView)
{
    // Adding a view twice does nothing. A view of another document is first removed from that
    // document, which may close it if it was that document's last view.
    if (!pView || pView->m_pDocument == this)
        return;
    if (pView->m_pDocument)
        pView->m_pDocument->RemoveView(pView);
    m_viewList.AddTail(pView);
    pView->m_pDocument = this;
    OnChangedViewList();
}

void CDocument::RemoveView(CView* pView)
{
    POSITION pos = m_viewList.Find(pView);
    // A view that is not in the list is ignored, and no change notification is sent.
    if (!pos)
        return;
    m_viewList.RemoveAt(pos);
    pView->m_pDocument = nullptr;
    // Removing the last view of an auto-delete document closes the document from inside this call.
    OnChangedViewList();
}

POSITION CDocument::GetFirstViewPosition() const { return m_viewList.GetHeadPosition(); }

CView* CDocument::GetNextView(POSITION& rPosition) const { return m_viewList.GetNext(rPosition); }

void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, CObject* pHint)
{
    // A view may go away while it updates: walk a copy and skip views that left.
    std::vector<CView*> views;
    for (POSITION pos = m_viewList.GetHeadPosition(); pos;)
        views.push_back(m_viewList.GetNext(pos));
    // Find guards each call: a view removed during an earlier update is skipped. For example, with
    // views A, B and C where A's update removes B, only A and C are updated.
    for (CView* view : views)
        if (view != pSender && m_viewList.Find(view))
            view->OnUpdate(pSender, lHint, pHint);
}

void CDocument::OnChangedViewList()
{
    // OnCloseDocument may delete the document, so nothing here touches it afterwards.
    if (m_bAutoDelete && m_viewList.IsEmpty()) {
        OnCloseDocument();
        return;
    }
    UpdateFrameCounts();
}

void CDocument::UpdateFrameCounts()
{
    std::vector<CFrameWnd*> frames;
    for (POSITION pos = m_viewList.GetHeadPosition(); pos;) {
        CView* view = m_viewList.GetNext(pos);
        // Only views with a window that is visible count, and each frame is counted once, in view
        // order.
        if (!view->GetSafeHwnd() || !(view->GetStyle() & WS_VISIBLE))
            continue;
        if (CFrameWnd* frame = view->GetParentFrame())
            if (std::find(frames.begin(), frames.end(), frame) == frames.end())
                frames.push_back(frame);
    }
    int number = 1;
    for (CFrameWnd* frame : frames) {
        // A single frame gets 0 and no suffix. Several frames are numbered 1, 2, ... and
        // UpdateFrameTitleForDocument then appends ":n" to the document name.
        frame->m_nWindow = frames.size() > 1 ? number++ : 0;
        frame->OnUpdateFrameTitle(TRUE);
    }
}

// ---------------------------------------------------------------- opening, saving, closing

void CDocument::DeleteContents() {}

BOOL CDocument::OnNewDocument()
{
    // The path is cleared but the title is kept.
    DeleteContents();
    m_strPathName.Empty();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnOpenDocument(LPCTSTR lpszPathName)
{
    CFile file;
    CFileException error;
    // A file that cannot be opened is reported, and the current contents are left untouched.
    if (!file.Open(lpszPathName, CFile::modeRead | CFile::shareDenyWrite, &error)) {
        ReportSaveLoadException(lpszPathName, &error, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
        return FALSE;
    }
    // The contents are cleared only once the file is open.
    DeleteContents();
    SetModifiedFlag(TRUE); // dirty while it is being read
    try {
        CArchive archive(&file, CArchive::load | CArchive::bNoFlushOnDelete);
        // An empty file loads as an empty document without calling Serialize.
        if (file.GetLength() != 0)
            Serialize(archive);
        archive.Close();
        file.Close();
    } catch (CException* e) {
        // The file is abandoned without flushing and the half-read contents are dropped. The
        // modified flag set above stays on.
        file.Abort();
        DeleteContents();
        ReportSaveLoadException(lpszPathName, e, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
        e->Delete();
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnSaveDocument(LPCTSTR lpszPathName)
{
    // The document is written to a new file beside the old one, which it replaces
    // only once complete: a failed save leaves the old file as it was.
    QString temporary;
    {
        // QTemporaryFile replaces XXXXXX with a unique suffix in the same folder, e.g.
        // "a.doc.Ab12Cd". With auto-remove off, the file survives the end of this block, so CFile
        // can open it again by name.
        QTemporaryFile probe(QString::fromUtf8(lpszPathName ? lpszPathName : "") + ".XXXXXX");
        probe.setAutoRemove(false);
        if (probe.open())
            temporary = probe.fileName();
    }
    CFile file;
    CFileException error;
    const QByteArray temporaryName = temporary.toUtf8();
    // When no temporary file could be made, the report gets no exception and falls back to the
    // default message.
    if (temporary.isEmpty() ||
        !file.Open(temporaryName.constData(), CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive,
                   &error)) {
        if (!temporary.isEmpty())
            QFile::remove(temporary);
        ReportSaveLoadException(lpszPathName, temporary.isEmpty() ? nullptr : &error, TRUE,
                                AFX_IDP_FAILED_TO_SAVE_DOC);
        return FALSE;
    }
    try {
        CArchive archive(&file, CArchive::store | CArchive::bNoFlushOnDelete);
        Serialize(archive);
        archive.Close();
        file.Close();
        // The finished file is renamed over the target, and a rename failure becomes a file
        // exception so the cleanup below runs.
        if (std::rename(temporaryName.constData(), lpszPathName) != 0)
            AfxThrowFileException(CFileException::accessDenied, errno, lpszPathName);
    } catch (CException* e) {
        file.Abort();
        // Only the temporary file is removed, so the target keeps its old contents.
        QFile::remove(temporary);
        ReportSaveLoadException(lpszPathName, e, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
        e->Delete();
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CDocument::ReportSaveLoadException(LPCTSTR, CException* e, BOOL, UINT nIDPDefault)
{
    char text[512] = "";
    // The exception's own message is shown when it gives a non-empty one; otherwise the
    // nIDPDefault string is shown. The path and the saving flag are not used.
    if (!e || !e->GetErrorMessage(text, sizeof(text)) || !text[0]) {
        const CString prompt = frame::LoadString(nIDPDefault);
        AfxMessageBox(prompt, MB_ICONEXCLAMATION);
        return;
    }
    AfxMessageBox(text, MB_ICONEXCLAMATION);
}

void CDocument::OnCloseDocument()
{
    // The views' frames go first; the document must outlive them even when it deletes itself.
    const BOOL autoDelete = m_bAutoDelete;
    // The flag is cleared during the loop so that removing the last view does not call
    // OnCloseDocument again through OnChangedViewList.
    m_bAutoDelete = FALSE;
    // Each pass must take the head view out of the list. Destroying its frame normally does this,
    // and the checks below handle a view that is still there.
    while (!m_viewList.IsEmpty()) {
        CView* view = m_viewList.GetHead();
        CFrameWnd* frame = view->GetParentFrame();
        if (frame) {
            PreCloseFrame(frame);
            frame->DestroyWindow();
        }
        if (!m_viewList.IsEmpty() && m_viewList.GetHead() == view) {
            // A view without a frame, or one that survived its frame, leaves the document here.
            if (view->GetSafeHwnd())
                view->DestroyWindow();
            if (!m_viewList.IsEmpty() && m_viewList.GetHead() == view)
                RemoveView(view);
        }
    }
    // The caller's setting is restored before deciding whether to delete.
    m_bAutoDelete = autoDelete;
    DeleteContents();
    // Not while a command of the document still runs (one that ran a modal dialog
    // during which the document was closed): it goes once that returns, and is no
    // open document of its template meanwhile.
    if (m_bAutoDelete) {
        if (m_pDocTemplate)
            m_pDocTemplate->RemoveDocument(this);
        AfxDeleteWhenIdle(this);
    }
}

void CDocument::PreCloseFrame(CFrameWnd*) {}

namespace {

bool WindowRunsModal(HWND hwnd)
{
    // A window counts as busy when its own handler runs a modal dialog, or when any of its
    // descendants does; the search goes depth first.
    if (const CWnd* wnd = CWnd::FromHandlePermanent(hwnd); wnd && AfxRunsModal(wnd))
        return true;
    for (HWND child = ::GetWindow(hwnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        if (WindowRunsModal(child))
            return true;
    return false;
}

} // namespace

BOOL CDocument::IsUsedByDialog() const
{
    // The document's own handler is checked first, then each view, its frame, and every window
    // under the frame.
    if (AfxRunsModal(this))
        return TRUE;
    for (POSITION pos = m_viewList.GetHeadPosition(); pos;) {
        CView* view = m_viewList.GetNext(pos);
        if (AfxRunsModal(view))
            return TRUE;
        CFrameWnd* frame = view->GetParentFrame();
        // The search covers the whole frame when it has a window, and otherwise only the view's
        // own window.
        const HWND top = frame && frame->GetSafeHwnd() ? frame->GetSafeHwnd() : view->GetSafeHwnd();
        if ((frame && AfxRunsModal(frame)) || (top && WindowRunsModal(top)))
            return TRUE;
    }
    return FALSE;
}

BOOL CDocument::CanCloseFrame(CFrameWnd* pFrame)
{
    for (POSITION pos = m_viewList.GetHeadPosition(); pos;) {
        CView* view = m_viewList.GetNext(pos);
        if (view->GetParentFrame() != pFrame)
            return TRUE; // another frame still shows the document
    }
    return SaveModified();
}

BOOL CDocument::SaveModified()
{
    if (!IsModified())
        return TRUE;
    CString name;
    // An untitled document is named by its title, or by the untitled string when the title is
    // empty. A document with a path is named by its file name without the folder.
    if (m_strPathName.IsEmpty()) {
        name = m_strTitle;
        if (name.IsEmpty())
            name = frame::LoadString(AFX_IDS_UNTITLED);
    } else {
        name = QFileInfo(QString::fromUtf8(m_strPathName.GetString())).fileName().toUtf8().constData();
    }
    CString prompt;
    AfxFormatString1(prompt, AFX_IDP_ASK_TO_SAVE, name);
    // Any answer other than Cancel or Yes goes on without saving.
    switch (AfxMessageBox(prompt, MB_YESNOCANCEL, AFX_IDP_ASK_TO_SAVE)) {
    case IDCANCEL:
        return FALSE;
    case IDYES:
        return DoFileSave();
    case IDNO:
    default:
        return TRUE;
    }
}

BOOL CDocument::DoFileSave()
{
    const QFileInfo info(QString::fromUtf8(m_strPathName.GetString()));
    // A document with no path, or whose file exists but is read-only, asks for a new name. A path
    // with no file yet is saved to directly.
    if (m_strPathName.IsEmpty() || (info.exists() && !info.isWritable()))
        return DoSave(nullptr);
    return DoSave(m_strPathName);
}

BOOL CDocument::DoSave(LPCTSTR lpszPathName, BOOL bReplace)
{
    CString newName = lpszPathName ? lpszPathName : "";
    if (newName.IsEmpty()) {
        CDocTemplate* tmpl = GetDocTemplate();
        newName = m_strPathName;
        // Only a Save As of a document without a path proposes its title. For example, title
        // "Q3:draft" with a filterExt string of ".txt" proposes "Q3.txt".
        if (bReplace && newName.IsEmpty()) {
            // The title proposes the name, cut at anything that would make it a path.
            newName = m_strTitle;
            const int bad = newName.FindOneOf(":/\\");
            if (bad >= 0)
                newName = newName.Left(bad);
            CString ext;
            if (tmpl && tmpl->GetDocString(ext, CDocTemplate::filterExt))
                newName += ext;
        }
        // Cancelling the file dialog fails the save without touching the document.
        if (!AfxGetDocManager()->DoPromptFileName(newName, AFX_IDS_SAVEFILE, OFN_HIDEREADONLY | OFN_PATHMUSTEXIST,
                                                  FALSE, tmpl))
            return FALSE;
    }
    // A failed save removes only a file it created itself, never one that was there before.
    const bool existed = QFileInfo::exists(QString::fromUtf8(newName.GetString()));
    if (!OnSaveDocument(newName)) {
        // A file is removed only when its name came from the dialog and nothing was there before.
        if (!lpszPathName && !existed) {
            try {
                CFile::Remove(newName);
            } catch (CException* e) {
                e->Delete();
            }
        }
        return FALSE;
    }
    // A copy save (bReplace FALSE) keeps the document's path and title. Otherwise SetPathName also
    // updates the title and the recent-file list.
    if (bReplace)
        SetPathName(newName);
    return TRUE;
}

BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The document's own message map comes first, then its template's.
    if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return m_pDocTemplate && m_pDocTemplate->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CDocument::OnFileClose()
{
    // Beeps instead of closing while a modal dialog works on the document.
    if (IsUsedByDialog()) {
        ::MessageBeep(0);
        return;
    }
    // Cancel at the save prompt, or a save that fails, keeps the document open.
    if (!SaveModified())
        return;
    OnCloseDocument();
}

void CDocument::OnFileSave() { DoFileSave(); }

void CDocument::OnFileSaveAs() { DoSave(nullptr); }
