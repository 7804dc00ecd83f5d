/*
 * Builds the cannot-write text, choosing the longer form only when the file's folder is not a
 * directory.
 */
#include "core/WriteFailure.h"

#include <filesystem>
#include <system_error>

CString CannotWriteMessage(const CString& file)
{
    const std::filesystem::path path(file.GetString());
    // A bare file name lies in the current folder, which is checked as ".".
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    std::error_code error;
    if (std::filesystem::is_directory(folder, error))
        return "Cannot write " + file;
    std::string name = path.filename().string();
    const std::string staged = ".part";
    // The suffix goes only from a longer name: a file named just ".part" keeps it.
    if (name.size() > staged.size() && name.compare(name.size() - staged.size(), staged.size(), staged) == 0)
        name.resize(name.size() - staged.size());
    return CString("The folder ") + folder.string().c_str() + " does not exist: " + name.c_str() +
           " cannot be written there.";
}
