/*
 * Fetches a server-side cursor in batches on a reading thread, passes each batch through an
 * optional look on a second thread, and hands batches to the taker through Next. The three share
 * two queues, a count of the batch being looked at, and end, stop and error flags, all under one
 * mutex and one condition variable. Stop ends both threads, and the destructor calls it.
 */
#include "model/store/PgCursorFeed.h"

#include <chrono>
#include <utility>

CPgCursorFeed::CPgCursorFeed(CPgConnection& connection, const std::string& cursor, int batch, size_t ahead,
                             std::function<void(const CPgResult&)> look)
    : m_Ahead(ahead < 1 ? 1 : ahead), m_Look(std::move(look))
{
    // With batch 500 and cursor c, this builds FETCH 500 FROM c.
    const std::string fetch = "FETCH " + std::to_string(batch) + " FROM " + cursor;
    m_Reader = std::thread([this, &connection, fetch, batch] { Read(connection, fetch, batch); });
    if (m_Look)
        m_Looker = std::thread([this] { Look(); });
}

CPgCursorFeed::~CPgCursorFeed()
{
    Stop();
}

void CPgCursorFeed::Read(CPgConnection& connection, const std::string& fetch, int batch)
{
    try {
        // Set on this thread while the taker leaves the connection alone;
        // the taker's keep-alive is back when the scope ends, before join.
        CPgConnection::WaitScope scope(connection, [this] { return !m_Abandoned.load(); });
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(m_Mutex);
                // The reader waits for room before each fetch, so no fetch is made while ahead
                // batches are held in any stage.
                m_Changed.wait(lock, [this] {
                    return m_Stopping || m_Fetched.size() + m_Looking + m_Batches.size() < m_Ahead;
                });
                if (m_Stopping)
                    break;
            }
            // The fetch runs without the lock, so Next and Look proceed while the server answers.
            CPgResult rows = connection.Exec(fetch, {}, true);
            // A short batch marks the end. With batch 1000 and 3000 rows, the fourth fetch returns
            // 0 rows and is still queued as an empty last batch.
            const bool last = rows.Rows() < batch;
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                (m_Look ? m_Fetched : m_Batches).push_back(std::move(rows));
                m_ReadEnded = last;
                if (last && !m_Look)
                    m_Ended = true;
            }
            m_Changed.notify_all();
            // Returning here skips the block after the catch, since m_ReadEnded and m_Ended were
            // already set above.
            if (last)
                return;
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

void CPgCursorFeed::Look()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    for (;;) {
        m_Changed.wait(lock, [this] { return m_Stopping || !m_Fetched.empty() || m_ReadEnded; });
        // Once the read has ended and nothing fetched is left, the loop ends and the feed is
        // marked ended.
        if (m_Stopping || m_Fetched.empty())
            break;
        CPgResult rows = std::move(m_Fetched.front());
        m_Fetched.pop_front();
        m_Looking = 1;
        lock.unlock();
        try {
            // The callback runs without the lock, while m_Looking still counts the batch against
            // the reader's room.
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

std::optional<CPgResult> CPgCursorFeed::Next(const std::function<bool()>& keepAlive)
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    while (!m_Changed.wait_for(lock, std::chrono::milliseconds(50),
                               [this] { return !m_Batches.empty() || m_Ended; })) {
        // With no keep-alive the wait just repeats, since this feed has no scope keep-alive of its
        // own to ask.
        if (!keepAlive)
            continue;
        // Not under the lock: the keep-alive may run the window's events.
        lock.unlock();
        const bool goOn = keepAlive();
        if (!goOn) {
            m_GivenUp = true;
            // Stop joins the threads, so Next returns only after they ended.
            Stop();
            return std::nullopt;
        }
        lock.lock();
    }
    if (!m_Batches.empty()) {
        CPgResult rows = std::move(m_Batches.front());
        m_Batches.pop_front();
        lock.unlock();
        m_Changed.notify_all();
        return rows;
    }
    if (m_Error)
        std::rethrow_exception(m_Error);
    return std::nullopt;
}

void CPgCursorFeed::Stop()
{
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Stopping = true;
        m_Changed.notify_all();
        // If the fetch has not ended within a second, m_Abandoned makes the condition given to the
        // reader's WaitScope false, giving the fetch up.
        if (!m_Changed.wait_for(lock, std::chrono::seconds(1), [this] { return m_ReadEnded; }))
            m_Abandoned = true;
    }
    if (m_Reader.joinable())
        m_Reader.join();
    if (m_Looker.joinable())
        m_Looker.join();
}
