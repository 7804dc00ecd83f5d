// Shapefile import and export of 10^5 points, polylines and polygons with a
// 20-field .dbf, beside GDAL's conversion of the same files (what
// "ogr2ogr -f SQLite" does, run in-process through GDALVectorTranslate): the
// project's import into a layer file against the peer's shapefile to SQLite,
// and the project's export of that layer file against the peer's SQLite back
// to a shapefile. The files are made once, untimed; every run writes anew.
#include "bench/BenchApplication.h"
#include "dialogs/convert/ShapeConverter.h"
#include "dialogs/convert/ShapeLayerFiles.h"
#include "model/layers/MapLayer.h"
#include "platform/base/MessageBox.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <gdal.h>
#include <gdal_utils.h>
#include <ogr_api.h>
#include <shapefil.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kShapes = 100000;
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
        const int types[] = {SHPT_POINT, SHPT_ARC, SHPT_POLYGON};
        for (int k = 0; k < 3; ++k)
            Write(Shapefile(k), types[k]);
        for (int k = 0; k < 3; ++k)   // the layer files the export starts from
            ImportShapeFileToLayerFile(nullptr, Shapefile(k).c_str(), LayerFile(k).c_str(), FALSE);
        for (int k = 0; k < 3; ++k)   // the peer's SQLite files its export starts from
            PeerTranslate(Shapefile(k), PeerSqlite(k), "SQLite");
    }
    ~Fixture() { fs::remove_all(folder); }
    std::string Shapefile(int k) const { return folder + "/" + kKinds[k] + ".shp"; }
    std::string LayerFile(int k) const { return folder + "/" + kKinds[k] + ".klz"; }
    std::string PeerSqlite(int k) const { return folder + "/" + kKinds[k] + ".sqlite"; }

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
        for (int i = 0; i < kShapes; ++i) {
            const double cx = (i % 400) * 10.0, cy = (i / 400) * 10.0;
            x.clear();
            y.clear();
            const int n = type == SHPT_POINT ? 1 : 8;
            for (int v = 0; v < n; ++v) {
                x.push_back(cx + 4 * std::cos(v * 0.8));
                y.push_back(cy + 4 * std::sin(v * 0.8));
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

    static void PeerTranslate(const std::string& from, const std::string& to, const char* format)
    {
        fs::remove(to);
        GDALDatasetH source = GDALOpenEx(from.c_str(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr);
        char* args[] = {const_cast<char*>("-f"), const_cast<char*>(format), nullptr};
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
        ImportShapeFileToLayerFile(nullptr, f.Shapefile(k).c_str(), target.c_str(), FALSE);
    }
    state.SetLabel(kKinds[k]);
}

void BM_ShapeImport_Peer(benchmark::State& state)
{
    Fixture& f = Files();
    const int k = (int)state.range(0);
    const std::string target = f.folder + "/peer-import.sqlite";
    for (auto _ : state)
        Fixture::PeerTranslate(f.Shapefile(k), target, "SQLite");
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
        Fixture::PeerTranslate(f.PeerSqlite(k), base + ".shp", "ESRI Shapefile");
    }
    state.SetLabel(kKinds[k]);
}

}

BENCHMARK(BM_ShapeImport_Project)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ShapeImport_Peer)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ShapeExport_Project)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ShapeExport_Peer)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) { return RunBenchmarksAsApplication(argc, argv); }
