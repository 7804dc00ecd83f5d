/*
 * Edits a map's rotation, rotation centre, distance/area/coordinate units, spherical or cartesian
 * measuring, and projection. The constructor copies rotation, centre and projection code from the
 * document's map. OnInitDialog fills the unit lists and selects the map's codes. The Projection
 * button runs CProjectionDlg on a pending spatial reference and refills the coordinate units from
 * it. OnOK writes everything back, marks the map window modified when anything changed, and hands
 * the pending reference to the map. Until that hand-over the dialog owns the pending reference,
 * and OnCancel and the destructor delete it.
 */
#include "dialogs/MapPropertyDlg.h"

#include "core/MapUnits.h"
#include "dialogs/CoordinateUnitChoice.h"
#include "dialogs/ProjectionDlg.h"
#include "model/layers/MapModel.h"
#include "model/layers/MapWindowLink.h"
#include "platform/dialogs/DataExchange.h"
#include "resources/resource.h"

#include <ogr_spatialref.h>

IMPLEMENT_DYNAMIC(CMapPropertyDlg, CDialog)

BEGIN_MESSAGE_MAP(CMapPropertyDlg, CDialog)
    ON_BN_CLICKED(IDC_MAP_PROJECTION, OnProjection)
END_MESSAGE_MAP()

namespace {

// The second value of each item is stored as item data and matched against the map's unit codes.
const UnitItem kLinearUnits[] = {{"Meters", 1}, {"Centimeters", 2}, {"Millimeters", 3}, {"Kilometers", 4},
                                 {"Inches", 5}, {"Feets", 6},       {"Miles", 7},       {"hectare", 8}};
const UnitItem kAreaUnits[] = {{"Square meters", 1}, {"Square centimeters", 2}, {"Square millimeters", 3},
                               {"Square kilometers", 4}, {"Square inches", 5}, {"Square feets", 6},
                               {"Square miles", 7}, {"hectare", 8}};

// A code that is not in the list leaves the current selection unchanged.
void SelectCode(CComboBox& combo, int code)
{
    for (int i = 0; i < combo.GetCount(); ++i) {
        if ((int)combo.GetItemData(i) == code) {
            combo.SetCurSel(i);
            return;
        }
    }
}

// The code of the selected item; `keep` when nothing is selected, so that an
// empty list does not turn the map's unit into -1.
int SelectedCode(const CComboBox& combo, int keep)
{
    const int index = combo.GetCurSel();
    return index >= 0 ? (int)combo.GetItemData(index) : keep;
}

} // namespace

CMapPropertyDlg::CMapPropertyDlg(CMapDocumentLink* document)
    : CDialog(IDD_MAP_PROPERTY, document && document->GetMapWindowLink() ? document->GetMapWindowLink()->GetLinkWindow()
                                                                          : nullptr),
      m_pDocument(document)
{
    if (CMapModel* map = document ? document->GetDocumentMapModel() : nullptr) {
        m_dRotation = map->GetRotation();
        m_dCenterX = map->GetRotationCentreX();
        m_dCenterY = map->GetRotationCentreY();
        m_nCode = map->GetProjectionCode();
    }
}

// After OnOK hands the reference to the map the pointer is null, so only a reference that was
// never handed over is deleted here.
CMapPropertyDlg::~CMapPropertyDlg() { delete m_pSpatialReference; }

void CMapPropertyDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_COORDINATE_UNIT, m_cbCoordinateUnit);
    DDX_Control(pDX, IDC_DISTANCE_UNIT, m_cbDistanceUnit);
    DDX_Control(pDX, IDC_AREA_UNIT, m_cbAreaUnit);
    DDX_Text(pDX, IDC_ROTATE, m_dRotation);
    // A rotation outside 0–360 fails validation, so UpdateData(TRUE) returns FALSE and OnOK keeps
    // the dialog open.
    DDV_MinMaxDouble(pDX, m_dRotation, 0, 360);
    DDX_Text(pDX, IDC_X_CENTER, m_dCenterX);
    DDX_Text(pDX, IDC_Y_CENTER, m_dCenterY);
}

BOOL CMapPropertyDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    AddUnitItems(m_cbDistanceUnit, kLinearUnits);
    AddUnitItems(m_cbAreaUnit, kAreaUnits);
    CMapModel* map = m_pDocument ? m_pDocument->GetDocumentMapModel() : nullptr;
    // Without a map the unit lists are filled but nothing is selected, and the coordinate list
    // stays empty.
    if (!map)
        return TRUE;
    const CMapUnits& units = map->GetUnits();
    CheckRadioButton(IDC_SPHERICAL, IDC_CARTESIAN, units.GetUseSpherical() ? IDC_SPHERICAL : IDC_CARTESIAN);
    SelectCode(m_cbDistanceUnit, units.GetDistanceUnitCode());
    SelectCode(m_cbAreaUnit, units.GetAreaUnitCode());
    // The coordinate list is filled from the map's own reference before its code is selected,
    // because filling starts with ResetContent.
    FillCoordinateUnits(nullptr);
    SelectCode(m_cbCoordinateUnit, units.GetCoordUnitCode());
    return TRUE;
}

void CMapPropertyDlg::FillCoordinateUnits(const OGRSpatialReference* srs)
{
    m_cbCoordinateUnit.ResetContent();
    CMapModel* map = m_pDocument ? m_pDocument->GetDocumentMapModel() : nullptr;
    if (!srs && map)
        srs = map->GetSpatialReference();
    // With no reference at all the coordinate list stays empty and the measuring buttons are left
    // as they are.
    if (!srs)
        return;
    AddCoordinateUnits(m_cbCoordinateUnit, *srs, kLinearUnits);
    SetMeasuringChoice(*this, IDC_SPHERICAL, IDC_CARTESIAN, *srs);
}

void CMapPropertyDlg::OnProjection()
{
    // The dialog gets the addresses of the pending reference and the code, so after IDOK the
    // members hold what it chose.
    CProjectionDlg dialog(&m_pSpatialReference, &m_nCode);
    if (dialog.DoModal() != IDOK)
        return;
    FillCoordinateUnits(m_pSpatialReference);
    // The list is refilled for the new projection and a unit guessed from it is selected,
    // replacing the map's old choice.
    SelectCode(m_cbCoordinateUnit, GuessUnitCode(m_pSpatialReference));
}

void CMapPropertyDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    CMapModel* map = m_pDocument ? m_pDocument->GetDocumentMapModel() : nullptr;
    if (map) {
        const CMapUnits before = map->GetUnits();
        // Rotation is compared before the setters run, since afterwards the map would always
        // match.
        const bool rotated = map->GetRotation() != m_dRotation || map->GetRotationCentreX() != m_dCenterX ||
                             map->GetRotationCentreY() != m_dCenterY;
        map->SetRotation(m_dRotation);
        map->SetRotationCentre(m_dCenterX, m_dCenterY);
        CMapUnits units = map->GetUnits();
        // An empty list keeps the map's code; see SelectedCode.
        units.SetDistanceUnitCode(SelectedCode(m_cbDistanceUnit, units.GetDistanceUnitCode()));
        units.SetAreaUnitCode(SelectedCode(m_cbAreaUnit, units.GetAreaUnitCode()));
        units.SetCoordUnitCode(SelectedCode(m_cbCoordinateUnit, units.GetCoordUnitCode()));
        units.SetUseSpherical(IsDlgButtonChecked(IDC_SPHERICAL) == BST_CHECKED);
        map->SetUnits(units);
        // Any pending projection counts as a change, even one equal to the map's current
        // projection.
        const bool changed = rotated || m_pSpatialReference != nullptr ||
                             units.GetDistanceUnitCode() != before.GetDistanceUnitCode() ||
                             units.GetAreaUnitCode() != before.GetAreaUnitCode() ||
                             units.GetCoordUnitCode() != before.GetCoordUnitCode() ||
                             units.GetUseSpherical() != before.GetUseSpherical();
        // The map's properties are stored with the workspace: closing must ask.
        if (changed && m_pDocument->GetMapWindowLink())
            m_pDocument->GetMapWindowLink()->SetModified(TRUE);
        if (m_pSpatialReference) {
            // m_pDocument is non-null here because map was obtained through it.
            CMapWindowLink* window = m_pDocument->GetMapWindowLink();
            if (window)
                window->ClearSelection(1);
            // The map receives the pointer; clearing the member keeps the destructor and OnCancel
            // from deleting it.
            map->SetSpatialReference(m_pSpatialReference, m_nCode);
            m_pSpatialReference = nullptr;
            if (window)
                window->InvalidateMap(nullptr, TRUE);
        }
    }
    EndDialog(IDOK);
}

void CMapPropertyDlg::OnCancel()
{
    // Cancel discards a projection chosen in this session; the map keeps its own.
    delete m_pSpatialReference;
    m_pSpatialReference = nullptr;
    EndDialog(IDCANCEL);
}
