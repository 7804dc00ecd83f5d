// The queue of corrections for the receiver and its writing thread.
#include "gps/link/ReceiverWriteQueue.h"

#include <algorithm>

CReceiverWriteQueue::CReceiverWriteQueue(Writer writer, Ready ready, size_t bound)
    : m_Writer(std::move(writer)), m_Ready(std::move(ready)), m_nBound(bound)
{
    // The thread is started in the body, after every member is built, because Run reads the lock,
    // queue and stop flag at once.
    m_Thread = std::thread([this] { Run(); });
}

CReceiverWriteQueue::~CReceiverWriteQueue()
{
    {
        std::lock_guard lock(m_Lock);
        // The flag is set under the lock so that Run's wait predicate cannot miss it between its
        // check and its sleep.
        m_bStop = true;
    }
    m_Wake.notify_all();
    // Run leaves only between writes, since each write runs without the lock, so this join waits
    // for the write under way.
    m_Thread.join();
}

bool CReceiverWriteQueue::Push(const BYTE* data, size_t size)
{
    if (size == 0)
        return true;
    // This is asked before the lock is taken; a refusal leaves the queue and its counts as they
    // were.
    if (m_Ready && !m_Ready())
        return false;
    {
        std::lock_guard lock(m_Lock);
        // Room is made from the oldest chunks; the chunk being written is never cut.
        bool dropped = false;
        // Only queued chunks are dropped, so a push larger than the bound empties the queue and is
        // still queued. With a bound of 64 KiB and 60 KiB queued in three 20 KiB chunks, a 10 KiB
        // push drops one chunk and leaves 50 KiB pending.
        while (!m_Chunks.empty() && m_Status.pending + size > m_nBound) {
            m_Status.pending -= m_Chunks.front().size();
            m_Status.dropped += m_Chunks.front().size();
            m_Chunks.pop_front();
            dropped = true;
        }
        // Counts pushes that had to drop chunks, not the chunks dropped.
        if (dropped)
            ++m_Status.drops;
        m_Chunks.emplace_back(reinterpret_cast<const char*>(data), size);
        m_Status.pending += size;
    }
    m_Wake.notify_one();
    return true;
}

CReceiverWriteQueue::Status CReceiverWriteQueue::GetStatus() const
{
    std::lock_guard lock(m_Lock);
    return m_Status;
}

void CReceiverWriteQueue::Run()
{
    std::unique_lock lock(m_Lock);
    for (;;) {
        m_Wake.wait(lock, [this] { return m_bStop || !m_Chunks.empty(); });
        if (m_bStop)
            return;
        // The chunk leaves the queue before its write, so Push cannot drop it.
        const std::string chunk = std::move(m_Chunks.front());
        m_Chunks.pop_front();
        size_t at = 0;
        bool failed = false;
        // A write that takes part of the chunk, or none of it, is followed by another for the
        // rest.
        while (at < chunk.size() && !m_bStop && !failed) {
            lock.unlock();
            size_t written = 0;
            failed = !m_Writer(reinterpret_cast<const BYTE*>(chunk.data()) + at, chunk.size() - at, written);
            lock.lock();
            // The clamp keeps `at` within the chunk and keeps `pending` from falling below zero.
            written = std::min(written, chunk.size() - at);
            at += written;
            m_Status.written += written;
            m_Status.pending -= written;
        }
        if (failed) {
            // The port is gone: what waited for it cannot reach this receiver.
            unsigned long long left = chunk.size() - at;
            for (const std::string& c : m_Chunks)
                left += c.size();
            m_Chunks.clear();
            m_Status.lost += left;
            m_Status.pending -= left;
        } else if (at < chunk.size()) {
            // The rest of a chunk cut off by the stop leaves `pending` but is not counted as lost.
            m_Status.pending -= chunk.size() - at;   // stopped
        }
    }
}
