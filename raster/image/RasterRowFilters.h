// Whole runs of a row for the neighbourhood filters, on pixels held as bytes
// (24-bit colour, 8-bit grey indices) whose neighbourhoods lie inside the
// picture: each step of a sum goes over every byte of the run at once, which
// the compiler turns into wide instructions. The results are those of the
// pixel-by-pixel formulas, byte for byte. Internal to the image library.
#pragma once

#include "platform/base/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// A K x K convolution: each byte becomes offset + sum / factor (offset + sum
// when factor is 0), the quotient truncated, limited to 0 ... 255, where sum
// runs over the kernel times the same byte of the neighbours.
class RowConvolution {
public:
    // `weight`: the sum of the kernel's magnitudes, at most 2^60 / 255.
    RowConvolution(const long* kernel, long K, long factor, long long offset, unsigned long long weight);

    // `rows[i]`: the first byte of the run in the neighbourhood's row i (row
    // offset i - K / 2), moved left by K / 2 pixels of `bytesPerPixel` bytes;
    // writes `count` bytes to `out`.
    void Run(const BYTE* const* rows, size_t bytesPerPixel, size_t count, BYTE* out);

private:
    // The narrowest sums that cannot overflow, and the quotient by a division
    // in floating point where that is exact (see the source).
    enum class Sums { Short, Int, IntWide, Long };

    const long* m_kernel;
    long m_K;
    long m_factor;
    long long m_offset;
    unsigned long long m_most; // the largest |sum|
    Sums m_sums;
    std::vector<int16_t> m_short;
    std::vector<int32_t> m_int;
    std::vector<int64_t> m_long;
};

// The key of a colour for the median: its grey level in the top byte, so that
// ordering keys orders by grey; equal greys fall in colour order.
inline uint32_t MedianKey(BYTE blue, BYTE green, BYTE red)
{
    const uint32_t grey = uint32_t((601 * green + 306 * red + 117 * blue) >> 10);
    return (grey << 24) | (uint32_t(red) << 16) | (uint32_t(green) << 8) | blue;
}

// The keys of `count` 24-bit pixels.
void MedianKeys(const BYTE* pixels, size_t count, uint32_t* keys);

// The 3 x 3 median: pixel x of the run takes the colour of the median key of
// columns x ... x + 2 of the key rows `below`, `row` and `above` (each
// count + 2 keys); writes 3 bytes per pixel.
class RowMedian3 {
public:
    void Run(const uint32_t* below, const uint32_t* row, const uint32_t* above, size_t count, BYTE* out);

private:
    std::vector<uint32_t> m_low, m_middle, m_high, m_chosen;
};
