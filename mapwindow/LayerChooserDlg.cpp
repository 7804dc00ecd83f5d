// The layer chooser (LayerChooserDlg.h): one combo entry per layer, the layer as
// the entry's data.
#include "mapwindow/LayerChooserDlg.h"

#include "mapwindow/MUIMap.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapModel.h"
#include "platform/dialogs/DataExchange.h"
#include "resources/resource.h"

IMPLEMENT_DYNAMIC(CLayerChooserDlg, CDialog)

namespace {
// Shared by every chooser; while it is null, the combo keeps the font the dialog template gives
// it.
CLayerChooserDlg::FontProvider g_fontProvider = nullptr;
}

void CLayerChooserDlg::SetFontProvider(FontProvider provider) { g_fontProvider = provider; }

CLayerChooserDlg::CLayerChooserDlg(CMUIMap* map, CWnd* parent)
    : CDialog(IDD_LAYER_CHOOSER, parent), m_pMap(map)
{
}

void CLayerChooserDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LAYER_CHOOSER, m_cbLayers);
}

BOOL CLayerChooserDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (CFont* font = g_fontProvider ? g_fontProvider() : nullptr)
        m_cbLayers.SetFont(font);
    // Without a map the list stays empty, so OK yields index -1 and no layer.
    if (m_pMap) {
        CMapModel* model = m_pMap->GetMapModel();
        for (POSITION pos = model->GetFirstLayerPosition(); pos;) {
            CMapLayer* layer = model->GetNextLayer(pos);
            const int index = m_cbLayers.AddString(layer->GetName());
            // The index AddString returns is used, so the layer pointer lands on its own entry
            // wherever the combo places it.
            m_cbLayers.SetItemDataPtr(index, layer);
            // A null m_pShown, or a layer not in the map, leaves no entry chosen.
            if (layer == m_pShown)
                m_cbLayers.SetCurSel(index);
        }
    }
    return TRUE;
}

void CLayerChooserDlg::OnOK()
{
    // Read before the base OnOK ends the dialog; with no entry chosen GetCurSel gives -1 and
    // m_pLayer stays null.
    m_nIndex = m_cbLayers.GetCurSel();
    m_pLayer = m_nIndex >= 0 ? static_cast<CMapLayer*>(m_cbLayers.GetItemDataPtr(m_nIndex)) : nullptr;
    CDialog::OnOK();
}
