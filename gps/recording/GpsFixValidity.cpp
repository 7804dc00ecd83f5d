// The validity of a position sentence, read from its status, quality and mode fields.
#include "gps/recording/GpsFixValidity.h"

#include "gps/nmea/NmeaParser.h"

#include <string_view>

namespace {
// A field as the reason shows it: its text, or "empty".
CString Shown(std::string_view field)
{
    return field.empty() ? CString("empty") : CString(field);
}

bool Refuse(CString* why, const CString& what, std::string_view field)
{
    if (why)
        *why = what + " " + Shown(field);
    return false;
}

// The status letter (field `status`) and the mode indicator (field `mode`,
// absent before NMEA 2.3) of an RMC or a GLL.
bool StatusAndMode(const CNmeaSentence& s, int status, int mode, const char* name, CString* why)
{
    const std::string_view statusText = s.DataFieldView(status);
    if (statusText != "A")
        return Refuse(why, CString(name) + " status", statusText);
    const std::string_view modeText = s.DataFieldView(mode);
    if (modeText == "N")
        return Refuse(why, CString(name) + " mode", modeText);
    return true;
}
}

bool IsGpsFixValid(CNmeaParser& parser, CString* why)
{
    if (why)
        why->Empty();
    const CNmeaSentence& s = parser.m_Sentence;
    const CString& m = parser.ParsedMnemonic;
    if (m == "RMC")
        return StatusAndMode(s, 2, 12, "RMC", why);
    if (m == "GLL")
        return StatusAndMode(s, 6, 7, "GLL", why);
    if (m == "GGA") {
        const std::string_view quality = s.DataFieldView(6);
        if (quality.size() == 1 && quality[0] >= '1' && quality[0] <= '8')
            return true;
        return Refuse(why, "GGA fix quality", quality);
    }
    return false;
}
