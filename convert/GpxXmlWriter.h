// GPX 1.1 written element by element, each in the place and order its
// schema gives it: waypoints, then routes, then tracks; in a point its
// elevation, time, name, comment, description and symbol; in a route or
// track its name, comment and description before its points or segments.
// Positions are written with the fewest digits that read back as the same
// double; texts keep every character XML can hold.
#pragma once

#include "convert/GpxReader.h"

#include <fstream>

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
    void Waypoint(double lon, double lat, const GpxValues& texts);
    void BeginRoute(const GpxValues& texts);
    void RoutePoint(double lon, double lat, const GpxValues& texts);
    void EndRoute();
    void BeginTrack(const GpxValues& texts);
    void BeginSegment();
    void TrackPoint(double lon, double lat, const GpxValues& texts);
    void EndSegment();
    void EndTrack();
    // Closes the file; throws CSQLiteException when it was not written whole.
    void Finish();

    const Omitted& GetOmitted() const { return m_Omitted; }

private:
    void Point(const char* tag, double lon, double lat, const GpxValues& texts, const char* indent);
    void Text(const char* tag, const CString& text, const char* indent);
    void LineTexts(const GpxValues& texts, const char* indent);

    CString m_strPath;
    std::ofstream m_Out;
    Omitted m_Omitted;
};
