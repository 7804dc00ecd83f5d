// The checks a stored row passes before any kind reads it: its mapeGeoData
// against the layout of its kind, and its mapeBoundary. A row that fails is
// refused as a whole (its layer leaves it out and says so); the readers of the
// kinds run the same check, so that a row that reaches them some other way is
// never read past its end or into a state its kind cannot hold.
//
// Layouts, made of position records (core/VertexRecord.h: 8 bytes of two
// floats in a file up to version 211, 16 bytes of two doubles from 212 on,
// written P below) unless stated:
//   arc, chord, pie (3, 14, 15)  exactly 2 P + 40 bytes (56 or 72): start, end,
//                                the ellipse's rectangle record (doubles within
//                                the float range)
//   line (4)                     exactly 2 P (16 or 32 bytes): start, end
//   node (5)                     exactly 1 P (8 or 16 bytes): the position
//   polygon, polyline (6, 7)     vertices
//   spline (16)                  2 to kMaxSplineControlPoints control points
//   multi-part (8, 9, 10, 11)    at least one record; runs of vertices joined by
//                                separator records (StoredRuns.h), none first,
//                                none last, never two in a row; 9 knows only
//                                the part separator, 10 only the hole separator;
//                                8, 9 and 11 at most kMaxStoredPartObjects runs
// Runs of vertices are a whole number of P. Every coordinate is finite and
// within the float range (as a float file's always were). The other kinds
// store no geometry checked here.
#pragma once

#include "platform/base/Afx.h"

#include "core/FloatPoint.h"
#include "core/VertexRecord.h"

#include <cfloat>

// A device extent that reaches this many pixels is cut to a window before a
// vertex list is drawn.
constexpr int kDeviceExtentLimit = 0x7fff;

// The separator records of the multi-part layout (StoredRuns.h): in either
// layout the float values FLT_MIN (hole) and FLT_MAX (part) in both coordinates.
enum class RunSeparator { None, Hole, Part };

inline bool IsHoleSeparator(const CFloatPoint& p)
{
    return p.x == FLT_MIN && p.y == FLT_MIN;
}

inline bool IsPartSeparator(const CFloatPoint& p)
{
    return p.x == FLT_MAX && p.y == FLT_MAX;
}

inline bool IsRunSeparator(const CFloatPoint& p)
{
    return IsHoleSeparator(p) || IsPartSeparator(p);
}

// Control points a spline may have: beyond this a row is taken as damaged
// (a curve is evaluated whole for every use).
constexpr int kMaxSplineControlPoints = 1 << 20;
// The runs a row of a multi-part kind (8, 9, 11) may hold. Such a row is
// read, drawn, hit, measured (areas, lengths, containment), exported to a
// shapefile or GPX file and saved flat, in a few times its bytes; but a
// boolean operation on it, drawing it at a zoom that reaches beyond the
// device range, or the first edit of one part makes every part an object of
// its own, about 3 KB each. The limit keeps that within a few gigabytes
// while a row of 2^20 parts (each of one vertex, 32 MiB) still opens.
constexpr int kMaxStoredPartObjects = 1 << 21;

// Null when `data` (`size` bytes, null for NULL) is a sound mapeGeoData of an
// object of `type` in `layout`, else why it is not, in words for the user.
const char* FindStoredGeometryFault(int type, const void* data, int size, VertexLayout layout);

// Bytes of the arc record and of the line record in `layout`.
constexpr int ArcRecordSize(VertexLayout layout)
{
    return 2 * VertexRecordSize(layout) + 40;
}
constexpr int LineRecordSize(VertexLayout layout)
{
    return 2 * VertexRecordSize(layout);
}

// Whether each of the `count` coordinates at `data` (position records in
// `layout`, read one coordinate after another) and each coordinate of the
// `count` points is a finite number within the float range, as every stored
// geometry must be. Both read their whole input without a branch a value, so
// that checking a long run costs little beside reading it.
bool StoredCoordinatesInRange(const BYTE* data, int count, VertexLayout layout);
bool PointsInRange(const CFloatPoint* points, int count);

// Null when the boundary record is present and every edge is finite in the
// float range the spatial index holds, else why not.
const char* FindStoredBoundaryFault(const void* data, int size);

// Whether every edge of the rectangle is finite as a 32-bit float.
bool IsIndexableRect(double left, double top, double right, double bottom);
