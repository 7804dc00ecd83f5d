// The Browse Data bar's record list on layers of 10^5 and 10^6 records beside
// the same queries run straight through SQLite: opening (every id, then the
// first page of rows), scrolling to the end (the last page) and sorting by a
// text field (the whole column, sorted, then the first page). The list reads
// only the rows it shows; the peer reads exactly those rows, so the ratio is
// what the list's own bookkeeping costs.
#include "bench/BenchApplication.h"
#include "core/SQLiteDatabase.h"
#include "core/SQLiteStatement.h"
#include "mapwindow/browse/RecordListCtrl.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapModel.h"
#include "model/objects/MapRectangle.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct TemporaryFolder {
    TemporaryFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "kvbrowsebenchXXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~TemporaryFolder()
    {
        std::error_code error;
        fs::remove_all(path, error);
    }
    std::string path;
};

const TemporaryFolder& Folder()
{
    static const TemporaryFolder folder;
    return folder;
}

// A layer file of n rectangles with a text field NAME (pseudo-random words)
// and a number field NUM; built once per size.
CString LayerFile(int n)
{
    static std::map<int, CString> built;
    if (auto it = built.find(n); it != built.end())
        return it->second;
    const CString path = CString((Folder().path + "/records" + std::to_string(n) + ".mpl").c_str());
    CMapModel map;
    auto* layer = new CMapLayer("Records");
    layer->AddField(CMapField("NAME", FIELD_TYPE_STRING, 20));
    layer->AddField(CMapField("NUM", FIELD_TYPE_INTEGER, 0));
    map.AddLayer(layer);
    map.CreateLayerDatabase(path, layer);
    map.OpenLayer(path, layer);
    unsigned seed = 12345u;
    for (int i = 0; i < n; ++i) {
        CMapRectangle box;
        box.SetRect(i % 1000 * 10.0, i / 1000 * 10.0, i % 1000 * 10.0 + 5.0, i / 1000 * 10.0 + 5.0);
        box.SetLayer(layer);
        for (int f = 0; f < layer->GetFieldCount(); ++f)
            box.AddAttribute(CMapFieldValue(layer->GetField(f)));
        seed = seed * 1103515245u + 12345u;
        char name[16];
        std::snprintf(name, sizeof name, "w%08u", seed % 100000000u);
        box.SetAttributeText(0, name);
        box.SetAttributeText(1, CString(std::to_string(i % 97).c_str()));
        layer->AddObject(&box, FALSE);
    }
    layer->SaveProperties();
    built.emplace(n, path);
    return path;
}

constexpr size_t kPage = 30;   // about the rows an 800 x 600 list shows

// The list in a window of its own, with the layer open, as the bar has it.
struct OpenList {
    explicit OpenList(int n)
    {
        layer = new CMapLayer("Records");
        map.AddLayer(layer);
        map.OpenLayer(LayerFile(n), layer);
        const CString cls = AfxRegisterWndClass(0);
        host.CreateEx(0, cls, "host", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr);
        list.CreateList(&host, 1005);
        list.MoveWindow(0, 0, 800, 600);
        list.ShowWindow(SW_SHOW);
    }
    ~OpenList()
    {
        list.DestroyWindow();
        host.DestroyWindow();
    }
    // What a paint asks of the list's data: the rows of the page it shows.
    // Drawing the texts is left out, as the peer draws nothing.
    void Paint()
    {
        const int top = list.GetTopIndex();
        list.FillCache(top, top + (int)kPage - 1);
    }
    CMapModel map;
    CMapLayer* layer = nullptr;
    CWnd host;
    CRecordListCtrl list;
};

// The peer: the same file, the same queries, nothing around them.
struct RawFile {
    // The row statement is prepared once, as the list keeps its own.
    explicit RawFile(int n)
    {
        sqlite3_open_v2(LayerFile(n).GetString(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_prepare_v2(db, "Select * from _MapMetaData where mapeID=?", -1, &row, nullptr);
    }
    ~RawFile()
    {
        sqlite3_finalize(row);
        sqlite3_close(db);
    }
    std::vector<std::vector<std::string>> Rows(const std::vector<int>& ids, size_t from, size_t count)
    {
        std::vector<std::vector<std::string>> rows;
        for (size_t i = from; i < std::min(ids.size(), from + count); ++i) {
            sqlite3_reset(row);
            sqlite3_bind_int(row, 1, ids[i]);
            if (sqlite3_step(row) == SQLITE_ROW) {
                std::vector<std::string> cells;
                for (int c = 0; c < sqlite3_column_count(row); ++c) {
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, c));
                    cells.emplace_back(text ? text : "");
                }
                rows.push_back(std::move(cells));
            }
        }
        return rows;
    }
    std::vector<int> Ids()
    {
        std::vector<int> ids;
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "Select mapeID from _MapMetaData order by mapeID", -1, &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            ids.push_back(sqlite3_column_int(stmt, 0));
        sqlite3_finalize(stmt);
        return ids;
    }
    sqlite3* db = nullptr;
    sqlite3_stmt* row = nullptr;
};

void BM_BrowseOpen_Project(benchmark::State& state)
{
    OpenList open((int)state.range(0));
    for (auto _ : state) {
        open.list.Refill(open.layer);
        open.Paint();
        benchmark::DoNotOptimize(open.list.GetCacheLast());
    }
}

void BM_BrowseOpen_Peer(benchmark::State& state)
{
    RawFile raw((int)state.range(0));
    for (auto _ : state) {
        const std::vector<int> ids = raw.Ids();
        benchmark::DoNotOptimize(raw.Rows(ids, 0, kPage).size());
    }
}

void BM_BrowseScrollEnd_Project(benchmark::State& state)
{
    OpenList open((int)state.range(0));
    open.list.Refill(open.layer);
    const int last = open.list.GetItemCount() - 1;
    const long long before = open.list.GetRowsRead();
    for (auto _ : state) {
        open.list.EnsureVisible(0, FALSE);
        open.list.EnsureVisible(last, FALSE);
        open.Paint();
        benchmark::DoNotOptimize(open.list.GetCacheLast());
    }
    // A label, not counters: the CSV report aborts on counters that only some of
    // a program's runs carry.
    const double rows = (double)(open.list.GetRowsRead() - before) / (double)state.iterations();
    state.SetLabel("rows/iteration " + std::to_string(rows) + ", first cached " +
                   std::to_string(open.list.GetCacheFirst()));
}

void BM_BrowseScrollEnd_Peer(benchmark::State& state)
{
    RawFile raw((int)state.range(0));
    const std::vector<int> ids = raw.Ids();
    for (auto _ : state)
        benchmark::DoNotOptimize(raw.Rows(ids, ids.size() - kPage, kPage).size());
}

void BM_BrowseSortText_Project(benchmark::State& state)
{
    OpenList open((int)state.range(0));
    open.list.Refill(open.layer);
    for (auto _ : state) {
        state.PauseTiming();
        open.list.SortByColumn(0);   // back to the ids, so that the text column sorts afresh
        state.ResumeTiming();
        open.list.SortByColumn(1);
        open.Paint();
        benchmark::DoNotOptimize(open.list.GetCacheLast());
    }
}

void BM_BrowseSortText_Peer(benchmark::State& state)
{
    RawFile raw((int)state.range(0));
    for (auto _ : state) {
        std::vector<int> ids;
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(raw.db, "Select mapeID,NAME from _MapMetaData order by NAME", -1, &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            ids.push_back(sqlite3_column_int(stmt, 0));
        sqlite3_finalize(stmt);
        benchmark::DoNotOptimize(raw.Rows(ids, 0, kPage).size());
    }
}

} // namespace

BENCHMARK(BM_BrowseOpen_Project)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BrowseOpen_Peer)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BrowseScrollEnd_Project)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BrowseScrollEnd_Peer)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BrowseSortText_Project)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BrowseSortText_Peer)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    return RunBenchmarksAsApplication(argc, argv);
}
