// Draws the positions of a Plotwise database into a map as the live GPS
// tracking does: each position, WGS 84 degrees, transformed into the map's
// system and a node placed exactly there, in a view fitted to all of them,
// and one polyline track through them.
#pragma once

#include "convert/PlotwisePdb.h"

#include <vector>

class CDoubleRect;
class CMapLayer;
class CMapModel;
class CMUIMap;

// The union of the boundaries of every object but nodes and texts of every
// layer; the map's extent when there is none.
CDoubleRect ComputeObjectsExtent(CMapModel* map);

// Adds the "Latitude" and "Longitude" fields to `layer` (the map's active
// layer), fits the view to the records, and places one node per record and
// the track. Records the map's system cannot take are left out and named in a
// message. Returns the number of nodes made.
int DrawPlotwiseRecords(CMUIMap& map, CMapLayer* layer, const std::vector<CPdbRecord>& records);
