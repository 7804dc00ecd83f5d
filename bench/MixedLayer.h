// The mixed layers the layer benchmarks draw and the picture their peers draw
// of them: 49 % polygons, 49 % polylines and 2 % nodes over a square world,
// denser towards its centre, built into a layer file once per size; the view
// of the full extent or of the dense 1 % middle on a 1920 x 1080 surface; and
// the peer's picture of the same shapes, made by the rules the layer draws
// by, whether its shapes come from memory, from a layer file's rows or from
// another store's rows.
#pragma once

#include "core/VertexRecord.h"
#include "model/index/RTree.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapModel.h"
#include "model/layers/MapObject.h"
#include "model/objects/MapNode.h"
#include "model/polygons/MapPolygon.h"
#include "model/polygons/MapPolyline.h"
#include "platform/gdi/CDC.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace benchlayer {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr double kWorld = 100000.0;

// The objects of a layer: 49 % polygons, 49 % polylines, 2 % nodes, over a
// square world, denser towards its centre.
struct Shape {
    int type;
    std::vector<CFloatPoint> points;
};

inline std::vector<Shape> MakeShapes(int n)
{
    std::mt19937 random(777u + (unsigned)n);
    std::normal_distribution<double> centre(kWorld / 2, kWorld / 6);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<Shape> shapes((size_t)n);
    const double size = kWorld / std::sqrt((double)n) * 1.5;
    for (Shape& s : shapes) {
        const double x = std::clamp(centre(random), 0.0, kWorld), y = std::clamp(centre(random), 0.0, kWorld);
        const double kind = unit(random);
        if (kind < 0.02) {
            s.type = MAP_OBJECT_NODE;
            s.points = {CFloatPoint(x, y)};
            continue;
        }
        s.type = kind < 0.51 ? MAP_OBJECT_POLYGON : MAP_OBJECT_POLYLINE;
        const int corners = 4 + (int)(unit(random) * 5);
        for (int i = 0; i < corners; ++i) {
            const double a = 6.2831853 * i / corners;
            const double r = size * (0.3 + 0.7 * unit(random));
            s.points.emplace_back(x + r * std::cos(a), y + r * std::sin(a));
        }
    }
    return shapes;
}

// The benchmarks' temporary folder, made at first use; the folder object itself
// removes it at exit, so nothing reads its path after the path is gone.
struct TemporaryFolder {
    std::string path;
    TemporaryFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kvbenchXXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~TemporaryFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(path, error);
    }
};

inline CString BenchFolder()
{
    static const TemporaryFolder folder;
    return CString(folder.path.c_str());
}

inline CMapObject* MakeObject(const Shape& s)
{
    if (s.type == MAP_OBJECT_NODE) {
        auto* node = new CMapNode;
        node->SetPosition(s.points[0].x, s.points[0].y);
        return node;
    }
    CMapPointList* shape = s.type == MAP_OBJECT_POLYGON ? static_cast<CMapPointList*>(new CMapPolygon)
                                                        : static_cast<CMapPointList*>(new CMapPolyline);
    for (const CFloatPoint& p : s.points)
        shape->AppendPoint(p);
    shape->SetUseLayerStyle(TRUE);
    return shape;
}

// Builds the layer file of `shapes` at `path`; returns the open map.
inline std::unique_ptr<CMapModel> BuildLayer(const CString& path, const std::vector<Shape>& shapes)
{
    std::error_code error;
    std::filesystem::remove(path.GetString(), error);
    auto map = std::make_unique<CMapModel>();
    CMapLayer probe("Bench");
    map->CreateLayerDatabase(path, &probe);
    map->OpenLayer(path, nullptr);
    CMapLayer* layer = map->GetLastLayer();
    for (const Shape& s : shapes) {
        CMapObject* object = MakeObject(s);
        layer->AddObject(object, TRUE);
        if (!CMapLayer::IsPointObjectType(object->GetType()))
            delete object;
    }
    layer->SaveProperties();
    return map;
}

inline const std::vector<Shape>& ShapesFor(int n)
{
    static std::map<int, std::vector<Shape>> cache;
    auto& shapes = cache[n];
    if (shapes.empty())
        shapes = MakeShapes(n);
    return shapes;
}

inline CString LayerPath(int n)
{
    return BenchFolder() + "/mixed" + CString(std::to_string(n).c_str()) + ".klz";
}

// The built layer of n objects, made once.
inline const CString& BuiltLayer(int n)
{
    static std::map<int, CString> built;
    auto it = built.find(n);
    if (it == built.end()) {
        BuildLayer(LayerPath(n), ShapesFor(n));
        it = built.emplace(n, LayerPath(n)).first;
    }
    return it->second;
}



// The view: the full extent, or a 1 % part of it (a tenth of each side) in
// the dense middle; the zoom fits it to the surface.
struct View {
    double originX, originY, zoom;
};

inline View ViewFor(bool full)
{
    const double side = full ? kWorld : kWorld / 10;
    const double zoom = std::max(side / kWidth, side / kHeight);
    const double start = full ? 0.0 : kWorld / 2 - side / 2;
    return {start, start, zoom};
}

// The built layer of the benchmark's size, opened into `map` as a window shows it.
inline CMapLayer* OpenBuilt(benchmark::State& state, CMapModel& map)
{
    map.OpenLayer(BuiltLayer((int)state.range(0)), nullptr);
    map.SetClientRect(RECT{0, 0, kWidth, kHeight});
    map.UpdateViewRect(0, 0);
    return map.GetLastLayer();
}

// The map shows the view as a window shows it: its offsets, zoom and view
// rectangle, which the objects' device points are made for.
inline void ShowView(CMapModel& map, View& v)
{
    map.SetXOffset(v.originX);
    map.SetYOffset(v.originY);
    map.SetZoom(v.zoom);
    map.UpdateViewRect(v.originX, v.originY);
}

// The peer's picture: what the layer draws of the shapes, drawn straight
// from device points computed once. The rules the layer draws by are taken
// over, so that both draw the same picture: a shape is drawn where its index
// entry (the floats around its boundary) meets the view widened by two pixels
// on every side, as the map's view rectangle is; one less than two pixels
// wide and high by its entry is no polygon but the pixel of the entry's lower
// left corner (none at all below one pixel, both where one side reaches two
// pixels and the other lies between one and two); a vertex within a zoom step
// of the last one kept is left out of the device points; and a node is its
// style's symbol centred in its square. Polygons and polylines take a
// one-pixel pen and a white brush as the layer's default style draws them,
// the pixels its pen colour; the nodes come last, above them, as the layer
// draws its node list after its indexed objects. Only the node font is made
// once, where the layer makes one per node.
class PeerPicture {
public:
    explicit PeerPicture(bool full)
        : m_View(ViewFor(full)),
          m_Seen(CRTree::Enclosing(m_View.originX - 2 * m_View.zoom, m_View.originY - 2 * m_View.zoom,
                                   m_View.originX + (kWidth + 2) * m_View.zoom,
                                   m_View.originY + (kHeight + 2) * m_View.zoom)),
          m_nHalfSymbol(NodeSymbolSize(m_NodeStyle) / 2)
    {
    }
    PeerPicture(int n, bool full) : PeerPicture(full)
    {
        const std::vector<Shape>& shapes = ShapesFor(n);
        for (size_t i = 0; i < shapes.size(); ++i) {
            const Shape& s = shapes[i];
            // The layer numbers its rows from 1 in the order they were added.
            Add((int)i + 1, s.type, (int)s.points.size(), [&](int k) { return s.points[(size_t)k]; });
        }
    }
    // The shape of row `id`, of kind `type`, with the `count` vertices `at`
    // gives, drawn by the layer's rules after those added before.
    template <class At>
    void Add(int id, int type, int count, const At& at)
    {
        const View& v = m_View;
        if (count <= 0)
            return;
        if (type == MAP_OBJECT_NODE) {
            const int half = m_nHalfSymbol;
            const CPoint c = at(0).ToDevice(v.originX, v.originY, v.zoom, kHeight);
            m_Nodes.push_back(RECT{c.x - half - 2, c.y - half - 2, c.x + half + 3, c.y + half + 3});
            return;
        }
        const CFloatPoint first = at(0);
        double left = first.x, right = left, bottom = first.y, top = bottom;
        for (int k = 1; k < count; ++k) {
            const CFloatPoint p = at(k);
            left = std::min(left, p.x);
            right = std::max(right, p.x);
            bottom = std::min(bottom, p.y);
            top = std::max(top, p.y);
        }
        const CRTree::Rect entry = CRTree::Enclosing(left, bottom, right, top);
        const CRTree::Rect& seen = m_Seen;
        if (entry.minX > seen.maxX || entry.maxX < seen.minX || entry.minY > seen.maxY || entry.maxY < seen.minY)
            return;
        const double pixel = 2 * v.zoom;
        const double width = (double)entry.maxX - entry.minX, height = (double)entry.maxY - entry.minY;
        if ((width >= pixel / 2 && width <= pixel) || (height >= pixel / 2 && height <= pixel))
            m_Pixels.push_back(MapToDevicePoint(entry.minX, entry.minY, v.originX, v.originY, v.zoom, kHeight));
        if (width < pixel && height < pixel)
            return;
        m_Shapes.push_back(Part{id, type == MAP_OBJECT_POLYGON, 0, 0});
        Thin(m_Shapes.back(), count, at);
    }
    // Every shape let go, the buffers' room kept for the next picture.
    void Clear()
    {
        m_Shapes.clear();
        m_Points.clear();
        m_Pixels.clear();
        m_Nodes.clear();
    }
    // The device points made anew from the shapes' rows in the layer file at
    // `rows` ("select mapeID, mapeGeoData from _MapGeoData;", prepared once),
    // read in one scan, each vertex list used where SQLite holds it, into the
    // buffer the points were made in before (its room kept).
    void ReadRows(sqlite3_stmt* rows)
    {
        m_Points.clear();
        size_t next = 0;
        while (next < m_Shapes.size() && sqlite3_step(rows) == SQLITE_ROW) {
            if (sqlite3_column_int(rows, 0) != m_Shapes[next].id)
                continue;
            const auto* stored = static_cast<const BYTE*>(sqlite3_column_blob(rows, 1));
            const int count = sqlite3_column_bytes(rows, 1) / VertexRecordSize(VertexLayout::Double);
            Thin(m_Shapes[next++], count,
                 [&](int k) { return GetVertexRecord(stored + (size_t)k * 16, VertexLayout::Double); });
        }
        sqlite3_reset(rows);
    }
    // The room of the device points given back, as a picture never drawn has none.
    void DropPoints() { std::vector<POINT>().swap(m_Points); }
    void Draw(CDC& dc) const
    {
        for (const POINT& p : m_Pixels)
            dc.SetPixel(p.x, p.y, RGB(0, 0, 0));
        CPen pen(PS_SOLID, 0, RGB(0, 0, 0));
        CBrush brush(RGB(255, 255, 255));
        CPen* oldPen = dc.SelectObject(&pen);
        CBrush* oldBrush = dc.SelectObject(&brush);
        for (const Part& d : m_Shapes) {
            if (d.closed)
                dc.Polygon(m_Points.data() + d.start, d.count);
            else
                dc.Polyline(m_Points.data() + d.start, d.count);
        }
        dc.SelectObject(oldPen);
        dc.SelectObject(oldBrush);
        CFont font;
        m_NodeStyle.CreateSymbolFont(font);
        CFont* oldFont = dc.SelectObject(&font);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(m_NodeStyle.GetSymbolColor());
        const CString symbol = m_NodeStyle.GetSymbolText();
        for (RECT r : m_Nodes)
            dc.DrawText(symbol, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        dc.SelectObject(oldFont);
    }

private:
    // A shape drawn as a polygon or polyline: its row's id and its device
    // points in m_Points.
    struct Part {
        int id;
        bool closed;
        size_t start;
        int count;
    };
    // The thinned device points of the `count` vertices `at` gives, appended for `part`.
    template <class At>
    void Thin(Part& part, int count, const At& at)
    {
        const View& v = m_View;
        part.start = m_Points.size();
        double lastX = 0, lastY = 0;
        for (int i = 0; i < count; ++i) {
            const CFloatPoint p = at(i);
            if (i > 0 && std::fabs(p.x - lastX) <= v.zoom && std::fabs(p.y - lastY) <= v.zoom)
                continue;
            m_Points.push_back(p.ToDevice(v.originX, v.originY, v.zoom, kHeight));
            lastX = p.x;
            lastY = p.y;
        }
        part.count = (int)(m_Points.size() - part.start);
    }

    const View m_View;
    const CMapStyle m_NodeStyle = *CMapNode().GetStyle();
    const CRTree::Rect m_Seen;   // the view widened by two pixels, as the map's view rectangle is
    const int m_nHalfSymbol;
    std::vector<Part> m_Shapes;
    std::vector<POINT> m_Points;
    std::vector<POINT> m_Pixels;
    std::vector<RECT> m_Nodes;
};

// A surface of the benchmarks' size, white.
struct Surface {
    CDC dc;
    CBitmap bitmap;
    CBitmap* old = nullptr;
    Surface()
    {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
        old = dc.SelectObject(&bitmap);
        Clear();
    }
    ~Surface() { dc.SelectObject(old); }
    void Clear() { dc.FillSolidRect(0, 0, kWidth, kHeight, RGB(255, 255, 255)); }
};

// The percentage of the surface's pixels in which the two drawings differ.
inline double DifferingPercent(const CDC& a, const CDC& b)
{
    long long differing = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            differing += a.GetPixel(x, y) != b.GetPixel(x, y);
    return 100.0 * (double)differing / ((double)kWidth * kHeight);
}
}
