// Multi-part rows read without part objects (their runs held flat) against
// the same rows once their part objects are made: the same pixels, the same
// hits, the same stored bytes, and the same results of the operations that
// go through the flat runs (conversions, clones, saving).
#include "tests/model/layers/RawRowsSupport.h"

#include "model/polygons/MapPolyAdvPolygon.h"
#include "model/polygons/MapPolyPolygon.h"
#include "model/polygons/MapPolyPolyline.h"

#include <ogr_spatialref.h>

#include <functional>
#include <string>

namespace {

using namespace rawrows;

// Each kind with parts and holes where it has them, within (0, 0)-(100, 100).
const struct {
    const char* name;
    int type;
    std::initializer_list<std::pair<float, float>> records;
    int parts;
} kRows[] = {
    {"polypolygon",
     MAP_OBJECT_POLYPOLYGON,
     {{10, 10}, {45, 10}, {45, 45}, {10, 45}, kHole, {20, 20}, {30, 20}, {30, 30}, {20, 30}, kPart, {55, 55},
      {90, 55}, {90, 90}, {55, 90}},
     3},
    {"polypolyline",
     MAP_OBJECT_POLYPOLYLINE,
     {{10, 10}, {50, 40}, {90, 90}, kPart, {10, 90}, {50, 60}, {90, 90}, kPart, {70, 20}},
     3},
    {"multi-part polygon with holes",
     MAP_OBJECT_POLYADVPOLYGON,
     {{10, 10}, {45, 10}, {45, 45}, {10, 45}, kHole, {20, 20}, {30, 20}, {30, 30}, {20, 30}, kPart, {55, 55},
      {90, 55}, {90, 90}, {55, 90}, kHole, {65, 65}, {75, 65}, {75, 75}, {65, 75}, kHole, {80, 80}, {85, 80},
      {85, 85}},
     2},
};

std::string Hex(const std::vector<BYTE>& bytes)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (const BYTE b : bytes)
        hex += {kDigits[b >> 4], kDigits[b & 15]};
    return hex;
}

// The records in the layout of a file of version 212 on: doubles.
Blob DoubleRecords(std::initializer_list<std::pair<float, float>> points)
{
    Blob b;
    for (const auto& [x, y] : points)
        PutDouble(b, x), PutDouble(b, y);
    return b;
}

class FlatParts : public RawRowsTest {
protected:
    void MakeRow(int type, std::initializer_list<std::pair<float, float>> records)
    {
        MakeFile({{1, type, DoubleRecords(records), Bounds(10, 90, 90, 10)}}, 212);
    }
    // Row 1 read whole, its runs flat, or with its part objects made.
    std::unique_ptr<CMapPartList> Read(bool withParts, int id = 1)
    {
        std::unique_ptr<CMapPartList> object(dynamic_cast<CMapPartList*>(layer->LoadObject(id, TRUE)));
        if (object && withParts)
            object->GetFirstPart();
        return object;
    }
    // The stored bytes of a row as the layer reads them back.
    std::string RowHex(int id = 1)
    {
        const std::unique_ptr<CMapPartList> object = Read(false, id);
        if (!object)
            return "<no object>";
        object->LoadGeometry();
        return Hex(object->GetGeometryBlob());
    }
    std::string StoredHex() const
    {
        return RawFile(path).Text("select hex(mapeGeoData) from _MapGeoData where mapeID = 1;");
    }
};

// The pixels of a 100 x 100 surface after `draw`.
template <class Draw>
std::vector<COLORREF> Pixels(const Draw& draw)
{
    Surface surface;
    draw(surface);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            pixels.push_back(surface.dc.GetPixel(x, y));
    return pixels;
}

TEST_F(FlatParts, AFlatRowDrawsAndHitsAsItsPartObjectsDo)
{
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.name);
        MakeRow(row.type, row.records);
        Open();
        const std::unique_ptr<CMapPartList> flat = Read(false), parts = Read(true);
        ASSERT_TRUE(flat && parts);
        EXPECT_EQ(flat->GetPartCount(), row.parts);
        EXPECT_EQ(parts->GetPartCount(), row.parts);
        // Parts made before any vertex was read leave the row's boundary.
        EXPECT_EQ(parts->GetBoundary(), flat->GetBoundary());
        double ox = 0, oy = 0, zoom = 1;
        // Drawn, selected in an editable layer and in one that is not, and
        // with handles (the second vertex's active).
        for (const int way : {0, 1, 2, 3}) {
            layer->SetEditable(way == 2 ? 0 : 1);
            const auto drawn = [&](CMapPartList* object) {
                return Pixels([&](Surface& s) {
                    if (way == 0)
                        object->Draw(&s.dc, &s.client, &ox, &oy, &zoom);
                    else if (way < 3)
                        object->DrawSelected(&s.dc, &s.client, &ox, &oy, &zoom);
                    else
                        object->DrawHandles(&s.dc, &s.client, &ox, &oy, &zoom);
                });
            };
            if (way == 3) {
                flat->SetActiveHandle(1);
                parts->SetActiveHandle(1);
            }
            const std::vector<COLORREF> ofFlat = drawn(flat.get());
            EXPECT_EQ(ofFlat, drawn(parts.get())) << "drawn the way " << way;
            EXPECT_NE(std::count(ofFlat.begin(), ofFlat.end(), RGB(255, 255, 255)), (long)ofFlat.size());
        }
        // Every vertex is a handle at its place, in the order of the row.
        ASSERT_EQ(flat->GetHandleCount(), parts->GetHandleCount());
        for (int i = 0; i < flat->GetHandleCount(); ++i) {
            const CFloatPoint p = flat->GetHandlePoint(i);
            EXPECT_EQ(p, parts->GetHandlePoint(i)) << i;
            const CPoint d = p.ToDevice(ox, oy, zoom, 100);
            EXPECT_EQ(flat->HitTestHandle(d.x, d.y, &ox, &oy, &zoom), parts->HitTestHandle(d.x, d.y, &ox, &oy, &zoom));
        }
        flat->RefreshDevicePoints();
        parts->RefreshDevicePoints();
        int hits = 0;
        for (int y = 0; y < 100; y += 2)
            for (int x = 0; x < 100; x += 2) {
                const BOOL hit = flat->HitTest(x, y, &ox, &oy, &zoom);
                ASSERT_EQ(hit, parts->HitTest(x, y, &ox, &oy, &zoom)) << x << ", " << y;
                hits += hit ? 1 : 0;
            }
        EXPECT_GT(hits, 0);
        model.reset();
    }
}

// Areas, lengths and containment on the flat runs are the part objects'
// to the bit: the same sums in the same order, planar and on the sphere.
TEST_F(FlatParts, AFlatRowMeasuresAndContainsAsItsPartObjectsDo)
{
    OGRSpatialReference geographic;
    geographic.SetWellKnownGeogCS("WGS84");
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.name);
        // With its box upright: the containment tests start from it.
        MakeFile({{1, row.type, DoubleRecords(row.records), Bounds(10, 10, 90, 90)}}, 212);
        Open();
        const std::unique_ptr<CMapPartList> flat = Read(false), parts = Read(true);
        ASSERT_TRUE(flat && parts);
        for (OGRSpatialReference* srs : {(OGRSpatialReference*)nullptr, &geographic}) {
            EXPECT_EQ(flat->GetLength(srs), parts->GetLength(srs));
            EXPECT_GT(flat->GetLength(srs), 0.0);
            EXPECT_EQ(flat->GetArea(srs), parts->GetArea(srs));
            EXPECT_EQ(flat->GetArea(srs) > 0.0, row.type != MAP_OBJECT_POLYPOLYLINE);
        }
        // Every point of a grid over the rows and around their edges, the
        // vertices and the points a float epsilon off them included.
        int inside = 0;
        for (float x = 0; x <= 100; x += 2.5f) {
            for (float y = 0; y <= 100; y += 2.5f) {
                for (const float off : {0.0f, 1e-7f, -1e-7f}) {
                    const CFloatPoint p(x + off, y - off);
                    CDoublePoint d(p.x, p.y);
                    EXPECT_EQ(flat->ContainsPoint(&d), parts->ContainsPoint(&d)) << x << ", " << y;
                    BOOL byFlat = FALSE, byParts = FALSE;
                    if (auto* polygons = dynamic_cast<CMapPolyPolygon*>(flat.get())) {
                        byFlat = polygons->ContainsFloatPoint(&p);
                        byParts = static_cast<CMapPolyPolygon*>(parts.get())->ContainsFloatPoint(&p);
                    } else if (auto* withHoles = dynamic_cast<CMapPolyAdvPolygon*>(flat.get())) {
                        byFlat = withHoles->ContainsFloatPoint(&p);
                        byParts = static_cast<CMapPolyAdvPolygon*>(parts.get())->ContainsFloatPoint(&p);
                    }
                    EXPECT_EQ(byFlat, byParts) << x << ", " << y;
                    inside += byFlat ? 1 : 0;
                }
            }
        }
        EXPECT_EQ(inside > 0, row.type != MAP_OBJECT_POLYPOLYLINE);
    }
}

TEST_F(FlatParts, AFlatRowIsSavedClonedAndConvertedAsItsPartObjectsAre)
{
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.name);
        MakeRow(row.type, row.records);
        Open();
        const std::string stored = StoredHex();
        const std::unique_ptr<CMapPartList> flat = Read(false), parts = Read(true);
        ASSERT_TRUE(flat && parts);
        flat->LoadGeometry();
        parts->LoadGeometry();
        EXPECT_EQ(flat->GetPointCount(), parts->GetPointCount());
        EXPECT_EQ(flat->GetStoredRunCount(), parts->GetStoredRunCount());
        EXPECT_EQ(Hex(flat->GetGeometryBlob()), stored);
        EXPECT_EQ(Hex(parts->GetGeometryBlob()), stored);
        // A clone holds the same runs, and so does its row.
        std::unique_ptr<CMapPartList> clone(static_cast<CMapPartList*>(flat->Clone(nullptr)));
        EXPECT_EQ(Hex(clone->GetGeometryBlob()), stored);
        EXPECT_EQ(clone->GetBoundary(), flat->GetBoundary());
        const std::unique_ptr<CMapObject> placed(flat->Clone(layer));
        ASSERT_NE(placed, nullptr);
        EXPECT_EQ(RowHex(placed->GetMapeID()), stored);
        // A scaled row: every vertex and the boundary, as with part objects.
        double factor = 0.5;
        ASSERT_EQ(flat->Scale(&factor), 1);
        ASSERT_EQ(parts->Scale(&factor), 1);
        EXPECT_EQ(Hex(flat->GetGeometryBlob()), Hex(parts->GetGeometryBlob()));
        EXPECT_EQ(flat->GetBoundary(), parts->GetBoundary());
        EXPECT_EQ(flat->GetBoundary().right, 45);
        // Saved, the scaled runs are the row; the parts made afterwards hold them.
        flat->SaveChanges();
        EXPECT_EQ(RowHex(), Hex(parts->GetGeometryBlob()));
        EXPECT_EQ(flat->GetPartCount(), row.parts);
        flat->GetFirstPart();
        EXPECT_EQ(Hex(flat->GetGeometryBlob()), Hex(parts->GetGeometryBlob()));
        EXPECT_EQ(flat->GetBoundary(), parts->GetBoundary());
        model.reset();
    }
}

// A vertex deleted from a flat row leaves its other vertices and parts, and
// the edit is saved over the whole row.
TEST_F(FlatParts, AVertexDeletedFromAFlatRowIsSavedOverTheWholeRow)
{
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.name);
        MakeRow(row.type, row.records);
        Open();
        const std::unique_ptr<CMapPartList> flat = Read(false);
        ASSERT_TRUE(flat);
        flat->RefreshDevicePoints();
        const int vertices = [&] {
            flat->LoadGeometry();
            return flat->GetPointCount();
        }();
        // The first vertex goes: a part of more than the minimum keeps the rest.
        ASSERT_TRUE(flat->DeleteVertex(0));
        EXPECT_EQ(flat->GetPartCount(), row.parts);
        EXPECT_EQ(flat->GetPointCount(), vertices - 1);
        flat->SaveChanges();
        EXPECT_EQ(RowHex(), Hex(flat->GetGeometryBlob()));
        model.reset();
    }
}

// Moving, dragging a vertex, inserting and deleting vertices of a flat row,
// and the outline a move tracks, are what its part objects do: the same
// pixels, the same answers and the same stored bytes after each.
TEST_F(FlatParts, AFlatRowIsMovedReshapedAndTrackedAsItsPartObjectsAre)
{
    // A point on an edge of each row: of its first run, a later part's or a hole's.
    const CFloatPoint onEdge[] = {{72.5f, 55}, {30, 25}, {70, 65}};
    double ox = 0, oy = 0, zoom = 1;
    for (size_t k = 0; k < std::size(kRows); ++k) {
        const auto& row = kRows[k];
        SCOPED_TRACE(row.name);
        MakeRow(row.type, row.records);
        Open();
        layer->SetEditable(1);
        const std::unique_ptr<CMapPartList> flat = Read(false), parts = Read(true);
        ASSERT_TRUE(flat && parts);
        flat->RefreshDevicePoints();
        parts->RefreshDevicePoints();
        const auto same = [&](const char* step) {
            SCOPED_TRACE(step);
            EXPECT_EQ(Hex(flat->GetGeometryBlob()), Hex(parts->GetGeometryBlob()));
            EXPECT_EQ(flat->GetBoundary(), parts->GetBoundary());
            EXPECT_EQ(flat->GetPartCount(), parts->GetPartCount());
        };
        const auto drawn = [&](const std::function<void(CMapPartList*, Surface&)>& draw) {
            const std::vector<COLORREF> ofFlat = Pixels([&](Surface& s) { draw(flat.get(), s); });
            EXPECT_EQ(ofFlat, Pixels([&](Surface& s) { draw(parts.get(), s); }));
            EXPECT_NE(std::count(ofFlat.begin(), ofFlat.end(), RGB(255, 255, 255)), (long)ofFlat.size());
        };
        drawn([&](CMapPartList* object, Surface& s) { object->DrawTracking(&s.dc, &s.client, &ox, &oy, &zoom); });
        // The last vertex of the second run dragged twice: both rubber bands.
        const int handle = row.type == MAP_OBJECT_POLYPOLYLINE ? 5 : 7;
        drawn([&](CMapPartList* object, Surface& s) {
            object->MoveHandle(&s.dc, handle, 40, 60, &ox, &oy, &zoom);
            object->MoveHandle(&s.dc, handle, 42, 63, &ox, &oy, &zoom);
        });
        same("dragged");
        drawn([&](CMapPartList* object, Surface& s) { object->DrawSelected(&s.dc, &s.client, &ox, &oy, &zoom); });
        for (CMapPartList* object : {flat.get(), parts.get()})
            object->MoveBy(3, -4, &zoom);
        same("moved");
        // Onto the edge (moved with the row), and far from every edge.
        const CPoint at = CFloatPoint(onEdge[k].x + 3, onEdge[k].y + 4).ToDevice(ox, oy, zoom, 100);
        for (const CPoint p : {at, CPoint(99, 0)}) {
            const int inserted = flat->InsertVertex(p.x, p.y, &ox, &oy, &zoom);
            EXPECT_EQ(inserted, parts->InsertVertex(p.x, p.y, &ox, &oy, &zoom));
            EXPECT_EQ(inserted, p == at);
            same("inserted");
        }
        flat->SaveChanges();
        EXPECT_EQ(RowHex(), Hex(parts->GetGeometryBlob()));
        model.reset();
    }
}

// Deleting vertices from the first or from the last until the row refuses:
// runs that keep enough vertices lose one, a part or hole that would not
// goes as a whole with its holes, and the only part stays.
TEST_F(FlatParts, DeletingVerticesOfAFlatRowRemovesWhatItsPartObjectsRemove)
{
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.name);
        MakeRow(row.type, row.records);
        Open();
        for (const bool fromLast : {false, true}) {
            const std::unique_ptr<CMapPartList> flat = Read(false), parts = Read(true);
            ASSERT_TRUE(flat && parts);
            flat->LoadGeometry();
            parts->LoadGeometry();
            int deleted = 0;
            for (;; ++deleted) {
                const int index = fromLast ? parts->GetPointCount() - 1 : 0;
                const BOOL done = flat->DeleteVertex(index);
                ASSERT_EQ(done, parts->DeleteVertex(index)) << index;
                EXPECT_EQ(Hex(flat->GetGeometryBlob()), Hex(parts->GetGeometryBlob())) << index;
                EXPECT_EQ(flat->GetPartCount(), parts->GetPartCount());
                EXPECT_EQ(flat->GetBoundary(), parts->GetBoundary());
                if (!done)
                    break;
            }
            EXPECT_EQ(flat->GetPartCount(), 1);
            EXPECT_GE(deleted, row.parts);
            EXPECT_FALSE(flat->DeleteVertex(flat->GetPointCount()));
        }
        model.reset();
    }
}
}

// An area selection takes a multi-part row whole, as the rectangle and a click
// do, and only when every part lies in the area: a row with one part outside
// the circle or polygon (its box still inside their bounding square) is left
// out, whether its runs are held flat or the selection is the first to read it.
TEST_F(FlatParts, AreaSelectionsTakeAMultiPartRowWholeOnlyWhenEveryPartLiesInTheArea)
{
    // Part A about the centre (50, 50), B in the bounding square's corner and
    // outside circle and diamond, C beside A and inside both.
    const std::initializer_list<std::pair<float, float>> spread = {
        {45, 45}, {55, 45}, {55, 55}, {45, 55}, kPart, {12, 12}, {16, 12}, {16, 16}, {12, 16}};
    const std::initializer_list<std::pair<float, float>> near = {
        {45, 45}, {55, 45}, {55, 55}, {45, 55}, kPart, {60, 40}, {65, 40}, {65, 45}, {60, 45}};
    const std::initializer_list<std::pair<float, float>> single = {{45, 45}, {55, 45}, {55, 55}, {12, 12}};
    const CFloatPoint diamond[] = {CFloatPoint(50, 10), CFloatPoint(90, 50), CFloatPoint(50, 90), CFloatPoint(10, 50)};
    const CDoubleRect square(10.0, 10.0, 90.0, 90.0);
    for (const int type : {MAP_OBJECT_POLYPOLYGON, MAP_OBJECT_POLYPOLYLINE, MAP_OBJECT_POLYADVPOLYGON}) {
        SCOPED_TRACE(type);
        MakeFile({{1, type, DoubleRecords(spread), Bounds(12, 12, 55, 55)},
                  {2, type, DoubleRecords(near), Bounds(45, 40, 65, 55)},
                  {3, MAP_OBJECT_POLYLINE, DoubleRecords(single), Bounds(12, 12, 55, 55)}},
                 212);
        Open();
        const auto selected = [&] {
            std::vector<std::pair<int, int>> rows;   // id, type
            CList<CMapObject*, CMapObject*>& selection = model->GetSelectedObjects();
            for (POSITION pos = selection.GetHeadPosition(); pos;) {
                const CMapObject* object = selection.GetNext(pos);
                rows.emplace_back(object->GetMapeID(), object->GetType());
            }
            model->ClearOverlays();
            return rows;
        };
        const std::vector<std::pair<int, int>> onlyNear = {{2, type}};
        // Circle of radius 40 pixels about device (50, 50), map (50, 50).
        layer->SelectInCircle(square, RECT{10, 10, 90, 90}, CPoint(50, 50), 40.0);
        EXPECT_EQ(selected(), onlyNear);
        layer->SelectInPolygon(square, diamond, 4);
        EXPECT_EQ(selected(), onlyNear);
        // The rectangle over the same square takes all three whole.
        layer->SelectInRect(square, RECT{10, 10, 90, 90});
        EXPECT_EQ(selected(), (std::vector<std::pair<int, int>>{{3, MAP_OBJECT_POLYLINE}, {2, type}, {1, type}}));
    }
}
