// Fixes of parsed sentences: the position's form and range, the time field.
#include "gps/nmea/NmeaFix.h"

#include "gps/nmea/NmeaParser.h"

namespace {
// The time field of the sentence classes that carry one next to a position.
const CString& TimeTextOf(CNmeaParser& parser)
{
    // The empty text is static because a reference to a temporary would not outlive the return.
    static const CString none;
    const CString& m = parser.ParsedMnemonic;
    if (m == "GGA")
        return parser.GGA.m_TimeText;
    if (m == "GLL")
        return parser.GLL.m_TimeText;
    if (m == "RMC")
        return parser.RMC.m_TimeText;
    if (m == "GXA")
        return parser.GXA.m_TimeText;
    // Any other mnemonic has a time text only when its registered message belongs to the waypoint
    // family.
    if (auto* waypoint = dynamic_cast<CNmeaWaypointFix*>(parser.FindRegistered(m)))
        return waypoint->m_TimeText;
    return none;
}
}

bool IsNmeaFixSentence(const CString& mnemonic)
{
    return mnemonic == "GGA" || mnemonic == "GLL" || mnemonic == "RMC";
}

CString NmeaClockText(const CString& timeField)
{
    if (!IsNmeaTimeOfDay(timeField))
        return CString();
    // The characters are taken two at a time from the start: "123519.00" gives "12:35:19".
    return timeField.Mid(0, 2) + ":" + timeField.Mid(2, 2) + ":" + timeField.Mid(4, 2);
}

NmeaFixKind NmeaFixOf(CNmeaParser& parser, CNmeaFix& fix, bool withTexts)
{
    const CNmeaPosition& p = parser.LastPosition;
    // The fix is left untouched when no position is stated.
    if (!p.IsStated())
        return NmeaFixKind::kNone;
    const CString& time = TimeTextOf(parser);
    // An empty time field is allowed, but a time field that is not a time of day makes the whole
    // fix kImpossible.
    if (!p.IsUsable() || (!time.IsEmpty() && !IsNmeaTimeOfDay(time)))
        return NmeaFixKind::kImpossible;
    fix.latitude = p.m_Latitude.SignedDegrees();
    fix.longitude = p.m_Longitude.SignedDegrees();
    fix.rawLatitude = p.m_Latitude.m_dValue;
    fix.rawLongitude = p.m_Longitude.m_dValue;
    if (withTexts) {
        fix.latitudeText = p.m_Latitude.m_strText;
        fix.longitudeText = p.m_Longitude.m_strText;
        fix.timeText = time;
    }
    // Only GGA reports satellites in use; fixes from any other sentence get -1.
    fix.satellites = parser.ParsedMnemonic == "GGA" ? parser.GGA.m_SatellitesUsed : -1;
    return NmeaFixKind::kFix;
}
