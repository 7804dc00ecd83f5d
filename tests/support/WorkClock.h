// Bounds on the work one step of a test does, independent of the machine's
// load: the processor time of the calling thread, which does not grow while
// the thread waits for a processor, with limits widened for the sanitized
// build, where every step costs several times more. A bound here tells a
// step that ends from one that runs away (a path quadratic in its input,
// refinement that never ends); timings themselves belong in bench/.
#pragma once

#include <time.h>

namespace testwork {

// How many times the limits are widened: the sanitizers slow work about
// three to ten times.
#if defined(__SANITIZE_ADDRESS__)
constexpr double kLimitScale = 10.0;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr double kLimitScale = 10.0;
#else
constexpr double kLimitScale = 1.0;
#endif
#else
constexpr double kLimitScale = 1.0;
#endif

inline double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

// The limit a plain build keeps to `seconds` of the thread's own time.
inline double Limit(double seconds)
{
    return seconds * kLimitScale;
}

// The thread's processor time since it was made.
class WorkStopwatch {
public:
    double Seconds() const { return ThreadSeconds() - m_start; }

private:
    double m_start = ThreadSeconds();
};

} // namespace testwork
