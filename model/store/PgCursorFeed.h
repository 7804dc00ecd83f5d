// The rows of a server-side cursor read in batches on a thread of its own,
// so that the server's work and the transfer overlap what the caller does
// with the rows before (filling a working file takes about as long as the
// server takes to send it). The connection is the feed's alone until it is
// stopped: the caller sends nothing on it meanwhile. No lock is held across
// a read from the server; at most `ahead` batches wait to be taken, so that
// a slow taker never holds a whole table in memory. Work on each batch that
// needs no more than its rows (`look`) runs on a thread of its own again:
// on the reading thread it kept the server waiting for the next fetch.
//
// The feed's fetches never call the connection's own keep-alive (it asks the
// window, whose thread is the taker's): the taker waits for batches in steps
// and asks its keep-alive there. Stopping lets a fetch under way end for a
// second (a live server's batch comes in milliseconds, and the connection
// stays usable) and then gives it up, which closes the connection, as a wait
// given up on the window's thread does.
#pragma once

#include "model/store/PgConnection.h"

#include <atomic>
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
    // `batch` rows at a time in binary. `look`, when given, is called on a
    // thread of the feed's with each batch, in order, before the batch is
    // handed out, while the next batches are fetched: work on the rows that
    // needs no more than them. What it throws is thrown by Next, after the
    // batches it looked at.
    CPgCursorFeed(CPgConnection& connection, const std::string& cursor, int batch, size_t ahead = 3,
                  std::function<void(const CPgResult&)> look = {});
    ~CPgCursorFeed();
    CPgCursorFeed(const CPgCursorFeed&) = delete;
    CPgCursorFeed& operator=(const CPgCursorFeed&) = delete;

    // The next batch in the cursor's order, waiting for it in steps of at
    // most 50 ms and calling `keepAlive` between them; none once the cursor
    // is read to its end or `keepAlive` gave up (then GivenUp(), the feed
    // stopped). A failed fetch throws its error here, after the batches read
    // before it.
    std::optional<CPgResult> Next(const std::function<bool()>& keepAlive = {});
    bool GivenUp() const { return m_GivenUp; }
    // No fetch starts after the one under way, which is given up when it
    // has not ended within a second (the connection is then closed); returns
    // when the feed's thread ended. The connection is the caller's again.
    void Stop();

private:
    void Read(CPgConnection& connection, const std::string& fetch, int batch);
    // Looks at the fetched batches in order and hands them out.
    void Look();

    const size_t m_Ahead;
    const std::function<void(const CPgResult&)> m_Look;
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::deque<CPgResult> m_Fetched;   // not looked at yet
    size_t m_Looking = 0;              // 1 while a batch is looked at
    std::deque<CPgResult> m_Batches;   // to be taken
    bool m_ReadEnded = false;   // the reading thread fetches no more
    bool m_Ended = false;       // nor is any batch handed out after those taken
    bool m_Stopping = false;
    std::atomic<bool> m_Abandoned{false};
    bool m_GivenUp = false;   // the taker's alone
    std::exception_ptr m_Error;
    std::thread m_Reader;
    std::thread m_Looker;
};
