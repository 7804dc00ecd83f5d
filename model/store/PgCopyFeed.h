// The rows of a COPY read on a thread of its own, in batches, so that the
// server's work and the transfer overlap what the caller does with the rows
// before (filling a working file takes about as long as the server takes to
// send it). The connection is the feed's alone until it is stopped: the
// caller sends nothing on it meanwhile. No lock is held across a read from
// the server; at most `ahead` batches wait to be taken, so that a slow taker
// never holds a whole table in memory (the server waits meanwhile). Work on
// each batch that needs no more than its rows (`look`) runs on a thread of
// its own again: on the reading thread it kept the server waiting.
//
// The feed's reads never call the connection's own keep-alive (it asks the
// window, whose thread is the taker's): the taker waits for batches in steps
// and asks it there, with its own. Stopping reads and drops the rest of the
// output for a second (a live server's rest comes in that time, and the
// connection stays ready) and then gives it up, which closes the connection,
// as a wait given up on the window's thread does.
#pragma once

#include "model/store/PgConnection.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class CPgCopyFeed {
public:
    // Starts `copy`, a "COPY (SELECT ...) TO STDOUT (FORMAT binary)" of rows
    // of `columns` fields, on `connection`, its rows handed out `batch` at a
    // time (fewer where they hold many bytes). `look`, when given, is called
    // on a thread of the feed's with each batch, in order, before the batch
    // is handed out, while the next rows are read: work on the rows that
    // needs no more than them. What it throws is thrown by Next, after the
    // batches it looked at.
    CPgCopyFeed(CPgConnection& connection, std::string copy, int columns, int batch, size_t ahead = 3,
                std::function<void(const CPgResult&)> look = {});
    ~CPgCopyFeed();
    CPgCopyFeed(const CPgCopyFeed&) = delete;
    CPgCopyFeed& operator=(const CPgCopyFeed&) = delete;

    // The next batch in the output's order, waiting for it in steps of at
    // most 50 ms and calling `keepAlive` between them, and the keep-alive of
    // the connection's scope as the feed started (a server that holds the
    // read is given up as any statement's wait); none once the output is
    // read to its end or either gave up (then GivenUp(), the feed stopped).
    // A failed read throws its error here, after the batches read before it.
    std::optional<CPgResult> Next(const std::function<bool()>& keepAlive = {});
    // Gives the memory of a batch taken back for the rows still to come.
    void Recycle(CPgResult&& rows);
    bool GivenUp() const { return m_GivenUp; }
    // No more rows are taken from the output, whose rest is dropped; the
    // read is given up when it has not ended within a second (the
    // connection is then closed). Returns when the feed's threads ended.
    // The connection is the caller's again.
    void Stop();

private:
    void Read(CPgConnection& connection, const std::string& copy, int columns, int batch);
    // Queues a batch read, once there is room for it; false when stopping.
    bool Queue(std::unique_ptr<PgCopiedRows> rows);
    // Memory for the next batch: one given back, else new.
    std::unique_ptr<PgCopiedRows> Spare();
    // Looks at the batches read in order and hands them out.
    void Look();

    const size_t m_Ahead;
    const std::function<void(const CPgResult&)> m_Look;
    const std::function<bool()> m_ScopeKeepAlive;
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::deque<CPgResult> m_Fetched;   // not looked at yet
    size_t m_Looking = 0;              // 1 while a batch is looked at
    std::deque<CPgResult> m_Batches;   // to be taken
    std::vector<std::unique_ptr<PgCopiedRows>> m_Spare;
    bool m_ReadEnded = false;   // the reading thread reads no more
    bool m_Ended = false;       // nor is any batch handed out after those taken
    bool m_Stopping = false;
    std::atomic<bool> m_Abandoned{false};
    bool m_GivenUp = false;   // the taker's alone
    std::exception_ptr m_Error;
    std::thread m_Reader;
    std::thread m_Looker;
};
