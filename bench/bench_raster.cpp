// Decoding and encoding a 20-megapixel 24-bit BMP held in memory: the image
// library beside QImage doing the same work on the same bytes.
#include "raster/image/RasterImage.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// 5000 x 4000 is 20,000,000 pixels, and at 3 bytes each a row holds 15000 bytes.
constexpr DWORD kWidth = 5000, kHeight = 4000;

// The picture once, with every byte different along a row, as a BMP file.
const QByteArray& BmpBytes()
{
    // The static local is built on the first call only, so every figure works on the same bytes
    // and none pays for making them.
    static const QByteArray bytes = [] {
        CRasterImage image(kWidth, kHeight, 24, 0);
        for (DWORD y = 0; y < kHeight; ++y) {
            BYTE* row = image.GetBits(y);
            // Each byte is (i * 7 + y) cut to 8 bits: on row 0, byte 37 gives 259, which is stored
            // as 3.
            for (DWORD i = 0; i < kWidth * 3; ++i)
                row[i] = (BYTE)(i * 7 + y);
        }
        BYTE* buffer = nullptr;
        long size = 0;
        image.Encode(buffer, size, RASTER_FORMAT_BMP);
        // The QByteArray takes its own copy of the encoded bytes, so the encoder's buffer can be
        // freed straight after.
        QByteArray out(reinterpret_cast<const char*>(buffer), (qsizetype)size);
        std::free(buffer);
        return out;
    }();
    return bytes;
}

void BM_BmpDecode_Project(benchmark::State& state)
{
    QByteArray bytes = BmpBytes();
    for (auto _ : state) {
        // The bytes are a non-const copy because the constructor takes a non-const BYTE pointer.
        CRasterImage image(reinterpret_cast<BYTE*>(bytes.data()), (DWORD)bytes.size(), RASTER_FORMAT_BMP);
        benchmark::DoNotOptimize(image.GetBits(0));
        // A failed decode marks the figure as an error instead of reporting its time.
        if (!image.IsValid())
            state.SkipWithError("decode failed");
    }
}

void BM_BmpDecode_Peer(benchmark::State& state)
{
    const QByteArray bytes = BmpBytes();
    for (auto _ : state) {
        QImage image = QImage::fromData(bytes, "BMP");
        benchmark::DoNotOptimize(image.constBits());
        if (image.isNull())
            state.SkipWithError("decode failed");
    }
}

void BM_BmpEncode_Project(benchmark::State& state)
{
    QByteArray bytes = BmpBytes();
    // The image is decoded once, outside the loop, so only Encode is timed.
    CRasterImage image(reinterpret_cast<BYTE*>(bytes.data()), (DWORD)bytes.size(), RASTER_FORMAT_BMP);
    for (auto _ : state) {
        BYTE* buffer = nullptr;
        long size = 0;
        image.Encode(buffer, size, RASTER_FORMAT_BMP);
        benchmark::DoNotOptimize(buffer);
        std::free(buffer);
    }
}

void BM_BmpEncode_Peer(benchmark::State& state)
{
    const QImage image = QImage::fromData(BmpBytes(), "BMP");
    for (auto _ : state) {
        // A fresh, empty buffer is made on each run, as the project's Encode starts from a null
        // buffer.
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "BMP");
        benchmark::DoNotOptimize(out.data());
    }
}

} // namespace

BENCHMARK(BM_BmpDecode_Project)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BmpDecode_Peer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BmpEncode_Project)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BmpEncode_Peer)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
