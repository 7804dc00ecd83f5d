#include "model/store/PgCursorFeed.h"

#include <chrono>
#include <utility>

CPgCursorFeed::CPgCursorFeed(CPgConnection& connection, const std::string& cursor, int batch, size_t ahead,
                             std::function<void(const CPgResult&)> look)
    : m_Ahead(ahead < 1 ? 1 : ahead), m_Look(std::move(look))
{
    const std::string fetch = "FETCH " + std::to_string(batch) + " FROM " + cursor;
    m_Reader = std::thread([this, &connection, fetch, batch] { Read(connection, fetch, batch); });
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
                m_Changed.wait(lock, [this] { return m_Stopping || m_Batches.size() < m_Ahead; });
                if (m_Stopping)
                    break;
            }
            CPgResult rows = connection.Exec(fetch, {}, true);
            const bool last = rows.Rows() < batch;
            if (m_Look)
                m_Look(rows);
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                m_Batches.push_back(std::move(rows));
                m_Ended = last;
            }
            m_Changed.notify_all();
            if (last)
                return;
        }
    } catch (...) {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Error = std::current_exception();
    }
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Ended = true;
    }
    m_Changed.notify_all();
}

std::optional<CPgResult> CPgCursorFeed::Next(const std::function<bool()>& keepAlive)
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    while (!m_Changed.wait_for(lock, std::chrono::milliseconds(50),
                               [this] { return !m_Batches.empty() || m_Ended; })) {
        if (!keepAlive)
            continue;
        // Not under the lock: the keep-alive may run the window's events.
        lock.unlock();
        const bool goOn = keepAlive();
        if (!goOn) {
            m_GivenUp = true;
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
        if (!m_Changed.wait_for(lock, std::chrono::seconds(1), [this] { return m_Ended; }))
            m_Abandoned = true;
    }
    if (m_Reader.joinable())
        m_Reader.join();
}
