// GPX 1.1 written element by element, each in the place and order its
// schema gives it: waypoints, then routes, then tracks; in a point its
// elevation, time, geoid height, name, comment, description, symbol, fix,
// satellites, dilutions of precision, age of corrections and station; in a
// route or track its name, comment and description before its points or
// segments.
// Positions are written with the fewest digits that read back as the same
// double; texts keep every character XML can hold.
#pragma once

#include "convert/GpxReader.h"

#include <fstream>
#include <string>

// What a receiver said of a point's fix, as texts, empty where it said
// nothing. `fix` is one of GPX's none, 2d, 3d, dgps and pps; a value its
// element cannot hold (no number, a negative count, a station beyond 1023)
// is left out.
struct GpxQuality {
    CString fix, satellites, hdop, vdop, pdop, dgpsAge, dgpsStation, geoidHeight;
};

class CGpxXmlWriter {
public:
    // What was not written, for the closing message.
    struct Omitted {
        int timesWithoutDate = 0;    // times that are no GPX date and time
        int elevationsNoNumber = 0;  // elevations that are no number
        int characters = 0;          // characters XML 1.0 cannot hold (control characters)
    };

    // Creates the file; throws CSQLiteException when it cannot.
    explicit CGpxXmlWriter(const CString& path);

    // One point: wpt, rtept or trkpt, as the context asks.
    void Waypoint(double lon, double lat, const GpxValues& texts, const GpxQuality& quality = {});
    void BeginRoute(const GpxValues& texts);
    void RoutePoint(double lon, double lat, const GpxValues& texts, const GpxQuality& quality = {});
    void EndRoute();
    void BeginTrack(const GpxValues& texts);
    void BeginSegment();
    void TrackPoint(double lon, double lat, const GpxValues& texts, const GpxQuality& quality = {});
    void EndSegment();
    void EndTrack();
    // Closes the file; throws CSQLiteException when it was not written whole.
    void Finish();

    const Omitted& GetOmitted() const { return m_Omitted; }

private:
    void Point(const char* tag, double lon, double lat, const GpxValues& texts, const GpxQuality& quality,
               const char* indent);
    void Quality(const GpxQuality& quality, const std::string& indent);
    void Text(const char* tag, const CString& text, const char* indent);
    void LineTexts(const GpxValues& texts, const char* indent);

    CString m_strPath;
    std::ofstream m_Out;
    Omitted m_Omitted;
};
