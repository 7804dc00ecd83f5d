// The shapelib handles of one conversion, closed when they go out of scope,
// and the lookups that shapelib leaves to its caller.
#pragma once

#include "platform/base/CString.h"

#include <shapefil.h>

#include <memory>

struct ShpCloser {
    void operator()(SHPInfo* h) const { SHPClose(h); }
};
struct DbfCloser {
    void operator()(DBFInfo* h) const { DBFClose(h); }
};
struct ShpObjectFree {
    void operator()(SHPObject* o) const { SHPDestroyObject(o); }
};
using ShpFile = std::unique_ptr<SHPInfo, ShpCloser>;
using DbfFile = std::unique_ptr<DBFInfo, DbfCloser>;
using ShpShape = std::unique_ptr<SHPObject, ShpObjectFree>;

// The path without its last four characters (".shp", ".shx"): the base name
// that the files of a shapefile share.
CString ShapeBaseName(const CString& path);

// The file beside the shapefile `path` with the extension `extension`
// (".dbf", ".prj", ".shx"): base name plus the extension, or the file of
// that name in another case of its extension; empty when there is none.
CString FindSideFile(const CString& path, const char* extension);

// The .dbf at `dbfPath` (as FindSideFile gives it) opened read-only; null
// when it does not open. shapelib itself finds only ".dbf" and ".DBF".
DbfFile OpenDbfFile(const CString& dbfPath);

// The files of one conversion, read and written through buffered hooks
// (ShapeFileHooks.h): shapelib's SHPOpen ("rb"), SHPCreate and DBFCreate.
ShpFile OpenShpFile(const CString& path);
ShpFile CreateShpFile(const CString& path, int shapeType);
DbfFile CreateDbfFile(const CString& path);
