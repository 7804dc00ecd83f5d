// Converts an ESRI shapefile (.shp/.shx with its .dbf table and .prj) into the
// objects of a layer file, and a layer back into a shapefile, through
// shapelib. One converter serves one command; the layer is the caller's.
#pragma once

#include "convert/DbfExport.h"
#include "convert/DbfTextCodec.h"
#include "convert/ShapeFiles.h"
#include "core/DoubleRect.h"
#include "core/MapFieldValue.h"
#include "core/MapStyle.h"
#include "platform/base/Afx.h"

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class CConvertProgress;
class CMapLayer;
class CMapModel;
class CMapNode;
class CMapObject;
class CMapPolygon;
class CMapPolyline;
class CMapWindowLink;
class CShapeSource;
class CShapeTransform;
class OGRSpatialReference;

class CShapeConverter {
public:
    // With `ask`, the drawing-properties dialog is shown first (ConvertHooks.h):
    // its style and drawing mode replace the defaults when it ends with OK.
    // `parent` (may be null) receives the notifications of the import.
    CShapeConverter(CMapWindowLink* parent, BOOL ask);
    ~CShapeConverter();
    CShapeConverter(const CShapeConverter&) = delete;
    CShapeConverter& operator=(const CShapeConverter&) = delete;

    void SetLayer(CMapLayer* layer) { m_pLayer = layer; }
    CMapLayer* GetLayer() const { return m_pLayer; }
    const CMapStyle& GetStyle() const { return m_Style; }
    void SetStyle(const CMapStyle& style) { m_Style = style; }
    BOOL GetUseLayerStyle() const { return m_bUseLayerStyle; }
    void SetUseLayerStyle(BOOL use) { m_bUseLayerStyle = use; }
    // The map an import writes the layer's property row for (view, units,
    // projection); the parent's map when none is set, else the defaults of
    // a new map. Not owned.
    void SetMap(CMapModel* map) { m_pMap = map; }
    // Every imported vertex goes through it; none leaves them as they are.
    // Not owned.
    void SetTransform(const CShapeTransform* transform) { m_pTransform = transform; }
    // The shapefile the import reads, opened by the caller; without one
    // ReadDbfFields and ImportShapes open the file at their path. Not owned.
    void SetSource(CShapeSource* source) { m_pSource = source; }
    // The system whose .prj an export writes beside its shapefile; none
    // writes no .prj. Not owned.
    void SetSystem(const OGRSpatialReference* system) { m_pSystem = system; }

    // ---- import, in this order (convert/ShapeImport.cpp). The layer is
    // written for a new layer file: its objects' rows go into the file, and
    // its index and nodes are made when the file is opened.
    // Adds one layer field per .dbf field and rebuilds the layer's attribute
    // table; nothing without a .dbf. FALSE, with GetError, when the shapefile
    // cannot be read whole (CShapeSource::Open).
    BOOL ReadDbfFields(const CString& shapePath);
    // Builds the objects of every shape into the layer and writes the layer's
    // property row. Shapes that cannot be read, or whose coordinates are not
    // finite, cannot be transformed or lie beyond what a layer holds, are left
    // out and named in one message. FALSE, with GetError, as ReadDbfFields.
    BOOL ImportShapes(const CString& shapePath);
    // What kept the shapefile from being read.
    const CString& GetError() const { return m_strError; }

    // Counts of the last import, for the caller and the tests.
    struct ImportCounts {
        int shapes = 0;     // entities in the shapefile
        int objects = 0;    // objects stored
        int refused = 0;    // shapes unreadable or with coordinates a layer cannot take
        int valuesLeftEmpty = 0;   // .dbf values their fields cannot hold, imported as no value
    };
    const ImportCounts& GetImportCounts() const { return m_Counts; }

    // ---- export (convert/ShapeExport.cpp)
    // Writes the layer's nodes, polygons and polylines (with their holes and
    // multi-part forms) as a shapefile at `shapePath`, with the .prj of the
    // system set and a .dbf column per field; returns the number of shapes
    // written. No file is made when none is written. A shapefile holds one
    // shape type: the first exported object decides it; objects of the other
    // types, and of kinds without a shapefile form, are counted by kind.
    int Export(const CString& shapePath);

    struct ExportCounts {
        int written = 0;
        int shapeType = 0;                   // the file's, 0 when nothing was written
        std::map<int, int> otherShapeType;   // object type -> count: a form, but not the file's type
        std::map<int, int> noShapeForm;      // object type -> count: kinds a shapefile cannot hold
        // Values that did not fit their .dbf column, by field.
        std::vector<CDbfExport::NotFitting> notFitting;
        // Fields whose .dbf column has another name (cut to 10 characters, made unique).
        std::vector<CDbfExport::Renamed> renamed;
        // Fields the .dbf has no column for.
        std::vector<CString> missingColumns;
        bool prjWritten = false;
    };
    const ExportCounts& GetExportCounts() const { return m_Export; }
    // The closing message of an export: "conversion Complete", followed by
    // what was not written and why.
    CString DescribeExport() const;

private:
    // Export's work; Export removes what it wrote when this throws.
    int WriteShapes(const CString& shapePath);
    // The source of an import: the caller's, or one opened here.
    CShapeSource* Source(const CString& shapePath);
    // Stores one built object of shape `record`: style, drawing mode, the
    // .dbf values of that record, then its rows.
    void StoreObject(std::unique_ptr<CMapObject> object, int record);
    // The same for an object that is stored again for later shapes.
    void StoreObject(CMapObject& object, int record);
    // The object of its kind that single shapes are built in and stored from,
    // one after another: no object, and no list of values, is made per
    // shape. Emptied of its vertices; made on first use.
    template <class Kind>
    Kind& Reused(std::unique_ptr<Kind>& slot);
    void BuildObjects(const SHPObject& shape, int record);
    void BuildPolygons(const SHPObject& shape, int record);
    void BuildMultiPatch(const SHPObject& shape, int record);
    // The .dbf values of `record` as the object's attribute values.
    void ReadDbfRecord(CMapObject* object, int record);
    void WritePropertyRow(const CDoubleRect& bounds);
    // Tells the user of the shapes left out, in one message.
    void TellRefused(const CString& shapePath, const std::vector<long long>& refused) const;
    // Tells the user that the .dbf holds fewer (or more) records than there are shapes.
    void TellRecordShortfall(const CString& dbfPath, int records, int shapes) const;
    // Tells the user of the .dbf values left empty, field by field.
    void TellValuesLeftEmpty(const CString& dbfPath) const;
    CMapModel* Map() const;

    CMapStyle m_Style;
    BOOL m_bUseLayerStyle = 1;
    CMapLayer* m_pLayer = nullptr;
    CMapWindowLink* m_pParent = nullptr;
    CMapModel* m_pMap = nullptr;
    const CShapeTransform* m_pTransform = nullptr;
    const OGRSpatialReference* m_pSystem = nullptr;
    CShapeSource* m_pSource = nullptr;
    std::unique_ptr<CShapeSource> m_pOwnSource;
    CString m_strError;
    // The .dbf of the running import, and for each of its fields the layer
    // field that takes its values (-1: a field name the layer had already).
    DBFInfo* m_pDbf = nullptr;
    // Its texts into UTF-8, for the code page it states.
    std::unique_ptr<CDbfTextCodec> m_pDbfText;
    std::vector<int> m_DbfToField;
    // One empty value per layer field, given to every object stored.
    std::vector<CMapFieldValue> m_EmptyValues;
    // Per field of the layer: why its first value was refused, and the
    // records whose values it could not hold.
    struct LeftEmpty {
        CString why;
        std::vector<long long> records;
    };
    std::vector<LeftEmpty> m_LeftEmpty;
    std::unique_ptr<CMapNode> m_pNode;
    std::unique_ptr<CMapPolyline> m_pPolyline;
    std::unique_ptr<CMapPolygon> m_pPolygon;
    // The polygons of the polygon shape being built: each outer ring with its
    // holes, as vertex ranges of the shape (ShapeRings.h).
    struct Rings {
        std::pair<int, int> outer;
        std::vector<std::pair<int, int>> holes;
    };
    std::vector<Rings> m_Rings;
    ImportCounts m_Counts;
    ExportCounts m_Export;
    // Whether the running export has begun its shapefile.
    bool m_bShapeFilesMade = false;
};
