// A layer row's shape as PostGIS keeps it, and back.
//
// Writing (the geometry column of a row this program stores): the shape the
// user sees, as extended WKB with the map's SRID, made from the row's records
// in the double layout (core/VertexRecord.h):
//   node (5), text (12)               POINT (a text at its anchor)
//   line (4), polyline (7)            LINESTRING
//   polygon (6)                       POLYGON of one ring
//   polygon with holes (10)           POLYGON, outer ring then holes
//   multi-part polygon (8, 11)        MULTIPOLYGON (a hole run joins the part before it)
//   multi-part polyline (9)           MULTILINESTRING
//   rectangle, rounded rectangle,     POLYGON of the boundary (the rounding is
//   image (0, 1, 13)                  ten pixels at any zoom: nothing in map units)
//   ellipse (2), chord (14), pie (15) POLYGON of the drawn outline
//   arc (3), spline (16)              LINESTRING of the drawn outline
// Curves are densified until no chord departs from the curve by more than
// the given tolerance (1 mm in map units). Rings are closed. A shape PostGIS
// cannot hold (a ring of fewer than three points, no vertex at all) has no
// geometry: the column is NULL and the row's records still hold the object.
//
// Reading (a table another program made, which holds geometry alone): a
// POINT becomes a node, a LINESTRING a polyline, a POLYGON a polygon (with
// holes when it has inner rings), a MULTILINESTRING or MULTIPOLYGON a
// multi-part object (one part: the single kind), in the double layout. Z and
// M values are read past. Other kinds, and points of several positions, are
// refused with the reason.
#pragma once

#include "platform/base/Afx.h"

#include "core/DoubleRect.h"

#include <string>
#include <vector>

// The extended WKB of the row's shape with `srid`, or empty for none.
// `geometry`, `boundary` and `property` are the row's mapeGeoData,
// mapeBoundary and mapeProperty (null with size 0 where NULL).
std::string StoredRowToEwkb(int type, const void* geometry, int geometrySize, const void* boundary, int boundarySize,
                            const void* property, int propertySize, int srid, double tolerance);

struct RowFromGeometry {
    int type = -1;
    std::vector<BYTE> geometry;   // mapeGeoData in the double layout
    CDoubleRect boundary;
};

// Fills `row` from (extended or ISO) WKB of either byte order; false, with
// `why` saying what the geometry is, for one that no kind of a layer holds,
// and for bytes that are not sound WKB.
bool EwkbToStoredRow(const void* wkb, int size, RowFromGeometry& row, CString& why);

// The kind of the outermost shape of (extended or ISO) WKB, as its type code
// names it without dimensions (1 point, 2 line, 3 polygon, 4 to 6 their
// multi kinds, 7 a collection ...); 0 for bytes that are not WKB.
unsigned WkbKind(const void* wkb, size_t size);

// Map units of one millimetre: for metres and feet of a projected map, and
// for degrees of a geographic one (at the equator, the largest).
double MillimetreInMapUnits(bool geographic, double metresPerUnit);
