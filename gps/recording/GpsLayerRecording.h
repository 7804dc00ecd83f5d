// What recording a fix into a layer does, whoever records it (the GPS Data
// window from a receiver or the logger, the GPS log import from a file, a
// recording given back from its journal).
#pragma once

#include "platform/base/CString.h"

struct CGpsRecordedFix;
class CMapLayer;
class CMapObject;
class CMapPolyline;
class CMapWindowLink;

// One attribute a recorded node gets, and its value for a fix.
struct GpsRecordedField {
    const char* name;
    int type;    // FIELD_TYPE_*
    int width;
    CString (*value)(const CGpsRecordedFix& fix);
};

// The fields of a recorded node, in the order a layer gets them: "Latitude",
// "Longitude", "SatelliteView", "Time" (text, 128), "Date" (a DATE
// "YYYY-MM-DD", the fix's UTC day), "Altitude" and "GeoidSeparation" (metres
// above mean sea level and of the geoid above the ellipsoid, as numbers, NULL
// where the receiver gave none), "Fix" (the fix's number in the layer's
// recordings, which a recording's journal shares); then what the receiver
// said of the fix's quality (CGpsRecordedFix), each NULL where it said
// nothing: "FixQuality" (the GGA's code, 1 to 8) and "FixType" (its words),
// "SatellitesUsed", "HDOP", "PDOP", "VDOP", "LatitudeError",
// "LongitudeError", "AltitudeError" (metres, GST), "DgpsAge" (seconds) and
// "DgpsStation"; "AntennaHeight" (metres, the user's) and "GroundAltitude"
// (the altitude less it); and of an averaged node "AveragedFixes" and
// "StdDevEast", "StdDevNorth", "StdDevUp" (metres). Every recording writes
// these and only these.
const GpsRecordedField* GpsRecordedFields(int& count);

// Whether a recording adds the quality's fields to a layer: kAll for a layer
// never recorded into or one that has some of them; kAsk for a layer recorded
// into before they existed, whose user was never asked; kDeclined once the
// user said no (remembered in the layer's file, table "_GpsRecording").
enum class GpsLayerFieldOffer { kAll, kAsk, kDeclined };
GpsLayerFieldOffer GetGpsLayerFieldOffer(CMapLayer& layer);
// The user said no: the layer keeps its fields and is not asked again. What
// to tell the user when that could not be written, else empty.
CString DeclineGpsQualityFields(CMapLayer& layer);
// Adds the quality's fields to a layer that lacks them: the user said yes.
CString AddGpsQualityFields(CMapLayer* layer);

// Adds the recorded fields that the layer lacks and rebuilds its attribute
// table keeping the values it holds (a layer recorded into before these
// fields existed gains them, its old nodes with none): the quality's fields
// only unless the layer is kAsk or kDeclined. What to tell the user when the
// rebuild failed (CannotWriteMessage), else empty.
CString PrepareGpsLayerFields(CMapLayer* layer);

// The node just placed for a fix: its symbol ".", its attributes by field name
// (the fix's own digits, CGpsRecordedFix), stored in the layer that holds it,
// redrawn, announced and deselected. What to tell the user when storing
// failed, else empty.
CString StoreGpsNode(CMapWindowLink& map, CMapObject* node, const CGpsRecordedFix& fix);

// Places the node of `fix` at (x, y), map units, in `layer` (the active layer
// for null) and stores it (StoreGpsNode); null when no node could be placed.
// `error` what to tell the user when it could not be stored, else empty.
CMapObject* PlaceGpsNode(CMapWindowLink& map, CMapLayer* layer, double x, double y, const CGpsRecordedFix& fix,
                         CString& error);

// The largest "Fix" of the layer's objects (nodes and tracks); 0 for none.
long long LastRecordedFix(CMapLayer& layer);

// Stores a recording's track in `layer`: added the first time (its "Fix"
// the number of its first fix, its other values empty), its rows and index
// entry rewritten when it was stored before and has grown since; never into
// a layer whose store takes no lines (a table of points alone). What to tell
// the user when storing failed, else empty.
CString StoreGpsTrack(CMapWindowLink& map, CMapLayer& layer, CMapPolyline& track, long long firstFix);
