// The vote of a layer file's rows on the layout its positions are in: a file
// is read in the layout other than the one its version states only when a
// clear majority of the rows that can tell the layouts apart (three at the
// least) say so. Rows of a size that fits neither layout count for the
// version, rows of runs of vertices without a label cannot vote, and where
// the evidence is thin the file is read as its version states, with the rows
// that disagree named as damaged and left out. Either way a file whose rows
// disagree is opened read-only.
#include "tests/model/layers/RawRowsSupport.h"

#include "core/MapLabel.h"
#include "model/polygons/MapPolygon.h"
#include "platform/testing/ModalRecorder.h"

#include <algorithm>
#include <string>

namespace {

using namespace rawrows;

// Records of x, y pairs in `layout`.
Blob LaidOut(std::initializer_list<std::pair<float, float>> points, VertexLayout layout)
{
    Blob b;
    for (const auto& [x, y] : points) {
        if (layout == VertexLayout::Double)
            PutDouble(b, x), PutDouble(b, y);
        else
            PutFloat(b, x), PutFloat(b, y);
    }
    return b;
}

VertexLayout Other(VertexLayout layout)
{
    return layout == VertexLayout::Double ? VertexLayout::Float : VertexLayout::Double;
}

// Whether any message box of `boxes` says `text`.
bool Said(const ModalRecorder& boxes, const std::string& text)
{
    return std::any_of(boxes.Boxes().begin(), boxes.Boxes().end(), [&](const MessageBoxRequest& box) {
        return std::string(box.text.GetString()).find(text) != std::string::npos;
    });
}

class LayoutVote : public RawRowsTest {
protected:
    // Five triangles (ids 1 to 5), runs of vertices without labels, in `layout`.
    static std::vector<Row> Triangles(VertexLayout layout)
    {
        std::vector<Row> rows;
        for (int id = 1; id <= 5; ++id) {
            const float x = 10.0f * (float)id;
            rows.push_back({id, MAP_OBJECT_POLYGON, LaidOut({{x, 10}, {x + 5, 10}, {x, 15}}, layout),
                            Bounds(x, 15, x + 5, 10)});
        }
        return rows;
    }

    // The triangle `id` of Triangles reads as it was written.
    void ExpectTriangle(int id)
    {
        SCOPED_TRACE("triangle " + std::to_string(id));
        std::unique_ptr<CMapObject> object(layer->LoadObject(id, TRUE));
        ASSERT_NE(object, nullptr);
        object->LoadGeometry();
        auto* polygon = static_cast<CMapPolygon*>(object.get());
        ASSERT_EQ(polygon->GetPointCount(), 3);
        EXPECT_EQ(polygon->GetPoint(0), CFloatPoint(10.0f * (float)id, 10));
        EXPECT_EQ(polygon->GetPoint(2), CFloatPoint(10.0f * (float)id, 15));
    }

    bool Loads(int id) { return std::unique_ptr<CMapObject>(layer->LoadObject(id, TRUE)) != nullptr; }
};

TEST_F(LayoutVote, TheOtherLayoutTakesAClearMajorityOfEnoughRows)
{
    struct Case {
        int agreeing, disagreeing, neither;   // lines of the stated layout's size, the other's, neither
        bool other;                           // read in the other layout
    };
    const Case cases[] = {
        {0, 1, 0, false},   // one row against the version, among rows that cannot vote
        {0, 2, 0, false},   {0, 3, 0, true},  {1, 3, 0, true},
        {2, 3, 0, false},   // three of five is no clear majority
        {0, 3, 2, false},   // rows that fit neither layout count for the version
        {0, 5, 2, true},
    };
    for (const VertexLayout stated : {VertexLayout::Double, VertexLayout::Float}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(stated == VertexLayout::Double ? "212" : "211") + " stated, " +
                         std::to_string(c.agreeing) + " agreeing, " + std::to_string(c.disagreeing) +
                         " disagreeing, " + std::to_string(c.neither) + " neither");
            std::vector<Row> rows = Triangles(stated);
            std::vector<int> agreeing, disagreeing, neither;
            int id = 10;
            const auto addLines = [&](int count, const Blob& geometry, std::vector<int>& ids) {
                for (int i = 0; i < count; ++i, ++id) {
                    rows.push_back({id, MAP_OBJECT_LINE, geometry, Bounds(1, 2, 3, 1)});
                    ids.push_back(id);
                }
            };
            addLines(c.agreeing, LaidOut({{1, 1}, {3, 2}}, stated), agreeing);
            addLines(c.disagreeing, LaidOut({{1, 1}, {3, 2}}, Other(stated)), disagreeing);
            addLines(c.neither, Blob(20, 0), neither);
            MakeFile(rows, stated == VertexLayout::Double ? 212 : 211);
            ModalRecorder boxes;
            Open();
            EXPECT_TRUE(layer->IsReadOnly());
            EXPECT_EQ(layer->GetVertexLayout(), c.other ? Other(stated) : stated);
            EXPECT_TRUE(Said(boxes, c.other ? "not trusted" : "Too few of its rows disagree"));
            for (const int line : neither)
                EXPECT_FALSE(Loads(line)) << line;
            // The rows of the layout the file is not read in are damaged,
            // named, and left out; the others load.
            const std::vector<int>& kept = c.other ? disagreeing : agreeing;
            const std::vector<int>& left = c.other ? agreeing : disagreeing;
            for (const int line : kept)
                EXPECT_TRUE(Loads(line)) << line;
            for (const int line : left) {
                EXPECT_FALSE(Loads(line)) << line;
                EXPECT_TRUE(Said(boxes, "id " + std::to_string(line) + ":")) << line;
            }
            if (!c.other) {
                EXPECT_EQ(layer->GetObjectCount(), 5 + c.agreeing);
                for (int triangle = 1; triangle <= 5; ++triangle)
                    ExpectTriangle(triangle);
            }
            model.reset();
        }
    }
}

// A row may disagree by its label alone: a polygon whose label record has the
// other layout's size is named damaged and left out where too few rows
// disagree to overrule the version; the rest reads as the version states.
TEST_F(LayoutVote, ARowWhoseLabelDisagreesIsNamedDamaged)
{
    for (const VertexLayout stated : {VertexLayout::Double, VertexLayout::Float}) {
        SCOPED_TRACE(stated == VertexLayout::Double ? "212" : "211");
        std::vector<Row> rows = Triangles(stated);
        rows[2].label = Blob((size_t)CMapLabel::RecordSize(Other(stated)), 0);
        rows[3].label = Blob((size_t)CMapLabel::RecordSize(stated), 0);
        MakeFile(rows, stated == VertexLayout::Double ? 212 : 211);
        ModalRecorder boxes;
        Open();
        EXPECT_TRUE(layer->IsReadOnly());
        EXPECT_EQ(layer->GetVertexLayout(), stated);
        EXPECT_TRUE(Said(boxes, "id 3: its label record is"));
        EXPECT_EQ(layer->GetObjectCount(), 4);
        EXPECT_FALSE(Loads(3));
        for (const int triangle : {1, 2, 4, 5})
            ExpectTriangle(triangle);
        model.reset();
    }
}

} // namespace
