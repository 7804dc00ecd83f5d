/*
 * Edits the label style held in one layer-control row: label field, offset, rotation, line and
 * background switches and three colours, with a sample label drawn in the preview. The values go
 * into the row's label block, which the layer-control dialog applies later; only the label field
 * is set on the layer directly, at OK, which also rewrites the layer's label texts. The colour
 * buttons report through messages that update the working colours and repaint the preview. The
 * font dialog writes the block's font and text colour as soon as it closes with OK, so they stay
 * even if this dialog is cancelled.
 */
#include "dialogs/LabelOptionsDlg.h"

#include "core/MapLabel.h"
#include "core/MapStyle.h"
#include "core/SQLiteException.h"
#include "core/Settings.h"
#include "dialogs/DialogFont.h"
#include "dialogs/LayerControlDlg.h"
#include "dialogs/controls/UiColorMessages.h"
#include "model/layers/MapLayer.h"
#include "platform/dialogs/CommonDialogs.h"
#include "platform/dialogs/DataExchange.h"
#include "platform/gdi/CDC.h"
#include "platform/wnd/WindowDC.h"
#include "resources/resource.h"

IMPLEMENT_DYNAMIC(CLabelOptionsDlg, CDialog)

BEGIN_MESSAGE_MAP(CLabelOptionsDlg, CDialog)
    ON_WM_PAINT()
    ON_BN_CLICKED(IDC_LABEL_FONT, OnFont)
    ON_BN_CLICKED(IDC_LABEL_LINE, OnSwitch)
    ON_BN_CLICKED(IDC_LABEL_BACKGROUND, OnSwitch)
    ON_MESSAGE(WM_UI_COLORSELECTED, OnColor)
    ON_MESSAGE(WM_UI_COLORCHANGED, OnColor)
END_MESSAGE_MAP()

CLabelOptionsDlg::CLabelOptionsDlg(CLayerControlRow* row, CWnd* parent)
    : CDialog(IDD_LABEL_OPTIONS, parent), m_pRow(row), m_pBlock(&row->m_LabelProperties)
{
}

void CLabelOptionsDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LABEL_BACKGROUND_COLOR, m_btnBackground);
    DDX_Control(pDX, IDC_LABEL_FOREGROUND_COLOR, m_btnForeground);
    DDX_Control(pDX, IDC_LABEL_LINE_COLOR, m_btnLine);
    DDX_Control(pDX, IDC_LABEL_FIELD, m_cbField);
    DDX_CBString(pDX, IDC_LABEL_FIELD, m_strField);
    DDX_Text(pDX, IDC_LABEL_OFFSET, m_nOffset);
    DDX_Check(pDX, IDC_LABEL_ROTATE, m_bRotate);
    DDX_Check(pDX, IDC_LABEL_BACKGROUND, m_bBackground);
    DDX_Check(pDX, IDC_LABEL_LINE, m_bLine);
    // Confirmed colours become the defaults of the styles made later.
    DDX_DropColorButton(pDX, IDC_LABEL_BACKGROUND_COLOR, g_DefaultTextBkColor);
    DDX_DropColorButton(pDX, IDC_LABEL_FOREGROUND_COLOR, g_DefaultTextColor);
    // The pen default is an int, so it goes through a COLORREF copy for the exchange and is
    // written back afterwards.
    COLORREF pen = (COLORREF)g_NewObjectPenColor;
    DDX_DropColorButton(pDX, IDC_LABEL_LINE_COLOR, pen);
    g_NewObjectPenColor = (int)pen;
}

BOOL CLabelOptionsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDialogWindowFont(m_cbField);
    m_cbField.ResetContent();
    CMapLayer* layer = m_pRow->m_pLayer;
    if (layer) {
        // Fields are added in the layer's order, so a combo index equals the layer's field index
        // used by SetCurSel here and by the comparison at OK.
        for (POSITION pos = layer->GetFirstFieldPosition(); pos;)
            m_cbField.AddString(layer->GetNextField(pos).GetName());
        m_cbField.SetCurSel(layer->GetLabelFieldIndex());
        if (m_cbField.GetCurSel() >= 0)
            m_cbField.GetLBText(m_cbField.GetCurSel(), m_strField);
    }
    // The switches and colours start from the row's block, not from the layer.
    m_bLine = m_pBlock->line != 0;
    m_crLine = m_pBlock->lineColor;
    m_bBackground = m_pBlock->background != 0;
    m_crBackground = m_pBlock->backColor;
    m_crText = m_pBlock->textColor;
    UpdateData(FALSE);
    // The exchange of an empty text picks the first entry; the combo shows the
    // layer's label field, or none, so that OK changes no field unasked.
    m_cbField.SetCurSel(layer ? layer->GetLabelFieldIndex() : -1);
    // Set after the exchange so that the buttons end up showing this block's colours.
    m_btnLine.SetColor(m_pBlock->lineColor);
    m_btnForeground.SetColor(m_pBlock->textColor);
    m_btnBackground.SetColor(m_pBlock->backColor);
    return TRUE;
}

CRect CLabelOptionsDlg::GetPreviewRect() const
{
    CRect rect;
    if (CWnd* group = GetDlgItem(IDC_LABEL_PREVIEW)) {
        // The window rectangle, border included, carried into client coordinates and then shrunk
        // by 10 on every side.
        group->GetWindowRect(&rect);
        ScreenToClient(&rect);
        rect.DeflateRect(10, 10);
    }
    return rect;
}

void CLabelOptionsDlg::RedrawPreview()
{
    const CRect rect = GetPreviewRect();
    // The background is erased because the sample is drawn over what is there.
    InvalidateRect(&rect, TRUE);
}

void CLabelOptionsDlg::OnSwitch() { RedrawPreview(); }

// wParam carries the colour and lParam the sending button's id; other ids return without a
// repaint.
LRESULT CLabelOptionsDlg::OnColor(WPARAM wParam, LPARAM lParam)
{
    const COLORREF color = (COLORREF)wParam;
    switch ((int)lParam) {
    case IDC_LABEL_BACKGROUND_COLOR:
        m_crBackground = color;
        break;
    case IDC_LABEL_FOREGROUND_COLOR:
        m_crText = color;
        break;
    case IDC_LABEL_LINE_COLOR:
        m_crLine = color;
        break;
    default:
        return 0;
    }
    RedrawPreview();
    return 0;
}

void CLabelOptionsDlg::OnFont()
{
    LOGFONTA font{};
    // The block's font is wide; the font dialog takes the narrow form, and CF_EFFECTS lets it show
    // and return the text colour.
    LogFontWToA(m_pBlock->font, font);
    CFontDialog dialog(&font, CF_SCREENFONTS | CF_EFFECTS, nullptr, this);
    dialog.m_cf.rgbColors = m_pBlock->textColor;
    if (dialog.DoModal() != IDOK)
        return;
    LogFontAToW(dialog.m_lf, m_pBlock->font);
    m_pBlock->textColor = dialog.GetColor();
    m_crText = m_pBlock->textColor;
    m_btnForeground.SetColor(m_crText);
    RedrawPreview();
}

void CLabelOptionsDlg::OnPaint()
{
    CPaintDC dc(this);
    // The switches are read as the boxes show them, without a data exchange:
    // a half-typed offset must not raise its error box from a paint.
    const BOOL line = IsDlgButtonChecked(IDC_LABEL_LINE) == BST_CHECKED;
    const BOOL background = IsDlgButtonChecked(IDC_LABEL_BACKGROUND) == BST_CHECKED;

    const int saved = dc.SaveDC();
    LOGFONTA logFont{};
    LogFontWToA(m_pBlock->font, logFont);
    // A fixed height of 16 keeps the sample the same size whatever height the block's font has.
    logFont.lfHeight = 16;
    CFont font;
    font.CreateFontIndirect(&logFont);
    dc.SelectObject(&font);
    dc.SetTextColor(m_crText);
    dc.SetBkMode(TRANSPARENT);
    CPen pen;
    if (line) {
        pen.CreatePen(PS_SOLID, 1, m_crLine);
        dc.SelectObject(&pen);
    } else {
        dc.SelectStockObject(NULL_PEN);
    }
    CBrush brush;
    if (background) {
        brush.CreateSolidBrush(m_crBackground);
        dc.SelectObject(&brush);
    } else {
        dc.SelectStockObject(NULL_BRUSH);
    }
    CString text;
    if (!text.LoadString(IDS_SAMPLE_LABEL))
        text = "Sample label";
    const CSize size = dc.GetTextExtent(text);
    // The box has the text's extent at a fixed client point; the pen and brush chosen above decide
    // its outline and fill.
    dc.Rectangle(240, 100, 240 + size.cx, 100 + size.cy);
    dc.TextOut(240, 100, text);
    dc.RestoreDC(saved);
}

void CLabelOptionsDlg::OnOK()
{
    // Colours are read from the buttons before the exchange, since a choice need not have sent a
    // message.
    m_crLine = m_btnLine.GetColor();
    m_crText = m_btnForeground.GetColor();
    m_crBackground = m_btnBackground.GetColor();
    RedrawPreview();
    // A failed check (such as an offset that is no number) leaves the dialog open with nothing
    // written.
    if (!UpdateData(TRUE))
        return;
    m_pBlock->background = m_bBackground ? 1 : 0;
    m_pBlock->line = m_bLine ? 1 : 0;
    m_pBlock->backColor = m_crBackground;
    m_pBlock->textColor = m_crText;
    m_pBlock->lineColor = m_crLine;
    CMapLayer* layer = m_pRow->m_pLayer;
    const int selected = m_cbField.GetCurSel();
    // Only a changed selection touches the layer. Example: field 2 selected while the layer labels
    // from field 2 writes nothing; -1 with no selection also matches a layer without a label
    // field.
    if (layer && selected != layer->GetLabelFieldIndex()) {
        // Kept so that a failed write can put the old field name back.
        const CString field = layer->GetLabelField();
        try {
            layer->SetLabelFieldIndex(selected);
            layer->UpdateLabelTexts();
            // The new texts are in place before the block's properties are applied to all the
            // layer's labels.
            layer->SetLabelPropertiesForAll(*m_pBlock);
        } catch (const CSQLiteException& e) {
            // The layer keeps the field its rows were written with;
            // the dialog stays for another try or Cancel.
            layer->SetLabelFieldName(field);
            AfxMessageBox(e.GetMessage(), MB_OK | MB_ICONEXCLAMATION, 0);
            return;
        }
    }
    EndDialog(IDOK);
}
