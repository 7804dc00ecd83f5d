// The fixes of a receiver's sentences. A receiver states each position of one
// moment (its epoch) in several sentences: GGA with the height, the
// satellites and the fix quality, RMC with the date, GLL, and ZDA with the
// date alone, all at the same time of day; GST with its error estimates at
// that time too, and GSA with its dilutions of precision, which carries no
// time and belongs to the epoch whose sentences it comes among. One fix is
// made of them, so that a node keeps the date of its RMC, the height and
// quality of its GGA and the errors of its GST whichever sentence came first.
// A GSA that comes while no epoch is open, and a GST of a time no position
// sentence states, give nothing: a quality of another epoch is never taken.
//
// An epoch ends when a position sentence of another time of day comes, or a
// second one of a kind the epoch has from the same talker (a receiver that
// repeats its clock or gives none; a GGA of GPS and one of GLONASS at the
// same time are one epoch), and at once when it holds every kind the epoch
// before held (GSA and GST included): a steady receiver's fix is complete
// with its last sentence, not a second later.
//
// The live recording (on the reader thread), a recording's journal read back
// and the GPS log import all make their fixes here and judge them by one rule
// (CGpsRecordingRule), so that the same sentences give the same nodes.
#pragma once

#include "gps/nmea/NmeaFix.h"
#include "gps/recording/GpsQualityRequirement.h"
#include "gps/recording/GpsQualitySentences.h"
#include "gps/recording/GpsRecordedFix.h"

#include <string>
#include <vector>

class CNmeaParser;
class CNmeaSentence;

// What the recording does with a fix.
enum class GpsFixOutcome : char {
    kNode = 'N',       // placed: a node and a vertex of the track
    kRepeated = 'R',   // at the position of the node before: nothing new
    kRefused = 'X',    // its sentences say it is no fix (GpsFixValidity.h)
    kHeldBack = 'H',   // valid, but beyond the quality the user requires (GpsQualityRequirement.h)
    kAveraged = 'A',   // valid and within it, taken into an averaged node instead of placed
};

struct CGpsEpochFix {
    CGpsRecordedFix fix;                // position from its first valid sentence (the first sentence
                                        // when none is valid), date, height, satellites
    bool valid = false;
    CString refusal;                    // why not, when not valid: "RMC status V"; why held back
    bool heldForFix = false;            // held back: its fix quality was too low (else its error too large)
    GpsFixOutcome outcome = GpsFixOutcome::kRefused;
    int parts = 0;                      // sentences (GGA, GLL, RMC, GSA, GST) it was made of
    std::vector<CString> sentences;     // as received, without their line end (when kept)
};

class CGpsEpochAssembler {
public:
    // Takes the sentence the parser accepted last (`line` its text without the
    // line end); the fixes whose epoch it completes go to `done`. The kind of
    // position the sentence states: only GGA, GLL and RMC of kind kFix, ZDA,
    // and GSA while an epoch is open join an epoch; the rest are passed over.
    NmeaFixKind Take(CNmeaParser& parser, const CString& line, std::vector<CGpsEpochFix>& done);
    // The same for a sentence the parser does not read: a GST (ReadGpsGst)
    // joins the epoch of its time; anything else is passed over. True when
    // the sentence was a GST.
    bool TakeUnparsed(const CNmeaSentence& sentence, const CString& line, std::vector<CGpsEpochFix>& done);
    // The lines the last Take or TakeUnparsed made part of a fix, in the
    // order the fix took them (a GST held for its epoch comes with that
    // epoch's first position sentence); only while ReportJoined is on (off
    // at first). A journal writes them: a fix took the `parts` lines before it.
    const std::vector<CString>& Joined() const { return m_Joined; }
    void ReportJoined(bool report) { m_bReport = report; }
    // The epoch in progress, as a fix, to `done`: the sentences have ended.
    void Flush(std::vector<CGpsEpochFix>& done);
    // Whether Take keeps each fix's sentences (for a journal); off at first.
    void KeepSentences(bool keep) { m_bKeep = keep; }

private:
    struct Epoch {
        bool open = false;
        unsigned kinds = 0;           // kGga | kGll | kRmc | kGsa | kGst
        CString clock;                // the time of day, its fraction without trailing zeros; empty for none
        bool placed = false;          // a sentence gave the position
        bool ggaTaken = false;        // a valid GGA gave the height and the quality
        bool gsaTaken = false;        // a GSA gave the dilutions
        std::vector<std::string> addresses;   // of the position sentences it took ("GPGGA")
        CGpsEpochFix fix;
        CString zdaDate;
    };
    void Open(const CString& clock);
    void Join(CNmeaParser& parser, unsigned kind, const CNmeaFix& position, const CString& line);
    void JoinGst(const CString& line);
    void Keep(const CString& line);
    void Close(std::vector<CGpsEpochFix>& done);

    Epoch m_Epoch;
    unsigned m_nExpected = 0;         // the kinds of the epoch before
    bool m_bKeep = false;
    bool m_bReport = false;
    std::vector<CString> m_Joined;
    // A ZDA and a GST wait for the position sentences of their time.
    CString m_strZdaClock, m_strZdaDate, m_strZdaLine;
    CString m_strGstLine;
    GpsGstQuality m_Gst;              // its clock empty while none waits
};

// Judges the fixes of one connection in order: a valid fix is a node unless
// it lies at the position of the node before (IsNewGpsPosition), or is beyond
// the quality the user requires (held back), or is taken into an averaged
// node while one is being averaged. The first valid fix of a connection is a
// node as every other.
class CGpsRecordingRule {
public:
    void SetRequirement(const GpsQualityRequirement& requirement) { m_Requirement = requirement; }
    const GpsQualityRequirement& GetRequirement() const { return m_Requirement; }
    // Takes the fixes within the requirement into an average from now on:
    // `fixes` of them (then it ends by itself), or all until switched off (0).
    void SetAveraging(bool averaging, int fixes = 0)
    {
        m_bAveraging = averaging;
        m_nAverageLeft = averaging ? fixes : 0;
    }
    bool IsAveraging() const { return m_bAveraging; }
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
        if (m_Requirement.on && JudgeGpsQuality(fix.fix, m_Requirement).grade != GpsQualityClass::kWithin)
            return GpsFixOutcome::kHeldBack;
        if (m_bAveraging) {
            if (m_nAverageLeft > 0 && --m_nAverageLeft == 0)
                m_bAveraging = false;
            return GpsFixOutcome::kAveraged;
        }
        if (m_bPlaced && !IsNewGpsPosition(fix.fix.latitude, fix.fix.longitude, m_dLat, m_dLon))
            return GpsFixOutcome::kRepeated;
        m_bPlaced = true;
        m_dLat = fix.fix.latitude;
        m_dLon = fix.fix.longitude;
        return GpsFixOutcome::kNode;
    }

    // Judge, and for a fix held back why (`fix.refusal`, `fix.heldForFix`).
    void JudgeInto(CGpsEpochFix& fix)
    {
        fix.outcome = Judge(fix);
        if (fix.outcome != GpsFixOutcome::kHeldBack)
            return;
        const GpsQualityVerdict verdict = JudgeGpsQuality(fix.fix, m_Requirement);
        fix.refusal = verdict.reason;
        fix.heldForFix = verdict.fixTooLow;
    }

private:
    bool m_bPlaced = false;
    double m_dLat = 0, m_dLon = 0;
    GpsQualityRequirement m_Requirement;
    bool m_bAveraging = false;
    int m_nAverageLeft = 0;
};

// "hhmmss" and the fraction without its trailing zeros: "130711.00" and
// "130711" are one time of day. Empty for no time.
CString GpsClockKey(const CString& timeText);
