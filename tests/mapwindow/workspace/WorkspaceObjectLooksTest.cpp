// A table another program made keeps shapes and columns only: what a user
// gives one of its objects of its own (a style, a label's text, place and
// colour) is kept by the workspace, by the table's key, and comes back
// exactly when the workspace opens in a new map; the layer's label font and
// the labels its field gives come back with it. Objects shown as the layer
// shows them take no room in the workspace, the entry of a row that is gone
// goes at the next save, a server that cannot be reached loses none of them,
// and a workspace without them reads and saves as it always did.
#include "tests/mapwindow/workspace/WorkspaceTableSupport.h"
#include "tests/mapwindow/workspace/WorkspaceTestSupport.h"
#include "tests/model/store/PgSocketSettings.h"
#include "platform/tools/ThrowawayPgCluster.h"

#include "model/layers/MapObject.h"
#include "model/store/PgConnection.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"

#include <memory>
#include <string>

using namespace wstest;

namespace {
constexpr COLORREF kLabelRed = RGB(200, 0, 0);
constexpr COLORREF kPondFill = RGB(0, 120, 1);
constexpr COLORREF kLayerFill = RGB(200, 230, 200);

class WorkspaceLooks : public Workspace {
protected:
    void SetUp() override
    {
        // Two wells and a pond between them; the pond fills most of a 100-pixel view.
        Psql("DROP TABLE IF EXISTS wells; CREATE TABLE wells (id serial PRIMARY KEY, name text, "
             "geom geometry(Geometry, 0)); INSERT INTO wells (name, geom) VALUES "
             "('north', 'POINT(5 95)'), ('pond', 'POLYGON((10 10, 90 10, 90 90, 10 90, 10 10))'), "
             "('south', 'POINT(95 5)')");
        workspace = folder.File("Survey.kwz");
    }

    static std::string Psql(const std::string& sql) { return CThrowawayPgCluster::ForTests().Psql(sql); }

    static CMapLayer* OpenTable(CMUIMap& window, const char* table) { return OpenClusterTable(window, table); }

    // What a user does: the label options label every well by its name in
    // red; the pond gets a fill of its own; the south well's label says more
    // than its name and is moved aside. Saved as the workspace.
    void GiveLooksAndSave()
    {
        CMUIMap window;
        CMapLayer* layer = OpenTable(window, "wells");
        ASSERT_NE(layer, nullptr);
        layer->GetStyle()->SetBrushColor(kLayerFill);
        layer->SetAutoLabel(1);
        layer->SetLabelFieldIndex(layer->FindField("name"));
        layer->UpdateLabelTexts();
        MapLabelFontBlock font = MapLabelFontBlock::Defaults();
        font.textColor = kLabelRed;
        layer->SetLabelPropertiesForAll(font);

        std::unique_ptr<CMapObject> pond(layer->LoadObject(2, TRUE));
        ASSERT_TRUE(pond);
        CMapStyle style = *pond->GetStyle();
        style.SetBrushColor(kPondFill);
        style.SetPenWidth(3);
        pond->SetUseLayerStyle(FALSE);
        pond->SetStyle(style);
        pond->SaveChanges();
        pondStyle = pond->GetOwnStyle()->ToRecord();

        CMapObject* south = layer->LoadObject(3, TRUE);   // a node: the layer's own
        ASSERT_NE(south, nullptr);
        CMapLabel* label = south->GetLabel();
        label->SetText("south\r\ndry since 2019");
        label->SetAnchor(CFloatPoint(70.5f, 20.25f));
        label->SetRotation(150, 0);
        label->Save();
        southLabel = label->ToRecord();
        ASSERT_TRUE(window.SaveWorkspace(workspace));
    }

    // The workspace opened in a new map; its table layer.
    CMapLayer* Reopen(CMUIMap& window)
    {
        boxes.Clear();
        window.LoadWorkspace(workspace);
        EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text.GetString();
        return window.GetMapModel()->GetLayerCount() == 1 ? window.GetMapModel()->GetLayerAt(0) : nullptr;
    }

    // The pixels of the layer's drawing of map (0, 0) to (100, 100) in its colour.
    static int PixelsOf(CMapLayer* layer, COLORREF colour)
    {
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CBitmap bitmap;
        bitmap.CreateBitmap(100, 100, 1, 32, nullptr);
        CBitmap* old = dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, 100, 100, RGB(255, 255, 255));
        RECT client{0, 0, 100, 100};
        double x = 0, y = 0, zoom = 1;
        layer->SetAutoLabel(0);
        layer->Draw(&dc, &client, &x, &y, &zoom);
        int n = 0;
        for (int i = 0; i < 100; ++i)
            for (int j = 0; j < 100; ++j)
                n += dc.GetPixel(i, j) == colour;
        dc.SelectObject(old);
        return n;
    }

    CString workspace;
    CMapStyle::Record pondStyle{};
    CMapLabel::Record southLabel{};
};
}

TEST_F(WorkspaceLooks, AnObjectsOwnStyleAndLabelComeBackExactlyInANewMap)
{
    GiveLooksAndSave();
    // The table holds what it held: nothing of this program's was added to it.
    EXPECT_EQ(Psql("SELECT count(*) FROM information_schema.columns WHERE table_name = 'wells'"), "3");
    // The layer's label and the two objects that differ from what the opening makes.
    EXPECT_EQ(Reader(workspace).Row("select count(*), count(ObjectKey), group_concat(ObjectKey) from "
                                    "_TableObjectLook where LayerName = 'wells';"),
              (std::vector<std::string>{"3", "2", "2,3"}));

    CMUIMap window;
    CMapLayer* layer = Reopen(window);
    ASSERT_NE(layer, nullptr);
    std::unique_ptr<CMapObject> pond(layer->LoadObject(2, TRUE));
    ASSERT_TRUE(pond);
    EXPECT_FALSE(pond->UsesLayerStyle());
    EXPECT_EQ(pond->GetOwnStyle()->ToRecord(), pondStyle);
    CMapObject* south = layer->LoadObject(3, TRUE);
    ASSERT_NE(south, nullptr);
    EXPECT_EQ(south->GetLabel()->ToRecord(), southLabel);
    EXPECT_EQ(south->GetLabelText(), "south\r\ndry since 2019");
    // The others as the layer shows them: its style, its label font, their names.
    CMapObject* north = layer->LoadObject(1, TRUE);
    ASSERT_NE(north, nullptr);
    EXPECT_TRUE(north->UsesLayerStyle());
    EXPECT_EQ(north->GetLabelText(), "north");
    EXPECT_EQ(north->GetLabel()->GetTextColor(), kLabelRed);
    MapLabelFontBlock font;
    layer->GetLabelProperties(font);
    EXPECT_EQ(font.textColor, kLabelRed);
    // Drawn as it was given, not in the layer's fill.
    EXPECT_GT(PixelsOf(layer, kPondFill), 2000);
    EXPECT_EQ(PixelsOf(layer, kLayerFill), 0);
    // Opening wrote nothing that a save would send to the table.
    EXPECT_FALSE(layer->HasUnsavedChanges());

    // Saved again unchanged, the workspace keeps the same entries.
    ASSERT_TRUE(window.GetMapModel()->SaveMapDatabase());
    EXPECT_EQ(Reader(workspace).Row("select count(*), group_concat(ObjectKey) from _TableObjectLook;"),
              (std::vector<std::string>{"3", "2,3"}));
}

TEST_F(WorkspaceLooks, TheEntryOfARowThatIsGoneGoesAtTheNextSave)
{
    GiveLooksAndSave();
    // Another program deletes the pond; the map deletes the south well.
    Psql("DELETE FROM wells WHERE name = 'pond'");
    {
        CMUIMap window;
        CMapLayer* layer = Reopen(window);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->GetObjectCount(), 2);
        // A node: the layer's until it is taken out.
        std::unique_ptr<CMapObject> south(layer->LoadObject(3, TRUE));
        ASSERT_TRUE(south);
        layer->RemoveObject(south.get());
        ASSERT_TRUE(window.GetMapModel()->SaveMapDatabase());
    }
    EXPECT_EQ(Psql("SELECT string_agg(name, ',') FROM wells"), "north");
    // The layer's label stays for the well that is left.
    EXPECT_EQ(Reader(workspace).Row("select count(*), count(ObjectKey) from _TableObjectLook;"),
              (std::vector<std::string>{"1", "0"}));
    // A new row of the same key is the other program's, and shows as the layer shows it.
    Psql("INSERT INTO wells (id, name, geom) VALUES (2, 'new pond', 'POINT(50 50)')");
    CMUIMap window;
    CMapLayer* layer = Reopen(window);
    ASSERT_NE(layer, nullptr);
    CMapObject* newPond = layer->LoadObject(2, TRUE);
    ASSERT_NE(newPond, nullptr);
    EXPECT_TRUE(newPond->UsesLayerStyle());
    EXPECT_EQ(newPond->GetLabelText(), "new pond");
}

TEST_F(WorkspaceLooks, AServerThatCannotBeReachedLosesNoLook)
{
    GiveLooksAndSave();
    CThrowawayPgCluster& cluster = CThrowawayPgCluster::ForTests();
    cluster.Stop();
    {
        CMUIMap window;
        boxes.Clear();
        window.LoadWorkspace(workspace);
        ASSERT_EQ(window.GetMapModel()->GetLayerCount(), 0);
        // The map is saved meanwhile, with the layer listed and unopened.
        Fill(window, {kTwoLayers[0]});
        ASSERT_TRUE(window.GetMapModel()->SaveMapDatabase());
    }
    cluster.Start();
    CMUIMap window;
    boxes.Clear();
    window.LoadWorkspace(workspace);
    ASSERT_EQ(window.GetMapModel()->GetLayerCount(), 2);
    // At its place among the rows, below the layer added meanwhile.
    CMapLayer* layer = window.GetMapModel()->GetLayerAt(0);
    ASSERT_EQ(layer->GetName(), "wells");
    std::unique_ptr<CMapObject> pond(layer->LoadObject(2, TRUE));
    ASSERT_TRUE(pond);
    EXPECT_EQ(pond->GetOwnStyle()->ToRecord(), pondStyle);
    CMapObject* south = layer->LoadObject(3, TRUE);
    ASSERT_NE(south, nullptr);
    EXPECT_EQ(south->GetLabel()->ToRecord(), southLabel);
}

// A map whose table objects show as their layer shows them writes no entries,
// and a workspace written before there were any opens as it did, its label
// field labelling the objects.
TEST_F(WorkspaceLooks, AWorkspaceWithoutEntriesStaysWithoutThem)
{
    {
        CMUIMap window;
        CMapLayer* layer = OpenTable(window, "wells");
        ASSERT_NE(layer, nullptr);
        layer->GetStyle()->SetPenColor(RGB(10, 20, 30));
        // The label options: names in the default font.
        layer->SetLabelFieldIndex(layer->FindField("name"));
        layer->UpdateLabelTexts();
        layer->SetLabelPropertiesForAll(MapLabelFontBlock::Defaults());
        ASSERT_TRUE(window.SaveWorkspace(workspace));
    }
    EXPECT_EQ(Reader(workspace).Row("select count(*) from sqlite_master where name='_TableObjectLook';"),
              (std::vector<std::string>{"0"}));
    CMUIMap window;
    CMapLayer* layer = Reopen(window);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->GetStyle()->GetPenColor(), RGB(10, 20, 30));
    std::unique_ptr<CMapObject> pond(layer->LoadObject(2, TRUE));
    ASSERT_TRUE(pond);
    EXPECT_TRUE(pond->UsesLayerStyle());
    EXPECT_EQ(pond->GetLabelText(), "pond");
    ASSERT_TRUE(window.GetMapModel()->SaveMapDatabase());
    EXPECT_EQ(Reader(workspace).Row("select count(*) from sqlite_master where name='_TableObjectLook';"),
              (std::vector<std::string>{"0"}));
}

// Entries another hand damaged cost only themselves: a label record of
// another size (which would read as of another layout than the working
// file's), a key that is no number; the layer opens whole and quietly.
TEST_F(WorkspaceLooks, ADamagedEntryIsPassedOver)
{
    GiveLooksAndSave();
    Reader damage(workspace);
    damage.Exec("update _TableObjectLook set LabelRecord = zeroblob(124) where ObjectKey = 3;");
    damage.Exec("insert into _TableObjectLook values('wells', 'north', x'00', x'00', 'x');");
    CMUIMap window;
    CMapLayer* layer = Reopen(window);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->GetObjectCount(), 3);
    CMapObject* south = layer->LoadObject(3, TRUE);
    ASSERT_NE(south, nullptr);
    EXPECT_EQ(south->GetLabelText(), "south\r\ndry since 2019");
    EXPECT_EQ(south->GetLabel()->GetTextColor(), kLabelRed);
    std::unique_ptr<CMapObject> pond(layer->LoadObject(2, TRUE));
    ASSERT_TRUE(pond);
    EXPECT_EQ(pond->GetOwnStyle()->ToRecord(), pondStyle);
}

// A table keyed by text numbers its objects as it is read, so that another
// program's write can give a row another id at the next opening: the
// workspace keeps the looks by the rows' keys, and each comes back to its row.
TEST_F(WorkspaceLooks, ALookOfATableKeyedByTextComesBackToItsRowByTheKey)
{
    Psql("DROP TABLE IF EXISTS marks; CREATE TABLE marks (code text PRIMARY KEY, name text, geom geometry(Point, 0));"
         "INSERT INTO marks VALUES ('m-2', 'two', 'POINT(20 20)'), ('m''3', 'three', 'POINT(30 30)')");
    // The id of the object named `name`, 0 for none.
    const auto idOf = [](CMapLayer* layer, const char* name) {
        for (int id = 1; id <= layer->GetObjectCount(); ++id) {
            CMapObject* mark = layer->LoadObject(id, TRUE);   // a node: the layer's own
            if (mark && mark->GetAttributeText(layer->FindField("name")) == name)
                return id;
        }
        return 0;
    };
    int given = 0;
    {
        CMUIMap window;
        CMapLayer* layer = OpenTable(window, "marks");
        ASSERT_NE(layer, nullptr);
        ASSERT_FALSE(layer->IsReadOnly()) << layer->GetStore().GetReadOnlyReason().GetString();
        given = idOf(layer, "three");
        CMapObject* three = layer->LoadObject(given, TRUE);
        ASSERT_NE(three, nullptr);
        three->GetLabel()->SetText("three's own");
        three->GetLabel()->SetAnchor(CFloatPoint(31.5f, 29.25f));
        three->GetLabel()->Save();
        southLabel = three->GetLabel()->ToRecord();
        ASSERT_TRUE(window.SaveWorkspace(workspace));
    }
    EXPECT_EQ(Reader(workspace).Row("select ObjectKey from _TableObjectLook where LayerName = 'marks';"),
              (std::vector<std::string>{"key:m'3"}));
    // Written again by another program, the row 'm-2' is read after the other.
    Psql("UPDATE marks SET name = name WHERE code = 'm-2'");

    CMUIMap window;
    CMapLayer* layer = Reopen(window);
    ASSERT_NE(layer, nullptr);
    const int three = idOf(layer, "three"), two = idOf(layer, "two");
    ASSERT_NE(three, given) << "the rows kept their ids: the test shows nothing";
    EXPECT_EQ(layer->LoadObject(three, TRUE)->GetLabelText(), "three's own");
    EXPECT_EQ(layer->LoadObject(three, TRUE)->GetLabel()->ToRecord(), southLabel);
    EXPECT_NE(layer->LoadObject(two, TRUE)->GetLabelText(), "three's own");
    EXPECT_FALSE(layer->HasUnsavedChanges());
}
