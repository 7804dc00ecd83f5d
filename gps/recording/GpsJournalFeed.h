// The fixes of a live recording, made as the link's reader thread receives
// the receiver's lines (CGpsLineSink), not at the window's poll: a program
// killed between two polls would otherwise lose every fix of up to a second.
// The feed makes the fixes (CGpsEpochAssembler), numbers them, judges them
// (CGpsRecordingRule) and writes them to the recording's journal; the window
// takes them from here and places those judged nodes, so that the window,
// the journal and a recovery from it agree fix for fix.
//
// Everything runs under the feed's own lock, which the window takes only for
// short moments, never across a wait for the receiver.
#pragma once

#include "gps/link/GpsReceiverLink.h"
#include "gps/recording/GpsEpoch.h"
#include "gps/recording/GpsRecordingJournal.h"

#include <memory>
#include <mutex>
#include <vector>

class CNmeaParser;

class CGpsJournalFeed : public CGpsLineSink {
public:
    CGpsJournalFeed();
    ~CGpsJournalFeed() override;

    struct Start {
        CString layerFile, mapFile;   // no journal without a layer file
        long long lastFix = 0;        // the largest "Fix" the layer holds
    };
    // Starts a connection: its fixes are numbered on from the layer's and the
    // journal's last. False when the journal cannot be written; the fixes are
    // made and numbered all the same.
    bool Open(const Start& start);
    void OnLines(const std::vector<CString>& lines) override;
    // A fix recorded by other means than the lines (a data logger's record):
    // numbered, judged and journalled as the others; returned so.
    CGpsEpochFix AppendRecorded(const CGpsRecordedFix& fix);
    // An averaged node (GpsAveraging.h): numbered, placed whatever the node
    // before, and journalled; returned so.
    CGpsEpochFix AppendAveraged(const CGpsRecordedFix& fix);
    // What the fixes from now on are judged by (held back beyond the
    // requirement, taken into an average while averaging), and the antenna
    // height each keeps; written to the journal when it changed.
    void SetSettings(const GpsQualityRequirement& requirement, const CString& antennaHeight);
    // Averaging on for `fixes` fixes within the requirement (0: until switched
    // off), or off; the journal is told, and told again when the count is reached.
    void SetAveraging(bool averaging, int fixes = 0);
    // The fixes made since the last call, in order.
    void TakeFixes(std::vector<CGpsEpochFix>& fixes);
    // The lines have ended (the reader is done): the fix under way is complete.
    void Finish();
    // Where the layer's file is now (a save may have moved it).
    void FollowLayer(const CString& layerFile, const CString& mapFile);
    // The connection's track was stored in the layer as object `objectId`.
    void NoteTrack(long long firstFix, long long objectId);
    // The connection's track, from fix `firstFix` on, waits for its id.
    void NoteTrackWaiting(long long firstFix);
    void Close();
    CString GetPath() const;
    bool IsJournalled() const;

private:
    void Emit(std::vector<CGpsEpochFix>& done);

    mutable std::mutex m_Lock;
    CGpsRecordingJournal m_Journal;
    std::unique_ptr<CNmeaParser> m_pParser;
    CGpsEpochAssembler m_Assembler;
    CGpsRecordingRule m_Rule;
    CString m_strAntennaHeight;
    long long m_nLastFix = 0;
    std::vector<CGpsEpochFix> m_Made;   // not yet taken by the window
};
