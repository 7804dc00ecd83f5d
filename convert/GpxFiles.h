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
inline constexpr const char* kGpxSymbolField = "Symbol";
// What the object was in the file: one of the kinds below.
inline constexpr const char* kGpxKindField = "Kind";
// A route's point texts, one entry a vertex (GpxPointTexts.h).
inline constexpr const char* kGpxPointsField = "Points";

inline constexpr const char* kGpxKindWaypoint = "waypoint";
inline constexpr const char* kGpxKindRoute = "route";
inline constexpr const char* kGpxKindTrack = "track";
inline constexpr const char* kGpxKindRoutePoint = "route point";
inline constexpr const char* kGpxKindTrackPoint = "track point";

// The width of the text fields: every text the reader keeps (kGpxMaxText
// bytes) fits whole. The point texts of a route may be as long as SQLite
// holds a text.
inline constexpr int kGpxTextWidth = 1 << 20;
inline constexpr int kGpxPointsWidth = 1000000000;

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

enum class GpxImportResult { kWritten, kRefused, kFailed, kCancelled };

struct GpxImportCounts {
    int waypoints = 0;
    int routes = 0;
    int tracks = 0;
    int segments = 0;      // track segments with points, one part of their track each
    int trackPoints = 0;   // points of the track segments
    int objects = 0;       // objects stored
    int refused = 0;       // objects with a position the map cannot hold: left out
    int leftOut = 0;       // points whose latitude or longitude is missing, no number or beyond its range
};

// Writes the GPX file at `gpxPath` as the new layer file `layerPath`, made
// whole under a temporary name and only then put in place: waypoints become
// nodes, each route a polyline, each track a polyline or, with several
// segments, a polypolyline of one part a segment (a line of one point a
// node), their positions transformed from WGS 84 into the system of `map`
// (null: the map of `window`, or a new map's defaults). Every object keeps
// its texts, its kind and a route its points' texts. With
// `pointsAsNodes` each route and track point is stored as a node too, with
// its texts. A point whose
// latitude or longitude is missing, no number or beyond its range is left
// out of its object, and an object the map cannot hold is left out; the
// closing message names each by kind, number and line. A file that is no
// GPX, that cannot be read whole or that holds more than kGpxMaxPoints is
// refused (kFailed) with a message and no file written; a layer file the map
// has open or another program holds, likewise (kRefused). Cancelled in its
// progress window, it stops there, says so and writes no file (kCancelled).
GpxImportResult ImportGpxFileToLayerFile(CMapWindowLink* window, const CString& gpxPath, const CString& layerPath,
                                         bool pointsAsNodes, CMapModel* map = nullptr,
                                         GpxImportCounts* counts = nullptr);

enum class GpxExportResult { kWritten, kNothingWritten, kFailed, kCancelled };

struct GpxExportCounts {
    int waypoints = 0;
    int routes = 0;
    int tracks = 0;
    std::map<int, int> noGpxForm;   // object type -> count: kinds a GPX file cannot hold
    int unplaceable = 0;            // objects with a position no latitude and longitude give
    int timesWithoutDate = 0;       // node times that are a clock without a date
    int elevationsNoNumber = 0;     // elevations that are no number
    int routePointTextsUnread = 0;  // routes whose point texts are not one entry a vertex
    int charactersLeftOut = 0;      // control characters no XML text holds
    bool systemKnown = true;
};

// Exports the layer file at `layerPath` to the GPX file `gpxPath` in WGS 84:
// nodes as waypoints, polylines of the kind "route" as routes with their
// points' texts, other polylines and polypolylines as tracks (one segment a
// part). A vertex where a node of the layer lies takes that node's time and
// elevation, as a layer recorded from a receiver holds them, and all its
// texts when the node is a route's or track's point of an import, which is
// then no waypoint. A file `map` has open is exported from its layer there.
// Every outcome is told to the user, kWritten with what was not written and
// why; a cancelled export writes no file (kCancelled). `counts` (may be
// null) receives the counts.
GpxExportResult ExportLayerFileToGpxFile(CMapModel* map, const CString& layerPath, const CString& gpxPath,
                                         GpxExportCounts* counts = nullptr);

// The track segments an export writes of a polyline (one) or a polypolyline
// (one a part, in order), in the layer's system; none for other objects.
std::vector<std::vector<CFloatPoint>> GpxTrackSegments(CMapObject* object);
