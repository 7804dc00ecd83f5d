/*
 * Runs a binary COPY on a reading thread that parses the stream into batches and queues them. An
 * optional looking thread passes each batch through the look callback in order, and the taker
 * collects batches through Next. All three share the queues and flags under one mutex and wake
 * each other through one condition variable. Batch memory circulates: Spare gives it to the reader
 * and Recycle takes it back from the taker. Stop, called from Next or the destructor, ends both
 * threads before the caller uses the connection again.
 */
#include "model/store/PgCopyFeed.h"

#include "model/store/PgCopyRows.h"

#include <chrono>
#include <utility>

namespace {
// A batch is handed out once it holds this many bytes, however few its rows:
// a few batches of large objects waiting are memory enough.
constexpr size_t kBatchBytes = 16u << 20;
}

CPgCopyFeed::CPgCopyFeed(CPgConnection& connection, std::string copy, int columns, int batch, size_t ahead,
                         std::function<void(const CPgResult&)> look)
    : m_Ahead(ahead < 1 ? 1 : ahead), m_Look(std::move(look)), m_ScopeKeepAlive(connection.GetKeepAlive())
{
    // The reader starts only once every member is set, since it reaches them through this.
    m_Reader = std::thread([this, &connection, copy = std::move(copy), columns, batch] {
        Read(connection, copy, columns, batch);
    });
    if (m_Look)
        m_Looker = std::thread([this] { Look(); });
}

CPgCopyFeed::~CPgCopyFeed()
{
    Stop();
}

std::unique_ptr<PgCopiedRows> CPgCopyFeed::Spare()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (!m_Spare.empty()) {
            std::unique_ptr<PgCopiedRows> rows = std::move(m_Spare.back());
            m_Spare.pop_back();
            // Clear empties the batch but keeps its buffers, which is the point of reusing it.
            rows->Clear();
            return rows;
        }
    }
    return std::make_unique<PgCopiedRows>();
}

void CPgCopyFeed::Recycle(CPgResult&& rows)
{
    // A result that yields no storage gives nothing back; with ahead 3 at most 5 spares are kept.
    std::unique_ptr<PgCopiedRows> storage = rows.TakeCopiedRows();
    std::lock_guard<std::mutex> lock(m_Mutex);
    // As many as can be in use at once; more would only hold memory.
    if (storage && m_Spare.size() < m_Ahead + 2)
        m_Spare.push_back(std::move(storage));
}

bool CPgCopyFeed::Queue(std::unique_ptr<PgCopiedRows> rows)
{
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        // Room counts batches in every stage. With ahead 3, one fetched, one being looked at and
        // one waiting make 3, so the reader waits until the taker takes one.
        m_Changed.wait(lock,
                       [this] { return m_Stopping || m_Fetched.size() + m_Looking + m_Batches.size() < m_Ahead; });
        if (m_Stopping)
            return false;
        (m_Look ? m_Fetched : m_Batches).emplace_back(std::move(rows));
    }
    m_Changed.notify_all();
    return true;
}

void CPgCopyFeed::Read(CPgConnection& connection, const std::string& copy, int columns, int batch)
{
    try {
        // Set on this thread while the taker leaves the connection alone;
        // the taker's keep-alive is back when the scope ends, before join.
        CPgConnection::WaitScope scope(connection, [this] { return !m_Abandoned.load(); });
        CPgCopyReader reader(columns);
        std::unique_ptr<PgCopiedRows> rows = Spare();
        bool stopped = false;
        connection.CopyOut(copy, [&](const char* data, size_t length) {
            reader.Take(data, length, *rows);
            // The check runs after a whole piece was taken, so a batch may go somewhat past batch
            // rows or 16 MiB (16,777,216 bytes).
            if (rows->rows < batch && rows->bytes.size() < kBatchBytes)
                return true;
            // Queue refuses only once stopping, and then the callback returns false so no more
            // rows are taken.
            stopped = !Queue(std::move(rows));
            rows = Spare();
            return !stopped;
        });
        // After a stop the stream was cut short, so Finish, which throws without a trailer, is
        // skipped.
        if (!stopped) {
            reader.Finish();
            if (rows->rows > 0)
                Queue(std::move(rows));
        }
    } catch (...) {
        // Only the first error is kept.
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (!m_Error)
            m_Error = std::current_exception();
    }
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_ReadEnded = true;
        // With a look, its thread ends the feed once it handed out the rest.
        if (!m_Look)
            m_Ended = true;
    }
    m_Changed.notify_all();
}

void CPgCopyFeed::Look()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    for (;;) {
        // Once the read has ended and nothing fetched is left, the loop ends and the feed is
        // marked ended.
        m_Changed.wait(lock, [this] { return m_Stopping || !m_Fetched.empty() || m_ReadEnded; });
        if (m_Stopping || m_Fetched.empty())
            break;
        CPgResult rows = std::move(m_Fetched.front());
        m_Fetched.pop_front();
        m_Looking = 1;
        lock.unlock();
        try {
            // The callback runs without the lock so reading and taking go on meanwhile, while
            // m_Looking still counts the batch against Queue's room.
            m_Look(rows);
        } catch (...) {
            lock.lock();
            m_Looking = 0;
            if (!m_Error)
                m_Error = std::current_exception();
            // No batch is handed out after one not looked at, nor fetched.
            m_Stopping = true;
            break;
        }
        lock.lock();
        m_Looking = 0;
        m_Batches.push_back(std::move(rows));
        m_Changed.notify_all();
    }
    m_Ended = true;
    lock.unlock();
    m_Changed.notify_all();
}

std::optional<CPgResult> CPgCopyFeed::Next(const std::function<bool()>& keepAlive)
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    // Without any keep-alive the wait repeats in steps until a batch comes or the feed ends.
    while (!m_Changed.wait_for(lock, std::chrono::milliseconds(50),
                               [this] { return !m_Batches.empty() || m_Ended; })) {
        if (!keepAlive && !m_ScopeKeepAlive)
            continue;
        // Not under the lock: the keep-alive may run the window's events.
        lock.unlock();
        const bool goOn = (!m_ScopeKeepAlive || m_ScopeKeepAlive()) && (!keepAlive || keepAlive());
        if (!goOn) {
            m_GivenUp = true;
            Stop();
            return std::nullopt;
        }
        lock.lock();
    }
    // m_Ended is set only after the reader finished, so the stored error is reached only once the
    // queue is empty.
    if (!m_Batches.empty()) {
        CPgResult rows = std::move(m_Batches.front());
        m_Batches.pop_front();
        lock.unlock();
        // Taking a batch frees room and wakes a reader waiting in Queue.
        m_Changed.notify_all();
        return rows;
    }
    if (m_Error)
        std::rethrow_exception(m_Error);
    return std::nullopt;
}

void CPgCopyFeed::Stop()
{
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Stopping = true;
        m_Changed.notify_all();
        // If the read has not ended within a second, m_Abandoned makes the condition given to the
        // reader's WaitScope false, giving the read up.
        if (!m_Changed.wait_for(lock, std::chrono::seconds(1), [this] { return m_ReadEnded; }))
            m_Abandoned = true;
    }
    // Calling Stop again, as the destructor does after Next gave up, finds both threads already
    // joined.
    if (m_Reader.joinable())
        m_Reader.join();
    if (m_Looker.joinable())
        m_Looker.join();
}
