// Corrections on their way to a receiver on a pseudo-terminal that reads them
// late: the port's writes time out again and again (the clock is sped up, so
// a time-out is 5 ms), and still every byte arrives, in order; a receiver too
// far behind loses the oldest whole chunks, counted; a port that closes
// loses what waited for it, counted, and takes no more.
#include <gtest/gtest.h>

#include "gps/link/GpsReceiverLink.h"
#include "gps/link/ReceiverWriteQueue.h"
#include "platform/base/Clock.h"
#include "platform/testing/SerialPeer.h"
#include "tests/gps/support/WaitFor.h"

#include <atomic>
#include <random>

namespace {
using testsupport::WaitFor;

// Chunk `index` of `size` bytes: its index in its first two bytes, then bytes of every value.
std::string Chunk(unsigned index, size_t size, std::mt19937& random)
{
    std::string chunk(size, '\0');
    for (char& c : chunk)
        c = (char)(random() & 0xFF);
    chunk[0] = (char)(index >> 8);
    chunk[1] = (char)(index & 0xFF);
    return chunk;
}

class ReceiverWriteQueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AfxSetTestClockScale(0.01);
        ASSERT_TRUE(peer.IsOpen());
        peer.MapAs("COM7");
        // No reader: the test plays a receiver that sends nothing and reads late.
        ASSERT_EQ(link.OpenPort("COM7", 9600), 1);
    }
    void TearDown() override
    {
        link.ClosePort();
        AfxSetTestClockScale(1.0);
    }
    // A queue writing to the link's port, counting the writes the port cut short.
    std::unique_ptr<CReceiverWriteQueue> Queue(size_t bound)
    {
        return std::make_unique<CReceiverWriteQueue>(
            [this](const BYTE* data, size_t size, size_t& written) {
                DWORD n = 0;
                const BOOL ok = CGpsReceiverLink::WriteSomeToReceiver(data, (DWORD)size, n);
                written = n;
                if (ok && n < size)
                    ++shortWrites;
                return ok != FALSE;
            },
            [] { return CGpsReceiverLink::CanWriteToReceiver() != FALSE; }, bound);
    }

    SerialPeer peer;
    CGpsReceiverLink link;
    std::atomic<int> shortWrites{0};
};
}

TEST_F(ReceiverWriteQueueTest, ASlowReceiverGetsEveryByteInOrder)
{
    auto queue = Queue(1 << 20);
    std::mt19937 random(65);
    std::string sent;
    for (unsigned i = 0; i < 160; ++i) {
        const std::string chunk = Chunk(i, 700 + random() % 1400, random);
        ASSERT_TRUE(queue->Push((const BYTE*)chunk.data(), chunk.size()));
        sent += chunk;
    }
    // The terminal holds a few kilobytes: the writes run into their time-outs before anything is read.
    ASSERT_TRUE(WaitFor([&] { return shortWrites > 0; }));
    // Read a kilobyte at a time.
    for (size_t atLeast = 1024; atLeast < sent.size(); atLeast += 1024)
        ASSERT_GE(peer.Received(atLeast, 60000).size(), atLeast);
    ASSERT_EQ(peer.Received(sent.size(), 60000).size(), sent.size());
    EXPECT_TRUE(peer.Received() == sent) << "the receiver was given other bytes, or in another order";
    ASSERT_TRUE(WaitFor([&] { return queue->GetStatus().pending == 0; }));
    const auto status = queue->GetStatus();
    EXPECT_EQ(status.written, sent.size());
    EXPECT_EQ(status.dropped + status.lost + status.drops, 0u);
}

TEST_F(ReceiverWriteQueueTest, AReceiverTooFarBehindLosesTheOldestWholeChunksCounted)
{
    auto queue = Queue(8 * 1024);
    std::mt19937 random(66);
    std::vector<std::string> chunks;
    size_t total = 0;
    for (unsigned i = 0; i < 64; ++i) {
        chunks.push_back(Chunk(i, 1024, random));
        ASSERT_TRUE(queue->Push((const BYTE*)chunks.back().data(), 1024));
        total += 1024;
    }
    const auto full = queue->GetStatus();
    EXPECT_GT(full.drops, 0u);
    EXPECT_LE(full.pending, 8u * 1024);
    // The receiver reads at last: what it gets is whole chunks in their order, the newest among them.
    ASSERT_EQ(peer.Received(total - full.dropped, 60000).size(), total - full.dropped);
    const std::string received = peer.Received();
    size_t at = 0;
    int last = -1;
    while (at < received.size()) {
        ASSERT_LE(at + 1024, received.size());
        const unsigned index = ((unsigned char)received[at] << 8) | (unsigned char)received[at + 1];
        ASSERT_LT(index, chunks.size());
        ASSERT_GT((int)index, last) << "a chunk came out of order or twice";
        ASSERT_TRUE(received.compare(at, 1024, chunks[index]) == 0) << "chunk " << index << " was cut or changed";
        last = (int)index;
        at += 1024;
    }
    EXPECT_EQ(last, 63);
    // The writer counts a chunk once its write returned, which may be after the receiver read it.
    ASSERT_TRUE(WaitFor([&] { return queue->GetStatus().pending == 0; }));
    const auto status = queue->GetStatus();
    EXPECT_EQ(status.written + status.dropped, total);
    EXPECT_EQ(status.pending, 0u);
}

TEST_F(ReceiverWriteQueueTest, APortThatClosesLosesWhatWaitedAndTakesNoMore)
{
    auto queue = Queue(1 << 20);
    const std::string bytes(64 * 1024, '\xD3');
    ASSERT_TRUE(queue->Push((const BYTE*)bytes.data(), bytes.size()));
    ASSERT_TRUE(WaitFor([&] { return shortWrites > 0; }));
    link.ClosePort();
    ASSERT_TRUE(WaitFor([&] { return queue->GetStatus().pending == 0; }));
    const auto status = queue->GetStatus();
    EXPECT_GT(status.lost, 0u);
    EXPECT_EQ(status.written + status.lost, bytes.size());
    EXPECT_FALSE(queue->Push((const BYTE*)bytes.data(), 1));
}
