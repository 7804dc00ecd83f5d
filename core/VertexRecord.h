// How a layer file lays out the positions it stores, by the file's version.
//
//   versions up to 211   a position is x then y as little-endian 32-bit IEEE
//                        floats: 8 bytes (VertexLayout::Float)
//   version 212 on       x then y as little-endian 64-bit IEEE doubles:
//                        16 bytes (VertexLayout::Double)
//
// Every record that holds a position follows its file's layout: the vertex
// runs of point lists, parts, holes and splines, the node position, the line's
// and the arc's end points, the label and text anchors and the image's control
// points (each kind's header states its record in both layouts). Boundaries and
// the saved index entries are doubles in every version. A file is read in the
// layout of the version it states, once its records of a fixed size agree
// (model/layers/StoredLayoutCheck.h), and is written only in the Double layout:
// a layer upgrades an older file before it writes to it (model/layers/
// LayerFileUpgrade.cpp), so a file never mixes the two.
//
// A float widens to a double exactly, so an old file reads as it always did.
#pragma once

#include "core/FloatPoint.h"
#include "core/MapStyle.h"

enum class VertexLayout : unsigned char { Float, Double };

// Layer file versions: 200 a file whose objects may still sit in one old
// table, 210 such a file once opened, 211 the last with float positions, 212
// the first with double positions and what every creation writes.
constexpr int kLayerVersionOld = 200;
constexpr int kLayerVersionUpgraded = 210;
constexpr int kLayerVersionFloat = 211;
constexpr int kLayerVersionDouble = 212;
constexpr int kLayerVersionCurrent = kLayerVersionDouble;

// The versions a file may state for this program to read it: any other
// value (a later version, 0, a negative number, one beyond 32 bits, NULL or a
// text) says nothing of how its records are laid out, and such a file is
// refused rather than read, and later written, in a guessed layout.
constexpr bool IsKnownLayerVersion(long long version)
{
    return version == kLayerVersionOld || version == kLayerVersionUpgraded || version == kLayerVersionFloat
        || version == kLayerVersionDouble;
}

constexpr VertexLayout VertexLayoutOfVersion(int version)
{
    return version >= kLayerVersionDouble ? VertexLayout::Double : VertexLayout::Float;
}

// Bytes of one coordinate and of one position record.
constexpr int CoordinateSize(VertexLayout layout)
{
    return layout == VertexLayout::Double ? 8 : 4;
}
constexpr int VertexRecordSize(VertexLayout layout)
{
    return 2 * CoordinateSize(layout);
}

inline double GetCoordinate(const BYTE* p, VertexLayout layout)
{
    return layout == VertexLayout::Double ? MapRecord::GetDouble(p) : (double)MapRecord::GetFloat(p);
}

// The Float layout narrows: only a writer of an old file for a test or a
// seed asks for it.
inline void PutCoordinate(BYTE* p, double v, VertexLayout layout)
{
    if (layout == VertexLayout::Double)
        MapRecord::PutDouble(p, v);
    else
        MapRecord::PutFloat(p, (float)v);
}

inline CFloatPoint GetVertexRecord(const BYTE* p, VertexLayout layout)
{
    return CFloatPoint(GetCoordinate(p, layout), GetCoordinate(p + CoordinateSize(layout), layout));
}

inline void PutVertexRecord(BYTE* p, const CFloatPoint& v, VertexLayout layout)
{
    PutCoordinate(p, v.x, layout);
    PutCoordinate(p + CoordinateSize(layout), v.y, layout);
}
