// Plain NMEA numbers read in place; every other text goes to the C library.
#include "gps/nmea/NmeaDecimal.h"

#include "gps/nmea/NmeaSentence.h"

#include <cfloat>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
// The text [begin, end) as a C string, for the library: on the stack when it
// is as short as fields are.
template <class Read>
auto ReadCopy(const char* begin, const char* end, Read read)
{
    const size_t n = (size_t)(end - begin);
    char small[64];
    if (n < sizeof small) {
        memcpy(small, begin, n);
        small[n] = 0;
        return read(small);
    }
    return read(std::string(begin, end).c_str());
}

double LibraryDecimal(const char* begin, const char* end)
{
    return ReadCopy(begin, end, [](const char* text) { return strtod(text, nullptr); });
}

// The powers of ten a double holds exactly.
constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
// Above this a tenfold digit string no longer stays within 2^53, where every
// integer is exact in a double.
constexpr uint64_t kMaxExactTenth = 900719925474098u;
}

double NmeaDecimalValue(const char* begin, const char* end)
{
    if (begin == end)
        return 0.0;
#if FLT_EVAL_METHOD == 0
    // [sign] digits [. digits]: an integer below 2^53 divided by an exact power
    // of ten is one correctly rounded operation, and so is the library's
    // result, so the two are the same double.
    const char* p = begin;
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    uint64_t digits = 0;
    int decimals = 0;
    bool point = false, any = false;
    for (; p < end; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9') {
            if (digits > kMaxExactTenth)
                return LibraryDecimal(begin, end);
            digits = digits * 10 + (uint64_t)(c - '0');
            decimals += point;
            any = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return LibraryDecimal(begin, end);
        }
    }
    if (!any || decimals >= (int)(sizeof kExactPowers / sizeof kExactPowers[0]))
        return LibraryDecimal(begin, end);
    double value = (double)digits;
    if (decimals)
        value /= kExactPowers[decimals];
    return negative ? -value : value;
#else
    // Arithmetic in a wider type than double would round twice.
    return LibraryDecimal(begin, end);
#endif
}

int NmeaIntegerValue(const char* begin, const char* end)
{
    if (begin == end)
        return 0;
    // [sign] up to nine digits and nothing else cannot leave the 32-bit range.
    const char* p = begin;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    if (p < end && end - p <= 9) {
        int value = 0;
        for (; p < end && *p >= '0' && *p <= '9'; ++p)
            value = value * 10 + (*p - '0');
        if (p == end)
            return negative ? -value : value;
    }
    return ReadCopy(begin, end, [](const char* text) { return NmeaAtoi(text); });
}
