// The shapefile export: a layer's nodes, polygons and polylines to one shapefile.
#include "convert/ShapeConverter.h"

#include "convert/ConvertHooks.h"
#include "convert/DbfExport.h"
#include "convert/LeftOutList.h"
#include "convert/ObjectKindNames.h"
#include "convert/ShapeFileHooks.h"
#include "convert/ShapeParts.h"
#include "convert/ShapeSystem.h"
#include "core/SQLiteDatabase.h"
#include "core/SQLiteException.h"
#include "core/SQLiteStatement.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapWindowLink.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <unordered_map>

namespace {

// The shape type an object is written as, or 0 for a kind a shapefile cannot hold.
int ShapeTypeOf(int objectType)
{
    // Each layer kind maps to the shapefile type it is written as. All four polygon kinds become
    // SHPT_POLYGON and both polyline kinds become SHPT_ARC, so one file can hold a mix of them.
    switch (objectType) {
    case MAP_OBJECT_NODE: return SHPT_POINT;
    case MAP_OBJECT_POLYGON:
    case MAP_OBJECT_POLYPOLYGON:
    case MAP_OBJECT_ADVPOLYGON:
    case MAP_OBJECT_POLYADVPOLYGON: return SHPT_POLYGON;
    case MAP_OBJECT_POLYLINE:
    case MAP_OBJECT_POLYPOLYLINE: return SHPT_ARC;
    default: return 0;
    }
}

const char* ShapeTypeName(int shapeType)
{
    // Any type other than point or polygon reads as "polylines". DescribeExport calls this only
    // when otherShapeType is filled, which happens only after fileType was set to one of the three
    // types.
    return shapeType == SHPT_POINT ? "points" : shapeType == SHPT_POLYGON ? "polygons" : "polylines";
}

// The files of the shapefile at `shapePath`, gone: what an export that
// failed half-way wrote is no shapefile.
void RemoveShapeFiles(const CString& shapePath)
{
    // The base name drops the last four characters: "roads.shp" gives "roads", and each file
    // removed is "roads" plus one of the five extensions.
    const CString base = ShapeBaseName(shapePath);
    for (const char* extension : {".shp", ".shx", ".dbf", ".prj", ".cpg"}) {
        std::error_code error;
        // With the error_code overload, a file that is missing or cannot be removed is skipped
        // without throwing, so this cleanup inside Export's catch handler cannot replace the
        // exception being rethrown.
        std::filesystem::remove((base + extension).GetString(), error);
    }
}

// The ids and types of the layer's objects in id order.
std::vector<std::pair<long long, int>> ObjectsOf(CMapLayer& layer)
{
    std::vector<std::pair<long long, int>> objects;
    CSQLiteDatabase* db = layer.GetDatabase();
    // Without a database, the ids come from the layer itself, and each object is loaded only to
    // learn its type.
    if (!db) {
        CArray<int, int> ids;
        layer.GetAllIDs(ids, true);
        for (INT_PTR k = 0; k < ids.GetSize(); ++k) {
            std::unique_ptr<CMapObject> read;
            CMapObject* object = layer.LoadObject(ids[k], FALSE);
            // Only objects that are not point objects are handed to `read`, which deletes them at
            // the end of the iteration. Point objects are not deleted here, and the type is
            // recorded before `read` frees the object.
            if (object && !CMapLayer::IsPointObjectType(object->GetType()))
                read.reset(object);
            if (object)
                objects.emplace_back(ids[k], object->GetType());
        }
        return objects;
    }
    CSQLiteStatement stmt;
    // With a database, the types come from one ordered query without loading any object. A failed
    // prepare throws before any file is made, so Export removes nothing.
    if (db->Prepare("select mapeID, mapeObjectType from _MapGeoData order by mapeID", stmt) != SQLITE_OK
        || stmt.IsEmpty())
        throw CSQLiteException(sqlite3_errmsg(db->GetHandle()));
    // Any Step result other than SQLITE_ROW ends the list.
    while (stmt.Step() == SQLITE_ROW)
        objects.emplace_back(stmt.ColumnInt64(0), stmt.ColumnInt(1));
    return objects;
}

} // namespace

int CShapeConverter::Export(const CString& shapePath)
{
    // The flag is reset first, so a throw before the first CreateShpFile never removes files that
    // an earlier export left at the same path.
    m_bShapeFilesMade = false;
    try {
        return WriteShapes(shapePath);
    } catch (...) {
        // Files there before are left as they were until this export made its own.
        if (m_bShapeFilesMade)
            RemoveShapeFiles(shapePath);
        // After the cleanup, the caller still receives the original exception.
        throw;
    }
}

int CShapeConverter::WriteShapes(const CString& shapePath)
{
    // This clears the counts of any earlier export and discards an earlier shapelib complaint, so
    // the check after closing sees only this export's errors.
    m_Export = {};
    TakeShapeLibError();
    // A layer without objects returns 0 before any file is created; DescribeExport then reports
    // that no shape file was written.
    if (!m_pLayer || m_pLayer->GetMaxID() <= 0)
        return 0;
    const std::vector<std::pair<long long, int>> objects = ObjectsOf(*m_pLayer);
    // Nodes are the layer's own, kept in memory: never read again.
    std::unordered_map<long long, CMapObject*> points;
    // Point objects are indexed by id so that the loop uses the layer's own objects instead of
    // reading them with ReadObject.
    for (POSITION pos = m_pLayer->GetPointObjects().GetHeadPosition(); pos;) {
        CMapObject* object = m_pLayer->GetPointObjects().GetNext(pos);
        points.emplace(object->GetMapeID(), object);
    }

    ShpFile shp;
    DbfFile dbf;
    std::unique_ptr<CDbfExport> values;
    int fileType = 0;
    std::unique_ptr<CConvertProgress> progress =
        MakeConvertProgress(m_pParent ? m_pParent->GetLinkWindow() : nullptr,
                            "Exporting " + m_pLayer->GetName() + ".klz file to shape file...", (int)objects.size());
    int shownPercent = -1;
    ShapeParts parts;
    for (size_t k = 0; k < objects.size(); ++k) {
        // The progress bar is stepped only when the percentage changes. For example, with 250
        // objects, k of 0 to 2 give 0 and k = 3 gives 300/250 = 1.
        const int percent = (int)(k * 100 / objects.size());
        if (progress && percent != shownPercent) {
            shownPercent = percent;
            StepConvertProgress(progress.get(), (int)k);
        }
        const auto [id, objectType] = objects[k];
        const int type = ShapeTypeOf(objectType);
        // Kinds without a shape form are counted per kind for DescribeExport and skipped.
        if (type == 0) {
            ++m_Export.noShapeForm[objectType];
            continue;
        }
        // Once the first written object has fixed the file's type, objects of another shape type
        // are counted per kind and skipped.
        if (fileType != 0 && type != fileType) {
            ++m_Export.otherShapeType[objectType];
            continue;
        }
        std::unique_ptr<CMapObject> read;
        CMapObject* object = nullptr;
        // A point comes from the map built above; any other object is read and owned by `read`,
        // which frees it at the end of the iteration.
        if (const auto point = points.find(id); point != points.end())
            object = point->second;
        else
            read.reset(object = m_pLayer->ReadObject((int)id, FALSE, FALSE));
        // A row the layer refused when it opened the file (and said so) is no object of it.
        if (!object || object->GetType() != objectType)
            continue;
        // `parts` is reused across objects and cleared first. An object that yields no part start
        // writes nothing and does not decide the file's type.
        parts.Clear();
        CollectParts(object, parts);
        if (parts.starts.empty())
            continue;
        if (!shp) {
            // The first exported object decides the file's shape type: a
            // shapefile whose header disagrees with its shapes is invalid.
            fileType = type;
            values = std::make_unique<CDbfExport>(*m_pLayer);
            // The flag is set before the files are created, so if creating only one of them fails,
            // the throw lets Export remove whatever was made.
            m_bShapeFilesMade = true;
            shp = CreateShpFile(shapePath, fileType);
            dbf = CreateDbfFile(shapePath);
            if (!shp || !dbf)
                throw CSQLiteException("The shape file " + shapePath + " could not be created.");
            values->AddColumns(dbf.get());
        }
        // A point uses the simple form with its one vertex; other types pass every part start and
        // every vertex. A shape id of -1 leaves the record number to SHPWriteObject.
        ShpShape shape(type == SHPT_POINT
                           ? SHPCreateSimpleObject(type, 1, parts.x.data(), parts.y.data(), nullptr)
                           : SHPCreateObject(type, -1, (int)parts.starts.size(), parts.starts.data(), nullptr,
                                             (int)parts.x.size(), parts.x.data(), parts.y.data(), nullptr, nullptr));
        if (!shape || SHPWriteObject(shp.get(), -1, shape.get()) < 0)
            throw CSQLiteException("The shape file " + shapePath + " could not be written.");
        // The .dbf row index is the count written so far, so the nth shape and the nth row always
        // describe the same object.
        values->WriteRecord(dbf.get(), m_Export.written, id);
        ++m_Export.written;
    }
    // This final step shows the bar full, whatever the last percentage drawn was.
    StepConvertProgress(progress.get(), (int)objects.size());
    m_Export.shapeType = fileType;
    if (values) {
        m_Export.notFitting = values->GetNotFitting();
        m_Export.renamed = values->GetRenamed();
        m_Export.missingColumns = values->GetMissingColumns();
    }
    // Resetting closes both files through their closers, which is where buffered bytes reach the
    // disk. The shapelib error check therefore comes only after closing.
    shp.reset();
    dbf.reset();
    // A close that failed through the hooks leaves its complaint for TakeShapeLibError, and the
    // throw makes Export remove the partial files.
    if (m_Export.written > 0 && TakeShapeLibError().GetLength() > 0)
        throw CSQLiteException("The shape file " + shapePath + " could not be written whole.");
    if (m_Export.written > 0 && m_pSystem)
        m_Export.prjWritten = WriteShapePrj(shapePath, *m_pSystem);
    return m_Export.written;
}

CString CShapeConverter::DescribeExport() const
{
    const ExportCounts& counts = m_Export;
    // With nothing written, the message names the layer, or leaves the name empty when there is no
    // layer.
    CString text = counts.written > 0 ? CString("conversion Complete")
                                      : "The layer " + (m_pLayer ? m_pLayer->GetName() : CString()) +
                                            " holds no node, polygon or polyline: no shape file was written.";
    if (!counts.otherShapeType.empty()) {
        text.AppendFormat("\n\nA shape file holds one type of shape; this one holds %s, as the first object "
                          "written. Not written: %s.",
                          ShapeTypeName(counts.shapeType), ObjectKindCounts(counts.otherShapeType).GetString());
    }
    if (!counts.noShapeForm.empty()) {
        text.AppendFormat("\n\nA shape file has no form for these objects, which were not written: %s.",
                          ObjectKindCounts(counts.noShapeForm).GetString());
    }
    if (!counts.renamed.empty()) {
        text += "\n\nA .dbf column name holds 10 characters: these fields were written under other names:";
        for (const CDbfExport::Renamed& renamed : counts.renamed)
            text += "\n  " + renamed.field + " as " + renamed.column;
    }
    if (!counts.missingColumns.empty()) {
        text += "\n\nThe .dbf has no room for these fields, whose values were not written:";
        for (const CString& field : counts.missingColumns)
            text += "\n  " + field;
    }
    if (!counts.notFitting.empty()) {
        text += "\n\nThese values did not fit their .dbf column (texts were cut, fractions rounded, numbers "
                "written as no number, values that are no number or date of their field written as none):";
        for (const CDbfExport::NotFitting& field : counts.notFitting) {
            text.AppendFormat("\n  %s (%s %d characters): object(s) %s", field.field.GetString(),
                              field.text ? "text of" : "column of", field.width,
                              LeftOutList(field.ids).GetString());
        }
    }
    // Both .prj remarks apply only when shapes were written, because otherwise no .prj was
    // attempted.
    if (counts.written > 0 && !m_pSystem)
        text += "\n\nThe layer's coordinate system is not known: no .prj file was written.";
    else if (counts.written > 0 && !counts.prjWritten)
        text += "\n\nThe .prj file of the coordinate system could not be written.";
    return text;
}
