// Work cut into bands: every row done exactly once, whatever the count, the
// smallest band and the most bands; calls made from a band or from several
// threads at once complete on their own threads.
#include "platform/base/Bands.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace {

// The bands of one call, checked to cover [0, count) once.
::testing::AssertionResult CoversOnce(long count, long minimumBand)
{
    // One counter per row, atomic because bands may run on several threads at once and bump their
    // rows concurrently.
    std::vector<std::atomic<int>> done((size_t)count);
    // The callback can run on several threads, so inserts into the shared set of bands are
    // serialised by this mutex.
    std::mutex mutex;
    std::set<std::pair<long, long>> bands;
    AfxForEachBand(count, minimumBand, [&](long first, long last) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            bands.insert({first, last});
        }
        for (long i = first; i < last; ++i)
            ++done[(size_t)i];
    });
    // Each row in [0, count) must have been counted exactly once: zero means a gap between bands,
    // two means an overlap.
    for (long i = 0; i < count; ++i)
        if (done[(size_t)i] != 1)
            return ::testing::AssertionFailure() << "row " << i << " done " << done[(size_t)i] << " times";
    // A band below minimumBand passes only when it is the one band of the call, as with 5 rows and
    // a minimum of 64.
    for (const auto& [first, last] : bands)
        if (last - first < minimumBand && bands.size() > 1)
            return ::testing::AssertionFailure() << "band " << first << "-" << last << " below " << minimumBand;
    return ::testing::AssertionSuccess();
}

// Sets the most bands for its scope and puts back the value AfxSetMaxBands returned, so one case's
// limit never leaks into the next.
class MaxBands {
public:
    explicit MaxBands(int bands) : m_previous(AfxSetMaxBands(bands)) {}
    ~MaxBands() { AfxSetMaxBands(m_previous); }

private:
    int m_previous;
};

TEST(Bands, EveryRowOnceWhateverTheCut)
{
    for (int most : {1, 2, 3, 4, 7})
        for (long count : {0L, 1L, 2L, 5L, 16L, 17L, 1000L, 1001L})
            for (long minimum : {0L, 1L, 3L, 64L, 5000L}) {
                // Built inside the innermost loop, so the limit is set and restored for every
                // combination of bands, count and minimum.
                MaxBands bands(most);
                EXPECT_TRUE(CoversOnce(count, minimum)) << most << " bands, " << count << " rows, at least " << minimum;
            }
}

TEST(Bands, CallsFromABandAndFromOtherThreadsComplete)
{
    MaxBands bands(4);
    std::atomic<long> inner{0};
    // A call made from inside a band must finish without waiting on the threads already busy with
    // the outer call: 8 outer rows each run 10 inner rows, giving 80.
    AfxForEachBand(8, 1, [&](long first, long last) {
        for (long i = first; i < last; ++i)
            AfxForEachBand(10, 1, [&](long f, long l) { inner += l - f; });
    });
    EXPECT_EQ(inner.load(), 80);

    std::atomic<long> total{0};
    std::vector<std::thread> threads;
    // Four threads each make 200 calls over 64 rows with bands of at least 4, so the total is 4 ×
    // 200 × 64 = 51200.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int round = 0; round < 200; ++round)
                AfxForEachBand(64, 4, [&](long first, long last) { total += last - first; });
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(total.load(), 4L * 200 * 64);
}

} // namespace
