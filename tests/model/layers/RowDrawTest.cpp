// A layer's drawing against its objects drawn one by one: polygon and polyline
// rows in the layer's style are drawn from their bytes, every other row through
// its object, and the surface must come out the same pixel for pixel, with
// styles changing from row to row, after edits, undo and reopening, over ids
// with gaps and index entries without rows, and for a kind whose class a
// program registered anew. Rows drawn once are kept for the next drawing: it
// must read no row again, and still draw every row as it stands after any
// change through the layer, behind its back, undone by a rollback or
// committed by another map sharing the file.
#include "tests/model/layers/LayersTestSupport.h"

#include "core/SQLiteException.h"
#include "model/objects/MapNode.h"
#include "model/polygons/MapPolygon.h"
#include "model/polygons/MapPolyline.h"

#include <array>
#include <random>

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr int kSide = 100;   // the view of LayerTest: 100 x 100 pixels, one unit each

struct Surface {
    Surface()
    {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateBitmap(kSide, kSide, 1, 32, nullptr);
        old = dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, kSide, kSide, kWhite);
    }
    ~Surface() { dc.SelectObject(old); }
    std::vector<COLORREF> Pixels()
    {
        std::vector<COLORREF> pixels;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                pixels.push_back(dc.GetPixel(x, y));
        return pixels;
    }

    CDC dc;
    CBitmap bitmap;
    CBitmap* old = nullptr;
    RECT client{0, 0, kSide, kSide};
    double originX = 0, originY = 0, zoom = 1;
};

// A polygon kind a program put in place of the plain one: fills its boundary.
class GreenRing : public CMapPolygon {
public:
    void Draw(CDC* pDC, const RECT*, double* originX, double* originY, double* zoom) override
    {
        CRect r = GetBoundary().ToDeviceRect(*originX, *originY, *zoom, GetViewHeight());
        r.NormalizeRect();
        pDC->FillSolidRect(&r, RGB(0, 200, 0));
    }
};

class RowDrawing : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        CMapStyle* style = layer->GetStyle();
        style->SetPenColor(RGB(0, 0, 160));
        style->SetBrushColor(RGB(200, 230, 200));
    }

    // A polygon or polyline of `points`, in the layer's style or, given a
    // colour, in its own style of that pen colour (and a dashed wide pen and a
    // hatched brush for odd colours' blue part).
    int AddShape(bool closed, const std::vector<CFloatPoint>& points, COLORREF own = CLR_INVALID)
    {
        std::unique_ptr<CMapPointList> shape(closed ? static_cast<CMapPointList*>(new CMapPolygon)
                                                    : static_cast<CMapPointList*>(new CMapPolyline));
        for (const CFloatPoint& p : points)
            shape->AppendPoint(p);
        shape->SetUseLayerStyle(own == CLR_INVALID);
        if (own != CLR_INVALID) {
            CMapStyle* style = shape->GetOwnStyle();
            style->SetPenColor(own);
            style->SetBrushColor(RGB(GetBValue(own), GetRValue(own), GetGValue(own)));
            if (GetBValue(own) & 1) {
                style->SetPenStyle(PS_DASH);
                style->SetPenWidth(2);
                style->SetBrushStyle(HS_CROSS);
                style->SetBkOpaque(1);
                style->SetBkColor(RGB(250, 250, 0));
            }
        }
        layer->AddObject(shape.get(), TRUE);
        return shape->GetMapeID();
    }

    // The map and the surfaces show map (x, y) at the bottom left, `zoom` units a pixel.
    void ShowView(double x, double y, double zoom)
    {
        view = {x, y, zoom};
        model->SetZoom(zoom);
        model->SetXOffset(x);
        model->SetYOffset(y);
        model->UpdateViewRect(x, y);
    }
    void InView(Surface& s) const
    {
        s.originX = view[0];
        s.originY = view[1];
        s.zoom = view[2];
    }

    int AddSquare(double x, double y, double side, COLORREF own = CLR_INVALID)
    {
        return AddShape(true, {CFloatPoint(x, y), CFloatPoint(x + side, y), CFloatPoint(x + side, y + side),
                               CFloatPoint(x, y + side)},
                        own);
    }

    // What the objects of `ids` draw, each built from its row (an id without
    // one draws nothing) and drawn in id order with the layer's tools selected,
    // as the layer's drawing does for an object it builds.
    // Objects of `tiny` (below two pixels) are first set as one pixel of the
    // layer's pen colour at their bottom left corner, as the layer sets them.
    std::vector<COLORREF> ObjectsDrawn(std::vector<int> ids, const std::vector<int>& tiny = {})
    {
        std::sort(ids.begin(), ids.end());
        Surface s;
        InView(s);
        for (int id : tiny) {
            std::unique_ptr<CMapObject> object(layer->ReadObject(id, FALSE, FALSE));
            const CDoubleRect r = object->GetBoundary();
            const CPoint p = CFloatPoint(r.left, r.bottom).ToDevice(s.originX, s.originY, s.zoom, kSide);
            s.dc.SetPixel(p.x, p.y, layer->GetStyle()->GetPenColor());
        }
        CPen pen;
        CBrush brush;
        layer->GetStyle()->CreatePen(pen);
        layer->GetStyle()->CreateBrush(brush);
        s.dc.SetBkMode(layer->GetStyle()->GetBkMode());
        s.dc.SetBkColor(layer->GetStyle()->GetBkColor());
        CPen* oldPen = s.dc.SelectObject(&pen);
        CBrush* oldBrush = s.dc.SelectObject(&brush);
        for (int id : ids) {
            std::unique_ptr<CMapObject> object(layer->ReadObject(id, FALSE, FALSE));
            if (object)
                object->Draw(&s.dc, &s.client, &s.originX, &s.originY, &s.zoom);
        }
        s.dc.SelectObject(oldPen);
        s.dc.SelectObject(oldBrush);
        return s.Pixels();
    }

    // The file opened in a second map, which finds it held by the first once
    // its wait for the lock runs out; null when it does not open.
    CMapLayer* OpenShared(std::unique_ptr<CMapModel>& readerMap)
    {
        const int savedTimeout = CSQLiteDatabase::GetBusyTimeout();
        CSQLiteDatabase::SetBusyTimeout(100);
        CMapLayer* reader = layerfile::OpenInNewMap(readerMap, path, kSide, 1.0);
        CSQLiteDatabase::SetBusyTimeout(savedTimeout);
        return reader;
    }

    std::vector<COLORREF> LayerDrawn()
    {
        Surface s;
        InView(s);
        layer->Draw(&s.dc, &s.client, &s.originX, &s.originY, &s.zoom);
        return s.Pixels();
    }

    // The layer draws what its objects draw, and draws something.
    void ExpectDrawnAsObjects(const std::vector<int>& ids, const std::vector<int>& tiny = {})
    {
        const std::vector<COLORREF> drawn = LayerDrawn();
        const std::vector<COLORREF> expected = ObjectsDrawn(ids, tiny);
        int differing = 0, inked = 0;
        for (size_t i = 0; i < drawn.size(); ++i) {
            differing += drawn[i] != expected[i];
            inked += expected[i] != kWhite;
        }
        EXPECT_EQ(differing, 0) << "pixels where the layer's drawing differs from its objects'";
        EXPECT_GT(inked, 500);
    }

    std::array<double, 3> view{0, 0, 1};

    // `ownShare`: the share of shapes in their own style.
    std::vector<int> AddRandomShapes(unsigned seed, int count, double ownShare = 0.4)
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> at(5, 95), size(3, 25), unit(0, 1);
        const COLORREF owns[] = {RGB(200, 0, 0), RGB(0, 120, 1), RGB(90, 40, 3), RGB(10, 10, 10)};
        std::vector<int> ids;
        for (int i = 0; i < count; ++i) {
            const double x = at(random), y = at(random), r = size(random);
            std::vector<CFloatPoint> points;
            const int corners = 3 + (int)(unit(random) * 6);
            for (int k = 0; k < corners; ++k) {
                const double a = 6.2831853 * k / corners;
                points.emplace_back(x + r * std::cos(a) * (0.4 + unit(random)), y + r * std::sin(a));
            }
            const COLORREF own = unit(random) < ownShare ? owns[(size_t)(unit(random) * 4)] : CLR_INVALID;
            ids.push_back(AddShape(unit(random) < 0.5, points, own));
        }
        return ids;
    }
};

TEST_F(RowDrawing, LayerAndOwnStylesAlternatingDrawAsTheirObjects)
{
    std::vector<int> ids = AddRandomShapes(11, 60);
    // After a row of its own style, a polygon reaching far beyond the device
    // range, which its object cuts to a window: it must fill with the layer's brush.
    ids.push_back(AddSquare(20, 20, 10, RGB(90, 40, 3)));
    ids.push_back(AddShape(true, {CFloatPoint(-1e6f, -1e6f), CFloatPoint(1e6f, -1e6f), CFloatPoint(50, 1e6f)}));
    for (int id : AddRandomShapes(12, 60))
        ids.push_back(id);
    ExpectDrawnAsObjects(ids);
    // A layer that overrides its objects' styles draws every row in its own.
    layer->SetOverride(1);
    ExpectDrawnAsObjects(ids);
    layer->SetOverride(0);
    // Labels need the objects: the same pixels come from the objects' way.
    layer->SetAutoLabel(1);
    const std::vector<COLORREF> labelled = LayerDrawn();
    layer->SetAutoLabel(0);
    EXPECT_EQ(labelled, LayerDrawn());
}

// Rows in the layer's style are drawn a batch at a time: a run of them longer
// than a batch, overlapping so that their order shows, then a row in its own
// style, one its object draws and a short run, come out in their order,
// whether their points are kept or not.
TEST_F(RowDrawing, LongRunsInTheLayersStyleDrawInTheirOrderAmongOtherRows)
{
    std::vector<int> ids = AddRandomShapes(51, 700, 0.0);
    ids.push_back(AddSquare(30, 30, 40, RGB(200, 0, 0)));
    ids.push_back(AddShape(false, {CFloatPoint(-1e6f, 40), CFloatPoint(1e6f, 60)}));
    for (int id : AddRandomShapes(52, 30, 0.0))
        ids.push_back(id);
    ExpectDrawnAsObjects(ids);
    ExpectDrawnAsObjects(ids);
    layer->GetDrawnRows().SetBudget(0);
    layer->GetDrawnRows().Clear();
    ExpectDrawnAsObjects(ids);
}

TEST_F(RowDrawing, EditsUndoAndReopeningAreDrawnAsTheRowsNowStand)
{
    std::vector<int> ids = AddRandomShapes(23, 60);
    ExpectDrawnAsObjects(ids);

    // A layer-style shape moved and given its own style, an own-style shape
    // put back on the layer's style, one removed.
    std::unique_ptr<CMapObject> moved(layer->ReadObject(ids[10], FALSE, TRUE));
    std::unique_ptr<CMapObject> restyled(layer->ReadObject(ids[20], FALSE, TRUE));
    std::unique_ptr<CMapObject> removed(layer->ReadObject(ids[30], FALSE, TRUE));
    ASSERT_TRUE(moved && restyled && removed);
    CList<CMapObject*, CMapObject*> before;
    before.AddTail(moved->Clone(nullptr));
    before.AddTail(restyled->Clone(nullptr));
    layer->RecordEdit(before, CMapHistoryEntry::kChanged);
    double zoom = 1;
    moved->MoveBy(7, -5, &zoom);
    moved->SetUseLayerStyle(FALSE);
    moved->GetOwnStyle()->SetPenColor(RGB(255, 0, 255));
    layer->RewriteObject(moved.get());
    restyled->SetUseLayerStyle(!restyled->UsesLayerStyle());
    layer->RewriteObject(restyled.get());
    layer->RemoveObject(removed.get());
    ExpectDrawnAsObjects(ids);

    layer->Undo();
    ExpectDrawnAsObjects(ids);
    layer->Redo();
    ExpectDrawnAsObjects(ids);
    SaveAndReopen();
    ExpectDrawnAsObjects(ids);
}

TEST_F(RowDrawing, OnlyCandidatesWithRowsAreDrawnOverGapsOfEveryWidth)
{
    // Runs of squares in the view and runs of others, so that the candidates'
    // ids lie one, a few and many ids apart; some rows deleted behind the
    // index's back and index entries that never had a row. The others lie
    // outside the view or are red squares too small to be more than a pixel:
    // a row read past would draw it red.
    std::vector<int> inside, tiny;
    int column = 0;
    for (int run : {1, 3, 9, 2, 30, 1, 8, 9, 4}) {
        for (int i = 0; i < run; ++i) {
            if (i % 2)
                AddSquare(400 + i, 400, 3);
            else
                tiny.push_back(AddSquare(2.25 + (double)(tiny.size() % 30) * 3, 90.25, 1.5, RGB(255, 0, 0)));
        }
        for (int i = 0; i < run % 5 + 1; ++i, ++column)
            inside.push_back(AddSquare(2 + (column % 16) * 6, 2 + (column / 16) * 6, 4,
                                       column % 3 == 0 ? RGB(200, 0, 0) : CLR_INVALID));
    }
    for (size_t i = 2; i < inside.size(); i += 5) {
        CString sql;
        sql.Format("delete from _MapGeoData where mapeID=%d;", inside[i]);
        layer->GetDatabase()->ExecuteChecked(sql);
    }
    layer->IndexInsert(100000, CDoubleRect(10.0, 10.0, 60.0, 60.0));
    layer->IndexInsert(-5, CDoubleRect(10.0, 10.0, 60.0, 60.0));
    ExpectDrawnAsObjects(inside, tiny);
    // A deleted square draws nothing at all.
    const std::vector<COLORREF> drawn = LayerDrawn();
    const int gone = 2;   // inside[2]: column 2, row 0
    EXPECT_EQ(drawn[(size_t)((kSide - 1 - 4) * kSide + 2 + gone * 6 + 2)], kWhite);
}

TEST_F(RowDrawing, AKindRegisteredAnewDrawsThroughItsOwnClass)
{
    AddSquare(10, 10, 30);
    const int other = AddSquare(60, 60, 30);
    const ObjectKindCreator previous = RegisterObjectKind(MAP_OBJECT_POLYGON, [] {
        return static_cast<CMapObject*>(new GreenRing);
    });
    Surface s;
    layer->Draw(&s.dc, &s.client, &s.originX, &s.originY, &s.zoom);
    RegisterObjectKind(MAP_OBJECT_POLYGON, previous);
    // Map (20, 20) and (75, 75): the kind's fill, not the layer's brush.
    EXPECT_EQ(s.dc.GetPixel(20, kSide - 1 - 20), RGB(0, 200, 0));
    EXPECT_EQ(s.dc.GetPixel(75, kSide - 1 - 75), RGB(0, 200, 0));
    EXPECT_GT(other, 0);
}


// The number of steps SQLite's machine takes on the layer's connection while `work` runs.
template <class Work>
long long SqliteStepsDuring(CMapLayer* layer, const Work& work)
{
    long long steps = 0;
    sqlite3* db = layer->GetDatabase()->GetHandle();
    sqlite3_progress_handler(
        db, 1,
        [](void* counter) {
            ++*static_cast<long long*>(counter);
            return 0;
        },
        &steps);
    work();
    sqlite3_progress_handler(db, 0, nullptr, nullptr);
    return steps;
}

TEST_F(RowDrawing, ARepaintDrawsTheKeptRowsWithoutReadingThemAgain)
{
    const std::vector<int> ids = AddRandomShapes(31, 80);
    std::vector<COLORREF> first;
    const long long cold = SqliteStepsDuring(layer, [&] { first = LayerDrawn(); });
    EXPECT_GT(layer->GetDrawnRows().Count(), 60u);
    std::vector<COLORREF> again;
    const long long warm = SqliteStepsDuring(layer, [&] { again = LayerDrawn(); });
    EXPECT_EQ(again, first);
    // Only the check of the file's version is left.
    EXPECT_LT(warm, 50);
    EXPECT_GT(cold, 10 * warm) << warm;
    ExpectDrawnAsObjects(ids);
}

TEST_F(RowDrawing, RowsChangedBehindTheLayersBackAreDrawnAsTheyNowStand)
{
    std::vector<int> ids = AddRandomShapes(37, 60);
    ExpectDrawnAsObjects(ids);
    CSQLiteDatabase* db = layer->GetDatabase();
    const auto run = [&](const CString& sql) { db->ExecuteChecked(sql); };
    CString sql;
    // One shape takes another's vertices and own style; another its colour.
    sql.Format("update _MapGeoData set mapeGeoData = (select mapeGeoData from _MapGeoData where mapeID = %d), "
               "mapeAttribute = mapeAttribute & ~%u where mapeID = %d;",
               ids[3], (unsigned)CMapObject::kUseLayerStyle, ids[5]);
    run(sql);
    ExpectDrawnAsObjects(ids);

    // Changed and drawn, then rolled back to the savepoint before the change.
    run("savepoint cached_step;");
    sql.Format("update _MapGeoData set mapeGeoData = (select mapeGeoData from _MapGeoData where mapeID = %d) "
               "where mapeID in (%d, %d, %d);",
               ids[0], ids[10], ids[20], ids[40]);
    run(sql);
    ExpectDrawnAsObjects(ids);
    run("rollback to cached_step;");
    run("release cached_step;");
    ExpectDrawnAsObjects(ids);

    // The whole table emptied at once names no row: nothing is drawn.
    run("delete from _MapGeoData;");
    const std::vector<COLORREF> drawn = LayerDrawn();
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), kWhite), (long)drawn.size());
}

// The drawing reads a row's style record only when the row's flags say it
// is in its own style; however the flags column is stored, it decides as the
// object reading the row decides.
TEST_F(RowDrawing, TheLayerStyleFlagDecidesAsTheObjectReadsItHoweverItIsStored)
{
    const std::vector<int> ids = AddRandomShapes(41, 40);
    const char* const stored[] = {"'1048576'", "'1048576 and more'", "1048576.75", "4296015872", "-1",
                                  "'none'", "3.5", "NULL", "x'31303438353736'", "0"};
    CSQLiteDatabase* db = layer->GetDatabase();
    for (size_t i = 0; i < ids.size(); ++i) {
        CString sql;
        sql.Format("update _MapGeoData set mapeAttribute = %s where mapeID = %d;", stored[i % std::size(stored)],
                   ids[i]);
        db->ExecuteChecked(sql);
    }
    ExpectDrawnAsObjects(ids);
    ExpectDrawnAsObjects(ids);   // and from the rows kept
}

TEST_F(RowDrawing, AMapSharingTheFileDrawsWhatTheHolderSaved)
{
    std::vector<int> ids = AddRandomShapes(41, 60);
    layer->SaveProperties();
    std::unique_ptr<CMapModel> readerMap;
    CMapLayer* reader = OpenShared(readerMap);
    ASSERT_NE(reader, nullptr);
    ASSERT_TRUE(reader->IsReadOnly());
    // The layer's style is the workspace's, not the file's: both maps show the same.
    reader->GetStyle()->SetPenColor(layer->GetStyle()->GetPenColor());
    reader->GetStyle()->SetBrushColor(layer->GetStyle()->GetBrushColor());
    const auto readerDrawn = [&] {
        Surface s;
        reader->Draw(&s.dc, &s.client, &s.originX, &s.originY, &s.zoom);
        return s.Pixels();
    };
    EXPECT_EQ(readerDrawn(), LayerDrawn());
    EXPECT_GT(reader->GetDrawnRows().Count(), 0u);

    // The holder gives shapes in the view their own magenta style and saves.
    for (int i = 0; i < 60; i += 3) {
        std::unique_ptr<CMapObject> shape(layer->ReadObject(ids[(size_t)i], FALSE, TRUE));
        ASSERT_TRUE(shape);
        shape->SetUseLayerStyle(FALSE);
        shape->GetOwnStyle()->SetPenColor(RGB(255, 0, 255));
        layer->RewriteObject(shape.get());
    }
    layer->SaveProperties();
    std::vector<COLORREF> now;
    try {
        now = readerDrawn();
    } catch (const CSQLiteException& e) {
        FAIL() << "the reader's drawing failed: " << e.GetMessage().GetString();
    }
    EXPECT_EQ(now, LayerDrawn());
    EXPECT_GT(std::count(now.begin(), now.end(), RGB(255, 0, 255)), 50);
}

// Nodes and texts stay in memory: a map sharing the file reads them again
// once the holder saved, as it does the rows it keeps.
TEST_F(RowDrawing, AMapSharingTheFileDrawsTheNodesTheHolderSaved)
{
    const auto addNode = [&](double x, double y) {
        auto* node = new CMapNode;
        node->SetPosition(x, y);
        layer->AddObject(node, TRUE);
        return node;
    };
    CMapNode* gone = addNode(10, 10);
    addNode(20, 20);
    layer->SaveProperties();
    std::unique_ptr<CMapModel> readerMap;
    CMapLayer* reader = OpenShared(readerMap);
    ASSERT_NE(reader, nullptr);
    const auto readerIds = [&] {
        Surface s;
        reader->Draw(&s.dc, &s.client, &s.originX, &s.originY, &s.zoom);
        std::vector<int> ids;
        for (POSITION pos = reader->GetPointObjects().GetHeadPosition(); pos;)
            ids.push_back(reader->GetPointObjects().GetNext(pos)->GetMapeID());
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    const int goneId = gone->GetMapeID();
    EXPECT_EQ(readerIds().size(), 2u);

    // The holder adds one node, removes another and saves.
    const int added = addNode(30, 30)->GetMapeID();
    layer->RemoveObject(gone);
    delete gone;
    layer->SaveProperties();
    const std::vector<int> now = readerIds();
    EXPECT_EQ(now.size(), 2u);
    EXPECT_TRUE(std::find(now.begin(), now.end(), added) != now.end());
    EXPECT_TRUE(std::find(now.begin(), now.end(), goneId) == now.end());
    // Nothing changed since: the nodes stay those read.
    const CMapObject* first = reader->GetPointObjects().GetHead();
    readerIds();
    EXPECT_EQ(reader->GetPointObjects().GetHead(), first);
}

TEST_F(RowDrawing, RowsBeyondTheKeptBudgetAreReadFromTheFile)
{
    std::vector<int> ids = AddRandomShapes(43, 1500);
    // Room for the id table and the first block of rows, not for all of them.
    layer->GetDrawnRows().SetBudget((size_t{256} << 10) + (size_t{64} << 10) + 1024);
    ExpectDrawnAsObjects(ids);
    ExpectDrawnAsObjects(ids);
    EXPECT_GT(layer->GetDrawnRows().Count(), 100u);
    EXPECT_LT(layer->GetDrawnRows().Count(), 1500u);
    EXPECT_LE(layer->GetDrawnRows().HeldBytes(), layer->GetDrawnRows().GetBudget());
    // Nothing kept at all draws the same.
    layer->GetDrawnRows().SetBudget(0);
    layer->GetDrawnRows().Clear();
    ExpectDrawnAsObjects(ids);
    EXPECT_EQ(layer->GetDrawnRows().Count(), 0u);
}

TEST_F(RowDrawing, KeptRowsDrawAsTheyStandInEveryViewTheMapShows)
{
    const std::vector<int> ids = AddRandomShapes(47, 120);
    // Each view twice, the second drawn from the points kept in the first;
    // back to a view shown before; moved by a fraction of a pixel; at the
    // zooms where thinning merges vertices.
    const std::array<double, 3> views[] = {{0, 0, 1},    {10, 5, 0.5},  {0, 0, 1},     {0.25, 0, 1},
                                           {-20, -20, 2}, {30, 40, 0.25}, {0, 0, 1.75}, {0, 0, 1}};
    for (const auto& v : views) {
        ShowView(v[0], v[1], v[2]);
        for (int twice = 0; twice < 2; ++twice) {
            SCOPED_TRACE(testing::Message() << "view " << v[0] << ", " << v[1] << " zoom " << v[2] << " draw " << twice);
            const std::vector<COLORREF> drawn = LayerDrawn();
            EXPECT_EQ(drawn, ObjectsDrawn(ids));
            EXPECT_GT(std::count_if(drawn.begin(), drawn.end(), [](COLORREF c) { return c != kWhite; }), 100);
            // The locator's overview in between, of the whole layer at another scale.
            Surface overview;
            overview.zoom = 4;
            layer->DrawOverview(&overview.dc, &overview.client, CDoubleRect(0.0, 0.0, 400.0, 400.0),
                                &overview.originX, &overview.originY, &overview.zoom);
        }
    }
}

}

// The hatched fills as the user picks them by name, in the layer's style and
// in an object's own: each draws its tile in its colour, aligned to the
// device origin, over the background its mode says.
TEST_F(RowDrawing, HatchedFillsDrawTheirOwnTileInTheirColour)
{
    CMapStyle* style = layer->GetStyle();
    style->SetBrushStyle(MAPBRUSH_CROSS);
    style->SetBrushColor(RGB(0, 0, 255));
    style->SetBkOpaque(0);
    style->SetPenStyle(MAPPEN_NULL);
    AddSquare(10, 10, 30);
    std::unique_ptr<CMapPointList> own(new CMapPolygon);
    for (const CFloatPoint& p : {CFloatPoint(55, 55), CFloatPoint(85, 55), CFloatPoint(85, 85), CFloatPoint(55, 85)})
        own->AppendPoint(p);
    own->SetUseLayerStyle(FALSE);
    CMapStyle* ownStyle = own->GetOwnStyle();
    ownStyle->SetBrushStyle(MAPBRUSH_DIAGCROSS);
    ownStyle->SetBrushColor(RGB(255, 0, 0));
    ownStyle->SetBkOpaque(1);
    ownStyle->SetBkColor(RGB(255, 255, 0));
    ownStyle->SetPenStyle(MAPPEN_NULL);
    layer->AddObject(own.get(), TRUE);

    const std::vector<COLORREF> drawn = LayerDrawn();
    const unsigned char cross[8] = {0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08, 0x08};
    const unsigned char diagonal[8] = {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81};
    const auto expect = [&](int left, int top, const unsigned char* rows, COLORREF ink, COLORREF between) {
        for (int y = top; y < top + 24; ++y)
            for (int x = left; x < left + 24; ++x) {
                const bool bit = (rows[y % 8] >> (7 - x % 8)) & 1;
                ASSERT_EQ(drawn[(size_t)(y * kSide + x)], bit ? ink : between) << x << "," << y;
            }
    };
    // Map y runs up, device y down: the squares' insides on the surface.
    expect(13, 63, cross, RGB(0, 0, 255), kWhite);
    expect(58, 18, diagonal, RGB(255, 0, 0), RGB(255, 255, 0));
}
