/*
 * Names the ".part" file beside a target, removes files while ignoring errors, and renames a
 * finished ".part" file over its target, telling the user and cleaning up when that fails.
 */
#include "convert/PartFile.h"

#include "platform/base/MessageBox.h"

#include <filesystem>
#include <system_error>

CString PartFileOf(const CString& path)
{
    return path + ".part";
}

void RemoveFileIfAny(const CString& path)
{
    std::error_code error;
    // The error_code overload does not throw, and a missing file is not an error for it.
    std::filesystem::remove(path.GetString(), error);
}

bool PutPartFileInPlace(const CString& path, const char* what)
{
    const CString partPath = PartFileOf(path);
    std::error_code error;
    // std::filesystem::rename replaces a file that already exists at the target.
    std::filesystem::rename(partPath.GetString(), path.GetString(), error);
    if (!error)
        return true;
    RemoveFileIfAny(partPath);
    AfxMessageBox("The " + CString(what) + " " + path + " could not be written: " + CString(error.message().c_str()),
                  MB_OK | MB_ICONEXCLAMATION);
    return false;
}
