// The process-wide GPS preferences (Preferences > GPS): the quality a
// recording requires of the fixes it places, the antenna's height, and how
// long a node is averaged. Filled from the profile at start-up and written
// back at exit with the other preferences; read by the GPS windows when a
// recording starts and at each poll.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

struct GpsPreferences {
    BOOL requireQuality = FALSE;      // off by default: nothing is held back
    int worstFix = 0;                 // 0 any fix, 1 GPS, 2 DGPS, 3 RTK float, 4 RTK fixed (or better)
    double maxHorizontalError = 0;    // metres; 0: no limit
    double hdopFactor = 5;            // metres of horizontal error per unit of HDOP, without GST
    CString antennaHeight = "0";      // metres above the ground, as the user wrote them
    int averageFixes = 30;            // an averaged node's fixes
    int averageSeconds = 0;           // or, when above 0, its seconds
};

extern GpsPreferences g_GpsPreferences;

// The antenna height as a number the recording can take ("1.85"); "0" for a
// text that is none.
CString GpsAntennaHeightText(const CString& text);
