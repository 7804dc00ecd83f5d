// A layer file beside raw SQLite and raw QPainter doing the same work: adding
// 100 000 nodes through the layer against prepared inserts of the same rows in
// one transaction; opening a layer against SQLite reading the rows it reads,
// keeping the nodes' and texts' rows and packing an index of the rest (and
// writing it, where the opening rebuilds it); and, for layers of 10^5 and 10^6 mixed objects (polygons, polylines and
// nodes), building the layer, opening it with its saved index and with a
// rebuild, drawing the full extent and a 1 % view onto a 1920 x 1080 surface
// against drawing the same picture (the device polygons, pixels and node
// symbols the layer's drawing rules make of the shapes) straight onto the same
// kind of surface (the platform's DC, which paints with QPainter; no layer, no
// SQL, no objects), the two pictures compared pixel by pixel -- each drawing
// after the first drawing the rows the one before kept, and, for the full
// extent, each one reading every row from the file, where the peer makes its
// device points from the same rows of the same file (by its first drawing, or
// by each) --, a point hit test in a dense area against the same candidates
// read by id and tested directly, and rectangle selections in the full
// extent and in the dense 1 % view against an R*Tree of the rows' boxes
// joined to the rows. The program starts as the application does
// (AfxWinMain), so fonts and the resources are there as they are for the
// program. The shapes are the program's own polygon and polyline kinds drawn
// with the layer's style, so the figures take in the whole way from the index
// to the device: row query, object factory, row reading, device points, CDC.
#include "bench/BenchApplication.h"
#include "bench/MixedLayer.h"
#include "core/Settings.h"
#include "core/SQLiteDatabase.h"
#include "core/SQLiteStatement.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapModel.h"
#include "model/objects/MapNode.h"
#include "model/layers/MapObject.h"
#include "model/index/RTree.h"
#include "model/layers/NodeHitIndex.h"
#include "model/polygons/MapPolygon.h"
#include "model/polygons/MapPolyline.h"
#include "platform/gdi/CDC.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
using namespace benchlayer;

// ---------------------------------------------------------------- adding nodes
constexpr int kNodes = 100000;

void BM_AddNodes_Project(benchmark::State& state)
{
    const CString path = BenchFolder() + "/nodes.klz";
    std::unique_ptr<CMapModel> map;
    for (auto _ : state) {
        state.PauseTiming();
        map.reset();
        std::error_code error;
        fs::remove(path.GetString(), error);
        map = std::make_unique<CMapModel>();
        CMapLayer probe("Nodes");
        map->CreateLayerDatabase(path, &probe);
        map->OpenLayer(path, nullptr);
        CMapLayer* layer = map->GetLastLayer();
        state.ResumeTiming();
        for (int i = 0; i < kNodes; ++i) {
            auto* node = new CMapNode;
            node->SetPosition(i % 1000, i / 1000);
            layer->AddObject(node, TRUE);
        }
        layer->GetDatabase()->Execute("COMMIT TRANSACTION;");
    }
}

void BM_AddNodes_Peer(benchmark::State& state)
{
    const CString path = BenchFolder() + "/nodes.klz";
    // The same rows: the node's style record and boundary as the layer writes them.
    CMapNode sample;
    const std::vector<BYTE> style = sample.GetPropertyColumn();
    for (auto _ : state) {
        state.PauseTiming();
        std::error_code error;
        fs::remove(path.GetString(), error);
        {
            CMapModel map;
            CMapLayer probe("Nodes");
            map.CreateLayerDatabase(path, &probe);
        }
        state.ResumeTiming();
        sqlite3* db = nullptr;
        sqlite3_open(path, &db);
        sqlite3_exec(db, "BEGIN TRANSACTION;", nullptr, nullptr, nullptr);
        sqlite3_stmt* geo = nullptr;
        sqlite3_stmt* meta = nullptr;
        sqlite3_prepare_v2(db, "insert into _MapGeoData values (?, ?, ?, ?, ?, ?, ?, ?, ?);", -1, &geo, nullptr);
        sqlite3_prepare_v2(db, "insert into _MapMetaData values (?);", -1, &meta, nullptr);
        for (int i = 0; i < kNodes; ++i) {
            const float x = (float)(i % 1000), y = (float)(i / 1000);
            const CDoubleRect::Record bounds = CDoubleRect(x, y, x, y).ToRecord();
            BYTE point[16];
            PutVertexRecord(point, CFloatPoint(x, y), VertexLayout::Double);
            sqlite3_bind_int64(geo, 1, i + 1);
            sqlite3_bind_blob(geo, 4, style.data(), (int)style.size(), SQLITE_TRANSIENT);
            sqlite3_bind_blob(geo, 5, bounds.data(), (int)bounds.size(), SQLITE_TRANSIENT);
            sqlite3_bind_blob(geo, 6, point, (int)sizeof point, SQLITE_TRANSIENT);
            sqlite3_bind_int(geo, 7, MAP_OBJECT_NODE);
            sqlite3_bind_int(geo, 8, 0);
            sqlite3_bind_int(geo, 9, -1);
            sqlite3_step(geo);
            sqlite3_reset(geo);
            sqlite3_bind_int64(meta, 1, i + 1);
            sqlite3_step(meta);
            sqlite3_reset(meta);
        }
        sqlite3_finalize(geo);
        sqlite3_finalize(meta);
        sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
}

// ---------------------------------------------------------------- opening
// Times opening `path` into a new map; the previous map is closed untimed.
// With `rebuild` the saved index is dropped first, so the opening rebuilds it.
void TimeOpening(benchmark::State& state, const CString& path, bool rebuild)
{
    std::unique_ptr<CMapModel> map;
    for (auto _ : state) {
        state.PauseTiming();
        map.reset();
        if (rebuild) {
            CSQLiteDatabase db;
            db.Open(path);
            db.Execute("delete from _MapProperty where ROWID=2;");
        }
        state.ResumeTiming();
        map = std::make_unique<CMapModel>();
        map->OpenLayer(path, nullptr);
        benchmark::DoNotOptimize(map->GetLastLayer()->GetObjectCount());
    }
}

// What a program of its own makes of a layer file as it opens it, done
// with SQLite alone: the rows the layer reads (the objects' table, every
// column; the values' table when it holds values; the saved index), the
// nodes' and texts' rows kept as they were read, and a spatial index of the
// other objects packed at once from the saved entries or, without them,
// from the rows' boundaries -- then written as the file's index, as the
// layer writes it. Like the layer's map it is made anew for every opening,
// and it sizes its buffers where the file tells their size at once: the
// saved index by its length, the objects by the largest id.
class PeerOpening {
public:
    void Open(const CString& path)
    {
        sqlite3* db = nullptr;
        sqlite3_open(path, &db);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "select max(mapeID) from _MapGeoData;", -1, &stmt, nullptr);
        const size_t largest = sqlite3_step(stmt) == SQLITE_ROW ? (size_t)std::max(0, sqlite3_column_int(stmt, 0)) : 0;
        sqlite3_finalize(stmt);
        // The saved index is read into a buffer of its own size, once
        // (through a column SQLite would copy it first).
        sqlite3_blob* index = nullptr;
        const bool saved = sqlite3_blob_open(db, "main", "_MapProperty", "SelProperty", 2, 0, &index) == SQLITE_OK;
        if (saved) {
            m_Saved.resize((size_t)sqlite3_blob_bytes(index));
            sqlite3_blob_read(index, m_Saved.data(), (int)m_Saved.size(), 0);
            const BYTE* record = m_Saved.data();
            const int count = (int)m_Saved.size() / kIndexRecord;
            m_Entries.reserve((size_t)count);
            for (int i = 0; i < count; ++i, record += kIndexRecord)
                AddEntry(record, record + 8);
        }
        sqlite3_blob_close(index);
        if (!saved) {
            m_Entries.reserve(largest);
            m_Records.reserve(largest * kIndexRecord);
        }
        sqlite3_prepare_v2(db, "select * from _MapGeoData order by mapeID;", -1, &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const int type = sqlite3_column_int(stmt, 6);
            if (type == MAP_OBJECT_NODE || type == MAP_OBJECT_TEXT) {
                for (int i = 1; i <= 5; ++i) {
                    const BYTE* data = static_cast<const BYTE*>(sqlite3_column_blob(stmt, i));
                    m_Kept.insert(m_Kept.end(), data, data + sqlite3_column_bytes(stmt, i));
                }
                continue;
            }
            if (saved)
                continue;
            const int id = sqlite3_column_int(stmt, 0);
            const BYTE* boundary = static_cast<const BYTE*>(sqlite3_column_blob(stmt, 4));
            if (!boundary || sqlite3_column_bytes(stmt, 4) < CDoubleRect::kRecordSize)
                continue;
            AddEntry(reinterpret_cast<const BYTE*>(&id), boundary);
            m_Records.resize(m_Records.size() + kIndexRecord);
            BYTE* record = m_Records.data() + m_Records.size() - kIndexRecord;
            std::memcpy(record, &id, 4);
            std::memcpy(record + 8, boundary, CDoubleRect::kRecordSize);
        }
        sqlite3_finalize(stmt);
        sqlite3_prepare_v2(db, "select * from _MapMetaData order by mapeID;", -1, &stmt, nullptr);
        const int valueColumns = sqlite3_column_count(stmt);
        long long values = 0;
        while (valueColumns > 1 && sqlite3_step(stmt) == SQLITE_ROW)
            for (int i = 1; i < valueColumns; ++i)
                values += sqlite3_column_bytes(stmt, i);
        sqlite3_finalize(stmt);
        benchmark::DoNotOptimize(values);
        if (!saved) {
            sqlite3_prepare_v2(db, "insert into _MapProperty values(0, 0, 0, 0, ?, NULL, NULL, 0);", -1, &stmt,
                               nullptr);
            sqlite3_bind_blob(stmt, 1, m_Records.data(), (int)m_Records.size(), SQLITE_STATIC);
            sqlite3_step(stmt);
            sqlite3_finalize(stmt);
        }
        Pack();
        sqlite3_close(db);
        benchmark::DoNotOptimize(m_Levels.back().data());
    }

private:
    static constexpr int kIndexRecord = 48;
    static constexpr size_t kFanout = 8;
    struct Box {
        float minX, minY, maxX, maxY;
        int id;   // the object, or the first child one level down
    };

    void AddEntry(const BYTE* id, const BYTE* boundary)
    {
        Box box;
        std::memcpy(&box.id, id, 4);
        double edge[4];
        std::memcpy(edge, boundary + CDoubleRect::kLeftOffset, sizeof edge);
        box.minX = (float)std::min(edge[0], edge[2]);
        box.maxX = (float)std::max(edge[0], edge[2]);
        box.minY = (float)std::min(edge[1], edge[3]);
        box.maxY = (float)std::max(edge[1], edge[3]);
        m_Entries.push_back(box);
    }

    // Sort-tile-recursive packing: each level's boxes in vertical runs by
    // their centres' x, each run by y, every kFanout boxes under one parent.
    void Pack()
    {
        m_Levels.resize(1);
        m_Levels[0] = std::move(m_Entries);
        for (size_t level = 0; m_Levels[level].size() > 1; ++level) {
            if (m_Levels.size() <= level + 1)
                m_Levels.emplace_back();
            std::vector<Box>& boxes = m_Levels[level];
            const size_t n = boxes.size(), parents = (n + kFanout - 1) / kFanout;
            m_Levels[level + 1].reserve(parents);
            const size_t runs = std::max<size_t>(1, (size_t)std::ceil(std::sqrt((double)parents)));
            std::sort(boxes.begin(), boxes.end(),
                      [](const Box& a, const Box& b) { return a.minX + a.maxX < b.minX + b.maxX; });
            for (size_t r = 0; r < runs; ++r)
                std::sort(boxes.begin() + (ptrdiff_t)(n * r / runs), boxes.begin() + (ptrdiff_t)(n * (r + 1) / runs),
                          [](const Box& a, const Box& b) { return a.minY + a.maxY < b.minY + b.maxY; });
            std::vector<Box>& up = m_Levels[level + 1];
            for (size_t first = 0; first < n; first += kFanout) {
                Box parent = boxes[first];
                parent.id = (int)first;
                for (size_t i = first + 1; i < std::min(n, first + kFanout); ++i) {
                    parent.minX = std::min(parent.minX, boxes[i].minX);
                    parent.minY = std::min(parent.minY, boxes[i].minY);
                    parent.maxX = std::max(parent.maxX, boxes[i].maxX);
                    parent.maxY = std::max(parent.maxY, boxes[i].maxY);
                }
                up.push_back(parent);
            }
        }
    }

    std::vector<BYTE> m_Kept;
    std::vector<BYTE> m_Saved;
    std::vector<Box> m_Entries;
    std::vector<BYTE> m_Records;
    std::vector<std::vector<Box>> m_Levels;
};

// Times the peer's opening of `path` by a new peer; the one before is let go
// untimed, as the layer's map is. With `rebuild` the saved index is dropped
// first (untimed), as for the layer.
void TimePeerOpening(benchmark::State& state, const CString& path, bool rebuild)
{
    std::unique_ptr<PeerOpening> peer;
    for (auto _ : state) {
        state.PauseTiming();
        peer.reset();
        if (rebuild) {
            CSQLiteDatabase db;
            db.Open(path);
            db.Execute("delete from _MapProperty where ROWID=2;");
        }
        state.ResumeTiming();
        peer = std::make_unique<PeerOpening>();
        peer->Open(path);
    }
}

// The layer of kNodes nodes both sides read, made by whichever runs first
// (outside the timed region): in a random order either may.
const CString& NodesLayer()
{
    static const CString path = [] {
        const CString made = BenchFolder() + "/opennodes.klz";
        std::vector<Shape> nodes;
        for (int i = 0; i < kNodes; ++i)
            nodes.push_back({MAP_OBJECT_NODE, {CFloatPoint(i % 1000, i / 1000)}});
        BuildLayer(made, nodes);
        return made;
    }();
    return path;
}

void BM_OpenNodes_Project(benchmark::State& state)
{
    TimeOpening(state, NodesLayer(), false);
}

void BM_OpenNodes_Peer(benchmark::State& state)
{
    TimePeerOpening(state, NodesLayer(), false);
}

// ---------------------------------------------------------------- mixed layers
void BM_Build_Project(benchmark::State& state)
{
    const int n = (int)state.range(0);
    const std::vector<Shape>& shapes = ShapesFor(n);
    std::unique_ptr<CMapModel> map;
    for (auto _ : state) {
        state.PauseTiming();
        map.reset();
        state.ResumeTiming();
        map = BuildLayer(BenchFolder() + "/build.klz", shapes);
    }
}

void BM_OpenSavedIndex_Project(benchmark::State& state)
{
    TimeOpening(state, BuiltLayer((int)state.range(0)), false);
}

void BM_OpenRebuild_Project(benchmark::State& state)
{
    TimeOpening(state, BuiltLayer((int)state.range(0)), true);
}

void BM_OpenSavedIndex_Peer(benchmark::State& state)
{
    TimePeerOpening(state, BuiltLayer((int)state.range(0)), false);
}

void BM_OpenRebuild_Peer(benchmark::State& state)
{
    TimePeerOpening(state, BuiltLayer((int)state.range(0)), true);
}

// `fromFile`: every drawing reads its rows from the file, as the first one
// after the layer opened or its rows changed does; otherwise a drawing draws
// the rows the one before kept. The drawing left on the surface is compared
// with the peer's picture, pixel by pixel (the label "differing pixels": a
// counter would have to be in every figure of the program's CSV).
void DrawLayer(benchmark::State& state, bool full, bool fromFile = false)
{
    CMapModel map;
    CMapLayer* layer = OpenBuilt(state, map);
    View v = ViewFor(full);
    map.SetZoom(v.zoom);
    map.UpdateViewRect(v.originX, v.originY);
    Surface surface;
    const RECT client{0, 0, kWidth, kHeight};
    for (auto _ : state) {
        if (fromFile) {
            state.PauseTiming();
            layer->GetDrawnRows().Clear();
            state.ResumeTiming();
        }
        surface.Clear();
        layer->Draw(&surface.dc, &client, &v.originX, &v.originY, &v.zoom);
    }
    Surface peer;
    PeerPicture((int)state.range(0), full).Draw(peer.dc);
    char label[64];
    std::snprintf(label, sizeof label, "differing pixels %.4f %%", DifferingPercent(surface.dc, peer.dc));
    state.SetLabel(label);
}

void DrawDirect(benchmark::State& state, bool full)
{
    const PeerPicture picture((int)state.range(0), full);
    Surface surface;
    for (auto _ : state) {
        surface.Clear();
        picture.Draw(surface.dc);
    }
}

// The peer of the drawings that read rows from the file: its device points
// are made from the same rows read from the same file, by every drawing
// (`everyDrawing`) or by the first alone, as the layer's first drawing after
// it opened reads them and keeps them for the next; the first starts without
// room for its points. Its connection reads the file with the layer's page
// cache and memory map (CMapLayer::SetDatabase), and, as the layer's opening
// checked every row of the file before its first drawing, it has read every
// row once, untimed. The drawing left on the surface is compared with the
// picture made from the shapes in memory.
void DrawFromRows(benchmark::State& state, bool everyDrawing)
{
    PeerPicture picture((int)state.range(0), true);
    sqlite3* db = nullptr;
    sqlite3_open_v2(BuiltLayer((int)state.range(0)), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_exec(db, "PRAGMA cache_size=-32768; PRAGMA mmap_size=1073741824;", nullptr, nullptr, nullptr);
    sqlite3_stmt* rows = nullptr;
    sqlite3_prepare_v2(db, "select mapeID, mapeGeoData from _MapGeoData;", -1, &rows, nullptr);
    long long bytes = 0;
    while (sqlite3_step(rows) == SQLITE_ROW)
        bytes += sqlite3_column_bytes(rows, 1);
    sqlite3_reset(rows);
    benchmark::DoNotOptimize(bytes);
    picture.DropPoints();
    Surface surface;
    bool first = true;
    for (auto _ : state) {
        if (everyDrawing || first)
            picture.ReadRows(rows);
        first = false;
        surface.Clear();
        picture.Draw(surface.dc);
    }
    sqlite3_finalize(rows);
    sqlite3_close(db);
    Surface shapes;
    PeerPicture((int)state.range(0), true).Draw(shapes.dc);
    char label[64];
    std::snprintf(label, sizeof label, "differing pixels %.4f %%", DifferingPercent(surface.dc, shapes.dc));
    state.SetLabel(label);
}

void BM_DrawFull_Project(benchmark::State& state) { DrawLayer(state, true); }
void BM_DrawFull_Peer(benchmark::State& state) { DrawFromRows(state, false); }
void BM_DrawFullFromFile_Project(benchmark::State& state) { DrawLayer(state, true, true); }
void BM_DrawFullFromFile_Peer(benchmark::State& state) { DrawFromRows(state, true); }
void BM_DrawView1pc_Project(benchmark::State& state) { DrawLayer(state, false); }
void BM_DrawView1pc_Peer(benchmark::State& state) { DrawDirect(state, false); }

// A pixel in the middle of the 1 % view, where the objects are densest.
void BM_HitTest_Project(benchmark::State& state)
{
    CMapModel map;
    CMapLayer* layer = OpenBuilt(state, map);
    View v = ViewFor(false);
    ShowView(map, v);
    for (auto _ : state) {
        CMapObject* hit = layer->HitTest(kWidth / 2, kHeight / 2, &v.originX, &v.originY, &v.zoom, TRUE);
        if (hit && !CMapLayer::IsPointObjectType(hit->GetType()))
            delete hit;
        benchmark::DoNotOptimize(hit);
    }
}

// The same candidates from the same index, their rows read by id with a kept
// statement and tested on their boundaries.
void BM_HitTest_Peer(benchmark::State& state)
{
    const CString& path = BuiltLayer((int)state.range(0));
    CMapModel map;
    map.OpenLayer(path, nullptr);
    CMapLayer* layer = map.GetLastLayer();
    const View v = ViewFor(false);
    const double x = v.originX + kWidth / 2 * v.zoom, y = v.originY + kHeight / 2 * v.zoom;
    sqlite3* db = nullptr;
    sqlite3_open_v2(path, &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "select mapeBoundary, mapeGeoData from _MapGeoData where mapeID=?;", -1, &stmt, nullptr);
    const float tolerance = (float)(2 * v.zoom);
    for (auto _ : state) {
        std::vector<int> ids;
        layer->GetIndex().Search(
            CRTree::Rect{(float)x - tolerance, (float)y - tolerance, (float)x + tolerance, (float)y + tolerance},
            [](int id, void* out) {
                static_cast<std::vector<int>*>(out)->push_back(id);
                return true;
            },
            &ids);
        std::sort(ids.rbegin(), ids.rend());
        int found = 0;
        for (int id : ids) {
            sqlite3_bind_int(stmt, 1, id);
            if (sqlite3_step(stmt) == SQLITE_ROW) {
                CDoubleRect r;
                r.ReadRecord(sqlite3_column_blob(stmt, 0), sqlite3_column_bytes(stmt, 0));
                if (r.ContainsXY(x, y)) {
                    found = id;
                    sqlite3_reset(stmt);
                    break;
                }
            }
            sqlite3_reset(stmt);
        }
        benchmark::DoNotOptimize(found);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}


// ---------------------------------------------------------------- selection and hit tests beside an R*Tree
// The peer's copy of a built layer file with an SQLite R*Tree of the rows'
// boundaries added to it, made once: the peer queries the same rows through
// SQLite's own spatial index.
const CString& LayerWithRTree(int n)
{
    static std::map<int, CString> made;
    auto it = made.find(n);
    if (it != made.end())
        return it->second;
    const CString path = BenchFolder() + "/rtree" + CString(std::to_string(n).c_str()) + ".klz";
    std::error_code error;
    fs::copy_file(BuiltLayer(n).GetString(), path.GetString(), fs::copy_options::overwrite_existing, error);
    sqlite3* db = nullptr;
    sqlite3_open(path, &db);
    sqlite3_exec(db, "BEGIN; create virtual table rt using rtree(id, minX, maxX, minY, maxY);", nullptr, nullptr,
                 nullptr);
    sqlite3_stmt* rows = nullptr;
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "select mapeID, mapeBoundary from _MapGeoData;", -1, &rows, nullptr);
    sqlite3_prepare_v2(db, "insert into rt values (?, ?, ?, ?, ?);", -1, &insert, nullptr);
    while (sqlite3_step(rows) == SQLITE_ROW) {
        CDoubleRect r;
        r.ReadRecord(sqlite3_column_blob(rows, 1), sqlite3_column_bytes(rows, 1));
        sqlite3_bind_int(insert, 1, sqlite3_column_int(rows, 0));
        sqlite3_bind_double(insert, 2, std::min(r.left, r.right));
        sqlite3_bind_double(insert, 3, std::max(r.left, r.right));
        sqlite3_bind_double(insert, 4, std::min(r.bottom, r.top));
        sqlite3_bind_double(insert, 5, std::max(r.bottom, r.top));
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(rows);
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return made.emplace(n, path).first->second;
}

// The peer's session on that file: the R*Tree query and the row read by id, prepared once.
struct PeerRows {
    sqlite3* db = nullptr;
    sqlite3_stmt* contained = nullptr;
    sqlite3_stmt* overlapping = nullptr;
    sqlite3_stmt* row = nullptr;
    explicit PeerRows(const CString& path)
    {
        sqlite3_open_v2(path, &db, SQLITE_OPEN_READONLY, nullptr);
        // The page cache and memory map the layer reads its own file with
        // (CMapLayer::SetDatabase): with SQLite's default cache of two
        // megabytes every query would copy its pages through file reads.
        sqlite3_exec(db, "PRAGMA cache_size=-32768; PRAGMA mmap_size=1073741824;", nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(db, "select id from rt where minX>=?1 and maxX<=?2 and minY>=?3 and maxY<=?4;", -1,
                           &contained, nullptr);
        sqlite3_prepare_v2(db, "select id from rt where maxX>=?1 and minX<=?2 and maxY>=?3 and minY<=?4;", -1,
                           &overlapping, nullptr);
        sqlite3_prepare_v2(db, "select mapeBoundary, mapeGeoData, mapeObjectType from _MapGeoData where mapeID=?;",
                           -1, &row, nullptr);
    }
    ~PeerRows()
    {
        sqlite3_finalize(contained);
        sqlite3_finalize(overlapping);
        sqlite3_finalize(row);
        sqlite3_close(db);
    }
    std::vector<int> Query(sqlite3_stmt* stmt, const CDoubleRect& r)
    {
        std::vector<int> ids;
        sqlite3_bind_double(stmt, 1, r.left);
        sqlite3_bind_double(stmt, 2, r.right);
        sqlite3_bind_double(stmt, 3, r.bottom);
        sqlite3_bind_double(stmt, 4, r.top);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            ids.push_back(sqlite3_column_int(stmt, 0));
        sqlite3_reset(stmt);
        return ids;
    }
};

// The map rectangle of a device rectangle of the view.
CDoubleRect MapRectOf(const View& v, const RECT& device)
{
    return CDoubleRect(v.originX + device.left * v.zoom, v.originY + (kHeight - device.bottom) * v.zoom,
                       v.originX + device.right * v.zoom, v.originY + (kHeight - device.top) * v.zoom);
}

// The central quarter of the view (half of each side), or a 100 x 100 pixel square in its middle.
RECT SelectionRect(bool quarter)
{
    return quarter ? RECT{kWidth / 4, kHeight / 4, kWidth * 3 / 4, kHeight * 3 / 4}
                   : RECT{kWidth / 2 - 50, kHeight / 2 - 50, kWidth / 2 + 50, kHeight / 2 + 50};
}

void EmptySelection(CMapModel& map)
{
    CList<CMapObject*, CMapObject*>& selection = map.GetSelectedObjects();
    while (!selection.IsEmpty()) {
        CMapObject* object = selection.RemoveHead();
        if (!CMapLayer::IsPointObjectType(object->GetType()))
            delete object;
    }
}

void SelectLayer(benchmark::State& state, bool full, bool quarter)
{
    CMapModel map;
    CMapLayer* layer = OpenBuilt(state, map);
    View v = ViewFor(full);
    ShowView(map, v);
    const RECT device = SelectionRect(quarter);
    const CDoubleRect rect = MapRectOf(v, device);
    for (auto _ : state) {
        layer->SelectInRect(rect, device);
        state.PauseTiming();
        EmptySelection(map);
        state.ResumeTiming();
    }
}

// The R*Tree's contained boxes, each row read and its stored boundary tested
// exactly. The ids are read in ascending order, as the layer reads its own:
// rows near in id lie near in the file, so neighbouring reads share pages.
void SelectPeer(benchmark::State& state, bool full, bool quarter)
{
    PeerRows peer(LayerWithRTree((int)state.range(0)));
    const View v = ViewFor(full);
    const CDoubleRect rect = MapRectOf(v, SelectionRect(quarter));
    for (auto _ : state) {
        // One read transaction for the query and its rows, as the layer's one
        // statement has: each statement of its own would take and drop the
        // file's lock and check its change counter through system calls.
        sqlite3_exec(peer.db, "BEGIN;", nullptr, nullptr, nullptr);
        std::vector<int> kept;
        std::vector<int> ids = peer.Query(peer.contained, rect);
        std::sort(ids.begin(), ids.end());
        for (int id : ids) {
            sqlite3_bind_int(peer.row, 1, id);
            if (sqlite3_step(peer.row) == SQLITE_ROW) {
                CDoubleRect r;
                r.ReadRecord(sqlite3_column_blob(peer.row, 0), sqlite3_column_bytes(peer.row, 0));
                benchmark::DoNotOptimize(sqlite3_column_blob(peer.row, 1));
                if (rect.ContainsXY(r.left, r.bottom) && rect.ContainsXY(r.right, r.top))
                    kept.push_back(id);
            }
            sqlite3_reset(peer.row);
        }
        sqlite3_exec(peer.db, "COMMIT;", nullptr, nullptr, nullptr);
        benchmark::DoNotOptimize(kept.data());
    }
}

// In the full extent, and in the dense 1 % view a user zooms to before selecting there.
void BM_SelectQuarter_Project(benchmark::State& state) { SelectLayer(state, true, true); }
void BM_SelectQuarter_Peer(benchmark::State& state) { SelectPeer(state, true, true); }
void BM_Select100px_Project(benchmark::State& state) { SelectLayer(state, true, false); }
void BM_Select100px_Peer(benchmark::State& state) { SelectPeer(state, true, false); }
void BM_SelectView1pcQuarter_Project(benchmark::State& state) { SelectLayer(state, false, true); }
void BM_SelectView1pcQuarter_Peer(benchmark::State& state) { SelectPeer(state, false, true); }
void BM_SelectView1pc100px_Project(benchmark::State& state) { SelectLayer(state, false, false); }
void BM_SelectView1pc100px_Peer(benchmark::State& state) { SelectPeer(state, false, false); }

// 200 pixels of a 20 x 10 grid over the middle of the dense 1 % view.
std::vector<CPoint> HitPixels()
{
    std::vector<CPoint> pixels;
    for (int j = 0; j < 10; ++j)
        for (int i = 0; i < 20; ++i)
            pixels.emplace_back(kWidth / 4 + i * kWidth / 40, kHeight / 4 + j * kHeight / 20);
    return pixels;
}

void BM_HitTest200_Project(benchmark::State& state)
{
    CMapModel map;
    CMapLayer* layer = OpenBuilt(state, map);
    View v = ViewFor(false);
    ShowView(map, v);
    const std::vector<CPoint> pixels = HitPixels();
    for (auto _ : state) {
        int hits = 0;
        for (const CPoint& p : pixels) {
            CMapObject* hit = layer->HitTest(p.x, p.y, &v.originX, &v.originY, &v.zoom, TRUE);
            hits += hit != nullptr;
            if (hit && !CMapLayer::IsPointObjectType(hit->GetType()))
                delete hit;
        }
        benchmark::DoNotOptimize(hits);
    }
}

// The project's test on the stored geometry: inside a polygon's ring, within
// `tolerance` of a polyline, or of a node.
bool PeerHit(const void* blob, int bytes, int type, double x, double y, double tolerance)
{
    const int count = blob ? bytes / 16 : 0;
    const auto* p = static_cast<const BYTE*>(blob);
    const auto at = [&](int i) {
        return std::pair<double, double>(MapRecord::GetDouble(p + 16 * i), MapRecord::GetDouble(p + 16 * i + 8));
    };
    if (count == 0)
        return false;
    if (count == 1) {
        const auto [ax, ay] = at(0);
        return std::hypot(ax - x, ay - y) <= tolerance;
    }
    bool inside = false;
    const bool polygon = type == MAP_OBJECT_POLYGON;
    const int edges = polygon ? count : count - 1;
    for (int i = 0; i < edges; ++i) {
        const auto [ax, ay] = at(i);
        const auto [bx, by] = at((i + 1) % count);
        const double dx = bx - ax, dy = by - ay;
        if (polygon) {
            if ((ay > y) != (by > y) && x < ax + (y - ay) * dx / dy)
                inside = !inside;
            continue;
        }
        const double len = dx * dx + dy * dy;
        const double t = len > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / len, 0.0, 1.0) : 0.0;
        if (std::hypot(ax + t * dx - x, ay + t * dy - y) <= tolerance)
            return true;
    }
    return inside;
}

void BM_HitTest200_Peer(benchmark::State& state)
{
    PeerRows peer(LayerWithRTree((int)state.range(0)));
    const View v = ViewFor(false);
    const std::vector<CPoint> pixels = HitPixels();
    const double tolerance = g_SnapPoints * v.zoom;
    for (auto _ : state) {
        int hits = 0;
        for (const CPoint& pixel : pixels) {
            const double x = v.originX + pixel.x * v.zoom, y = v.originY + (kHeight - pixel.y) * v.zoom;
            std::vector<int> ids =
                peer.Query(peer.overlapping, CDoubleRect(x - tolerance, y - tolerance, x + tolerance, y + tolerance));
            std::sort(ids.rbegin(), ids.rend());
            for (int id : ids) {
                sqlite3_bind_int(peer.row, 1, id);
                bool hit = false;
                if (sqlite3_step(peer.row) == SQLITE_ROW)
                    hit = PeerHit(sqlite3_column_blob(peer.row, 1), sqlite3_column_bytes(peer.row, 1),
                                  sqlite3_column_int(peer.row, 2), x, y, tolerance);
                sqlite3_reset(peer.row);
                if (hit) {
                    ++hits;
                    break;
                }
            }
        }
        benchmark::DoNotOptimize(hits);
    }
}
}

BENCHMARK(BM_AddNodes_Project)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AddNodes_Peer)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenNodes_Project)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenNodes_Peer)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Build_Project)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OpenSavedIndex_Project)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenRebuild_Project)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenSavedIndex_Peer)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenRebuild_Peer)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DrawFull_Project)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DrawFull_Peer)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DrawFullFromFile_Project)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DrawFullFromFile_Peer)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DrawView1pc_Project)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DrawView1pc_Peer)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_HitTest_Project)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HitTest_Peer)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SelectQuarter_Project)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SelectQuarter_Peer)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Select100px_Project)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Select100px_Peer)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectView1pcQuarter_Project)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectView1pcQuarter_Peer)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectView1pc100px_Project)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectView1pc100px_Peer)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HitTest200_Project)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HitTest200_Peer)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunBenchmarksAsApplication(argc, argv);
}
