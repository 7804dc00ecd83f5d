// The shapefile export: a layer's polygons and polylines to one shapefile.
#include "dialogs/convert/ShapeConverter.h"

#include "core/DoubleRect.h"
#include "core/MapField.h"
#include "dialogs/controls/ProgressWindow.h"
#include "dialogs/convert/ShapeFiles.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapWindowLink.h"
#include "model/polygons/MapPolyParts.h"
#include "model/polygons/MapPolygon.h"
#include "model/polygons/MapPolyline.h"
#include "platform/base/MessageBox.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// The shape type an object is written as, or 0 for a kind not exported.
int ShapeTypeOf(int objectType)
{
    // Polygons and multi-part polygons go out as polygon shapes, polylines and multi-part
    // polylines as arcs; any other kind gives 0, which Export skips without counting it.
    switch (objectType) {
    case MAP_OBJECT_POLYGON:
    case MAP_OBJECT_POLYPOLYGON: return SHPT_POLYGON;
    case MAP_OBJECT_POLYLINE:
    case MAP_OBJECT_POLYPOLYLINE: return SHPT_ARC;
    default: return 0;
    }
}

// The vertices of every part in member order, with each part's start.
void CollectParts(CMapObject* object, std::vector<double>& x, std::vector<double>& y, std::vector<int>& starts)
{
    std::vector<CFloatPoint> vertices;
    auto addPart = [&](CMapPointList* part) {
        // Each start is the vertex count so far in the shared arrays: parts of 4 and 3 vertices
        // give starts {0, 4} and seven x values.
        starts.push_back((int)x.size());
        vertices.clear();
        part->GatherVertices(vertices);
        for (const CFloatPoint& v : vertices) {
            x.push_back(v.x);
            y.push_back(v.y);
        }
    };
    // Parts of a multi-part object that are not point lists add nothing, so an object with no
    // point-list part leaves starts empty.
    if (auto* whole = dynamic_cast<CMapMultiPart*>(object)) {
        for (POSITION pos = whole->GetHeadPartPosition(); pos;) {
            if (auto* part = dynamic_cast<CMapPointList*>(whole->GetNextPart(pos)))
                addPart(part);
        }
    } else if (auto* list = dynamic_cast<CMapPointList*>(object)) {
        addPart(list);
    }
}

const char* KindName(int shapeType) { return shapeType == SHPT_POLYGON ? "polygon" : "polyline"; }

}

int CShapeConverter::Export(const CString& shapePath)
{
    // A missing or empty layer writes nothing and makes no file.
    if (!m_pLayer || m_pLayer->GetMaxID() <= 0)
        return 0;
    CArray<int, int> ids;
    m_pLayer->GetAllIDs(ids, true);
    // Nodes and texts are never exported: not even read.
    std::vector<int> pointIds;
    for (POSITION pos = m_pLayer->GetPointObjects().GetHeadPosition(); pos;)
        pointIds.push_back(m_pLayer->GetPointObjects().GetNext(pos)->GetMapeID());
    // Sorted so that each id of the loop is looked up by binary search before its object is read.
    std::sort(pointIds.begin(), pointIds.end());

    ShpFile shp;
    DbfFile dbf;
    std::vector<int> columns;   // per layer field its .dbf column, or -1
    int fileType = 0;
    int written = 0;
    int leftOut = 0;
    CProgressWindow progress(m_pParent ? m_pParent->GetLinkWindow() : nullptr, "Progress", TRUE);
    progress.SetText("Exporting " + m_pLayer->GetName() + ".klz file to shape file...");
    progress.SetRange(0, (int)ids.GetSize(), 1);
    int shownPercent = -1;
    std::vector<double> x, y;
    std::vector<int> starts;
    for (INT_PTR k = 0; k < ids.GetSize(); ++k) {
        // The bar moves once per percent: with 250 ids, k = 0, 1 and 2 show 0% and k = 3 shows 1%.
        const int percent = (int)(k * 100 / ids.GetSize());
        if (percent != shownPercent) {
            shownPercent = percent;
            progress.SetPos((int)k);
            progress.PumpMessages(FALSE);
        }
        const int id = ids[k];
        if (std::binary_search(pointIds.begin(), pointIds.end(), id))
            continue;
        std::unique_ptr<CMapObject> object(m_pLayer->ReadObject(id, FALSE, TRUE));
        if (!object)
            continue;
        const int type = ShapeTypeOf(object->GetType());
        if (type == 0)
            continue;
        // Before the file exists fileType is 0, so the first exportable object of either kind
        // passes; after that objects of the other kind are only counted.
        if (fileType != 0 && type != fileType) {
            ++leftOut;
            continue;
        }
        x.clear();
        y.clear();
        starts.clear();
        CollectParts(object.get(), x, y, starts);
        // An object without gathered parts is skipped before it could decide the file's type.
        if (starts.empty())
            continue;
        if (!shp) {
            // The first exported object decides the file's shape type: a
            // shapefile whose header disagrees with its shapes is invalid.
            fileType = type;
            // Made lazily, so no file exists when no object qualifies.
            shp = CreateShpFile(shapePath, fileType);
            if (!shp) {
                AfxMessageBox("The shape file " + shapePath + " could not be created.", MB_OK | MB_ICONEXCLAMATION);
                return 0;
            }
            dbf = CreateDbfFile(shapePath);
            for (int f = 0; f < m_pLayer->GetFieldCount(); ++f) {
                const CMapField& field = m_pLayer->GetField(f);
                // Widths are clamped to 1..254 before the column is added.
                const int width = std::clamp(field.GetWidth(), 1, 254);
                int column = -1;
                // Without a .dbf every column stays -1 and the shapes are still written.
                if (dbf) {
                    // Layer field types 1 to 4 become integer, double with three decimals, string
                    // and logical columns; other types get no column.
                    switch (field.GetType()) {
                    case 1: column = DBFAddField(dbf.get(), field.GetName(), FTInteger, width, 0); break;
                    case 2: column = DBFAddField(dbf.get(), field.GetName(), FTDouble, width, 3); break;
                    case 3: column = DBFAddField(dbf.get(), field.GetName(), FTString, width, 0); break;
                    case 4: column = DBFAddField(dbf.get(), field.GetName(), FTLogical, width, 0); break;
                    default: break;
                    }
                }
                // One entry per layer field, a column or -1, so WriteDbfRecord can index it by
                // layer field number.
                columns.push_back(column);
            }
        }
        // One part makes a simple object; several pass their starts as part offsets, with no part
        // types and no Z or M values.
        ShpShape shape(starts.size() == 1
                           ? SHPCreateSimpleObject(type, (int)x.size(), x.data(), y.data(), nullptr)
                           : SHPCreateObject(type, -1, (int)starts.size(), starts.data(), nullptr, (int)x.size(),
                                             x.data(), y.data(), nullptr, nullptr));
        if (!shape)
            continue;
        // The object's own boundary replaces the box computed from the vertices; the code maps
        // bottom to the minimum y and top to the maximum.
        const CDoubleRect box = object->GetBoundary();
        shape->dfXMin = box.left;
        shape->dfYMin = box.bottom;
        shape->dfXMax = box.right;
        shape->dfYMax = box.top;
        // A failed write skips the .dbf record too, and written only grows on success, so record
        // numbers stay equal to shape numbers.
        if (SHPWriteObject(shp.get(), -1, shape.get()) < 0)
            continue;
        if (dbf)
            WriteDbfRecord(dbf.get(), object.get(), written, columns);
        ++written;
    }
    progress.SetPos((int)ids.GetSize());
    // Closes both files before the message box and the return.
    shp.reset();
    dbf.reset();
    if (leftOut > 0) {
        // The left-out objects are always of the kind not chosen: a polygon file names them
        // polylines.
        const int other = fileType == SHPT_POLYGON ? SHPT_ARC : SHPT_POLYGON;
        CString text;
        text.Format("A shape file holds one kind of shape: %d %s object(s) of layer %s were written, "
                    "%d %s object(s) were left out.",
                    written, KindName(fileType), m_pLayer->GetName().GetString(), leftOut, KindName(other));
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    }
    return written;
}

void CShapeConverter::WriteDbfRecord(DBFInfo* dbf, CMapObject* object, int record, const std::vector<int>& columns)
{
    // For each layer field with a column, the attribute text is converted by the layer field's
    // type: strtol and strtod give 0 for text that is not a number, a logical is 'T' only for the
    // exact text "T" and 'F' otherwise, and every other type is written as its text.
    for (size_t f = 0; f < columns.size(); ++f) {
        const int column = columns[f];
        if (column < 0)
            continue;
        const CString text = object->GetAttributeText((int)f);
        switch (m_pLayer->GetField((int)f).GetType()) {
        case 1: DBFWriteIntegerAttribute(dbf, record, column, (int)std::strtol(text.GetString(), nullptr, 10)); break;
        case 2: DBFWriteDoubleAttribute(dbf, record, column, std::strtod(text.GetString(), nullptr)); break;
        case 4: DBFWriteLogicalAttribute(dbf, record, column, text == "T" ? 'T' : 'F'); break;
        default: DBFWriteStringAttribute(dbf, record, column, text.GetString()); break;
        }
    }
}
