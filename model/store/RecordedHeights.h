// The heights a GPS receiver gave a new object of a layer whose table keeps
// one with every vertex: kept in the layer's working file beside the object
// (a table another program made has no column the recording may add), and
// taken by the save as the new shape's heights.
//
// A height is the one the receiver gave for the ground mark under the
// antenna, metres above mean sea level (the GGA's altitude less the user's
// antenna height, never the ellipsoidal height), one per vertex in the
// vertices' order, as the digits recorded: the save writes the double those
// digits read as, the value a layer's number field holds of them. An object
// none was kept for has none: nothing here is ever worked out.
#pragma once

#include "platform/base/Afx.h"

#include <unordered_map>
#include <vector>

class CSQLiteDatabase;

// Keeps `heights` (decimal numbers as recorded) for object `id` of `file`,
// in place of any kept before. Throws CSQLiteException when it cannot be written.
void KeepRecordedHeights(CSQLiteDatabase& file, long long id, const std::vector<CString>& heights);

// The heights kept for those of `ids` that have them, each object's in its
// vertices' order; one whose record does not read as numbers has none.
std::unordered_map<long long, std::vector<double>> ReadRecordedHeights(CSQLiteDatabase& file,
                                                                       const std::vector<long long>& ids);
