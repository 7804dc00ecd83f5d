// Writing, reading and listing the journals of GPS recordings.
#include "gps/recording/GpsRecordingJournal.h"

#include "gps/nmea/NmeaParser.h"
#include "gps/nmea/NmeaSentence.h"
#include "gps/recording/GpsQualitySentences.h"
#include "gps/recording/GpsRecordedFix.h"

#include "core/SQLiteDatabase.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapModel.h"
#include "model/store/PgLayerStore.h"
#include "platform/base/Profile.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <set>
#include <string>

namespace {
const char kSection[] = "GPS Recordings";
const char kEntry[] = "Journals";
const char kLayerLine[] = "# layer: ";
const char kMapLine[] = "# map: ";
const char kConnection[] = "@connection";
const char kFixRecord[] = "@fix,";
const char kTrackRecord[] = "@track,";
const char kTrackWaitRecord[] = "@trackwait,";
const char kTrackSavedRecord[] = "@tracksaved,";
const char kSettingsRecord[] = "@settings,";
// The format of what follows a connection's line: 3 with the fixes' quality
// and the settings, 2 without.
constexpr int kFormat = 3;
// Fields of a fix record, its tag and the refusal included, by format.
constexpr size_t kFixFields2 = 14;
constexpr size_t kFixFields3 = 28;
// The most sentences one fix can be made of (GGA, GLL, RMC and ZDA, with room to spare).
constexpr int kMaxParts = 64;
constexpr size_t kMaxRefusal = 64;

// Degrees as NMEA's ddmm.mmmm with enough digits that reading them back gives
// the same degrees to 1e-10.
CString DegreesMinutes(double degrees, int width)
{
    const double a = std::fabs(degrees);
    const double whole = std::floor(a);
    double minutes = (a - whole) * 60;
    CString text;
    text.Format("%0*.0f%011.8f", width, whole, std::min(minutes, 59.99999999));
    return text;
}

std::mutex& SetsLock()
{
    static std::mutex lock;
    return lock;
}

std::set<std::string>& Owned()
{
    static std::set<std::string> owned;
    return owned;
}

std::set<std::string>& Writing()
{
    static std::set<std::string> writing;
    return writing;
}

CString Joined(const std::vector<CString>& paths)
{
    CString all;
    for (const CString& p : paths)
        all += p + "\n";
    return all;
}

std::vector<std::string> Split(const std::string& text)
{
    std::vector<std::string> fields;
    size_t from = 0;
    for (size_t comma = text.find(','); ; comma = text.find(',', from)) {
        fields.push_back(text.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos)
            return fields;
        from = comma + 1;
    }
}

// A whole number of at most 18 digits; -1 for any other text.
long long Count(const std::string& text)
{
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return std::stoll(text);
}

// Whether `text` is empty or what `read` gives back unchanged.
bool NoneOr(const std::string& text, CString (*read)(std::string_view))
{
    return text.empty() || read(text) == CString(text.c_str());
}

CString QualityCode(std::string_view text)
{
    return text.size() == 1 && text[0] >= '1' && text[0] <= '8' ? CString(text) : CString();
}

CString CountOf(std::string_view text)
{
    const long long n = Count(std::string(text));
    return n >= 0 && n <= 99999 ? CString(std::to_string(n).c_str()) : CString();
}

// The fix of a record's fields in the journal's `format`; false when they are
// not what the journal writes.
bool FixOfRecord(const std::vector<std::string>& f, int format, CGpsEpochFix& out)
{
    const size_t fields = format >= 3 ? kFixFields3 : kFixFields2;
    if (f.size() < fields)
        return false;
    const long long number = Count(f[1]);
    const long long parts = Count(f[3]);
    const char* outcomes = format >= 3 ? "NRXHA" : "NRX";
    if (number <= 0 || parts < 0 || parts > kMaxParts || f[2].size() != 1 || !std::strchr(outcomes, f[2][0]))
        return false;
    const CString time = f[4].c_str(), date = f[5].c_str();
    if ((!time.IsEmpty() && !IsNmeaTimeOfDay(time)) ||
        (!date.IsEmpty() && (date.GetLength() != 10 || GpsDateOf(atoi(date.Mid(8, 2)), atoi(date.Mid(5, 2)),
                                                                 atoi(date.Mid(0, 4))) != date)))
        return false;
    // The position as a sentence states it, read as the receiver's was.
    CNmeaSentence position;
    position.SetText(CString(("$GPPOS," + f[6] + "," + f[7] + "," + f[8] + "," + f[9] + "\r\n").c_str()));
    CNmeaPosition p;
    p.Read(1, 2, 3, 4, position);
    if (!p.IsUsable() || (f[10].size() && Count(f[10]) < 0) || !NoneOr(f[11], GpsSignedNumber) ||
        !NoneOr(f[12], GpsSignedNumber))
        return false;
    if (format >= 3) {
        for (size_t i : {14, 15, 16, 17, 18, 19, 20, 24, 25, 26})
            if (!NoneOr(f[i], GpsPlainNumber))
                return false;
        if (!NoneOr(f[13], QualityCode) || !NoneOr(f[21], CountOf) || !NoneOr(f[22], GpsSignedNumber) ||
            !NoneOr(f[23], CountOf))
            return false;
    }
    std::string refusal = f[fields - 1];
    for (size_t i = fields; i < f.size(); ++i)
        refusal += "," + f[i];
    if (refusal.size() > kMaxRefusal)
        return false;
    out = CGpsEpochFix();
    CGpsRecordedFix& r = out.fix;
    r.latitude = p.m_Latitude.SignedDegrees();
    r.longitude = p.m_Longitude.SignedDegrees();
    r.latitudeText = p.m_Latitude.m_strText;
    r.longitudeText = p.m_Longitude.m_strText;
    r.timeText = time;
    r.date = date;
    r.satellites = f[10].size() ? CString(std::to_string(Count(f[10])).c_str()) : CString();
    r.altitude = f[11].c_str();
    r.geoidSeparation = f[12].c_str();
    if (format >= 3) {
        r.quality = f[13].c_str();
        r.hdop = f[14].c_str();
        r.pdop = f[15].c_str();
        r.vdop = f[16].c_str();
        r.latitudeError = f[17].c_str();
        r.longitudeError = f[18].c_str();
        r.altitudeError = f[19].c_str();
        r.dgpsAge = f[20].c_str();
        r.dgpsStation = f[21].c_str();
        r.antennaHeight = f[22].c_str();
        r.averagedFixes = f[23].empty() ? 0 : (int)Count(f[23]);
        r.sdEast = f[24].c_str();
        r.sdNorth = f[25].c_str();
        r.sdUp = f[26].c_str();
    }
    r.sequence = number;
    out.outcome = (GpsFixOutcome)f[2][0];
    out.valid = out.outcome != GpsFixOutcome::kRefused;
    out.refusal = refusal.c_str();
    out.parts = (int)parts;
    return true;
}

// The settings of a "@settings" record; false when it is not what the journal writes.
bool SettingsOfRecord(const std::vector<std::string>& f, GpsQualityRequirement& requirement, CString& antennaHeight,
                      bool& averaging)
{
    if (f.size() != 7 || (f[1] != "0" && f[1] != "1") || Count(f[2]) < 0 || Count(f[2]) > kGpsRtkFixedOnly ||
        GpsPlainNumber(f[3]).IsEmpty() || GpsPlainNumber(f[4]).IsEmpty() || !NoneOr(f[5], GpsSignedNumber) ||
        (f[6] != "0" && f[6] != "1"))
        return false;
    requirement.on = f[1] == "1";
    requirement.worstFix = (int)Count(f[2]);
    requirement.maxHorizontalError = std::atof(f[3].c_str());
    requirement.hdopFactor = std::atof(f[4].c_str());
    antennaHeight = f[5].c_str();
    averaging = f[6] == "1";
    return true;
}

// A journal of the first form: a GGA sentence for each placed fix.
bool FixOfOldLine(CNmeaParser& parser, const std::string& line, CGpsEpochFix& out)
{
    parser.SetSentence(CString((line + "\r\n").c_str()));
    CNmeaFix fix;
    if (!parser.Parse() || parser.ParsedMnemonic != "GGA" || NmeaFixOf(parser, fix) != NmeaFixKind::kFix)
        return false;
    out = CGpsEpochFix();
    CString satellites;
    satellites.Format("%i", parser.GGA.m_SatellitesUsed);
    out.fix = CGpsRecordedFix::Of(fix, satellites);
    out.valid = true;
    out.outcome = GpsFixOutcome::kNode;
    return true;
}

// Reads a journal's lines in order.
class CJournalReader {
public:
    explicit CJournalReader(GpsJournal& out) : m_Out(out) { m_Parser.SetDescribing(false); }

    void Line(std::string line)
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind(kLayerLine, 0) == 0) {
            m_Out.layerFile = line.substr(sizeof kLayerLine - 1).c_str();
        } else if (line.rfind(kMapLine, 0) == 0) {
            m_Out.mapFile = line.substr(sizeof kMapLine - 1).c_str();
        } else if (line.rfind(kConnection, 0) == 0) {
            EndConnection();
            m_Out.connections.emplace_back();
            m_bConnection = true;
            m_Rule = CGpsRecordingRule();
            m_strAntennaHeight.Empty();
            // "@connection" alone: the second format, the first that had the line.
            const std::vector<std::string> f = Split(line);
            m_nFormat = f.size() == 2 && Count(f[1]) >= 2 ? (int)std::min<long long>(Count(f[1]), kFormat) : 2;
        } else if (line.rfind(kSettingsRecord, 0) == 0 && m_bConnection) {
            GpsQualityRequirement requirement;
            CString antennaHeight;
            bool averaging = false;
            if (SettingsOfRecord(Split(line), requirement, antennaHeight, averaging)) {
                m_Rule.SetRequirement(requirement);
                m_Rule.SetAveraging(averaging);
                m_strAntennaHeight = antennaHeight;
            }
        } else if (line.rfind(kFixRecord, 0) == 0 && m_bConnection) {
            CGpsEpochFix fix;
            if (!FixOfRecord(Split(line), m_nFormat, fix))
                return;
            for (int i = 0; i < fix.parts && !m_Pending.empty(); ++i)
                m_Pending.pop_front();
            m_Rule.Note(fix);
            m_Out.lastFix = std::max(m_Out.lastFix, fix.fix.sequence);
            m_Out.connections.back().fixes.push_back(std::move(fix));
        } else if (line.rfind(kTrackSavedRecord, 0) == 0) {
            const std::vector<std::string> f = Split(line);
            if (f.size() == 2 && Count(f[1]) > 0)
                m_Saved.insert(Count(f[1]));
        } else if (line.rfind(kTrackWaitRecord, 0) == 0 && m_bConnection) {
            const std::vector<std::string> f = Split(line);
            if (f.size() == 2 && Count(f[1]) > 0)
                m_Out.connections.back().waitingTrackFirstFix = Count(f[1]);
        } else if (line.rfind(kTrackRecord, 0) == 0 && m_bConnection) {
            const std::vector<std::string> f = Split(line);
            if (f.size() == 3 && Count(f[1]) > 0 && Count(f[2]) >= 0) {
                m_Out.connections.back().trackFirstFix = Count(f[1]);
                m_Out.connections.back().trackId = Count(f[2]);
            }
        } else if (!line.empty() && line[0] == '$') {
            CGpsEpochFix fix;
            if (m_bConnection)
                m_Pending.push_back(line);
            else if (FixOfOldLine(m_Parser, line, fix))
                m_Out.unnumbered.push_back(std::move(fix));
        }
    }

    // The sentences no record took: the fixes under way when the program
    // ended, made and judged as the recording would have.
    void EndConnection()
    {
        if (!m_bConnection || m_Pending.empty())
            return;
        CGpsEpochAssembler assembler;
        std::vector<CGpsEpochFix> fixes;
        for (const std::string& line : m_Pending) {
            m_Parser.SetSentence(CString((line + "\r\n").c_str()));
            if (m_Parser.Parse())
                assembler.Take(m_Parser, line.c_str(), fixes);
            else
                assembler.TakeUnparsed(m_Parser.m_Sentence, line.c_str(), fixes);
        }
        assembler.Flush(fixes);
        m_Pending.clear();
        for (CGpsEpochFix& fix : fixes) {
            fix.fix.sequence = ++m_Out.lastFix;
            fix.fix.antennaHeight = m_strAntennaHeight;
            m_Rule.JudgeInto(fix);
            m_Out.connections.back().fixes.push_back(std::move(fix));
        }
    }

    // The end of the journal: a track a save wrote waits no more, whatever
    // the layer holds since.
    void End()
    {
        EndConnection();
        for (GpsJournal::Connection& c : m_Out.connections)
            if (m_Saved.count(c.waitingTrackFirstFix))
                c.waitingTrackFirstFix = 0;
    }

private:
    GpsJournal& m_Out;
    std::set<long long> m_Saved;   // of "@tracksaved"
    CNmeaParser m_Parser;
    CGpsRecordingRule m_Rule;
    std::deque<std::string> m_Pending;
    bool m_bConnection = false;
    int m_nFormat = kFormat;
    CString m_strAntennaHeight;
};
}

CString CGpsRecordingJournal::PathFor(const CString& layerFile)
{
    return layerFile + ".recording.nmea";
}

namespace {
// The file of the layer's database: a layer loaded on its own keeps no path,
// and a database layer's is its working file.
CString DatabaseFileOf(const CMapLayer& layer)
{
    CSQLiteDatabase* db = layer.GetDatabase();
    const char* name = db && db->GetHandle() ? sqlite3_db_filename(db->GetHandle(), "main") : nullptr;
    return name ? CString(name) : CString();
}

// A name for a database table that a file name can hold: its bytes beyond
// letters, digits, '_' and '-' as "%XX", the schema and the table apart by
// '.', and the server's address hashed in, so that two servers' tables of
// one name keep two journals.
CString TableFileName(const CPgTableStore& table)
{
    const auto encode = [](const CString& text) {
        CString out;
        for (int i = 0; i < text.GetLength(); ++i) {
            const unsigned char c = (unsigned char)text[i];
            if (isalnum(c) || c == '_' || c == '-')
                out += (char)c;
            else
                out.AppendFormat("%%%02X", c);
        }
        return out;
    };
    const CString server = table.GetConnection().GetSettings().Describe();
    unsigned long long hash = 1469598103934665603ULL;   // FNV-1a
    for (int i = 0; i < server.GetLength(); ++i)
        hash = (hash ^ (unsigned char)server[i]) * 1099511628211ULL;
    // Layers of two geometry columns of one table record apart; the first
    // column's keeps the name it had before columns were chosen.
    const CString column = table.HasOtherGeometryColumns() && !table.IsFirstGeometryColumn()
                               ? "." + encode(table.GetGeometryColumnName())
                               : CString();
    CString name;
    name.Format(".table-%s.%s%s-%08llx", encode(table.GetSchema()).GetString(), encode(table.GetTable()).GetString(),
                column.GetString(), hash & 0xffffffffULL);
    return name;
}
}

CString CGpsRecordingJournal::LayerFileOf(const CMapLayer& layer)
{
    // A database layer's working file is made anew at every opening and goes
    // with the layer: its recordings are kept beside the map instead, under
    // a name of the table, where the next opening of the map finds them.
    if (const CPgTableStore* table = TableOfStore(layer.GetStore())) {
        const CString map = layer.GetMap() ? MapFileOf(*layer.GetMap()) : CString();
        if (!map.IsEmpty())
            return map + TableFileName(*table);
    }
    if (!layer.GetFilePath().IsEmpty())
        return layer.GetFilePath();
    return DatabaseFileOf(layer);
}

void CGpsRecordingJournal::CarryBesideMap(const CMapLayer& layer)
{
    if (!TableOfStore(layer.GetStore()))
        return;
    const CString working = DatabaseFileOf(layer), besideMap = LayerFileOf(layer);
    if (working.IsEmpty() || besideMap.IsEmpty() || working == besideMap)
        return;
    const CString from = PathFor(working), to = PathFor(besideMap);
    std::error_code error;
    // A journal beside the map already holds a later recording: both stay.
    if (IsWriting(from) || !std::filesystem::exists(from.GetString(), error) ||
        std::filesystem::exists(to.GetString(), error))
        return;
    std::filesystem::copy_file(from.GetString(), to.GetString(), error);
    if (error)
        return;
    {
        // Read as beside the map from here on: the header's last lines count.
        std::ofstream file(to.GetString(), std::ios::binary | std::ios::app);
        file << kLayerLine << besideMap.GetString() << "\n"
             << kMapLine << (layer.GetMap() ? MapFileOf(*layer.GetMap()) : CString()).GetString() << "\n";
        file.flush();
        if (!file) {
            std::filesystem::remove(to.GetString(), error);
            return;
        }
    }
    const bool owned = IsOwned(from);
    List(to);
    Remove(from);
    if (owned)
        Own(to);
}

CString CGpsRecordingJournal::MapFileOf(const CMapModel& map)
{
    CSQLiteDatabase* db = map.GetDatabase();
    const char* name = db && db->GetHandle() ? sqlite3_db_filename(db->GetHandle(), "main") : nullptr;
    return name ? CString(name) : CString();
}

bool CGpsRecordingJournal::OpenAt(const CString& layerFile, const CString& mapFile)
{
    Close();
    m_strLayerFile = layerFile;
    m_strMapFile = mapFile;
    m_strPath = PathFor(layerFile);
    return Reopen();
}

bool CGpsRecordingJournal::Reopen()
{
    std::error_code error;
    const bool fresh = !std::filesystem::exists(m_strPath.GetString(), error);
    m_File.open(m_strPath.GetString(), std::ios::binary | std::ios::app);
    if (!m_File)
        return false;
    if (fresh) {
        m_File << "# GPS recording, not yet saved into its map\n"
               << kLayerLine << m_strLayerFile.GetString() << "\n"
               << kMapLine << m_strMapFile.GetString() << "\n";
    }
    m_File << kConnection << "," << kFormat << "\n";
    if (!m_strSettings.IsEmpty())
        m_File << m_strSettings.GetString() << "\n";
    m_File.flush();
    List(m_strPath);
    Own(m_strPath);
    std::lock_guard lock(SetsLock());
    Writing().insert(m_strPath.GetString());
    return true;
}

void CGpsRecordingJournal::Line(const CString& text)
{
    if (!IsOpen())
        return;
    m_File << text.GetString() << "\r\n";
    m_File.flush();
}

void CGpsRecordingJournal::WriteSentence(const CString& line)
{
    Line(line);
}

void CGpsRecordingJournal::WriteFix(const CGpsEpochFix& fix)
{
    if (!IsOpen())
        return;
    // Removed while written (the journal must not be lost with the file): a
    // new one takes the fixes from here on.
    std::error_code error;
    if (!std::filesystem::exists(m_strPath.GetString(), error)) {
        m_File.close();
        m_File.clear();
        if (!Reopen())
            return;
    }
    const CGpsRecordedFix& f = fix.fix;
    const CString clock = IsNmeaTimeOfDay(f.timeText) ? f.timeText : CString();
    // The written minutes when there are any, else as many digits as the
    // degrees need to come back the same.
    const CString lat = IsNmeaPlainNumber(f.latitudeText) ? f.latitudeText : DegreesMinutes(f.latitude, 2);
    const CString lon = IsNmeaPlainNumber(f.longitudeText) ? f.longitudeText : DegreesMinutes(f.longitude, 3);
    // Why it was refused or held back.
    CString refusal = !fix.valid || fix.outcome == GpsFixOutcome::kHeldBack ? fix.refusal.Left((int)kMaxRefusal)
                                                                           : CString();
    refusal.Replace(",", ";");
    CString averaged;
    if (f.averagedFixes > 0)
        averaged.Format("%d", f.averagedFixes);
    CString record;
    record.Format("%s%lld,%c,%d,%s,%s,%s,%c,%s,%c,%s,%s,%s,", kFixRecord, f.sequence, (char)fix.outcome,
                  std::min(fix.parts, kMaxParts), clock.GetString(), f.date.GetString(), lat.GetString(),
                  std::signbit(f.latitude) ? 'S' : 'N', lon.GetString(), std::signbit(f.longitude) ? 'W' : 'E',
                  f.satellites.GetString(), f.altitude.GetString(), f.geoidSeparation.GetString());
    for (const CString* value : std::initializer_list<const CString*>{&f.quality, &f.hdop, &f.pdop, &f.vdop, &f.latitudeError, &f.longitudeError,
                                 &f.altitudeError, &f.dgpsAge, &f.dgpsStation, &f.antennaHeight, &averaged,
                                 &f.sdEast, &f.sdNorth, &f.sdUp})
        record += *value + ",";
    record += refusal;
    Line(record);
}

void CGpsRecordingJournal::WriteSettings(const GpsQualityRequirement& requirement, const CString& antennaHeight,
                                         bool averaging)
{
    CString record;
    const auto bounded = [](double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1e6) : 0.0; };
    record.Format("%s%d,%d,%.6f,%.6f,%s,%d", kSettingsRecord, requirement.on ? 1 : 0,
                  std::clamp(requirement.worstFix, (int)kGpsAnyFix, (int)kGpsRtkFixedOnly),
                  bounded(requirement.maxHorizontalError), bounded(requirement.hdopFactor),
                  GpsSignedNumber(antennaHeight.GetString()).GetString(), averaging ? 1 : 0);
    if (record == m_strSettings)
        return;
    m_strSettings = record;
    Line(record);
}

void CGpsRecordingJournal::WriteTrack(long long firstFix, long long objectId)
{
    CString record;
    record.Format("%s%lld,%lld", kTrackRecord, firstFix, objectId);
    Line(record);
}

void CGpsRecordingJournal::WriteTrackWaiting(long long firstFix)
{
    CString record;
    record.Format("%s%lld", kTrackWaitRecord, firstFix);
    Line(record);
}

void CGpsRecordingJournal::NoteTracksSaved(const CString& journal, const std::function<bool(long long)>& held)
{
    // Only the records of tracks are looked at: a day's journal is read
    // through at every save while a recording runs on into it.
    std::set<long long> waiting, saved;
    {
        std::ifstream in(journal.GetString(), std::ios::binary);
        for (std::string line; in && std::getline(in, line);) {
            if (line.rfind("@track", 0) != 0)
                continue;
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            const bool wait = line.rfind(kTrackWaitRecord, 0) == 0;
            if (!wait && line.rfind(kTrackSavedRecord, 0) != 0)
                continue;
            const std::vector<std::string> f = Split(line);
            if (f.size() == 2 && Count(f[1]) > 0)
                (wait ? waiting : saved).insert(Count(f[1]));
        }
    }
    std::string records;
    for (long long first : waiting)
        if (!saved.count(first) && held(first))
            records += kTrackSavedRecord + std::to_string(first) + "\r\n";
    if (records.empty())
        return;
    // One write at the end of the file, as a recording writing it appends its
    // lines: neither cuts into the other's.
    std::ofstream out(journal.GetString(), std::ios::binary | std::ios::app);
    out.write(records.data(), (std::streamsize)records.size());
    out.flush();
}

void CGpsRecordingJournal::Follow(const CString& layerFile, const CString& mapFile)
{
    if (!IsOpen() || layerFile.IsEmpty() || layerFile == m_strLayerFile)
        return;
    const CString old = m_strPath;
    const CString path = PathFor(layerFile);
    m_File.close();
    m_File.clear();
    {
        std::lock_guard lock(SetsLock());
        Writing().erase(old.GetString());
    }
    // Moved whole, or copied where a rename cannot (another file system).
    std::error_code error;
    std::filesystem::rename(old.GetString(), path.GetString(), error);
    if (error) {
        error.clear();
        std::filesystem::copy_file(old.GetString(), path.GetString(),
                                   std::filesystem::copy_options::overwrite_existing, error);
    }
    if (!error)
        Remove(old);
    m_strLayerFile = layerFile;
    if (!mapFile.IsEmpty())
        m_strMapFile = mapFile;
    m_strPath = path;
    if (error) {
        // Neither: the old journal stays where it is, and the fixes to come
        // are kept beside the new file.
        Reopen();
        return;
    }
    m_File.open(path.GetString(), std::ios::binary | std::ios::app);
    if (!m_File)
        return;
    m_File << kLayerLine << m_strLayerFile.GetString() << "\n" << kMapLine << m_strMapFile.GetString() << "\n";
    m_File.flush();
    List(path);
    Own(path);
    std::lock_guard lock(SetsLock());
    Writing().insert(path.GetString());
}

void CGpsRecordingJournal::Close()
{
    if (m_File.is_open()) {
        m_File.close();
        std::lock_guard lock(SetsLock());
        Writing().erase(m_strPath.GetString());
    }
    m_File.clear();
}

bool CGpsRecordingJournal::Read(const CString& journal, GpsJournal& out)
{
    out = GpsJournal();
    std::ifstream in(journal.GetString(), std::ios::binary);
    if (!in)
        return false;
    CJournalReader reader(out);
    for (std::string line; std::getline(in, line);)
        reader.Line(std::move(line));
    reader.End();
    return !out.layerFile.IsEmpty();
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
    std::lock_guard lock(SetsLock());
    Owned().insert(journal.GetString());
}

bool CGpsRecordingJournal::IsOwned(const CString& journal)
{
    std::lock_guard lock(SetsLock());
    return Owned().count(journal.GetString()) > 0;
}

void CGpsRecordingJournal::Release(const CString& journal)
{
    std::lock_guard lock(SetsLock());
    Owned().erase(journal.GetString());
}

bool CGpsRecordingJournal::IsWriting(const CString& journal)
{
    std::lock_guard lock(SetsLock());
    return Writing().count(journal.GetString()) > 0;
}

void CGpsRecordingJournal::Remove(const CString& journal)
{
    {
        std::lock_guard lock(SetsLock());
        Owned().erase(journal.GetString());
    }
    std::error_code error;
    std::filesystem::remove(journal.GetString(), error);
    std::vector<CString> paths = Listed();
    const auto end = std::remove(paths.begin(), paths.end(), journal);
    if (end == paths.end())
        return;
    paths.erase(end, paths.end());
    AfxWriteProfileString(kSection, kEntry, paths.empty() ? nullptr : Joined(paths).GetString());
}
