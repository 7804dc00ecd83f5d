// The map locator and printing in the running application: the locator shows
// the active map with a red frame around what the map window shows and moves the
// map where it is clicked; Print puts the whole map on a PDF page as the map
// window draws it at the same scale; Print Preview and Print Setup.
#include "app/MainFrm.h"
#include "app/MapLocator.h"
#include "app/PrintPlacement.h"
#include "mapwindow/MUIMap.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapModel.h"
#include "model/objects/MapImage.h"
#include "model/objects/MapNode.h"
#include "model/polygons/MapPolyline.h"
#include "model/polygons/MapPolygon.h"
#include "platform/base/Profile.h"
#include "platform/dialogs/PrintDialog.h"
#include "platform/frames/PrintPreview.h"
#include "platform/testing/CmdUIProbe.h"
#include "platform/testing/DialogAnswerer.h"
#include "platform/wnd/WndTestInput.h"
#include "raster/image/RasterImage.h"
#include "resources/resource.h"
#include "tests/app/shell/AppTestSupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

namespace {

using apptest::ActiveDocument;

constexpr COLORREF kLake = RGB(30, 90, 200);
constexpr COLORREF kIsland = RGB(20, 160, 40);
constexpr COLORREF kRed = RGB(255, 0, 0);

// A workspace with one layer: a blue lake over (0, 0)-(scale x 3, scale x 2)
// and a green island in its upper-left quarter, so that up and down, left and
// right differ on every picture of the map.
CString MakeLakeWorkspace(const testsupport::TempFolder& folder, double scale = 1000)
{
    const CString path = folder.File("lake.kwz");
    {
        CMUIMap writer;
        writer.GetMapModel()->AddLayer(new CMapLayer("Water"));
        EXPECT_TRUE(writer.SaveWorkspace(path));
    }
    CMUIMap filler;
    filler.LoadWorkspace(path);
    CMapModel* map = filler.GetMapModel();
    const auto add = [&](std::vector<CFloatPoint> points, COLORREF colour) {
        auto* polygon = new CMapPolygon;
        for (const CFloatPoint& p : points)
            polygon->AddPoint(p);
        CMapStyle* style = polygon->GetStyle();
        style->SetPenStyle(MAPPEN_SOLID);
        style->SetPenColor(colour);
        style->SetBrushStyle(MAPBRUSH_SOLID);
        style->SetBrushColor(colour);
        map->GetLayerAt(0)->AddObject(polygon, TRUE);
        delete polygon;
    };
    const float s = (float)scale;
    add({{0, 0}, {3 * s, 0}, {3 * s, 2 * s}, {0, 2 * s}}, kLake);
    add({{0.2f * s, 1.2f * s}, {1.2f * s, 1.2f * s}, {1.2f * s, 1.8f * s}, {0.2f * s, 1.8f * s}}, kIsland);
    map->RecalcExtent();
    EXPECT_TRUE(map->SaveMapDatabase());
    return path;
}

// The bounds of the pixels of `colour` in a window's surface; empty without any.
CRect BoundsOf(CWnd& wnd, COLORREF colour)
{
    CRect client;
    wnd.GetClientRect(&client);
    CRect bounds(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
    for (int y = 0; y < client.Height(); ++y)
        for (int x = 0; x < client.Width(); ++x)
            if (wnd.GetSurfacePixel(x, y) == colour) {
                bounds.left = std::min<LONG>(bounds.left, x);
                bounds.top = std::min<LONG>(bounds.top, y);
                bounds.right = std::max<LONG>(bounds.right, x + 1);
                bounds.bottom = std::max<LONG>(bounds.bottom, y + 1);
            }
    return bounds.left == INT_MAX ? CRect() : bounds;
}

// A binary PPM file as rows of colours.
struct Picture {
    int width = 0, height = 0;
    std::vector<COLORREF> pixels;
    COLORREF At(int x, int y) const { return pixels[(size_t)y * width + x]; }
};

bool ReadPpm(const std::string& path, Picture& picture)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    in >> magic >> picture.width >> picture.height >> maxval;
    in.get();
    if (magic != "P6" || maxval != 255 || picture.width <= 0 || picture.height <= 0)
        return false;
    std::vector<unsigned char> bytes((size_t)picture.width * picture.height * 3);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), (std::streamsize)bytes.size()))
        return false;
    picture.pixels.resize((size_t)picture.width * picture.height);
    for (size_t i = 0; i < picture.pixels.size(); ++i)
        picture.pixels[i] = RGB(bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2]);
    return true;
}

// Colours through a PDF writer and reader may move by a few steps.
bool Near(COLORREF a, COLORREF b)
{
    return std::abs(GetRValue(a) - GetRValue(b)) <= 12 && std::abs(GetGValue(a) - GetGValue(b)) <= 12 &&
           std::abs(GetBValue(a) - GetBValue(b)) <= 12;
}

// The bounds of the pixels nearly `colour` among width x height pixels.
CRect BoundsNear(int width, int height, std::function<COLORREF(int, int)> pixel, COLORREF colour)
{
    CRect bounds(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (Near(pixel(x, y), colour)) {
                bounds.left = std::min<LONG>(bounds.left, x);
                bounds.top = std::min<LONG>(bounds.top, y);
                bounds.right = std::max<LONG>(bounds.right, x + 1);
                bounds.bottom = std::max<LONG>(bounds.bottom, y + 1);
            }
    return bounds.left == INT_MAX ? CRect() : bounds;
}

// The first pixel of nearly `colour`, row by row from the top; (-1, -1) for none.
CPoint FirstOf(const Picture& picture, COLORREF colour)
{
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (Near(picture.At(x, y), colour))
                return CPoint(x, y);
    return CPoint(-1, -1);
}

// The pages of a PDF file and its first page rendered by poppler at `dpi`.
int PdfPages(const std::string& pdf)
{
    const std::string info = pdf + ".info";
    if (std::system(("pdfinfo '" + pdf + "' > '" + info + "'").c_str()) != 0)
        return -1;
    std::ifstream in(info);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("Pages:", 0) == 0)
            return std::atoi(line.c_str() + 6);
    return -1;
}

bool RenderPdf(const std::string& pdf, int dpi, Picture& picture)
{
    const std::string stem = pdf + ".page";
    const std::string command =
        "pdftoppm -r " + std::to_string(dpi) + " -f 1 -l 1 -singlefile '" + pdf + "' '" + stem + "'";
    return std::system(command.c_str()) == 0 && ReadPpm(stem + ".ppm", picture);
}

class PrintLocator : public apptest::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        m_savedPrinter = AfxGetPrinterSettings();
    }
    void TearDown() override
    {
        AfxGetPrinterSettings() = m_savedPrinter;
        // Print Setup keeps its page in the profile, which the next test's start would read.
        AfxWriteProfileString("Page Setup", nullptr, nullptr);
        AppTest::TearDown();
    }
    CMainFrame* Start() { return Start(m_app); }
    CMainFrame* Start(CKolvoApp& app)
    {
        char name[] = "mapeditor";
        char* argv[] = {name};
        app.SetCommandLine(1, argv);
        DialogAnswerer splash(IDOK);
        EXPECT_TRUE(app.StartUp());
        auto* frame = dynamic_cast<CMainFrame*>(app.m_pMainWnd);
        if (frame) {
            frame->MoveWindow(0, 0, 800, 600);
            AfxTestProcessEvents();
        }
        return frame;
    }
    CKolvoDoc* Open(CMainFrame* frame, const CString& path)
    {
        DialogAnswerer answers;
        answers.ThenFile(path);
        Command(frame, ID_FILE_OPEN);
        AfxTestProcessEvents();
        return ActiveDocument(frame);
    }
    // Prints the active map through File > Print into `pdf` at `dpi`.
    void PrintToPdf(CMainFrame* frame, const std::string& pdf, int dpi)
    {
        DialogAnswerer answers;
        answers.Then([&](CWnd& w) {
            auto& dialog = dynamic_cast<CPrintDialog&>(w);
            EXPECT_FALSE(dialog.IsSetup());
            dialog.m_settings.outputFile = pdf.c_str();
            dialog.m_settings.resolution = dpi;
            return IDOK;
        });
        Command(frame, ID_FILE_PRINT);
    }

    // File > Print Setup, where `choose` changes the printer and OK is pressed.
    void PrintSetup(CMainFrame* frame, std::function<void(PrinterSettings&)> choose)
    {
        DialogAnswerer answers;
        answers.Then([&](CWnd& w) {
            auto& dialog = dynamic_cast<CPrintDialog&>(w);
            EXPECT_TRUE(dialog.IsSetup());
            choose(dialog.m_settings);
            return IDOK;
        });
        Command(frame, ID_FILE_PRINT_SETUP);
    }

    PrinterSettings m_savedPrinter;
    testsupport::TempFolder m_folder{"kv_print_"};
};

TEST(MapLocatorMarker, FollowsTheViewAndStaysInsideTheLocator)
{
    struct Case {
        const char* what;
        double xOff, yOff, zoom;
        CRect marker;
    };
    // A locator of 300 x 200 showing (0, 0)-(3000, 2000) at 10 units per pixel;
    // a map window of 600 x 400.
    for (const Case& c : {
             Case{"the whole map: clamped to the edges", 0, 0, 5, CRect(2, 0, 299, 200)},
             Case{"a quarter in the middle", 750, 500, 2.5, CRect(75, 50, 225, 150)},
             Case{"beyond the lower left: kept 2 pixels in", -500, -500, 1, CRect(2, 199, 62, 250)},
         }) {
        const CRect marker = LocatorMarker(300, 200, 0, 0, 10, c.xOff, c.yOff, c.zoom, 600, 400);
        EXPECT_EQ(marker, c.marker) << c.what;
    }
}

// The printed map's box in screen pixels (96 per inch) on printable areas given
// in millimetres: at most 190 mm x 280 mm, its shape the map's, in the middle;
// filling the area when asked.
TEST(PrintedMapBox, IsTheFitOrTheAreaInTheMiddleOfThePrintableArea)
{
    const auto px = [](double mm) { return mm / 25.4 * 96; };
    struct Case {
        const char* what;
        CDoubleRect extent;
        double areaWidth, areaHeight;   // mm
        bool fill;
        double width, height;           // mm
    };
    for (const Case& c : {
             Case{"A4: 190 mm wide", CDoubleRect(0.0, 0.0, 3000.0, 2000.0), 200, 287, false, 190, 126.67},
             Case{"a tall map: 280 mm high", CDoubleRect(0.0, 0.0, 1000.0, 4000.0), 200, 287, false, 70, 280},
             Case{"A6: the area's width", CDoubleRect(0.0, 0.0, 3000.0, 2000.0), 95, 138, false, 95, 63.33},
             Case{"A3: the fit", CDoubleRect(0.0, 0.0, 3000.0, 2000.0), 277, 400, false, 190, 126.67},
             Case{"A3 filled", CDoubleRect(0.0, 0.0, 3000.0, 2000.0), 277, 400, true, 277, 184.67},
             Case{"a line across: one pixel high", CDoubleRect(0.0, 5.0, 3000.0, 5.0), 200, 287, false, 190, 0.26},
         }) {
        const CRect box = PrintedMapBox(c.extent, px(c.areaWidth), px(c.areaHeight), 96, c.fill);
        EXPECT_NEAR(box.Width(), px(c.width), 1) << c.what;
        EXPECT_NEAR(box.Height(), std::max(1.0, px(c.height)), 1) << c.what;
        // Each edge rounded on its own.
        EXPECT_NEAR(box.left, px(c.areaWidth) - box.right, 1.5) << c.what << ": not in the middle";
        EXPECT_NEAR(box.top, px(c.areaHeight) - box.bottom, 1.5) << c.what << ": not in the middle";
    }
    EXPECT_TRUE(PrintedMapBox(CDoubleRect(), px(200), px(287), 96, false).IsRectEmpty()) << "no extent";
    EXPECT_TRUE(PrintedMapBox(CDoubleRect(0.0, 0.0, 10.0, 10.0), 0, 0, 96, false).IsRectEmpty()) << "no area";
}

TEST_F(PrintLocator, TheLocatorShowsTheMapAndFollowsTheViewBothWays)
{
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    CMapLocator* locator = CMapLocator::GetLocator();
    ASSERT_NE(locator, nullptr);
    EXPECT_FALSE(locator->IsWindowVisible()) << "no map to show yet";
    CString title;
    locator->GetWindowText(title);
    EXPECT_EQ(title, CString("MapLocator"));
    CRect client;
    locator->GetClientRect(&client);

    CKolvoDoc* doc = Open(frame, MakeLakeWorkspace(m_folder));
    ASSERT_NE(doc, nullptr);
    CMUIMap* map = doc->GetMapWnd();
    EXPECT_EQ(locator->GetMapWindow(), map);
    ASSERT_TRUE(locator->IsWindowVisible()) << "the new view shows it";
    AfxTestProcessEvents();

    // The whole map: lake and island in their places, the island up and left.
    const CRect lake = BoundsOf(*locator, kLake), island = BoundsOf(*locator, kIsland);
    ASSERT_FALSE(lake.IsRectEmpty());
    ASSERT_FALSE(island.IsRectEmpty());
    EXPECT_LT(island.CenterPoint().x, lake.CenterPoint().x);
    EXPECT_LT(island.CenterPoint().y, lake.CenterPoint().y);

    // The map shown at four times the scale: the red frame shrinks to a quarter.
    const CRect whole = BoundsOf(*locator, kRed);
    ASSERT_FALSE(whole.IsRectEmpty());
    map->GetMapModel()->SetZoom(map->GetZoom() / 4);
    map->InvalidateMap(nullptr, FALSE);
    AfxTestProcessEvents();
    const CRect quarter = BoundsOf(*locator, kRed);
    ASSERT_FALSE(quarter.IsRectEmpty());
    EXPECT_LT(quarter.Width(), whole.Width() / 2);
    EXPECT_GT(quarter.Width(), whole.Width() / 8);

    // A click on the island brings it to the middle of the map window and the
    // red frame around the click.
    const CPoint click = island.CenterPoint();
    AfxTestMouse(locator->GetSafeHwnd(), WM_LBUTTONDOWN, click.x, click.y, MK_LBUTTON);
    AfxTestMouse(locator->GetSafeHwnd(), WM_LBUTTONUP, click.x, click.y, 0);
    AfxTestProcessEvents();
    CRect mapClient;
    map->GetClientRect(&mapClient);
    EXPECT_EQ(map->GetSurfacePixel(mapClient.Width() / 2, mapClient.Height() / 2), kIsland);
    const CRect moved = BoundsOf(*locator, kRed);
    EXPECT_NEAR(moved.CenterPoint().x, click.x, 2);
    EXPECT_NEAR(moved.CenterPoint().y, click.y, 2);

    // View > MapLocator hides it and shows it again, checked while it shows.
    EXPECT_TRUE(CmdUIProbe::Update(*frame, ID_VIEW_MAP_LOCATOR).checked);
    Command(frame, ID_VIEW_MAP_LOCATOR);
    EXPECT_FALSE(locator->IsWindowVisible());
    const CmdUIProbe hidden = CmdUIProbe::Update(*frame, ID_VIEW_MAP_LOCATOR);
    EXPECT_TRUE(hidden.enabled);
    EXPECT_FALSE(hidden.checked);
    Command(frame, ID_VIEW_MAP_LOCATOR);
    EXPECT_TRUE(locator->IsWindowVisible());

    // The last map closed, the locator goes and keeps no window of it.
    m_app.CloseAllDocuments(TRUE);
    AfxTestProcessEvents();
    EXPECT_FALSE(locator->IsWindowVisible());
    EXPECT_EQ(locator->GetMapWindow(), nullptr);

    // The next map brings it back, on that map, even after it was hidden by hand.
    Command(frame, ID_FILE_NEW);
    EXPECT_TRUE(locator->IsWindowVisible());
    ASSERT_NE(ActiveDocument(frame), nullptr);
    EXPECT_EQ(locator->GetMapWindow(), ActiveDocument(frame)->GetMapWnd());
    Command(frame, ID_VIEW_MAP_LOCATOR);
    EXPECT_FALSE(locator->IsWindowVisible());
    Command(frame, ID_FILE_NEW);
    EXPECT_TRUE(locator->IsWindowVisible());
    EXPECT_EQ(locator->GetMapWindow(), ActiveDocument(frame)->GetMapWnd());
}

TEST_F(PrintLocator, AMapWithoutLayersLeavesTheLocatorBlank)
{
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    Command(frame, ID_FILE_NEW);
    CMapLocator* locator = CMapLocator::GetLocator();
    ASSERT_TRUE(locator && locator->IsWindowVisible());
    AfxTestProcessEvents();
    EXPECT_TRUE(BoundsOf(*locator, kRed).IsRectEmpty());
}

// The page holds the whole map, 190 mm wide at most, pixel for pixel as the map
// window draws it at the page's scale. At 254 dpi a printer pixel is 0.1 mm,
// the unit the map is printed in.
TEST_F(PrintLocator, PrintPutsTheMapOnAPdfPageAsTheWindowDrawsIt)
{
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    CKolvoDoc* doc = Open(frame, MakeLakeWorkspace(m_folder));
    ASSERT_NE(doc, nullptr);
    const std::string pdf = m_folder.Path() + "/map.pdf";
    PrintToPdf(frame, pdf, 254);
    ASSERT_TRUE(std::filesystem::exists(pdf));
    EXPECT_EQ(PdfPages(pdf), 1);
    Picture page;
    ASSERT_TRUE(RenderPdf(pdf, 254, page));

    // Where the lake starts on the page: the printable area's corner.
    const CPoint corner = FirstOf(page, kLake);
    const int left = corner.x, top = corner.y;
    ASSERT_GE(top, 0) << "the lake is on the page";

    // The map window at the page's scale: 3000 units over 1900 pixels.
    CMUIMap* map = doc->GetMapWnd();
    const double zoom = std::max(3000.0 / 1900, 2000.0 / 2800);
    CRect client;
    map->GetClientRect(&client);
    map->GetMapModel()->SetZoom(zoom);
    map->SetViewOrigin(0, 2000 - client.Height() * zoom);
    map->UpdateWindow();
    AfxTestProcessEvents();
    int compared = 0, differing = 0;
    for (int y = 0; y < client.Height(); ++y)
        for (int x = 0; x < client.Width(); ++x) {
            const COLORREF shown = map->GetSurfacePixel(x, y);
            if (shown != kLake && shown != kIsland)
                continue;
            ++compared;
            differing += !Near(page.At(left + x, top + y), shown);
        }
    EXPECT_GT(compared, client.Width() * client.Height() / 2);
    EXPECT_LT(differing, compared / 200) << "pixels of the page that differ from the window's";
    // The lake is 1900 pixels wide on the page, 2000 / zoom = 1267 high.
    EXPECT_TRUE(Near(page.At(left + 1898, top + 1265), kLake));
    EXPECT_FALSE(Near(page.At(left + 1905, top + 600), kLake));
    EXPECT_FALSE(Near(page.At(left + 600, top + 1273), kLake));
}

// What the map sizes in pixels prints as large as the window shows it, and the
// page is white: a place's symbol as wide as on the screen, a line of one
// pixel as wide as a screen pixel, whatever the printer's resolution.
TEST_F(PrintLocator, SymbolsAndLinesPrintAsLargeAsTheScreenShowsThemOnAWhitePage)
{
    constexpr COLORREF kPlace = RGB(150, 0, 150), kRoad = RGB(120, 60, 0);
    const CString path = MakeLakeWorkspace(m_folder);
    {
        CMUIMap filler;
        filler.LoadWorkspace(path);
        CMapLayer* water = filler.GetMapModel()->GetLayerAt(0);
        auto* place = new CMapNode;
        place->SetPosition(2500, 500);
        place->GetStyle()->SetSymbolSize(16);
        place->GetStyle()->SetSymbolChar('n');
        place->GetStyle()->SetSymbolColor(kPlace);
        water->AddObject(place, TRUE);
        auto* road = new CMapPolyline;
        road->AddPoint(CFloatPoint(100, 300));
        road->AddPoint(CFloatPoint(2000, 300));
        road->GetStyle()->SetPenStyle(MAPPEN_SOLID);
        road->GetStyle()->SetPenWidth(1.0f);
        road->GetStyle()->SetPenColor(kRoad);
        water->AddObject(road, TRUE);
        delete road;
        ASSERT_TRUE(filler.GetMapModel()->SaveMapDatabase());
    }
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    CKolvoDoc* doc = Open(frame, path);
    ASSERT_NE(doc, nullptr);
    CMUIMap* map = doc->GetMapWnd();
    map->ZoomToExtent(nullptr);
    map->InvalidateMap(nullptr, TRUE);
    map->UpdateWindow();
    AfxTestProcessEvents();
    const CRect shown = BoundsOf(*map, kPlace);
    ASSERT_FALSE(shown.IsRectEmpty());

    for (const int dpi : {300, 600}) {
        SCOPED_TRACE(dpi);
        const std::string pdf = m_folder.Path() + "/sizes" + std::to_string(dpi) + ".pdf";
        PrintToPdf(frame, pdf, dpi);
        Picture page;
        ASSERT_TRUE(RenderPdf(pdf, dpi, page));
        const double scale = dpi / 96.0;
        const CRect printed = BoundsNear(page.width, page.height, [&](int x, int y) { return page.At(x, y); }, kPlace);
        EXPECT_NEAR(printed.Width(), shown.Width() * scale, 2 * scale);
        EXPECT_NEAR(printed.Height(), shown.Height() * scale, 2 * scale);
        // The road's thickness halfway along it.
        const CRect lake = BoundsNear(page.width, page.height, [&](int x, int y) { return page.At(x, y); }, kLake);
        const int column = lake.left + lake.Width() / 3;
        int thick = 0;
        for (int y = 0; y < page.height; ++y)
            thick += Near(page.At(column, y), kRoad);
        EXPECT_NEAR(thick, scale, 1.5);
        // White around the map on the printed part of the page, to the last bit.
        for (const int y : {lake.top - (int)(20 * scale), lake.bottom + (int)(20 * scale)})
            for (const int x : {lake.left, lake.CenterPoint().x, lake.right - 1})
                EXPECT_EQ(page.At(x, y), RGB(255, 255, 255)) << x << ", " << y;
    }
}

// A map far larger than the page, printed at a high resolution: one page with
// the whole map on it, made band by band.
TEST_F(PrintLocator, AHugeMapPrintsOnOnePageAtHighResolution)
{
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    CKolvoDoc* doc = Open(frame, MakeLakeWorkspace(m_folder, 5.0e6));
    ASSERT_NE(doc, nullptr);
    const std::string pdf = m_folder.Path() + "/huge.pdf";
    PrintToPdf(frame, pdf, 1200);
    ASSERT_TRUE(std::filesystem::exists(pdf));
    EXPECT_EQ(PdfPages(pdf), 1);
    Picture page;
    ASSERT_TRUE(RenderPdf(pdf, 30, page));
    int lake = 0, island = 0;
    for (COLORREF c : page.pixels) {
        lake += Near(c, kLake);
        island += Near(c, kIsland);
    }
    // 190 mm x 127 mm of lake at 30 dpi: about 224 x 150 pixels, a sixth of them island.
    EXPECT_GT(lake, 20000);
    EXPECT_GT(island, 3000);
}

TEST_F(PrintLocator, CancelledPrintWritesNothing)
{
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(Open(frame, MakeLakeWorkspace(m_folder)), nullptr);
    const std::string pdf = m_folder.Path() + "/none.pdf";
    DialogAnswerer answers;
    answers.Then([&](CWnd& w) {
        dynamic_cast<CPrintDialog&>(w).m_settings.outputFile = pdf.c_str();
        return IDCANCEL;
    });
    Command(frame, ID_FILE_PRINT);
    EXPECT_FALSE(std::filesystem::exists(pdf));
    EXPECT_TRUE(AfxGetPrinterSettings().outputFile.IsEmpty()) << "a cancelled dialog keeps the printer";
}

TEST_F(PrintLocator, PreviewShowsThePageAndSetupKeepsThePrinter)
{
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    // Print Setup with no map open: landscape is kept for what is printed next.
    PrintSetup(frame, [](PrinterSettings& printer) { printer.orientation = DMORIENT_LANDSCAPE; });
    EXPECT_EQ(AfxGetPrinterSettings().orientation, DMORIENT_LANDSCAPE);

    ASSERT_NE(Open(frame, MakeLakeWorkspace(m_folder)), nullptr);
    bool shown = false;
    DialogAnswerer preview;
    preview.Then([&](CWnd& w) {
        shown = true;
        auto& dialog = dynamic_cast<CPrintPreviewDialog&>(w);
        EXPECT_EQ(dialog.GetPageCount(), 1);
        const SIZE size = dialog.GetPageSize();
        EXPECT_GT(size.cx, size.cy) << "landscape";
        // The lake is 190 mm wide; below the island, 10 cm down the page.
        const int dpi = dialog.GetPageDpi();
        int lake = 0;
        for (int x = 0; x < size.cx; ++x)
            lake += dialog.GetPagePixel(0, x, 1000 * dpi / 254) == kLake;
        EXPECT_NEAR(lake, 1900 * dpi / 254, 3);
        return IDOK;
    });
    Command(frame, ID_FILE_PRINT_PREVIEW);
    EXPECT_TRUE(shown);
}

// Print Setup keeps a paper that is neither A4 nor Letter, and the margins: the
// map printed next is on that paper, in the middle of what the margins leave.
TEST_F(PrintLocator, APaperAndMarginsChosenInPrintSetupAreWhatIsPrinted)
{
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    PrintSetup(frame, [](PrinterSettings& printer) {
        printer.paperSize = DMPAPER_A5;
        printer.orientation = DMORIENT_LANDSCAPE;
        printer.margins = RECT{3000, 2000, 1000, 1000}; // hundredths of a millimetre
    });
    ASSERT_NE(Open(frame, MakeLakeWorkspace(m_folder)), nullptr);
    const std::string pdf = m_folder.Path() + "/a5.pdf";
    PrintToPdf(frame, pdf, 254);
    ASSERT_TRUE(std::filesystem::exists(pdf));
    Picture page;
    ASSERT_TRUE(RenderPdf(pdf, 254, page));
    // A5 across at 254 dpi: 210 mm by 148 mm, a pixel a tenth of a millimetre.
    EXPECT_NEAR(page.width, 2100, 2);
    EXPECT_NEAR(page.height, 1480, 2);
    // 170 mm x 118 mm within the margins, 30 mm in and 20 mm down: the lake
    // 170 mm x 113 mm, 2.3 mm below the top margin.
    const CPoint corner = FirstOf(page, kLake);
    EXPECT_NEAR(corner.x, 300, 2);
    EXPECT_NEAR(corner.y, 223, 2);
}

// Paper whose printable area is narrower or lower than 190 mm x 280 mm takes the
// whole map within that area, and the preview shows the same; larger paper
// keeps the map at 190 mm x 280 mm at most, or scaled to fill the area when
// Print Setup says so. The map lies in the middle of the printable area.
TEST_F(PrintLocator, TheWholeMapFitsThePrintableAreaOfAnyPaper)
{
    struct Case {
        const char* what;
        int paper, orientation;
        RECT margins;    // hundredths of a millimetre
        int placement;
        CRect lake;      // on the page, in tenths of a millimetre
    };
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(Open(frame, MakeLakeWorkspace(m_folder)), nullptr);
    int number = 0;
    for (const Case& c : {
             // 95 mm x 138 mm printable: the width limits the 3 x 2 lake.
             Case{"A6 upright", DMPAPER_A6, DMORIENT_PORTRAIT, RECT{500, 500, 500, 500}, PRINT_PLACE_CENTRE,
                  CRect(50, 423, 1000, 1057)},
             // 138 mm x 65 mm: the height limits it.
             Case{"A6 across, deep margins", DMPAPER_A6, DMORIENT_LANDSCAPE, RECT{500, 2000, 500, 2000},
                  PRINT_PLACE_CENTRE, CRect(253, 200, 1228, 850)},
             Case{"A5 across, wide margins", DMPAPER_A5, DMORIENT_LANDSCAPE, RECT{3000, 2000, 1000, 1000},
                  PRINT_PLACE_CENTRE, CRect(300, 223, 2000, 1357)},
             // 277 mm x 400 mm: the lake at 190 mm, or as wide as the area.
             Case{"A3 upright", DMPAPER_A3, DMORIENT_PORTRAIT, RECT{1000, 1000, 1000, 1000}, PRINT_PLACE_CENTRE,
                  CRect(535, 1467, 2435, 2733)},
             Case{"A3 upright, filled", DMPAPER_A3, DMORIENT_PORTRAIT, RECT{1000, 1000, 1000, 1000},
                  PRINT_PLACE_FILL, CRect(100, 1177, 2870, 3023)},
         }) {
        PrintSetup(frame, [&](PrinterSettings& printer) {
            printer.paperSize = c.paper;
            printer.orientation = c.orientation;
            printer.margins = c.margins;
            printer.placement = c.placement;
        });
        const std::string pdf = m_folder.Path() + "/fit" + std::to_string(++number) + ".pdf";
        PrintToPdf(frame, pdf, 254);
        Picture page;
        ASSERT_TRUE(RenderPdf(pdf, 254, page)) << c.what;
        const CRect lake = BoundsNear(page.width, page.height, [&](int x, int y) { return page.At(x, y); }, kLake);
        // The toolkit rounds a page's printable area to its own units: within a millimetre.
        EXPECT_NEAR(lake.left, c.lake.left, 5) << c.what;
        EXPECT_NEAR(lake.top, c.lake.top, 5) << c.what;
        EXPECT_NEAR(lake.right, c.lake.right, 10) << c.what;
        EXPECT_NEAR(lake.bottom, c.lake.bottom, 10) << c.what;

        // The preview's page is the printable area: the lake as far from its
        // corner as from the margins' corner on paper, as large.
        bool shown = false;
        DialogAnswerer preview;
        preview.Then([&](CWnd& w) {
            shown = true;
            auto& dialog = dynamic_cast<CPrintPreviewDialog&>(w);
            const SIZE size = dialog.GetPageSize();
            const double scale = dialog.GetPageDpi() / 254.0;
            const CRect seen = BoundsNear(size.cx, size.cy, [&](int x, int y) { return dialog.GetPagePixel(0, x, y); },
                                          kLake);
            EXPECT_NEAR(seen.left, (c.lake.left - c.margins.left / 10) * scale, 5 * scale + 2) << c.what;
            EXPECT_NEAR(seen.top, (c.lake.top - c.margins.top / 10) * scale, 5 * scale + 2) << c.what;
            EXPECT_NEAR(seen.Width(), c.lake.Width() * scale, 10 * scale) << c.what;
            EXPECT_NEAR(seen.Height(), c.lake.Height() * scale, 10 * scale) << c.what;
            return IDOK;
        });
        Command(frame, ID_FILE_PRINT_PREVIEW);
        EXPECT_TRUE(shown) << c.what;
    }
}

// The page chosen in Print Setup is the page of the next run: a new
// application object, started as the program starts, prints on it.
TEST_F(PrintLocator, PrintSetupsPaperAndMarginsOutliveARestart)
{
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    PrintSetup(frame, [](PrinterSettings& printer) {
        printer.paperSize = DMPAPER_A5;
        printer.orientation = DMORIENT_LANDSCAPE;
        printer.margins = RECT{3000, 2000, 1000, 1000};
        printer.placement = PRINT_PLACE_FILL;
    });
    // The first run ends, and the next process starts with the default printer.
    frame->DestroyWindow();
    m_app.m_pMainWnd = nullptr;
    AfxDestroyDocManager();
    AfxGetPrinterSettings() = PrinterSettings();

    CKolvoApp next;
    CMainFrame* nextFrame = Start(next);
    ASSERT_NE(nextFrame, nullptr);
    const PrinterSettings& printer = AfxGetPrinterSettings();
    EXPECT_EQ(printer.paperSize, DMPAPER_A5);
    EXPECT_EQ(printer.orientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(printer.margins.left, 3000);
    EXPECT_EQ(printer.margins.bottom, 1000);
    EXPECT_EQ(printer.placement, PRINT_PLACE_FILL);
    CKolvoDoc* doc = Open(nextFrame, MakeLakeWorkspace(m_folder));
    ASSERT_NE(doc, nullptr);
    const std::string pdf = m_folder.Path() + "/again.pdf";
    PrintToPdf(nextFrame, pdf, 254);
    Picture page;
    ASSERT_TRUE(RenderPdf(pdf, 254, page));
    EXPECT_NEAR(page.width, 2100, 2);
    EXPECT_NEAR(page.height, 1480, 2);
    const CPoint corner = FirstOf(page, kLake);
    EXPECT_NEAR(corner.x, 300, 2);
    EXPECT_NEAR(corner.y, 223, 2);

    {
        ModalRecorder noSave({}, IDNO);
        next.CloseAllDocuments(TRUE);
    }
    nextFrame->DestroyWindow();
    next.m_pMainWnd = nullptr;
    AfxDestroyDocManager();
}

// What the profile holds is taken only as a whole usable page.
TEST(PrinterProfile, ValuesThatNameNoUsablePageAreNotTaken)
{
    PrinterSettings kept;
    kept.paperSize = DMPAPER_A3;
    kept.paperWidth = 2970;
    kept.paperLength = 4200;
    kept.margins = RECT{500, 500, 500, 500};
    struct Case {
        const char* what;
        const char* entry;
        int value;
    };
    for (const Case& c : {
             Case{"a paper code of none", "PaperSize", 0},
             Case{"a paper 2 mm wide", "PaperWidth", 20},
             Case{"a sideways orientation", "Orientation", 3},
             Case{"a negative margin", "MarginTop", -40},
             Case{"margins wider than the paper", "MarginRight", 29500},
         }) {
        AfxSavePrinterSettings(kept);
        AfxWriteProfileInt("Page Setup", c.entry, c.value);
        PrinterSettings loaded;
        EXPECT_FALSE(AfxLoadPrinterSettings(loaded)) << c.what;
        EXPECT_EQ(loaded.paperSize, DMPAPER_A4) << c.what;
        EXPECT_EQ(loaded.margins.left, -1) << c.what;
    }
    AfxSavePrinterSettings(kept);
    AfxWriteProfileString("Page Setup", "MarginLeft", nullptr);
    PrinterSettings loaded;
    EXPECT_FALSE(AfxLoadPrinterSettings(loaded)) << "a margin missing";
    AfxSavePrinterSettings(kept);
    ASSERT_TRUE(AfxLoadPrinterSettings(loaded));
    EXPECT_EQ(loaded.paperSize, DMPAPER_A3);
    EXPECT_EQ(loaded.paperLength, 4200);
    EXPECT_EQ(loaded.margins.right, 500);
    EXPECT_EQ(loaded.placement, PRINT_PLACE_CENTRE);
    // The placement is kept; one unknown, or missing as an earlier version wrote none, is centred.
    kept.placement = PRINT_PLACE_FILL;
    AfxSavePrinterSettings(kept);
    ASSERT_TRUE(AfxLoadPrinterSettings(loaded));
    EXPECT_EQ(loaded.placement, PRINT_PLACE_FILL);
    for (const char* value : std::initializer_list<const char*>{"7", nullptr}) {
        AfxWriteProfileString("Page Setup", "Placement", value);
        ASSERT_TRUE(AfxLoadPrinterSettings(loaded));
        EXPECT_EQ(loaded.placement, PRINT_PLACE_CENTRE) << (value ? value : "missing");
    }
    AfxWriteProfileString("Page Setup", nullptr, nullptr);
}

// A picture with clear parts, over the lake: printed and previewed, the lake
// shows through the clear parts, which once printed as black boxes.
TEST_F(PrintLocator, ThePrintedPicturesClearPartsShowTheMapBeneath)
{
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    // 400 x 200 pixels: the left half red, the right half clear (black beneath).
    constexpr COLORREF kRedHalf = RGB(220, 30, 30);
    const std::string png = m_folder.Path() + "/half.png";
    {
        CRasterImage picture;
        ASSERT_NE(picture.Create(400, 200, 24), nullptr);
        picture.AlphaCreate();
        for (long y = 0; y < 200; ++y)
            for (long x = 0; x < 400; ++x) {
                const bool red = x < 200;
                picture.SetPixelColor(x, y, red ? RGBQUAD{30, 30, 220, 0} : RGBQUAD{0, 0, 0, 0});
                picture.AlphaSet(x, y, red ? 255 : 0);
            }
        ASSERT_TRUE(picture.Save(png.c_str(), CMapImage::kFormatPng));
    }
    CKolvoDoc* doc = Open(frame, MakeLakeWorkspace(m_folder));
    ASSERT_NE(doc, nullptr);
    CMapLayer* layer = doc->GetMapWnd()->GetMapModel()->GetLayerAt(0);
    {
        CMapImage image;
        ASSERT_TRUE(image.LoadFromFile(png.c_str(), 1500, 1000)); // in the lake, right of the island
        layer->AddObject(&image, TRUE);
    }

    const auto count = [](auto pixel, int width, int height, COLORREF colour) {
        int n = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                n += Near(pixel(x, y), colour);
        return n;
    };
    DialogAnswerer preview;
    preview.Then([&](CWnd& w) {
        auto& dialog = dynamic_cast<CPrintPreviewDialog&>(w);
        const SIZE size = dialog.GetPageSize();
        const auto pixel = [&](int x, int y) { return dialog.GetPagePixel(0, x, y); };
        EXPECT_GT(count(pixel, size.cx, size.cy, kRedHalf), 100) << "the picture is not on the page";
        EXPECT_EQ(count(pixel, size.cx, size.cy, RGB(0, 0, 0)), 0) << "black where the picture is clear";
        return IDOK;
    });
    Command(frame, ID_FILE_PRINT_PREVIEW);

    const std::string pdf = m_folder.Path() + "/picture.pdf";
    PrintToPdf(frame, pdf, 150);
    Picture page;
    ASSERT_TRUE(RenderPdf(pdf, 150, page));
    const auto pixel = [&](int x, int y) { return page.At(x, y); };
    EXPECT_GT(count(pixel, page.width, page.height, kRedHalf), 100) << "the picture is not on the page";
    EXPECT_EQ(count(pixel, page.width, page.height, RGB(0, 0, 0)), 0) << "black where the picture is clear";
}

} // namespace
