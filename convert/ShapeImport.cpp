// The shapefile import: .dbf fields to layer fields, shapes to objects.
#include "convert/ShapeConverter.h"

#include "convert/ConvertHooks.h"
#include "convert/LeftOutList.h"
#include "convert/NewLayerFile.h"
#include "convert/ShapeRings.h"
#include "convert/ShapeSource.h"
#include "convert/ShapeSystem.h"
#include "convert/StorableCoordinates.h"
#include "core/MapField.h"
#include "core/SQLiteDatabase.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapModel.h"
#include "model/layers/MapNotify.h"
#include "model/layers/MapWindowLink.h"
#include "model/objects/MapNode.h"
#include "model/polygons/MapAdvPolygon.h"
#include "model/polygons/MapPolyAdvPolygon.h"
#include "model/polygons/MapPolyParts.h"
#include "model/polygons/MapPolygon.h"
#include "model/polygons/MapPolyline.h"
#include "platform/base/MessageBox.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace {

// The widest whole-number column whose values all fit 64 bits (GDAL reads
// one up to this width as an Integer64).
constexpr int kWidestWholeColumn = 18;

// A .dbf numeric column of whole numbers: shapelib calls it a double from
// ten digits on, where its values pass 32 bits; the layer's INTEGER holds 64.
bool IsWholeNumberColumn(char nativeType, int width, int decimals)
{
    return (nativeType == 'N' || nativeType == 'F') && decimals == 0 && width <= kWidestWholeColumn;
}

// Whether every value of a whole-number column wider than GDAL's Integer64
// reads as a 64-bit integer (a null as none): an export writes the widest
// 64-bit values so, and a fraction would keep only 15 or 16 of their digits.
bool Holds64BitIntegers(DBFInfo* dbf, int column)
{
    for (int r = 0; r < DBFGetRecordCount(dbf); ++r) {
        const char* tuple = DBFReadTuple(dbf, r);
        if (!tuple)
            return false;
        std::string_view text(tuple + dbf->panFieldOffset[column],
                              strnlen(tuple + dbf->panFieldOffset[column], (size_t)dbf->panFieldSize[column]));
        const size_t first = text.find_first_not_of(' ');
        if (first == std::string_view::npos || text[first] == '*')
            continue;   // null
        text = text.substr(first, text.find_last_not_of(' ') - first + 1);
        long long value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc() || end != text.data() + text.size())
            return false;
    }
    return true;
}

int LayerFieldType(DBFFieldType type)
{
    switch (type) {
    case FTInteger: return FIELD_TYPE_INTEGER;
    case FTDouble: return FIELD_TYPE_DOUBLE;
    case FTLogical: return FIELD_TYPE_BOOL;
    case FTDate: return FIELD_TYPE_DATE;
    default: return FIELD_TYPE_STRING;   // strings and anything unknown keep their text
    }
}

// The width a field takes of its .dbf column: a date's is its text's (YYYY-MM-DD).
int LayerFieldWidth(int fieldType, int width)
{
    return fieldType == FIELD_TYPE_DATE ? 10 : width;
}

// A .dbf value that stands for no value in a column of a field's type: '?'
// (unknown) in a logical column, a date of zeros (as writers leave an empty
// one) in a date column, '*' (as GDAL writes a null number) in a number column.
bool IsNullText(int type, std::string_view text)
{
    switch (type) {
    case FIELD_TYPE_BOOL: return text == "?";
    case FIELD_TYPE_DATE: return text.find_first_not_of('0') == std::string_view::npos;
    case FIELD_TYPE_SHORT:
    case FIELD_TYPE_INTEGER:
    case FIELD_TYPE_DOUBLE: return !text.empty() && text.front() == '*';
    default: return false;
    }
}

bool IsPointShape(int type)
{
    switch (type) {
    case SHPT_POINT:
    case SHPT_POINTZ:
    case SHPT_POINTM:
    case SHPT_MULTIPOINT:
    case SHPT_MULTIPOINTZ:
    case SHPT_MULTIPOINTM: return true;
    default: return false;
    }
}

bool IsPolygonShape(int type) { return type == SHPT_POLYGON || type == SHPT_POLYGONZ || type == SHPT_POLYGONM; }

// The vertex range [first, last) of part `part`: from its start to the next
// part's start, the last part to the vertex count; clamped to the vertices.
RingRange PartRange(const SHPObject& shape, int part)
{
    auto clamp = [&](int v) { return std::clamp(v, 0, shape.nVertices); };
    const int first = clamp(shape.panPartStart[part]);
    const int last = part + 1 < shape.nParts ? clamp(shape.panPartStart[part + 1]) : shape.nVertices;
    return {first, std::max(first, last)};
}

template <class PointList>
void AppendRun(PointList& list, const SHPObject& shape, RingRange run)
{
    for (int v = run.first; v < run.second; ++v)
        list.AddDoublePoint(shape.padfX[v], shape.padfY[v]);
}

template <class PointList>
std::unique_ptr<PointList> PartOf(const SHPObject& shape, int part)
{
    auto list = std::make_unique<PointList>();
    AppendRun(*list, shape, PartRange(shape, part));
    return list;
}

std::unique_ptr<CMapPolygon> Triangle(const SHPObject& shape, int a, int b, int c)
{
    auto triangle = std::make_unique<CMapPolygon>();
    for (int v : {a, b, c})
        triangle->AddDoublePoint(shape.padfX[v], shape.padfY[v]);
    return triangle;
}

// The vertices an import stores of a shape: only the first of a point shape.
int UsedVertices(const SHPObject& shape) { return IsPointShape(shape.nSHPType) ? 1 : shape.nVertices; }

} // namespace

CShapeSource* CShapeConverter::Source(const CString& shapePath)
{
    if (m_pSource)
        return m_pSource;
    if (!m_pOwnSource || m_pOwnSource->GetPath() != shapePath) {
        m_pOwnSource = std::make_unique<CShapeSource>();
        if (!m_pOwnSource->Open(shapePath))
            m_strError = m_pOwnSource->GetProblem();
    }
    return m_pOwnSource->IsOpen() ? m_pOwnSource.get() : nullptr;
}

template <class Kind>
Kind& CShapeConverter::Reused(std::unique_ptr<Kind>& slot)
{
    if (!slot)
        slot = std::make_unique<Kind>();
    // Without an id it is no stored object: its new vertices move no index entry.
    slot->SetMapeID(-1);
    if constexpr (std::is_base_of_v<CMapPointList, Kind>)
        slot->RemoveAllPoints();
    return *slot;
}

BOOL CShapeConverter::ReadDbfFields(const CString& shapePath)
{
    m_DbfToField.clear();
    if (!m_pLayer)
        return TRUE;
    CShapeSource* source = Source(shapePath);
    if (!source)
        return FALSE;
    DBFInfo* dbf = source->GetDbf();
    if (!dbf)
        return TRUE;
    const CString oldColumns = m_pLayer->GetMetaDataColumns();
    std::vector<CString> kept{"mapeID"};
    for (int i = 0; i < m_pLayer->GetFieldCount(); ++i)
        kept.push_back(m_pLayer->GetField(i).GetColumnName());
    const int count = DBFGetFieldCount(dbf);
    const CDbfTextCodec names(DBFGetCodePage(dbf));
    for (int j = 0; j < count; ++j) {
        char name[XBASE_FLDNAME_LEN_READ + 1] = {};
        int width = 0;
        int decimals = 0;
        const DBFFieldType type = DBFGetFieldInfo(dbf, j, name, &width, &decimals);
        const char native = DBFGetNativeFieldType(dbf, j);
        const bool whole = IsWholeNumberColumn(native, width, decimals) ||
                           (IsWholeNumberColumn(native, kWidestWholeColumn, decimals) && Holds64BitIntegers(dbf, j));
        const int fieldType = whole ? FIELD_TYPE_INTEGER : LayerFieldType(type);
        // A name the layer has already (in any case) is not added: its values
        // are dropped rather than given to the column of another field.
        m_DbfToField.push_back(m_pLayer->AddField(
            CMapField(names.Decode(name, strlen(name)), fieldType, LayerFieldWidth(fieldType, width))));
    }
    m_pLayer->RebuildMetaDataTable(oldColumns, kept, m_pLayer->GetMetaDataColumns());
    if (m_pParent)
        m_pParent->NotifyParent(MAPA_LAYER_BUILT, m_pLayer, 0);
    return TRUE;
}

BOOL CShapeConverter::ImportShapes(const CString& shapePath)
{
    m_Counts = {};
    if (!m_pLayer)
        return TRUE;
    CShapeSource* source = Source(shapePath);
    if (!source)
        return FALSE;
    SHPInfo* shp = source->GetShp();
    const int entities = source->GetShapeCount();
    m_Counts.shapes = entities;
    m_pDbf = source->GetDbf();
    if (m_pDbf)
        m_pDbfText = std::make_unique<CDbfTextCodec>(DBFGetCodePage(m_pDbf));
    // Without ReadDbfFields the .dbf's fields map to the layer's by position.
    if (m_DbfToField.empty() && m_pDbf) {
        for (int j = 0; j < DBFGetFieldCount(m_pDbf); ++j)
            m_DbfToField.push_back(j < m_pLayer->GetFieldCount() ? j : -1);
    }
    m_EmptyValues.clear();
    for (int f = 0; f < m_pLayer->GetFieldCount(); ++f)
        m_EmptyValues.emplace_back(m_pLayer->GetField(f));
    m_LeftEmpty.assign(m_EmptyValues.size(), LeftEmpty());

    // Shapes are read into the handle's own buffers, one at a time: no
    // allocation per shape. Their coordinates are transformed there in place.
    SHPSetFastModeReadObject(shp, TRUE);
    std::unique_ptr<CConvertProgress> progress =
        MakeConvertProgress(m_pParent ? m_pParent->GetLinkWindow() : nullptr, "Reading shape file...", entities);
    std::optional<CDoubleRect> bounds;
    std::vector<long long> refused;
    int shownPercent = -1;
    for (int i = 0; i < entities; ++i) {
        // The bar moves and the window repaints once per percent, not per shape.
        const int percent = (int)((long long)i * 100 / entities);
        if (progress && percent != shownPercent) {
            shownPercent = percent;
            StepConvertProgress(progress.get(), i);
        }
        ShpShape shape(SHPReadObject(shp, i));
        if (!shape) {
            refused.push_back(i);
            continue;
        }
        if (shape->nSHPType == SHPT_NULL || shape->nVertices <= 0)
            continue;
        SHPObject& s = *shape;
        // The rings are sorted into polygons by their orientation in the
        // file's own coordinates, before any transformation.
        m_Rings.clear();
        if (IsPolygonShape(s.nSHPType) && s.nParts > 1) {
            std::vector<RingRange> rings;
            for (int p = 0; p < s.nParts; ++p) {
                const RingRange ring = PartRange(s, p);
                if (ring.second > ring.first)
                    rings.push_back(ring);
            }
            for (const RingGroup& group : GroupPolygonRings(s.padfX, s.padfY, rings)) {
                m_Rings.push_back({rings[(size_t)group.outer], {}});
                for (int hole : group.holes)
                    m_Rings.back().holes.push_back(rings[(size_t)hole]);
            }
        }
        const int used = UsedVertices(s);
        bool storable = !m_pTransform || m_pTransform->Apply(s.padfX, s.padfY, used);
        CDoubleRect box(s.padfX[0], s.padfY[0], s.padfX[0], s.padfY[0]);
        for (int v = 0; storable && v < used; ++v) {
            storable = IsStorableVertex(s.padfX[v], s.padfY[v]);
            box.left = std::min(box.left, s.padfX[v]);
            box.right = std::max(box.right, s.padfX[v]);
            box.bottom = std::min(box.bottom, s.padfY[v]);
            box.top = std::max(box.top, s.padfY[v]);
        }
        if (!storable) {
            refused.push_back(i);
            continue;
        }
        bounds = bounds ? bounds->Union(box) : box;
        BuildObjects(s, i);
    }
    StepConvertProgress(progress.get(), entities);
    m_Counts.refused = (int)refused.size();
    const int records = m_pDbf ? DBFGetRecordCount(m_pDbf) : 0;
    const bool hasValues = m_pDbf && DBFGetFieldCount(m_pDbf) > 0;
    // Every layer file has its property row, also one of a shapefile without
    // shapes: without it the file would not open as a layer.
    WritePropertyRow(bounds.value_or(CDoubleRect()));
    m_pDbf = nullptr;
    m_pDbfText.reset();
    // The window goes before the messages, which it would cover.
    progress.reset();
    if (!refused.empty())
        TellRefused(shapePath, refused);
    if (hasValues && records != entities)
        TellRecordShortfall(FindSideFile(shapePath, ".dbf"), records, entities);
    if (m_Counts.valuesLeftEmpty > 0)
        TellValuesLeftEmpty(FindSideFile(shapePath, ".dbf"));
    return TRUE;
}

void CShapeConverter::TellValuesLeftEmpty(const CString& dbfPath) const
{
    CString text;
    text.Format("The attribute table %s holds %d value(s) that their fields cannot hold; they were imported as "
                "no value, not changed into another:",
                dbfPath.GetString(), m_Counts.valuesLeftEmpty);
    for (const LeftEmpty& field : m_LeftEmpty) {
        if (!field.records.empty())
            text += "\n" + field.why + " Record number " + LeftOutList(field.records) + ".";
    }
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

void CShapeConverter::TellRecordShortfall(const CString& dbfPath, int records, int shapes) const
{
    CString text;
    if (records < shapes) {
        std::vector<long long> without;
        for (long long i = records; i < shapes; ++i)
            without.push_back(i);
        text.Format("The attribute table %s holds %d record(s) for %d shape(s): the shapes without a record were "
                    "imported without values (shape number %s).",
                    dbfPath.GetString(), records, shapes, LeftOutList(without).GetString());
    } else {
        text.Format("The attribute table %s holds %d record(s) for %d shape(s): the values of records %d to %d, "
                    "which have no shape, were not imported.",
                    dbfPath.GetString(), records, shapes, shapes, records - 1);
    }
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

void CShapeConverter::TellRefused(const CString& shapePath, const std::vector<long long>& refused) const
{
    CString text;
    text.Format("%d shape(s) of %s could not be read or hold coordinates that are not finite numbers, that the "
                "map's coordinate system cannot take or that lie beyond what a layer holds; they were left out "
                "(shape number %s).",
                (int)refused.size(), shapePath.GetString(), LeftOutList(refused).GetString());
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

void CShapeConverter::BuildObjects(const SHPObject& shape, int record)
{
    switch (shape.nSHPType) {
    case SHPT_POINT:
    case SHPT_POINTZ:
    case SHPT_POINTM:
    case SHPT_MULTIPOINT:
    case SHPT_MULTIPOINTZ:
    case SHPT_MULTIPOINTM: {
        CMapNode& node = Reused(m_pNode);
        node.SetPosition(shape.padfX[0], shape.padfY[0]);
        StoreObject(node, record);
        break;
    }
    case SHPT_ARC:
    case SHPT_ARCZ:
    case SHPT_ARCM:
        if (shape.nParts == 1) {
            CMapPolyline& line = Reused(m_pPolyline);
            AppendRun(line, shape, PartRange(shape, 0));
            StoreObject(line, record);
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
        BuildPolygons(shape, record);
        break;
    case SHPT_MULTIPATCH:
        BuildMultiPatch(shape, record);
        break;
    default:
        break;
    }
}

void CShapeConverter::BuildPolygons(const SHPObject& shape, int record)
{
    // A polygon without parts has no ring to build; one part is one ring,
    // whichever way it runs.
    if (shape.nParts == 1 || (shape.nParts > 1 && m_Rings.size() == 1 && m_Rings[0].holes.empty())) {
        CMapPolygon& polygon = Reused(m_pPolygon);
        AppendRun(polygon, shape, shape.nParts == 1 ? PartRange(shape, 0) : m_Rings[0].outer);
        StoreObject(polygon, record);
        return;
    }
    if (m_Rings.empty())
        return;
    const bool holes = std::any_of(m_Rings.begin(), m_Rings.end(), [](const Rings& r) { return !r.holes.empty(); });
    // A polygon with holes holds its outer ring as its own vertices.
    auto withHoles = [&](const Rings& rings) {
        auto polygon = std::make_unique<CMapAdvPolygon>();
        AppendRun(*polygon, shape, rings.outer);
        for (const RingRange& hole : rings.holes) {
            auto ring = std::make_unique<CMapPolygon>();
            AppendRun(*ring, shape, hole);
            polygon->AddInnerRing(ring.release());
        }
        return polygon;
    };
    if (!holes) {
        auto whole = std::make_unique<CMapPolyPolygon>();
        for (const Rings& rings : m_Rings) {
            auto polygon = std::make_unique<CMapPolygon>();
            AppendRun(*polygon, shape, rings.outer);
            whole->AddPart(polygon.release());
        }
        StoreObject(std::move(whole), record);
    } else if (m_Rings.size() == 1) {
        StoreObject(withHoles(m_Rings[0]), record);
    } else {
        auto whole = std::make_unique<CMapPolyAdvPolygon>();
        for (const Rings& rings : m_Rings)
            whole->AddPart(withHoles(rings).release());
        StoreObject(std::move(whole), record);
    }
}

void CShapeConverter::BuildMultiPatch(const SHPObject& shape, int record)
{
    enum class Mode { None, Outer, First };
    Mode mode = Mode::None;
    std::unique_ptr<CMapAdvPolygon> outer;   // A: outer ring and its inner rings
    std::unique_ptr<CMapAdvPolygon> first;   // B: first ring and its rings
    auto ringInto = [&](std::unique_ptr<CMapAdvPolygon>& builder, int part) {
        builder = std::make_unique<CMapAdvPolygon>();
        AppendRun(*builder, shape, PartRange(shape, part));
    };
    for (int p = 0; p < shape.nParts; ++p) {
        const int partType = shape.panPartType ? shape.panPartType[p] : -1;
        switch (partType) {
        case SHPP_TRISTRIP:
            if (shape.nVertices > 2) {
                auto whole = std::make_unique<CMapPolyPolygon>();
                for (int v = 0; v + 2 < shape.nVertices; ++v)
                    whole->AddPart(Triangle(shape, v, v + 1, v + 2).release());
                StoreObject(std::move(whole), record);
                return;
            }
            break;
        case SHPP_TRIFAN:
            if (shape.nVertices > 1) {
                auto whole = std::make_unique<CMapPolyPolygon>();
                for (int t = 1; t <= shape.nVertices - 2; ++t)
                    whole->AddPart(Triangle(shape, 0, t, t + 1).release());
                StoreObject(std::move(whole), record);
                return;
            }
            break;
        case SHPP_OUTERRING:
            if (shape.nParts == 1) {
                StoreObject(PartOf<CMapPolygon>(shape, p), record);
            } else if (mode != Mode::First) {
                ringInto(outer, p);
                mode = Mode::Outer;
            }
            break;
        case SHPP_INNERRING:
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
            if (mode == Mode::First && first)
                first->AddInnerRing(PartOf<CMapPolygon>(shape, p).release());
            break;
        default:
            break;
        }
    }
    if (outer)
        StoreObject(std::move(outer), record);
    if (first)
        StoreObject(std::move(first), record);
}

void CShapeConverter::StoreObject(std::unique_ptr<CMapObject> object, int record)
{
    StoreObject(*object, record);
}

void CShapeConverter::StoreObject(CMapObject& object, int record)
{
    // An object stored before keeps its layer, style, drawing mode and its
    // list of values; only the values' texts and its id are new.
    if (object.GetAttributeCount() == 0) {
        object.SetLayer(m_pLayer);
        object.SetStyle(m_Style);
        object.SetUseLayerStyle(m_bUseLayerStyle);
        for (const CMapFieldValue& value : m_EmptyValues)
            object.AddAttribute(value);
    }
    object.SetMapeID(-1);
    ReadDbfRecord(&object, record);
    // The values go in with the object's rows: one insert each, no update after.
    m_pLayer->InsertObjectRows(&object);
    ++m_Counts.objects;
    object.SetAttributesModified(FALSE);
    if (m_pParent) {
        m_pParent->InvalidateObject(&object);
        m_pParent->NotifyParent(MAPA_OBJECT_EXTENDED, &object, 0);
    }
}

void CShapeConverter::ReadDbfRecord(CMapObject* object, int record)
{
    // Each value is set with its text as the field's type normalises it: the
    // table's own digits for numbers ("%d" and "%f" of the number they state),
    // one character for a logical. A record the table lacks empties them.
    // The record is read once; each field's text is its bytes up to a NUL,
    // without the blanks around it, as shapelib reads a field's text.
    const char* tuple = m_pDbf && record < DBFGetRecordCount(m_pDbf) ? DBFReadTuple(m_pDbf, record) : nullptr;
    const int count = m_pDbf ? std::min((int)m_DbfToField.size(), DBFGetFieldCount(m_pDbf)) : 0;
    for (int j = 0; j < count; ++j) {
        const int field = m_DbfToField[(size_t)j];
        if (field < 0 || field >= object->GetAttributeCount())
            continue;
        const char* text = "";
        size_t length = 0;
        if (tuple) {
            text = tuple + m_pDbf->panFieldOffset[j];
            length = strnlen(text, (size_t)m_pDbf->panFieldSize[j]);
            while (length > 0 && *text == ' ')
                ++text, --length;
            while (length > 0 && text[length - 1] == ' ')
                --length;
        }
        const int type = m_EmptyValues[(size_t)field].GetField().GetType();
        // No value stays no value, never 0, F or a date of zeros.
        if (IsNullText(type, std::string_view(text, length)))
            length = 0;
        const CString value = m_pDbfText ? m_pDbfText->Decode(text, length) : CString(text, (int)length);
        if (object->SetAttributeText(field, value))
            continue;
        // A value the field cannot hold is imported as none, never wrapped or
        // made another, and named once per record.
        object->SetAttributeText(field, CString());
        LeftEmpty& left = m_LeftEmpty[(size_t)field];
        if (!left.records.empty() && left.records.back() == record)
            continue;
        if (left.records.empty())
            left.why = m_EmptyValues[(size_t)field].RefusalOf(value);
        left.records.push_back(record);
        ++m_Counts.valuesLeftEmpty;
    }
}

void CShapeConverter::WritePropertyRow(const CDoubleRect& bounds)
{
    if (!m_pLayer->GetDatabase())
        return;
    std::unique_ptr<CMapModel> fallback;
    CMapModel* map = Map();
    if (!map) {
        fallback = std::make_unique<CMapModel>();
        map = fallback.get();
    }
    WriteLayerPropertyRow(*m_pLayer, *map, m_Style, bounds);
}
