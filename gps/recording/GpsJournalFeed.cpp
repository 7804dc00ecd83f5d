// The fixes of a live recording, made on the reader thread.
#include "gps/recording/GpsJournalFeed.h"

#include "gps/nmea/NmeaParser.h"

#include <algorithm>
#include <filesystem>

CGpsJournalFeed::CGpsJournalFeed() : m_pParser(std::make_unique<CNmeaParser>())
{
    m_pParser->SetDescribing(false);
}

CGpsJournalFeed::~CGpsJournalFeed() = default;

bool CGpsJournalFeed::Open(const Start& start)
{
    std::lock_guard lock(m_Lock);
    m_Assembler = CGpsEpochAssembler();
    m_Assembler.KeepSentences(false);
    m_Rule = CGpsRecordingRule();
    m_Made.clear();
    m_nLastFix = std::max(m_nLastFix, start.lastFix);
    if (start.layerFile.IsEmpty())
        return false;
    // A journal the layer's recordings left (not yet saved) goes on; its
    // numbers are taken.
    const CString path = CGpsRecordingJournal::PathFor(start.layerFile);
    std::error_code error;
    GpsJournal before;
    if (std::filesystem::exists(path.GetString(), error) && CGpsRecordingJournal::Read(path, before))
        m_nLastFix = std::max(m_nLastFix, before.lastFix);
    return m_Journal.OpenAt(start.layerFile, start.mapFile);
}

void CGpsJournalFeed::Emit(std::vector<CGpsEpochFix>& done)
{
    for (CGpsEpochFix& fix : done) {
        fix.fix.sequence = ++m_nLastFix;
        fix.outcome = m_Rule.Judge(fix);
        m_Journal.WriteFix(fix);
        m_Made.push_back(std::move(fix));
    }
    done.clear();
}

void CGpsJournalFeed::OnLines(const std::vector<CString>& lines)
{
    std::lock_guard lock(m_Lock);
    std::vector<CGpsEpochFix> done;
    for (const CString& line : lines) {
        if (line.IsEmpty())
            continue;
        m_pParser->SetSentence(line + "\r\n");
        if (!m_pParser->Parse())
            continue;
        // The sentence is written before the fixes it ends: a fix takes the
        // sentences written before it that no fix before it took.
        const bool joined = m_Assembler.Take(*m_pParser, line, done) == NmeaFixKind::kFix;
        if (joined)
            m_Journal.WriteSentence(line);
        Emit(done);
    }
}

CGpsEpochFix CGpsJournalFeed::AppendRecorded(const CGpsRecordedFix& fix)
{
    std::lock_guard lock(m_Lock);
    std::vector<CGpsEpochFix> done(1);
    done[0].fix = fix;
    done[0].valid = true;
    Emit(done);
    CGpsEpochFix made = m_Made.back();
    m_Made.pop_back();
    return made;
}

void CGpsJournalFeed::TakeFixes(std::vector<CGpsEpochFix>& fixes)
{
    std::lock_guard lock(m_Lock);
    fixes.clear();
    fixes.swap(m_Made);
}

void CGpsJournalFeed::Finish()
{
    std::lock_guard lock(m_Lock);
    std::vector<CGpsEpochFix> done;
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
