// Whether the version a layer file states agrees with the records it holds.
// The version alone picks the layout positions are read in (core/
// VertexRecord.h), and a file upgraded from floats is rewritten from what
// was read: a version that lies (a damaged byte, a file touched by another
// program) would have a file of doubles read as floats and written back
// destroyed. Records of a fixed size tell the layouts apart, since no size
// of one layout is a size of the other for the same kind:
//   node        the position:            8 or 16 bytes
//   line        start and end:          16 or 32 bytes
//   arc, chord, pie                     56 or 72 bytes
//   text        the property record:   292 or 300 bytes
//   label       the label record:      124 or 132 bytes (any kind)
// The kinds of runs of vertices and images have no size of their own layout.
#pragma once

#include "platform/base/Afx.h"

#include "core/VertexRecord.h"

class CSQLiteDatabase;

struct StoredLayoutEvidence {
    // Records of a fixed size that only `stated` writes, and those that only
    // the other layout writes.
    long long agreeing = 0;
    long long disagreeing = 0;
    // The first record of the other layout, in words for the user.
    CString firstDisagreeing;

    bool Disagrees() const { return disagreeing > 0; }
    // The layout the records are in, by the most of them.
    VertexLayout RecordsLayout(VertexLayout stated) const
    {
        if (disagreeing <= agreeing)
            return stated;
        return stated == VertexLayout::Float ? VertexLayout::Double : VertexLayout::Float;
    }
};

// The fixed-size records of `table` (the objects' table of a layer file, or
// the old one table of an older file) weighed against the layout `stated`.
// A table that does not exist or cannot be read gives no evidence.
StoredLayoutEvidence WeighStoredLayout(CSQLiteDatabase& db, const CString& table, VertexLayout stated);

// One row's records weighed into `evidence`.
void WeighStoredRow(StoredLayoutEvidence& evidence, VertexLayout stated, long long id, int type, long long geometry,
                    long long label, long long property);
