// GPX files (waypoints, routes and tracks in WGS 84) read into new layer
// files (convert/GpxReader.h) and written from layers through GDAL's GPX
// driver.
#pragma once

#include "platform/base/Afx.h"

#include "core/FloatPoint.h"

#include <map>
#include <vector>

class CMapModel;
class CMapObject;
class CMapWindowLink;

// The layer fields an import gives every object, and the ones an export reads.
inline constexpr const char* kGpxNameField = "Name";
inline constexpr const char* kGpxElevationField = "Elevation";
inline constexpr const char* kGpxTimeField = "Time";
inline constexpr const char* kGpxDescField = "Desc";
inline constexpr const char* kGpxCommentField = "Comment";

// The most points (waypoints, route and track points) an import reads: a
// file with more is refused before anything is written.
inline constexpr long long kGpxMaxPoints = 5000000;

// A time as a GPX file and the layer hold it: "YYYY-MM-DDTHH:MM:SS", with
// ".sss" when it has a fraction of a second, and "Z" when it is UTC. A time
// with a zone offset is given in UTC. `tzFlag` is OGR's: 0 or 1 no zone,
// 100 UTC, 100 +/- n quarters of an hour from it.
CString FormatGpxTime(int year, int month, int day, int hour, int minute, float second, int tzFlag);

struct GpxTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    float second = 0;
    int tzFlag = 0;
};
// Reads a time written as above (and any zone offset "+hh:mm"); false for any
// other text, such as a receiver's clock without its date ("12:34:56").
bool ParseGpxTime(const CString& text, GpxTime& time);

enum class GpxImportResult { kWritten, kRefused, kFailed };

struct GpxImportCounts {
    int waypoints = 0;
    int routes = 0;
    int segments = 0;      // track segments, one polyline each
    int trackPoints = 0;   // points of the track segments
    int objects = 0;       // objects stored
    int refused = 0;       // objects with a position the map cannot hold: left out
    int leftOut = 0;       // points whose latitude or longitude is missing, no number or beyond its range
};

// Writes the GPX file at `gpxPath` as the new layer file `layerPath`, made
// whole under a temporary name and only then put in place: waypoints become
// nodes, each route and each track segment a polyline, their positions
// transformed from WGS 84 into the system of `map` (null: the map of
// `window`, or a new map's defaults). With `trackPointsAsNodes` each track
// point is stored as a node too, with its time and elevation. A point whose
// latitude or longitude is missing, no number or beyond its range is left
// out of its object, and an object the map cannot hold is left out; the
// closing message names each by kind, number and line. A file that is no
// GPX, that cannot be read whole or that holds more than kGpxMaxPoints is
// refused (kFailed) with a message and no file written; a layer file the map
// has open or another program holds, likewise (kRefused).
GpxImportResult ImportGpxFileToLayerFile(CMapWindowLink* window, const CString& gpxPath, const CString& layerPath,
                                         bool trackPointsAsNodes, CMapModel* map = nullptr,
                                         GpxImportCounts* counts = nullptr);

enum class GpxExportResult { kWritten, kNothingWritten, kFailed };

struct GpxExportCounts {
    int waypoints = 0;
    int tracks = 0;
    std::map<int, int> noGpxForm;   // object type -> count: kinds a GPX file cannot hold
    int unplaceable = 0;            // objects with a position no latitude and longitude give
    int timesWithoutDate = 0;       // node times that are a clock without a date
    bool systemKnown = true;
};

// Exports the layer file at `layerPath` to the GPX file `gpxPath`: nodes as
// waypoints, polylines as tracks (one segment per part), in WGS 84. A vertex
// of a polyline where a node of the layer lies takes that node's time and
// elevation, as a layer recorded from a receiver holds them. A file `map` has
// open is exported from its layer there. Every outcome is told to the user,
// kWritten with what was not written and why; `counts` (may be null)
// receives the counts.
GpxExportResult ExportLayerFileToGpxFile(CMapModel* map, const CString& layerPath, const CString& gpxPath,
                                         GpxExportCounts* counts = nullptr);

// The track segments an export writes of a polyline (one) or a polypolyline
// (one a part, in order), in the layer's system; none for other objects.
std::vector<std::vector<CFloatPoint>> GpxTrackSegments(CMapObject* object);
