// The fixes of a receiver's sentences. A receiver states each position of one
// moment (its epoch) in several sentences: GGA with the height and the
// satellites, RMC with the date, GLL, and ZDA with the date alone, all at the
// same time of day. One fix is made of them, so that a node keeps the date of
// its RMC and the height of its GGA whichever sentence came first.
//
// An epoch ends when a position sentence of another time of day comes, or a
// second one of a kind the epoch has (a receiver that repeats its clock or
// gives none), and at once when it holds every kind the epoch before held: a
// steady receiver's fix is complete with its last sentence, not a second later.
//
// The live recording (on the reader thread), a recording's journal read back
// and the GPS log import all make their fixes here and judge them by one rule
// (CGpsRecordingRule), so that the same sentences give the same nodes.
#pragma once

#include "gps/nmea/NmeaFix.h"
#include "gps/recording/GpsRecordedFix.h"

#include <vector>

class CNmeaParser;

// What the recording does with a fix.
enum class GpsFixOutcome : char {
    kNode = 'N',       // placed: a node and a vertex of the track
    kRepeated = 'R',   // at the position of the node before: nothing new
    kRefused = 'X',    // its sentences say it is no fix (GpsFixValidity.h)
};

struct CGpsEpochFix {
    CGpsRecordedFix fix;                // position from its first valid sentence (the first sentence
                                        // when none is valid), date, height, satellites
    bool valid = false;
    CString refusal;                    // why not, when not valid: "RMC status V"
    GpsFixOutcome outcome = GpsFixOutcome::kRefused;
    int parts = 0;                      // position sentences (GGA, GLL, RMC) it was made of
    std::vector<CString> sentences;     // as received, without their line end (when kept)
};

class CGpsEpochAssembler {
public:
    // Takes the sentence the parser accepted last (`line` its text without the
    // line end); the fixes whose epoch it completes go to `done`. The kind of
    // position the sentence states: only GGA, GLL and RMC of kind kFix, and
    // ZDA, join an epoch; the rest are passed over.
    NmeaFixKind Take(CNmeaParser& parser, const CString& line, std::vector<CGpsEpochFix>& done);
    // The epoch in progress, as a fix, to `done`: the sentences have ended.
    void Flush(std::vector<CGpsEpochFix>& done);
    // Whether Take keeps each fix's sentences (for a journal); off at first.
    void KeepSentences(bool keep) { m_bKeep = keep; }

private:
    struct Epoch {
        bool open = false;
        unsigned kinds = 0;           // kGga | kGll | kRmc
        CString clock;                // the time of day, its fraction without trailing zeros; empty for none
        bool placed = false;          // a sentence gave the position
        CGpsEpochFix fix;
        CString zdaDate;
    };
    void Open(const CString& clock);
    void Join(CNmeaParser& parser, unsigned kind, const CNmeaFix& position, const CString& line);
    void Close(std::vector<CGpsEpochFix>& done);

    Epoch m_Epoch;
    unsigned m_nExpected = 0;         // the kinds of the epoch before
    bool m_bKeep = false;
    // A ZDA waits for the position sentences of its time.
    CString m_strZdaClock, m_strZdaDate, m_strZdaLine;
};

// Judges the fixes of one connection in order: a valid fix is a node unless
// it lies at the position of the node before (IsNewGpsPosition). The first
// valid fix of a connection is a node as every other.
class CGpsRecordingRule {
public:
    // A fix judged before (a journal's record): its outcome stands.
    void Note(const CGpsEpochFix& fix)
    {
        if (fix.outcome != GpsFixOutcome::kNode)
            return;
        m_bPlaced = true;
        m_dLat = fix.fix.latitude;
        m_dLon = fix.fix.longitude;
    }
    GpsFixOutcome Judge(const CGpsEpochFix& fix)
    {
        if (!fix.valid)
            return GpsFixOutcome::kRefused;
        if (m_bPlaced && !IsNewGpsPosition(fix.fix.latitude, fix.fix.longitude, m_dLat, m_dLon))
            return GpsFixOutcome::kRepeated;
        m_bPlaced = true;
        m_dLat = fix.fix.latitude;
        m_dLon = fix.fix.longitude;
        return GpsFixOutcome::kNode;
    }

private:
    bool m_bPlaced = false;
    double m_dLat = 0, m_dLon = 0;
};

// "hhmmss" and the fraction without its trailing zeros: "130711.00" and
// "130711" are one time of day. Empty for no time.
CString GpsClockKey(const CString& timeText);
