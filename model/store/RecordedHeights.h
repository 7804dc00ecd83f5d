// The heights a GPS receiver gave the vertices of a new object (a node
// placed for a fix, a track through such nodes) of a layer whose table keeps
// one with every vertex: kept in the layer's working file beside the object
// (a table another program made has no column the recording may add), and
// taken by the save for the vertices that still lie where they were recorded.
//
// A height is the one the receiver gave for the ground mark under the
// antenna, metres above mean sea level (the GGA's altitude less the user's
// antenna height, never the ellipsoidal height), as the digits recorded: the
// save writes the double those digits read as, the value a layer's number
// field holds of them. A vertex none was kept for, or moved since, has none:
// nothing here is ever worked out.
#pragma once

#include "platform/base/Afx.h"

#include "model/store/PgKeptShape.h"

#include <unordered_map>
#include <vector>

class CSQLiteDatabase;

// A vertex as recorded: its position in map units, as the object holds it,
// and its height as a decimal number.
struct RecordedHeight {
    double x = 0.0, y = 0.0;
    CString height;
};

// Keeps `vertices` for object `id` of `file`, in place of any kept before.
// Throws CSQLiteException when they cannot be written.
void KeepRecordedHeights(CSQLiteDatabase& file, long long id, const std::vector<RecordedHeight>& vertices);
// Object `id` of `file` has no heights the receiver gave (any kept go).
// Throws CSQLiteException when they cannot be removed.
void DropRecordedHeights(CSQLiteDatabase& file, long long id);

// The vertices kept for those of `ids` that have them (x, y and the height
// as z); an object whose record does not read as numbers has none.
std::unordered_map<long long, std::vector<KeptVertex>> ReadRecordedHeights(CSQLiteDatabase& file,
                                                                           const std::vector<long long>& ids);
