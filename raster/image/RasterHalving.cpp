// The halving row kernel (RasterHalving.h). The wide path keeps the sums in
// 16-bit lanes, where four levels (at most 1020) cannot overflow, so its
// bytes are those of the plain loop.
#include "raster/image/RasterHalving.h"

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

void HalveRow24Plain(const BYTE* a, const BYTE* b, BYTE* out, size_t pixels)
{
    for (size_t i = 0, k = 0; i < 3 * pixels; i += 3, k += 6)
        for (size_t j = 0; j < 3; ++j)
            out[i + j] = BYTE((a[k + j] + a[k + j + 3] + b[k + j] + b[k + j + 3]) >> 2);
}

#if defined(__GNUC__) && defined(__x86_64__)
namespace {

// Eight source pixels of a row, four in each 128-bit lane: those at `p` and
// those 12 bytes on. Reads 28 bytes.
__attribute__((target("avx2"))) inline __m256i LoadEight(const BYTE* p)
{
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 12));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}

// Four result pixels a step: in each lane the even source pixels' levels and
// the odd ones' go to 16-bit lanes 0 ... 5, the two rows' four are added,
// and the low bytes of the quarters meet in 12 bytes.
__attribute__((target("avx2"))) size_t HalveRow24Wide(const BYTE* a, const BYTE* b, BYTE* out, size_t pixels)
{
    const __m256i even = _mm256_setr_epi8(0, -1, 1, -1, 2, -1, 6, -1, 7, -1, 8, -1, -1, -1, -1, -1, //
                                          0, -1, 1, -1, 2, -1, 6, -1, 7, -1, 8, -1, -1, -1, -1, -1);
    const __m256i odd = _mm256_setr_epi8(3, -1, 4, -1, 5, -1, 9, -1, 10, -1, 11, -1, -1, -1, -1, -1, //
                                         3, -1, 4, -1, 5, -1, 9, -1, 10, -1, 11, -1, -1, -1, -1, -1);
    // The first lane's six bytes to bytes 0 ... 5, the second's to 6 ... 11.
    const __m256i gather = _mm256_setr_epi8(0, 2, 4, 6, 8, 10, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, //
                                            -1, -1, -1, -1, -1, -1, 0, 2, 4, 6, 8, 10, -1, -1, -1, -1);
    size_t i = 0;
    // A step reads source bytes 6i ... 6i + 27 of the 6 x pixels.
    for (; 6 * i + 28 <= 6 * pixels; i += 4) {
        const __m256i ra = LoadEight(a + 6 * i);
        const __m256i rb = LoadEight(b + 6 * i);
        const __m256i top = _mm256_add_epi16(_mm256_shuffle_epi8(ra, even), _mm256_shuffle_epi8(ra, odd));
        const __m256i bottom = _mm256_add_epi16(_mm256_shuffle_epi8(rb, even), _mm256_shuffle_epi8(rb, odd));
        const __m256i sum = _mm256_add_epi16(top, bottom);
        const __m256i bytes = _mm256_shuffle_epi8(_mm256_srli_epi16(sum, 2), gather);
        const __m128i twelve = _mm_or_si128(_mm256_castsi256_si128(bytes), _mm256_extracti128_si256(bytes, 1));
        BYTE* o = out + 3 * i;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(o), twelve);
        const int last = _mm_extract_epi32(twelve, 2);
        __builtin_memcpy(o + 8, &last, 4);
    }
    return i;
}

} // namespace

void HalveRow24(const BYTE* a, const BYTE* b, BYTE* out, size_t pixels)
{
    size_t done = 0;
    if (__builtin_cpu_supports("avx2"))
        done = HalveRow24Wide(a, b, out, pixels);
    HalveRow24Plain(a + 6 * done, b + 6 * done, out + 3 * done, pixels - done);
}
#else
void HalveRow24(const BYTE* a, const BYTE* b, BYTE* out, size_t pixels)
{
    HalveRow24Plain(a, b, out, pixels);
}
#endif
