// The GPS preferences.
#include "core/GpsPreferences.h"

#include <cstring>

GpsPreferences g_GpsPreferences;

CString GpsAntennaHeightText(const CString& text)
{
    CString t = text;
    t.Trim();
    // Digits with one point at most and an optional sign, no exponent: what
    // the user wrote is what the nodes keep.
    const char* s = t.GetString();
    size_t i = (*s == '-' || *s == '+') ? 1 : 0;
    bool digit = false, point = false;
    for (; s[i]; ++i) {
        if (s[i] >= '0' && s[i] <= '9')
            digit = true;
        else if (s[i] == '.' && !point)
            point = true;
        else
            return "0";
    }
    if (!digit || std::strlen(s) > 16)
        return "0";
    return t;
}
