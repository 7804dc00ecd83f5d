// The two-dimensional discrete Fourier transform of grey images. FFT and DFT
// transform single lines for callers of the exported interface;
// FFT2 runs the same decimation in time, two stages per pass, over whole
// strips of columns at a time with tabulated twiddle factors, which keeps the
// grid in cache and is more accurate than the recurrence. Bit reversal is done
// while lines are copied, and each row is rendered straight after its
// transform, so a grid of power-of-two height is written once and read once.
#include "raster/image/RasterImage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

namespace {

// Two doubles in one vector register (SSE2 and later, NEON); loads and stores
// need only the alignment of a double.
typedef double Pair __attribute__((vector_size(16), aligned(8)));

inline Pair Load(const double* p)
{
    return *reinterpret_cast<const Pair*>(p);
}

inline void Store(double* p, Pair v)
{
    *reinterpret_cast<Pair*>(p) = v;
}

// Butterflies of points a and b (real and imaginary planes) by the twiddle
// (wr, wi), two neighbouring values at a time.
inline void Butterfly2(double* ar, double* ai, double* br, double* bi, Pair wr, Pair wi)
{
    const Pair xr = Load(br), xi = Load(bi), yr = Load(ar), yi = Load(ai);
    const Pair tr = wr * xr - wi * xi;
    const Pair ti = wr * xi + wi * xr;
    Store(br, yr - tr);
    Store(bi, yi - ti);
    Store(ar, yr + tr);
    Store(ai, yi + ti);
}

// 2 pi as the single-precision constant the direct transform uses.
constexpr double kTwoPi = 6.2831854820251465;
constexpr double kPi = 3.14159265358979323846;

// Twiddle factors of every stage of a 2^m-point transform: for the stage of
// half-size l1, entries l1 ... 2 l1 - 1 hold exp(sign i pi j / l1), sign -1
// forwards; and the bit-reversed position of every point.
struct Twiddles {
    int m = 0;
    long n = 1;
    std::vector<double> cr, ci;
    std::vector<uint32_t> reversed;

    Twiddles(int bits, int direction) : m(bits), n(1L << bits), cr(size_t(n)), ci(size_t(n)), reversed(size_t(n))
    {
        const double sign = direction == 1 ? -1.0 : 1.0;
        for (long l1 = 1; l1 < n; l1 *= 2)
            for (long j = 0; j < l1; ++j) {
                const double angle = kPi * double(j) / double(l1);
                cr[size_t(l1 + j)] = std::cos(angle);
                ci[size_t(l1 + j)] = sign * std::sin(angle);
            }
        for (long i = 0; i < n; ++i) {
            uint32_t r = 0;
            for (int b = 0; b < m; ++b)
                r |= uint32_t((i >> b) & 1) << (m - 1 - b);
            reversed[size_t(i)] = r;
        }
    }
};

// Two radix-2 stages in one pass over the points a, a + q, a + 2q, a + 3q:
// the first stage by w1, the second by w2 and, for the odd pair, by w2 times
// the quarter turn sign * i. Two neighbouring values at a time.
inline void Butterfly4(double* r, double* i, size_t q, Pair w1r, Pair w1i, Pair w2r, Pair w2i, double sign)
{
    const Pair ar = Load(r), ai = Load(i);
    const Pair br = Load(r + q), bi = Load(i + q);
    const Pair cr = Load(r + 2 * q), ci = Load(i + 2 * q);
    const Pair dr = Load(r + 3 * q), di = Load(i + 3 * q);
    const Pair tbr = w1r * br - w1i * bi, tbi = w1r * bi + w1i * br;
    const Pair tdr = w1r * dr - w1i * di, tdi = w1r * di + w1i * dr;
    const Pair a1r = ar + tbr, a1i = ai + tbi, b1r = ar - tbr, b1i = ai - tbi;
    const Pair c1r = cr + tdr, c1i = ci + tdi, d1r = cr - tdr, d1i = ci - tdi;
    const Pair tcr = w2r * c1r - w2i * c1i, tci = w2r * c1i + w2i * c1r;
    const Pair ur = w2r * d1r - w2i * d1i, ui = w2r * d1i + w2i * d1r;
    const Pair vr = -sign * ui, vi = sign * ur;
    Store(r, a1r + tcr);
    Store(i, a1i + tci);
    Store(r + 2 * q, a1r - tcr);
    Store(i + 2 * q, a1i - tci);
    Store(r + q, b1r + vr);
    Store(i + q, b1i + vi);
    Store(r + 3 * q, b1r - vr);
    Store(i + 3 * q, b1i - vi);
}

// Columns per strip of the column pass: 32 columns of 1024 points fill
// half a megabyte, which stays in the second-level cache.
constexpr long kStrip = 32;

// Unscaled radix-2 transform of Stride lines at once, given in bit-reversed
// order: point k of line c lies at k * Stride + c. Stride is even.
template <long Stride>
void StripFft(const Twiddles& t, double* __restrict re, double* __restrict im)
{
    static_assert(Stride % 2 == 0, "lines are taken in pairs");
    const long n = t.n;
    const double sign = n >= 4 ? t.ci[3] : 0; // sin(pi / 2) with the direction's sign
    long l1 = 1;
    for (; 4 * l1 <= n; l1 *= 4) {
        const size_t q = size_t(l1) * Stride;
        for (long j = 0; j < l1; ++j) {
            const double w1r = t.cr[size_t(l1 + j)], w1i = t.ci[size_t(l1 + j)];
            const double w2r = t.cr[size_t(2 * l1 + j)], w2i = t.ci[size_t(2 * l1 + j)];
            const Pair v1r = {w1r, w1r}, v1i = {w1i, w1i}, v2r = {w2r, w2r}, v2i = {w2i, w2i};
            for (long i = j; i < n; i += 4 * l1) {
                double* r = re + size_t(i) * Stride;
                double* m = im + size_t(i) * Stride;
                for (long c = 0; c < Stride; c += 2)
                    Butterfly4(r + c, m + c, q, v1r, v1i, v2r, v2i, sign);
            }
        }
    }
    if (l1 < n) // an odd number of stages leaves the last one
        for (long j = 0; j < l1; ++j) {
            const Pair vr = {t.cr[size_t(l1 + j)], t.cr[size_t(l1 + j)]};
            const Pair vi = {t.ci[size_t(l1 + j)], t.ci[size_t(l1 + j)]};
            double* ar = re + size_t(j) * Stride;
            double* ai = im + size_t(j) * Stride;
            const size_t q = size_t(l1) * Stride;
            for (long c = 0; c < Stride; c += 2)
                Butterfly2(ar + c, ai + c, ar + q + c, ai + q + c, vr, vi);
        }
}

// Unscaled radix-2 transform of one contiguous line in bit-reversed order.
void LineFft(const Twiddles& t, double* __restrict re, double* __restrict im)
{
    const long n = t.n;
    if (n == 2) {
        const double r = re[1], q = im[1];
        re[1] = re[0] - r;
        im[1] = im[0] - q;
        re[0] += r;
        im[0] += q;
        return;
    }
    if (n < 4)
        return;
    // The first two stages need no multiplications.
    const double sign = t.ci[3]; // sin(pi / 2) with the direction's sign
    for (long i = 0; i < n; i += 4) {
        const double ar = re[i] + re[i + 1], ai = im[i] + im[i + 1];
        const double br = re[i] - re[i + 1], bi = im[i] - im[i + 1];
        const double cr = re[i + 2] + re[i + 3], ci = im[i + 2] + im[i + 3];
        const double dr = re[i + 2] - re[i + 3], di = im[i + 2] - im[i + 3];
        const double vr = -sign * di, vi = sign * dr;
        re[i] = ar + cr;
        im[i] = ai + ci;
        re[i + 2] = ar - cr;
        im[i + 2] = ai - ci;
        re[i + 1] = br + vr;
        im[i + 1] = bi + vi;
        re[i + 3] = br - vr;
        im[i + 3] = bi - vi;
    }
    // Later stages two at a time, two butterflies at a time (l1 is even).
    long l1 = 4;
    for (; 4 * l1 <= n; l1 *= 4) {
        const double* __restrict w1r = t.cr.data() + l1;
        const double* __restrict w1i = t.ci.data() + l1;
        const double* __restrict w2r = t.cr.data() + 2 * l1;
        const double* __restrict w2i = t.ci.data() + 2 * l1;
        for (long i0 = 0; i0 < n; i0 += 4 * l1)
            for (long j = 0; j < l1; j += 2)
                Butterfly4(re + i0 + j, im + i0 + j, size_t(l1), Load(w1r + j), Load(w1i + j), Load(w2r + j),
                           Load(w2i + j), sign);
    }
    if (l1 < n) {
        const double* __restrict wr = t.cr.data() + l1;
        const double* __restrict wi = t.ci.data() + l1;
        for (long j = 0; j < l1; j += 2)
            Butterfly2(re + j, im + j, re + l1 + j, im + l1 + j, Load(wr + j), Load(wi + j));
    }
}

// The direct transform's factors exp(-direction i 2pi t / n) for t < n; the
// product of two positions is taken modulo n, so each factor is computed once.
struct DftTable {
    long n;
    std::vector<double> c, s;

    DftTable(long points, int direction) : n(points), c(size_t(points)), s(size_t(points))
    {
        for (long t = 0; t < n; ++t) {
            const double a = -double(direction) * kTwoPi * double(t) / double(n);
            c[size_t(t)] = std::cos(a);
            s[size_t(t)] = std::sin(a);
        }
    }
};

// Unscaled direct transform of one line through the table.
void LineDft(const DftTable& t, double* re, double* im, double* re2, double* im2)
{
    const long n = t.n;
    for (long i = 0; i < n; ++i) {
        double sumRe = 0, sumIm = 0;
        long index = 0;
        for (long k = 0; k < n; ++k) {
            const double c = t.c[size_t(index)], s = t.s[size_t(index)];
            sumRe += re[k] * c - im[k] * s;
            sumIm += re[k] * s + im[k] * c;
            index += i;
            if (index >= n)
                index -= n;
        }
        re2[i] = sumRe;
        im2[i] = sumIm;
    }
    std::copy_n(re2, n, re);
    std::copy_n(im2, n, im);
}

int Log2(long n)
{
    int m = 0;
    while ((1L << m) < n)
        ++m;
    return m;
}

long NextPowerOf2(long n)
{
    long p = 1;
    while (p < n)
        p *= 2;
    return p;
}

// Truncated, then limited to 0 ... 255; NaN counts as 0.
BYTE ClampIndex(double v)
{
    if (!(v > 0))
        return 0;
    if (v >= 255)
        return 255;
    return BYTE(int(v));
}

// ClampIndex without branches; NaN still gives 0.
inline BYTE Level(double v)
{
    return BYTE(int(std::min(255.0, std::max(0.0, v))));
}

// Reads `count` pixels of row y from x0 on as values offset by 128.
void ReadSegment(CRasterImage& image, long y, long x0, long count, double* to)
{
    if (image.GetBpp() == 8) {
        const BYTE* from = image.GetBits(DWORD(y)) + x0;
        for (long x = 0; x < count; ++x)
            to[x] = double(from[x]) - 128;
    } else {
        for (long x = 0; x < count; ++x)
            to[x] = double(image.GetPixelIndex(x0 + x, y)) - 128;
    }
}

} // namespace

bool CRasterImage::IsPowerof2(long n)
{
    return n > 0 && (n & (n - 1)) == 0;
}

bool CRasterImage::FFT(int direction, int m, double* re, double* im)
{
    if (!re || !im || m < 0 || m > 30)
        return false;
    const long n = 1L << m;
    long j = 0;
    for (long i = 0; i < n - 1; ++i) {
        if (i < j) {
            std::swap(re[i], re[j]);
            std::swap(im[i], im[j]);
        }
        long k = n / 2;
        while (k <= j) {
            j -= k;
            k /= 2;
        }
        j += k;
    }
    double c1 = -1, c2 = 0;
    long l2 = 1;
    for (int stage = 0; stage < m; ++stage) {
        const long l1 = l2;
        l2 *= 2;
        double u1 = 1, u2 = 0;
        for (long jj = 0; jj < l1; ++jj) {
            for (long i = jj; i < n; i += l2) {
                const long i1 = i + l1;
                const double t1 = u1 * re[i1] - u2 * im[i1];
                const double t2 = u1 * im[i1] + u2 * re[i1];
                re[i1] = re[i] - t1;
                im[i1] = im[i] - t2;
                re[i] += t1;
                im[i] += t2;
            }
            const double z = u1 * c1 - u2 * c2;
            u2 = u1 * c2 + u2 * c1;
            u1 = z;
        }
        c2 = std::sqrt((1 - c1) / 2);
        if (direction == 1)
            c2 = -c2;
        c1 = std::sqrt((1 + c1) / 2);
    }
    if (direction == 1)
        for (long i = 0; i < n; ++i) {
            re[i] /= double(n);
            im[i] /= double(n);
        }
    return true;
}

bool CRasterImage::DFT(int direction, long n, double* re, double* im, double* re2, double* im2)
{
    if (n < 1 || !re || !im || !re2 || !im2)
        return false;
    for (long i = 0; i < n; ++i) {
        const double a = -double(direction) * kTwoPi * double(i) / double(n);
        double sumRe = 0, sumIm = 0;
        for (long k = 0; k < n; ++k) {
            const double c = std::cos(double(k) * a), s = std::sin(double(k) * a);
            sumRe += re[k] * c - im[k] * s;
            sumIm += re[k] * s + im[k] * c;
        }
        re2[i] = sumRe;
        im2[i] = sumIm;
    }
    for (long i = 0; i < n; ++i) {
        re[i] = direction == 1 ? re2[i] / double(n) : re2[i];
        im[i] = direction == 1 ? im2[i] / double(n) : im2[i];
    }
    return true;
}

bool CRasterImage::FFT2(CRasterImage* srcReal, CRasterImage* srcImag, CRasterImage* dstReal, CRasterImage* dstImag,
                        long direction, bool forceFFT, bool magnitude)
{
    CRasterImage* sized = srcReal ? srcReal : srcImag;
    if (!sized)
        return false;
    if (direction != 1 && direction != -1) {
        SetError("CRasterImage::FFT2: the direction must be 1 or -1");
        return false;
    }
    long width = long(sized->GetWidth());
    long height = long(sized->GetHeight());
    if (width < 1 || height < 1) {
        SetError("CRasterImage::FFT2: the image has no pixels");
        return false;
    }
    bool rowsFft = IsPowerof2(width), columnsFft = IsPowerof2(height);
    if (forceFFT && !(rowsFft && columnsFft)) {
        width = NextPowerOf2(width);
        height = NextPowerOf2(height);
        rowsFft = columnsFft = true;
    }
    if (width > kMaxFftPositions / height) {
        SetError("CRasterImage::FFT2: the picture is too large to transform");
        return false;
    }

    // Inputs are grey copies at the grid's size, taken before any output is
    // written, so that an image may be both an input and an output. A part
    // without a source transforms its destination's own pixels; with neither
    // it is index 0 (the value -128) everywhere.
    CRasterImage input[2];
    CRasterImage* sources[2] = {srcReal, srcImag};
    CRasterImage* destinations[2] = {dstReal, dstImag};
    for (int part = 0; part < 2; ++part) {
        CRasterImage& in = input[part];
        CRasterImage* src = sources[part] ? sources[part] : destinations[part];
        if (!src) {
            if (!in.Create(DWORD(width), DWORD(height), 8, 0)) {
                SetError(in.GetLastError());
                return false;
            }
            in.SetGrayPalette();
            continue;
        }
        if (!src->IsValid()) {
            SetError("CRasterImage::FFT2: an input image has no pixels");
            return false;
        }
        in.Copy(*src, true, false, false);
        if (!in.IsValid() || (!in.IsGrayScale() && !in.GrayScale()) || !in.Resample(width, height, 0, nullptr)) {
            SetError(in.GetLastError());
            return false;
        }
    }

    const size_t positions = size_t(width) * size_t(height);
    try {
        // One block for both planes, left unfilled: every value is written
        // before it is read.
        const std::unique_ptr<double[]> grid(new double[2 * positions]);
        double* const re = grid.get();
        double* const im = re + positions;

        if (columnsFft) {
            const Twiddles twiddles(Log2(height), int(direction));
            // Strips of columns small enough for the cache, read from the
            // inputs in bit-reversed order and run contiguously: rows a power
            // of two apart would fall on the same cache sets. A narrow picture
            // takes pairs of columns, so the strip never outgrows the grid by
            // more than a column. A narrow strip leaves spare columns that are
            // transformed but never copied back; they hold zeros or finite
            // values of an earlier strip.
            const long stride = width >= kStrip ? kStrip : 2;
            std::vector<double> stripRe(size_t(height) * size_t(stride)), stripIm(stripRe.size());
            for (long x0 = 0; x0 < width; x0 += stride) {
                const long count = std::min(stride, width - x0);
                for (long y = 0; y < height; ++y) {
                    const size_t at = size_t(twiddles.reversed[size_t(y)]) * size_t(stride);
                    ReadSegment(input[0], y, x0, count, &stripRe[at]);
                    ReadSegment(input[1], y, x0, count, &stripIm[at]);
                }
                if (stride == kStrip)
                    StripFft<kStrip>(twiddles, stripRe.data(), stripIm.data());
                else
                    StripFft<2>(twiddles, stripRe.data(), stripIm.data());
                for (long y = 0; y < height; ++y) {
                    const size_t from = size_t(y) * size_t(stride), to = size_t(y) * size_t(width) + size_t(x0);
                    std::copy_n(&stripRe[from], count, re + to);
                    std::copy_n(&stripIm[from], count, im + to);
                }
            }
        } else {
            for (long y = 0; y < height; ++y) {
                ReadSegment(input[0], y, 0, width, re + size_t(y) * size_t(width));
                ReadSegment(input[1], y, 0, width, im + size_t(y) * size_t(width));
            }
            const DftTable table(height, int(direction));
            const size_t n = static_cast<size_t>(height);
            std::vector<double> lineRe(n), lineIm(n), workRe(n), workIm(n);
            for (long x = 0; x < width; ++x) {
                for (long y = 0; y < height; ++y) {
                    lineRe[size_t(y)] = re[size_t(y) * size_t(width) + size_t(x)];
                    lineIm[size_t(y)] = im[size_t(y) * size_t(width) + size_t(x)];
                }
                LineDft(table, lineRe.data(), lineIm.data(), workRe.data(), workIm.data());
                for (long y = 0; y < height; ++y) {
                    re[size_t(y) * size_t(width) + size_t(x)] = lineRe[size_t(y)];
                    im[size_t(y) * size_t(width) + size_t(x)] = lineIm[size_t(y)];
                }
            }
        }

        // The outputs: a destination takes its input's grey copy; a source
        // without a destination is converted in place (keeping its selection
        // and alpha); a part with neither is discarded.
        CRasterImage* outputs[2] = {nullptr, nullptr};
        bool written = true;
        for (int part = 0; part < 2; ++part) {
            CRasterImage* src = sources[part];
            CRasterImage* dst = destinations[part];
            if (dst && dst != src) {
                if (!dst->Transfer(input[part]))
                    written = false;
                else
                    outputs[part] = dst;
            } else if (src) {
                if ((src->IsGrayScale() || src->GrayScale()) && src->Resample(width, height, 0, nullptr))
                    outputs[part] = src;
                else
                    written = false;
            }
        }

        // Forward lines are scaled by 1 / n each: 1 / (width x height) in all.
        const double normal = direction == 1 ? 1.0 / double(positions) : 1.0;
        double s = std::pow(2.0, std::log(double(std::max(width, height))) / std::log(2.0) - 4);
        if (direction == -1)
            s = 1 / s;
        if (magnitude)
            s *= 4;
        // Each row is transformed in a line buffer and rendered from there
        // while it is in cache.
        std::unique_ptr<Twiddles> rowTwiddles;
        std::unique_ptr<DftTable> rowTable;
        if (rowsFft)
            rowTwiddles = std::make_unique<Twiddles>(Log2(width), int(direction));
        else
            rowTable = std::make_unique<DftTable>(width, int(direction));
        const size_t n = static_cast<size_t>(width);
        std::vector<double> lineRe(n), lineIm(n), workRe(n), workIm(n);
        // Eight-bit outputs take whole rows; others (a grey palette of fewer
        // bits) are written pixel by pixel.
        std::vector<BYTE> first(n), second(n);
        for (long y = 0; y < height; ++y) {
            const double* rowRe = re + size_t(y) * size_t(width);
            const double* rowIm = im + size_t(y) * size_t(width);
            if (rowsFft) {
                for (size_t x = 0; x < n; ++x) {
                    const size_t from = rowTwiddles->reversed[x];
                    lineRe[x] = rowRe[from];
                    lineIm[x] = rowIm[from];
                }
                LineFft(*rowTwiddles, lineRe.data(), lineIm.data());
            } else {
                std::copy_n(rowRe, n, lineRe.data());
                std::copy_n(rowIm, n, lineIm.data());
                LineDft(*rowTable, lineRe.data(), lineIm.data(), workRe.data(), workIm.data());
            }
            if (magnitude)
                for (size_t x = 0; x < n; ++x) {
                    const double r = lineRe[x] * normal, i = lineIm[x] * normal;
                    first[x] = ClampIndex(s * (std::log(std::hypot(r, i)) + 3));
                    second[x] = ClampIndex(r != 0 ? s * std::atan(i / r) + 128 : s * std::atan(i * 10000000000.0) + 128);
                }
            else
                for (size_t x = 0; x < n; ++x) {
                    first[x] = Level(s * (lineRe[x] * normal) + 128);
                    second[x] = Level(s * (lineIm[x] * normal) + 128);
                }
            const std::vector<BYTE>* levels[2] = {&first, &second};
            for (int part = 0; part < 2; ++part) {
                if (!outputs[part])
                    continue;
                if (outputs[part]->GetBpp() == 8)
                    std::copy_n(levels[part]->data(), n, outputs[part]->GetBits(DWORD(y)));
                else
                    for (long x = 0; x < width; ++x)
                        outputs[part]->SetPixelIndex(x, y, (*levels[part])[size_t(x)]);
            }
        }
        return written;
    } catch (const std::bad_alloc&) {
        SetError("CRasterImage::FFT2 can't allocate memory");
        return false;
    }
}
