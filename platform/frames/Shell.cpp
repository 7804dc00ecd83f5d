// The shell's services (Shell.h): the program's path from the process, and the
// open of a document checked here and handed to the installed handler or the
// desktop's opener. A missing file never reaches the desktop, so the caller
// can tell the user which document is missing; an opener that fails later is
// told through the failure hook.
#include "platform/frames/Shell.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <strings.h>
#include <system_error>

namespace {
std::mutex g_handlerMutex;
ShellExecuteHandler g_handler;

ShellOpenFailedHandler g_failedHandler;
int g_openersRunning = 0;

void TellOpenFailed(const CString& file)
{
    ShellOpenFailedHandler handler;
    {
        std::lock_guard<std::mutex> lock(g_handlerMutex);
        handler = g_failedHandler;
    }
    if (handler)
        handler(file);
}

// The desktop's opener for documents, run as a child whose end is watched: it
// exits with a failure when no program on the machine shows the document, which
// must reach the user rather than only the opener's own output. An opener that
// keeps running (it may wait for the viewer it started) is left alone, and at
// the program's end it is stopped so that no child outlives its watcher; the
// viewer it started goes on.
BOOL StartOpener(const QString& opener, const CString& file)
{
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProgram(opener);
    process->setArguments({QString::fromUtf8(QUrl::fromLocalFile(QString::fromUtf8(file.GetString())).toEncoded())});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    ++g_openersRunning;
    auto ended = std::make_shared<bool>(false);
    const auto end = [process, file, ended](bool failed) {
        if (*ended)
            return;
        *ended = true;
        --g_openersRunning;
        process->deleteLater();
        if (failed)
            TellOpenFailed(file);
    };
    QObject::connect(process, &QProcess::finished, process, [process, end](int code, QProcess::ExitStatus status) {
        // Stopped by the program's end: nothing failed that the user asked about.
        if (process->property("kvStopping").toBool())
            return end(false);
        end(status != QProcess::NormalExit || code != 0);
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [end](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            end(true);
    });
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, process, [process] {
        process->setProperty("kvStopping", true);
        process->kill();
        process->waitForFinished(1000);
    });
    process->start();
    return TRUE;
}

BOOL OpenOnDesktop(const ShellExecuteRequest& r)
{
    // Without a GUI there is no desktop session to hand the document to.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return FALSE;
    const QString opener = QStandardPaths::findExecutable("xdg-open");
    if (!opener.isEmpty())
        return StartOpener(opener, r.file);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromUtf8(r.file.GetString()))) ? TRUE : FALSE;
}

HINSTANCE Result(INT_PTR code) { return reinterpret_cast<HINSTANCE>(code); }

constexpr INT_PTR kDone = 42; // any value above 32 tells success
}

DWORD GetModuleFileName(HMODULE, LPSTR lpFilename, DWORD nSize)
{
    std::error_code error;
    const std::string path = std::filesystem::read_symlink("/proc/self/exe", error).string();
    if (error || path.empty() || !lpFilename || nSize == 0)
        return 0;
    const size_t count = std::min<size_t>(path.size(), nSize - 1);
    std::memcpy(lpFilename, path.data(), count);
    lpFilename[count] = '\0';
    return (DWORD)count;
}

ShellExecuteHandler AfxSetShellExecuteHandler(ShellExecuteHandler handler)
{
    std::lock_guard<std::mutex> lock(g_handlerMutex);
    std::swap(g_handler, handler);
    return handler;
}

ShellOpenFailedHandler AfxSetShellOpenFailedHandler(ShellOpenFailedHandler handler)
{
    std::lock_guard<std::mutex> lock(g_handlerMutex);
    std::swap(g_failedHandler, handler);
    return handler;
}

int AfxShellOpenersRunning() { return g_openersRunning; }

HINSTANCE ShellExecute(HWND, LPCTSTR lpOperation, LPCTSTR lpFile, LPCTSTR lpParameters, LPCTSTR lpDirectory,
                       INT nShowCmd)
{
    if (lpOperation && *lpOperation && strcasecmp(lpOperation, "open") != 0)
        return Result(SE_ERR_NOASSOC);
    if (!lpFile || !*lpFile)
        return Result(SE_ERR_FNF);
    std::filesystem::path file = lpFile;
    if (file.is_relative() && lpDirectory && *lpDirectory)
        file = std::filesystem::path(lpDirectory) / file;
    std::error_code error;
    file = std::filesystem::absolute(file, error);
    if (error || !std::filesystem::exists(file, error))
        return Result(std::filesystem::exists(file.parent_path(), error) ? SE_ERR_FNF : SE_ERR_PNF);

    ShellExecuteRequest request;
    request.verb = "open";
    request.file = file.string().c_str();
    request.parameters = lpParameters ? lpParameters : "";
    request.show = nShowCmd;
    ShellExecuteHandler handler;
    {
        std::lock_guard<std::mutex> lock(g_handlerMutex);
        handler = g_handler;
    }
    const BOOL taken = handler ? handler(request) : OpenOnDesktop(request);
    return Result(taken ? kDone : SE_ERR_NOASSOC);
}
