// A GPX file read element by element (expat, in pieces of a mebibyte): its
// waypoints, routes and track segments in file order, each point's latitude
// and longitude taken only when the whole attribute is a number of degrees
// within its range. Only the elements where GPX puts them count (wpt, rte and
// trk in gpx, rtept in rte, trkseg in trk, trkpt in trkseg, their texts
// right inside them), in the namespace of the file's gpx element or none;
// extensions and elements of other namespaces are passed over.
#pragma once

#include "platform/base/Afx.h"

#include <vector>

class CConvertProgress;

// The texts a GPX point, route or track gives its object. A time is in the
// layer's form when it reads as one (see FormatGpxTime), an elevation the
// shortest text of its number when it is one; either stays as written (white
// space around it cut) when it is not, so that nothing is made up. Names,
// descriptions, comments and symbols keep every character. Routes and tracks
// have no elevation, time or symbol of their own.
struct GpxValues {
    CString name, elevation, time, desc, comment, symbol;
};

enum class GpxPointKind { kWaypoint, kRoutePoint, kTrackPoint };

// Where an element stands in the file: its number among the elements of its
// kind, from 1, and the line of its start tag.
struct GpxPlace {
    long long number = 0;
    long long line = 0;
};

// A route or track segment: its good points, in file order. `values` holds
// each point's own texts: always a route point's, a track point's when they
// are asked for.
struct GpxLine {
    GpxPlace place;
    std::vector<double> lon, lat;
    std::vector<GpxValues> values;
};

// What the file holds, handed over as each element ends: a route whole, a
// track whole with its segments (those with point elements, in file order).
class CGpxSink {
public:
    virtual ~CGpxSink() = default;
    virtual void Waypoint(const GpxPlace& place, double lon, double lat, const GpxValues& values) = 0;
    virtual void Route(GpxLine& route, const GpxValues& values) = 0;
    virtual void Track(const GpxPlace& place, std::vector<GpxLine>& segments, const GpxValues& values) = 0;
    // A point left out: its latitude or longitude is missing, no number or
    // beyond its range.
    virtual void BadPoint(GpxPointKind kind, const GpxPlace& place) = 0;
};

enum class GpxReadResult { kRead, kNoGpx, kDamaged, kCancelled };

struct GpxReadOutcome {
    GpxReadResult result = GpxReadResult::kRead;
    CString message;   // why it was not read, for the user
};

// Reads the GPX file at `path` into `sink`, the track points' texts too when
// `trackPointValues`. kNoGpx: the file cannot be opened, is no XML up to its
// first element, or that element is no gpx. kDamaged: it breaks off, is no
// well-formed XML, expands entities beyond reason, holds more than
// kGpxMaxPoints points or a text of more than kGpxMaxText bytes; what the
// sink was given before stays given. An exception the sink throws ends the
// read and is thrown on. `progress` (may be null) goes from 0 to 100 with
// the bytes read; once it is cancelled the read stops (kCancelled).
GpxReadOutcome ReadGpxFile(const CString& path, bool trackPointValues, CGpxSink& sink, CConvertProgress* progress);

// The bytes read at a time.
inline constexpr size_t kGpxReadPiece = 1 << 20;

// The longest text of an element the reader keeps.
inline constexpr size_t kGpxMaxText = 1 << 20;

// The name of a point's kind in the user's messages: "waypoint", "route
// point", "track point".
const char* GpxPointKindName(GpxPointKind kind);
