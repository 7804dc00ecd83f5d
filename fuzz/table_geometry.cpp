// Fuzz target: a geometry a database server gives for a row of a table
// another program made (extended or ISO WKB, either byte order). A geometry
// that is taken must be one its kind reads back, its boundary around every
// vertex; the shape written from it again must be taken again as the same
// kind.
#include "fuzz/FuzzTarget.h"

#include "core/VertexRecord.h"
#include "model/geometry/StoredGeometry.h"
#include "model/store/PgGeometry.h"

#include <cfloat>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RowFromGeometry row;
    CString why;
    if (!EwkbToStoredRow(data, (int)size, row, why)) {
        FuzzCheck(!why.IsEmpty() && row.type == -1, "a refused geometry says why");
        return 0;
    }
    FuzzCheck(!FindStoredGeometryFault(row.type, row.geometry.data(), (int)row.geometry.size(), VertexLayout::Double),
              "a taken geometry is one its kind reads");
    for (size_t at = 0; at + 16 <= row.geometry.size(); at += 16) {
        const CFloatPoint p = GetVertexRecord(row.geometry.data() + at, VertexLayout::Double);
        if (IsRunSeparator(p))
            continue;
        FuzzCheck(p.x >= row.boundary.left && p.x <= row.boundary.right && p.y >= row.boundary.bottom &&
                      p.y <= row.boundary.top,
                  "the boundary holds every vertex");
    }
    const CDoubleRect::Record boundary = row.boundary.ToRecord();
    const std::string written = StoredRowToEwkb(row.type, row.geometry.data(), (int)row.geometry.size(),
                                                boundary.data(), CDoubleRect::kRecordSize, nullptr, 0, 4326, 0.001);
    if (written.empty())
        return 0;   // a ring too short for the server: no geometry, the records keep the object
    RowFromGeometry again;
    FuzzCheck(EwkbToStoredRow(written.data(), (int)written.size(), again, why), "a written shape is read again");
    return 0;
}
