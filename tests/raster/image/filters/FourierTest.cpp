// The Fourier transform: single lines against a direct sum, the inverse
// restoring its input, and FFT2 on constants, impulses, patterns, sizes that
// are not powers of two, the parts' routing and the refusals.
#include "FiltersTestSupport.h"

#include <cmath>
#include <complex>
#include <numeric>

namespace {

TEST(RasterFourier, IsPowerOf2)
{
    ImageProbe probe;
    for (long n : {1L, 2L, 64L, 1L << 40})
        EXPECT_TRUE(probe.IsPowerof2(n)) << n;
    for (long n : {0L, 3L, 100L, -4L, (1L << 40) + 1})
        EXPECT_FALSE(probe.IsPowerof2(n)) << n;
}

// The transform by its definition, forward with 1 / n.
std::vector<std::complex<double>> Reference(const std::vector<std::complex<double>>& x, int direction)
{
    const size_t n = x.size();
    std::vector<std::complex<double>> y(n);
    for (size_t k = 0; k < n; ++k) {
        std::complex<double> sum = 0;
        for (size_t j = 0; j < n; ++j)
            sum += x[j] * std::polar(1.0, -direction * 2 * M_PI * double(j * k % n) / double(n));
        y[k] = direction == 1 ? sum / double(n) : sum;
    }
    return y;
}

TEST(RasterFourier, LinesMatchTheDefinitionAndComeBack)
{
    ImageProbe probe;
    for (int m : {0, 1, 3, 6}) {
        const long n = 1L << m;
        const size_t points = static_cast<size_t>(n);
        std::vector<double> re(points), im(points);
        std::vector<std::complex<double>> x(points);
        for (long i = 0; i < n; ++i) {
            re[size_t(i)] = Noise(i, 1) - 128;
            im[size_t(i)] = Noise(i, 2) - 128;
            x[size_t(i)] = {re[size_t(i)], im[size_t(i)]};
        }
        for (int direction : {1, -1}) {
            std::vector<double> r = re, q = im;
            ASSERT_TRUE(probe.FFT(direction, m, r.data(), q.data()));
            const auto y = Reference(x, direction);
            for (long i = 0; i < n; ++i) {
                EXPECT_NEAR(r[size_t(i)], y[size_t(i)].real(), 1e-9) << n << " " << direction;
                EXPECT_NEAR(q[size_t(i)], y[size_t(i)].imag(), 1e-9) << n << " " << direction;
            }
        }
        std::vector<double> r = re, q = im;
        ASSERT_TRUE(probe.FFT(1, m, r.data(), q.data()));
        ASSERT_TRUE(probe.FFT(-1, m, r.data(), q.data()));
        for (long i = 0; i < n; ++i) {
            EXPECT_NEAR(r[size_t(i)], re[size_t(i)], 1e-9);
            EXPECT_NEAR(q[size_t(i)], im[size_t(i)], 1e-9);
        }
    }
    // The direct transform of 12 points there and back.
    std::vector<double> re(12), im(12), re2(12), im2(12);
    for (size_t i = 0; i < 12; ++i)
        re[i] = double(Noise(long(i), 3)), im[i] = 0;
    const std::vector<double> original = re;
    ASSERT_TRUE(probe.DFT(1, 12, re.data(), im.data(), re2.data(), im2.data()));
    EXPECT_NEAR(re[0], std::accumulate(original.begin(), original.end(), 0.0) / 12, 1e-9);
    ASSERT_TRUE(probe.DFT(-1, 12, re.data(), im.data(), re2.data(), im2.data()));
    for (size_t i = 0; i < 12; ++i)
        EXPECT_NEAR(re[i], original[i], 1e-3); // the single-precision 2 pi
    EXPECT_FALSE(probe.FFT(1, -1, re.data(), im.data()));
    EXPECT_FALSE(probe.FFT(1, 3, nullptr, im.data()));
    EXPECT_FALSE(probe.DFT(1, 0, re.data(), im.data(), re2.data(), im2.data()));
}

// The result of FFT2 expected at each position, from a direct 2-D sum.
std::vector<std::complex<double>> Reference2(CRasterImage& re, CRasterImage& im, int direction)
{
    const long w = long(re.GetWidth()), h = long(re.GetHeight());
    std::vector<std::complex<double>> out(size_t(w * h));
    for (long v = 0; v < h; ++v)
        for (long u = 0; u < w; ++u) {
            std::complex<double> sum = 0;
            for (long y = 0; y < h; ++y)
                for (long x = 0; x < w; ++x) {
                    const std::complex<double> value(re.GetPixelIndex(x, y) - 128.0, im.GetPixelIndex(x, y) - 128.0);
                    const double turn = double(u * x % w) / double(w) + double(v * y % h) / double(h);
                    sum += value * std::polar(1.0, -direction * 2 * M_PI * turn);
                }
            out[size_t(v * w + u)] = direction == 1 ? sum / double(w * h) : sum;
        }
    return out;
}

TEST(RasterFourier, Fft2MatchesTheDirectSumForEverySize)
{
    struct Case {
        long w, h;
        int direction;
    } const cases[] = {{16, 8, 1}, {8, 16, -1}, {6, 5, 1}, {12, 4, -1}, {1, 7, 1}, {3, 16, 1}, {40, 8, -1}};
    for (const Case& c : cases) {
        CRasterImage re, im, outRe, outIm;
        FillGrey(re, c.w, c.h, [](long x, long y) { return 96 + Noise(x, y) / 4; });
        FillGrey(im, c.w, c.h, [](long x, long y) { return 112 + Noise(x, y, 7) / 8; });
        ASSERT_TRUE(re.FFT2(&re, &im, &outRe, &outIm, c.direction, false, false));
        ASSERT_EQ(outRe.GetWidth(), DWORD(c.w));
        double s = double(std::max(c.w, c.h)) / 16;
        if (c.direction == -1)
            s = 1 / s;
        const auto expected = Reference2(re, im, c.direction);
        for (long y = 0; y < c.h; ++y)
            for (long x = 0; x < c.w; ++x) {
                const auto e = expected[size_t(y * c.w + x)];
                EXPECT_NEAR(outRe.GetPixelIndex(x, y), std::clamp(s * e.real() + 128, 0.0, 255.0), 1.001)
                    << c.w << "x" << c.h << " at " << x << "," << y;
                EXPECT_NEAR(outIm.GetPixelIndex(x, y), std::clamp(s * e.imag() + 128, 0.0, 255.0), 1.001)
                    << c.w << "x" << c.h << " at " << x << "," << y;
            }
        // The sources stay as they were.
        EXPECT_EQ(re.GetWidth(), DWORD(c.w));
    }
}

// Grids large enough for every pass of the fast transform, with either an
// even or an odd number of stages along each side: waves forwards and a few
// impulses backwards give results well above the rounding to whole indices.
TEST(RasterFourier, Fft2MatchesTheDirectSumOnLargerGrids)
{
    struct Case {
        long w, h;
        int direction;
    } const cases[] = {{64, 32, 1}, {16, 128, 1}, {64, 32, -1}, {128, 16, -1}};
    for (const Case& c : cases) {
        CRasterImage re, im, outRe, outIm;
        if (c.direction == 1) {
            const double w = double(c.w), h = double(c.h);
            FillGrey(re, c.w, c.h, [&](long x, long y) {
                return int(std::lround(128 + 30 * std::cos(2 * M_PI * (3 * x / w + 5 * y / h)) +
                                       20 * std::sin(2 * M_PI * (11 * x / w + 2 * y / h))));
            });
            FillGrey(im, c.w, c.h, [&](long x, long y) {
                return int(std::lround(128 + 25 * std::sin(2 * M_PI * (7 * x / w + 13 * y / h))));
            });
        } else {
            const long wide = c.w, high = c.h;
            FillGrey(re, c.w, c.h, [=](long x, long y) {
                return x == 5 && y == 3 ? 255 : x == wide - 2 && y == high - 7 ? 40 : 128;
            });
            FillGrey(im, c.w, c.h, [](long x, long y) { return x == 9 && y == 1 ? 200 : 128; });
        }
        ASSERT_TRUE(re.FFT2(&re, &im, &outRe, &outIm, c.direction, false, false));
        double s = double(std::max(c.w, c.h)) / 16;
        if (c.direction == -1)
            s = 1 / s;
        const auto expected = Reference2(re, im, c.direction);
        long far = 0;
        for (long y = 0; y < c.h; ++y)
            for (long x = 0; x < c.w; ++x) {
                const auto e = expected[size_t(y * c.w + x)];
                far += std::abs(outRe.GetPixelIndex(x, y) - std::clamp(s * e.real() + 128, 0.0, 255.0)) > 1.001;
                far += std::abs(outIm.GetPixelIndex(x, y) - std::clamp(s * e.imag() + 128, 0.0, 255.0)) > 1.001;
            }
        EXPECT_EQ(far, 0) << c.w << "x" << c.h << " direction " << c.direction;
        // The results are not flat: the comparison has something to find.
        long spread = 0;
        for (long y = 0; y < c.h; ++y)
            for (long x = 0; x < c.w; ++x)
                spread += std::abs(int(outRe.GetPixelIndex(x, y)) - 128) > 8;
        EXPECT_GT(spread, 0);
    }
}

TEST(RasterFourier, ConstantsAndImpulses)
{
    // A uniform 128 is 0 everywhere.
    CRasterImage re, im;
    FillGrey(re, 16, 16, [](long, long) { return 128; });
    FillGrey(im, 16, 16, [](long, long) { return 128; });
    ASSERT_TRUE(re.FFT2(&re, &im, nullptr, nullptr, 1, false, false));
    for (long y = 0; y < 16; ++y)
        for (long x = 0; x < 16; ++x) {
            ASSERT_EQ(re.GetPixelIndex(x, y), 128);
            ASSERT_EQ(im.GetPixelIndex(x, y), 128);
        }
    // A constant 32 has only its mean: (0, 0) = 32 x (16 / 16) + 128.
    FillGrey(re, 16, 16, [](long, long) { return 160; });
    FillGrey(im, 16, 16, [](long, long) { return 128; });
    CRasterImage magnitude, phase;
    ASSERT_TRUE(re.FFT2(&re, &im, &magnitude, &phase, 1, false, true));
    ASSERT_TRUE(re.FFT2(&re, &im, nullptr, nullptr, 1, false, false));
    EXPECT_EQ(re.GetPixelIndex(0, 0), 160);
    EXPECT_EQ(re.GetPixelIndex(3, 5), 128);
    EXPECT_EQ(im.GetPixelIndex(0, 0), 128);
    EXPECT_EQ(magnitude.GetPixelIndex(0, 0), int(4 * (std::log(32.0) + 3))); // 25
    EXPECT_EQ(magnitude.GetPixelIndex(1, 0), 0);                             // log 0
    EXPECT_EQ(phase.GetPixelIndex(0, 0), 128);
    EXPECT_EQ(phase.GetPixelIndex(2, 2), 128);
    // Backwards, an impulse of 100 at (0, 0) is 100 everywhere; forwards again
    // it is the impulse it was (both exact in the byte steps).
    CRasterImage impulse;
    FillGrey(impulse, 16, 16, [](long x, long y) { return x || y ? 128 : 228; });
    FillGrey(im, 16, 16, [](long, long) { return 128; });
    CRasterImage flatRe, flatIm, backRe, backIm;
    ASSERT_TRUE(re.FFT2(&impulse, &im, &flatRe, &flatIm, -1, false, false));
    ASSERT_TRUE(re.FFT2(&flatRe, &flatIm, &backRe, &backIm, 1, false, false));
    for (long y = 0; y < 16; ++y)
        for (long x = 0; x < 16; ++x) {
            ASSERT_EQ(flatRe.GetPixelIndex(x, y), 228);
            ASSERT_EQ(flatIm.GetPixelIndex(x, y), 128);
            ASSERT_EQ(backRe.GetPixelIndex(x, y), impulse.GetPixelIndex(x, y));
            ASSERT_EQ(backIm.GetPixelIndex(x, y), 128);
        }
    // The same through the direct transform (12 x 10, scale 16 / 12): 25 -> 33.3
    // everywhere; the imaginary input of -128 only touches the imaginary part.
    FillGrey(re, 12, 10, [](long x, long y) { return x || y ? 128 : 153; });
    ASSERT_TRUE(re.FFT2(&re, nullptr, nullptr, nullptr, -1, false, false));
    EXPECT_EQ(re.GetPixelIndex(0, 0), 161);
    EXPECT_EQ(re.GetPixelIndex(11, 9), 161);
}

TEST(RasterFourier, RoutingOfThePartsAndForcedSizes)
{
    // Only a real source: it takes the real result; the imaginary input is -128.
    CRasterImage re;
    FillGrey(re, 16, 16, [](long, long) { return 128; });
    ASSERT_TRUE(re.FFT2(&re, nullptr, nullptr, nullptr, 1, false, false));
    for (long y = 0; y < 16; ++y)
        for (long x = 0; x < 16; ++x)
            ASSERT_EQ(re.GetPixelIndex(x, y), 128);

    // A 100 x 60 colour picture is made grey and worked on at 128 x 64.
    CRasterImage colour;
    Fill24(colour, 100, 60, [](long x, long y) { return Rgb(Noise(x, y), 50, 200); });
    CRasterImage out;
    ASSERT_TRUE(colour.FFT2(&colour, nullptr, &out, nullptr, 1, true, true));
    EXPECT_EQ(out.GetWidth(), 128u);
    EXPECT_EQ(out.GetHeight(), 64u);
    EXPECT_EQ(colour.GetWidth(), 100u); // a source with a destination stays
    ASSERT_TRUE(colour.FFT2(&colour, nullptr, nullptr, nullptr, 1, true, false));
    EXPECT_EQ(colour.GetWidth(), 128u);
    EXPECT_EQ(colour.GetBpp(), 8);
    EXPECT_TRUE(colour.IsGrayScale());

    // A destination without its source is transformed from its own pixels,
    // as if it were its own source; not from -128.
    CRasterImage a, imag, own, imagOut;
    FillGrey(a, 8, 8, [](long x, long y) { return Noise(x, y); });
    FillGrey(imag, 8, 8, [](long x, long) { return 255 - int(x); });
    own = imag;
    CRasterImage outA, outB;
    ASSERT_TRUE(a.FFT2(&a, nullptr, &outA, &own, 1, false, false));
    ASSERT_TRUE(a.FFT2(&a, &imag, &outB, &imagOut, 1, false, false));
    EXPECT_TRUE(SamePixels(outA, outB));
    EXPECT_TRUE(SamePixels(own, imagOut));
    // The real part likewise, the size then taken from the imaginary source.
    CRasterImage ownReal = a, imagIn = imag, outI;
    ASSERT_TRUE(a.FFT2(nullptr, &imagIn, &ownReal, &outI, 1, false, false));
    EXPECT_TRUE(SamePixels(ownReal, outB));
    EXPECT_TRUE(SamePixels(outI, imagOut));

    // An image may be both an input and an output of the other part.
    CRasterImage p, q, p2, q2, r1, i1;
    FillGrey(p, 8, 4, [](long x, long y) { return Noise(x, y); });
    FillGrey(q, 8, 4, [](long x, long y) { return Noise(x, y, 4); });
    p2 = p;
    q2 = q;
    ASSERT_TRUE(p.FFT2(&p, &q, &r1, &i1, 1, false, false));
    ASSERT_TRUE(p2.FFT2(&p2, &q2, &q2, &p2, 1, false, false));
    EXPECT_TRUE(SamePixels(q2, r1));
    EXPECT_TRUE(SamePixels(p2, i1));
}

TEST(RasterFourier, RefusalsOfFft2)
{
    CRasterImage image(8, 8, 8, 0), empty;
    image.SetGrayPalette();
    EXPECT_FALSE(image.FFT2(nullptr, nullptr, &image, &image, 1, false, false));
    EXPECT_FALSE(image.FFT2(&image, nullptr, nullptr, nullptr, 0, false, false));
    EXPECT_FALSE(image.FFT2(&image, nullptr, nullptr, nullptr, 2, false, false));
    EXPECT_FALSE(image.FFT2(&image, &empty, nullptr, nullptr, 1, false, false));
    CRasterImage wide(4097, 4097, 1, 0); // forced to 8192 x 8192
    EXPECT_FALSE(image.FFT2(&wide, nullptr, nullptr, nullptr, 1, true, false));
    EXPECT_STRNE(image.GetLastError(), "");
    EXPECT_EQ(wide.GetWidth(), 4097u);
}

} // namespace
