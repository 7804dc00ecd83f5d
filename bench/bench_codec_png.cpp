// Decoding and encoding a 20-megapixel RGB PNG held in memory: the image
// library beside libpng's own simplified API doing the same work on the same
// bytes, with libpng's default compression on both sides.
#include "raster/image/RasterImage.h"

#include <png.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

constexpr DWORD kWidth = 5000, kHeight = 4000;

// The picture once: smooth gradients with some texture, so that the filters
// and deflate have real work, as in a scanned map.
CRasterImage& Picture()
{
    static CRasterImage image = [] {
        CRasterImage picture(kWidth, kHeight, 24, 0);
        for (DWORD y = 0; y < kHeight; ++y) {
            BYTE* row = picture.GetBits(y);
            for (DWORD x = 0; x < kWidth; ++x) {
                row[3 * x] = (BYTE)(x / 20 + ((x * y) >> 9 & 7));
                row[3 * x + 1] = (BYTE)(y / 16 + (x & 3));
                row[3 * x + 2] = (BYTE)((x + y) / 36 ^ ((x >> 4) & 1));
            }
        }
        return picture;
    }();
    return image;
}

const std::vector<BYTE>& PngBytes()
{
    static const std::vector<BYTE> bytes = [] {
        BYTE* buffer = nullptr;
        long size = 0;
        Picture().Encode(buffer, size, RASTER_FORMAT_PNG);
        std::vector<BYTE> out(buffer, buffer + size);
        std::free(buffer);
        return out;
    }();
    return bytes;
}

// The same picture as top-down RGB rows, as libpng's simplified API takes it.
const std::vector<BYTE>& RgbRows()
{
    static const std::vector<BYTE> rows = [] {
        std::vector<BYTE> out((size_t)kWidth * kHeight * 3);
        for (DWORD y = 0; y < kHeight; ++y) {
            const BYTE* stored = Picture().GetBits(kHeight - 1 - y);
            BYTE* row = out.data() + (size_t)y * kWidth * 3;
            for (DWORD x = 0; x < kWidth; ++x) {
                row[3 * x] = stored[3 * x + 2];
                row[3 * x + 1] = stored[3 * x + 1];
                row[3 * x + 2] = stored[3 * x];
            }
        }
        return out;
    }();
    return rows;
}

void BM_PngDecode_Project(benchmark::State& state)
{
    std::vector<BYTE> bytes = PngBytes();
    for (auto _ : state) {
        CRasterImage image(bytes.data(), (DWORD)bytes.size(), RASTER_FORMAT_PNG);
        benchmark::DoNotOptimize(image.GetBits(0));
        if (!image.IsValid())
            state.SkipWithError("decode failed");
    }
}

void BM_PngDecode_Peer(benchmark::State& state)
{
    const std::vector<BYTE>& bytes = PngBytes();
    for (auto _ : state) {
        // Each decode makes a new picture, as the project's does.
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        bool ok = png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) != 0;
        image.format = PNG_FORMAT_BGR;
        BYTE* pixels = ok ? static_cast<BYTE*>(std::malloc(PNG_IMAGE_SIZE(image))) : nullptr;
        ok = ok && pixels && png_image_finish_read(&image, nullptr, pixels, 0, nullptr) != 0;
        png_image_free(&image);
        benchmark::DoNotOptimize(pixels);
        std::free(pixels);
        if (!ok)
            state.SkipWithError("decode failed");
    }
}

void BM_PngEncode_Project(benchmark::State& state)
{
    CRasterImage& image = Picture();
    for (auto _ : state) {
        BYTE* buffer = nullptr;
        long size = 0;
        if (!image.Encode(buffer, size, RASTER_FORMAT_PNG))
            state.SkipWithError("encode failed");
        benchmark::DoNotOptimize(buffer);
        std::free(buffer);
    }
}

void BM_PngEncode_Peer(benchmark::State& state)
{
    const std::vector<BYTE>& rows = RgbRows();
    std::vector<BYTE> out(PngBytes().size() * 2 + 65536);
    for (auto _ : state) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = kWidth;
        image.height = kHeight;
        image.format = PNG_FORMAT_RGB;
        png_alloc_size_t size = out.size();
        const bool ok = png_image_write_to_memory(&image, out.data(), &size, 0, rows.data(), 0, nullptr) != 0;
        png_image_free(&image);
        benchmark::DoNotOptimize(out.data());
        if (!ok)
            state.SkipWithError("encode failed");
    }
}

} // namespace

BENCHMARK(BM_PngDecode_Project)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngDecode_Peer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngEncode_Project)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngEncode_Peer)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
