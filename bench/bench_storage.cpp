// Saving a map: 10^5 new nodes with two attribute values each written into a
// layer of a saved workspace, then the save, the map's own (Ctrl+S) and the
// workspace's written again in place. The peer is the same rows inserted into
// a layer file of the same schema, opened with the page cache the editor
// gives a layer file, and committed: one plain COMMIT that writes the same
// pages as the save. Only the save and the COMMIT are timed; each round
// starts from a fresh folder, and one round per repetition, as making the map
// takes far longer than its save.
#include "QtBenchMain.h"

#include "core/Settings.h"
#include "mapwindow/MUIMap.h"
#include "model/layers/MapLayer.h"
#include "model/objects/MapNode.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

constexpr int kNodes = 100000;

std::string TemporaryFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "kvsaveXXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("no temporary folder");
    return pattern + "/";
}

// A saved workspace of one empty layer with two fields, opened in a window.
struct EmptyMap {
    EmptyMap() : folder(TemporaryFolder()), path(folder + "map.kwz")
    {
        // A map of no projection: the window is made only after this is set.
        g_CoordinationSystem = -1;
        window = std::make_unique<CMUIMap>();
        CMapModel* map = window->GetMapModel();
        auto* layer = new CMapLayer("Wells");
        layer->AddField(CMapField("Name", FIELD_TYPE_STRING, 40));
        layer->AddField(CMapField("Depth", FIELD_TYPE_DOUBLE, 8));
        map->AddLayer(layer);
        if (!window->SaveWorkspace(path.c_str()))
            throw std::runtime_error("workspace not saved");
        map->OpenLayerByName(folder.c_str());
        map->SaveMapDatabase();
    }
    ~EmptyMap()
    {
        window.reset();
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }
    void AddNodes()
    {
        CMapLayer* layer = window->GetMapModel()->GetLayerAt(0);
        for (int n = 0; n < kNodes; ++n) {
            auto* node = new CMapNode;
            node->SetPosition(n % 1000, n / 1000);
            for (int f = 0; f < layer->GetFieldCount(); ++f)
                node->AddAttribute(CMapFieldValue(layer->GetField(f)));
            node->SetAttributeText(0, ("node " + std::to_string(n)).c_str());
            node->SetAttributeText(1, std::to_string(n * 0.25).c_str());
            layer->AddObject(node, FALSE);
        }
    }
    std::string Layer() const { return folder + "Wells.klz"; }

    std::string folder, path;
    std::unique_ptr<CMUIMap> window;
};

// The rows the peer commits: those of a map saved once, made once and
// removed at exit.
const std::string& ReferenceLayer()
{
    static const std::unique_ptr<EmptyMap> map = [] {
        auto made = std::make_unique<EmptyMap>();
        made->AddNodes();
        made->window->GetMapModel()->SaveMapDatabase();
        made->window.reset();
        return made;
    }();
    static const std::string layer = map->Layer();
    return layer;
}

long long StoredNodes(const std::string& file)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "select count(*) from _MapGeoData;", -1, &stmt, nullptr);
    const long long count = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : -1;
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return count;
}

enum class Save { Map, Workspace };

void SaveProject(benchmark::State& state, Save how)
{
    // The first save of a process pays for its first large writes (heap and
    // page cache growing): the peer's reference map takes that untimed.
    ReferenceLayer();
    long long stored = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto map = std::make_unique<EmptyMap>();
        map->AddNodes();
        state.ResumeTiming();
        const bool saved = how == Save::Map ? map->window->GetMapModel()->SaveMapDatabase()
                                            : map->window->SaveWorkspace(map->path.c_str());
        state.PauseTiming();
        if (!saved)
            state.SkipWithError("not saved");
        map->window.reset();
        stored = StoredNodes(map->Layer());
        map.reset();
        state.ResumeTiming();
    }
    if (stored != kNodes)
        state.SkipWithError("nodes missing");
    state.SetLabel("wall-clock");
}

void BM_SaveMap_Project(benchmark::State& state)
{
    SaveProject(state, Save::Map);
}
BENCHMARK(BM_SaveMap_Project)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_SaveWorkspace_Project(benchmark::State& state)
{
    SaveProject(state, Save::Workspace);
}
BENCHMARK(BM_SaveWorkspace_Project)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void Exec(sqlite3* db, const std::string& sql)
{
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
}

// The same rows inserted into an empty layer file and committed.
void PlainCommit(benchmark::State& state)
{
    const std::string& reference = ReferenceLayer();
    long long stored = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto map = std::make_unique<EmptyMap>();
        map->window.reset();
        sqlite3* db = nullptr;
        sqlite3_open_v2(map->Layer().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        // The default cache would spill most rows to the file before the
        // timed COMMIT, which would then write a fraction of what the save does.
        Exec(db, "PRAGMA cache_size=-32768;");
        Exec(db, "PRAGMA mmap_size=1073741824;");
        Exec(db, "attach database '" + reference + "' as reference;");
        Exec(db, "begin;");
        Exec(db, "insert into main._MapGeoData select * from reference._MapGeoData;");
        Exec(db, "insert into main._MapMetaData select * from reference._MapMetaData;");
        state.ResumeTiming();
        Exec(db, "commit;");
        state.PauseTiming();
        sqlite3_close(db);
        stored = StoredNodes(map->Layer());
        map.reset();
        state.ResumeTiming();
    }
    if (stored != kNodes)
        state.SkipWithError("rows missing");
    state.SetLabel("wall-clock");
}

void BM_SaveMap_Peer(benchmark::State& state)
{
    PlainCommit(state);
}
BENCHMARK(BM_SaveMap_Peer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_SaveWorkspace_Peer(benchmark::State& state)
{
    PlainCommit(state);
}
BENCHMARK(BM_SaveWorkspace_Peer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}

// The map window registers its window class with cursors: it needs the application object.
KV_QT_BENCHMARK_MAIN()
