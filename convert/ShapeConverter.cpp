/*
 * The constructor can show the drawing-properties dialog, which fills m_Style and
 * m_bUseLayerStyle. Map chooses the map an import writes for: the one set by SetMap first, else
 * the parent's map, else none.
 */
#include "convert/ShapeConverter.h"

#include "convert/ConvertHooks.h"
#include "convert/ShapeSource.h"
#include "core/MapFieldValue.h"
#include "model/layers/MapModel.h"
#include "model/layers/MapWindowLink.h"
#include "model/objects/MapNode.h"
#include "model/polygons/MapPolygon.h"
#include "model/polygons/MapPolyline.h"

CShapeConverter::CShapeConverter(CMapWindowLink* parent, BOOL ask) : m_pParent(parent)
{
    // A cancelled dialog leaves the defaults: the import goes on.
    if (ask)
        RunDrawingPropertiesDialog(parent ? parent->GetLinkWindow() : nullptr, m_Style, m_bUseLayerStyle);
}

CShapeConverter::~CShapeConverter() = default;

CMapModel* CShapeConverter::Map() const
{
    if (m_pMap)
        return m_pMap;
    return m_pParent ? m_pParent->GetMapModel() : nullptr;
}
