// Repainting a map that holds one 20-megapixel image object, scaled down into
// a 1000 x 800 memory surface, beside QPainter drawing the same pixels into a
// QImage of that size. Both sides may share the work among threads (QPainter
// does, through the toolkit's pool): the figure is the wall-clock time.
#include "bench/BenchApplication.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapModel.h"
#include "model/objects/MapImage.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "raster/image/RasterImage.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr DWORD kWidth = 5000, kHeight = 4000;
constexpr int kViewWidth = 1000, kViewHeight = 800;

// The picture once, every byte different along a row.
const CRasterImage& Picture()
{
    static const CRasterImage image = [] {
        CRasterImage made(kWidth, kHeight, 24, 0);
        for (DWORD y = 0; y < kHeight; ++y) {
            BYTE* row = made.GetBits(y);
            for (DWORD i = 0; i < kWidth * 3; ++i)
                row[i] = (BYTE)(i * 7 + y);
        }
        return made;
    }();
    return image;
}

// A layer file in a temporary folder holding the picture as an image object
// over (0, 0)-(5000, 4000), open in a map.
struct ImageMap {
    ImageMap()
    {
        folder = std::filesystem::temp_directory_path() / "bench_image_object";
        std::filesystem::create_directories(folder);
        const std::string picturePath = (folder / "picture.bmp").string();
        const std::string layerPath = (folder / "Image.klz").string();
        std::filesystem::remove(layerPath);
        CRasterImage picture(Picture());
        picture.Save(picturePath.c_str(), RASTER_FORMAT_BMP);
        layer = new CMapLayer("Image");
        model.AddLayer(layer);
        if (model.CreateLayerDatabase(layerPath.c_str(), layer) != 1 || !model.OpenLayer(layerPath.c_str(), layer))
            return;
        CMapImage image;
        loaded = image.LoadFromFile(picturePath.c_str(), 0, kHeight);
        if (loaded)
            layer->AddObject(&image, TRUE);
    }
    ~ImageMap()
    {
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }
    std::filesystem::path folder;
    CMapModel model;
    CMapLayer* layer = nullptr;
    bool loaded = false;
};

std::unique_ptr<ImageMap> g_map;

void BM_ImageObjectRepaint_Project(benchmark::State& state)
{
    if (!g_map)
        g_map = std::make_unique<ImageMap>();
    ImageMap& map = *g_map;
    if (!map.loaded) {
        state.SkipWithError("the image did not load");
        return;
    }
    CDC dc;
    CBitmap bitmap;
    dc.CreateCompatibleDC(nullptr);
    bitmap.CreateBitmap(kViewWidth, kViewHeight, 1, 32, nullptr);
    CBitmap* old = dc.SelectObject(&bitmap);
    const RECT client{0, 0, kViewWidth, kViewHeight};
    state.SetLabel("wall-clock");
    map.model.SetClientRect(client);
    for (auto _ : state) {
        double x = 0, y = 0, zoom = 5;
        map.model.Draw(&dc, &client, &x, &y, &zoom);
        benchmark::DoNotOptimize(dc.GetPixel(kViewWidth / 2, kViewHeight / 2));
    }
    if (dc.GetPixel(kViewWidth / 2, kViewHeight / 2) == RGB(255, 255, 255))
        state.SkipWithError("the image was not drawn");
    dc.SelectObject(old);
}

void BM_ImageObjectRepaint_Peer(benchmark::State& state)
{
    // The same pixels as a QImage, top row first.
    static const QImage source = [] {
        CRasterImage& picture = const_cast<CRasterImage&>(Picture());
        QImage made((int)kWidth, (int)kHeight, QImage::Format_BGR888);
        for (DWORD y = 0; y < kHeight; ++y)
            std::memcpy(made.scanLine((int)y), picture.GetBits(kHeight - 1 - y), kWidth * 3);
        return made;
    }();
    QImage target(kViewWidth, kViewHeight, QImage::Format_RGB32);
    state.SetLabel("wall-clock");
    for (auto _ : state) {
        QPainter painter(&target);
        painter.drawImage(QRect(0, 0, kViewWidth, kViewHeight), source);
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}

BENCHMARK(BM_ImageObjectRepaint_Project)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImageObjectRepaint_Peer)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksAsApplication(argc, argv, [] { g_map.reset(); });
}
