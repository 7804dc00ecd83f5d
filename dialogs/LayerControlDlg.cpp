/*
 * Shows each layer of a map in a check grid, one row per layer, with a row record holding the
 * layer and copies of its style, drawn values, label properties and label field. Clicks and
 * buttons mostly record changes: they set flags on the dialog and the row, queue swaps and
 * removals, and keep new names as row texts. Apply, also run at OK, writes those changes to the
 * layers and the map model in a fixed order (row changes, then swaps, then removals), notifies the
 * map window, marks the map modified and clears the queued state.
 */
#include "dialogs/LayerControlDlg.h"

#include "core/SQLiteDatabase.h"
#include "core/SQLiteException.h"
#include "core/SQLiteStatement.h"
#include "core/Utilities.h"
#include "dialogs/LabelOptionsDlg.h"
#include "dialogs/LayerPropertySheet.h"
#include "dialogs/RenameLayerDlg.h"
#include "dialogs/WindowFonts.h"
#include "dialogs/controls/TextFont.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapModel.h"
#include "model/layers/MapNotify.h"
#include "model/layers/MapWindowLink.h"
#include "model/store/LayerStore.h"
#include "platform/base/CFile.h"
#include "platform/base/Exceptions.h"
#include "platform/wnd/WindowDC.h"
#include "resources/resource.h"

#include <filesystem>

IMPLEMENT_DYNAMIC(CLayerControlDlg, CDialog)

BEGIN_MESSAGE_MAP(CLayerControlDlg, CDialog)
    ON_WM_CREATE()
    ON_WM_PAINT()
    ON_NOTIFY(LGN_CHECKCLICKED, CLayerControlDlg::kGridId, OnCheckClicked)
    ON_BN_CLICKED(IDC_LAYER_UP, OnUp)
    ON_BN_CLICKED(IDC_LAYER_DOWN, OnDown)
    ON_BN_CLICKED(IDC_LAYER_LABEL, OnLabel)
    ON_BN_CLICKED(IDC_LAYER_DISPLAY, OnDisplay)
    ON_BN_CLICKED(IDC_LAYER_FILL_RANDOM, OnFillRandom)
    ON_BN_CLICKED(IDC_LAYER_RENAME, OnRename)
    ON_BN_CLICKED(IDC_LAYER_REMOVE, OnRemove)
    ON_BN_CLICKED(IDC_LAYER_APPLY, OnApply)
END_MESSAGE_MAP()

namespace {

// A column's string resource and the title used when that resource does not load.
struct Column {
    UINT title;
    const char* fallback;
};
// Column order is the order Apply writes the switches in.
const Column kColumnTitles[CLayerControlDlg::kColumns] = {
    {IDS_COLUMN_VISIBLE, "Visible"},       {IDS_COLUMN_LABELLING, "Labelling"},
    {IDS_COLUMN_OVERRIDE, "Override Properties"}, {IDS_COLUMN_EDITABLE, "Editable"},
    {IDS_COLUMN_SELECTABLE, "Selectable"}, {IDS_COLUMN_DATA_VIEW, "Data View"},
    {IDS_COLUMN_SHOW_AREA, "Show Area"},
};
// Index of Editable in kColumnTitles and ReadSwitches; the one-editable-layer rule and the
// read-only check look at this column only.
constexpr int kEditableColumn = 3;
// The header picture: drawn at this client point, one sign per column in steps of kHeaderStep.
constexpr int kHeaderLeft = 143;
constexpr int kHeaderTop = 11;
// Example: column 2's sign spans x 181 … 200, which is also its tooltip's area.
constexpr int kHeaderStep = 19;
constexpr int kHeaderHeight = 16;

// The switches as the layer holds them, in column order.
void ReadSwitches(const CMapLayer* layer, int values[CLayerControlDlg::kColumns])
{
    values[0] = layer->IsVisible() ? 1 : 0;
    values[1] = layer->GetAutoLabel() ? 1 : 0;
    values[2] = layer->GetOverride() ? 1 : 0;
    values[3] = layer->IsEditable() ? 1 : 0;
    values[4] = layer->IsSelectable() ? 1 : 0;
    values[5] = layer->GetShowTips() ? 1 : 0;
    values[6] = layer->GetShowArea() ? 1 : 0;
}

// The name as a layer keeps it, which is also its file's title.
CString LayerNameOf(const CString& text)
{
    // A probe layer built from the text gives the name in the form a layer keeps it; that form is
    // shown, checked and written.
    CMapLayer probe(text);
    return probe.GetName();
}

} // namespace

// The fill dialog is created without a parent and reused for each Fill Random.
CLayerControlDlg::CLayerControlDlg(CMapWindowLink* map, CWnd* parent)
    : CDialog(IDD_LAYER_CONTROL, parent), m_pMap(map), m_FillDialog(nullptr)
{
}

CLayerControlDlg::~CLayerControlDlg() = default;

CLayerControlRow* CLayerControlDlg::GetRow(int row) const
{
    // Null where no record was set for the row, including an invalid index; callers test for it.
    return static_cast<CLayerControlRow*>(m_Grid.GetRowData(row));
}

int CLayerControlDlg::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CDialog::OnCreate(lpCreateStruct) == -1)
        return -1;
    // Created in OnCreate, so the grid exists before OnInitDialog loads the rows.
    m_Grid.Create(CRect(14, 28, 295, 154), this, kGridId, kColumns, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP);
    // The signs of the header picture alone do not say what a column switches: each tells its title.
    const BOOL tips = m_HeaderTips.Create(this);
    for (int c = 0; c < kColumns; ++c) {
        CString title;
        if (!title.LoadString(kColumnTitles[c].title))
            title = kColumnTitles[c].fallback;
        m_Grid.SetColumnTitle(c, title);
        const CRect sign(kHeaderLeft + c * kHeaderStep, kHeaderTop, kHeaderLeft + (c + 1) * kHeaderStep,
                         kHeaderTop + kHeaderHeight);
        if (tips)
            m_HeaderTips.AddTool(this, title, &sign, (UINT_PTR)c + 1);
    }
    m_Header.LoadBitmap(IDB_LAYER_CONTROL_HEADER);
    if (tips)
        m_HeaderTips.Activate(TRUE);
    return 0;
}

void CLayerControlDlg::OnPaint()
{
    CPaintDC dc(this);
    m_Header.Draw(&dc, kHeaderLeft, kHeaderTop);
}

BOOL CLayerControlDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_Grid.SetGridFont(g_DialogWindowFont);
    LoadRows();
    // The Rename button is enabled explicitly here.
    if (CWnd* rename = GetDlgItem(IDC_LAYER_RENAME))
        rename->EnableWindow(TRUE);
    return TRUE;
}

void CLayerControlDlg::LoadRows()
{
    if (!m_pMap)
        return;
    CMapModel* model = m_pMap->GetMapModel();
    // Rows follow the model's layer order.
    for (POSITION pos = model->GetFirstLayerPosition(); pos;) {
        CMapLayer* layer = model->GetNextLayer(pos);
        const int row = m_Grid.AddRow(layer->GetName());
        int values[kColumns];
        ReadSwitches(layer, values);
        for (int c = 0; c < kColumns; ++c)
            m_Grid.SetCheck(row, c, values[c]);
        auto record = std::make_unique<CLayerControlRow>();
        record->m_pLayer = layer;
        record->m_Style = *layer->GetStyle();
        record->m_Drawn = layer->GetStore().GetDrawnVertexValues();
        layer->GetLabelProperties(record->m_LabelProperties);
        record->m_strLabelField = layer->GetLabelField();
        // The record passes to the grid as the row's data; GetRow reads it back.
        m_Grid.SetRowData(row, record.release());
    }
}

void CLayerControlDlg::EnableApply()
{
    // Apply is enabled only while some change is pending.
    if (CWnd* apply = GetDlgItem(IDC_LAYER_APPLY))
        apply->EnableWindow(m_nChangeFlags != 0);
}

void CLayerControlDlg::MarkChanged(int flag, CLayerControlRow* row)
{
    m_nChangeFlags |= flag;
    EnableApply();
    if (row) {
        row->m_bChanged = TRUE;
        // m_bChanged selects the rows Apply visits; m_nChanges tells which parts of the row it
        // writes.
        row->m_nChanges |= flag;
    }
}

void CLayerControlDlg::OnCheckClicked(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    const auto* note = reinterpret_cast<const NMLAYERGRID*>(pNMHDR);
    BOOL checked = FALSE;
    const CLayerControlRow* clicked = GetRow(note->row);
    // The check is read after the click, so only a fresh check on a read-only layer is undone and
    // explained.
    if (note->column == kEditableColumn && clicked && clicked->m_pLayer->IsReadOnly() &&
        m_Grid.GetCheck(note->row, kEditableColumn, checked) && checked) {
        // The box stays live so that a user trying to edit is told why not.
        m_Grid.SetCheck(note->row, kEditableColumn, 0);
        AfxMessageBox(clicked->m_pLayer->ReadOnlyReason(), MB_OK | MB_ICONEXCLAMATION, 0);
        return;
    }
    // Example: checking Editable on row 2 while row 0 has it clears row 0 and marks it changed, so
    // Apply writes both.
    if (note->column == kEditableColumn && m_Grid.GetCheck(note->row, kEditableColumn, checked) && checked) {
        // Only one layer is editable at a time.
        for (int r = 0; r < m_Grid.GetRowCount(); ++r) {
            BOOL other = FALSE;
            if (r != note->row && m_Grid.GetCheck(r, kEditableColumn, other) && other) {
                m_Grid.SetCheck(r, kEditableColumn, 0);
                MarkChanged(kChangeSwitches, GetRow(r));
            }
        }
    }
    // The current row is marked for its switches, whichever column was clicked.
    MarkChanged(kChangeSwitches, GetRow(m_Grid.GetCurrentRow()));
}

void CLayerControlDlg::OnUp()
{
    const int r = m_Grid.GetCurrentRow();
    // -1 (no row) and 0 (already at the top) cannot move up.
    if (r <= 0)
        return;
    m_Grid.MoveRowUp(r);
    m_Grid.SelectRow(r - 1);
    // Both rows are marked so that Apply visits both.
    MarkChanged(kChangeOrder, GetRow(r - 1));
    MarkChanged(kChangeOrder, GetRow(r));
    // The pair is the two rows' layers after the move; Apply passes them to SwapLayers in the
    // order the moves were made.
    m_Swaps.emplace_back(GetRow(r)->m_pLayer, GetRow(r - 1)->m_pLayer);
}

void CLayerControlDlg::OnDown()
{
    const int r = m_Grid.GetCurrentRow();
    // The last row and no row cannot move down.
    if (r < 0 || r >= m_Grid.GetRowCount() - 1)
        return;
    m_Grid.MoveRowDown(r);
    m_Grid.SelectRow(r + 1);
    MarkChanged(kChangeOrder, GetRow(r));
    MarkChanged(kChangeOrder, GetRow(r + 1));
    m_Swaps.emplace_back(GetRow(r)->m_pLayer, GetRow(r + 1)->m_pLayer);
}

void CLayerControlDlg::OnLabel()
{
    CLayerControlRow* row = GetRow(m_Grid.GetCurrentRow());
    if (!row)
        return;
    CLabelOptionsDlg dialog(row, this);
    if (dialog.DoModal() == IDOK)
        MarkChanged(kChangeLabel, row);
}

void CLayerControlDlg::OnDisplay()
{
    CLayerControlRow* row = GetRow(m_Grid.GetCurrentRow());
    if (!row)
        return;
    // PSH_NOAPPLYNOW removes the sheet's Apply button, so the sheet's values reach the row only
    // through OK.
    CLayerPropertySheet sheet(row->m_pLayer, "Layer display properties", this, 0, &row->m_Drawn);
    sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
    if (sheet.DoModal() != IDOK)
        return;
    row->m_Style = *sheet.GetStyle();
    // The style is marked with the switches flag because Apply writes the style in that branch.
    MarkChanged(kChangeSwitches, row);
    // The drawn values get their own flag only when they differ, since Apply writes them to the
    // layer's store.
    if (sheet.GetDrawnValues() != row->m_Drawn) {
        row->m_Drawn = sheet.GetDrawnValues();
        MarkChanged(kChangeDrawn, row);
    }
}

void CLayerControlDlg::OnFillRandom()
{
    CLayerControlRow* row = GetRow(m_Grid.GetCurrentRow());
    if (!row || m_FillDialog.DoModal() != IDOK)
        return;
    // With predefined colours the row takes the fill dialog's colour list and count; otherwise it
    // only records random fill.
    if (m_FillDialog.m_nFillChoice == CFillPropertyDlg::kPredefined) {
        row->m_pColors = m_FillDialog.GetColors();
        row->m_nColorCount = m_FillDialog.GetColorCount();
        row->m_nFillMode = CLayerControlRow::kFillPredefined;
    } else {
        row->m_nFillMode = CLayerControlRow::kFillRandom;
    }
    MarkChanged(kChangeFill, row);
}

void CLayerControlDlg::OnRename()
{
    const int r = m_Grid.GetCurrentRow();
    CLayerControlRow* row = GetRow(r);
    if (!row)
        return;
    // A read-only layer keeps its name: its file may be another map's too,
    // whose workspace would lose it.
    if (row->m_pLayer->IsReadOnly()) {
        AfxMessageBox(row->m_pLayer->ReadOnlyReason() + " It cannot be renamed.", MB_OK | MB_ICONEXCLAMATION, 0);
        return;
    }
    CString text;
    m_Grid.GetRowText(r, text);
    CRenameLayerDlg dialog(text, this);
    if (dialog.DoModal() != IDOK)
        return;
    // The name becomes the layer file's title: refuse one that is no file name,
    // or whose file exists already, before anything is pending.
    const CString name = LayerNameOf(dialog.m_strName);
    if (!CMapModel::CheckLayerName(name))
        return;
    // Example: renaming a layer in folder maps to roads checks maps plus roads.klz; layers without
    // a file skip the check.
    if (name != row->m_pLayer->GetName() && !row->m_pLayer->GetFilePath().IsEmpty()) {
        const CString target = GetFolderFromPath(row->m_pLayer->GetFilePath()) + name + ".klz";
        std::error_code error;
        if (std::filesystem::exists(target.GetString(), error)) {
            AfxMessageBox("The layer cannot be renamed to " + name + ": the file " + target + " exists already.",
                          MB_OK | MB_ICONEXCLAMATION, 0);
            return;
        }
    }
    // The new name waits as the row's text until Apply reads it back.
    m_Grid.SetRowText(r, name);
    MarkChanged(kChangeName, row);
}

void CLayerControlDlg::OnRemove()
{
    const int r = m_Grid.GetCurrentRow();
    CLayerControlRow* row = GetRow(r);
    if (!row)
        return;
    if (MessageBoxFromIdYesNo(IDS_REMOVE_LAYER, 0) != IDYES)
        return;
    // The row leaves the grid now, so Apply's row loop never visits it; the layer waits in the
    // removal list.
    m_RemovedLayers.push_back(row->m_pLayer);
    m_Grid.RemoveRow(r);
    // Removal sets only the dialog's flag, since no row is left to carry one.
    m_nChangeFlags |= kChangeRemoved;
    EnableApply();
}

// Without a database nothing runs. The first text binds to the first parameter and the optional
// second to the second.
void CLayerControlDlg::RunWorkspaceSql(const char* sql, const CString& first, const CString* second)
{
    CSQLiteDatabase* db = m_pMap->GetMapModel()->GetDatabase();
    if (!db)
        return;
    // Names are bound, not written into the statement: a quote in a name is text.
    CSQLiteStatement stmt;
    db->Prepare(sql, stmt);
    stmt.BindText(0, first);
    if (second)
        stmt.BindText(1, *second);
    db->ExecuteChecked(stmt);
}

bool CLayerControlDlg::WorkspaceHasTable(const char* table)
{
    CSQLiteDatabase* db = m_pMap->GetMapModel()->GetDatabase();
    if (!db)
        return false;
    // The names are this program's own, never the user's.
    return db->QueryInt(CString("select count(*) from sqlite_master where type='table' and name='") + table + "';") > 0;
}

BOOL CLayerControlDlg::RenameLayer(CLayerControlRow* row, const CString& newName)
{
    CMapLayer* layer = row->m_pLayer;
    CMapModel* model = m_pMap->GetMapModel();
    const CString oldName = layer->GetName();
    // An unchanged name changes nothing and counts as success.
    if (newName == oldName)
        return TRUE;
    const CString oldPath = layer->GetFilePath();
    if (oldPath.IsEmpty()) {
        // A layer without a file has only its name to change: in every row
        // of the workspace that names it, so that a database layer opens
        // from its table again even when the map is not saved after.
        layer->SetName(newName);
        // The name as the layer kept it after SetName is what goes into the workspace rows.
        const CString given = layer->GetName();
        RunWorkspaceSql("update _LayerProperty set LayerName = ? where LayerName=?;", given, &oldName);
        // These tables are updated only where the workspace has them.
        for (const char* table : {"_TableLayer", "_TableObjectLook", "_TableDrawnVertex"})
            if (WorkspaceHasTable(table))
                RunWorkspaceSql(CString("update ") + table + " set LayerName = ? where LayerName=?;", given, &oldName);
        m_pMap->NotifyParent(MAPA_LAYER_RENAMED, layer, 0);
        return TRUE;
    }
    const CString newPath = GetFolderFromPath(oldPath) + newName + ".klz";

    // The file holds everything before it moves; then it is closed, renamed and
    // opened again in the same place of the map.
    layer->SaveProperties();
    // Properties are written and the database closed before the rename.
    layer->CloseDatabase();
    CString failure;
    try {
        CFile::Rename(oldPath, newPath);
    } catch (CFileException* e) {
        e->Delete();
        failure = "The layer file " + oldPath + " cannot be renamed to " + newPath + ".";
        std::error_code error;
        if (std::filesystem::exists(newPath.GetString(), error))
            failure += " A file of that name exists already.";
    }
    // When the rename failed the layer opens again at its old path, so it stays usable.
    const CString openPath = failure.IsEmpty() ? newPath : oldPath;
    CString openError;
    const CMapLayer::OpenResult opened = layer->OpenFile(openPath, model, openError);
    if (!failure.IsEmpty()) {
        AfxMessageBox(failure, MB_OK | MB_ICONEXCLAMATION, 0);
        // The failure was reported; the caller puts the row text back to the layer's name.
        return FALSE;
    }
    // Path and name change only after a successful rename, followed by the workspace's property
    // rows.
    layer->SetFilePath(newPath);
    layer->SetName(newName);
    RunWorkspaceSql("update _LayerProperty set LayerName = ? where LayerName=?;", newName, &oldName);
    if (opened != CMapLayer::kOpened)
        AfxMessageBox(openError.IsEmpty() ? "The layer file " + newPath + " cannot be opened again." : openError,
                      MB_OK | MB_ICONEXCLAMATION, 0);
    model->RecalcExtent();
    m_pMap->NotifyParent(MAPA_LAYER_RENAMED, layer, 0);
    // A rename whose reopening failed still counts as done for the name, but returns FALSE.
    return opened == CMapLayer::kOpened;
}

BOOL CLayerControlDlg::Apply()
{
    // Without changes or without a map, only the pending state is cleared.
    if (m_nChangeFlags == 0 || !m_pMap) {
        Reset();
        return TRUE;
    }
    CMapModel* model = m_pMap->GetMapModel();
    BOOL ok = TRUE;
    try {
        for (int r = 0; r < m_Grid.GetRowCount(); ++r) {
            CLayerControlRow* row = GetRow(r);
            if (!row || !row->m_pLayer || !row->m_bChanged)
                continue;
            CMapLayer* layer = row->m_pLayer;
            if (row->m_nChanges & kChangeName) {
                CString name;
                m_Grid.GetRowText(r, name);
                if (!RenameLayer(row, name)) {
                    ok = FALSE;
                    // After a failed rename the row shows the name the layer still has.
                    m_Grid.SetRowText(r, layer->GetName());
                }
            }
            if (row->m_nChanges & kChangeSwitches) {
                // Each switch is written and announced separately, in column order.
                BOOL v[kColumns] = {};
                for (int c = 0; c < kColumns; ++c)
                    m_Grid.GetCheck(r, c, v[c]);
                layer->SetVisible(v[0]);
                m_pMap->NotifyParent(MAPA_LAYER_VISIBLE, layer, 0);
                layer->SetAutoLabel(v[1]);
                m_pMap->NotifyParent(MAPA_LAYER_AUTOLABEL, layer, 0);
                layer->SetOverride(v[2]);
                m_pMap->NotifyParent(MAPA_LAYER_OVERRIDE, layer, 0);
                layer->SetEditable(v[3]);
                m_pMap->NotifyParent(MAPA_LAYER_EDITABLE, layer, 0);
                layer->SetSelectable(v[4]);
                m_pMap->NotifyParent(MAPA_LAYER_SELECTABLE, layer, 0);
                // The two display switches are kept as flags in pointer-sized fields.
                layer->SetShowTips(v[5] ? reinterpret_cast<void*>(1) : nullptr);
                layer->SetShowArea(v[6] ? reinterpret_cast<void*>(1) : nullptr);
                // The style copy from the display sheet is written with the switches.
                layer->SetStyle(row->m_Style);
            }
            if (row->m_nChanges & kChangeLabel)
                layer->SetLabelPropertiesForAll(row->m_LabelProperties);
            // Kept by the workspace at the map's save, taken by the table's saves from now on.
            if (row->m_nChanges & kChangeDrawn)
                layer->GetStore().SetDrawnVertexValues(row->m_Drawn);
            // A layer not yet in a map is added to the model here and announced as created.
            if (!layer->GetMap()) {
                model->AddLayer(layer);
                m_pMap->NotifyParent(MAPA_LAYER_CREATED, layer, 0);
            }
            row->m_bChanged = FALSE;
            row->m_nChanges = 0;
        }
        for (const auto& [first, second] : m_Swaps) {
            model->SwapLayers(first, second);
            // Each order notice carries the layer of the grid's last row, or null with an empty
            // grid.
            CLayerControlRow* last = GetRow(m_Grid.GetRowCount() - 1);
            m_pMap->NotifyParent(MAPA_LAYER_ORDER, last ? last->m_pLayer : nullptr, 0);
        }
        m_Swaps.clear();
        while (!m_RemovedLayers.empty()) {
            CMapLayer* layer = m_RemovedLayers.front();
            // Taken from the front, so layers are retired in the order they were removed.
            m_RemovedLayers.erase(m_RemovedLayers.begin());
            m_pMap->DeselectLayerObjects(layer);
            // The index is taken before retirement so the removal notice can carry it.
            const int index = model->GetLayerIndex(layer);
            // A change of the map as any other: its workspace row and what was
            // done in its file are written at the save, or given up at Close.
            model->RetireLayer(layer);
            m_pMap->NotifyParent(MAPA_LAYER_REMOVED, layer, index);
        }
    } catch (const CSQLiteException&) {
        // The database's own words mean nothing to the user.
        AfxMessageBox("Not every change could be written to the map's files; the changes written so far stay.",
                      MB_OK | MB_ICONEXCLAMATION, 0);
        ok = FALSE;
    }
    // The workspace rows follow the layers only when the map is saved.
    m_pMap->SetModified(TRUE);
    // The whole map is redrawn after any applied change.
    m_pMap->InvalidateMap(nullptr, TRUE);
    // Reset runs also after a failure: the queued swaps and removals are dropped.
    Reset();
    return ok;
}

void CLayerControlDlg::Reset()
{
    m_nChangeFlags = 0;
    m_RemovedLayers.clear();
    m_Swaps.clear();
    EnableApply();
}

void CLayerControlDlg::OnApply() { Apply(); }

void CLayerControlDlg::OnOK()
{
    // The dialog closes whatever Apply returns; failures were already shown in message boxes.
    Apply();
    EndDialog(IDOK);
}
