// A server that makes the program wait, for the tests of what must not wait
// for it: a server process stopped as a hung one is, and the map's looks for
// rows other editors saved, counted in looks, not in time.
#pragma once

#include "model/layers/MapModel.h"
#include "model/store/PgConnection.h"

#include <signal.h>

// A server process stopped (SIGSTOP), started again at the end.
class StoppedBackend {
public:
    explicit StoppedBackend(int pid) : m_pid(pid) { m_stopped = pid > 0 && ::kill(pid, SIGSTOP) == 0; }
    ~StoppedBackend() { Resume(); }
    StoppedBackend(const StoppedBackend&) = delete;
    StoppedBackend& operator=(const StoppedBackend&) = delete;
    bool Stopped() const { return m_stopped; }
    void Resume()
    {
        if (m_stopped)
            ::kill(m_pid, SIGCONT);
        m_stopped = false;
    }

private:
    int m_pid;
    bool m_stopped = false;
};

// The rows read in over `looks` looks of `map` as its timer makes them: a
// look sends what it asks without waiting and a later one reads in what
// came; `connection` (the layers') answers each look's statement before the
// next, as a statement of it waits for the one sent ahead.
inline int PollUntilRead(CMapModel& map, CPgConnection& connection, int looks = 5)
{
    int read = 0;
    for (int look = 0; look < looks; ++look) {
        read += map.PollTableLayers();
        if (connection.IsOpen())
            connection.Exec("SELECT 1");
    }
    return read;
}
