// Layer files whose geometry rows do not hold what their kind stores: each
// damaged row is refused with a message naming the layer and its id, while
// every sound row of the same file loads, draws, hits, measures, clones and
// saves; the refused rows stay in the file. Rows with vast but finite values
// are sound and measure to finite figures.
#include "tests/model/layers/RawRowsSupport.h"

#include "model/geometry/StoredWidening.h"

#include "core/SQLiteDatabase.h"
#include "core/SQLiteException.h"
#include "core/SQLiteStatement.h"
#include "platform/testing/ModalRecorder.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>

namespace {

using namespace rawrows;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// One sound row of each kind checked, each around its own spot of a 100 x 100 map.
std::vector<Row> SoundRows()
{
    const Blob square = Records({{10, 10}, {20, 10}, {20, 20}, {10, 20}});
    return {
        {1, MAP_OBJECT_ARC, ArcRecord(30, 25, 25, 30, 20, 30, 30, 20), Bounds(20, 30, 30, 20)},
        {2, MAP_OBJECT_LINE, Records({{40, 20}, {50, 30}}), Bounds(40, 30, 50, 20)},
        {3, MAP_OBJECT_POLYGON, square, Bounds(10, 20, 20, 10)},
        {4, MAP_OBJECT_POLYLINE, Records({{60, 10}, {70, 20}, {80, 10}}), Bounds(60, 20, 80, 10)},
        {5, MAP_OBJECT_POLYPOLYGON, Records({{10, 40}, {30, 40}, {30, 60}, {10, 60}, kHole, {15, 45}, {20, 45}, {20, 50}}),
         Bounds(10, 60, 30, 40)},
        {6, MAP_OBJECT_POLYPOLYLINE, Records({{40, 40}, {50, 50}, kPart, {40, 50}, {50, 40}}), Bounds(40, 50, 50, 40)},
        {7, MAP_OBJECT_ADVPOLYGON, Records({{60, 40}, {80, 40}, {80, 60}, {60, 60}, kHole, {65, 45}, {70, 45}, {70, 50}}),
         Bounds(60, 60, 80, 40)},
        {8, MAP_OBJECT_POLYADVPOLYGON,
         Records({{10, 70}, {20, 70}, {20, 80}, kHole, {12, 72}, {15, 72}, {15, 75}, kPart, {25, 70}, {30, 70}, {30, 75}}),
         Bounds(10, 80, 30, 70)},
        {9, MAP_OBJECT_CHORD, ArcRecord(50, 75, 45, 80, 40, 80, 50, 70), Bounds(40, 80, 50, 70)},
        {10, MAP_OBJECT_PIE, ArcRecord(70, 75, 65, 80, 60, 80, 70, 70), Bounds(60, 80, 70, 70)},
        {11, MAP_OBJECT_SPLINE, Records({{80, 70}, {85, 80}, {95, 75}}), Bounds(80, 81, 95, 70)},
    };
}

// A point inside or on each sound row's figure, where a click hits it.
struct Spot {
    int id;
    int x, y;   // map units = pixels, y upwards
};
const Spot kSpots[] = {{3, 15, 15}, {5, 25, 55}, {7, 75, 55}, {9, 48, 78}, {10, 67, 77}, {4, 65, 15}};

class HostileRows : public RawRowsTest {
protected:
    // Everything a user does with the layer's objects, on every sound row:
    // drawn, hit, measured, cloned (a new id each) and saved.
    void UseSoundRows()
    {
        Surface().Draw(layer);
        double ox = 0, oy = 0, zoom = 1;

        for (const Spot& spot : kSpots) {
            std::unique_ptr<CMapObject> hit(layer->HitTest(spot.x, 100 - spot.y, &ox, &oy, &zoom, TRUE));
            ASSERT_TRUE(hit) << "id " << spot.id;
            EXPECT_EQ(hit->GetMapeID(), spot.id);
        }
        for (const Row& row : SoundRows()) {
            std::unique_ptr<CMapObject> object(layer->LoadObject(row.id, TRUE));
            ASSERT_TRUE(object) << "id " << row.id;
            EXPECT_TRUE(std::isfinite(object->GetLength(nullptr))) << "id " << row.id;
            EXPECT_TRUE(std::isfinite(object->GetArea(nullptr))) << "id " << row.id;
            object->LoadGeometry();
            std::unique_ptr<CMapObject> clone(object->Clone(layer));
            EXPECT_GT(clone->GetMapeID(), 11) << "id " << row.id;
        }
        layer->SaveProperties();
    }
};

struct Damage {
    const char* what;
    Row row;
    // What the message says of the row, where it matters which fault it names.
    const char* says = nullptr;
};

// `blob` without its last byte.
Blob Cut(Blob blob)
{
    blob.pop_back();
    return blob;
}

Blob Copies(int count, float x, float y)
{
    Blob b;
    for (int i = 0; i < count; ++i)
        PutFloat(b, x + (float)i), PutFloat(b, y);
    return b;
}

std::vector<Damage> DamagedRows()
{
    const Blob box = Bounds(0, 100, 100, 0);
    const Blob square = Records({{10, 10}, {20, 10}, {20, 20}});
    Blob shortArc = ArcRecord(1, 0, 0, 1, -1, 1, 1, -1);
    shortArc.pop_back();
    Blob longArc = ArcRecord(1, 0, 0, 1, -1, 1, 1, -1);
    longArc.push_back(0);
    return {
        {"arc of 55 bytes", {100, MAP_OBJECT_ARC, shortArc, box}},
        {"chord of 57 bytes", {101, MAP_OBJECT_CHORD, longArc, box}},
        {"pie with a NaN end", {102, MAP_OBJECT_PIE, ArcRecord(kNaN, 0, 0, 1, -1, 1, 1, -1), box}},
        {"arc with an infinite ellipse", {103, MAP_OBJECT_ARC, ArcRecord(1, 0, 0, 1, -1, INFINITY, 1, -1), box}},
        {"arc whose ellipse lies beyond the float range by less than a float's rounding",
         {126, MAP_OBJECT_ARC, ArcRecord(1, 0, 0, 1, -1, (double)FLT_MAX * (1 + 1e-9), 1, -1), box},
         "the ellipse is outside the range of map coordinates"},
        {"pie whose ellipse is finite but vast", {127, MAP_OBJECT_PIE, ArcRecord(1, 0, 0, 1, -1, 1e300, 1, -1), box},
         "the ellipse is outside the range of map coordinates"},
        {"arc without geometry", {104, MAP_OBJECT_ARC, {}, box, true}},
        {"line of 12 bytes", {105, MAP_OBJECT_LINE, Records({{1, 2}}), box}},
        {"line with an infinite end", {106, MAP_OBJECT_LINE, Records({{1, 2}, {kInf, 3}}), box}},
        {"polygon with a NaN vertex", {107, MAP_OBJECT_POLYGON, Records({{1, 2}, {kNaN, 3}, {4, 5}}), box}},
        {"polyline with an infinite vertex", {108, MAP_OBJECT_POLYLINE, Records({{1, 2}, {3, -kInf}}), box}},
        {"spline of one control point", {109, MAP_OBJECT_SPLINE, Records({{1, 2}}), box}},
        {"spline with a NaN control point", {110, MAP_OBJECT_SPLINE, Records({{1, 2}, {kNaN, 3}}), box}},
        {"spline of too many control points",
         {111, MAP_OBJECT_SPLINE, Copies((1 << 20) + 1, 1, 1), box}},
        {"polypolygon opening with a separator", {112, MAP_OBJECT_POLYPOLYGON, Records({kPart, {1, 2}, {3, 4}}), box}},
        {"polypolygon closing with a separator", {113, MAP_OBJECT_POLYPOLYGON, Records({{1, 2}, {3, 4}, kHole}), box}},
        {"polypolygon with an empty part", {114, MAP_OBJECT_POLYPOLYGON, Records({{1, 2}, kPart, kHole, {3, 4}}), box}},
        {"polypolygon without vertices", {115, MAP_OBJECT_POLYPOLYGON, {}, box}},
        {"polypolyline with a hole separator", {116, MAP_OBJECT_POLYPOLYLINE, Records({{1, 2}, kHole, {3, 4}}), box}},
        {"polygon with holes and a part separator", {117, MAP_OBJECT_ADVPOLYGON, Records({{1, 2}, kPart, {3, 4}}), box}},
        {"polygon with holes ending in a hole separator", {118, MAP_OBJECT_ADVPOLYGON, Records({{1, 2}, kHole}), box}},
        {"polygon with holes of 4 bytes", {119, MAP_OBJECT_ADVPOLYGON, Blob(4, 1), box}},
        {"multi-part polygon with holes, a hole without a part",
         {120, MAP_OBJECT_POLYADVPOLYGON, Records({{1, 2}, kPart, kHole, {3, 4}}), box}},
        {"multi-part polygon with holes with a NaN vertex",
         {121, MAP_OBJECT_POLYADVPOLYGON, Records({{1, 2}, kPart, {kNaN, 4}}), box}},
        {"polygon without a boundary", {122, MAP_OBJECT_POLYGON, square, {}, false, true}},
        {"polygon with a NaN boundary", {123, MAP_OBJECT_POLYGON, square, Bounds(std::nan(""), 20, 20, 10)}},
        {"polygon whose boundary is beyond the float range", {124, MAP_OBJECT_POLYGON, square, Bounds(1e300, 20, 20, 10)}},
        {"polygon with a short boundary", {125, MAP_OBJECT_POLYGON, square, Blob(39, 0)}},
        // Runs of vertices that are no whole number of records: cut by a
        // byte, or one byte long.
        {"polygon cut by a byte", {128, MAP_OBJECT_POLYGON, Cut(square), box}, "no whole number of 8-byte positions"},
        {"polyline of one byte", {129, MAP_OBJECT_POLYLINE, Blob(1, 0), box}, "no whole number of 8-byte positions"},
        {"spline with a byte over", {130, MAP_OBJECT_SPLINE, [] {
             Blob b = Records({{1, 2}, {3, 4}, {5, 6}});
             b.push_back(0);
             return b;
         }(), box}, "no whole number"},
        {"polypolygon cut by a byte", {131, MAP_OBJECT_POLYPOLYGON, Cut(Records({{1, 2}, {3, 4}, kPart, {5, 6}})), box},
         "no whole number"},
        {"polygon with holes of one byte", {132, MAP_OBJECT_ADVPOLYGON, Blob(1, 7), box}, "no whole number"},
    };
}
}

TEST_F(HostileRows, EachDamagedRowIsRefusedByIdWhileTheRestOfTheLayerLoads)
{
    for (const Damage& damage : DamagedRows()) {
        SCOPED_TRACE(damage.what);
        std::vector<Row> rows = SoundRows();
        rows.push_back(damage.row);
        MakeFile(rows);
        ModalRecorder boxes;
        Open();
        ASSERT_TRUE(layer);
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        const std::string text = boxes.Boxes()[0].text.GetString();
        EXPECT_NE(text.find("Test"), std::string::npos) << text;
        EXPECT_NE(text.find("id " + std::to_string(damage.row.id)), std::string::npos) << text;
        if (damage.says) {
            EXPECT_NE(text.find(damage.says), std::string::npos) << text;
        }
        EXPECT_EQ(layer->GetObjectCount(), 11);
        UseSoundRows();
        // The refused row is handed out by no reading, so nothing can clone it.
        EXPECT_EQ(std::unique_ptr<CMapObject>(layer->LoadObject(damage.row.id, TRUE)), nullptr);
        EXPECT_EQ(std::unique_ptr<CMapObject>(layer->ReadObject(damage.row.id, FALSE, FALSE)), nullptr);
        model.reset();
        // Nothing the user stored is deleted: the refused row is still there,
        // refused again, and the clones came back with the sound rows.
        EXPECT_EQ(RawCount(), 12 + 11);
        boxes.Clear();
        Open();
        EXPECT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(layer->GetObjectCount(), 22);
        model.reset();
    }
}

// A multi-part object whose row is damaged after it was read: one clicked
// (its vertices in memory) is cloned from memory, one selected by area (its
// vertices not read yet) is refused with the message of a damaged row; either
// way the file gets no second damaged row.
TEST_F(HostileRows, AMultiPartObjectWhoseRowWasDamagedSinceItWasReadIsClonedFromMemoryOrRefused)
{
    // Where each multi-part sound row is hit.
    const std::map<int, std::pair<int, int>> spots = {{5, {25, 55}}, {6, {45, 45}}, {7, {75, 55}}, {8, {19, 71}}};
    for (const Damage& damage : DamagedRows()) {
        const int kind = damage.row.type;
        if (kind < MAP_OBJECT_POLYPOLYGON || kind > MAP_OBJECT_POLYADVPOLYGON || damage.row.nullGeometry
            || damage.row.nullBoundary)
            continue;
        SCOPED_TRACE(damage.what);
        const int id = kind - MAP_OBJECT_POLYPOLYGON + 5;
        MakeFile(SoundRows());
        Open();
        double ox = 0, oy = 0, zoom = 1;
        const auto [x, y] = spots.at(id);
        std::unique_ptr<CMapObject> clicked(layer->HitTest(x, 100 - y, &ox, &oy, &zoom, TRUE));
        ASSERT_TRUE(clicked);
        ASSERT_EQ(clicked->GetMapeID(), id);
        CArray<int, int> ids;
        ids.Add(id);
        layer->SelectIDs(ids);
        ASSERT_EQ(model->GetSelectedObjects().GetCount(), 1);
        std::unique_ptr<CMapObject> selected(model->GetSelectedObjects().RemoveHead());
        {
            CSQLiteStatement stmt;
            layer->GetDatabase()->Prepare("update _MapGeoData set mapeGeoData=? where mapeID=?;", stmt);
            // The file was upgraded at its opening: the damage in its layout.
            const std::vector<BYTE> wide =
                WidenStoredGeometry(kind, damage.row.geometry.data(), (int)damage.row.geometry.size())
                    .value_or(damage.row.geometry);
            stmt.BindBlob(0, wide.data(), (int)wide.size(), SQLITE_TRANSIENT);
            stmt.BindInt64(1, id);
            ASSERT_EQ(stmt.Execute(), SQLITE_DONE);
        }
        // As the Clone command does.
        clicked->LoadGeometry();
        std::unique_ptr<CMapObject> fromMemory(clicked->Clone(layer));
        EXPECT_EQ(fromMemory->GetPointCount(), clicked->GetPointCount());
        EXPECT_GT(fromMemory->GetPointCount(), 0);
        try {
            selected->LoadGeometry();
            std::unique_ptr<CMapObject> clone(selected->Clone(layer));
            ADD_FAILURE() << "cloned as id " << clone->GetMapeID();
        } catch (const CSQLiteException& e) {
            const std::string text = e.GetMessage().GetString();
            EXPECT_NE(text.find("Test"), std::string::npos) << text;
            EXPECT_NE(text.find("id " + std::to_string(id)), std::string::npos) << text;
        }
        fromMemory.reset();
        clicked.reset();
        selected.reset();
        layer->SaveProperties();
        model.reset();
        EXPECT_EQ(RawCount(), 12);
        // The damaged row is refused again, and it is the only one.
        ModalRecorder boxes;
        Open();
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_NE(std::string(boxes.Boxes()[0].text.GetString()).find("1 damaged object"), std::string::npos);
        EXPECT_EQ(layer->GetObjectCount(), 11);
        model.reset();
    }
}

// A polygon with holes whose rings were made from its row before the row
// changed to other sound rings: its save leaves the new row as it is and its
// clone is refused with the message of a row that no longer matches, so that
// no row with empty or merged holes is ever written.
TEST_F(HostileRows, APolygonWithHolesWhoseRowChangedSinceItWasReadIsNeitherSavedNorClonedStale)
{
    const struct {
        const char* what;
        Blob geometry;
    } changes[] = {
        {"no hole", Records({{60, 40}, {80, 40}, {80, 60}, {60, 60}})},
        {"two holes",
         Records({{60, 40}, {80, 40}, {80, 60}, {60, 60}, kHole, {65, 45}, {70, 45}, {70, 50}, kHole, {72, 52},
                  {75, 52}, {75, 55}})},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.what);
        MakeFile(SoundRows());
        Open();
        CArray<int, int> ids;
        ids.Add(7);
        layer->SelectIDs(ids);
        ASSERT_EQ(model->GetSelectedObjects().GetCount(), 1);
        std::unique_ptr<CMapObject> selected(model->GetSelectedObjects().RemoveHead());
        const std::vector<BYTE> wide =
            WidenStoredGeometry(MAP_OBJECT_ADVPOLYGON, change.geometry.data(), (int)change.geometry.size()).value();
        {
            CSQLiteStatement stmt;
            layer->GetDatabase()->Prepare("update _MapGeoData set mapeGeoData=? where mapeID=7;", stmt);
            stmt.BindBlob(0, wide.data(), (int)wide.size(), SQLITE_TRANSIENT);
            ASSERT_EQ(stmt.Execute(), SQLITE_DONE);
        }
        selected->LoadGeometry();
        selected->SaveChanges();
        try {
            std::unique_ptr<CMapObject> clone(selected->Clone(layer));
            ADD_FAILURE() << "cloned as id " << clone->GetMapeID();
        } catch (const CSQLiteException& e) {
            const std::string text = e.GetMessage().GetString();
            EXPECT_NE(text.find("id 7: its geometry no longer matches"), std::string::npos) << text;
        }
        selected.reset();
        layer->SaveProperties();
        model.reset();
        EXPECT_EQ(RawCount(), 11);
        const RawFile raw(path);
        EXPECT_EQ(raw.Text("select mapeGeoData from _MapGeoData where mapeID=7;"), std::string(wide.begin(), wide.end()));
        ModalRecorder boxes;
        Open();
        EXPECT_TRUE(boxes.Boxes().empty());
        EXPECT_EQ(layer->GetObjectCount(), 11);
        model.reset();
    }
}

TEST_F(HostileRows, ASavedIndexEntryWithoutARowIsNotCounted)
{
    MakeFile(SoundRows());
    Open();
    layer->SaveProperties();   // the index of the 11 rows goes into the file
    model.reset();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path, &db), SQLITE_OK);
    sqlite3_exec(db, "delete from _MapGeoData where mapeID=3; delete from _MapMetaData where mapeID=3;", nullptr,
                 nullptr, nullptr);
    sqlite3_close(db);

    ModalRecorder boxes;
    Open();
    EXPECT_EQ(layer->GetObjectCount(), 10);
    double ox = 0, oy = 0, zoom = 1;
    std::unique_ptr<CMapObject> hit(layer->HitTest(15, 85, &ox, &oy, &zoom, TRUE));
    EXPECT_FALSE(hit);
    // The next save writes the index without the entry.
    layer->SaveProperties();
    Open();
    EXPECT_EQ(layer->GetObjectCount(), 10);
}

// The saved index of a file another program changed: every sound row is
// indexed once, whatever the saved entries say, and the next save says so too.
TEST_F(HostileRows, AnIndexThatMissesOrRepeatsARowIsRebuiltFromTheRows)
{
    const struct {
        const char* what;
        int id;        // of the entry dropped or repeated
        bool repeat;
    } cases[] = {{"a row without an entry", 3, false}, {"an entry twice", 5, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MakeFile(SoundRows());
        Open();
        layer->SaveProperties();   // the index of the 11 rows goes into the file
        model.reset();
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path, &db), SQLITE_OK);
        const auto entries = [&db]() {
            sqlite3_stmt* stmt = nullptr;
            sqlite3_prepare_v2(db, "select SelProperty from _MapProperty where ROWID=2;", -1, &stmt, nullptr);
            Blob blob;
            if (sqlite3_step(stmt) == SQLITE_ROW) {
                const auto* p = static_cast<const BYTE*>(sqlite3_column_blob(stmt, 0));
                blob.assign(p, p + sqlite3_column_bytes(stmt, 0));
            }
            sqlite3_finalize(stmt);
            return blob;
        };
        const Blob saved = entries();
        ASSERT_EQ(saved.size(), 11u * LayerIndexEntry::kRecordSize);
        Blob changed;
        for (size_t at = 0; at < saved.size(); at += LayerIndexEntry::kRecordSize) {
            LayerIndexEntry entry;
            ASSERT_TRUE(entry.ReadRecord(saved.data() + at, LayerIndexEntry::kRecordSize));
            const int times = entry.id != c.id ? 1 : c.repeat ? 2 : 0;
            for (int i = 0; i < times; ++i)
                changed.insert(changed.end(), saved.begin() + (long)at,
                               saved.begin() + (long)at + LayerIndexEntry::kRecordSize);
        }
        sqlite3_stmt* update = nullptr;
        sqlite3_prepare_v2(db, "update _MapProperty set SelProperty=? where ROWID=2;", -1, &update, nullptr);
        sqlite3_bind_blob(update, 1, changed.data(), (int)changed.size(), SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(update), SQLITE_DONE);
        sqlite3_finalize(update);

        Open();
        EXPECT_EQ(layer->GetObjectCount(), 11);
        UseSoundRows();   // every row drawn, hit and measured; the save writes the index
        model.reset();
        EXPECT_EQ(entries().size(), 22u * LayerIndexEntry::kRecordSize) << "the rows and their clones, once each";
        sqlite3_close(db);
    }
}

// A saved index longer than one run of its reading, or a value in its place
// that holds no records: every row is indexed once either way.
TEST_F(HostileRows, ALongSavedIndexOrOneOfNoRecordsIndexesEveryRowOnce)
{
    constexpr int kRows = 2600;
    std::vector<Row> rows;
    for (int id = 1; id <= kRows; ++id) {
        const float x = (float)(id % 50) * 2, y = (float)(id / 50) * 2;
        rows.push_back({id, MAP_OBJECT_POLYGON, Records({{x, y}, {x + 1, y}, {x + 1, y + 1}}),
                        Bounds(x, y + 1, x + 1, y)});
    }
    for (const char* value : {"SelProperty", "NULL", "7", "'no records'"}) {
        SCOPED_TRACE(value);
        MakeFile(rows);
        Open();
        layer->SaveProperties();
        model.reset();
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path, &db), SQLITE_OK);
        const std::string sql = std::string("update _MapProperty set SelProperty=") + value + " where ROWID=2;";
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);

        Open();
        EXPECT_EQ(layer->GetObjectCount(), kRows);
        std::vector<int> ids;
        layer->GetIndex().Search(CRTree::Rect{-1, -1, 200, 200},
                                 [](int id, void* out) {
                                     static_cast<std::vector<int>*>(out)->push_back(id);
                                     return true;
                                 },
                                 &ids);
        std::sort(ids.begin(), ids.end());
        ASSERT_EQ(ids.size(), (size_t)kRows);
        for (int i = 0; i < kRows; ++i)
            ASSERT_EQ(ids[(size_t)i], i + 1);
        // A probe of one square finds it alone among its neighbours' corners.
        std::vector<int> found;
        layer->GetIndex().Search(CRTree::Rect{20.25f, 40.25f, 20.75f, 40.75f},
                                 [](int id, void* out) {
                                     static_cast<std::vector<int>*>(out)->push_back(id);
                                     return true;
                                 },
                                 &found);
        EXPECT_EQ(found, std::vector<int>{20 * 50 + 10});
    }
}

// The index an opening rebuilds (here of more entries than one run of its
// writing, on many pages) reaches the file byte for byte as the two writes
// of a plain program would put it there: the layer's bounds into row 1, then
// the records whole, in id order, as row 2.
TEST_F(HostileRows, ARebuiltIndexIsWrittenAsAnInsertOfItsRecordsWhole)
{
    constexpr int kRows = 2600;
    std::vector<Row> rows;
    Blob records;
    for (int id = 1; id <= kRows; ++id) {
        const double x = (id % 50) * 2.1, y = (id / 50) * 2.3;
        Blob geometry;
        for (const double v : {x, y, x + 1.7, y, x + 1.7, y + 1.3})
            PutDouble(geometry, v);
        rows.push_back({id, MAP_OBJECT_POLYGON, geometry, Bounds(x, y + 1.3, x + 1.7, y)});
        for (int i = 0; i < 4; ++i)
            records.push_back((BYTE)(id >> (8 * i)));
        records.insert(records.end(), 4, 0);
        records.insert(records.end(), rows.back().boundary.begin(), rows.back().boundary.end());
    }
    MakeFile(rows, CMapLayer::kVersionCurrent);
    const CString expected = m_folder.File("Expected.klz");
    std::filesystem::copy_file(path.GetString(), expected.GetString());
    Open();
    ASSERT_EQ(layer->GetIndex().Count(), kRows);
    model.reset();

    EXPECT_EQ(RawFile(path).Int("select length(SelProperty) from _MapProperty where ROWID=2;"),
              (long long)records.size());
    const std::string stored = RawFile(path).Text("select Boundary from _MapProperty where ROWID=1;");
    const Blob bounds(stored.begin(), stored.end());
    ASSERT_EQ(bounds.size(), (size_t)CDoubleRect::kRecordSize);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(expected, &db), SQLITE_OK);
    const std::pair<const char*, const Blob*> writes[] = {
        {"update _MapProperty set Boundary=? where ROWID=1;", &bounds},
        {"insert into _MapProperty values(0, 0, 0, 0, ?, NULL, NULL, 0);", &records}};
    for (const auto& [sql, value] : writes) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
        sqlite3_bind_blob(stmt, 1, value->data(), (int)value->size(), SQLITE_STATIC);
        ASSERT_EQ(sqlite3_step(stmt), SQLITE_DONE);
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    const auto bytes = [](const CString& file) {
        std::ifstream in(file.GetString(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_TRUE(bytes(path) == bytes(expected));
}

// Nodes are checked as the other kinds are: a position record of another
// size, or a position that is not a finite number or lies beyond the range
// of map coordinates, is refused with a message that names it, in either
// layout; the node never makes the layer's bounds or the map's extent endless,
// and its row stays in the file.
TEST_F(HostileRows, NodePositionsAreCheckedAsTheOtherKinds)
{
    const auto doubles = [](double x, double y) {
        Blob b;
        PutDouble(b, x);
        PutDouble(b, y);
        return b;
    };
    const auto floats = [](float x, float y) { return Records({{x, y}}); };
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        int version;
        Blob position;
        const char* fault;
    };
    const Case cases[] = {
        {"NaN x in floats", 211, floats(kNaN, 5), "the position is not a finite number"},
        {"infinite y in floats", 211, floats(5, -kInf), "the position is not a finite number"},
        {"12 bytes in floats", 211, Blob(12, 0), "the node record is not 8 bytes long"},
        {"NaN y", 212, doubles(5, std::nan("")), "the position is not a finite number"},
        {"infinite x", 212, doubles(inf, 5), "the position is not a finite number"},
        {"1e308", 212, doubles(1e308, 5), "the position is outside the range of map coordinates"},
        {"just beyond the float range", 212, doubles(-(double)FLT_MAX * (1 + 1e-9), 5),
         "the position is outside the range of map coordinates"},
        {"no position", 212, Blob(), "the node record is not 16 bytes long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Blob sound = c.version == 211 ? floats(10, 20) : doubles(10, 20);
        MakeFile({{1, MAP_OBJECT_NODE, sound, Bounds(10, 20, 10, 20)},
                  {2, MAP_OBJECT_NODE, c.position, Bounds(-inf, inf, inf, -inf), c.position.empty()}},
                 c.version);
        ModalRecorder boxes;
        Open();
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        const std::string text = boxes.Boxes()[0].text.GetString();
        EXPECT_NE(text.find("id 2: " + std::string(c.fault)), std::string::npos) << text;
        EXPECT_EQ(text.find("id 1"), std::string::npos) << text;
        EXPECT_EQ(layer->GetObjectCount(), 1);
        EXPECT_EQ(layer->GetPointObjects().GetCount(), 1);
        EXPECT_EQ(layer->GetBounds(), CDoubleRect(10, 20, 10, 20));
        const CDoubleRect extent = model->GetExtent();
        for (double edge : {extent.left, extent.top, extent.right, extent.bottom})
            EXPECT_TRUE(std::isfinite(edge)) << edge;
        EXPECT_EQ(std::unique_ptr<CMapObject>(layer->ReadObject(2, FALSE, FALSE)), nullptr);
        layer->SaveProperties();
        model.reset();
        EXPECT_EQ(RawCount(), 2);
    }
}

// Nodes are checked in the pass that loads them, beside the indexed kinds:
// the damaged rows of both are named in one message, in id order, and the
// sound nodes load in id order among the rest.
TEST_F(HostileRows, DamagedNodesAndOtherRowsAreNamedInOneMessageInIdOrder)
{
    std::vector<Row> rows = SoundRows();
    rows.push_back({12, MAP_OBJECT_NODE, Records({{10, 20}}), Bounds(10, 20, 10, 20)});
    rows.push_back({13, MAP_OBJECT_NODE, Records({{kNaN, 5}}), Bounds(10, 20, 10, 20)});
    rows.push_back({14, MAP_OBJECT_POLYGON, Records({{1, 2}, {kNaN, 3}, {4, 5}}), Bounds(0, 100, 100, 0)});
    rows.push_back({15, MAP_OBJECT_NODE, Records({{30, 40}}), Bounds(30, 40, 30, 40)});
    MakeFile(rows);
    ModalRecorder boxes;
    Open();
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    const std::string text = boxes.Boxes()[0].text.GetString();
    EXPECT_NE(text.find("2 damaged objects"), std::string::npos) << text;
    const size_t node = text.find("id 13: "), polygon = text.find("id 14: ");
    ASSERT_NE(node, std::string::npos) << text;
    ASSERT_NE(polygon, std::string::npos) << text;
    EXPECT_LT(node, polygon) << text;
    EXPECT_EQ(layer->GetObjectCount(), 13);
    std::vector<int> points;
    for (POSITION pos = layer->GetPointObjects().GetHeadPosition(); pos;)
        points.push_back(layer->GetPointObjects().GetNext(pos)->GetMapeID());
    EXPECT_EQ(points, (std::vector<int>{12, 15}));
}

TEST_F(HostileRows, VastFiniteCoordinatesAreSoundAndMeasureFinite)
{
    const float big = FLT_MAX / 2;
    const Blob box = Bounds(-big, big, big, -big);
    MakeFile({
        {1, MAP_OBJECT_POLYLINE, Records({{-big, -big}, {big, big}, {-big, big}}), box},
        {2, MAP_OBJECT_POLYGON, Records({{-big, -big}, {big, -big}, {big, big}, {-big, big}}), box},
        {3, MAP_OBJECT_POLYPOLYGON, Records({{-big, -big}, {big, -big}, {big, big}, kPart, {0, 0}, {1, 0}, {1, 1}}),
         box},
        {4, MAP_OBJECT_ADVPOLYGON, Records({{-big, -big}, {big, -big}, {big, big}, {-big, big}, kHole, {0, 0}, {1, 0}, {1, 1}}),
         box},
        {5, MAP_OBJECT_LINE, Records({{-big, -big}, {big, big}}), box},
        {6, MAP_OBJECT_ARC, ArcRecord(big, 0, 0, big, -big, big, big, -big), box},
        {7, MAP_OBJECT_PIE, ArcRecord(big, 0, 0, big, -big, big, big, -big), box},
        {8, MAP_OBJECT_SPLINE, Records({{-big, -big}, {big, big}, {-big, big}}), box},
        {9, MAP_OBJECT_POLYPOLYLINE, Records({{-big, -big}, {big, big}, kPart, {0, 0}, {1, 1}}), box},
    });
    ModalRecorder boxes;
    Open();
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(layer->GetObjectCount(), 9);
    for (int id = 1; id <= 9; ++id) {
        SCOPED_TRACE(id);
        std::unique_ptr<CMapObject> object(layer->LoadObject(id, TRUE));
        ASSERT_TRUE(object);
        EXPECT_FALSE(std::isnan(object->GetLength(nullptr)));
        EXPECT_FALSE(std::isnan(object->GetArea(nullptr)));
        std::unique_ptr<CMapObject> clone(object->Clone(layer));
        EXPECT_GT(clone->GetMapeID(), 9);
    }
    Surface().Draw(layer);
    double ox = 0, oy = 0, zoom = 1;
    std::unique_ptr<CMapObject> hit(layer->HitTest(50, 50, &ox, &oy, &zoom, TRUE));
}

// A stored selection handle below 0 or beyond 32 bits (2^31 would read back
// as -2^31) is no handle, and the object loads, measures and draws its
// handles without the arithmetic that hands the handle to its rings or parts
// overflowing.
TEST_F(HostileRows, AStoredHandleOutsideTheRangeOfHandlesIsNone)
{
    const struct {
        long long stored;
        int handle;
    } cases[] = {{2147483648LL, -1}, {-2147483648LL, -1}, {1LL << 40, -1}, {-(1LL << 40), -1}, {-5, -1}};
    // A polygon with holes, a polypolygon and a multi-part polygon with holes:
    // each hands the handle on to its rings or parts.
    for (const int id : {7, 5, 8}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(id) + ": " + std::to_string(c.stored));
            std::vector<Row> rows = SoundRows();
            rows[(size_t)id - 1].selHandle = c.stored;
            MakeFile(rows);
            Open();
            std::unique_ptr<CMapObject> object(layer->LoadObject(id, TRUE));
            ASSERT_NE(object, nullptr);
            EXPECT_EQ(object->GetActiveHandle(), c.handle);
            EXPECT_TRUE(std::isfinite(object->GetArea(nullptr)));
            Surface surface;
            double ox = 0, oy = 0, zoom = 1;
            object->DrawHandles(&surface.dc, &surface.client, &ox, &oy, &zoom);
            model.reset();
        }
    }
}

TEST_F(HostileRows, AnObjectBeyondTheIndexRangeIsRefusedBeforeItIsWritten)
{
    MakeFile(SoundRows());
    Open();
    for (const double far : {1.0e39, (double)std::nanf("")}) {
        SCOPED_TRACE(far);
        std::unique_ptr<CMapObject> object(layer->CreateMapObject(MAP_OBJECT_POLYGON));
        object->SetBoundary(CDoubleRect(0.0, far, 10.0, 0.0));
        EXPECT_THROW(layer->AddObject(object.get(), TRUE), CSQLiteException);
        EXPECT_EQ(object->GetMapeID(), -1);
        EXPECT_EQ(layer->GetObjectCount(), 11);
        EXPECT_EQ(layer->GetDatabase()->QueryInt("select count(*) from _MapGeoData;"), 11);
    }
}

// An edit that leaves an object beyond the range a layer holds is refused as
// adding such an object is, before anything of its row is written.
TEST_F(HostileRows, AnEditBeyondTheIndexRangeIsRefusedAndTheRowStaysAsItWas)
{
    MakeFile(SoundRows());
    Open();
    const auto row = [this](int id) {
        CSQLiteStatement stmt;
        layer->GetDatabase()->Prepare("select hex(mapeBoundary) || '/' || hex(mapeGeoData) || '/' || "
                                      "ifnull(hex(mapeProperty), '') from _MapGeoData where mapeID=?;",
                                      stmt);
        stmt.BindInt64(0, id);
        return stmt.Step() == SQLITE_ROW ? std::string(stmt.ColumnText(0).GetString()) : std::string();
    };
    for (const int id : {1, 3, 5, 8}) {
        for (const double far : {(double)INFINITY, 1.0e39, (double)std::nanf("")}) {
            SCOPED_TRACE(std::to_string(id) + " " + std::to_string(far));
            const std::string before = row(id);
            std::unique_ptr<CMapObject> object(layer->LoadObject(id, TRUE));
            ASSERT_NE(object, nullptr);
            object->GetOwnStyle()->SetBrushColor(RGB(1, 2, 3));
            object->GetOwnStyle()->SetModified(true);
            object->SetBoundary(CDoubleRect(0.0, far, 10.0, 0.0));
            object->SetBoundaryModified(TRUE);
            object->SetGeometryModified(TRUE);
            try {
                object->SaveChanges();
                ADD_FAILURE() << "saved";
            } catch (const CSQLiteException& e) {
                EXPECT_NE(std::string(e.GetMessage().GetString()).find("beyond the range a layer holds"),
                          std::string::npos);
            }
            EXPECT_EQ(row(id), before);
        }
    }
}
