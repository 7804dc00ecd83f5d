#include "convert/ShapeFiles.h"

#include "convert/ShapeFileHooks.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <strings.h>
#include <system_error>

CString ShapeBaseName(const CString& path)
{
    return path.GetLength() >= 4 ? path.Left(path.GetLength() - 4) : path;
}

CString FindSideFile(const CString& path, const char* extension)
{
    namespace fs = std::filesystem;
    const CString exact = ShapeBaseName(path) + extension;
    std::error_code missing;
    if (fs::is_regular_file(exact.GetString(), missing))
        return exact;
    std::error_code error;
    // Files made elsewhere often carry ".DBF" (or a mixed case) beside ".shp".
    const fs::path wanted(exact.GetString());
    const fs::path folder = wanted.has_parent_path() ? wanted.parent_path() : fs::path(".");
    const std::string name = wanted.filename().string();
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string candidate = it->path().filename().string();
        if (candidate.size() == name.size() && strcasecmp(candidate.c_str(), name.c_str()) == 0
            && it->is_regular_file(error))
            return CString(it->path().string().c_str());
    }
    return CString();
}

namespace {
// The file the hook below opens in place of the name shapelib asks for: set
// only for the one DBFOpenLL call of this thread.
thread_local const char* t_dbfPath = nullptr;

SAFile OpenNamedDbf(const char* name, const char* access)
{
    const size_t length = std::strlen(name);
    const bool isDbf = length >= 4 && strcasecmp(name + length - 4, ".dbf") == 0;
    return OpenBufferedShapeFile(isDbf && t_dbfPath ? t_dbfPath : name, access);
}
}

DbfFile OpenDbfFile(const CString& dbfPath)
{
    if (dbfPath.IsEmpty())
        return nullptr;
    SAHooks hooks = BufferedShapeHooks();
    if (dbfPath.Right(4) == ".dbf" || dbfPath.Right(4) == ".DBF")
        return DbfFile(DBFOpenLL(dbfPath.GetString(), "rb", &hooks));
    hooks.FOpen = OpenNamedDbf;
    t_dbfPath = dbfPath.GetString();
    DbfFile dbf(DBFOpenLL(dbfPath.GetString(), "rb", &hooks));
    t_dbfPath = nullptr;
    return dbf;
}

ShpFile OpenShpFile(const CString& path)
{
    SAHooks hooks = BufferedShapeHooks();
    return ShpFile(SHPOpenLL(path.GetString(), "rb", &hooks));
}

ShpFile CreateShpFile(const CString& path, int shapeType)
{
    SAHooks hooks = BufferedShapeHooks();
    return ShpFile(SHPCreateLL(path.GetString(), shapeType, &hooks));
}

DbfFile CreateDbfFile(const CString& path)
{
    SAHooks hooks = BufferedShapeHooks();
    // The layer's texts are UTF-8: the table says so in its .cpg, or other
    // programs read them in a code page of their own.
    return DbfFile(DBFCreateLL(path.GetString(), "UTF-8", &hooks));
}
