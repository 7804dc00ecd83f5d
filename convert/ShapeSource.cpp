#include "convert/ShapeSource.h"

#include "convert/ShapeFileHooks.h"

#include <filesystem>
#include <system_error>

namespace {
// The size of the file at `path`, or -1 when it has none.
long long FileSize(const CString& path)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(path.GetString(), error);
    return error ? -1 : (long long)size;
}
} // namespace

bool CShapeSource::Refuse(const CString& problem)
{
    m_problem = problem;
    m_shp.reset();
    m_dbf.reset();
    return false;
}

bool CShapeSource::Open(const CString& shapePath)
{
    m_path = shapePath;
    m_problem.Empty();
    m_shp.reset();
    m_dbf.reset();
    const CString name = "The shape file " + shapePath;
    // The user may have chosen the .shx: the shapes are in the .shp beside it.
    const CString shpFile = FindSideFile(shapePath, ".shp");
    const long long size = shpFile.IsEmpty() ? -1 : FileSize(shpFile);
    if (size < 0)
        return Refuse(name + " does not exist or cannot be read.");
    if (size == 0)
        return Refuse(name + " is empty.");
    // shapelib names the index only as a hint for another program's option.
    if (FindSideFile(shapePath, ".shx").IsEmpty())
        return Refuse(name + " has no index file (" + ShapeBaseName(shapePath) + ".shx): its shapes cannot be found.");
    TakeShapeLibError();
    m_shp = OpenShpFile(shapePath);
    if (!m_shp) {
        const CString why = TakeShapeLibError();
        return Refuse(name + " could not be read" + (why.IsEmpty() ? CString(".") : ": " + why));
    }
    const CString dbfPath = FindSideFile(shapePath, ".dbf");
    if (dbfPath.IsEmpty())
        return true;
    m_dbf = OpenDbfFile(dbfPath);
    if (!m_dbf) {
        const CString why = TakeShapeLibError();
        return Refuse("The attribute table " + dbfPath + " could not be read" +
                      (why.IsEmpty() ? CString(".") : ": " + why));
    }
    const CString shortfall = FindDbfShortfall(dbfPath);
    return shortfall.IsEmpty() ? true : Refuse(shortfall);
}

CString CShapeSource::FindDbfShortfall(const CString& dbfPath) const
{
    // shapelib reads a missing record as empty values and only complains on
    // the side; the file's length tells up front which records it lacks.
    const DBFInfo& dbf = *m_dbf;
    const long long size = FileSize(dbfPath);
    const long long records = dbf.nRecords;
    if (records <= 0 || dbf.nRecordLength <= 0 || size < 0)
        return CString();
    const long long whole = size < dbf.nHeaderLength ? 0 : (size - dbf.nHeaderLength) / dbf.nRecordLength;
    if (whole >= records)
        return CString();
    CString text;
    text.Format("The attribute table %s ends before its record %lld: the values of records %lld to %lld "
                "(of %lld) could not be read.",
                dbfPath.GetString(), whole, whole, records - 1, records);
    return text;
}

int CShapeSource::GetShapeCount() const
{
    if (!m_shp)
        return 0;
    int entities = 0;
    SHPGetInfo(m_shp.get(), &entities, nullptr, nullptr, nullptr);
    return entities;
}
