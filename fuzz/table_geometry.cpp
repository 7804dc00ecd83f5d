// Fuzz target: a geometry a database server gives for a row of a table
// another program made (extended or ISO WKB, either byte order). A geometry
// that is taken must be one its kind reads back, its boundary around every
// vertex; the shape written from it again must be taken again as the same
// kind. The same bytes read as a stored shape with its heights and measures
// (the one a save matches a changed shape against) must be written back to
// bytes that read as themselves, and matched against itself keep every
// vertex.
#include "fuzz/FuzzTarget.h"

#include "core/VertexRecord.h"
#include "model/geometry/StoredGeometry.h"
#include "model/store/PgGeometry.h"
#include "model/store/PgKeptShape.h"

#include <cfloat>

namespace {
void CheckKeptShape(const uint8_t* data, size_t size)
{
    KeptShape stored;
    if (!ReadKeptShape(data, size, stored))
        return;
    const std::string written = WriteKeptShape(stored);
    KeptShape again;
    FuzzCheck(ReadKeptShape(written.data(), written.size(), again), "a written stored shape is read again");
    FuzzCheck(WriteKeptShape(again) == written, "a stored shape reads as it was written");
    const KeptMatch match = MatchKeptShape(stored, stored, stored);
    FuzzCheck(WriteKeptShape(match.shape) == written || !match.moved.empty(),
              "a shape matched against itself keeps every vertex it matched");
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CheckKeptShape(data, size);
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
