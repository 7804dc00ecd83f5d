// The journal fed by the reader thread.
#include "gps/recording/GpsJournalFeed.h"

#include "gps/nmea/NmeaParser.h"
#include "gps/recording/GpsRecordedFix.h"

#include <algorithm>

bool CGpsJournalFeed::Open(const Start& start)
{
    std::lock_guard lock(m_Lock);
    m_strLayerFile = start.layerFile;
    m_nPositionGate = start.positionGate;
    m_nSatelliteGate = start.satelliteGate;
    m_dLastLat = start.lastLatitude;
    m_dLastLon = start.lastLongitude;
    m_bHaveFix = m_bStarted = false;
    return m_Journal.OpenAt(start.layerFile, start.mapFile);
}

void CGpsJournalFeed::OnLines(const std::vector<CString>& lines)
{
    std::lock_guard lock(m_Lock);
    if (!m_Journal.IsOpen())
        return;
    for (const CString& line : lines)
        TakeLine(line);
}

void CGpsJournalFeed::TakeLine(const CString& line)
{
    if (line.IsEmpty())
        return;
    CNmeaParser parser;
    parser.SetSentence(line + "\r\n");
    if (!parser.Parse())
        return;
    const CString& mnemonic = parser.ParsedMnemonic;
    CNmeaFix fix;
    const bool known = NmeaFixOf(parser, fix) == NmeaFixKind::kFix;
    const auto take = [&] {
        m_Fix = fix;
        m_bHaveFix = true;
        m_nPositionGate = 1;
    };
    if (mnemonic == "GGA") {
        if (known) {
            take();
            m_nSatellites = std::clamp(parser.GGA.m_SatellitesUsed, -32768, 32767);
            m_nSatelliteGate = parser.GGA.m_SatellitesUsed > 3 ? 1 : 0;
        }
    } else if (mnemonic == "GLL" || mnemonic == "RMC") {
        if (known)
            take();
    } else if (mnemonic == "GSA" || mnemonic == "GSV" || mnemonic == "VTG") {
        m_nPositionGate = 0;
    }
    if (!m_bHaveFix || !IsNewGpsPosition(m_Fix.latitude, m_Fix.longitude, m_dLastLat, m_dLastLon) ||
        !m_nPositionGate || !m_nSatelliteGate)
        return;
    m_dLastLat = m_Fix.latitude;
    m_dLastLon = m_Fix.longitude;
    // The first fix of a connection places the view; the window makes no node of it.
    if (!m_bStarted) {
        m_bStarted = true;
        return;
    }
    CString satellites;
    satellites.Format("%i", m_nSatellites);
    m_Journal.Append(m_strLayerFile, CGpsRecordedFix::Of(m_Fix, satellites));
}

void CGpsJournalFeed::FollowLayer(const CString& layerFile)
{
    std::lock_guard lock(m_Lock);
    if (!layerFile.IsEmpty())
        m_strLayerFile = layerFile;
}

void CGpsJournalFeed::AppendRecorded(const CGpsRecordedFix& fix)
{
    std::lock_guard lock(m_Lock);
    m_Journal.Append(m_strLayerFile, fix);
}

void CGpsJournalFeed::Close()
{
    std::lock_guard lock(m_Lock);
    m_Journal.Close();
}

CString CGpsJournalFeed::GetPath() const
{
    std::lock_guard lock(m_Lock);
    return m_Journal.GetPath();
}
