// The document manager (CDocManager.h): the templates and the file commands across them.
#include "platform/frames/CDocManager.h"

#include "platform/frames/CDocTemplate.h"
#include "platform/frames/CDocument.h"
#include "platform/frames/CFrameWnd.h"
#include "platform/frames/CView.h"
#include "platform/frames/CWinApp.h"
#include "platform/dialogs/CommonDialogs.h"
#include "platform/frames/FrameInternal.h"

#include <QFileInfo>

#include <vector>

IMPLEMENT_DYNAMIC(CDocManager, CObject)

namespace {
// Not a static object: templates own menus and documents that must not be torn
// down after the window and menu registries at process exit.
CDocManager*& Instance()
{
    // A plain pointer, never freed at static destruction. Only AfxDestroyDocManager deletes it.
    static CDocManager* manager = nullptr;
    return manager;
}
} // namespace

CString frame::AbsolutePath(LPCTSTR path)
{
    // A null path is treated as empty. A relative name is resolved against the current directory,
    // so two spellings of the same file compare equal in OpenDocumentFile.
    return QFileInfo(QString::fromUtf8(path ? path : "")).absoluteFilePath().toUtf8().constData();
}

CDocManager* AfxGetDocManager()
{
    if (!Instance())
        Instance() = new CDocManager;
    return Instance();
}

void AfxDestroyDocManager()
{
    // Resetting the pointer lets a later AfxGetDocManager make a fresh manager instead of
    // returning a deleted one.
    delete Instance();
    Instance() = nullptr;
}

CDocManager::CDocManager() = default;

CDocManager::~CDocManager()
{
    // Every template in the list is deleted here, including any passed to AddDocTemplate.
    for (POSITION pos = m_templateList.GetHeadPosition(); pos;)
        delete m_templateList.GetNext(pos);
    m_templateList.RemoveAll();
}

void CDocManager::AddDocTemplate(CDocTemplate* pTemplate)
{
    // A null or already-listed template is ignored, so it is neither loaded nor deleted twice.
    if (!pTemplate || m_templateList.Find(pTemplate))
        return;
    pTemplate->LoadTemplate();
    m_templateList.AddTail(pTemplate);
}

POSITION CDocManager::GetFirstDocTemplatePosition() const { return m_templateList.GetHeadPosition(); }

CDocTemplate* CDocManager::GetNextDocTemplate(POSITION& pos) const { return m_templateList.GetNext(pos); }

int CDocManager::GetOpenDocumentCount() const
{
    int count = 0;
    for (POSITION pos = m_templateList.GetHeadPosition(); pos;) {
        CDocTemplate* tmpl = m_templateList.GetNext(pos);
        // GetNextDoc moves d on; the document it returns is not needed for counting.
        for (POSITION d = tmpl->GetFirstDocPosition(); d; tmpl->GetNextDoc(d))
            ++count;
    }
    return count;
}

void CDocManager::OnFileNew()
{
    if (m_templateList.IsEmpty())
        return;
    // Only the first template is ever used for New. With no templates, nothing happens.
    m_templateList.GetHead()->OpenDocumentFile(nullptr);
}

void CDocManager::OnFileOpen()
{
    CString name;
    if (!DoPromptFileName(name, AFX_IDS_OPENFILE, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, TRUE, nullptr))
        return;
    OpenDocumentFile(name);
}

BOOL CDocManager::DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                                   CDocTemplate* pTemplate)
{
    // The filters of the template (or of every template when opening), then all files.
    CString filter;
    CString defaultExt;
    auto addFilter = [&filter, &defaultExt](CDocTemplate* tmpl) {
        CString name, ext;
        // A template lacking either string adds no filter. Name "Text Files" with ext ".txt" adds
        // "Text Files|*.txt|".
        if (!tmpl->GetDocString(name, CDocTemplate::filterName) || !tmpl->GetDocString(ext, CDocTemplate::filterExt))
            return;
        filter += name + "|*" + ext + "|";
        if (defaultExt.IsEmpty())
            defaultExt = ext.GetLength() > 0 && ext[0] == '.' ? ext.Mid(1) : ext;
    };
    if (pTemplate) {
        addFilter(pTemplate);
    } else {
        for (POSITION pos = m_templateList.GetHeadPosition(); pos;)
            addFilter(m_templateList.GetNext(pos));
    }
    // The all-files entry comes last, and "||" ends the list.
    filter += frame::LoadString(AFX_IDS_ALLFILTER) + "|*.*||";
    if (!bOpenFileDialog)
        lFlags |= OFN_OVERWRITEPROMPT;
    CFileDialog dialog(bOpenFileDialog, defaultExt.IsEmpty() ? nullptr : defaultExt.GetString(), fileName, lFlags,
                       filter, AfxGetMainWnd());
    const CString title = frame::LoadString(nIDSTitle);
    if (!title.IsEmpty())
        dialog.m_ofn.lpstrTitle = title;
    if (dialog.DoModal() != IDOK)
        return FALSE;
    fileName = dialog.GetPathName();
    return TRUE;
}

CDocument* CDocManager::OpenDocumentFile(LPCTSTR lpszFileName)
{
    // A null or empty name, or an empty template list, returns nullptr.
    if (!lpszFileName || !*lpszFileName || m_templateList.IsEmpty())
        return nullptr;
    const CString path = frame::AbsolutePath(lpszFileName);
    // A document already open under the path is brought forward instead.
    for (POSITION pos = m_templateList.GetHeadPosition(); pos;) {
        CDocTemplate* tmpl = m_templateList.GetNext(pos);
        for (POSITION d = tmpl->GetFirstDocPosition(); d;) {
            CDocument* doc = tmpl->GetNextDoc(d);
            // Untitled documents have no path and never match.
            if (!doc->GetPathName().IsEmpty() && doc->GetPathName() == path) {
                POSITION v = doc->GetFirstViewPosition();
                // Only the first view's frame is activated. A document with no view is still
                // returned.
                if (CView* view = v ? doc->GetNextView(v) : nullptr)
                    if (CFrameWnd* frame = view->GetParentFrame())
                        frame->ActivateFrame();
                return doc;
            }
        }
    }
    // The template whose extension matches, else the first.
    CDocTemplate* best = m_templateList.GetHead();
    // Only the part after the last dot counts, lowercased: "Report.TXT" gives "txt", and
    // "a.tar.gz" gives "gz".
    const CString suffix = QFileInfo(QString::fromUtf8(path.GetString())).suffix().toLower().toUtf8().constData();
    for (POSITION pos = m_templateList.GetHeadPosition(); pos;) {
        CDocTemplate* tmpl = m_templateList.GetNext(pos);
        CString ext;
        if (tmpl->GetDocString(ext, CDocTemplate::filterExt)) {
            ext.MakeLower();
            // The filter extension matches with or without its dot. The first match in list order
            // wins.
            if (ext == "." + suffix || ext == suffix) {
                best = tmpl;
                break;
            }
        }
    }
    return best->OpenDocumentFile(path);
}

BOOL CDocManager::SaveAllModified()
{
    for (POSITION pos = m_templateList.GetHeadPosition(); pos;)
        if (!m_templateList.GetNext(pos)->SaveAllModified())
            return FALSE;
    return TRUE;
}

void CDocManager::CloseAllDocuments(BOOL bEndSession)
{
    for (POSITION pos = m_templateList.GetHeadPosition(); pos;)
        m_templateList.GetNext(pos)->CloseAllDocuments(bEndSession);
}

BOOL CDocManager::IsAnyDocumentUsedByDialog() const
{
    for (POSITION pos = m_templateList.GetHeadPosition(); pos;) {
        CDocTemplate* tmpl = m_templateList.GetNext(pos);
        for (POSITION d = tmpl->GetFirstDocPosition(); d;)
            if (tmpl->GetNextDoc(d)->IsUsedByDialog())
                return TRUE;
    }
    return FALSE;
}
