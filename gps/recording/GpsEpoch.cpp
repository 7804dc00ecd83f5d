// Gathering the sentences of one epoch into a fix.
#include "gps/recording/GpsEpoch.h"

#include "gps/nmea/NmeaParser.h"
#include "gps/recording/GpsFixValidity.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {
// These are bits of Epoch::kinds, one per sentence kind, so an epoch's set of kinds can be
// compared with the expected set by masking.
constexpr unsigned kGga = 1, kGll = 2, kRmc = 4, kGsa = 8, kGst = 16;

unsigned KindOf(const CString& mnemonic)
{
    if (mnemonic == "GGA")
        return kGga;
    if (mnemonic == "GLL")
        return kGll;
    if (mnemonic == "RMC")
        return kRmc;
    // GSA, ZDA and GST sentences are handled on their own paths in Take and TakeUnparsed. Any
    // other mnemonic yields 0 and is passed over.
    return 0;
}

// The count of a field of digits as "%i"; empty for an empty field or another text.
CString CountText(std::string_view field)
{
    // A field longer than four characters, or holding any non-digit, yields empty text. "%i" drops
    // leading zeros, so "07" becomes "7".
    if (field.empty() || field.size() > 4 || field.find_first_not_of("0123456789") != std::string_view::npos)
        return CString();
    CString text;
    text.Format("%i", atoi(std::string(field).c_str()));
    return text;
}

bool Digits(std::string_view field, size_t count)
{
    return field.size() == count && field.find_first_not_of("0123456789") == std::string_view::npos;
}

// The date of a ZDA's fields 2 to 4 (day, month, four-digit year).
CString ZdaDate(const CNmeaSentence& s)
{
    const std::string_view day = s.DataFieldView(2), month = s.DataFieldView(3), year = s.DataFieldView(4);
    if (!Digits(day, 2) || !Digits(month, 2) || !Digits(year, 4))
        return CString();
    // Only exact widths pass this test: a one-digit day such as "1" gives no date.
    return GpsDateOf(atoi(std::string(day).c_str()), atoi(std::string(month).c_str()), atoi(std::string(year).c_str()));
}
}

CString GpsClockKey(const CString& timeText)
{
    if (!IsNmeaTimeOfDay(timeText))
        return CString();
    std::string key = timeText.GetString();
    const size_t dot = key.find('.');
    // Trailing zeros are trimmed first, then a dot left alone is removed. So "130711.00" becomes
    // "130711", and "130711.50" becomes "130711.5".
    if (dot != std::string::npos) {
        while (key.size() > dot + 1 && key.back() == '0')
            key.pop_back();
        if (key.size() == dot + 1)
            key.pop_back();
    }
    return CString(key.c_str());
}

void CGpsEpochAssembler::Keep(const CString& line)
{
    // Lines go into the fix only when sentences are kept for a journal. m_Joined is cleared at the
    // start of Take, TakeUnparsed and Flush, so it holds only the lines the latest call joined.
    if (m_bKeep)
        m_Epoch.fix.sentences.push_back(line);
    if (m_bReport)
        m_Joined.push_back(line);
}

void CGpsEpochAssembler::Open(const CString& clock)
{
    // The epoch is reset before the waiting ZDA and GST are applied, so both land in the new fix.
    m_Epoch = Epoch();
    m_Epoch.open = true;
    m_Epoch.clock = clock;
    if (!clock.IsEmpty() && clock == m_strZdaClock) {
        m_Epoch.zdaDate = m_strZdaDate;
        if (m_bKeep)
            m_Epoch.fix.sentences.push_back(m_strZdaLine);
    }
    // A waiting ZDA serves only the next epoch opened, whether or not its clock matched.
    m_strZdaClock.Empty();
    if (!clock.IsEmpty() && clock == m_Gst.clock)
        JoinGst(m_strGstLine);
    // m_Gst is reset only after JoinGst, because JoinGst copies its errors.
    m_Gst = GpsGstQuality();
}

void CGpsEpochAssembler::JoinGst(const CString& line)
{
    CGpsRecordedFix& f = m_Epoch.fix.fix;
    m_Epoch.kinds |= kGst;
    // A GST raises parts just as a position sentence does.
    ++m_Epoch.fix.parts;
    Keep(line);
    f.latitudeError = m_Gst.latitudeError;
    f.longitudeError = m_Gst.longitudeError;
    f.altitudeError = m_Gst.altitudeError;
}

void CGpsEpochAssembler::Join(CNmeaParser& parser, unsigned kind, const CNmeaFix& position, const CString& line)
{
    CGpsEpochFix& f = m_Epoch.fix;
    m_Epoch.kinds |= kind;
    // Each sentence's address is recorded for the repeat test in Take.
    m_Epoch.addresses.emplace_back(parser.m_Sentence.AddressField());
    ++f.parts;
    Keep(line);
    CString why;
    const bool valid = IsGpsFixValid(parser, &why);
    const CNmeaSentence& s = parser.m_Sentence;
    // The position is the first valid sentence's; until one comes, the first sentence's.
    if (!m_Epoch.placed || (valid && !f.valid)) {
        // What other sentences gave stays; the position, time and texts are this one's.
        f.fix.TakePositionOf(position);
        m_Epoch.placed = true;
    }
    if (valid)
        f.valid = true;
    else if (f.refusal.IsEmpty())
        f.refusal = why;
    if (kind == kRmc && f.fix.date.IsEmpty())
        f.fix.date = GpsDateOfRmc(CString(s.DataFieldView(9)));
    // The height, the satellites and the quality of a GGA that states no fix
    // say nothing; of several GGAs (one a talker) the first valid one's count.
    if (kind == kGga && valid && !m_Epoch.ggaTaken) {
        m_Epoch.ggaTaken = true;
        f.fix.altitude = GpsSignedNumber(s.DataFieldView(9));
        f.fix.geoidSeparation = GpsSignedNumber(s.DataFieldView(11));
        f.fix.satellites = CountText(s.DataFieldView(7));
        f.fix.quality = CString(s.DataFieldView(6));
        f.fix.hdop = GpsPlainNumber(s.DataFieldView(8));
        f.fix.dgpsAge = GpsPlainNumber(s.DataFieldView(13));
        f.fix.dgpsStation = CountText(s.DataFieldView(14));
    }
}

void CGpsEpochAssembler::Close(std::vector<CGpsEpochFix>& done)
{
    if (!m_Epoch.open)
        return;
    CGpsEpochFix& f = m_Epoch.fix;
    // The RMC's date takes precedence. A ZDA's date of the same clock fills in only when no RMC
    // gave one.
    if (f.fix.date.IsEmpty())
        f.fix.date = m_Epoch.zdaDate;
    if (f.valid)
        f.refusal.Empty();
    // The kinds of this epoch become the expected set, so the next epoch closes as soon as it
    // holds them all.
    m_nExpected = m_Epoch.kinds;
    done.push_back(std::move(f));
    // m_Epoch is reset after the move, so the moved-from fix is never reused.
    m_Epoch = Epoch();
}

NmeaFixKind CGpsEpochAssembler::Take(CNmeaParser& parser, const CString& line, std::vector<CGpsEpochFix>& done)
{
    m_Joined.clear();
    const CString& mnemonic = parser.ParsedMnemonic;
    if (mnemonic == "GSA") {
        GpsGsaQuality gsa;
        // Among the sentences of an open epoch; the first that states a fix gives the dilutions.
        if (m_Epoch.open && ReadGpsGsa(parser.m_Sentence, gsa)) {
            m_Epoch.kinds |= kGsa;
            ++m_Epoch.fix.parts;
            Keep(line);
            if (!m_Epoch.gsaTaken) {
                m_Epoch.gsaTaken = true;
                m_Epoch.fix.fix.pdop = gsa.pdop;
                m_Epoch.fix.fix.vdop = gsa.vdop;
            }
            // A GSA can be the sentence that completes an epoch whose predecessor also had one.
            if (m_nExpected && (m_Epoch.kinds & m_nExpected) == m_nExpected)
                Close(done);
        }
        return NmeaFixKind::kNone;
    }
    if (mnemonic == "ZDA") {
        const CNmeaSentence& s = parser.m_Sentence;
        const CString clock = GpsClockKey(CString(s.DataFieldView(1)));
        const CString date = ZdaDate(s);
        if (clock.IsEmpty() || date.IsEmpty())
            return NmeaFixKind::kNone;
        // A ZDA of the open epoch's clock gives that epoch its date. Otherwise it waits for Open,
        // and a later waiting ZDA replaces an earlier one.
        if (m_Epoch.open && m_Epoch.clock == clock) {
            m_Epoch.zdaDate = date;
            if (m_bKeep)
                m_Epoch.fix.sentences.push_back(line);
        } else {
            m_strZdaClock = clock;
            m_strZdaDate = date;
            m_strZdaLine = line;
        }
        return NmeaFixKind::kNone;
    }
    const unsigned kind = KindOf(mnemonic);
    if (!kind)
        return NmeaFixKind::kNone;
    CNmeaFix position;
    const NmeaFixKind state = NmeaFixOf(parser, position);
    // A position that is not of kind kFix is returned without touching the epoch.
    if (state != NmeaFixKind::kFix)
        return state;
    const CString clock = GpsClockKey(position.timeText);
    // The same kind again: another talker's at the same time joins, the same talker's is the next epoch.
    const std::string_view address = parser.m_Sentence.AddressField();
    // For example, an epoch holding a GGA from one talker closes when a second GGA from that same
    // talker arrives. A GGA from another talker at the same clock joins the epoch instead.
    const bool repeated = m_Epoch.open && (m_Epoch.kinds & kind) &&
                          std::find(m_Epoch.addresses.begin(), m_Epoch.addresses.end(), address) !=
                              m_Epoch.addresses.end();
    // An empty clock closes any open epoch, so clockless sentences each make a fix of their own.
    if (m_Epoch.open && (repeated || clock.IsEmpty() || clock != m_Epoch.clock))
        Close(done);
    if (!m_Epoch.open)
        Open(clock);
    Join(parser, kind, position, line);
    // For example, with expected kinds GGA | RMC = 5, a GGA alone gives 1 & 5 = 1 and the epoch
    // stays open. The RMC then makes the masked value 5, which closes the epoch.
    if (m_nExpected && (m_Epoch.kinds & m_nExpected) == m_nExpected)
        Close(done);
    return state;
}

bool CGpsEpochAssembler::TakeUnparsed(const CNmeaSentence& sentence, const CString& line,
                                      std::vector<CGpsEpochFix>& done)
{
    m_Joined.clear();
    GpsGstQuality gst;
    // A false return tells the caller the sentence was not a readable GST.
    if (!ReadGpsGst(sentence, gst))
        return false;
    if (m_Epoch.open && gst.clock == m_Epoch.clock) {
        m_Gst = gst;
        JoinGst(line);
        m_Gst = GpsGstQuality();
        if (m_nExpected && (m_Epoch.kinds & m_nExpected) == m_nExpected)
            Close(done);
    } else {
        // Before the position sentences of its time, as some receivers send it.
        m_Gst = gst;
        m_strGstLine = line;
    }
    return true;
}

void CGpsEpochAssembler::Flush(std::vector<CGpsEpochFix>& done)
{
    m_Joined.clear();
    // Close does nothing when no epoch is open, so a repeated Flush adds no fix.
    Close(done);
}
