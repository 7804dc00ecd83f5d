// Database layers beside programs of libpq alone, against a throwaway
// PostgreSQL cluster with PostGIS that the program makes in a temporary
// folder (platform/tools/ThrowawayPgCluster.h; a Unix socket there, 127.0.0.1).
//
// Opening and drawing: a table of 10^5 or 10^6 mixed objects (the layer
// benchmarks' shapes, copied into the table by the editor's own export) is
// opened as a layer of a new map -- its working file filled from the table,
// opened, its index built -- and its full extent drawn onto a 1920 x 1080
// surface, against a libpq program that reads the same rows with a box query
// of the view (binary results) and draws the same device points, the two
// pictures compared pixel by pixel. The table's full extent is the view, so
// that both read every row.
//
// Saving: 10^4 changed rows of a table of 10^5 (every tenth object's label
// text) written by the map's save, every row checked against the version it
// was read with, against a libpq transaction that sends the same
// version-checked updates of the same columns with one prepared statement in
// pipeline mode, its rows held in memory. Each side writes a table of its
// own, so that neither meets the other's versions.
//
// Much of both sides' work is the server's, in its own process: the figures
// are wall-clock times (labelled so for tools/run-benchmarks.sh).
#include "bench/BenchApplication.h"
#include "bench/MixedLayer.h"
#include "core/SQLiteDatabase.h"
#include "model/store/PgConnection.h"
#include "platform/tools/ThrowawayPgCluster.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {
using namespace benchlayer;

PgConnectionSettings SocketSettings()
{
    const CThrowawayPgCluster& cluster = CThrowawayPgCluster::ForBenchmarks();
    PgConnectionSettings s;
    s.host = cluster.Folder().c_str();
    s.port = std::to_string(cluster.Port()).c_str();
    s.database = CThrowawayPgCluster::kBenchDatabase;
    s.user = CThrowawayPgCluster::kSuperuser;
    return s;
}

std::shared_ptr<CPgConnection> Connect()
{
    return std::shared_ptr<CPgConnection>(CPgConnection::Connect(SocketSettings(), CString(), 30, nullptr));
}

// The peer's own connection, through the same socket.
PGconn* PeerConnect()
{
    PGconn* conn = PQconnectdb(CThrowawayPgCluster::ForBenchmarks().ConnInfo().c_str());
    if (PQstatus(conn) != CONNECTION_OK)
        throw std::runtime_error(std::string("the peer cannot connect: ") + PQerrorMessage(conn));
    return conn;
}

void PeerExec(PGconn* conn, const char* sql)
{
    PGresult* r = PQexec(conn, sql);
    const ExecStatusType status = PQresultStatus(r);
    PQclear(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw std::runtime_error(std::string("the peer's statement failed: ") + PQerrorMessage(conn));
}

// Table `table` holding the built layer of n mixed objects, copied once by
// the editor's export.
const CString& TableOf(int n, const char* prefix)
{
    static std::map<std::string, CString> made;
    const std::string name = std::string(prefix) + std::to_string(n);
    auto it = made.find(name);
    if (it == made.end()) {
        CMapModel map;
        map.OpenLayer(BuiltLayer(n), nullptr);
        std::shared_ptr<CPgConnection> connection = Connect();
        CString error;
        if (!map.ExportLayerToTable(map.GetLastLayer(), *connection, "public", name.c_str(), nullptr, error))
            throw std::runtime_error(std::string("the table cannot be made: ") + error.GetString());
        // The statistics the planner would have on a team's server.
        connection->Exec("VACUUM ANALYZE \"" + name + "\"");
        it = made.emplace(name, CString(name.c_str())).first;
    }
    return it->second;
}

uint64_t BigEndian(const char* p, int bytes)
{
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = v << 8 | (unsigned char)p[i];
    return v;
}

// ---------------------------------------------------------------- opening and drawing
void BM_OpenDrawTable_Project(benchmark::State& state)
{
    const int n = (int)state.range(0);
    const CString& table = TableOf(n, "mixed");
    std::shared_ptr<CPgConnection> connection = Connect();
    View v = ViewFor(true);
    const RECT client{0, 0, kWidth, kHeight};
    Surface surface;
    std::unique_ptr<CMapModel> map;
    for (auto _ : state) {
        state.PauseTiming();
        map.reset();
        state.ResumeTiming();
        map = std::make_unique<CMapModel>();
        CString error, notes;
        CMapLayer* layer = map->OpenTableLayer(connection, "public", table, nullptr, error, notes);
        if (!layer) {
            state.SkipWithError(error.GetString());
            return;
        }
        map->SetClientRect(client);
        map->SetZoom(v.zoom);
        map->UpdateViewRect(v.originX, v.originY);
        surface.Clear();
        layer->Draw(&surface.dc, &client, &v.originX, &v.originY, &v.zoom);
    }
    Surface peer;
    PeerPicture(n, true).Draw(peer.dc);
    char label[80];
    std::snprintf(label, sizeof label, "wall-clock; differing pixels %.4f %%", DifferingPercent(surface.dc, peer.dc));
    state.SetLabel(label);
}

// The rows whose shapes meet the view (widened by two pixels, as the map's
// view rectangle is), read through the table's GiST index in binary, in id
// order (the layer's drawing order: overlapping shapes cover those before
// them), each shape's vertices used where the result holds them; the
// picture's buffers are kept from one drawing to the next.
void BM_OpenDrawTable_Peer(benchmark::State& state)
{
    const int n = (int)state.range(0);
    const std::string table = TableOf(n, "mixed").GetString();
    PGconn* conn = PeerConnect();
    int srid = 0;
    {
        PGresult* r = PQexec(conn, ("SELECT Find_SRID('public', '" + table + "', 'geom')").c_str());
        if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1)
            srid = std::atoi(PQgetvalue(r, 0, 0));
        PQclear(r);
    }
    const std::string sql = "SELECT id, kv_kind, kv_geometry_record FROM \"" + table +
                            "\" WHERE geom && ST_MakeEnvelope($1, $2, $3, $4, " + std::to_string(srid) + ") ORDER BY id";
    const View v = ViewFor(true);
    const std::string box[4] = {std::to_string(v.originX - 2 * v.zoom), std::to_string(v.originY - 2 * v.zoom),
                                std::to_string(v.originX + (kWidth + 2) * v.zoom),
                                std::to_string(v.originY + (kHeight + 2) * v.zoom)};
    const char* values[4] = {box[0].c_str(), box[1].c_str(), box[2].c_str(), box[3].c_str()};
    PeerPicture picture(true);
    Surface surface;
    for (auto _ : state) {
        PGresult* rows = PQexecParams(conn, sql.c_str(), 4, nullptr, values, nullptr, nullptr, 1);
        if (PQresultStatus(rows) != PGRES_TUPLES_OK) {
            state.SkipWithError(PQerrorMessage(conn));
            PQclear(rows);
            break;
        }
        picture.Clear();
        const int count = PQntuples(rows);
        for (int r = 0; r < count; ++r) {
            const int id = (int)BigEndian(PQgetvalue(rows, r, 0), 8);
            const int type = (int)(int16_t)BigEndian(PQgetvalue(rows, r, 1), 2);
            const BYTE* vertices = reinterpret_cast<const BYTE*>(PQgetvalue(rows, r, 2));
            const int vertexCount = PQgetlength(rows, r, 2) / VertexRecordSize(VertexLayout::Double);
            picture.Add(id, type, vertexCount,
                        [&](int k) { return GetVertexRecord(vertices + (size_t)k * 16, VertexLayout::Double); });
        }
        PQclear(rows);
        surface.Clear();
        picture.Draw(surface.dc);
    }
    PQfinish(conn);
    Surface shapes;
    PeerPicture(n, true).Draw(shapes.dc);
    char label[80];
    std::snprintf(label, sizeof label, "wall-clock; differing pixels %.4f %%", DifferingPercent(surface.dc, shapes.dc));
    state.SetLabel(label);
}

// ---------------------------------------------------------------- saving
constexpr int kSaveObjects = 100000;
constexpr int kChangedEvery = 10;   // 10^4 changed rows

// The label text of a changed object in round `round`.
std::string EditedLabel(long long id, int round)
{
    return "edit " + std::to_string(round) + " of " + std::to_string(id);
}

void BM_SaveTable_Project(benchmark::State& state)
{
    const CString& table = TableOf(kSaveObjects, "saveproject");
    CMapModel map;
    CString error, notes;
    CMapLayer* layer = map.OpenTableLayer(Connect(), "public", table, nullptr, error, notes);
    if (!layer) {
        state.SkipWithError(error.GetString());
        return;
    }
    CSQLiteDatabase* db = layer->GetDatabase();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++round;
        // The edit, through the layer's own connection, whose changes the store follows.
        CString sql;
        sql.Format("update _MapGeoData set mapeLabelText='edit %d of ' || mapeID where mapeID %% %d = 0;", round,
                   kChangedEvery);
        db->ExecuteChecked(sql);
        state.ResumeTiming();
        if (!map.SaveTableLayers()) {
            state.SkipWithError("the save failed");
            return;
        }
    }
    state.SetLabel("wall-clock");
}

// The peer's extended WKB of a row as the editor's tables hold it: the
// mixed layers have nodes, polylines and polygons (rings closed), little-endian
// with the table's SRID.
void PeerEwkb(int type, const BYTE* vertices, int count, int srid, std::string& out)
{
    out.clear();
    const auto u32 = [&out](uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
    const auto point = [&out, vertices](int k) { out.append(reinterpret_cast<const char*>(vertices) + (size_t)k * 16, 16); };
    out.push_back(1);
    const uint32_t kind = type == MAP_OBJECT_NODE ? 1 : type == MAP_OBJECT_POLYLINE ? 2 : 3;
    u32(srid > 0 ? kind | 0x20000000u : kind);
    if (srid > 0)
        u32((uint32_t)srid);
    if (kind == 1) {
        point(0);
        return;
    }
    const bool close = kind == 3 && std::memcmp(vertices, vertices + (size_t)(count - 1) * 16, 16) != 0;
    if (kind == 3)
        u32(1);
    u32((uint32_t)(count + (close ? 1 : 0)));
    for (int k = 0; k < count; ++k)
        point(k);
    if (close)
        point(0);
}

// One changed row as the peer holds it: the columns it reads and writes,
// in the order of the update's parameters ($1 .. $9, then $11), binary
// where the table's columns are bytea.
constexpr int kPeerColumns = 10;
constexpr bool kPeerBinary[kPeerColumns] = {false, true, false, true, true, true, false, false, false, false};
struct PeerRow {
    std::string column[kPeerColumns];
    bool null[kPeerColumns] = {};
};

void BM_SaveTable_Peer(benchmark::State& state)
{
    const std::string table = TableOf(kSaveObjects, "savepeer").GetString();
    PGconn* conn = PeerConnect();
    int srid = 0;
    std::vector<PeerRow> rows;
    {
        PGresult* r = PQexec(conn, ("SELECT Find_SRID('public', '" + table + "', 'geom')").c_str());
        if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1)
            srid = std::atoi(PQgetvalue(r, 0, 0));
        PQclear(r);
        r = PQexec(conn, ("SELECT id, kv_label_record, kv_label_text, kv_style_record, kv_boundary, kv_geometry_record, "
                          "kv_kind, kv_attribute, kv_active_handle, row_version FROM \"" + table +
                          "\" WHERE id % " + std::to_string(kChangedEvery) + " = 0 ORDER BY id").c_str());
        rows.resize((size_t)std::max(0, PQntuples(r)));
        for (int i = 0; i < PQntuples(r); ++i) {
            PeerRow& row = rows[(size_t)i];
            for (int c = 0; c < kPeerColumns; ++c) {
                row.null[c] = PQgetisnull(r, i, c);
                if (!kPeerBinary[c]) {
                    row.column[c] = PQgetvalue(r, i, c);
                    continue;
                }
                size_t size = 0;
                unsigned char* raw = PQunescapeBytea(reinterpret_cast<const unsigned char*>(PQgetvalue(r, i, c)), &size);
                row.column[c].assign(reinterpret_cast<const char*>(raw), size);
                PQfreemem(raw);
            }
        }
        PQclear(r);
    }
    const std::string update = "UPDATE \"" + table +
                               "\" SET kv_label_record = $2, kv_label_text = $3, kv_style_record = $4, "
                               "kv_boundary = $5, kv_geometry_record = $6, kv_kind = $7, kv_attribute = $8, "
                               "kv_active_handle = $9, geom = ST_GeomFromEWKB($10), row_version = row_version + 1, "
                               "edited_by = current_user, edited_at = now() WHERE id = $1 AND row_version = $11 "
                               "RETURNING row_version";
    PGresult* prepared = PQprepare(conn, "peer_update", update.c_str(), 11, nullptr);
    if (PQresultStatus(prepared) != PGRES_COMMAND_OK)
        throw std::runtime_error(std::string("the peer's update cannot be prepared: ") + PQerrorMessage(conn));
    PQclear(prepared);
    const int formats[11] = {0, 1, 0, 1, 1, 1, 0, 0, 0, 1, 0};
    std::string ewkb;
    int round = 0;
    long long written = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++round;
        for (PeerRow& row : rows) {
            row.column[2] = EditedLabel(std::atoll(row.column[0].c_str()), round);
            row.null[2] = false;
        }
        state.ResumeTiming();
        PeerExec(conn, "BEGIN");
        PQenterPipelineMode(conn);
        // Batches keep both sides' socket buffers from filling while neither reads.
        constexpr size_t kBatch = 256;
        for (size_t first = 0; first < rows.size(); first += kBatch) {
            const size_t last = std::min(rows.size(), first + kBatch);
            for (size_t i = first; i < last; ++i) {
                const PeerRow& row = rows[i];
                const std::string& geometry = row.column[5];
                PeerEwkb(std::atoi(row.column[6].c_str()), reinterpret_cast<const BYTE*>(geometry.data()),
                         (int)(geometry.size() / 16), srid, ewkb);
                const char* values[11];
                int lengths[11];
                for (int c = 0; c < kPeerColumns; ++c) {
                    const int at = c < 9 ? c : 10;
                    values[at] = row.null[c] ? nullptr : row.column[c].data();
                    lengths[at] = (int)row.column[c].size();
                }
                values[9] = ewkb.data();
                lengths[9] = (int)ewkb.size();
                PQsendQueryPrepared(conn, "peer_update", 11, values, lengths, formats, 0);
            }
            PQpipelineSync(conn);
            for (size_t i = first; i <= last;) {
                PGresult* r = PQgetResult(conn);
                if (!r)
                    continue;
                const ExecStatusType status = PQresultStatus(r);
                if (status == PGRES_TUPLES_OK && PQntuples(r) == 1) {
                    rows[i].column[9] = PQgetvalue(r, 0, 0);
                    ++written;
                }
                PQclear(r);
                ++i;
                if (status == PGRES_PIPELINE_SYNC)
                    break;
            }
        }
        PQexitPipelineMode(conn);
        PeerExec(conn, "COMMIT");
    }
    PQfinish(conn);
    if (written != (long long)rows.size() * round)
        state.SkipWithError("the peer's updates missed rows");
    state.SetLabel("wall-clock");
}
}

BENCHMARK(BM_OpenDrawTable_Project)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_OpenDrawTable_Peer)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_SaveTable_Project)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_SaveTable_Peer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int main(int argc, char** argv)
{
    return RunBenchmarksAsApplication(argc, argv);
}
