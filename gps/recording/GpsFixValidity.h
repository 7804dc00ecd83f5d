// Whether a position sentence states a fix: the one rule by which the GPS
// Data window, a recording's journal and its recovery, and the GPS log import
// keep a position or refuse it. The sentence says so itself: an RMC with
// status A, a GGA with fix quality 1 to 8, a GLL with status A; a mode
// indicator N (no fix) refuses an RMC or a GLL whatever its status. The count
// of satellites says nothing here: a receiver may leave it empty.
#pragma once

#include "platform/base/CString.h"

class CNmeaParser;

// For the GGA, GLL or RMC the parser accepted last: true when it states a fix;
// else false, with `why` ("RMC status V", "GGA fix quality 0", "GLL mode N").
// False, `why` empty, for any other sentence.
bool IsGpsFixValid(CNmeaParser& parser, CString* why = nullptr);
