// Image objects kept decoded by their layer between drawings: a repaint reads
// no picture, and whatever changes the row (an edit, a move, undo and redo, a
// deletion, another class registered for the kind) draws the new state, which
// must be exactly what drawing the rows afresh gives. Memory stays within the
// layer's budget.
#include "tests/model/objects/LayerTestSupport.h"
#include "tests/model/objects/SurfaceTestSupport.h"

#include "model/layers/KeptObjects.h"
#include "model/layers/MapObjectKinds.h"
#include "model/objects/MapImage.h"

namespace {

constexpr int kSize = 64;

// A 24-bit picture whose every pixel has the colour (red, green, blue), with
// a darker stripe in its top row so that flips and shifts show.
CRasterImage Solid(int width, int height, BYTE red, BYTE green, BYTE blue)
{
    CRasterImage image(width, height, 24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const BYTE shade = y == height - 1 ? 2 : 1;
            image.SetPixelColor(x, y, RGBQUAD{BYTE(blue / shade), BYTE(green / shade), BYTE(red / shade), 0});
        }
    return image;
}

// Draws its device boundary in one colour, whatever its picture: a class
// registered for the image kind in place of the program's own.
class MarkedImage : public CMapImage {
public:
    void Draw(CDC* pDC, const RECT*, double* originX, double* originY, double* zoom) override
    {
        const CDoubleRect d = GetDeviceBoundary(originX, originY, zoom);
        pDC->FillSolidRect((int)d.left, (int)d.bottom, (int)(d.right - d.left), (int)(d.top - d.bottom),
                           RGB(0, 255, 0));
    }
};

class KeptImage : public LayerFile {
protected:
    // An image object of `picture` placed with its upper-left corner at (x, y),
    // one map unit per pixel, added to the layer; returns its id.
    int AddImage(const CRasterImage& picture, const char* name, double x, double y)
    {
        const CString path = folder.File(name);
        CRasterImage copy(picture);
        EXPECT_TRUE(copy.Save(path, 1)) << copy.GetLastError();
        CMapImage image;
        EXPECT_TRUE(image.LoadFromFile(path, x, y));
        layer->AddObject(&image, TRUE);
        return image.GetMapeID();
    }

    // The map drawn at zoom 1 from the origin, every pixel of it.
    std::vector<COLORREF> Drawing()
    {
        Surface surface(kSize);
        RECT client = surface.Client();
        model.SetClientRect(client);
        double x = 0, y = 0, zoom = 1;
        model.Draw(&surface.dc, &client, &x, &y, &zoom);
        std::vector<COLORREF> pixels;
        for (int py = 0; py < kSize; ++py)
            for (int px = 0; px < kSize; ++px)
                pixels.push_back(surface.dc.GetPixel(px, py));
        return pixels;
    }

    // The drawing of objects built afresh from every row, in id order, which
    // leaves what the layer keeps alone.
    std::vector<COLORREF> FreshDrawing()
    {
        Surface surface(kSize);
        RECT client = surface.Client();
        model.SetClientRect(client);
        double x = 0, y = 0, zoom = 1;
        CArray<int, int> ids;
        layer->GetAllIDs(ids, true);
        for (INT_PTR i = 0; i < ids.GetSize(); ++i)
            if (const std::unique_ptr<CMapObject> object = ReadObject(layer, ids[i]))
                object->Draw(&surface.dc, &client, &x, &y, &zoom);
        std::vector<COLORREF> pixels;
        for (int py = 0; py < kSize; ++py)
            for (int px = 0; px < kSize; ++px)
                pixels.push_back(surface.dc.GetPixel(px, py));
        return pixels;
    }

    // The repaint from what the layer keeps is the drawing from the rows.
    void ExpectKeptDrawingIsFresh(const char* what)
    {
        const std::vector<COLORREF> kept = Drawing();
        EXPECT_TRUE(kept == FreshDrawing()) << what;
    }

    static COLORREF At(const std::vector<COLORREF>& pixels, int x, int y) { return pixels[(size_t)(y * kSize + x)]; }

    // The object of row `id` as a tool gets it, edited and saved by `edit`.
    void EditRow(int id, const std::function<void(CMapImage&)>& edit)
    {
        std::unique_ptr<CMapObject> object(layer->LoadObject(id, TRUE));
        ASSERT_TRUE(object);
        auto* image = dynamic_cast<CMapImage*>(object.get());
        ASSERT_TRUE(image);
        edit(*image);
        image->SaveChanges();
    }

    void Move(int id, double dx, double dy)
    {
        EditRow(id, [&](CMapImage& image) {
            CDoubleRect r = image.GetBoundary();
            r.left += dx, r.right += dx, r.bottom += dy, r.top += dy;
            image.SetIndexStale(TRUE);
            image.SetBoundary(r);
            image.SetBoundaryModified(TRUE);
        });
    }
};

TEST_F(KeptImage, ARepaintDrawsTheKeptPictureWithoutReadingTheRowsPicture)
{
    const int id = AddImage(Solid(16, 16, 200, 40, 40), "red.bmp", 0, 16);
    EXPECT_EQ(layer->GetKeptObjects().Count(), 1u) << "kept when it was added";
    const std::vector<COLORREF> first = Drawing();
    EXPECT_TRUE(first == FreshDrawing());
    EXPECT_EQ(At(first, 8, 56), RGB(200, 40, 40));
    EXPECT_EQ(At(first, 8, 48), RGB(100, 20, 20)) << "the top row is on top";
    EXPECT_EQ(At(first, 20, 56), RGB(255, 255, 255));

    // Bytes of the same length that no decoder takes, written behind the
    // layer's back: a repaint that decoded the row would draw nothing.
    Exec("update _MapGeoData set mapeGeoData=zeroblob(length(mapeGeoData));");
    const std::unique_ptr<CMapObject> reread = ReadObject(layer, id);
    ASSERT_TRUE(reread);
    EXPECT_FALSE(static_cast<CMapImage*>(reread.get())->HasImage());
    EXPECT_TRUE(Drawing() == first);
}

TEST_F(KeptImage, AReopenedLayerDecodesOnceAtTheFirstDrawing)
{
    AddImage(Solid(16, 16, 30, 90, 210), "blue.bmp", 0, 16);
    CMapModel other;
    CMapLayer* again = Reopen(other);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->GetKeptObjects().Count(), 0u);
    Surface surface(kSize);
    RECT client = surface.Client();
    other.SetClientRect(client);
    double x = 0, y = 0, zoom = 1;
    other.Draw(&surface.dc, &client, &x, &y, &zoom);
    EXPECT_EQ(surface.dc.GetPixel(8, 56), RGB(30, 90, 210));
    EXPECT_EQ(again->GetKeptObjects().Count(), 1u);
    const CMapObject* kept = again->GetKeptObjects().Peek(1);
    other.Draw(&surface.dc, &client, &x, &y, &zoom);
    EXPECT_EQ(again->GetKeptObjects().Peek(1), kept) << "the second drawing builds nothing";
}

TEST_F(KeptImage, EditsMovesAndLightDrawTheirNewState)
{
    const int id = AddImage(Solid(16, 16, 120, 60, 30), "picture.bmp", 0, 16);
    const int other = AddImage(Solid(8, 8, 10, 200, 10), "green.bmp", 40, 40);
    Drawing();

    Move(id, 20, 10);
    const std::vector<COLORREF> moved = Drawing();
    EXPECT_EQ(At(moved, 28, 46), RGB(120, 60, 30));
    EXPECT_EQ(At(moved, 8, 60), RGB(255, 255, 255)) << "nothing left where it was";
    ExpectKeptDrawingIsFresh("moved");

    // The registration dialog's light values and transparency.
    EditRow(id, [](CMapImage& image) {
        image.m_nBrightness = 40;
        image.m_nContrast = -20;
        image.GetStyle()->SetModified(TRUE);
    });
    const std::vector<COLORREF> lit = Drawing();
    EXPECT_NE(At(lit, 28, 46), RGB(120, 60, 30));
    ExpectKeptDrawingIsFresh("lit");

    EditRow(other, [](CMapImage& image) {
        image.SetTransparent(1);
        image.SetTransparentColor(RGB(10, 200, 10));
        image.GetStyle()->SetModified(TRUE);
    });
    ExpectKeptDrawingIsFresh("transparent");
    EXPECT_EQ(layer->GetKeptObjects().Count(), 2u);
}

TEST_F(KeptImage, UndoAndRedoDrawTheStateTheyRestore)
{
    const int id = AddImage(Solid(16, 16, 220, 180, 20), "yellow.bmp", 0, 16);
    const std::vector<COLORREF> before = Drawing();

    // A move recorded as tools record it: the copy of the object before it.
    {
        std::unique_ptr<CMapObject> current(layer->LoadObject(id, TRUE));
        ASSERT_TRUE(current);
        CList<CMapObject*, CMapObject*> copies;
        copies.AddTail(current->Clone(nullptr));
        layer->RecordEdit(copies, CMapHistoryEntry::kChanged);
    }
    Move(id, 30, 0);
    const std::vector<COLORREF> after = Drawing();
    ASSERT_NE(after, before);

    layer->Undo();
    EXPECT_TRUE(Drawing() == before);
    EXPECT_TRUE(before == FreshDrawing());
    layer->Redo();
    EXPECT_TRUE(Drawing() == after);
    EXPECT_TRUE(after == FreshDrawing());
}

TEST_F(KeptImage, ADeletedImageIsForgottenAndNoLongerDrawn)
{
    const int id = AddImage(Solid(16, 16, 90, 0, 90), "purple.bmp", 0, 16);
    Drawing();
    std::unique_ptr<CMapObject> object(layer->LoadObject(id, TRUE));
    ASSERT_TRUE(object);
    layer->RemoveObject(object.get());
    EXPECT_EQ(layer->GetKeptObjects().Count(), 0u);
    EXPECT_EQ(At(Drawing(), 8, 56), RGB(255, 255, 255));
}

TEST_F(KeptImage, AnotherClassRegisteredForTheKindDrawsAtOnce)
{
    AddImage(Solid(16, 16, 200, 40, 40), "red.bmp", 0, 16);
    Drawing();
    const ObjectKindCreator previous =
        RegisterObjectKind(MAP_OBJECT_IMAGE, []() -> CMapObject* { return new MarkedImage; });
    const std::vector<COLORREF> marked = Drawing();
    RegisterObjectKind(MAP_OBJECT_IMAGE, previous);
    EXPECT_EQ(At(marked, 8, 56), RGB(0, 255, 0));
    EXPECT_EQ(At(Drawing(), 8, 56), RGB(200, 40, 40)) << "and the program's own class again after";
}

TEST_F(KeptImage, KeptPicturesStayWithinTheBudget)
{
    for (int i = 0; i < 4; ++i) {
        const std::string name = "tile" + std::to_string(i) + ".bmp";
        AddImage(Solid(16, 16, BYTE(40 * i), 100, 200), name.c_str(), 16.0 * i, 64);
    }
    const size_t one = layer->GetKeptObjects().HeldBytes() / layer->GetKeptObjects().Count();
    ASSERT_GT(one, 16u * 16u * 3u);
    layer->GetKeptObjects().SetBudget(one * 5 / 2);
    EXPECT_LE(layer->GetKeptObjects().HeldBytes(), one * 5 / 2);
    for (int round = 0; round < 3; ++round) {
        ExpectKeptDrawingIsFresh("within the budget");
        EXPECT_EQ(layer->GetKeptObjects().Count(), 2u);
        EXPECT_LE(layer->GetKeptObjects().HeldBytes(), one * 5 / 2);
    }
    // A picture larger than the whole budget is drawn, never kept.
    layer->GetKeptObjects().SetBudget(one / 2);
    const std::vector<COLORREF> drawn = Drawing();
    EXPECT_EQ(layer->GetKeptObjects().Count(), 0u);
    EXPECT_EQ(At(drawn, 8, 8), RGB(0, 100, 200));
}

TEST_F(KeptImage, ClosingTheLayerLetsEveryPictureGo)
{
    AddImage(Solid(16, 16, 200, 40, 40), "red.bmp", 0, 16);
    Drawing();
    ASSERT_EQ(layer->GetKeptObjects().Count(), 1u);
    layer->CloseDatabase();
    EXPECT_EQ(layer->GetKeptObjects().Count(), 0u);
    EXPECT_EQ(layer->GetKeptObjects().HeldBytes(), 0u);
}

} // namespace
