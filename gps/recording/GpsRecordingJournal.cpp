// Writing and listing the journals of GPS recordings.
#include "gps/recording/GpsRecordingJournal.h"

#include "gps/nmea/NmeaSentence.h"
#include "gps/recording/GpsRecordedFix.h"

#include "core/SQLiteDatabase.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapModel.h"
#include "platform/base/Profile.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

namespace {
const char kSection[] = "GPS Recordings";
const char kEntry[] = "Journals";
const char kLayerLine[] = "# layer: ";
const char kMapLine[] = "# map: ";

// Degrees as NMEA's ddmm.mmmm with enough digits that reading them back gives
// the same degrees to 1e-10, and the hemisphere.
CString DegreesMinutes(double degrees, int width)
{
    const double a = std::fabs(degrees);
    const double whole = std::floor(a);
    double minutes = (a - whole) * 60;
    CString text;
    text.Format("%0*.0f%011.8f", width, whole, std::min(minutes, 59.99999999));
    return text;
}

std::set<std::string>& Owned()
{
    static std::set<std::string> owned;
    return owned;
}

CString Joined(const std::vector<CString>& paths)
{
    CString all;
    for (const CString& p : paths)
        all += p + "\n";
    return all;
}
}

CString CGpsRecordingJournal::PathFor(const CString& layerFile)
{
    return layerFile + ".recording.nmea";
}

CString CGpsRecordingJournal::LayerFileOf(const CMapLayer& layer)
{
    if (!layer.GetFilePath().IsEmpty())
        return layer.GetFilePath();
    // A layer loaded on its own keeps no path; its database knows it.
    CSQLiteDatabase* db = layer.GetDatabase();
    const char* name = db && db->GetHandle() ? sqlite3_db_filename(db->GetHandle(), "main") : nullptr;
    return name ? CString(name) : CString();
}

CString CGpsRecordingJournal::MapFileOf(const CMapModel& map)
{
    CSQLiteDatabase* db = map.GetDatabase();
    const char* name = db && db->GetHandle() ? sqlite3_db_filename(db->GetHandle(), "main") : nullptr;
    return name ? CString(name) : CString();
}

bool CGpsRecordingJournal::Open(const CMapLayer& layer, const CMapModel& map)
{
    Close();
    const CString file = LayerFileOf(layer);
    if (file.IsEmpty())
        return false;
    return OpenAt(file, MapFileOf(map));
}

bool CGpsRecordingJournal::OpenAt(const CString& layerFile, const CString& mapFile)
{
    const CString path = PathFor(layerFile);
    std::error_code error;
    const bool fresh = !std::filesystem::exists(path.GetString(), error);
    m_File.open(path.GetString(), std::ios::binary | std::ios::app);
    if (!m_File)
        return false;
    if (fresh) {
        m_File << "# GPS recording, not yet saved into its map\n"
               << kLayerLine << layerFile.GetString() << "\n"
               << kMapLine << mapFile.GetString() << "\n";
        m_File.flush();
    }
    m_strPath = path;
    m_strLayerFile = layerFile;
    m_strMapFile = mapFile;
    List(path);
    Own(path);
    return true;
}

void CGpsRecordingJournal::Append(const CMapLayer& layer, const CGpsRecordedFix& fix)
{
    Append(LayerFileOf(layer), fix);
}

void CGpsRecordingJournal::Append(const CString& now, const CGpsRecordedFix& fix)
{
    if (!IsOpen())
        return;
    // A save that wrote the layer to a new file saved what the old journal
    // held: the recording goes on beside the new file. A save in place removed
    // the journal: it starts again.
    std::error_code error;
    const bool moved = !now.IsEmpty() && now != m_strLayerFile;
    if (moved || !std::filesystem::exists(m_strPath.GetString(), error)) {
        const CString old = m_strPath;
        const CString layerFile = moved ? now : m_strLayerFile;
        const CString mapFile = m_strMapFile;
        std::deque<CString> recent;
        recent.swap(m_Recent);
        Close();
        Remove(old);
        if (!OpenAt(layerFile, mapFile))
            return;
        for (const CString& line : recent)
            m_File << line.GetString();
        m_Recent.swap(recent);
    }
    const CString clock = IsNmeaTimeOfDay(fix.timeText) ? fix.timeText : CString();
    // The written minutes when there are any, else as many digits as the
    // degrees need to come back the same.
    const CString lat = IsNmeaPlainNumber(fix.latitudeText) ? fix.latitudeText : DegreesMinutes(fix.latitude, 2);
    const CString lon = IsNmeaPlainNumber(fix.longitudeText) ? fix.longitudeText : DegreesMinutes(fix.longitude, 3);
    CString body;
    body.Format("GPGGA,%s,%s,%c,%s,%c,1,%d,,,M,,M,,", clock.GetString(), lat.GetString(),
                std::signbit(fix.latitude) ? 'S' : 'N', lon.GetString(), std::signbit(fix.longitude) ? 'W' : 'E',
                atoi(fix.satellites));
    unsigned char sum = 0;
    for (int i = 0; i < body.GetLength(); ++i)
        sum ^= (unsigned char)body[i];
    CString line;
    line.Format("$%s*%02X\r\n", body.GetString(), sum);
    m_File << line.GetString();
    m_File.flush();
    m_Recent.push_back(line);
    if (m_Recent.size() > kRecentLines)
        m_Recent.pop_front();
}

void CGpsRecordingJournal::Close()
{
    if (m_File.is_open())
        m_File.close();
    m_File.clear();
    m_Recent.clear();
}

bool CGpsRecordingJournal::ReadHeader(const CString& journal, Header& header)
{
    std::ifstream in(journal.GetString(), std::ios::binary);
    if (!in)
        return false;
    std::string line;
    for (int i = 0; i < 3 && std::getline(in, line); ++i) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind(kLayerLine, 0) == 0)
            header.layerFile = line.substr(sizeof kLayerLine - 1).c_str();
        else if (line.rfind(kMapLine, 0) == 0)
            header.mapFile = line.substr(sizeof kMapLine - 1).c_str();
    }
    return !header.layerFile.IsEmpty();
}

std::vector<CString> CGpsRecordingJournal::Listed()
{
    std::vector<CString> paths;
    const std::string all = AfxGetProfileString(kSection, kEntry, "").GetString();
    size_t start = 0;
    for (size_t end = all.find('\n'); end != std::string::npos; end = all.find('\n', start)) {
        if (end > start)
            paths.emplace_back(all.substr(start, end - start).c_str());
        start = end + 1;
    }
    return paths;
}

void CGpsRecordingJournal::List(const CString& journal)
{
    std::vector<CString> paths = Listed();
    if (std::find(paths.begin(), paths.end(), journal) != paths.end())
        return;
    paths.push_back(journal);
    AfxWriteProfileString(kSection, kEntry, Joined(paths));
}

void CGpsRecordingJournal::Own(const CString& journal)
{
    Owned().insert(journal.GetString());
}

bool CGpsRecordingJournal::IsOwned(const CString& journal)
{
    return Owned().count(journal.GetString()) > 0;
}

void CGpsRecordingJournal::Remove(const CString& journal)
{
    Owned().erase(journal.GetString());
    std::error_code error;
    std::filesystem::remove(journal.GetString(), error);
    std::vector<CString> paths = Listed();
    const auto end = std::remove(paths.begin(), paths.end(), journal);
    if (end == paths.end())
        return;
    paths.erase(end, paths.end());
    AfxWriteProfileString(kSection, kEntry, paths.empty() ? nullptr : Joined(paths).GetString());
}
