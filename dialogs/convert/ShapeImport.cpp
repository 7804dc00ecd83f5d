// The shapefile import: .dbf fields to layer fields, shapes to objects.
#include "dialogs/convert/ShapeConverter.h"

#include "core/DoubleRect.h"
#include "core/MapField.h"
#include "core/MapFieldValue.h"
#include "core/MapUnits.h"
#include "core/SQLiteDatabase.h"
#include "core/SQLiteStatement.h"
#include "dialogs/controls/ProgressWindow.h"
#include "dialogs/convert/ShapeFiles.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapModel.h"
#include "model/layers/MapNotify.h"
#include "model/layers/MapWindowLink.h"
#include "model/objects/MapNode.h"
#include "model/polygons/MapAdvPolygon.h"
#include "model/polygons/MapPolyParts.h"
#include "model/polygons/MapPolygon.h"
#include "model/polygons/MapPolyline.h"
#include "platform/base/MessageBox.h"

#include <algorithm>
#include <charconv>
#include <cfloat>
#include <cmath>
#include <optional>

namespace {

// Maps a .dbf field type to the layer's field type code, the same codes Export maps back: 1
// integer, 2 double, 3 string, 4 logical.
int LayerFieldType(DBFFieldType type)
{
    switch (type) {
    case FTInteger: return 1;
    case FTDouble: return 2;
    case FTLogical: return 4;
    default: return 3;   // strings, dates and anything unknown keep their text
    }
}

// A coordinate that survives narrowing to the float the layer stores.
bool IsStorable(double v) { return std::isfinite(v) && std::fabs(v) <= FLT_MAX; }

// Every vertex (and so the shape's box) holds storable coordinates.
bool HasStorableVertices(const SHPObject& shape)
{
    // Checks every vertex; a shape with a single bad value is refused whole rather than trimmed.
    for (int i = 0; i < shape.nVertices; ++i) {
        if (!IsStorable(shape.padfX[i]) || !IsStorable(shape.padfY[i]))
            return false;
    }
    return true;
}

// The vertex range [first, last) of part `part`: from its start to the next
// part's start, the last part to the vertex count; clamped to the vertices.
std::pair<int, int> PartRange(const SHPObject& shape, int part)
{
    // Starts are clamped into [0, nVertices] and an end before its start gives an empty range:
    // with 10 vertices and starts {0, 6, 20}, part 1 is [6, 10) and part 2 is [10, 10).
    auto clamp = [&](int v) { return std::clamp(v, 0, shape.nVertices); };
    const int first = clamp(shape.panPartStart[part]);
    const int last = part + 1 < shape.nParts ? clamp(shape.panPartStart[part + 1]) : shape.nVertices;
    return {first, std::max(first, last)};
}

template <class PointList>
std::unique_ptr<PointList> RunOf(const SHPObject& shape, int first, int last)
{
    // Appends vertices first to last - 1 in file order; each double pair narrows to a CFloatPoint.
    auto list = std::make_unique<PointList>();
    for (int v = first; v < last; ++v)
        list->AppendPoint(CFloatPoint(shape.padfX[v], shape.padfY[v]));
    return list;
}

template <class PointList>
std::unique_ptr<PointList> PartOf(const SHPObject& shape, int part)
{
    const auto [first, last] = PartRange(shape, part);
    return RunOf<PointList>(shape, first, last);
}

// "%d" and "%f" of printf, written without parsing a format for every value.
CString FormatNumber(int value)
{
    // Sixteen characters fit every 32-bit int: the longest, -2147483648, has eleven.
    char text[16];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return CString(text, (int)(end - text));
}

CString FormatNumber(double value)
{
    char text[400];   // the longest double in fixed notation with six decimals
    // Fixed notation with six decimals, as "%f" prints: 2.5 becomes "2.500000".
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
    return CString(text, (int)(result.ptr - text));
}

std::unique_ptr<CMapPolygon> Triangle(const SHPObject& shape, int a, int b, int c)
{
    // One triangle from three vertex indices of the whole shape, not of a part.
    auto triangle = std::make_unique<CMapPolygon>();
    for (int v : {a, b, c})
        triangle->AppendPoint(CFloatPoint(shape.padfX[v], shape.padfY[v]));
    return triangle;
}

}

void CShapeConverter::ReadDbfFields(const CString& shapePath)
{
    // Cleared first: on any early return the mapping stays empty and ImportShapes falls back to
    // mapping fields by position.
    m_DbfToField.clear();
    const CString dbfPath = FindDbfBeside(shapePath);
    if (dbfPath.IsEmpty() || !m_pLayer)
        return;
    DbfFile dbf = OpenDbfFile(dbfPath);
    if (!dbf)
        return;
    // The column list from before the new fields, and a list of mapeID plus the existing field
    // names made safe, go to RebuildMetaDataTable with the list after the additions.
    const CString oldColumns = m_pLayer->GetMetaDataColumns();
    CString kept = "mapeID";
    for (int i = 0; i < m_pLayer->GetFieldCount(); ++i) {
        CString name = m_pLayer->GetField(i).GetName();
        CMapLayer::MakeFieldNameSafe(name);
        kept += "," + name;
    }
    const int count = DBFGetFieldCount(dbf.get());
    for (int j = 0; j < count; ++j) {
        char name[XBASE_FLDNAME_LEN_READ + 1] = {};
        int width = 0;
        int decimals = 0;
        const DBFFieldType type = DBFGetFieldInfo(dbf.get(), j, name, &width, &decimals);
        // A name the layer has already (in any case) is not added: its values
        // are dropped rather than given to the column of another field.
        m_DbfToField.push_back(m_pLayer->AddField(CMapField(name, LayerFieldType(type), width)));
    }
    m_pLayer->RebuildMetaDataTable(oldColumns, kept, m_pLayer->GetMetaDataColumns());
    // Notifies the parent once all .dbf fields are added.
    if (m_pParent)
        m_pParent->NotifyParent(MAPA_LAYER_BUILT, m_pLayer, 0);
}

void CShapeConverter::ImportShapes(const CString& shapePath)
{
    // Counts are reset before any check, so a failed open reports zero shapes.
    m_Counts = {};
    if (!m_pLayer)
        return;
    ShpFile shp = OpenShpFile(shapePath);
    if (!shp)
        return;
    int entities = 0;
    int shapeType = 0;
    double minBound[4] = {};
    double maxBound[4] = {};
    SHPGetInfo(shp.get(), &entities, &shapeType, minBound, maxBound);
    m_Counts.shapes = entities;
    // An empty shapefile returns before a .dbf is opened or a property row written.
    if (entities <= 0)
        return;
    const CString dbfPath = FindDbfBeside(shapePath);
    DbfFile dbf = OpenDbfFile(dbfPath);
    // m_pDbf borrows the handle that dbf owns; it is cleared before dbf closes at the end of this
    // method.
    m_pDbf = dbf.get();
    m_DbfTypes.clear();
    // Field types are read once here so ReadDbfRecord needs no lookup per record.
    for (int j = 0; m_pDbf && j < DBFGetFieldCount(m_pDbf); ++j)
        m_DbfTypes.push_back(DBFGetFieldInfo(m_pDbf, j, nullptr, nullptr, nullptr));
    // Without ReadDbfFields the .dbf's fields map to the layer's by position.
    if (m_DbfToField.empty() && m_pDbf) {
        // With 5 .dbf fields and 3 layer fields this gives {0, 1, 2, -1, -1}.
        for (int j = 0; j < DBFGetFieldCount(m_pDbf); ++j)
            m_DbfToField.push_back(j < m_pLayer->GetFieldCount() ? j : -1);
    }

    CProgressWindow progress(m_pParent ? m_pParent->GetLinkWindow() : nullptr, "Progress", TRUE);
    progress.SetText("Reading shape file...");
    progress.SetRange(0, entities, 1);
    std::optional<CDoubleRect> bounds;
    std::vector<int> refused;
    int shownPercent = -1;
    for (int i = 0; i < entities; ++i) {
        // The bar moves and the window repaints once per percent, not per shape.
        const int percent = (int)((long long)i * 100 / entities);
        if (percent != shownPercent) {
            shownPercent = percent;
            progress.SetPos(i);
            progress.PumpMessages(FALSE);
        }
        ShpShape shape(SHPReadObject(shp.get(), i));
        if (!shape) {
            // An unreadable entity is refused by its number and counted in m_Counts.refused.
            refused.push_back(i);
            continue;
        }
        // Null and empty shapes are skipped silently: neither stored nor refused.
        if (shape->nSHPType == SHPT_NULL || shape->nVertices <= 0)
            continue;
        if (!HasStorableVertices(*shape)) {
            refused.push_back(i);
            continue;
        }
        CDoubleRect box;
        box.left = shape->dfXMin;
        box.bottom = shape->dfYMin;
        box.right = shape->dfXMax;
        box.top = shape->dfYMax;
        // The first accepted shape sets the bounds, each later one widens them.
        bounds = bounds ? bounds->Union(box) : box;
        BuildObjects(*shape, i);
    }
    progress.SetPos(entities);
    m_Counts.refused = (int)refused.size();
    // With no shape accepted the row gets a default rectangle.
    WritePropertyRow(bounds.value_or(CDoubleRect()));
    m_pDbf = nullptr;
    if (!refused.empty()) {
        CString list;
        // At most ten numbers are listed: twelve refused shapes show the first ten, then ", ...".
        for (size_t k = 0; k < refused.size() && k < 10; ++k)
            list.AppendFormat("%s%d", k ? ", " : "", refused[k]);
        if (refused.size() > 10)
            list += ", ...";
        CString text;
        text.Format("%d shape(s) of %s could not be read or hold coordinates that are not finite numbers "
                    "and were left out (shape number %s).",
                    (int)refused.size(), shapePath.GetString(), list.GetString());
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    }
}

void CShapeConverter::BuildObjects(const SHPObject& shape, int record)
{
    // Points and multipoints become one node at the first vertex; further vertices of a multipoint
    // are not kept.
    switch (shape.nSHPType) {
    case SHPT_POINT:
    case SHPT_POINTZ:
    case SHPT_POINTM:
    case SHPT_MULTIPOINT:
    case SHPT_MULTIPOINTZ:
    case SHPT_MULTIPOINTM: {
        auto node = std::make_unique<CMapNode>();
        node->SetPosition(shape.padfX[0], shape.padfY[0]);
        StoreObject(std::move(node), record);
        break;
    }
    case SHPT_ARC:
    case SHPT_ARCZ:
    case SHPT_ARCM:
        // One part makes a polyline, several a multi-part polyline with one polyline per part;
        // zero parts store nothing.
        if (shape.nParts == 1) {
            StoreObject(PartOf<CMapPolyline>(shape, 0), record);
        } else if (shape.nParts > 1) {
            auto whole = std::make_unique<CMapPolyPolyline>();
            for (int p = 0; p < shape.nParts; ++p)
                whole->AddPart(PartOf<CMapPolyline>(shape, p).release());
            StoreObject(std::move(whole), record);
        }
        break;
    case SHPT_POLYGON:
    case SHPT_POLYGONZ:
    case SHPT_POLYGONM:
        // A polygon without parts has no ring to build.
        if (shape.nParts == 1) {
            StoreObject(PartOf<CMapPolygon>(shape, 0), record);
        } else if (shape.nParts > 1) {
            auto whole = std::make_unique<CMapPolyPolygon>();
            for (int p = 0; p < shape.nParts; ++p)
                whole->AddPart(PartOf<CMapPolygon>(shape, p).release());
            StoreObject(std::move(whole), record);
        }
        break;
    case SHPT_MULTIPATCH:
        BuildMultiPatch(shape, record);
        break;
    default:
        break;
    }
}

void CShapeConverter::BuildMultiPatch(const SHPObject& shape, int record)
{
    // Mode records which ring family is open: Outer after an outer ring, First after a first ring;
    // once one is open, start rings of the other family are ignored, so at most one builder is
    // ever filled.
    enum class Mode { None, Outer, First };
    Mode mode = Mode::None;
    std::unique_ptr<CMapAdvPolygon> outer;   // A: outer ring and its inner rings
    std::unique_ptr<CMapAdvPolygon> first;   // B: first ring and its rings
    // Builds a fresh polygon from the part's vertices; assigning it replaces any earlier ring of
    // the same family along with its inner rings.
    auto ringInto = [&](std::unique_ptr<CMapAdvPolygon>& builder, int part) {
        const auto [from, to] = PartRange(shape, part);
        builder = std::make_unique<CMapAdvPolygon>();
        for (int v = from; v < to; ++v)
            builder->AppendPoint(CFloatPoint(shape.padfX[v], shape.padfY[v]));
    };
    for (int p = 0; p < shape.nParts; ++p) {
        // Without part types every part reads -1 and builds nothing.
        const int partType = shape.panPartType ? shape.panPartType[p] : -1;
        switch (partType) {
        case SHPP_TRISTRIP:
            // A strip uses all the shape's vertices, not just this part's: 5 vertices give
            // triangles (0,1,2), (1,2,3), (2,3,4); the object is stored and the remaining parts
            // are not read.
            if (shape.nVertices > 2) {
                auto whole = std::make_unique<CMapPolyPolygon>();
                for (int v = 0; v + 2 < shape.nVertices; ++v)
                    whole->AddPart(Triangle(shape, v, v + 1, v + 2).release());
                StoreObject(std::move(whole), record);
                return;
            }
            break;
        case SHPP_TRIFAN:
            // A fan pivots on vertex 0: 5 vertices give (0,1,2), (0,2,3), (0,3,4); as for strips,
            // the remaining parts are not read.
            if (shape.nVertices > 1) {
                auto whole = std::make_unique<CMapPolyPolygon>();
                for (int t = 1; t <= shape.nVertices - 2; ++t)
                    whole->AddPart(Triangle(shape, 0, t, t + 1).release());
                StoreObject(std::move(whole), record);
                return;
            }
            break;
        case SHPP_OUTERRING:
            // A lone outer ring is stored at once as a plain polygon.
            if (shape.nParts == 1) {
                StoreObject(PartOf<CMapPolygon>(shape, p), record);
            } else if (mode != Mode::First) {
                ringInto(outer, p);
                mode = Mode::Outer;
            }
            break;
        case SHPP_INNERRING:
            // Inner rings join only an open outer ring; those before one, or after a first ring,
            // are dropped.
            if (mode == Mode::Outer && outer)
                outer->AddInnerRing(PartOf<CMapPolygon>(shape, p).release());
            break;
        case SHPP_FIRSTRING:
            if (shape.nParts == 1) {
                StoreObject(PartOf<CMapPolygon>(shape, p), record);
            } else if (mode != Mode::Outer) {
                ringInto(first, p);
                mode = Mode::First;
            }
            break;
        case SHPP_RING:
            // Plain rings join only an open first ring.
            if (mode == Mode::First && first)
                first->AddInnerRing(PartOf<CMapPolygon>(shape, p).release());
            break;
        default:
            break;
        }
    }
    // The open builder, if any, is stored once all parts are read.
    if (outer)
        StoreObject(std::move(outer), record);
    if (first)
        StoreObject(std::move(first), record);
}

void CShapeConverter::StoreObject(std::unique_ptr<CMapObject> object, int record)
{
    // Every object takes the converter's style and drawing mode, then one attribute per layer
    // field built from that field, which the .dbf values then overwrite by their mapped field.
    object->SetStyle(m_Style);
    object->SetUseLayerStyle(m_bUseLayerStyle);
    // The values go in with the object's rows: one insert each, no update after.
    for (int f = 0; f < m_pLayer->GetFieldCount(); ++f)
        object->AddAttribute(CMapFieldValue(m_pLayer->GetField(f)));
    ReadDbfRecord(object.get(), record);
    // Checked before AddObject: point objects are released to the layer, any other object is
    // deleted when its unique_ptr leaves this method, after the notifications.
    const bool kept = CMapLayer::IsPointObjectType(object->GetType());
    m_pLayer->AddObject(object.get(), FALSE);
    ++m_Counts.objects;
    CMapObject* stored = kept ? object.release() : object.get();   // the layer keeps nodes
    // Clears the modified flag so the attributes just loaded do not count as changes.
    stored->SetAttributesModified(FALSE);
    if (m_pParent) {
        m_pParent->InvalidateObject(stored);
        m_pParent->NotifyParent(MAPA_OBJECT_EXTENDED, stored, 0);
    }
}

void CShapeConverter::ReadDbfRecord(CMapObject* object, int record)
{
    // A record past the .dbf's end gets no values and keeps the field defaults.
    if (!m_pDbf || record >= DBFGetRecordCount(m_pDbf))
        return;
    // Only indices both vectors cover are read, so a mapping and a type list of different lengths
    // cannot overrun either.
    const int count = std::min((int)m_DbfToField.size(), (int)m_DbfTypes.size());
    for (int j = 0; j < count; ++j) {
        // The layer field index for .dbf field j; -1 drops the value.
        const int field = m_DbfToField[(size_t)j];
        if (field < 0)
            continue;
        CString text;
        switch (m_DbfTypes[(size_t)j]) {
        case FTInteger:
            text = FormatNumber(DBFReadIntegerAttribute(m_pDbf, record, j));
            break;
        case FTDouble:
            text = FormatNumber(DBFReadDoubleAttribute(m_pDbf, record, j));
            break;
        case FTLogical:
            if (const char* value = DBFReadLogicalAttribute(m_pDbf, record, j))
                text = CString(value).Left(1);
            break;
        default:
            // Strings, and dates and other types as the text the table holds.
            if (const char* value = DBFReadStringAttribute(m_pDbf, record, j))
                text = value;
            break;
        }
        object->SetAttributeText(field, text);
    }
}

void CShapeConverter::WritePropertyRow(const CDoubleRect& bounds)
{
    // Without a database no property row is written.
    CSQLiteDatabase* db = m_pLayer->GetDatabase();
    if (!db)
        return;
    CMapModel fallback;
    // Without a parent, a default-constructed model supplies the offsets, zoom, projection and
    // units.
    CMapModel* map = m_pParent ? m_pParent->GetMapModel() : &fallback;
    CString sql;
    // Offsets and zoom go in as %g text, the format version and projection code as integers; the
    // style, bounds and units records bind to the three placeholders in order.
    sql.Format("insert into _MapProperty values(%g, %g, %g, %i, ?, ?, ?, %u);", map->GetXOffset(),
               map->GetYOffset(), map->GetZoom(), CMapLayer::kVersionCurrent,
               (unsigned)map->GetProjectionCode());
    CSQLiteStatement stmt;
    db->Prepare(sql, stmt);
    const CMapStyle::Record style = m_Style.ToRecord();
    const CDoubleRect::Record box = bounds.ToRecord();
    const CMapUnits::Record units = map->GetUnits().ToRecord();
    // The records are locals that stay alive until ExecuteChecked has run.
    stmt.BindBlob(0, style.data(), (int)style.size(), nullptr);
    stmt.BindBlob(1, box.data(), (int)box.size(), nullptr);
    stmt.BindBlob(2, units.data(), (int)units.size(), nullptr);
    db->ExecuteChecked(stmt);
}
