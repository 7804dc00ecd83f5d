// Decoding and encoding a 20-megapixel JPEG held in memory: the JPEG codec
// beside libjpeg-turbo's own simplest loop (one scan line per call into a
// new picture buffer, or out of a buffer) on the same bytes and quality.
#include "raster/image/RasterImage.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <jpeglib.h>

namespace {

constexpr DWORD kWidth = 5000, kHeight = 4000;
constexpr int kQuality = 90;

// A photograph-like picture: smooth gradients with some texture.
CRasterImage& Picture()
{
    // Built once, on the first call; later calls and all four benchmarks share this picture, so
    // its fill time is never measured.
    static CRasterImage image = [] {
        CRasterImage picture(kWidth, kHeight, 24, 0);
        for (DWORD y = 0; y < kHeight; ++y) {
            BYTE* row = picture.GetBits(y);
            for (DWORD x = 0; x < kWidth; ++x) {
                // Casting to BYTE wraps: at x = 4999 the term x / 20 is 249, and with a texture of
                // 7 the sum 256 becomes 0. At x = 100, y = 1000: 5 + (100000 >> 9 & 7) = 5 + 3 =
                // 8.
                row[3 * x] = (BYTE)(x / 20 + ((x * y) >> 9 & 7));
                row[3 * x + 1] = (BYTE)(y / 16 + (x & 3));
                row[3 * x + 2] = (BYTE)((x + y) / 36);
            }
        }
        // The quality is kept on the picture, so this file's two Encode calls use the same quality
        // as the peer's jpeg_set_quality.
        picture.SetJpegQuality(kQuality);
        return picture;
    }();
    return image;
}

const std::vector<BYTE>& JpegBytes()
{
    // Encoded once. Encode hands over its buffer, which is copied into the vector and then
    // released with std::free, as every Encode buffer in this file is.
    static const std::vector<BYTE> bytes = [] {
        BYTE* buffer = nullptr;
        long size = 0;
        Picture().Encode(buffer, size, RASTER_FORMAT_JPG);
        std::vector<BYTE> out(buffer, buffer + size);
        std::free(buffer);
        return out;
    }();
    return bytes;
}

void BM_JpegDecode_Project(benchmark::State& state)
{
    // The bytes are copied once, before the timed loop, so the copy does not count.
    std::vector<BYTE> bytes = JpegBytes();
    for (auto _ : state) {
        // The constructor decodes, so each iteration times both the decode and the new picture's
        // allocation.
        CRasterImage image(bytes.data(), (DWORD)bytes.size(), RASTER_FORMAT_JPG);
        benchmark::DoNotOptimize(image.GetBits(0));
        if (!image.IsValid())
            state.SkipWithError("decode failed");
    }
}

void BM_JpegDecode_Peer(benchmark::State& state)
{
    const std::vector<BYTE>& bytes = JpegBytes();
    for (auto _ : state) {
        jpeg_decompress_struct cinfo;
        jpeg_error_mgr error;
        // With the standard error manager, a libjpeg error calls exit() rather than returning.
        cinfo.err = jpeg_std_error(&error);
        jpeg_create_decompress(&cinfo);
        jpeg_mem_src(&cinfo, bytes.data(), (unsigned long)bytes.size());
        jpeg_read_header(&cinfo, TRUE);
        jpeg_start_decompress(&cinfo);
        // 5000 pixels times 3 components gives 15000 bytes per row.
        const size_t stride = (size_t)cinfo.output_width * cinfo.output_components;
        // A new picture each time, as a decoder hands out.
        std::unique_ptr<BYTE[]> pixels(new BYTE[stride * cinfo.output_height]);
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW row = pixels.get() + stride * cinfo.output_scanline;
            // One scan line per call, into the row at output_scanline; the call advances
            // output_scanline, which ends the loop.
            jpeg_read_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
        benchmark::DoNotOptimize(pixels.get());
    }
}

void BM_JpegEncode_Project(benchmark::State& state)
{
    CRasterImage& image = Picture();
    for (auto _ : state) {
        BYTE* buffer = nullptr;
        long size = 0;
        if (!image.Encode(buffer, size, RASTER_FORMAT_JPG))
            state.SkipWithError("encode failed");
        benchmark::DoNotOptimize(buffer);
        std::free(buffer);
    }
}

void BM_JpegEncode_Peer(benchmark::State& state)
{
    // The same pixels as red, green, blue rows, top row first.
    std::vector<BYTE> pixels((size_t)kWidth * kHeight * 3);
    // The peer's input is built before the timed loop and is not counted.
    CRasterImage& image = Picture();
    for (DWORD y = 0; y < kHeight; ++y) {
        // The picture's rows are read in reverse order, and bytes 0 and 2 of each pixel are
        // swapped, to give the top-first red, green, blue order the comment above states.
        const BYTE* row = image.GetBits(kHeight - 1 - y);
        BYTE* out = pixels.data() + (size_t)y * kWidth * 3;
        for (DWORD x = 0; x < kWidth; ++x) {
            out[3 * x] = row[3 * x + 2];
            out[3 * x + 1] = row[3 * x + 1];
            out[3 * x + 2] = row[3 * x];
        }
    }
    for (auto _ : state) {
        jpeg_compress_struct cinfo;
        jpeg_error_mgr error;
        cinfo.err = jpeg_std_error(&error);
        jpeg_create_compress(&cinfo);
        unsigned char* out = nullptr;
        unsigned long size = 0;
        // jpeg_mem_dest allocates and grows `out` with malloc, so std::free releases it below.
        jpeg_mem_dest(&cinfo, &out, &size);
        cinfo.image_width = kWidth;
        cinfo.image_height = kHeight;
        cinfo.input_components = 3;
        cinfo.in_color_space = JCS_RGB;
        // jpeg_set_defaults must follow in_color_space, and jpeg_set_quality must follow the
        // defaults, which would otherwise reset it.
        jpeg_set_defaults(&cinfo);
        jpeg_set_quality(&cinfo, kQuality, FALSE);
        jpeg_start_compress(&cinfo, TRUE);
        while (cinfo.next_scanline < cinfo.image_height) {
            JSAMPROW row = pixels.data() + (size_t)cinfo.next_scanline * kWidth * 3;
            jpeg_write_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_compress(&cinfo);
        jpeg_destroy_compress(&cinfo);
        benchmark::DoNotOptimize(out);
        std::free(out);
    }
}

} // namespace

// Each decode or encode of 20 megapixels is reported in milliseconds.
BENCHMARK(BM_JpegDecode_Project)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegDecode_Peer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegEncode_Project)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegEncode_Peer)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
