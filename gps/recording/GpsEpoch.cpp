// Gathering the sentences of one epoch into a fix.
#include "gps/recording/GpsEpoch.h"

#include "gps/nmea/NmeaParser.h"
#include "gps/recording/GpsFixValidity.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {
constexpr unsigned kGga = 1, kGll = 2, kRmc = 4;

unsigned KindOf(const CString& mnemonic)
{
    if (mnemonic == "GGA")
        return kGga;
    if (mnemonic == "GLL")
        return kGll;
    if (mnemonic == "RMC")
        return kRmc;
    return 0;
}

// A number field as written, when it is one (a height may be negative); else empty.
CString NumberText(std::string_view field)
{
    const std::string text(field);
    if (text.empty())
        return CString();
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (!end || *end != '\0' || !std::isfinite(value) || text.find_first_of("xXpPnN") != std::string::npos)
        return CString();
    return CString(text.c_str());
}

// The count of a field of digits as "%i"; empty for an empty field or another text.
CString CountText(std::string_view field)
{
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
    return GpsDateOf(atoi(std::string(day).c_str()), atoi(std::string(month).c_str()), atoi(std::string(year).c_str()));
}
}

CString GpsClockKey(const CString& timeText)
{
    if (!IsNmeaTimeOfDay(timeText))
        return CString();
    std::string key = timeText.GetString();
    const size_t dot = key.find('.');
    if (dot != std::string::npos) {
        while (key.size() > dot + 1 && key.back() == '0')
            key.pop_back();
        if (key.size() == dot + 1)
            key.pop_back();
    }
    return CString(key.c_str());
}

void CGpsEpochAssembler::Open(const CString& clock)
{
    m_Epoch = Epoch();
    m_Epoch.open = true;
    m_Epoch.clock = clock;
    if (!clock.IsEmpty() && clock == m_strZdaClock) {
        m_Epoch.zdaDate = m_strZdaDate;
        if (m_bKeep)
            m_Epoch.fix.sentences.push_back(m_strZdaLine);
    }
    m_strZdaClock.Empty();
}

void CGpsEpochAssembler::Join(CNmeaParser& parser, unsigned kind, const CNmeaFix& position, const CString& line)
{
    CGpsEpochFix& f = m_Epoch.fix;
    m_Epoch.kinds |= kind;
    ++f.parts;
    if (m_bKeep)
        f.sentences.push_back(line);
    CString why;
    const bool valid = IsGpsFixValid(parser, &why);
    const CNmeaSentence& s = parser.m_Sentence;
    // The position is the first valid sentence's; until one comes, the first sentence's.
    if (!m_Epoch.placed || (valid && !f.valid)) {
        const CString keepDate = f.fix.date, keepAltitude = f.fix.altitude, keepGeoid = f.fix.geoidSeparation,
                      keepSatellites = f.fix.satellites;
        f.fix = CGpsRecordedFix::Of(position, keepSatellites);
        f.fix.date = keepDate;
        f.fix.altitude = keepAltitude;
        f.fix.geoidSeparation = keepGeoid;
        m_Epoch.placed = true;
    }
    if (valid)
        f.valid = true;
    else if (f.refusal.IsEmpty())
        f.refusal = why;
    if (kind == kRmc && f.fix.date.IsEmpty())
        f.fix.date = GpsDateOfRmc(CString(s.DataFieldView(9)));
    // The height and the satellites of a GGA that states no fix say nothing.
    if (kind == kGga && valid) {
        f.fix.altitude = NumberText(s.DataFieldView(9));
        f.fix.geoidSeparation = NumberText(s.DataFieldView(11));
        f.fix.satellites = CountText(s.DataFieldView(7));
    }
}

void CGpsEpochAssembler::Close(std::vector<CGpsEpochFix>& done)
{
    if (!m_Epoch.open)
        return;
    CGpsEpochFix& f = m_Epoch.fix;
    if (f.fix.date.IsEmpty())
        f.fix.date = m_Epoch.zdaDate;
    if (f.valid)
        f.refusal.Empty();
    m_nExpected = m_Epoch.kinds;
    done.push_back(std::move(f));
    m_Epoch = Epoch();
}

NmeaFixKind CGpsEpochAssembler::Take(CNmeaParser& parser, const CString& line, std::vector<CGpsEpochFix>& done)
{
    const CString& mnemonic = parser.ParsedMnemonic;
    if (mnemonic == "ZDA") {
        const CNmeaSentence& s = parser.m_Sentence;
        const CString clock = GpsClockKey(CString(s.DataFieldView(1)));
        const CString date = ZdaDate(s);
        if (clock.IsEmpty() || date.IsEmpty())
            return NmeaFixKind::kNone;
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
    if (state != NmeaFixKind::kFix)
        return state;
    const CString clock = GpsClockKey(position.timeText);
    if (m_Epoch.open && ((m_Epoch.kinds & kind) || clock.IsEmpty() || clock != m_Epoch.clock))
        Close(done);
    if (!m_Epoch.open)
        Open(clock);
    Join(parser, kind, position, line);
    if (m_nExpected && (m_Epoch.kinds & m_nExpected) == m_nExpected)
        Close(done);
    return state;
}

void CGpsEpochAssembler::Flush(std::vector<CGpsEpochFix>& done)
{
    Close(done);
}
