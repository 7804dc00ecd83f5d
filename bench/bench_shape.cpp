// Shapefile import and export of 10^5 points, polylines and polygons with a
// 20-field .dbf, beside GDAL's conversion of the same files (what
// "ogr2ogr -f SQLite -t_srs EPSG:32633" does, run in-process through
// GDALVectorTranslate): the project's import of WGS 84 shapefiles with their
// .prj into layer files of a map in UTM zone 33 north, both transforming every
// vertex, against the peer's shapefile to SQLite; and the project's export of
// that layer file with its .prj against the peer's SQLite back to a
// shapefile. The files are made once, untimed; every run writes anew.
#include "bench/BenchApplication.h"
#include "convert/ShapeConverter.h"
#include "convert/ShapeLayerFiles.h"
#include "convert/ShapeSystem.h"
#include "model/layers/MapModel.h"
#include "convert/ShapeConverter.h"
#include "convert/ShapeLayerFiles.h"
#include "model/layers/MapLayer.h"
#include "platform/base/MessageBox.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <gdal.h>
#include <gdal_utils.h>
#include <ogr_api.h>
#include <ogr_spatialref.h>
#include <shapefil.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// KV_BENCH_SHAPES may ask for fewer, for a profiler's run.
const int kShapes = std::getenv("KV_BENCH_SHAPES") ? std::atoi(std::getenv("KV_BENCH_SHAPES")) : 100000;
constexpr int kFields = 20;
const char* const kKinds[] = {"points", "polylines", "polygons"};

struct Fixture {
    std::string folder;
    Fixture()
    {
        std::string pattern = (fs::temp_directory_path() / "kvshapebenchXXXXXX").string();
        folder = mkdtemp(pattern.data());
        GDALAllRegister();
        // Message boxes would wait for a user: every one is answered at once.
        AfxSetMessageBoxHandler([](const MessageBoxRequest& r) { return AfxMessageBoxDefaultAnswer(r.type); });
        map = std::make_unique<CMapModel>();
        auto* utm = new OGRSpatialReference();
        utm->importFromEPSG(32633);
        map->SetSpatialReference(utm, 32633);
        const int types[] = {SHPT_POINT, SHPT_ARC, SHPT_POLYGON};
        OGRSpatialReference wgs84;
        wgs84.SetWellKnownGeogCS("WGS84");
        for (int k = 0; k < 3; ++k) {
            Write(Shapefile(k), types[k]);
            WriteShapePrj(Shapefile(k).c_str(), wgs84);
        }
        for (int k = 0; k < 3; ++k)   // the layer files the export starts from
            ImportShapeFileToLayerFile(nullptr, Shapefile(k).c_str(), LayerFile(k).c_str(), FALSE, map.get());
        for (int k = 0; k < 3; ++k)   // the peer's SQLite files its export starts from
            PeerTranslate(Shapefile(k), PeerSqlite(k), "SQLite", true);
    }
    ~Fixture() { fs::remove_all(folder); }
    std::string Shapefile(int k) const { return folder + "/" + kKinds[k] + ".shp"; }
    std::string LayerFile(int k) const { return folder + "/" + kKinds[k] + ".klz"; }
    std::string PeerSqlite(int k) const { return folder + "/" + kKinds[k] + ".sqlite"; }

    // The map the layer files are written for: UTM zone 33 north.
    std::unique_ptr<CMapModel> map;

    static void Write(const std::string& path, int type)
    {
        SHPHandle shp = SHPCreate(path.c_str(), type);
        DBFHandle dbf = DBFCreate(path.c_str());
        for (int f = 0; f < kFields; ++f) {
            char name[16];
            std::snprintf(name, sizeof name, "F%d", f);
            const DBFFieldType kind = f % 3 == 0 ? FTInteger : f % 3 == 1 ? FTDouble : FTString;
            DBFAddField(dbf, name, kind, kind == FTString ? 16 : 12, kind == FTDouble ? 3 : 0);
        }
        std::vector<double> x, y;
        // Degrees of a sheet in Austria, inside UTM zone 33.
        for (int i = 0; i < kShapes; ++i) {
            const double cx = 14.0 + (i % 400) * 0.005, cy = 46.5 + (i / 400) * 0.005;
            x.clear();
            y.clear();
            const int n = type == SHPT_POINT ? 1 : 8;
            for (int v = 0; v < n; ++v) {
                x.push_back(cx + 0.002 * std::cos(v * 0.8));
                y.push_back(cy + 0.002 * std::sin(v * 0.8));
            }
            if (type == SHPT_POLYGON) {
                x.push_back(x[0]);
                y.push_back(y[0]);
            }
            SHPObject* o = SHPCreateSimpleObject(type, (int)x.size(), x.data(), y.data(), nullptr);
            SHPWriteObject(shp, -1, o);
            SHPDestroyObject(o);
            for (int f = 0; f < kFields; ++f) {
                if (f % 3 == 0)
                    DBFWriteIntegerAttribute(dbf, i, f, i + f);
                else if (f % 3 == 1)
                    DBFWriteDoubleAttribute(dbf, i, f, i * 0.5 + f);
                else
                    DBFWriteStringAttribute(dbf, i, f, ("value " + std::to_string(i)).c_str());
            }
        }
        SHPClose(shp);
        DBFClose(dbf);
    }

    // With `toUtm` every vertex is transformed into UTM zone 33 north.
    static void PeerTranslate(const std::string& from, const std::string& to, const char* format, bool toUtm)
    {
        fs::remove(to);
        GDALDatasetH source = GDALOpenEx(from.c_str(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr);
        char* args[] = {const_cast<char*>("-f"), const_cast<char*>(format), const_cast<char*>("-t_srs"),
                        const_cast<char*>("EPSG:32633"), nullptr};
        if (!toUtm)
            args[2] = nullptr;
        GDALVectorTranslateOptions* options = GDALVectorTranslateOptionsNew(args, nullptr);
        GDALDatasetH result = GDALVectorTranslate(to.c_str(), nullptr, 1, &source, options, nullptr);
        GDALVectorTranslateOptionsFree(options);
        GDALClose(result);
        GDALClose(source);
    }
};

Fixture& Files()
{
    static Fixture fixture;
    return fixture;
}

void RemoveShapefile(const std::string& base)
{
    for (const char* ext : {".shp", ".shx", ".dbf", ".prj", ".cpg"})
        fs::remove(base + ext);
}

void BM_ShapeImport_Project(benchmark::State& state)
{
    Fixture& f = Files();
    const int k = (int)state.range(0);
    const std::string target = f.folder + "/import.klz";
    for (auto _ : state) {
        fs::remove(target);
        ImportShapeFileToLayerFile(nullptr, f.Shapefile(k).c_str(), target.c_str(), FALSE, f.map.get());
    }
    state.SetLabel(kKinds[k]);
}

void BM_ShapeImport_Peer(benchmark::State& state)
{
    Fixture& f = Files();
    const int k = (int)state.range(0);
    const std::string target = f.folder + "/peer-import.sqlite";
    for (auto _ : state)
        Fixture::PeerTranslate(f.Shapefile(k), target, "SQLite", true);
    state.SetLabel(kKinds[k]);
}

void BM_ShapeExport_Project(benchmark::State& state)
{
    Fixture& f = Files();
    const int k = (int)state.range(0);
    const std::string base = f.folder + "/export";
    for (auto _ : state) {
        RemoveShapefile(base);
        CMapLayer layer("bench");
        CString error;
        layer.OpenFile(f.LayerFile(k).c_str(), nullptr, error);
        CShapeConverter converter(nullptr, FALSE);
        converter.SetLayer(&layer);
        converter.SetSystem(f.map->GetSpatialReference());
        benchmark::DoNotOptimize(converter.Export((base + ".shp").c_str()));
    }
    state.SetLabel(kKinds[k]);
}

void BM_ShapeExport_Peer(benchmark::State& state)
{
    Fixture& f = Files();
    const int k = (int)state.range(0);
    const std::string base = f.folder + "/peer-export";
    for (auto _ : state) {
        RemoveShapefile(base);
        Fixture::PeerTranslate(f.PeerSqlite(k), base + ".shp", "ESRI Shapefile", false);
    }
    state.SetLabel(kKinds[k]);
}

// The files are made first, in a run of their own: a profiler then sees the
// figures apart from them. It pairs with nothing, so it is no figure.
void BM_ShapeFiles(benchmark::State& state)
{
    for (auto _ : state)
        Files();
}

}

BENCHMARK(BM_ShapeFiles)->Iterations(1);
BENCHMARK(BM_ShapeImport_Project)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ShapeImport_Peer)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ShapeExport_Project)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ShapeExport_Peer)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) { return RunBenchmarksAsApplication(argc, argv); }
