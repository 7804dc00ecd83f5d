/*
 * Builds a converter for one command; when asked, it first runs the drawing-properties dialog over
 * the parent's link window and adopts its style and drawing mode only on OK.
 */
#include "dialogs/convert/ShapeConverter.h"

#include "dialogs/convert/PropertiesSettingDlg.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapWindowLink.h"

CShapeConverter::CShapeConverter(CMapWindowLink* parent, BOOL ask) : m_pParent(parent)
{
    if (!ask)
        return;
    CPropertiesSettingDlg dialog(parent ? parent->GetLinkWindow() : nullptr);
    // A cancelled dialog leaves the defaults: the import goes on.
    if (dialog.DoModal() != IDOK)
        return;
    m_Style = dialog.GetStyle();
    m_bUseLayerStyle = dialog.GetDrawingMode() == CPropertiesSettingDlg::kDrawByLayer;
}

CShapeConverter::~CShapeConverter() = default;
