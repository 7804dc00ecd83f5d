// When to look whether others changed a table that tells nothing of its
// changes (one another program made, to which nothing of this program's is
// added), and when to compare its rows' versions with those the map holds.
//
// The server counts each table's rows inserted, updated and deleted, and a
// TRUNCATE gives it a new file: reading those is cheap, where a comparison
// has the server read every row (PgVersionDigest.h). So the counters are read about once a
// second, and a comparison follows when they moved. Other sessions hand the
// server their counts only once idle, up to some seconds after their commit,
// and a server may keep none at all: a comparison is made at a long interval
// in any case. After each comparison the next waits several times as long as
// it took, so that a large table that others change all the time is not read
// over and over.
//
// Times are milliseconds of a tick count that may wrap around.
#pragma once

#include "platform/base/Afx.h"

#include <string>

class CPgChangeWatch {
public:
    static constexpr DWORD kCountsEvery = 1000;
    static constexpr DWORD kCompareAtLeastEvery = 60000;
    // A comparison waits this many times as long as the last one took (twice
    // as long beyond the long interval), at the long interval too.
    static constexpr DWORD kPauseFactor = 4;

    // The table's counters as one text that moves whenever any of them does;
    // $1 the table's oid.
    static const char* CountsSql();

    // `counts` as read before the map read the rows (empty when they could
    // not be read: any reading then differs).
    CPgChangeWatch(std::string counts, DWORD now);

    bool CountsDue(DWORD now) const;
    void CountsAsked(DWORD now) { m_CountsAt = now; }
    void CountsCame(const std::string& counts);

    bool CompareDue(DWORD now) const;
    void CompareSent(DWORD now);
    void CompareCame(DWORD now);
    // A comparison that failed, or whose answer came too late to trust (a
    // save of the map's committed meanwhile): made again after the pause.
    void CompareLost(DWORD now);

private:
    std::string m_Counts;
    bool m_Wanted = false;
    bool m_Comparing = false;
    DWORD m_CountsAt = 0;
    DWORD m_SentAt = 0;
    // When the last comparison ended (the rows' first read, at the start).
    DWORD m_ComparedAt = 0;
    DWORD m_Pause = kCountsEvery;
};
