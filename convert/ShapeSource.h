// A shapefile opened for an import: its .shp with the .shx, the .dbf beside
// it when there is one, and what keeps them from being read whole. An import
// opens them before it writes anything, so that a file it cannot read leaves
// nothing behind but a message naming what could not be read.
#pragma once

#include "convert/ShapeFiles.h"

class CShapeSource {
public:
    // False, with GetProblem naming the file and what of it could not be
    // read, for a .shp that does not open (missing, empty, its header cut,
    // no .shx), a .dbf that exists but does not open, and a .dbf whose bytes
    // end before the records its header counts. A missing .dbf is no problem.
    bool Open(const CString& shapePath);
    bool IsOpen() const { return m_shp != nullptr; }

    SHPInfo* GetShp() const { return m_shp.get(); }
    // Null without a .dbf.
    DBFInfo* GetDbf() const { return m_dbf.get(); }
    int GetShapeCount() const;
    const CString& GetPath() const { return m_path; }
    const CString& GetProblem() const { return m_problem; }

private:
    bool Refuse(const CString& problem);
    // The .dbf's problem, or empty when its records lie whole in the file.
    CString FindDbfShortfall(const CString& dbfPath) const;

    CString m_path;
    CString m_problem;
    ShpFile m_shp;
    DbfFile m_dbf;
};
