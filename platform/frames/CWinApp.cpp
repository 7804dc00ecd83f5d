// CWinApp and AfxWinMain (CWinApp.h): the application's name, profile key, documents and resources,
// and the program's start.
#include "platform/dialogs/PrintDialog.h"
#include "platform/frames/CWinApp.h"

#include "platform/frames/CCommandLineInfo.h"
#include "platform/frames/CDocManager.h"
#include "platform/frames/FrameIds.h"
#include "platform/frames/RecentFileLabels.h"

#include "platform/wnd/CMenu.h"
#include "platform/wnd/CWnd.h"
#include "platform/base/MessageBox.h"
#include "platform/base/Profile.h"
#include "platform/base/ResourceStrings.h"

#include <QApplication>
#include <QFileInfo>
#include <QMetaObject>

#include <algorithm>

#include <clocale>
#include <cstring>
#include <memory>

// Starts the program and keeps the application object's names, profile and recent-file list,
// handing document work to the process's document manager. The constructor registers the object in
// g_app, and AfxWinMain finds it there. AfxWinMain fills in the command line, the executable's
// name and the application name, then StartUp runs InitInstance. StartUp queues the open requests,
// which come back through OnDDECommand into OpenDocumentFile. Run or ExitInstance follows, and
// afterwards the remaining windows and the document manager are destroyed. LoadStdProfileSettings
// reads m_recentFiles from the profile, AddToRecentFileList and OnOpenRecentFile change it,
// SaveRecentFiles writes it back, and OnUpdateRecentFileMenu shows it.
IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

namespace {

// The application object that AfxGetApp returns: each constructor sets it, and only the destructor
// of the object it points to clears it.
CWinApp* g_app = nullptr;
// The application's title string in the class library's resources.
constexpr UINT kAppTitleString = 0xE000;

} // namespace

// m_pszAppName points into m_appName, so it stays valid while the object lives. A null name leaves
// it null so that AfxWinMain can choose one later.
CWinApp::CWinApp(LPCTSTR lpszAppName)
{
    if (lpszAppName) {
        m_appName = lpszAppName;
        m_pszAppName = m_appName.c_str();
    }
    m_hInstance = AfxGetInstanceHandle();
    g_app = this;
}

CWinApp::~CWinApp()
{
    // Only the current object clears the pointer, so destroying an object that a newer one
    // replaced keeps the newer one registered.
    if (g_app == this)
        g_app = nullptr;
}

// ID_FILE_MRU_FILE1 equals ID_FILE_MRU_FIRST, so the update handler's id also lies inside the
// command range.
BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
    ON_COMMAND(ID_FILE_NEW, OnFileNew)
    ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
    ON_UPDATE_COMMAND_UI(ID_FILE_MRU_FILE1, OnUpdateRecentFileMenu)
    ON_COMMAND_RANGE(ID_FILE_MRU_FIRST, ID_FILE_MRU_LAST, OnOpenRecentFile)
    ON_COMMAND(ID_APP_EXIT, OnAppExit)
END_MESSAGE_MAP()

void CWinApp::AddDocTemplate(CDocTemplate* pTemplate) { AfxGetDocManager()->AddDocTemplate(pTemplate); }

POSITION CWinApp::GetFirstDocTemplatePosition() const { return AfxGetDocManager()->GetFirstDocTemplatePosition(); }

CDocTemplate* CWinApp::GetNextDocTemplate(POSITION& pos) const
{
    return AfxGetDocManager()->GetNextDocTemplate(pos);
}

// ProcessShellCommand, OnDDECommand and OnOpenRecentFile all call this virtual, so an override
// applies to all three.
CDocument* CWinApp::OpenDocumentFile(LPCTSTR lpszFileName) { return AfxGetDocManager()->OpenDocumentFile(lpszFileName); }

BOOL CWinApp::SaveAllModified() { return AfxGetDocManager()->SaveAllModified(); }

void CWinApp::CloseAllDocuments(BOOL bEndSession) { AfxGetDocManager()->CloseAllDocuments(bEndSession); }

BOOL CWinApp::DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                               CDocTemplate* pTemplate)
{
    return AfxGetDocManager()->DoPromptFileName(fileName, nIDSTitle, lFlags, bOpenFileDialog, pTemplate);
}

void CWinApp::OnFileNew() { AfxGetDocManager()->OnFileNew(); }

void CWinApp::OnFileOpen() { AfxGetDocManager()->OnFileOpen(); }

void CWinApp::OnFilePrintSetup()
{
    CPrintDialog dialog(TRUE);
    // The settings are saved only when the dialog is confirmed; cancelling keeps the stored ones.
    if (dialog.DoModal() == IDOK)
        AfxSavePrinterSettings(AfxGetPrinterSettings());
}

void CWinApp::SetRegistryKey(LPCTSTR lpszRegistryKey)
{
    // A null key becomes empty. The strings are copied into members and the public pointers point
    // into them.
    m_registryKey = lpszRegistryKey ? lpszRegistryKey : "";
    m_pszRegistryKey = m_registryKey.c_str();
    // The profile is named after the application, or the application title when there is no name.
    // AfxWinMain sets the name before StartUp, so a call from InitInstance sees it.
    m_profileName = m_pszAppName ? m_pszAppName : AfxGetAppTitle().GetString();
    m_pszProfileName = m_profileName.c_str();
    AfxSetProfileKey(m_pszRegistryKey, m_pszProfileName);
}

void CWinApp::SetRegistryKey(UINT nIDRegistryKey)
{
    CString key;
    key.LoadString(nIDRegistryKey);
    SetRegistryKey(key.GetString());
}

UINT CWinApp::GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault)
{
    return AfxGetProfileInt(lpszSection, lpszEntry, nDefault);
}

BOOL CWinApp::WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue)
{
    return AfxWriteProfileInt(lpszSection, lpszEntry, nValue);
}

CString CWinApp::GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault)
{
    return AfxGetProfileString(lpszSection, lpszEntry, lpszDefault);
}

BOOL CWinApp::WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue)
{
    return AfxWriteProfileString(lpszSection, lpszEntry, lpszValue);
}

BOOL CWinApp::GetProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPBYTE* ppData, UINT* pBytes)
{
    // Both outputs are cleared first, so on failure the caller sees null and 0.
    if (!ppData || !pBytes)
        return FALSE;
    *ppData = nullptr;
    *pBytes = 0;
    std::vector<BYTE> data;
    if (!AfxGetProfileBinary(lpszSection, lpszEntry, data))
        return FALSE;
    *ppData = new BYTE[data.size() ? data.size() : 1];
    if (!data.empty())
        std::memcpy(*ppData, data.data(), data.size());
    *pBytes = (UINT)data.size();
    return TRUE;
}

BOOL CWinApp::WriteProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPBYTE pData, UINT nBytes)
{
    return AfxWriteProfileBinary(lpszSection, lpszEntry, pData, nBytes);
}

HCURSOR CWinApp::LoadCursor(UINT nIDResource) const
{
    return ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(nIDResource));
}
HCURSOR CWinApp::LoadCursor(LPCTSTR lpszResourceName) const
{
    return ::LoadCursor(AfxGetResourceHandle(), lpszResourceName);
}
// A null module selects the system's standard cursors; the resource handle is not used here.
HCURSOR CWinApp::LoadStandardCursor(LPCTSTR lpszCursorName) const { return ::LoadCursor(nullptr, lpszCursorName); }
HICON CWinApp::LoadIcon(UINT nIDResource) const
{
    return ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(nIDResource));
}
HICON CWinApp::LoadIcon(LPCTSTR lpszResourceName) const { return ::LoadIcon(AfxGetResourceHandle(), lpszResourceName); }
HICON CWinApp::LoadStandardIcon(LPCTSTR lpszIconName) const { return ::LoadIcon(nullptr, lpszIconName); }

// ---------------------------------------------------------------- start-up and the shell

void CWinApp::SetCommandLine(int argc, char** argv)
{
    m_cmdLine.clear();
    m_args.clear();
    // argv[1..] are joined by spaces, and a word containing a space is quoted, so words `a` and
    // `my file` give `a "my file"`. m_args keeps the words unquoted.
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            m_cmdLine += ' ';
        const std::string arg = argv[i];
        m_cmdLine += arg.find(' ') != std::string::npos ? "\"" + arg + "\"" : arg;
        m_args.emplace_back(argv[i]);
    }
    // m_lpCmdLine points into m_cmdLine, which the next call rebuilds.
    m_lpCmdLine = m_cmdLine.data();
}

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo)
{
    for (size_t i = 0; i < m_args.size(); ++i) {
        const CString& arg = m_args[i];
        // A word of two or more characters starting with '-' is passed without its dash as a flag
        // ("-p" gives "p"), while a lone "-" is a parameter. The last argument tells ParseParam
        // whether this is the final word.
        const BOOL flag = arg.GetLength() > 1 && arg[0] == '-';
        rCmdInfo.ParseParam(flag ? arg.GetString() + 1 : arg.GetString(), flag, i + 1 == m_args.size());
    }
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& rCmdInfo)
{
    switch (rCmdInfo.m_nShellCommand) {
    // The result is TRUE even when no document gets made.
    case CCommandLineInfo::FileNew:
        // Through the command, so that the program's own New runs.
        if (!OnCmdMsg(ID_FILE_NEW, 0, nullptr, nullptr))
            OnFileNew();
        return TRUE;
    case CCommandLineInfo::FileOpen:
        return OpenDocumentFile(rCmdInfo.m_strFileName) != nullptr;
    default:
        return TRUE;
    }
}

void CWinApp::EnableShellOpen() { m_bShellOpen = TRUE; }

void CWinApp::RegisterShellFileTypes(BOOL) {}

BOOL CWinApp::OnDDECommand(LPTSTR lpszCommand)
{
    const std::string command = lpszCommand ? lpszCommand : "";
    const std::string prefix = "[open(\"", suffix = "\")]";
    // Only `[open("` (7 characters) + path + `")]` (3 characters) is accepted, so anything shorter
    // than 10 characters returns FALSE. The path is taken verbatim: `[open("/tmp/a.txt")]` gives
    // `/tmp/a.txt`, and `[open("")]` gives an empty path.
    if (command.size() < prefix.size() + suffix.size() || command.compare(0, prefix.size(), prefix) != 0 ||
        command.compare(command.size() - suffix.size(), suffix.size(), suffix) != 0)
        return FALSE;
    const std::string path = command.substr(prefix.size(), command.size() - prefix.size() - suffix.size());
    return OpenDocumentFile(path.c_str()) != nullptr;
}

BOOL CWinApp::StartUp()
{
    if (!InitInstance())
        return FALSE;
    if (m_bShellOpen) {
        for (const CString& arg : m_args) {
            // Empty words and words starting with '-' are skipped, including a lone "-".
            if (arg.IsEmpty() || arg[0] == '-')
                continue;
            // The request arrives once the loop runs, as the shell's message would.
            std::string request = "[open(\"" + std::string(arg.GetString()) + "\")]";
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [request]() mutable {
                    // The application is looked up when the request runs, so the request does
                    // nothing if the object is gone by then.
                    if (CWinApp* app = AfxGetApp())
                        app->OnDDECommand(request.data());
                },
                Qt::QueuedConnection);
        }
    }
    return TRUE;
}

// ---------------------------------------------------------------- recent files

namespace {
const char kRecentSection[] = "Recent File List";
}

void CWinApp::LoadStdProfileSettings(UINT nMaxMRU)
{
    // The page chosen in Print Setup at an earlier run.
    AfxLoadPrinterSettings(AfxGetPrinterSettings());
    // The maximum is capped at the number of ids in the MRU range, 0xE11F - 0xE110 + 1 = 16, so
    // asking for 20 keeps 16.
    m_nMaxMRU = std::min<UINT>(nMaxMRU, ID_FILE_MRU_LAST - ID_FILE_MRU_FIRST + 1);
    m_recentFiles.clear();
    for (UINT i = 1; i <= m_nMaxMRU; ++i) {
        CString key;
        key.Format("File%u", i);
        const CString path = GetProfileString(kRecentSection, key, "");
        // Empty entries are skipped, so gaps close up: with File1 and File3 set, the list holds
        // two paths.
        if (!path.IsEmpty())
            m_recentFiles.push_back(path);
    }
}

void CWinApp::AddToRecentFileList(LPCTSTR lpszPathName)
{
    // A zero maximum, which is the state before LoadStdProfileSettings runs, turns the list off.
    if (!m_nMaxMRU || !lpszPathName || !*lpszPathName)
        return;
    const CString path(lpszPathName);
    // The path is removed before it is inserted at the front, so reopening a file moves it to the
    // top instead of duplicating it.
    std::erase(m_recentFiles, path);
    m_recentFiles.insert(m_recentFiles.begin(), path);
    if (m_recentFiles.size() > m_nMaxMRU)
        m_recentFiles.resize(m_nMaxMRU);
    SaveRecentFiles();
}

void CWinApp::SaveRecentFiles()
{
    for (UINT i = 1; i <= m_nMaxMRU; ++i) {
        CString key;
        key.Format("File%u", i);
        // All m_nMaxMRU keys are written, and unused slots get an empty string, so entries left by
        // a longer earlier list are blanked.
        WriteProfileString(kRecentSection, key, i <= m_recentFiles.size() ? m_recentFiles[i - 1].GetString() : "");
    }
}

void CWinApp::OnUpdateRecentFileMenu(CCmdUI* pCmdUI)
{
    CMenu* menu = pCmdUI->m_pMenu;
    if (!menu) {
        // Asked whether the command may run (the first entry shares the
        // placeholder's id): it may while there is a first entry.
        pCmdUI->Enable(!m_recentFiles.empty());
        return;
    }
    // With no files, the placeholder item stays in the menu, disabled.
    if (m_recentFiles.empty()) {
        pCmdUI->Enable(FALSE);
        return;
    }
    // The one placeholder item becomes one item per file.
    for (UINT id = ID_FILE_MRU_FIRST; id <= ID_FILE_MRU_LAST; ++id)
        menu->DeleteMenu(id, MF_BYCOMMAND);
    // labels[i] is read for each file, so the labels must cover every entry of m_recentFiles.
    const std::vector<CString> labels = RecentFileLabels(m_recentFiles);
    for (size_t i = 0; i < m_recentFiles.size(); ++i) {
        CString text;
        text.Format("&%d %s", (int)i + 1, labels[i].GetString());
        menu->InsertMenu(pCmdUI->m_nIndex + (UINT)i, MF_BYPOSITION | MF_STRING, ID_FILE_MRU_FIRST + (UINT)i, text);
    }
    // The index moves past the inserted items (less the one the caller's step adds), and the
    // maximum is updated for the changed item count. This lets the caller's walk over the menu
    // continue after them.
    pCmdUI->m_nIndex += (UINT)m_recentFiles.size() - 1;
    pCmdUI->m_nIndexMax = menu->GetMenuItemCount();
    pCmdUI->m_bEnableChanged = TRUE;
}

void CWinApp::OnOpenRecentFile(UINT nID)
{
    // The command id gives the list index: 0xE112 gives 2. Ids past the list's end are ignored.
    const size_t index = nID - ID_FILE_MRU_FIRST;
    if (index >= m_recentFiles.size())
        return;
    // The path is copied first, because opening the file may change m_recentFiles through
    // AddToRecentFileList.
    const CString path = m_recentFiles[index];
    // A file that fails to open is dropped from the list and the profile.
    if (!OpenDocumentFile(path)) {
        std::erase(m_recentFiles, path);
        SaveRecentFiles();
    }
}

void CWinApp::OnAppExit()
{
    // With no main window, nothing happens.
    if (m_pMainWnd && m_pMainWnd->GetSafeHwnd())
        m_pMainWnd->SendMessage(WM_CLOSE);
}

// ---------------------------------------------------------------- globals

CWinApp* AfxGetApp() { return g_app; }

LPCTSTR AfxGetAppName() { return g_app ? g_app->m_pszAppName : nullptr; }

int AfxWinMain(int argc, char** argv)
{
    std::unique_ptr<QApplication> qtApp;
    // An existing Qt application is reused and not owned here; a new one is destroyed when the
    // function returns.
    if (!QCoreApplication::instance())
        qtApp = std::make_unique<QApplication>(argc, argv);
    // Windows close by WM_CLOSE and the loop ends by WM_QUIT, not by Qt's rules.
    QApplication::setQuitOnLastWindowClosed(false);
    // Numbers format and parse with '.' whatever the user's locale.
    std::setlocale(LC_NUMERIC, "C");
    CWinApp* app = AfxGetApp();
    if (!app)
        return -1;

    app->SetCommandLine(argc, argv);
    // completeBaseName drops the directory and the last suffix: "/opt/x/tool.exe" gives "tool".
    app->m_exeName = argc > 0 ? QFileInfo(QString::fromLocal8Bit(argv[0])).completeBaseName().toStdString() : "";
    app->m_pszExeName = app->m_exeName.c_str();
    if (!app->m_pszAppName) {
        // Without a constructor name, the application name is the resource title, or else the
        // executable's name.
        const char* title = FindResourceString(kAppTitleString);
        app->m_appName = title ? title : app->m_exeName;
        app->m_pszAppName = app->m_appName.c_str();
    }
    AfxSetAppTitle(app->m_pszAppName);
    QCoreApplication::setApplicationName(QString::fromUtf8(app->m_pszAppName));

    int result;
    // On failure, the main window that InitInstance may have made is destroyed, and ExitInstance
    // supplies the exit code.
    if (!app->StartUp()) {
        if (app->m_pMainWnd && app->m_pMainWnd->GetSafeHwnd())
            app->m_pMainWnd->DestroyWindow();
        result = app->ExitInstance();
    } else {
        result = app->Run();
    }
    // Windows still open when the loop has ended go with the process.
    for (HWND h = ::GetTopWindow(nullptr); h; h = ::GetTopWindow(nullptr))
        if (!::DestroyWindow(h))
            break;
    // The document manager goes last, after every window is gone.
    AfxDestroyDocManager();
    return result;
}
