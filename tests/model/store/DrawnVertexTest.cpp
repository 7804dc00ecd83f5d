// New objects drawn by hand in another program's table whose geometry column
// keeps a height or a measure with every vertex: they take the values the
// user gave the layer, read back by psql to the digit; a height the receiver
// gave at a vertex's position wins; with none given the save is refused
// saying where to give one; a stored object's moved and added vertices keep
// the values worked out from its own vertices whatever was given.
#include "platform/tools/ThrowawayPgCluster.h"
#include "tests/model/polygons/PointListTestSupport.h"
#include "tests/model/store/PgSocketSettings.h"

#include "model/layers/MapLayer.h"
#include "model/layers/MapModel.h"
#include "model/objects/MapNode.h"
#include "model/polygons/MapPolygon.h"
#include "model/polygons/MapPolyline.h"
#include "model/store/DrawnVertexValues.h"
#include "model/store/PgConnection.h"
#include "model/store/RecordedHeights.h"
#include "platform/testing/ModalRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

class DrawnVertexTest : public ::testing::Test {
protected:
    void SetUp() override { CThrowawayPgCluster::ForTests(); }

    static std::string Psql(const std::string& sql) { return CThrowawayPgCluster::ForTests().Psql(sql); }

    static CMapLayer* Open(std::unique_ptr<CMapModel>& map, const CString& table)
    {
        map = std::make_unique<CMapModel>();
        CString error, told;
        CMapLayer* layer = map->OpenTableLayer(
            std::shared_ptr<CPgConnection>(CPgConnection::Connect(PgSocketSettings(), CString(), 10, nullptr)),
            "public", table, nullptr, error, told);
        EXPECT_NE(layer, nullptr) << error.GetString();
        if (layer) {
            EXPECT_FALSE(layer->IsReadOnly()) << layer->GetStore().GetReadOnlyReason().GetString();
        }
        return layer;
    }

    // Each vertex of the table's rows as "height/measure", "-" for none.
    static std::string Values(const std::string& table)
    {
        return Psql("SELECT string_agg(coalesce(ST_Z(d.geom)::text, '-') || '/' || coalesce(ST_M(d.geom)::text, '-'), "
                    "' ' ORDER BY t.id, d.path) FROM " +
                    table + " t, ST_DumpPoints(t.geom) d");
    }

    // The one message of a save of `map` that must fail.
    CString RefusedSave(CMapModel& map)
    {
        m_Boxes.Clear();
        EXPECT_FALSE(map.SaveTableLayers());
        EXPECT_EQ(m_Boxes.Boxes().size(), 1u);
        return m_Boxes.Boxes().size() == 1 ? m_Boxes.Boxes()[0].text : CString();
    }

    ModalRecorder m_Boxes;
};

// A node is the layer's once added; a line or polygon stays its maker's.
using Owned = std::vector<std::unique_ptr<CMapObject>>;

int AddNode(CMapLayer* layer, double x, double y, Owned&)
{
    auto* node = new CMapNode;
    node->SetPosition(x, y);
    layer->AddObject(node, TRUE);
    node->SaveChanges();
    return (int)node->GetMapeID();
}

template <class Kind> int AddPoints(CMapLayer* layer, std::initializer_list<XY> points, Owned& owned)
{
    auto object = std::make_unique<Kind>();
    FillPoints(*object, points);
    layer->AddObject(object.get(), TRUE);
    const int id = (int)object->GetMapeID();
    owned.push_back(std::move(object));
    return id;
}

TEST(GivenNumber, ReadsDecimalsAsTypedAndRefusesTheRest)
{
    const struct {
        const char* text;
        double value;   // NaN: refused
    } cases[] = {
        {"123.456", 123.456},
        {"-7.25", -7.25},
        {"+12", 12},
        {".5", 0.5},
        {"5.", 5},
        {"1e3", 1000},
        {"-2.5E-2", -0.025},
        {"0", 0},
        {"-0", -0.0},
        {"0.30000000000000004", 0.30000000000000004},
        {"1,5", NAN},
        {"", NAN},
        {" 1", NAN},
        {"1 ", NAN},
        {"nan", NAN},
        {"NaN", NAN},
        {"inf", NAN},
        {"-Infinity", NAN},
        {"0x10", NAN},
        {"1e", NAN},
        {"e3", NAN},
        {".", NAN},
        {"-", NAN},
        {"1.2.3", NAN},
        {"12m", NAN},
        {"1e400", NAN},
        {"-1e400", NAN},
        {"1e-400", NAN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CString why;
        const std::optional<double> read = ReadGivenNumber(c.text, why);
        if (std::isnan(c.value)) {
            EXPECT_FALSE(read);
            EXPECT_FALSE(why.IsEmpty());
            continue;
        }
        ASSERT_TRUE(read) << why.GetString();
        EXPECT_EQ(*read, c.value);
        EXPECT_EQ(std::signbit(*read), std::signbit(c.value));
    }
}

// Each kind of column takes the values given for the vertices drawn, to the
// digit typed, and a height recorded at a vertex's very position wins there.
TEST_F(DrawnVertexTest, NewObjectsTakeTheValuesTheLayerWasGiven)
{
    enum Drawn { kNode, kLine, kPolygon };
    struct Case {
        const char* column;
        DrawnVertexValues given;
        Drawn drawn;
        // A height the receiver gave at (1, 1), the first vertex.
        const char* recorded;
        const char* values;
    } const cases[] = {
        {"PointZ", {"123.456", ""}, kNode, nullptr, "123.456/-"},
        {"PointM", {"", "0.30000000000000004"}, kNode, nullptr, "-/0.30000000000000004"},
        {"LineStringZ", {"0.1", ""}, kLine, "412.3", "412.3/- 0.1/-"},
        {"LineStringZM", {"-1e-2", "+7"}, kLine, "412.3", "412.3/7 -0.01/7"},
        {"PolygonZM", {"-7.25", "1e3"}, kPolygon, nullptr, "-7.25/1000 -7.25/1000 -7.25/1000 -7.25/1000"},
        {"MultiPolygonZ", {"2", ""}, kPolygon, nullptr, "2/- 2/- 2/- 2/-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        Psql(std::string("DROP TABLE IF EXISTS drawn; CREATE TABLE drawn (id serial PRIMARY KEY, geom geometry(") +
             c.column + ", 0));");
        std::unique_ptr<CMapModel> map;
        CMapLayer* layer = Open(map, "drawn");
        ASSERT_NE(layer, nullptr);
        layer->GetStore().SetDrawnVertexValues(c.given);
        Owned owned;
        const int id = c.drawn == kNode   ? AddNode(layer, 1, 1, owned)
                       : c.drawn == kLine ? AddPoints<CMapPolyline>(layer, {{1, 1}, {2, 3}}, owned)
                                          : AddPoints<CMapPolygon>(layer, {{1, 1}, {5, 1}, {5, 5}}, owned);
        if (c.recorded)
            KeepRecordedHeights(*layer->GetDatabase(), id, {RecordedHeight{1, 1, c.recorded}});
        ASSERT_TRUE(map->SaveTableLayers());
        EXPECT_EQ(Values("drawn"), c.values);
    }
}

// With nothing given (or not all that the column keeps) the save is refused,
// naming the object, what it lacks and where to give it, nothing written; a
// value the workspace kept that is no number is never taken for none.
TEST_F(DrawnVertexTest, WithoutValuesGivenTheSaveIsRefusedSayingWhereToGiveThem)
{
    const struct {
        const char* column;
        DrawnVertexValues given;
        const char* said;
    } cases[] = {
        {"PointZ", {}, "or give the layer a height for drawn vertices in Layer Properties, then save again"},
        {"PointM", {"5", ""}, "or give the layer a measure for drawn vertices in Layer Properties"},
        {"PointZM", {"5", ""}, "keeps a measure with every vertex"},
        {"PointZM", {}, "give the layer a height and a measure for drawn vertices"},
        {"PointZ", {"1,5", ""}, "\"1,5\" is not a number"},
        {"PointZ", {"nan", ""}, "Correct it in Layer Properties"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + c.given.height.GetString());
        Psql(std::string("DROP TABLE IF EXISTS drawn; CREATE TABLE drawn (id serial PRIMARY KEY, geom geometry(") +
             c.column + ", 0));");
        std::unique_ptr<CMapModel> map;
        CMapLayer* layer = Open(map, "drawn");
        ASSERT_NE(layer, nullptr);
        layer->GetStore().SetDrawnVertexValues(c.given);
        Owned owned;
        const int id = AddNode(layer, 1, 1, owned);
        const CString refused = RefusedSave(*map);
        EXPECT_NE(refused.Find(c.said), -1) << refused.GetString();
        if (c.given.Empty() || c.given.height == "5") {
            EXPECT_NE(refused.Find(("object " + std::to_string(id) + " is new").c_str()), -1) << refused.GetString();
        }
        EXPECT_EQ(Psql("SELECT count(*) FROM drawn"), "0");
    }
}

// A stored object's vertex added takes its height between its neighbours,
// the value given notwithstanding; a line redrawn whole, none of whose
// vertices is one stored, has nothing of its own to take: refused while
// nothing is given, then given the layer's height.
TEST_F(DrawnVertexTest, AStoredObjectTakesGivenValuesOnlyForAPartWithNoneOfItsOwn)
{
    Psql("DROP TABLE IF EXISTS team; CREATE TABLE team (id serial PRIMARY KEY, geom geometry(LineStringZ, 0));"
         "INSERT INTO team (geom) VALUES ('LINESTRING Z (0 0 10, 10 0 20)'), ('LINESTRING Z (0 10 5, 10 10 6)');");
    std::unique_ptr<CMapModel> map;
    CMapLayer* layer = Open(map, "team");
    ASSERT_NE(layer, nullptr);
    const auto edit = [&](int id, const std::function<void(CMapPointList&)>& change) {
        std::unique_ptr<CMapObject> object(layer->LoadObject(id, TRUE));
        auto* points = dynamic_cast<CMapPointList*>(object.get());
        ASSERT_NE(points, nullptr) << id;
        change(*points);
        object->SaveChanges();
    };
    const double added[2] = {5, 0};
    edit(1, [&](CMapPointList& line) { line.InsertPointAt(1, added); });
    edit(2, [&](CMapPointList& line) {
        line.RemoveAllPoints();
        FillPoints(line, {{50, 50}, {60, 60}, {70, 70}});
    });
    const CString refused = RefusedSave(*map);
    EXPECT_NE(refused.Find("The object 2 has a part none of whose vertices has a height"), -1) << refused.GetString();
    EXPECT_NE(refused.Find("or give the layer a height for drawn vertices in Layer Properties"), -1)
        << refused.GetString();
    EXPECT_EQ(Values("team"), "10/- 20/- 5/- 6/-");

    layer->GetStore().SetDrawnVertexValues({"999.5", ""});
    ASSERT_TRUE(map->SaveTableLayers());
    EXPECT_EQ(Values("team"), "10/- 15/- 20/- 999.5/- 999.5/- 999.5/-");
}

} // namespace
