// Neighbourhood filters on a 20-megapixel true-colour picture beside plain
// loops doing the same arithmetic on the same pixels (a 3 x 3 convolution and
// the 3 x 3 median by grey level), and the Fourier transform of a 1024 x 1024
// grey picture beside FFTW (one thread, a measured plan), both reading and
// writing the same grey images.
#include "raster/image/RasterImage.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#ifdef KV_BENCH_FFTW
#include <fftw3.h>
#endif

namespace {

constexpr long kWidth = 5472, kHeight = 3648; // 19.96 megapixels, a camera's frame
const long kKernel[9] = {1, 2, 1, 2, 4, 2, 1, 2, 1};

CRasterImage& Picture()
{
    static CRasterImage* picture = [] {
        auto* image = new CRasterImage(kWidth, kHeight, 24, 0);
        for (long y = 0; y < kHeight; ++y) {
            BYTE* row = image->GetBits(DWORD(y));
            for (long x = 0; x < kWidth; ++x) {
                row[3 * x] = BYTE(x * 7 + y);
                row[3 * x + 1] = BYTE((x ^ y) * 3);
                row[3 * x + 2] = BYTE(x + y * 5);
            }
        }
        return image;
    }();
    return *picture;
}

void BM_Convolve3x3_Project(benchmark::State& state)
{
    CRasterImage image(Picture());
    // One run before the clock, as the peer makes its buffer before it: from
    // then on each run writes into the block the previous one replaced.
    image.Filter(kKernel, 3, 16, 0);
    for (auto _ : state) {
        image.Filter(kKernel, 3, 16, 0);
        benchmark::DoNotOptimize(image.GetBits(0));
    }
}
BENCHMARK(BM_Convolve3x3_Project)->Unit(benchmark::kMillisecond);

// The same sums on interior pixels, the border copied, into a buffer kept
// between runs.
void BM_Convolve3x3_Peer(benchmark::State& state)
{
    CRasterImage& image = Picture();
    const BYTE* source = image.GetBits(0);
    const size_t stride = image.GetEffWidth();
    std::vector<BYTE> target(stride * kHeight);
    for (auto _ : state) {
        std::memcpy(target.data(), source, stride);
        std::memcpy(target.data() + stride * (kHeight - 1), source + stride * (kHeight - 1), stride);
        for (long y = 1; y < kHeight - 1; ++y) {
            const BYTE* rows[3] = {source + (y - 1) * stride, source + y * stride, source + (y + 1) * stride};
            BYTE* out = target.data() + y * stride;
            std::memcpy(out, rows[1], 3);
            std::memcpy(out + 3 * (kWidth - 1), rows[1] + 3 * (kWidth - 1), 3);
            for (long x = 1; x < kWidth - 1; ++x)
                for (int c = 0; c < 3; ++c) {
                    long sum = 0;
                    for (int i = 0; i < 3; ++i)
                        for (int j = 0; j < 3; ++j)
                            sum += kKernel[i * 3 + j] * rows[i][3 * (x + j - 1) + c];
                    out[3 * x + c] = BYTE(std::clamp<long>(sum / 16, 0, 255));
                }
        }
        benchmark::DoNotOptimize(target.data());
    }
}
BENCHMARK(BM_Convolve3x3_Peer)->Unit(benchmark::kMillisecond);

void BM_Median3_Project(benchmark::State& state)
{
    CRasterImage image(Picture());
    image.Median(3); // as above: the block of the next run made before the clock
    for (auto _ : state) {
        image.Median(3);
        benchmark::DoNotOptimize(image.GetBits(0));
    }
}
BENCHMARK(BM_Median3_Project)->Unit(benchmark::kMillisecond);

// The neighbour of median grey level on interior pixels, into a buffer kept
// between runs.
void BM_Median3_Peer(benchmark::State& state)
{
    CRasterImage& image = Picture();
    const BYTE* source = image.GetBits(0);
    const size_t stride = image.GetEffWidth();
    std::vector<BYTE> target(stride * kHeight);
    for (auto _ : state) {
        for (long y = 1; y < kHeight - 1; ++y) {
            BYTE* out = target.data() + y * stride;
            for (long x = 1; x < kWidth - 1; ++x) {
                uint32_t keys[9];
                int n = 0;
                for (long dy = -1; dy <= 1; ++dy)
                    for (long dx = -1; dx <= 1; ++dx) {
                        const BYTE* p = source + (y + dy) * stride + 3 * (x + dx);
                        const uint32_t grey = uint32_t((601 * p[1] + 306 * p[2] + 117 * p[0]) >> 10);
                        keys[n++] = grey << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
                    }
                std::nth_element(keys, keys + 4, keys + 9);
                out[3 * x] = BYTE(keys[4]);
                out[3 * x + 1] = BYTE(keys[4] >> 8);
                out[3 * x + 2] = BYTE(keys[4] >> 16);
            }
        }
        benchmark::DoNotOptimize(target.data());
    }
}
BENCHMARK(BM_Median3_Peer)->Unit(benchmark::kMillisecond);

constexpr long kFft = 1024;

CRasterImage& GreyPicture(int seed)
{
    static CRasterImage pictures[2];
    CRasterImage& image = pictures[seed];
    if (!image.IsValid()) {
        image.Create(kFft, kFft, 8, 0);
        image.SetGrayPalette();
        for (long y = 0; y < kFft; ++y) {
            BYTE* row = image.GetBits(DWORD(y));
            for (long x = 0; x < kFft; ++x)
                row[x] = BYTE(128 + 60 * std::sin(double(x * (seed + 3) + y) * 0.05) + (x * y + seed) % 17);
        }
    }
    return image;
}

void BM_Fft1024_Project(benchmark::State& state)
{
    CRasterImage outRe, outIm;
    for (auto _ : state) {
        GreyPicture(0).FFT2(&GreyPicture(0), &GreyPicture(1), &outRe, &outIm, 1, false, false);
        benchmark::DoNotOptimize(outRe.GetBits(0));
    }
}
BENCHMARK(BM_Fft1024_Project)->Unit(benchmark::kMillisecond);

#ifdef KV_BENCH_FFTW
void BM_Fft1024_Peer(benchmark::State& state)
{
    const size_t n = size_t(kFft) * kFft;
    fftw_complex* grid = fftw_alloc_complex(n);
    const fftw_plan plan = fftw_plan_dft_2d(int(kFft), int(kFft), grid, grid, FFTW_FORWARD, FFTW_MEASURE);
    CRasterImage outRe(kFft, kFft, 8, 0), outIm(kFft, kFft, 8, 0);
    outRe.SetGrayPalette();
    outIm.SetGrayPalette();
    const double scale = double(kFft) / 16 / double(n);
    auto level = [](double v) { return BYTE(std::clamp(v, 0.0, 255.0)); };
    for (auto _ : state) {
        for (long y = 0; y < kFft; ++y) {
            const BYTE* re = GreyPicture(0).GetBits(DWORD(y));
            const BYTE* im = GreyPicture(1).GetBits(DWORD(y));
            for (long x = 0; x < kFft; ++x) {
                grid[y * kFft + x][0] = double(re[x]) - 128;
                grid[y * kFft + x][1] = double(im[x]) - 128;
            }
        }
        fftw_execute(plan);
        for (long y = 0; y < kFft; ++y) {
            BYTE* re = outRe.GetBits(DWORD(y));
            BYTE* im = outIm.GetBits(DWORD(y));
            for (long x = 0; x < kFft; ++x) {
                re[x] = level(grid[y * kFft + x][0] * scale + 128);
                im[x] = level(grid[y * kFft + x][1] * scale + 128);
            }
        }
        benchmark::DoNotOptimize(outRe.GetBits(0));
    }
    fftw_destroy_plan(plan);
    fftw_free(grid);
}
BENCHMARK(BM_Fft1024_Peer)->Unit(benchmark::kMillisecond);
#endif

} // namespace

BENCHMARK_MAIN();
