// The rows of a server-side cursor read in batches on a thread of its own,
// so that the server's work and the transfer overlap what the caller does
// with the rows before (filling a working file takes about as long as the
// server takes to send it). The connection is the feed's alone until it is
// stopped: the caller sends nothing on it meanwhile. No lock is held across
// a read from the server; at most `ahead` batches wait to be taken, so that
// a slow taker never holds a whole table in memory.
#pragma once

#include "model/store/PgConnection.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

class CPgCursorFeed {
public:
    // Starts fetching `cursor`, declared in `connection`'s open transaction,
    // `batch` rows at a time in binary. `look`, when given, is called on the
    // feed's thread with each batch, in order, before the batch is handed
    // out: work on the rows that needs no more than them.
    CPgCursorFeed(CPgConnection& connection, const std::string& cursor, int batch, size_t ahead = 3,
                  std::function<void(const CPgResult&)> look = {});
    ~CPgCursorFeed();
    CPgCursorFeed(const CPgCursorFeed&) = delete;
    CPgCursorFeed& operator=(const CPgCursorFeed&) = delete;

    // The next batch in the cursor's order, waiting for it; none once the
    // cursor is read to its end. A failed fetch throws its error here, after
    // the batches read before it.
    std::optional<CPgResult> Next();
    // No fetch starts after the one under way; returns when that one ended.
    // The connection is the caller's again.
    void Stop();

private:
    void Read(CPgConnection& connection, const std::string& fetch, int batch);

    const size_t m_Ahead;
    const std::function<void(const CPgResult&)> m_Look;
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::deque<CPgResult> m_Batches;
    bool m_Ended = false;
    bool m_Stopping = false;
    std::exception_ptr m_Error;
    std::thread m_Reader;
};
