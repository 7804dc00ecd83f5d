// The two-dimensional discrete Fourier transform of grey images. FFT and DFT
// transform single lines as specified for callers of the exported interface;
// FFT2 runs the same radix-2 butterflies over whole strips of columns at a
// time with tabulated twiddle factors, which keeps the grid in cache and is
// more accurate than the recurrence.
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

// Unscaled radix-2 transform of `count` lines at once: point k of line c lies
// at k * stride + c, so each butterfly runs over `count` adjacent values. A
// count known when compiling lets the butterflies run in vector registers.
template <long Fixed>
void StripFft(const Twiddles& t, double* re, double* im, size_t stride, long variable)
{
    const long count = Fixed ? Fixed : variable;
    const long n = t.n;
    for (long i = 0; i < n; ++i) {
        const long j = long(t.reversed[size_t(i)]);
        if (i < j) {
            std::swap_ranges(re + size_t(i) * stride, re + size_t(i) * stride + count, re + size_t(j) * stride);
            std::swap_ranges(im + size_t(i) * stride, im + size_t(i) * stride + count, im + size_t(j) * stride);
        }
    }
    for (long l1 = 1; l1 < n; l1 *= 2) {
        const long l2 = 2 * l1;
        for (long j = 0; j < l1; ++j) {
            const double wr = t.cr[size_t(l1 + j)], wi = t.ci[size_t(l1 + j)];
            for (long i = j; i < n; i += l2) {
                double* __restrict ar = re + size_t(i) * stride;
                double* __restrict ai = im + size_t(i) * stride;
                double* __restrict br = re + size_t(i + l1) * stride;
                double* __restrict bi = im + size_t(i + l1) * stride;
                const Pair vr = {wr, wr}, vi = {wi, wi};
                long c = 0;
                for (; c + 2 <= count; c += 2)
                    Butterfly2(ar + c, ai + c, br + c, bi + c, vr, vi);
                for (; c < count; ++c) {
                    const double tr = wr * br[c] - wi * bi[c];
                    const double ti = wr * bi[c] + wi * br[c];
                    br[c] = ar[c] - tr;
                    bi[c] = ai[c] - ti;
                    ar[c] += tr;
                    ai[c] += ti;
                }
            }
        }
    }
}

// Unscaled radix-2 transform of one contiguous line.
void LineFft(const Twiddles& t, double* __restrict re, double* __restrict im)
{
    const long n = t.n;
    for (long i = 0; i < n; ++i) {
        const long j = long(t.reversed[size_t(i)]);
        if (i < j) {
            std::swap(re[i], re[j]);
            std::swap(im[i], im[j]);
        }
    }
    // The first two stages need no multiplications.
    if (n >= 2)
        for (long i = 0; i < n; i += 2) {
            const double r = re[i + 1], q = im[i + 1];
            re[i + 1] = re[i] - r;
            im[i + 1] = im[i] - q;
            re[i] += r;
            im[i] += q;
        }
    if (n >= 4) {
        const double sign = t.ci[3]; // sin(pi / 2) with the direction's sign
        for (long i = 0; i < n; i += 4) {
            double r = re[i + 2], q = im[i + 2];
            re[i + 2] = re[i] - r;
            im[i + 2] = im[i] - q;
            re[i] += r;
            im[i] += q;
            r = -sign * im[i + 3];
            q = sign * re[i + 3];
            re[i + 3] = re[i + 1] - r;
            im[i + 3] = im[i + 1] - q;
            re[i + 1] += r;
            im[i + 1] += q;
        }
    }
    // Later stages two butterflies at a time (l1 is a multiple of 4).
    for (long l1 = 4; l1 < n; l1 *= 2) {
        const double* __restrict wr = t.cr.data() + l1;
        const double* __restrict wi = t.ci.data() + l1;
        for (long i0 = 0; i0 < n; i0 += 2 * l1) {
            double* __restrict ar = re + i0;
            double* __restrict ai = im + i0;
            double* __restrict br = re + i0 + l1;
            double* __restrict bi = im + i0 + l1;
            for (long j = 0; j < l1; j += 2)
                Butterfly2(ar + j, ai + j, br + j, bi + j, Load(wr + j), Load(wi + j));
        }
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

// Reads one part of the input as values offset by 128.
void ReadPart(CRasterImage& image, double* values, long width, long height)
{
    for (long y = 0; y < height; ++y) {
        double* row = values + size_t(y) * size_t(width);
        if (image.GetBpp() == 8) {
            const BYTE* from = image.GetBits(DWORD(y));
            for (long x = 0; x < width; ++x)
                row[x] = double(from[x]) - 128;
        } else {
            for (long x = 0; x < width; ++x)
                row[x] = double(image.GetPixelIndex(x, y)) - 128;
        }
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
    // without a source is index 0 (the value -128) everywhere.
    CRasterImage input[2];
    CRasterImage* sources[2] = {srcReal, srcImag};
    for (int part = 0; part < 2; ++part) {
        CRasterImage& in = input[part];
        CRasterImage* src = sources[part];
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
        ReadPart(input[0], re, width, height);
        ReadPart(input[1], im, width, height);

        if (columnsFft) {
            const Twiddles twiddles(Log2(height), int(direction));
            // Strips of columns small enough for the cache.
            constexpr long kStrip = 16;
            // Each strip is copied out to run contiguously: rows a power of two
            // apart would fall on the same cache sets.
            std::vector<double> stripRe(size_t(height) * kStrip), stripIm(stripRe.size());
            for (long x0 = 0; x0 < width; x0 += kStrip) {
                const long count = std::min(kStrip, width - x0);
                for (long y = 0; y < height; ++y) {
                    std::copy_n(re + size_t(y) * size_t(width) + size_t(x0), count, &stripRe[size_t(y) * kStrip]);
                    std::copy_n(im + size_t(y) * size_t(width) + size_t(x0), count, &stripIm[size_t(y) * kStrip]);
                }
                if (count == kStrip)
                    StripFft<kStrip>(twiddles, stripRe.data(), stripIm.data(), kStrip, kStrip);
                else
                    StripFft<0>(twiddles, stripRe.data(), stripIm.data(), kStrip, count);
                for (long y = 0; y < height; ++y) {
                    std::copy_n(&stripRe[size_t(y) * kStrip], count, re + size_t(y) * size_t(width) + size_t(x0));
                    std::copy_n(&stripIm[size_t(y) * kStrip], count, im + size_t(y) * size_t(width) + size_t(x0));
                }
            }
        } else {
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
        if (rowsFft) {
            const Twiddles twiddles(Log2(width), int(direction));
            for (long y = 0; y < height; ++y)
                LineFft(twiddles, re + size_t(y) * size_t(width), im + size_t(y) * size_t(width));
        } else {
            const DftTable table(width, int(direction));
            const size_t n = static_cast<size_t>(width);
            std::vector<double> workRe(n), workIm(n);
            for (long y = 0; y < height; ++y)
                LineDft(table, re + size_t(y) * size_t(width), im + size_t(y) * size_t(width),
                        workRe.data(), workIm.data());
        }

        // The outputs: a destination takes its input's grey copy; a source
        // without a destination is converted in place (keeping its selection
        // and alpha); a part with neither is discarded.
        CRasterImage* destinations[2] = {dstReal, dstImag};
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
        // Eight-bit outputs are written row by row; others (a grey palette of
        // fewer bits) pixel by pixel.
        BYTE* rows[2] = {nullptr, nullptr};
        for (long y = 0; y < height; ++y) {
            for (int part = 0; part < 2; ++part)
                rows[part] = outputs[part] && outputs[part]->GetBpp() == 8 ? outputs[part]->GetBits(DWORD(y)) : nullptr;
            for (long x = 0; x < width; ++x) {
                const size_t at = size_t(y) * size_t(width) + size_t(x);
                const double r = re[at] * normal, i = im[at] * normal;
                BYTE first, second;
                if (magnitude) {
                    first = ClampIndex(s * (std::log(std::hypot(r, i)) + 3));
                    second = ClampIndex(r != 0 ? s * std::atan(i / r) + 128 : s * std::atan(i * 10000000000.0) + 128);
                } else {
                    first = ClampIndex(s * r + 128);
                    second = ClampIndex(s * i + 128);
                }
                if (rows[0])
                    rows[0][x] = first;
                else if (outputs[0])
                    outputs[0]->SetPixelIndex(x, y, first);
                if (rows[1])
                    rows[1][x] = second;
                else if (outputs[1])
                    outputs[1]->SetPixelIndex(x, y, second);
            }
        }
        return written;
    } catch (const std::bad_alloc&) {
        SetError("CRasterImage::FFT2 can't allocate memory");
        return false;
    }
}
