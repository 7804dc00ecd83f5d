// The help documents (HelpDocuments.h).
#include "app/HelpDocuments.h"

#include "platform/base/MessageBox.h"
#include "platform/frames/Shell.h"
#include "platform/wnd/Messages.h"

#include <filesystem>

namespace {
// Help/`name` beside the program (a build folder), else where the installation
// puts the program's data, relative to the program's folder, as the projection
// catalogue is found. A document found in neither place is named beside the program.
std::filesystem::path HelpDocumentPath(const char* name)
{
    // Without the program's path the name stays relative: the shell takes it from the current folder.
    char program[4096];
    std::filesystem::path folder;
    if (GetModuleFileName(nullptr, program, sizeof program))
        folder = std::filesystem::path(program).parent_path();
    const std::filesystem::path beside = folder / "Help" / name;
#ifdef KV_DATA_FROM_PROGRAM
    std::error_code error;
    if (!folder.empty() && !std::filesystem::exists(beside, error)) {
        const std::filesystem::path installed = (folder / KV_DATA_FROM_PROGRAM / "Help" / name).lexically_normal();
        if (std::filesystem::exists(installed, error))
            return installed;
    }
#endif
    return beside;
}

void TellNoProgramShows(const CString& path)
{
    CString text;
    text.Format("The help document \"%s\" could not be opened: no program to show it was found.",
                path.GetString());
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}
}

bool OpenHelpDocument(const char* name)
{
    // The desktop's opener may take the document and fail only when it looks
    // for a program to show it; that comes back later, and is told the same way.
    AfxSetShellOpenFailedHandler(TellNoProgramShows);
    const CString path = HelpDocumentPath(name).string().c_str();
    const auto result = reinterpret_cast<INT_PTR>(ShellExecute(nullptr, "open", path, nullptr, nullptr, SW_SHOWMINIMIZED));
    if (result > 32)
        return true;
    if (result == SE_ERR_FNF || result == SE_ERR_PNF) {
        CString text;
        text.Format("The help document \"%s\" was not found.", path.GetString());
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    } else {
        TellNoProgramShows(path);
    }
    return false;
}
