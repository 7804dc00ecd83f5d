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
// The kinds of runs of vertices and images have no size of their own layout:
// a row of them without a label record cannot vote.
//
// The vote is by rows. A row that holds such records votes for the stated
// layout when each fits it, for the other when each fits the other, and
// otherwise (records of both, or of neither) for the version as it stands.
// The other layout is taken only on a clear majority of the rows that vote
// and never on a handful: one damaged row must not turn a whole file into
// garbage. Either way a row that holds a record of the layout the file is not
// read in is damaged, and left out.
#pragma once

#include "platform/base/Afx.h"

#include "core/VertexRecord.h"

class CSQLiteDatabase;

struct StoredLayoutEvidence {
    // The fewest rows of the other layout that say the version lies, and the
    // share of the voting rows they must be more than: two thirds.
    static constexpr long long kLeastRows = 3;

    // Rows whose records of a fixed size all fit the stated layout, all fit
    // the other, or neither (both, or none of either).
    long long agreeing = 0;
    long long disagreeing = 0;
    long long standing = 0;
    // Rows that hold any record of the other layout (the disagreeing ones and
    // those of both).
    long long withOther = 0;
    // The first record of the other layout, in words for the user.
    CString firstDisagreeing;

    bool Disagrees() const { return withOther > 0; }
    long long Voters() const { return agreeing + disagreeing + standing; }
    // The layout the file is read in: the other only on a clear majority of
    // enough rows, else the stated one.
    VertexLayout RecordsLayout(VertexLayout stated) const
    {
        if (disagreeing < kLeastRows || 3 * disagreeing <= 2 * Voters())
            return stated;
        return stated == VertexLayout::Float ? VertexLayout::Double : VertexLayout::Float;
    }
};

// The fixed-size records of `table` (the objects' table of a layer file, or
// the old one table of an older file) weighed against the layout `stated`.
// A table that does not exist or cannot be read gives no evidence.
StoredLayoutEvidence WeighStoredLayout(CSQLiteDatabase& db, const CString& table, VertexLayout stated);

// One row's records weighed into `evidence`. The sizes are of the geometry,
// label and property records, -1 where the value is no BLOB.
void WeighStoredRow(StoredLayoutEvidence& evidence, VertexLayout stated, long long id, int type, long long geometry,
                    long long label, long long property);

// Null when none of a row's records has the size only the layout other than
// `layout` writes, else which record has, in words for the user (static text;
// the size is the record's kind's).
const char* FindOtherLayoutRecord(int type, long long geometry, long long label, long long property,
                                  VertexLayout layout);
