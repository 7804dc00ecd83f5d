// The corrections on their way to the receiver. A receiver reads its port at
// its own pace, which can be slower than a caster sends: the bytes wait here,
// in order, and a thread of the queue's own writes them as the port takes
// them, so that neither the caster's connection nor the window waits for the
// receiver and no byte is given up on a write's time-out.
//
// The queue holds at most `bound` bytes. When the receiver falls that far
// behind, the oldest whole chunks not yet begun are dropped to make room:
// corrections that old are of no use to the receiver, the newest are. What
// was dropped is counted, so that the user is told.
#pragma once

#include "platform/base/WinTypes.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class CReceiverWriteQueue {
public:
    // Writes what the receiver takes of `size` bytes within one wait (`written`,
    // possibly 0); false when it can take none (its port closed or failed).
    using Writer = std::function<bool(const BYTE* data, size_t size, size_t& written)>;
    // Whether there is a receiver to write to now.
    using Ready = std::function<bool()>;

    // 64 KiB: a minute of a busy mount point's corrections at 9600 baud.
    static constexpr size_t kDefaultBound = 64 * 1024;

    CReceiverWriteQueue(Writer writer, Ready ready, size_t bound = kDefaultBound);
    // Stops the thread after the write under way; what is still queued is not written.
    ~CReceiverWriteQueue();
    CReceiverWriteQueue(const CReceiverWriteQueue&) = delete;
    CReceiverWriteQueue& operator=(const CReceiverWriteQueue&) = delete;

    // Queues the bytes for the receiver; false, queuing nothing, when there is
    // no receiver to take them.
    bool Push(const BYTE* data, size_t size);

    struct Status {
        unsigned long long written = 0;   // bytes the receiver took
        unsigned long long pending = 0;   // bytes queued or being written
        unsigned long long dropped = 0;   // bytes dropped because the queue was full
        unsigned long long lost = 0;      // bytes queued when the receiver's port closed or failed
        unsigned drops = 0;               // times the queue was full
    };
    Status GetStatus() const;

private:
    void Run();

    Writer m_Writer;
    Ready m_Ready;
    const size_t m_nBound;

    mutable std::mutex m_Lock;   // guards the queue and the counts; never held across a write
    std::condition_variable m_Wake;
    std::deque<std::string> m_Chunks;   // not yet begun, oldest first
    Status m_Status;
    bool m_bStop = false;
    std::thread m_Thread;
};
