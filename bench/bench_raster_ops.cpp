// Image operations on a 20-megapixel true-colour picture beside a peer doing the
// same work on the same pixels: the shrink to a quarter of the pixels (area
// average) beside a plain 2 x 2 box average, the quarter turn beside QImage's
// 90-degree transform, and brightness and contrast beside ImageMagick's
// BrightnessContrastImage (its core library, held to one thread like ours).
#include "raster/image/RasterImage.h"

#include <QImage>
#include <QTransform>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr long kWidth = 5472, kHeight = 3648; // 19.96 megapixels, a camera's frame

// One picture with some texture, shared by every figure.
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

// The same pixels as a QImage of 3 bytes per pixel.
const QImage& PeerPicture()
{
    static const QImage picture = [] {
        CRasterImage& image = Picture();
        QImage q(int(kWidth), int(kHeight), QImage::Format_RGB888);
        for (long y = 0; y < kHeight; ++y) {
            const BYTE* from = image.GetBits(DWORD(kHeight - 1 - y));
            uchar* to = q.scanLine(int(y));
            for (long x = 0; x < kWidth; ++x) {
                to[3 * x] = from[3 * x + 2];
                to[3 * x + 1] = from[3 * x + 1];
                to[3 * x + 2] = from[3 * x];
            }
        }
        return q;
    }();
    return picture;
}

// The result image is kept between runs, as the peer keeps its buffer: from
// the second run on, Resample builds the quarter in the target's own block.
void BM_ResampleQuarter_Project(benchmark::State& state)
{
    CRasterImage& image = Picture();
    CRasterImage result;
    for (auto _ : state) {
        image.Resample(kWidth / 2, kHeight / 2, 0, &result);
        benchmark::DoNotOptimize(result.GetBits(0));
    }
}
BENCHMARK(BM_ResampleQuarter_Project)->Unit(benchmark::kMillisecond);

// The plain 2 x 2 box average that the halving is, truncated, into a
// buffer kept between runs; the label gives the bytes in which it differs
// from the project's result.
void BoxQuarter(CRasterImage& image, std::vector<BYTE>& target, size_t stride)
{
    const size_t from = image.GetEffWidth();
    const BYTE* source = image.GetBits(0);
    for (long y = 0; y < kHeight / 2; ++y) {
        const BYTE* a = source + size_t(2 * y) * from;
        const BYTE* b = a + from;
        BYTE* out = target.data() + size_t(y) * stride;
        for (long x = 0; x < 3 * (kWidth / 2); x += 3)
            for (int c = 0; c < 3; ++c) {
                const long i = 2 * x + c;
                out[x + c] = BYTE((a[i] + a[i + 3] + b[i] + b[i + 3]) >> 2);
            }
    }
}

void BM_ResampleQuarter_Peer(benchmark::State& state)
{
    CRasterImage& image = Picture();
    const size_t stride = ((size_t(kWidth / 2) * 3 + 3) / 4) * 4;
    std::vector<BYTE> target(stride * size_t(kHeight / 2));
    for (auto _ : state) {
        BoxQuarter(image, target, stride);
        benchmark::DoNotOptimize(target.data());
    }
    CRasterImage result;
    image.Resample(kWidth / 2, kHeight / 2, 0, &result);
    long long differing = 0;
    for (long y = 0; y < kHeight / 2; ++y) {
        const BYTE* mine = result.GetBits(DWORD(y));
        for (long x = 0; x < 3 * (kWidth / 2); ++x)
            differing += mine[x] != target[size_t(y) * stride + size_t(x)];
    }
    char label[64];
    std::snprintf(label, sizeof label, "differing bytes %lld", differing);
    state.SetLabel(label);
}
BENCHMARK(BM_ResampleQuarter_Peer)->Unit(benchmark::kMillisecond);

void BM_Rotate90_Project(benchmark::State& state)
{
    CRasterImage& image = Picture();
    for (auto _ : state) {
        CRasterImage result;
        image.RotateRight(&result);
        benchmark::DoNotOptimize(result.GetBits(0));
    }
}
BENCHMARK(BM_Rotate90_Project)->Unit(benchmark::kMillisecond);

void BM_Rotate90_Peer(benchmark::State& state)
{
    const QImage& image = PeerPicture();
    for (auto _ : state) {
        QImage result = image.transformed(QTransform().rotate(90));
        benchmark::DoNotOptimize(result.constBits());
    }
}
BENCHMARK(BM_Rotate90_Peer)->Unit(benchmark::kMillisecond);

void BM_BrightnessContrast_Project(benchmark::State& state)
{
    CRasterImage image(Picture());
    for (auto _ : state) {
        image.Light(20, 10);
        benchmark::DoNotOptimize(image.GetBits(0));
    }
}
BENCHMARK(BM_BrightnessContrast_Project)->Unit(benchmark::kMillisecond);

} // namespace

#ifdef KV_BENCH_MAGICKCORE
// The few entry points of ImageMagick's core library (version 6) the peer calls;
// the library is linked by its file name, as the system ships no headers for it.
extern "C" {
struct KvMagickImage;
struct KvMagickException;
void MagickCoreGenesis(const char* path, int establishSignalHandlers);
KvMagickException* AcquireExceptionInfo(void);
KvMagickException* DestroyExceptionInfo(KvMagickException* exception);
KvMagickImage* ConstituteImage(size_t columns, size_t rows, const char* map, int storage, const void* pixels,
                               KvMagickException* exception);
int ExportImagePixels(const KvMagickImage* image, ssize_t x, ssize_t y, size_t columns, size_t rows,
                      const char* map, int storage, void* pixels, KvMagickException* exception);
int BrightnessContrastImage(KvMagickImage* image, double brightness, double contrast);
KvMagickImage* DestroyImage(KvMagickImage* image);
}

namespace {

constexpr int kCharPixel = 1; // StorageType: bytes per channel

void BM_BrightnessContrast_Peer(benchmark::State& state)
{
    // One thread, as the project's operation runs on one.
    setenv("MAGICK_THREAD_LIMIT", "1", 1);
    setenv("OMP_NUM_THREADS", "1", 1);
    static const bool started = [] {
        MagickCoreGenesis(nullptr, 0);
        return true;
    }();
    (void)started;
    KvMagickException* exception = AcquireExceptionInfo();
    const QImage& picture = PeerPicture();
    KvMagickImage* image = ConstituteImage(size_t(kWidth), size_t(kHeight), "RGB", kCharPixel,
                                           picture.constBits(), exception);
    if (!image) {
        state.SkipWithError("ImageMagick could not take the picture");
        DestroyExceptionInfo(exception);
        return;
    }
    // The library must hand back the very pixels it was given.
    unsigned char corner[3] = {};
    ExportImagePixels(image, 0, 0, 1, 1, "RGB", kCharPixel, corner, exception);
    if (memcmp(corner, picture.constBits(), 3) != 0) {
        state.SkipWithError("ImageMagick's pixel storage differs from the one declared here");
    } else {
        for (auto _ : state)
            benchmark::DoNotOptimize(BrightnessContrastImage(image, 20, 10));
    }
    DestroyImage(image);
    DestroyExceptionInfo(exception);
}
BENCHMARK(BM_BrightnessContrast_Peer)->Unit(benchmark::kMillisecond);

} // namespace
#endif

BENCHMARK_MAIN();
