// Converts an ESRI shapefile (.shp/.shx with its .dbf table) into the objects
// of a layer file, and a layer back into a shapefile, through shapelib. One
// converter serves one command; the layer is the caller's.
#pragma once

#include "core/MapStyle.h"
#include "dialogs/convert/ShapeFiles.h"
#include "platform/base/Afx.h"

#include <memory>
#include <vector>

class CDoubleRect;
class CMapLayer;
class CMapObject;
class CMapWindowLink;
class CProgressWindow;

class CShapeConverter {
public:
    // With `ask`, the drawing-properties dialog is shown first: its style and
    // drawing mode replace the defaults when it ends with OK. `parent` (may be
    // null) receives the notifications of the import.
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

    // ---- import, in this order (dialogs/convert/ShapeImport.cpp)
    // Adds one layer field per .dbf field and rebuilds the layer's attribute
    // table; nothing without a .dbf.
    void ReadDbfFields(const CString& shapePath);
    // Builds the objects of every shape into the layer and writes the layer's
    // property row. Shapes with coordinates that are not finite numbers in
    // the float range are left out and named in one message.
    void ImportShapes(const CString& shapePath);

    // ---- export (dialogs/convert/ShapeExport.cpp)
    // Writes the layer's polygons and polylines (and their multi-part forms)
    // as a shapefile at `shapePath`; returns the number of shapes written.
    // No file is made when none is written. A shapefile holds one shape type:
    // the first exported object decides it, and objects of the other type are
    // left out and counted in one message.
    int Export(const CString& shapePath);

    // Counts of the last import, for the caller and the tests.
    struct ImportCounts {
        int shapes = 0;     // entities in the shapefile
        int objects = 0;    // objects stored
        int refused = 0;    // shapes unreadable or with coordinates not finite
    };
    const ImportCounts& GetImportCounts() const { return m_Counts; }

private:
    // Stores one built object of shape `record`: style, drawing mode, the
    // .dbf values of that record, then the layer's rows.
    void StoreObject(std::unique_ptr<CMapObject> object, int record);
    void BuildObjects(const SHPObject& shape, int record);
    void BuildMultiPatch(const SHPObject& shape, int record);
    // The .dbf values of `record` as the object's attribute texts.
    void ReadDbfRecord(CMapObject* object, int record);
    void WriteDbfRecord(DBFInfo* dbf, CMapObject* object, int record, const std::vector<int>& columns);
    void WritePropertyRow(const CDoubleRect& bounds);

    CMapStyle m_Style;
    BOOL m_bUseLayerStyle = 1;
    CMapLayer* m_pLayer = nullptr;
    CMapWindowLink* m_pParent = nullptr;
    // The .dbf of the running import, and for each of its fields the layer
    // field that takes its values (-1: a field name the layer had already).
    DBFInfo* m_pDbf = nullptr;
    std::vector<int> m_DbfToField;
    std::vector<DBFFieldType> m_DbfTypes;   // read once per import
    ImportCounts m_Counts;
};
