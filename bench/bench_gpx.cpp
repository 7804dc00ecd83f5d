// The GPX import of a 10^5-point track into a new layer file for a map in UTM
// zone 33 north, beside OGR's copy of the same file into a GeoPackage in the
// same system (what "ogr2ogr -f GPKG -t_srs EPSG:32633" does with its other
// defaults, in-process). Each import pairs with the copy of the same output:
// the waypoints, routes and tracks as lines (those three layers named), or
// with each track point too (every layer, as the command copies by default).
#include "bench/BenchApplication.h"
#include "convert/GpxFiles.h"
#include "model/layers/MapModel.h"
#include "platform/base/MessageBox.h"

#include <benchmark/benchmark.h>
#include <gdal.h>
#include <gdal_utils.h>
#include <ogr_spatialref.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

const int kPoints = 100000;

std::string Folder()
{
    static const std::string folder = [] {
        const std::string f = (std::filesystem::temp_directory_path() / "bench_gpx").string();
        std::filesystem::create_directories(f);
        std::ofstream out(f + "/track.gpx");
        out << "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"bench\" "
               "xmlns=\"http://www.topografix.com/GPX/1/1\"><trk><name>long</name><trkseg>\n";
        out.precision(12);
        for (int i = 0; i < kPoints; ++i) {
            out << "<trkpt lat=\"" << 46.9 + i * 1e-6 << "\" lon=\"" << 15.0 + (i % 1000) * 1e-5
                << "\"><ele>" << 400 + i % 50 << "</ele><time>2024-05-06T" << 10 + i / 3600 % 10 << ":"
                << (i / 60 % 60 < 10 ? "0" : "") << i / 60 % 60 << ":" << (i % 60 < 10 ? "0" : "") << i % 60
                << "Z</time></trkpt>\n";
        }
        out << "</trkseg></trk></gpx>\n";
        AfxSetMessageBoxHandler([](const MessageBoxRequest& r) { return AfxMessageBoxDefaultAnswer(r.type); });
        GDALAllRegister();
        return f;
    }();
    return folder;
}

void BM_GpxImport_Project(benchmark::State& state)
{
    const std::string folder = Folder();
    CMapModel map;
    auto* utm = new OGRSpatialReference();
    utm->importFromEPSG(32633);
    map.SetSpatialReference(utm, 32633);
    GpxImportCounts counts;
    for (auto _ : state) {
        std::filesystem::remove(folder + "/track.klz");
        const bool nodes = state.range(0) == 1;
        if (ImportGpxFileToLayerFile(nullptr, (folder + "/track.gpx").c_str(), (folder + "/track.klz").c_str(), nodes,
                                     &map, &counts) != GpxImportResult::kWritten)
            state.SkipWithError("the import failed");
    }
    state.counters["points"] = counts.trackPoints;
    state.counters["objects"] = counts.objects;
}

void BM_GpxImport_Peer(benchmark::State& state)
{
    const std::string folder = Folder();
    for (auto _ : state) {
        std::filesystem::remove(folder + "/track.gpkg");
        GDALDatasetH source = GDALOpenEx((folder + "/track.gpx").c_str(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr);
        char* lines[] = {(char*)"-f", (char*)"GPKG",      (char*)"-t_srs", (char*)"EPSG:32633",
                         (char*)"waypoints", (char*)"routes", (char*)"tracks", nullptr};
        char* all[] = {(char*)"-f", (char*)"GPKG", (char*)"-t_srs", (char*)"EPSG:32633", nullptr};
        char** args = state.range(0) == 0 ? lines : all;
        GDALVectorTranslateOptions* options = GDALVectorTranslateOptionsNew(args, nullptr);
        GDALDatasetH result =
            GDALVectorTranslate((folder + "/track.gpkg").c_str(), nullptr, 1, &source, options, nullptr);
        GDALVectorTranslateOptionsFree(options);
        if (!result)
            state.SkipWithError("ogr2ogr's copy failed");
        GDALClose(result);
        GDALClose(source);
    }
}

} // namespace

// 0: the track as one polyline; 1: its points as nodes too.
BENCHMARK(BM_GpxImport_Project)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_GpxImport_Peer)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) { return RunBenchmarksAsApplication(argc, argv); }
