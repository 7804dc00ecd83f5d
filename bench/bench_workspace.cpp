// Reopening a saved map: the workspace loader reading a workspace of four
// layers holding 10^5 nodes with two attribute values each, beside the raw
// peer, one sequential scan of each layer file's object table and of its
// attribute table through SQLite, every column read and kept in memory as
// the loader keeps its objects and their values.
#include "QtBenchMain.h"

#include "core/Settings.h"
#include "mapwindow/MUIMap.h"
#include "model/layers/MapLayer.h"
#include "model/objects/MapNode.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kLayers = 4;
constexpr int kNodes = 100000;

// The workspace, made once in a temporary folder and removed at exit.
class SavedMap {
public:
    SavedMap()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kvbenchXXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("no temporary folder");
        folder = pattern + "/";
        path = folder + "map.kwz";
        g_CoordinationSystem = -1;
        CMUIMap window;
        CMapModel* map = window.GetMapModel();
        for (int i = 0; i < kLayers; ++i) {
            auto* layer = new CMapLayer(("Layer" + std::to_string(i)).c_str());
            layer->AddField(CMapField("Name", FIELD_TYPE_STRING, 40));
            layer->AddField(CMapField("Depth", FIELD_TYPE_DOUBLE, 8));
            map->AddLayer(layer);
        }
        if (!window.SaveWorkspace(path.c_str()))
            throw std::runtime_error("workspace not saved");
        map->OpenLayerByName(folder.c_str());
        for (int n = 0; n < kNodes; ++n) {
            CMapLayer* layer = map->GetLayerAt(n % kLayers);
            auto* node = new CMapNode;
            node->SetPosition(n % 1000, n / 1000);
            for (int f = 0; f < layer->GetFieldCount(); ++f)
                node->AddAttribute(CMapFieldValue(layer->GetField(f)));
            node->SetAttributeText(0, ("node " + std::to_string(n)).c_str());
            node->SetAttributeText(1, std::to_string(n * 0.25).c_str());
            layer->AddObject(node, FALSE);
        }
        map->SaveMapDatabase();
    }
    ~SavedMap()
    {
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }

    std::string folder, path;
};

const SavedMap& Map()
{
    static SavedMap map;
    return map;
}

void BM_WorkspaceLoad_Project(benchmark::State& state)
{
    const SavedMap& saved = Map();
    int layers = 0;
    for (auto _ : state) {
        auto window = std::make_unique<CMUIMap>();
        window->LoadWorkspace(saved.path.c_str());
        layers = window->GetMapModel()->GetLayerCount();
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
    if (layers != kLayers)
        state.SkipWithError("layers missing");
}
BENCHMARK(BM_WorkspaceLoad_Project)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the peer keeps of a row: as the loader keeps an object, its records
// as stored, its numbers, its label text and the text of each value.
struct StoredObject {
    long long id = 0;
    std::string label, labelText, property, boundary, geometry;
    int type = 0;
    long long attribute = 0, handle = 0;
    std::vector<std::string> values;
};

std::string Bytes(sqlite3_stmt* stmt, int column)
{
    const void* data = sqlite3_column_blob(stmt, column);
    return data ? std::string(static_cast<const char*>(data), (size_t)sqlite3_column_bytes(stmt, column)) : std::string();
}

std::string Text(sqlite3_stmt* stmt, int column)
{
    const unsigned char* text = sqlite3_column_text(stmt, column);
    return text ? std::string(reinterpret_cast<const char*>(text), (size_t)sqlite3_column_bytes(stmt, column))
                : std::string();
}

// One pass over the object table and one over the value table, both in id
// order, every column read and kept.
void LoadLayer(sqlite3* db, std::vector<StoredObject>& objects)
{
    sqlite3_stmt* rows = nullptr;
    sqlite3_stmt* values = nullptr;
    sqlite3_prepare_v2(db, "select * from _MapGeoData order by mapeID;", -1, &rows, nullptr);
    sqlite3_prepare_v2(db, "select * from _MapMetaData order by mapeID;", -1, &values, nullptr);
    bool valueRow = sqlite3_step(values) == SQLITE_ROW;
    while (sqlite3_step(rows) == SQLITE_ROW) {
        StoredObject& object = objects.emplace_back();
        object.id = sqlite3_column_int64(rows, 0);
        object.label = Bytes(rows, 1);
        object.labelText = Text(rows, 2);
        object.property = Bytes(rows, 3);
        object.boundary = Bytes(rows, 4);
        object.geometry = Bytes(rows, 5);
        object.type = sqlite3_column_int(rows, 6);
        object.attribute = sqlite3_column_int64(rows, 7);
        object.handle = sqlite3_column_int64(rows, 8);
        while (valueRow && sqlite3_column_int64(values, 0) < object.id)
            valueRow = sqlite3_step(values) == SQLITE_ROW;
        if (valueRow && sqlite3_column_int64(values, 0) == object.id)
            for (int i = 1; i < sqlite3_column_count(values); ++i)
                object.values.push_back(Text(values, i));
    }
    sqlite3_finalize(values);
    sqlite3_finalize(rows);
}

void BM_WorkspaceLoad_Peer(benchmark::State& state)
{
    const SavedMap& saved = Map();
    size_t loaded = 0, valued = 0;
    for (auto _ : state) {
        std::vector<std::vector<StoredObject>> layers(kLayers);
        for (int i = 0; i < kLayers; ++i) {
            const std::string file = saved.folder + "Layer" + std::to_string(i) + ".klz";
            sqlite3* db = nullptr;
            sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
            LoadLayer(db, layers[(size_t)i]);
            sqlite3_close(db);
        }
        loaded = valued = 0;
        for (const std::vector<StoredObject>& layer : layers)
            for (const StoredObject& object : layer) {
                ++loaded;
                valued += object.values.size() == 2;
            }
        // Freed outside the timing, as the loader's window is.
        state.PauseTiming();
        layers.clear();
        state.ResumeTiming();
    }
    if (loaded != (size_t)kNodes || valued != (size_t)kNodes)
        state.SkipWithError("rows missing");
}
BENCHMARK(BM_WorkspaceLoad_Peer)->Unit(benchmark::kMillisecond)->UseRealTime();

}

// The map window registers its window class with cursors: it needs the application object.
KV_QT_BENCHMARK_MAIN()
