// Neighbourhood filters: each pixel computed from the pixels around it. The
// result is built in a work image (a copy carrying the selection and alpha)
// and moved into place only when the walk completes, so a stopped filter
// leaves the picture as it was.
#include "raster/image/RasterImage.h"
#include "raster/image/RasterRegion.h"
#include "raster/image/RasterRowFilters.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

// |sum of kernel x level| stays below this, so sums, quotients and the
// offset (held to +-2^61) never overflow 64 bits.
constexpr unsigned long long kMaxKernelWeight = (1ULL << 60) / 255;
// Together with the weight limit, this bound keeps base + sum / factor under 2^61 + 2^60, well
// inside a signed 64-bit value.
constexpr long long kOffsetLimit = 1LL << 61;

BYTE ClampLevel(long long v)
{
    return BYTE(std::clamp<long long>(v, 0, 255));
}

// Truncated, then limited to 0 ... 255; NaN counts as 0.
BYTE ClampLevel(double v)
{
    // Written as !(v > 0) so that NaN, which fails every comparison, lands here together with zero
    // and negative values.
    if (!(v > 0))
        return 0;
    if (v >= 255)
        return 255;
    // Here 0 < v < 255, so int(v) only drops the fraction: 254.9 becomes 254.
    return BYTE(int(v));
}

// Reads the source picture: 24-bit pixels straight from the rows, palette
// pixels through their colours; positions outside give the fallback colour.
class Neighbours {
public:
    // Palette pictures keep m_bits null, so every read goes through GetPixelColor. The fallback is
    // whatever that call reports for (-1, -1), read once here.
    explicit Neighbours(CRasterImage& image)
        : m_image(image), m_width(long(image.GetWidth())), m_height(long(image.GetHeight())),
          m_stride(image.GetEffWidth()), m_bits(image.IsIndexed() ? nullptr : image.GetBits(0)),
          m_fallback(image.GetPixelColor(-1, -1, true))
    {
    }

    RGBQUAD At(long x, long y) const
    {
        if (!m_bits)
            return m_image.GetPixelColor(x, y, true);
        if (x < 0 || y < 0 || x >= m_width || y >= m_height)
            return m_fallback;
        // Rows are m_stride bytes apart and pixels 3 bytes apart, stored blue, green, red like
        // RGBQUAD's first three fields. With stride 12, pixel (2, 1) starts at byte 18.
        const BYTE* p = m_bits + size_t(y) * m_stride + 3 * size_t(x);
        return RGBQUAD{p[0], p[1], p[2], 0};
    }

    // The first pixel of the rows of a K x K block at (x0, y0) when the block
    // lies inside a 24-bit picture, else none.
    const BYTE* Block(long x0, long y0, long k) const
    {
        // The block spans x0 ... x0 + k − 1, so it must end within the width. With width 10 and k
        // 3, x0 = 7 passes and x0 = 8 does not.
        if (!m_bits || x0 < 0 || y0 < 0 || x0 + k > m_width || y0 + k > m_height)
            return nullptr;
        return m_bits + size_t(y0) * m_stride + 3 * size_t(x0);
    }

    size_t Stride() const { return m_stride; }

private:
    CRasterImage& m_image;
    long m_width;
    long m_height;
    size_t m_stride;
    const BYTE* m_bits;
    RGBQUAD m_fallback;
};

// Writes result colours into the work image: 24-bit bytes directly, palette
// pixels through their nearest index.
class Output {
public:
    explicit Output(CRasterImage& work)
        : m_work(work), m_bits(work.IsIndexed() ? nullptr : work.GetBits(0)), m_stride(work.GetEffWidth())
    {
    }

    void Put(long x, long y, RGBQUAD c)
    {
        // Palette pictures have no byte pointer, so the colour goes through SetPixelColor.
        if (!m_bits) {
            m_work.SetPixelColor(x, y, c, false);
            return;
        }
        BYTE* p = m_bits + size_t(y) * m_stride + 3 * size_t(x);
        p[0] = c.rgbBlue;
        p[1] = c.rgbGreen;
        p[2] = c.rgbRed;
    }

private:
    CRasterImage& m_work;
    BYTE* m_bits;
    size_t m_stride;
};

// The region walk of the filters: `pixel(x, y)` for each pixel the selection
// accepts, with progress before each row; false when stopped.
template <class Pixel>
bool WalkAccepted(CRasterImage& image, Pixel pixel)
{
    // The walk covers rows from bottom up to but not including top, and columns from left up to
    // but not including right.
    const RasterRegion region = ProcessingRegion(image);
    const long height = long(image.GetHeight());
    const bool selected = image.SelectionIsValid();
    for (long y = region.bottom; y < region.top; ++y) {
        // Progress is set and the stop flag read before each row, so a stop is seen within one
        // row's work. By then only the work image has changed.
        image.SetProgress(ProgressPercent(y, height));
        if (image.GetEscape())
            return false;
        for (long x = region.left; x < region.right; ++x)
            if (!selected || image.SelectionIsInside(x, y))
                pixel(x, y);
    }
    return true;
}

// The region walk of the filters for pixels held as bytes, `bytesPerPixel`
// apart: on each row the run of pixels inside `inner` goes through
// `run(y, x0, x1, out)`, which writes their bytes to `out`, and every other
// pixel through `pixel(x, y)`; with a selection only the pixels it accepts
// change. Progress and the stop as in WalkAccepted.
template <class Run, class Pixel>
bool WalkRows(CRasterImage& image, CRasterImage& work, size_t bytesPerPixel, const RasterRegion& inner, Run run,
              Pixel pixel)
{
    const RasterRegion region = ProcessingRegion(image);
    const long height = long(image.GetHeight());
    const bool selected = image.SelectionIsValid();
    // The run's columns are where the processing region and `inner` overlap. If they don't
    // overlap, x1 <= x0 and every row goes pixel by pixel.
    const long x0 = std::max(region.left, inner.left), x1 = std::min(region.right, inner.right);
    // Only a selection needs the scratch row: the run then writes a whole span there, and just the
    // accepted pixels are copied into the work image.
    std::vector<BYTE> buffer(selected && x1 > x0 ? size_t(x1 - x0) * bytesPerPixel : 0);
    auto pixels = [&](long y, long from, long to) {
        for (long x = from; x < to; ++x)
            if (!selected || image.SelectionIsInside(x, y))
                pixel(x, y);
    };
    for (long y = region.bottom; y < region.top; ++y) {
        image.SetProgress(ProgressPercent(y, height));
        if (image.GetEscape())
            return false;
        if (x1 <= x0 || y < inner.bottom || y >= inner.top) {
            pixels(y, region.left, region.right);
            continue;
        }
        pixels(y, region.left, x0);
        // Byte offset of column x0 on row y of the work image, where unselected pixels keep what
        // the work image already holds.
        BYTE* target = work.GetBits(DWORD(y)) + size_t(x0) * bytesPerPixel;
        if (!selected) {
            run(y, x0, x1, target);
        } else {
            run(y, x0, x1, buffer.data());
            for (long x = x0; x < x1; ++x)
                if (image.SelectionIsInside(x, y))
                    std::memcpy(target + size_t(x - x0) * bytesPerPixel, buffer.data() + size_t(x - x0) * bytesPerPixel,
                                bytesPerPixel);
        }
        // Pixels right of the run go through `pixel` again, so each row is covered as left part,
        // run, right part, with no overlap.
        pixels(y, x1, region.right);
    }
    return true;
}

// Releases the buffers that gen_convolve_matrix and gen_lookup_table get with calloc, which must
// go back through std::free.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

} // namespace

// Weights are read row by row as kernel[i * K + j]. The sum is divided by factor unless factor is
// 0, then offset is added and each channel clamped. Returns false for a missing picture or kernel,
// a bad size, weights that are too large, a failed work image or a stop.
bool CRasterImage::Filter(const long* kernel, long K, long factor, long offset)
{
    if (!dib || !kernel)
        return false;
    if (K < 1 || K > kMaxFilterKernel) {
        SetError("CRasterImage::Filter: the kernel size must be 1 to 255");
        return false;
    }
    const long count = K * K;
    unsigned long long weight = 0;
    for (long i = 0; i < count; ++i) {
        const long k = kernel[i];
        // Taking the magnitude in unsigned arithmetic gives the right value even for the most
        // negative long, whose negation would overflow.
        const unsigned long long magnitude = k < 0 ? 0ULL - (unsigned long long)k : (unsigned long long)k;
        // The test compares against what remains rather than adding first, so it can't wrap:
        // weight never exceeds kMaxKernelWeight.
        if (magnitude > kMaxKernelWeight - weight) {
            SetError("CRasterImage::Filter: the kernel's weights are too large");
            return false;
        }
        weight += magnitude;
    }
    // Clamping to ±2^61 changes no result, because sum / factor stays within ±2^60 and any offset
    // that large already pushes every level to 0 or 255.
    const long long base = std::clamp<long long>(offset, -kOffsetLimit, kOffsetLimit);
    // The neighbourhood of x runs from x − k2 to x + kmax − 1. K = 3 gives k2 = 1, kmax = 2 and
    // columns x − 1 ... x + 1; K = 4 gives x − 2 ... x + 1.
    const long k2 = K / 2;
    const long kmax = K - k2;
    const long width = head.biWidth;
    const long height = head.biHeight;

    CRasterImage work;
    // When the work image can't be made, its error message becomes this picture's.
    if (!MakeWork(work)) {
        SetError(work.info.lastError);
        return false;
    }
    // One pixel from its neighbours' colours, those outside the picture reading
    // as the fallback colour; palette pictures get the nearest entry.
    const Neighbours source(*this);
    Output out(work);
    // Integer division truncates toward zero before the offset is added. Sum 1000 with factor 9
    // and offset 0 gives 111; sum −50 gives 0 after clamping.
    auto level = [&](long long sum) { return ClampLevel(factor ? base + sum / factor : base + sum); };
    auto convolvePixel = [&](long x, long y) {
        long long red = 0, green = 0, blue = 0;
        for (long i = 0; i < K; ++i)
            for (long j = 0; j < K; ++j) {
                const RGBQUAD c = source.At(x + j - k2, y + i - k2);
                const long long w = kernel[i * K + j];
                blue += w * c.rgbBlue;
                green += w * c.rgbGreen;
                red += w * c.rgbRed;
            }
        out.Put(x, y, RGBQUAD{level(blue), level(green), level(red), 0});
    };
    // Only 8-bit grey pictures and 24-bit pictures have one sample per byte that the row code can
    // read. Every other depth goes pixel by pixel through colours.
    const bool grey = head.biBitCount == 8 && IsGrayScale();
    if (!grey && head.biBitCount != 24)
        return WalkAccepted(*this, convolvePixel) && TransferKeepingSpare(work);

    // Whole runs for the pixels whose neighbourhood lies inside: in a grey
    // picture those one pixel further in (the ones the index rule computes).
    const size_t bytesPerPixel = grey ? 1 : 3;
    const long edge = grey ? 1 : 0;
    // With K = 3 and width 10, the columns whose neighbourhood fits run 1 ... 8, and the high
    // bound 9 is width − kmax + 1. Rows follow the same rule with height, and grey pictures start
    // one further in.
    const RasterRegion inner{k2 + edge, k2 + edge, width - kmax + 1, height - kmax + 1};
    // Given the same kernel and factor as the pixel path, plus the clamped offset and the checked
    // weight total.
    RowConvolution convolution(kernel, K, factor, base, weight);
    std::vector<const BYTE*> rows(size_t(K), nullptr);
    const BYTE* from = GetBits(0);
    BYTE* to = work.GetBits(0);
    const size_t stride = info.effWidth;
    auto run = [&](long y, long x0, long x1, BYTE* target) {
        for (long i = 0; i < K; ++i)
            rows[size_t(i)] = from + size_t(y + i - k2) * stride + size_t(x0 - k2) * bytesPerPixel;
        // The length is in bytes: x1 − x0 pixels times bytesPerPixel.
        convolution.Run(rows.data(), bytesPerPixel, size_t(x1 - x0) * bytesPerPixel, target);
    };
    bool done;
    if (grey) {
        // Near the border, down to the row and column k2 away from the
        // bottom and left edges, the index stays as it is.
        done = WalkRows(*this, work, 1, inner, run, [&](long x, long y) {
            to[size_t(y) * stride + size_t(x)] = from[size_t(y) * stride + size_t(x)];
        });
    } else {
        // Border pixels of a 24-bit picture are still filtered, reading the fallback colour
        // wherever the neighbourhood leaves the picture.
        done = WalkRows(*this, work, 3, inner, run, convolvePixel);
    }
    // The work image replaces the picture only when the walk ran to its end.
    return done && TransferKeepingSpare(work);
}

namespace {

// Erode (minimum) and dilate (maximum) per channel over a K x K neighbourhood.
template <bool Minimum>
bool MorphologyInto(CRasterImage& image, CRasterImage& work, long K)
{
    const long k2 = K / 2;
    const Neighbours source(image);
    Output out(work);
    const size_t stride = source.Stride();
    auto better = [](BYTE a, BYTE b) { return Minimum ? std::min(a, b) : std::max(a, b); };
    return WalkAccepted(image, [&](long x, long y) {
        // The start value can never win over a real neighbour: 255 for a minimum, 0 for a maximum.
        BYTE start = Minimum ? 255 : 0;
        BYTE blue = start, green = start, red = start;
        // The fast path reads a block that lies wholly inside a 24-bit picture straight from its
        // rows. Otherwise each neighbour goes through At, which gives the fallback colour outside
        // the picture.
        if (const BYTE* block = source.Block(x - k2, y - k2, K)) {
            for (long i = 0; i < K; ++i) {
                const BYTE* p = block + size_t(i) * stride;
                for (long j = 0; j < K; ++j, p += 3) {
                    blue = better(blue, p[0]);
                    green = better(green, p[1]);
                    red = better(red, p[2]);
                }
            }
        } else {
            // The order of visiting doesn't change a minimum or maximum.
            for (long j = 0; j < K; ++j)
                for (long i = 0; i < K; ++i) {
                    const RGBQUAD c = source.At(x + j - k2, y + i - k2);
                    blue = better(blue, c.rgbBlue);
                    green = better(green, c.rgbGreen);
                    red = better(red, c.rgbRed);
                }
        }
        out.Put(x, y, RGBQUAD{blue, green, red, 0});
    });
}

} // namespace

// Each channel takes the smallest value in its K × K neighbourhood, so dark areas grow. K = 1
// looks only at the pixel itself.
bool CRasterImage::Erode(long K)
{
    if (!dib)
        return false;
    if (K < 1 || K > kMaxFilterKernel) {
        SetError("CRasterImage::Erode: the kernel size must be 1 to 255");
        return false;
    }
    CRasterImage work;
    if (!MakeWork(work)) {
        SetError(work.info.lastError);
        return false;
    }
    return MorphologyInto<true>(*this, work, K) && TransferKeepingSpare(work);
}

// Works like Erode but takes the largest value, so light areas grow.
bool CRasterImage::Dilate(long K)
{
    if (!dib)
        return false;
    if (K < 1 || K > kMaxFilterKernel) {
        SetError("CRasterImage::Dilate: the kernel size must be 1 to 255");
        return false;
    }
    CRasterImage work;
    if (!MakeWork(work)) {
        SetError(work.info.lastError);
        return false;
    }
    return MorphologyInto<false>(*this, work, K) && TransferKeepingSpare(work);
}

bool CRasterImage::Median(long K)
{
    if (!dib)
        return false;
    // A kernel of 0 has no neighbour to pick.
    if (K < 1 || K > kMaxFilterKernel) {
        SetError("CRasterImage::Median: the kernel size must be 1 to 255");
        return false;
    }
    CRasterImage work;
    if (!MakeWork(work)) {
        SetError(work.info.lastError);
        return false;
    }
    const long k2 = K / 2;
    const long kmax = K - k2;
    const long width = head.biWidth;
    const long height = head.biHeight;
    const Neighbours source(*this);
    Output out(work);
    const size_t count = size_t(K) * size_t(K);
    std::vector<uint32_t> keys(count);
    auto chosenKey = [&] {
        // nth_element puts at position count / 2 the key that sorting would place there. K = 3
        // gives 9 keys and picks the fifth smallest; an even K takes the upper of the two middle
        // keys.
        std::nth_element(keys.begin(), keys.begin() + long(count / 2), keys.end());
        return keys[count / 2];
    };
    // One pixel from its neighbours' colours, those outside the picture reading
    // as the fallback colour; palette pictures get the nearest entry.
    auto medianPixel = [&](long x, long y) {
        size_t n = 0;
        for (long j = 0; j < K; ++j)
            for (long i = 0; i < K; ++i) {
                const RGBQUAD c = source.At(x + j - k2, y + i - k2);
                // The order in which keys are gathered doesn't change the value nth_element
                // selects.
                keys[n++] = MedianKey(c.rgbBlue, c.rgbGreen, c.rgbRed);
            }
        const uint32_t chosen = chosenKey();
        // Bits 0–7, 8–15 and 16–23 of the chosen key are read back as blue, green and red.
        out.Put(x, y, RGBQUAD{BYTE(chosen), BYTE(chosen >> 8), BYTE(chosen >> 16), 0});
    };
    // Palette pictures and other depths below 24 bits go pixel by pixel through colours.
    if (head.biBitCount != 24)
        return WalkAccepted(*this, medianPixel) && TransferKeepingSpare(work);

    // Whole runs for the pixels whose neighbourhood lies inside, from rows of
    // keys each made once: the K rows last used are kept, one slot per row
    // modulo K, so that the next run makes only the row it adds.
    const RasterRegion inner{k2, k2, width - kmax + 1, height - kmax + 1};
    const RasterRegion region = ProcessingRegion(*this);
    const long x0 = std::max(region.left, inner.left), x1 = std::min(region.right, inner.right);
    // A run of n pixels needs n + K − 1 key columns: 8 pixels with K = 3 need 10.
    const size_t span = x1 > x0 ? size_t(x1 - x0 + K - 1) : 0; // the keys of a run's neighbourhoods
    std::vector<uint32_t> keyRows(span * size_t(K));
    std::vector<long> keyRowOf(size_t(K), -1);
    auto keyRow = [&](long y) {
        // The K rows y − k2 ... y + kmax − 1 of one run fall into K different slots, so a run
        // never evicts a row it still needs. y is never negative here, so % gives 0 ... K − 1.
        const size_t slot = size_t(y % K);
        uint32_t* row = keyRows.data() + slot * span;
        // Slots start at −1, which matches no row, so the first use of each slot always fills it.
        if (keyRowOf[slot] != y) {
            // Keys start at column x0 − k2, which is never below 0 because x0 lies inside `inner`.
            MedianKeys(GetBits(DWORD(y)) + 3 * size_t(x0 - k2), span, row);
            keyRowOf[slot] = y;
        }
        return row;
    };
    RowMedian3 median3;
    std::vector<const uint32_t*> rows(size_t(K), nullptr);
    const bool done = WalkRows(*this, work, 3, inner, [&](long y, long from, long to, BYTE* target) {
        // A 3 × 3 median goes to RowMedian3 with the key rows above, at and below y.
        if (K == 3) {
            median3.Run(keyRow(y - 1), keyRow(y), keyRow(y + 1), size_t(to - from), target);
            return;
        }
        for (long i = 0; i < K; ++i)
            rows[size_t(i)] = keyRow(y + i - k2);
        // Key column x + j of each cached row belongs to pixel from + x, because the rows start k2
        // columns left of the run.
        for (long x = 0; x < to - from; ++x, target += 3) {
            size_t n = 0;
            for (long i = 0; i < K; ++i)
                for (long j = 0; j < K; ++j)
                    keys[n++] = rows[size_t(i)][x + j];
            const uint32_t chosen = chosenKey();
            target[0] = BYTE(chosen);
            target[1] = BYTE(chosen >> 8);
            target[2] = BYTE(chosen >> 16);
        }
    }, medianPixel);
    return done && TransferKeepingSpare(work);
}

// Each channel starts at 0, and a neighbour replaces the held value when it exceeds the centre by
// more than that value. The output is 255 minus the result: a pixel equal to all its neighbours
// becomes 255, and centre 100 with one neighbour at 150 becomes 105.
bool CRasterImage::Contour()
{
    if (!dib)
        return false;
    CRasterImage work;
    if (!MakeWork(work)) {
        SetError(work.info.lastError);
        return false;
    }
    const Neighbours source(*this);
    Output out(work);
    const bool done = WalkAccepted(*this, [&](long x, long y) {
        const RGBQUAD c = source.At(x, y);
        int blue = 0, green = 0, red = 0;
        for (long j = -1; j <= 1; ++j)
            for (long i = -1; i <= 1; ++i) {
                const RGBQUAD n = source.At(x + j, y + i);
                // BYTE values promote to int, so the difference may be negative, and a negative
                // difference never beats the running value.
                if (n.rgbBlue - c.rgbBlue > blue)
                    blue = n.rgbBlue;
                if (n.rgbGreen - c.rgbGreen > green)
                    green = n.rgbGreen;
                if (n.rgbRed - c.rgbRed > red)
                    red = n.rgbRed;
            }
        out.Put(x, y, RGBQUAD{BYTE(255 - blue), BYTE(255 - green), BYTE(255 - red), 0});
    });
    return done && TransferKeepingSpare(work);
}

// Each accepted pixel takes the colour, or palette index, and the alpha of a random pixel up to
// about radius away in each direction.
bool CRasterImage::Jitter(long radius)
{
    if (!dib)
        return false;
    CRasterImage work;
    if (!MakeWork(work)) {
        SetError(work.info.lastError);
        return false;
    }
    const long width = head.biWidth;
    const long height = head.biHeight;
    // Uniform values 0 ... 32767 as the C library's rand gives on the systems
    // this was made for; one generator per thread keeps it reentrant.
    thread_local std::minstd_rand generator;
    std::uniform_int_distribution<int> uniform(0, 32767);
    const double span = 2.0 * double(radius);
    // Any offset beyond the picture falls back to the pixel itself, so a huge
    // radius is held to a size that converts safely.
    const double reach = double(std::max(width, height)) + 1;
    auto offset = [&] {
        // Maps 0 ... 32767 onto −radius ... +radius, then drops the fraction. Radius 3 gives −3
        // for 0, +3 for 32767 and 0 for 16383.
        const double d = std::trunc((double(uniform(generator)) / 32767.0 - 0.5) * span);
        return long(std::clamp(d, -reach, reach));
    };
    const bool indexed = IsIndexed();
    Output out(work);
    const bool done = WalkAccepted(*this, [&](long x, long y) {
        long nx = x + offset();
        long ny = y + offset();
        if (!IsInside(nx, ny)) {
            nx = x;
            ny = y;
        }
        // Palette pictures copy the index itself rather than a colour.
        if (indexed)
            work.SetPixelIndex(x, y, GetPixelIndex(nx, ny));
        else
            out.Put(x, y, GetPixelColor(nx, ny, false));
        // Alpha moves with the colour, taken from the same source position.
        work.AlphaSet(x, y, AlphaGet(nx, ny));
    });
    return done && TransferKeepingSpare(work);
}

// Reads only the channel and writes only the copy, so every update in a pass uses the pass's
// starting values. The one-pixel border keeps its values, and a channel under 3 pixels wide or
// high is left as is. In a flat area all differences are 0 and the level stays the same.
bool CRasterImage::RepairChannel(CRasterImage* channel, float radius)
{
    if (!channel)
        return false;
    CRasterImage copy(*channel, true, true, true);
    const long width = long(channel->GetWidth());
    const long height = long(channel->GetHeight());
    const double r = radius;
    for (long x = 1; x < width - 1; ++x)
        for (long y = 1; y < height - 1; ++y) {
            auto I = [&](long px, long py) { return double(channel->GetPixelIndex(px, py)); };
            const double centre = I(x, y);
            // These are central differences: ix and iy are first derivatives along x and y, and
            // ixx, iyy and ixy are second derivatives.
            const double ix = (I(x + 1, y) - I(x - 1, y)) / 2;
            const double iy = (I(x, y + 1) - I(x, y - 1)) / 2;
            const double ixx = I(x + 1, y) - 2 * centre + I(x - 1, y);
            const double iyy = I(x, y + 1) - 2 * centre + I(x, y - 1);
            const double ixy = (I(x + 1, y + 1) + I(x - 1, y - 1) - I(x - 1, y + 1) - I(x + 1, y - 1)) / 4;
            const double value = centre
                + r * ((1 + iy * iy) * ixx - ix * iy * ixy + (1 + ix * ix) * iyy) / (1 + ix * ix + iy * iy);
            // The value is truncated and limited to 0 ... 255; a NaN result becomes 0.
            copy.SetPixelIndex(x, y, ClampLevel(value));
        }
    return channel->Transfer(copy);
}

// Splits the picture into three channels in the chosen space (1 HSL, 2 YUV, 3 YIQ, 4 XYZ, anything
// else RGB). It runs `iterations` passes over each channel and combines them back. Zero or
// negative iterations only split and recombine.
bool CRasterImage::Repair(float radius, long iterations, long space)
{
    if (!dib)
        return false;
    if (!std::isfinite(radius)) {
        SetError("CRasterImage::Repair: the radius must be a finite number");
        return false;
    }
    CRasterImage c1, c2, c3;
    bool split;
    switch (space) {
    case 1: split = SplitHSL(&c1, &c2, &c3); break;
    case 2: split = SplitYUV(&c1, &c2, &c3); break;
    case 3: split = SplitYIQ(&c1, &c2, &c3); break;
    case 4: split = SplitXYZ(&c1, &c2, &c3); break;
    default: split = SplitRGB(&c1, &c2, &c3); break;
    }
    if (!split)
        return false;
    for (long i = 0; i < iterations; ++i) {
        // Many iterations take long: the caller may stop them, image unchanged.
        if (info.escape)
            return false;
        RepairChannel(&c1, radius);
        RepairChannel(&c2, radius);
        RepairChannel(&c3, radius);
    }
    CRasterImage alphaImage;
    // Alpha is passed only when the picture has one and splitting it succeeds.
    const bool withAlpha = alpha && AlphaSplit(&alphaImage);
    return Combine(&c1, &c2, &c3, withAlpha ? &alphaImage : nullptr, space);
}

// Builds a normalised Gaussian kernel with sigma |radius| + 1, cut off at 2 sigma, which the
// caller frees with std::free. Returns its length, or 0 with *matrix null for a non-finite or too
// large radius or a failed allocation.
int CRasterImage::gen_convolve_matrix(float radius, float** matrix)
{
    if (!matrix)
        return 0;
    *matrix = nullptr;
    if (!std::isfinite(radius) || std::fabs(radius) > kMaxUnsharpRadius)
        return 0;
    const double sigma = std::fabs(double(radius)) + 1;
    const double reach = 2 * sigma;
    const double twoVariance = 2 * sigma * sigma;
    // Radius 1 gives sigma 2, reach 4, ceil(3.5) = 4, length 9 and middle 4.
    const int length = std::max(1, 2 * int(std::ceil(reach - 0.5)) + 1);
    float* m = static_cast<float*>(std::calloc(size_t(length), sizeof(float)));
    if (!m)
        return 0;
    const int middle = length / 2;
    // Each entry right of the middle sums 50 samples, 0.02 apart, over the unit interval ending at
    // its distance + 0.5, skipping samples beyond reach. Multiplied by 0.02, the sum approximates
    // the area under the curve.
    for (int i = middle + 1; i < length; ++i) {
        const double x0 = i - middle - 0.5;
        double sum = 0;
        for (int j = 1; j <= 50; ++j) {
            const double x = x0 + 0.02 * j;
            if (x <= reach)
                sum += std::exp(-x * x / twoVariance);
        }
        m[i] = float(sum * 0.02);
    }
    // Mirrors the right half onto the left. The middle entry copies itself here and is set below.
    for (int i = 0; i <= middle; ++i)
        m[i] = m[length - 1 - i];
    double centre = 0;
    for (int j = 0; j <= 50; ++j) {
        const double x = 0.5 + 0.02 * j;
        centre += std::exp(-x * x / twoVariance);
    }
    // The middle entry is the mean of 51 samples at 0.5, 0.52, ..., 1.5.
    m[middle] = float(centre / 51);
    double total = 0;
    for (int i = 0; i < length; ++i)
        total += m[i];
    // Scaled so the weights sum to 1, which keeps a flat line's level unchanged by the blur.
    for (int i = 0; i < length; ++i)
        m[i] = float(m[i] / total);
    *matrix = m;
    return length;
}

// Row i holds v × matrix[i] for every level v, so the inner part of blur_line adds lookups instead
// of multiplying. The caller frees the table with std::free.
float* CRasterImage::gen_lookup_table(float* matrix, int length)
{
    if (!matrix || length < 1)
        return nullptr;
    float* table = static_cast<float*>(std::calloc(size_t(length) * 256, sizeof(float)));
    if (!table)
        return nullptr;
    for (int i = 0; i < length; ++i)
        for (int v = 0; v < 256; ++v)
            table[size_t(i) * 256 + size_t(v)] = float(v) * matrix[i];
    return table;
}

// Blurs count pixels of bytesPerPixel interleaved channels from source into target, one channel at
// a time. Weights that fall off either end are dropped and the rest renormalised by their own sum.
// Results round half up and are clamped to 0 ... 255.
void CRasterImage::blur_line(float* table, float* matrix, int length, BYTE* source, BYTE* target, int count,
                             long bytesPerPixel)
{
    if (!table || !matrix || !source || !target || length < 1 || count < 1 || bytesPerPixel < 1)
        return;
    const long n = count, b = bytesPerPixel, L = length, m = L / 2;
    auto nearest = [](double v) { return ClampLevel(std::trunc(v + 0.5)); };
    auto at = [&](long pixel, long c) { return double(source[size_t(pixel) * size_t(b) + size_t(c)]); };
    auto put = [&](long pixel, long c, BYTE v) { target[size_t(pixel) * size_t(b) + size_t(c)] = v; };
    for (long c = 0; c < b; ++c) {
        // When the kernel is longer than the line, every pixel is an edge case, and weight j + m −
        // r pairs with pixel j.
        if (L > n) {
            for (long r = 0; r < n; ++r) {
                double sum = 0, scale = 0;
                for (long j = std::max(0L, r - m); j < n && j <= r + m; ++j) {
                    const double w = matrix[j + m - r];
                    sum += at(j, c) * w;
                    scale += w;
                }
                put(r, c, nearest(sum / scale));
            }
            continue;
        }
        // Left edge, r < m: matrix entries from m − r on reach pixels 0 ... r + m. With n = 5, L =
        // 3 and m = 1, pixel 0 uses pixels 0 and 1.
        for (long r = 0; r < m; ++r) {
            double sum = 0, scale = 0;
            for (long j = m - r; j < L; ++j) {
                sum += double(matrix[j]) * at(r + j - m, c);
                scale += matrix[j];
            }
            put(r, c, nearest(sum / scale));
        }
        // Middle: the whole kernel fits and the weights already sum to 1, so table lookups of the
        // bytes from r − m on give the result with no division.
        for (long r = m; r < n - m; ++r) {
            double sum = 0;
            const BYTE* p = source + size_t(r - m) * size_t(b) + size_t(c);
            for (long j = 0; j < L; ++j, p += b)
                sum += table[size_t(j) * 256 + *p];
            put(r, c, nearest(sum));
        }
        // Right edge: j stops where r + j − m reaches n. With n = 5 and L = 3, pixel 4 uses pixels
        // 3 and 4. Starting at max(m, n − m) never revisits left-edge pixels.
        for (long r = std::max(m, n - m); r < n; ++r) {
            double sum = 0, scale = 0;
            for (long j = 0; j < n - r + m; ++j) {
                sum += double(matrix[j]) * at(r + j - m, c);
                scale += matrix[j];
            }
            put(r, c, nearest(sum / scale));
        }
    }
}

// Blurs a copy, rows first and then columns, then pushes each sample away from its blurred value
// by amount times the difference. Differences whose double is below threshold are left out.
// Progress runs in thirds, and a stop in any pass returns false before the picture changes.
bool CRasterImage::UnsharpMask(float radius, float amount, int threshold)
{
    if (!dib)
        return false;
    // One byte per pixel only for an 8-bit grey picture: a grey palette of
    // fewer bits packs several pixels into a byte.
    const bool grey = head.biBitCount == 8 && IsGrayScale();
    if (head.biBitCount != 24 && !grey)
        return false;
    if (!std::isfinite(amount)) {
        SetError("CRasterImage::UnsharpMask: the amount must be a finite number");
        return false;
    }
    const long b = head.biBitCount / 8;
    const long width = head.biWidth;
    const long height = head.biHeight;
    CRasterImage work(*this, true, true, true);
    if (!work.IsValid()) {
        SetError(work.info.lastError);
        return false;
    }
    float* rawMatrix = nullptr;
    const int length = gen_convolve_matrix(radius, &rawMatrix);
    // Owned from here on, so every early return frees the matrix.
    std::unique_ptr<float, FreeDeleter> matrix(rawMatrix);
    if (!length) {
        SetError("CRasterImage::UnsharpMask: the radius must be a finite number up to 1000");
        return false;
    }
    std::unique_ptr<float, FreeDeleter> table(gen_lookup_table(matrix.get(), length));
    if (!table) {
        SetError("CRasterImage::UnsharpMask can't allocate memory");
        return false;
    }

    for (long y = 0; y < height; ++y) {
        info.progress = long(double(y) * 33.3 / double(height));
        if (info.escape)
            return false;
        blur_line(table.get(), matrix.get(), length, GetBits(DWORD(y)), work.GetBits(DWORD(y)), int(width), b);
    }
    // Columns are gathered into a contiguous buffer so blur_line, which steps b bytes per pixel,
    // can run down them. The result is written back into the same column.
    std::vector<BYTE> column(size_t(height) * size_t(b)), blurred(column.size());
    const size_t stride = info.effWidth;
    BYTE* workBits = work.GetBits(0);
    for (long x = 0; x < width; ++x) {
        info.progress = long(double(x) * 33.3 / double(width) + 33.3);
        if (info.escape)
            return false;
        BYTE* first = workBits + size_t(x) * size_t(b);
        for (long y = 0; y < height; ++y)
            std::copy_n(first + size_t(y) * stride, b, column.data() + size_t(y) * size_t(b));
        blur_line(table.get(), matrix.get(), length, column.data(), blurred.data(), int(height), b);
        for (long y = 0; y < height; ++y)
            std::copy_n(blurred.data() + size_t(y) * size_t(b), b, first + size_t(y) * stride);
    }
    const double gain = amount;
    for (long y = 0; y < height; ++y) {
        info.progress = long(double(y) * 33.3 / double(height) + 66.6);
        if (info.escape)
            return false;
        const BYTE* original = GetBits(DWORD(y));
        BYTE* result = work.GetBits(DWORD(y));
        for (long i = 0; i < width * b; ++i) {
            int d = int(original[i]) - int(result[i]);
            // Comparing 2d keeps the test in integers: threshold 10 drops differences of −4 ... 4
            // and keeps those of 5 or more.
            if (std::abs(2 * d) < threshold)
                d = 0;
            // Original 120, blurred 100 and amount 0.5 give d = 20 and a result of 130.
            result[i] = ClampLevel(std::trunc(double(d) * gain + double(original[i])));
        }
    }
    return Transfer(work);
}
