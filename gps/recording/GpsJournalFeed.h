// The journal of a live recording, fed by the link's reader thread as the
// receiver's lines arrive (CGpsLineSink), not by the window's poll: a program
// killed between two polls would otherwise lose every fix of up to a second.
// The feed picks the fixes the window records by the window's own rules (a
// known position, the position and satellite gates, a move in either
// coordinate since the last one, the first one of a connection placing the
// view only), so that the journal holds the nodes of the recording, one line
// for each, with the receiver's own digits.
//
// Everything runs under the feed's own lock, which the window takes only for
// short moments (to tell it where the layer's file is now, or to close it),
// never across a wait for the receiver.
#pragma once

#include "gps/link/GpsReceiverLink.h"
#include "gps/nmea/NmeaFix.h"
#include "gps/recording/GpsRecordingJournal.h"

#include <mutex>

class CGpsJournalFeed : public CGpsLineSink {
public:
    // The state the window's recording starts from: its gates and its last
    // recorded position.
    struct Start {
        CString layerFile, mapFile;
        int positionGate = 0, satelliteGate = 0;
        double lastLatitude = 0, lastLongitude = 0;
    };
    // False when the journal cannot be written (the recording goes on without).
    bool Open(const Start& start);
    void OnLines(const std::vector<CString>& lines) override;
    // Where the layer's file is now (a save may have moved it).
    void FollowLayer(const CString& layerFile);
    // A fix recorded by other means than the lines (a data logger's record).
    void AppendRecorded(const CGpsRecordedFix& fix);
    void Close();
    CString GetPath() const;

private:
    void TakeLine(const CString& line);

    mutable std::mutex m_Lock;
    CGpsRecordingJournal m_Journal;
    CString m_strLayerFile;
    int m_nPositionGate = 0, m_nSatelliteGate = 0;
    bool m_bHaveFix = false, m_bStarted = false;
    CNmeaFix m_Fix;   // the current fix
    double m_dLastLat = 0, m_dLastLon = 0;
    int m_nSatellites = 0;
};
