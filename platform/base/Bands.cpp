// The band pool (Bands.h): workers wait for a call on a condition variable
// and take its bands one at a time, as the calling thread does, which then
// waits until the last band is done. One call at a time uses the pool; the
// pool is never torn down, as its workers may outlive every owner.
#include "platform/base/Bands.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Enough to share a repaint's rows; more would only wait on the memory.
constexpr int kMostBands = 4;

class BandPool {
public:
    // Whether the pool took the call; false when another call has it.
    bool Run(long count, long bands, const std::function<void(long, long)>& work)
    {
        std::unique_lock<std::mutex> turn(m_turn, std::try_to_lock);
        if (!turn.owns_lock())
            return false;
        unsigned long long generation;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            while ((long)m_workers.size() < bands - 1)
                m_workers.emplace_back([this] { Serve(); });
            m_work = &work;
            m_count = count;
            m_bands = bands;
            m_next = 0;
            m_done = 0;
            generation = ++m_generation;
        }
        m_start.notify_all();
        TakeBands(generation);
        std::unique_lock<std::mutex> lock(m_mutex);
        m_finished.wait(lock, [&] { return m_done == m_bands; });
        m_work = nullptr;
        return true;
    }

private:
    void Serve()
    {
        unsigned long long seen = 0;
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_start.wait(lock, [&] { return m_generation != seen; });
                seen = m_generation;
            }
            TakeBands(seen);
        }
    }

    // Bands of the call `generation` until none is left; a worker that wakes
    // late finds the call over (every band done) or another one begun.
    void TakeBands(unsigned long long generation)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (m_generation == generation && m_next < m_bands) {
            const long band = m_next++;
            const long first = m_count * band / m_bands, last = m_count * (band + 1) / m_bands;
            const std::function<void(long, long)>& work = *m_work;
            lock.unlock();
            work(first, last);
            lock.lock();
            if (++m_done == m_bands)
                m_finished.notify_all();
        }
    }

    std::mutex m_turn;  // held by the call that has the pool
    std::mutex m_mutex; // guards everything below
    std::condition_variable m_start, m_finished;
    std::vector<std::thread> m_workers;
    const std::function<void(long, long)>* m_work = nullptr;
    long m_count = 0, m_bands = 0, m_next = 0, m_done = 0;
    unsigned long long m_generation = 0;
};

std::atomic<int> g_maxBands{0}; // 0: as many as the processors, at most kMostBands

int MaxBands()
{
    const int set = g_maxBands.load();
    if (set > 0)
        return set;
    return std::clamp((int)std::thread::hardware_concurrency(), 1, kMostBands);
}

} // namespace

void AfxForEachBand(long count, long minimumBand, const std::function<void(long, long)>& work)
{
    if (count <= 0)
        return;
    const long bands = std::clamp(count / std::max(minimumBand, 1L), 1L, (long)MaxBands());
    if (bands > 1) {
        static BandPool* pool = new BandPool;
        if (pool->Run(count, bands, work))
            return;
    }
    work(0, count);
}

int AfxSetMaxBands(int bands)
{
    return g_maxBands.exchange(std::max(bands, 1));
}
