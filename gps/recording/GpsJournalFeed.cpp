// The fixes of a live recording, made on the reader thread.
#include "gps/recording/GpsJournalFeed.h"

#include "gps/nmea/NmeaParser.h"

#include <algorithm>
#include <filesystem>

// The parser is made once and reused for every line of every connection.
CGpsJournalFeed::CGpsJournalFeed() : m_pParser(std::make_unique<CNmeaParser>())
{
    m_pParser->SetDescribing(false);
}

CGpsJournalFeed::~CGpsJournalFeed() = default;

// Numbering never goes back: it continues from the largest of the feed's own count, the layer's
// last "Fix" and an unsaved journal's last. For example, with the feed at 12, the layer at 10 and
// a journal at 15, the next fix is 16. Without a layer file, the state is still reset and
// numbering still continues.
bool CGpsJournalFeed::Open(const Start& start)
{
    std::lock_guard lock(m_Lock);
    // A fresh assembler keeps a fix left unfinished by the previous connection out of this one.
    m_Assembler = CGpsEpochAssembler();
    m_Assembler.KeepSentences(false);
    m_Assembler.ReportJoined(true);
    // The settings go on from connection to connection.
    const GpsQualityRequirement requirement = m_Rule.GetRequirement();
    // A new rule drops any averaging under way; only the requirement and the antenna height carry
    // over.
    m_Rule = CGpsRecordingRule();
    m_Rule.SetRequirement(requirement);
    m_Made.clear();
    m_nLastFix = std::max(m_nLastFix, start.lastFix);
    if (start.layerFile.IsEmpty())
        return false;
    // A journal the layer's recordings left (not yet saved) goes on; its
    // numbers are taken.
    const CString path = CGpsRecordingJournal::PathFor(start.layerFile);
    std::error_code error;
    GpsJournal before;
    // The journal is read only for its numbers. A missing or unreadable file leaves the count as
    // it was, and the error code keeps the existence check from throwing.
    if (std::filesystem::exists(path.GetString(), error) && CGpsRecordingJournal::Read(path, before))
        m_nLastFix = std::max(m_nLastFix, before.lastFix);
    if (!m_Journal.OpenAt(start.layerFile, start.mapFile))
        return false;
    // The journal begins with the settings, so the fixes written after them are read back with
    // what judged them.
    m_Journal.WriteSettings(m_Rule.GetRequirement(), m_strAntennaHeight, m_Rule.IsAveraging());
    return true;
}

void CGpsJournalFeed::SetSettings(const GpsQualityRequirement& requirement, const CString& antennaHeight)
{
    std::lock_guard lock(m_Lock);
    m_Rule.SetRequirement(requirement);
    m_strAntennaHeight = antennaHeight;
    m_Journal.WriteSettings(requirement, antennaHeight, m_Rule.IsAveraging());
}

void CGpsJournalFeed::SetAveraging(bool averaging, int fixes)
{
    std::lock_guard lock(m_Lock);
    m_Rule.SetAveraging(averaging, fixes);
    m_Journal.WriteSettings(m_Rule.GetRequirement(), m_strAntennaHeight, averaging);
}

// Callers hold the lock. Each fix is numbered, given the antenna height, judged, journalled and
// moved to m_Made, and `done` is left empty.
void CGpsJournalFeed::Emit(std::vector<CGpsEpochFix>& done)
{
    for (CGpsEpochFix& fix : done) {
        fix.fix.sequence = ++m_nLastFix;
        fix.fix.antennaHeight = m_strAntennaHeight;
        const bool averaging = m_Rule.IsAveraging();
        m_Rule.JudgeInto(fix);
        m_Journal.WriteFix(fix);
        // When judging this fix ended averaging (its count was reached), the journal is told after
        // the fix that ended it.
        if (averaging && !m_Rule.IsAveraging())
            m_Journal.WriteSettings(m_Rule.GetRequirement(), m_strAntennaHeight, false);
        m_Made.push_back(std::move(fix));
    }
    done.clear();
}

// A line that neither parses nor is accepted by the assembler is skipped without writing anything.
void CGpsJournalFeed::OnLines(const std::vector<CString>& lines)
{
    std::lock_guard lock(m_Lock);
    std::vector<CGpsEpochFix> done;
    for (const CString& line : lines) {
        if (line.IsEmpty())
            continue;
        m_pParser->SetSentence(line + "\r\n");
        if (m_pParser->Parse())
            m_Assembler.Take(*m_pParser, line, done);
        else if (!m_Assembler.TakeUnparsed(m_pParser->m_Sentence, line, done))
            continue;
        // The sentences are written before the fixes they end: a fix takes the
        // sentences written before it that no fix before it took.
        for (const CString& joined : m_Assembler.Joined())
            m_Journal.WriteSentence(joined);
        Emit(done);
    }
}

// The live requirement, averaging and antenna height are set aside only around this one Emit and
// then restored. Their journal settings are not rewritten.
CGpsEpochFix CGpsJournalFeed::AppendRecorded(const CGpsRecordedFix& fix)
{
    std::lock_guard lock(m_Lock);
    std::vector<CGpsEpochFix> done(1);
    done[0].fix = fix;
    done[0].valid = true;
    // A logger's record says nothing of its quality and had its own antenna:
    // neither the requirement nor the antenna height of the live receiver applies.
    const GpsQualityRequirement requirement = m_Rule.GetRequirement();
    const bool averaging = m_Rule.IsAveraging();
    const CString antennaHeight = m_strAntennaHeight;
    m_Rule.SetRequirement(GpsQualityRequirement());
    m_Rule.SetAveraging(false);
    m_strAntennaHeight.Empty();
    Emit(done);
    m_Rule.SetRequirement(requirement);
    m_Rule.SetAveraging(averaging);
    m_strAntennaHeight = antennaHeight;
    // The fix is pulled back out of m_Made, so it is returned here and not handed out again by
    // TakeFixes.
    CGpsEpochFix made = m_Made.back();
    m_Made.pop_back();
    return made;
}

// This bypasses Emit: the fix is not judged but forced to a node, Note tells the rule about it,
// and it never enters m_Made.
CGpsEpochFix CGpsJournalFeed::AppendAveraged(const CGpsRecordedFix& fix)
{
    std::lock_guard lock(m_Lock);
    CGpsEpochFix made;
    made.fix = fix;
    made.fix.sequence = ++m_nLastFix;
    made.valid = true;
    made.outcome = GpsFixOutcome::kNode;
    m_Rule.Note(made);
    m_Journal.WriteFix(made);
    return made;
}

void CGpsJournalFeed::TakeFixes(std::vector<CGpsEpochFix>& fixes)
{
    std::lock_guard lock(m_Lock);
    // Clearing first means the caller ends with exactly the pending fixes and m_Made ends empty.
    fixes.clear();
    fixes.swap(m_Made);
}

void CGpsJournalFeed::Finish()
{
    std::lock_guard lock(m_Lock);
    std::vector<CGpsEpochFix> done;
    // Flush completes a fix that was still waiting for more sentences.
    m_Assembler.Flush(done);
    Emit(done);
}

void CGpsJournalFeed::FollowLayer(const CString& layerFile, const CString& mapFile)
{
    std::lock_guard lock(m_Lock);
    m_Journal.Follow(layerFile, mapFile);
}

void CGpsJournalFeed::NoteTrack(long long firstFix, long long objectId)
{
    std::lock_guard lock(m_Lock);
    m_Journal.WriteTrack(firstFix, objectId);
}

void CGpsJournalFeed::NoteTrackWaiting(long long firstFix)
{
    std::lock_guard lock(m_Lock);
    m_Journal.WriteTrackWaiting(firstFix);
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

bool CGpsJournalFeed::IsJournalled() const
{
    std::lock_guard lock(m_Lock);
    return m_Journal.IsOpen();
}
