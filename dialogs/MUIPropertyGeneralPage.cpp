/*
 * Shows an object's bounding corners, area, perimeter and point count in the units of its map, and
 * lets the user choose whether it is drawn with its layer's style or its own. OnInitDialog scales
 * each measurement by a factor from the map's CMapUnits and rounds it to three decimals before
 * exchanging it into the controls. OnOK changes only the object's use-layer-style switch in
 * memory, and the sheet's save writes it.
 */
#include "dialogs/MUIPropertyGeneralPage.h"

#include "core/MapUnits.h"
#include "core/SQLiteException.h"
#include "dialogs/MUIPropertySheet.h"
#include "core/ObjectTypes.h"
#include "model/polygons/MapAdvPolygon.h"
#include "model/layers/MapModel.h"
#include "model/objects/MapSpline.h"
#include "model/layers/MapObject.h"
#include "platform/dialogs/DataExchange.h"
#include "resources/resource.h"

#include <cstdlib>
#include <ogr_spatialref.h>

IMPLEMENT_DYNCREATE(CMUIPropertyGeneralPage, CPropertyPage)

BEGIN_MESSAGE_MAP(CMUIPropertyGeneralPage, CPropertyPage)
END_MESSAGE_MAP()

CMUIPropertyGeneralPage::CMUIPropertyGeneralPage() : CPropertyPage(IDD_OBJECT_GENERAL) {}

// The value is formatted with %.3f and parsed back, so the stored number matches the shown text.
// For example, 2.71828 becomes "2.718" and then 2.718.
double CMUIPropertyGeneralPage::Round3(double value)
{
    CString text;
    text.Format("%.3f", value);
    return std::atof(text);
}

void CMUIPropertyGeneralPage::DoDataExchange(CDataExchange* pDX)
{
    CPropertyPage::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_OBJECT_AREA, m_dArea);
    DDX_Text(pDX, IDC_OBJECT_PERIMETER, m_dPerimeter);
    DDX_Text(pDX, IDC_OBJECT_X1, m_dX1);
    DDX_Text(pDX, IDC_OBJECT_Y1, m_dY1);
    DDX_Text(pDX, IDC_OBJECT_X2, m_dX2);
    DDX_Text(pDX, IDC_OBJECT_Y2, m_dY2);
    DDX_Text(pDX, IDC_OBJECT_UNIT_XY1, m_strUnitXY1);
    DDX_Text(pDX, IDC_OBJECT_UNIT_XY2, m_strUnitXY2);
    DDX_Text(pDX, IDC_OBJECT_UNIT_AREA, m_strAreaUnit);
    DDX_Text(pDX, IDC_OBJECT_UNIT_DISTANCE, m_strDistanceUnit);
    DDX_Text(pDX, IDC_OBJECT_POINTS, m_nPoints);
    // m_nDrawBy is the index within the radio group that starts at the "by layer" button.
    DDX_Radio(pDX, IDC_OBJECT_DRAW_BY_LAYER, m_nDrawBy);
}

BOOL CMUIPropertyGeneralPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    CMUIPropertySheet* sheet = StyleSheetOf(this);
    CMapObject* object = sheet ? sheet->GetObject() : nullptr;
    // Without an object, every field keeps its zero or empty value.
    if (!object)
        return TRUE;
    CMapModel* map = object->GetMap();
    // Without a map, the units are default-constructed and there is no spatial reference.
    const CMapUnits units = map ? map->GetUnits() : CMapUnits();
    OGRSpatialReference* reference = map ? map->GetSpatialReference() : nullptr;

    const CDoubleRect bounds = object->GetBoundary();
    CString coordName;
    const double coordFactor = units.GetCoordUnit(coordName, reference);
    // An angular coordinate unit cannot be applied to a projected reference, so the corners show
    // zero and the unit reads "n/a".
    if (units.IsCoordUnitAngular() && reference && !reference->IsGeographic()) {
        m_dX1 = m_dY1 = m_dX2 = m_dY2 = 0;
        coordName = "n/a";
    } else {
        m_dX1 = Round3(bounds.left * coordFactor);
        // Y1 takes the bottom edge and Y2 the top, so X1,Y1 is the lower-left corner.
        m_dY1 = Round3(bounds.bottom * coordFactor);
        m_dX2 = Round3(bounds.right * coordFactor);
        m_dY2 = Round3(bounds.top * coordFactor);
    }
    m_strUnitXY1 = m_strUnitXY2 = coordName;

    const bool spherical = units.GetUseSpherical() != 0;
    const char* how = spherical ? "(spherical)" : "(cartesian)";
    CString areaName;
    // Spherical measurement passes no spatial reference to the unit lookup.
    const double areaFactor = units.GetAreaUnit(areaName, spherical ? nullptr : reference);
    m_strAreaUnit = "sq " + areaName + how;
    int mode = spherical ? 1 : 0;
    // The factor scales a length, so area uses it squared. For example, a factor of 0.001 turns a
    // measured 2,500,000 into 2.5.
    m_dArea = Round3(object->MeasureArea(&mode) * areaFactor * areaFactor);

    CString distanceName;
    const double distanceFactor = units.GetDistanceUnit(distanceName, spherical ? nullptr : reference);
    // mode is set again because the call receives it by pointer.
    mode = spherical ? 1 : 0;
    m_dPerimeter = Round3(object->MeasureLength(&mode) * distanceFactor);
    m_strDistanceUnit = distanceName + how;

    // A spline counts its stored control points, a polygon with holes the
    // vertices of all its rings; every other kind its own count.
    if (auto* spline = dynamic_cast<CMapSpline*>(object))
        m_nPoints = (int)spline->GetControlPoints().GetSize();
    else if (auto* rings = dynamic_cast<CMapAdvPolygon*>(object); rings && object->GetType() == MAP_OBJECT_ADVPOLYGON)
        m_nPoints = rings->GetTotalPointCount();
    else
        m_nPoints = object->GetPointCount();
    // Mode 0 is "Layer" and mode 1 is "Object".
    m_nDrawBy = object->UsesLayerStyle() ? 0 : 1;
    UpdateData(FALSE);
    return TRUE;
}

void CMUIPropertyGeneralPage::OnOK()
{
    CMUIPropertySheet* sheet = StyleSheetOf(this);
    CMapObject* object = sheet ? sheet->GetObject() : nullptr;
    if (object) {
        UpdateData(TRUE);
        // Saved with the other pages' changes (CMUIObjectPropertySheet::SaveObject).
        const BOOL useLayer = m_nDrawBy == 0;
        // The switch is set only when it differs from the object's current state.
        if (useLayer != object->UsesLayerStyle())
            object->SetUseLayerStyle(useLayer);
    }
    CPropertyPage::OnOK();
}

BOOL CMUIPropertyGeneralPage::OnApply()
{
    // If the base apply fails, SaveAfterLastPage is not called.
    return CPropertyPage::OnApply() && SaveAfterLastPage(this);
}
