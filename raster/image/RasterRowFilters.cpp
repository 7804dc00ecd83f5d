// The whole-run filter kernels (RasterRowFilters.h).
//
// Convolution sums are kept in the narrowest integers that the kernel's weight
// allows (|sum| <= weight x 255, and so is every partial sum), a chunk of the
// run at a time so that they stay in the first-level cache. The quotient by the
// factor is taken in floating point where that is exact: for integers n and
// d != 0 with |n| < 2^p (p the significand's bits, 24 for float, 53 for
// double), n is exact, and d is exact or so large that the quotient is below 1
// either way. A quotient that is not whole lies at least 1/|d| from every
// whole number, while rounding moves it by at most |n/d| x 2^-p < 1/|d|: so
// truncating the rounded quotient gives the truncated integer quotient.
#include "raster/image/RasterRowFilters.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <type_traits>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

constexpr size_t kChunk = 1024; // bytes of a run summed at a time
// The largest |sum| of each kind of sums. Short sums end in 16 bits too: with
// the offset held to -(most + 1) ... most + 256, which changes no result, the
// offset plus the quotient stays within +-32767.
constexpr unsigned long long kShortSums = 16255, kFloatSums = (1ULL << 24) - 1, kIntSums = 2147483647ULL;

template <class Wide>
BYTE Level(Wide v)
{
    return BYTE(v < 0 ? 0 : v > 255 ? 255 : v);
}

// How a sum becomes a byte, offset + sum / factor limited to 0 ... 255, by the
// cheapest exact means: no division for a factor of 0, a shift for a power of
// two (a negative sum first moved up by the divisor less one, so that the
// shift truncates towards zero), else a division in `Real` or in integers.
template <class Wide>
struct ByKeeping {
    Wide offset;
    BYTE operator()(Wide sum) const { return Level<Wide>(offset + sum); }
};
template <class Wide>
struct ByShifting {
    Wide offset, less;
    int shift;
    BYTE operator()(Wide sum) const
    {
        const Wide moved = Wide(sum + (Wide(sum >> (std::numeric_limits<Wide>::digits)) & less));
        return Level<Wide>(offset + Wide(moved >> shift));
    }
};
template <class Wide, class Real>
struct ByDividing {
    Wide offset;
    Real divisor;
    BYTE operator()(Wide sum) const { return Level<Wide>(offset + Wide(Real(sum) / divisor)); }
};

// `body(finish)` with the finish for `factor`.
template <class Wide, class Real, class Body>
void WithFinish(long factor, Wide offset, Body body)
{
    if (factor == 0) {
        body(ByKeeping<Wide>{offset});
    } else if (factor > 0 && factor <= std::numeric_limits<Wide>::max() / 2 && (factor & (factor - 1)) == 0) {
        int shift = 0;
        while ((1L << shift) < factor)
            ++shift;
        body(ByShifting<Wide>{offset, Wide(factor - 1), shift});
    } else {
        body(ByDividing<Wide, Real>{offset, Real(factor)});
    }
}

// Any K: the sums of a chunk, one pass over the chunk per kernel entry.
template <class Acc>
void SumChunk(const BYTE* const* rows, const long* kernel, long K, size_t bytesPerPixel, size_t begin, size_t n,
              Acc* sums)
{
    std::fill_n(sums, n, Acc(0));
    for (long i = 0; i < K; ++i) {
        const BYTE* row = rows[i] + begin;
        for (long j = 0; j < K; ++j) {
            const Acc w = Acc(kernel[i * K + j]);
            if (w == 0)
                continue;
            const BYTE* from = row + size_t(j) * bytesPerPixel;
            for (size_t b = 0; b < n; ++b)
                sums[b] = Acc(sums[b] + w * Acc(from[b]));
        }
    }
}

template <class Acc, class Wide, class Finish>
void Convolve(const BYTE* const* rows, const long* kernel, long K, size_t bytesPerPixel, size_t count, Acc* sums,
              Finish finish, BYTE* out)
{
    for (size_t begin = 0; begin < count; begin += kChunk) {
        const size_t n = std::min(kChunk, count - begin);
        SumChunk(rows, kernel, K, bytesPerPixel, begin, n, sums);
        for (size_t b = 0; b < n; ++b)
            out[begin + b] = finish(Wide(sums[b]));
    }
}

// K = 3, the usual case: all nine products of a byte at once, no sums stored.
template <class Acc, class Wide, class Finish>
void Convolve3(const BYTE* const* rows, const long* kernel, size_t bytesPerPixel, size_t count, Finish finish,
               BYTE* out)
{
    const BYTE *r0 = rows[0], *r1 = rows[1], *r2 = rows[2];
    const size_t s1 = bytesPerPixel, s2 = 2 * bytesPerPixel;
    const Acc w0 = Acc(kernel[0]), w1 = Acc(kernel[1]), w2 = Acc(kernel[2]), w3 = Acc(kernel[3]),
              w4 = Acc(kernel[4]), w5 = Acc(kernel[5]), w6 = Acc(kernel[6]), w7 = Acc(kernel[7]),
              w8 = Acc(kernel[8]);
    for (size_t b = 0; b < count; ++b) {
        const Acc sum = Acc(w0 * Acc(r0[b]) + w1 * Acc(r0[b + s1]) + w2 * Acc(r0[b + s2]) + w3 * Acc(r1[b]) +
                            w4 * Acc(r1[b + s1]) + w5 * Acc(r1[b + s2]) + w6 * Acc(r2[b]) + w7 * Acc(r2[b + s1]) +
                            w8 * Acc(r2[b + s2]));
        out[b] = finish(Wide(sum));
    }
}

// The commonest case of all, a 3 x 3 kernel whose sums fit 16 bits with no
// division or one by a power of two (`shift` and `less` 0 for none): Convolve3
// with ByKeeping or ByShifting, written out in 16-bit lanes. Processors with
// AVX2 take Convolve3ShortStreaming instead; the arithmetic is in integers,
// so both give the same bytes.
void Convolve3Short(const BYTE* const* rows, const int16_t* w, size_t bytesPerPixel, size_t count, int16_t offset,
                    int16_t less, int shift, BYTE* out)
{
    const BYTE *r0 = rows[0], *r1 = rows[1], *r2 = rows[2];
    const size_t s1 = bytesPerPixel, s2 = 2 * bytesPerPixel;
    const int16_t w0 = w[0], w1 = w[1], w2 = w[2], w3 = w[3], w4 = w[4], w5 = w[5], w6 = w[6], w7 = w[7], w8 = w[8];
    for (size_t b = 0; b < count; ++b) {
        const int16_t sum = int16_t(w0 * r0[b] + w1 * r0[b + s1] + w2 * r0[b + s2] + w3 * r1[b] + w4 * r1[b + s1] +
                                    w5 * r1[b + s2] + w6 * r2[b] + w7 * r2[b + s1] + w8 * r2[b + s2]);
        const int16_t moved = int16_t(sum + (int16_t(sum >> 15) & less));
        const int16_t v = int16_t(offset + int16_t(moved >> shift));
        out[b] = BYTE(v < 0 ? 0 : v > 255 ? 255 : v);
    }
}

#if defined(__GNUC__) && defined(__x86_64__)
#define KV_STREAMING_CONVOLUTION 1
// Sixteen bytes from `p` in 16-bit lanes.
__attribute__((target("avx2"))) inline __m256i Load16(const BYTE* p)
{
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// Sixteen results of Convolve3Short in 16-bit lanes, the rows starting at the
// first byte, `s1` bytes a pixel.
__attribute__((target("avx2"))) inline __m256i Sixteen(const BYTE* r0, const BYTE* r1, const BYTE* r2, size_t s1,
                                                        const __m256i* W, __m256i less, __m256i offset, __m128i shift)
{
    const size_t s2 = 2 * s1;
    __m256i sum = _mm256_mullo_epi16(Load16(r0), W[0]);
    sum = _mm256_add_epi16(sum, _mm256_mullo_epi16(Load16(r0 + s1), W[1]));
    sum = _mm256_add_epi16(sum, _mm256_mullo_epi16(Load16(r0 + s2), W[2]));
    sum = _mm256_add_epi16(sum, _mm256_mullo_epi16(Load16(r1), W[3]));
    sum = _mm256_add_epi16(sum, _mm256_mullo_epi16(Load16(r1 + s1), W[4]));
    sum = _mm256_add_epi16(sum, _mm256_mullo_epi16(Load16(r1 + s2), W[5]));
    sum = _mm256_add_epi16(sum, _mm256_mullo_epi16(Load16(r2), W[6]));
    sum = _mm256_add_epi16(sum, _mm256_mullo_epi16(Load16(r2 + s1), W[7]));
    sum = _mm256_add_epi16(sum, _mm256_mullo_epi16(Load16(r2 + s2), W[8]));
    const __m256i moved = _mm256_add_epi16(sum, _mm256_and_si256(_mm256_srai_epi16(sum, 15), less));
    return _mm256_add_epi16(offset, _mm256_sra_epi16(moved, shift));
}

// Convolve3Short in 256-bit registers, 32 bytes a step, written past the
// caches: a picture's result is far larger than they are and is read back
// only by the next operation, so streaming saves reading each line of the
// target before it is overwritten. Only for processors that have AVX2.
__attribute__((target("avx2"))) void Convolve3ShortStreaming(const BYTE* const* rows, const int16_t* w,
                                                              size_t bytesPerPixel, size_t count, int16_t offset,
                                                              int16_t less, int shift, BYTE* out)
{
    const BYTE *r0 = rows[0], *r1 = rows[1], *r2 = rows[2];
    const size_t s1 = bytesPerPixel, s2 = 2 * bytesPerPixel;
    auto one = [&](size_t b) {
        const int16_t sum = int16_t(w[0] * r0[b] + w[1] * r0[b + s1] + w[2] * r0[b + s2] + w[3] * r1[b] +
                                    w[4] * r1[b + s1] + w[5] * r1[b + s2] + w[6] * r2[b] + w[7] * r2[b + s1] +
                                    w[8] * r2[b + s2]);
        const int16_t moved = int16_t(sum + (int16_t(sum >> 15) & less));
        const int16_t v = int16_t(offset + int16_t(moved >> shift));
        out[b] = BYTE(v < 0 ? 0 : v > 255 ? 255 : v);
    };
    size_t b = 0;
    // Up to the first 32-byte boundary of the target one byte at a time.
    while (b < count && (reinterpret_cast<uintptr_t>(out + b) & 31) != 0)
        one(b++);
    __m256i W[9];
    for (int i = 0; i < 9; ++i)
        W[i] = _mm256_set1_epi16(w[i]);
    const __m256i LESS = _mm256_set1_epi16(less), OFFSET = _mm256_set1_epi16(offset);
    const __m128i SHIFT = _mm_cvtsi32_si128(shift);
    for (; b + 32 <= count; b += 32) {
        // Saturation to 0 ... 255 is the limit; the pack interleaves the
        // halves' 128-bit lanes, which the permutation puts back in order.
        const __m256i packed = _mm256_packus_epi16(Sixteen(r0 + b, r1 + b, r2 + b, s1, W, LESS, OFFSET, SHIFT),
                                                   Sixteen(r0 + b + 16, r1 + b + 16, r2 + b + 16, s1, W, LESS,
                                                           OFFSET, SHIFT));
        _mm256_stream_si256(reinterpret_cast<__m256i*>(out + b), _mm256_permute4x64_epi64(packed, 0xD8));
    }
    _mm_sfence();
    while (b < count)
        one(b++);
}
#endif

uint32_t Min(uint32_t a, uint32_t b) { return a < b ? a : b; }
uint32_t Max(uint32_t a, uint32_t b) { return a < b ? b : a; }
uint32_t Median3(uint32_t a, uint32_t b, uint32_t c) { return Max(Min(a, b), Min(Max(a, b), c)); }

} // namespace

RowConvolution::RowConvolution(const long* kernel, long K, long factor, long long offset, unsigned long long weight)
    : m_kernel(kernel), m_K(K), m_factor(factor), m_offset(offset), m_most(weight * 255)
{
    const unsigned long long most = m_most;
    if (most <= kShortSums) {
        m_sums = Sums::Short;
        m_short.resize(kChunk);
    } else if (most <= kFloatSums) {
        m_sums = Sums::Int;
        m_int.resize(kChunk);
    } else if (most <= kIntSums) {
        m_sums = Sums::IntWide;
        m_int.resize(kChunk);
    } else {
        m_sums = Sums::Long;
        m_long.resize(kChunk);
    }
}

void RowConvolution::Run(const BYTE* const* rows, size_t bytesPerPixel, size_t count, BYTE* out)
{
    // An offset below -(most + 1) or above most + 256 gives 0 or 255 wherever
    // the held one does: the quotient is at most `most` in magnitude.
    const long long most = (long long)std::min<unsigned long long>(m_most, kFloatSums);
    const long long heldOffset = std::clamp<long long>(m_offset, -(most + 1), most + 256);
    if (m_K == 3 && m_sums == Sums::Short &&
        (m_factor == 0 || (m_factor > 0 && m_factor <= 32767 / 2 && (m_factor & (m_factor - 1)) == 0))) {
        int16_t weights[9];
        for (int i = 0; i < 9; ++i)
            weights[i] = int16_t(m_kernel[i]);
        int shift = 0;
        while (m_factor && (1L << shift) < m_factor)
            ++shift;
        const int16_t less = int16_t(m_factor ? m_factor - 1 : 0);
#ifdef KV_STREAMING_CONVOLUTION
        if (__builtin_cpu_supports("avx2")) {
            Convolve3ShortStreaming(rows, weights, bytesPerPixel, count, int16_t(heldOffset), less, shift, out);
            return;
        }
#endif
        Convolve3Short(rows, weights, bytesPerPixel, count, int16_t(heldOffset), less, shift, out);
        return;
    }
    auto run = [&](auto* sums, auto wide, auto real, auto offset) {
        using Acc = std::remove_pointer_t<decltype(sums)>;
        using Wide = decltype(wide);
        WithFinish<Wide, decltype(real)>(m_factor, offset, [&](auto finish) {
            if (m_K == 3)
                Convolve3<Acc, Wide>(rows, m_kernel, bytesPerPixel, count, finish, out);
            else
                Convolve<Acc, Wide>(rows, m_kernel, m_K, bytesPerPixel, count, sums, finish, out);
        });
    };
    switch (m_sums) {
    case Sums::Short: run(m_short.data(), int16_t(0), 0.0f, int16_t(heldOffset)); break;
    case Sums::Int: run(m_int.data(), int32_t(0), 0.0f, int32_t(heldOffset)); break;
    case Sums::IntWide: run(m_int.data(), int64_t(0), 0.0, int64_t(m_offset)); break;
    case Sums::Long:
        for (size_t begin = 0; begin < count; begin += kChunk) {
            const size_t n = std::min(kChunk, count - begin);
            SumChunk(rows, m_kernel, m_K, bytesPerPixel, begin, n, m_long.data());
            for (size_t b = 0; b < n; ++b)
                out[begin + b] = Level(m_factor ? m_offset + m_long[b] / m_factor : m_offset + m_long[b]);
        }
        break;
    }
}

void MedianKeys(const BYTE* pixels, size_t count, uint32_t* keys)
{
    for (size_t x = 0; x < count; ++x, pixels += 3)
        keys[x] = MedianKey(pixels[0], pixels[1], pixels[2]);
}

// The median of nine is the median of three: the largest of the columns'
// least, the median of their medians and the least of their largest. Each
// column's order serves the three pixels whose neighbourhood holds it.
void RowMedian3::Run(const uint32_t* below, const uint32_t* row, const uint32_t* above, size_t count, BYTE* out)
{
    const size_t columns = count + 2;
    m_low.resize(columns);
    m_middle.resize(columns);
    m_high.resize(columns);
    m_chosen.resize(count);
    uint32_t* low = m_low.data();
    uint32_t* middle = m_middle.data();
    uint32_t* high = m_high.data();
    uint32_t* chosen = m_chosen.data();
    for (size_t x = 0; x < columns; ++x) {
        const uint32_t a = below[x], b = row[x], c = above[x];
        low[x] = Min(Min(a, b), c);
        middle[x] = Median3(a, b, c);
        high[x] = Max(Max(a, b), c);
    }
    for (size_t x = 0; x < count; ++x) {
        const uint32_t least = Max(Max(low[x], low[x + 1]), low[x + 2]);
        const uint32_t median = Median3(middle[x], middle[x + 1], middle[x + 2]);
        const uint32_t largest = Min(Min(high[x], high[x + 1]), high[x + 2]);
        chosen[x] = Median3(least, median, largest);
    }
    for (size_t x = 0; x < count; ++x, out += 3) {
        out[0] = BYTE(chosen[x]);
        out[1] = BYTE(chosen[x] >> 8);
        out[2] = BYTE(chosen[x] >> 16);
    }
}
