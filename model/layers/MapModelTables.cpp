// The map's layers kept in database tables: opening a table as a layer
// through a working file, copying a layer into a new table, saving every
// table layer's changes in one transaction per server with the conflicts put
// to the user, and following what other editors save.
#include "model/layers/MapModel.h"

#include "core/SQLiteDatabase.h"
#include "core/SQLiteException.h"
#include "core/Utilities.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapObject.h"
#include "model/store/PgGeometry.h"
#include "model/store/PgNameLength.h"
#include "model/store/PgNames.h"
#include "model/store/PgLayerStore.h"
#include "model/store/PgTableStore.h"
#include "model/store/ServerWait.h"
#include "platform/base/MessageBox.h"

#include <ogr_spatialref.h>
#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <optional>
#include <system_error>

namespace {
CMapModel::ConflictChooser& Chooser()
{
    static CMapModel::ConflictChooser chooser;
    return chooser;
}

// A folder of its own for a layer's working file, removed with the layer.
CString MakeWorkingFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "kv-table-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw CSQLiteException("No working file can be made for the table: " + CString(strerror(errno)));
    return CString(pattern.c_str());
}

CMapModel::SaveWaitWindow& SaveWaitMaker()
{
    static CMapModel::SaveWaitWindow make;
    return make;
}

// A save's wait for one transaction's server: the wait window, shown as the
// window decides, and the stores' waits going through it. Both end with it.
class SaveWait {
public:
    SaveWait(CLayerStore& transaction, const CString& text)
    {
        m_Window = CMapModel::MakeSaveWaitWindow("Saving");
        if (!m_Window)
            return;
        m_Window->Begin(text, 0);
        m_Scope = transaction.WaitThrough([window = m_Window.get()]() { return window->Continue(-1); });
    }
    void Show(const CString& text)
    {
        if (m_Window)
            m_Window->Begin(text, 0);
    }

private:
    std::unique_ptr<CServerWait> m_Window;
    // Ends before the window goes.
    std::unique_ptr<CLayerStoreWait> m_Scope;
};
}

void CMapModel::SetConflictChooser(ConflictChooser chooser)
{
    Chooser() = std::move(chooser);
}

void CMapModel::SetSaveWaitWindow(SaveWaitWindow make)
{
    SaveWaitMaker() = std::move(make);
}

std::unique_ptr<CServerWait> CMapModel::MakeSaveWaitWindow(const CString& caption)
{
    return SaveWaitMaker() ? SaveWaitMaker()(caption) : nullptr;
}

double CMapModel::MillimetreTolerance() const
{
    if (!m_pSpatialReference)
        return 0.001;
    return MillimetreInMapUnits(m_pSpatialReference->IsGeographic(), m_pSpatialReference->GetLinearUnits());
}

std::shared_ptr<CPgConnection> CMapModel::FindTableConnection(const PgConnectionSettings& settings) const
{
    for (POSITION pos = m_Layers.GetHeadPosition(); pos;) {
        const CPgTableStore* store = TableOfStore(m_Layers.GetNext(pos)->GetStore());
        // One closed at a cancel opens again at its next use.
        if (store && store->GetConnection().GetSettings() == settings && store->GetConnection().IsUsable())
            return store->GetSharedConnection();
    }
    return nullptr;
}

CMapLayer* CMapModel::OpenTableLayer(std::shared_ptr<CPgConnection> connection, const CString& schema,
                                     const CString& table, const std::function<bool(long long)>& progress,
                                     CString& error, CString& notes, const TableObjectLooks* looks,
                                     const CString& column)
{
    CString folder;
    std::unique_ptr<CMapLayer> layer;
    try {
        // A table of another system is drawn in the map's, as the server transforms it.
        std::unique_ptr<CPgTableStore> store = CPgTableStore::Open(
            connection, schema, table, GetLayerCount() > 0 && m_nEPSG > 0 ? m_nEPSG : 0, column);
        folder = MakeWorkingFolder();
        // Each geometry column of a table is a layer of its own, told apart by it.
        layer = std::make_unique<CMapLayer>(
            store->HasOtherGeometryColumns() ? table + " (" + store->GetGeometryColumnName() + ")" : table);
        const TableLayerSettings& settings = store->GetSettings();
        if (settings.style.size() >= (size_t)CMapStyle::kRecordSize)
            layer->SetStyle(CMapStyle(settings.style.data(), (int)settings.style.size()));
        for (const TableField& f : settings.fields)
            layer->AddField(CMapField(f.name, f.type, f.width));
        const CString path = folder + "/" + table + ".klz";
        std::vector<std::pair<long long, CString>> refused;
        // The working file is written in the current layout; its opening
        // takes its rows as the fill wrote them, and writes nothing for a next one.
        CMapLayer::CRowsSeen seen(VertexLayoutOfVersion(CMapLayer::kVersionCurrent), store->GetEstimatedRows(),
                                  false);
        {
            // A working file is filled anew from its table whenever the layer
            // opens and is removed with it: waiting for the disk at its
            // commits would keep nothing that is not kept on the server. So
            // it is made in place in its own folder, not as a layer file is
            // (whole under another name and synchronised), whose sync waited
            // for the disk to take what the last opening wrote.
            CSQLiteDatabase db;
            if (db.Open(path) != SQLITE_OK)
                throw CSQLiteException("The working file of the table cannot be made: " + path);
            db.ExecuteChecked("PRAGMA synchronous=OFF;");
            // A save commits every page its changes touched, one write each:
            // an edit of a tenth of the objects touches nearly all of them,
            // and pages four times the default's size take a quarter of the
            // writes. Set before the first table, while the file is empty.
            db.ExecuteChecked("PRAGMA page_size=16384;");
            FillNewLayerFile(db, layer.get(), "create table _MapMetaData (%s);");
            CString sql;
            sql.Format("update _MapProperty set ProjectionType=%d where ROWID=1;",
                       store->GetShownSrid() > 0 ? store->GetShownSrid() : -1);
            db.ExecuteChecked(sql);
            // Listening before the rows are read: an editor's save between
            // the read and the listening would otherwise never be told.
            // Viewers follow the editors' saves too.
            store->Listen();
            store->Fill(db, progress, refused, [&seen](const FilledRow& row) {
                const auto value = [](const FilledRecord& r) {
                    return CMapLayer::CRowsSeen::Value{r.data, r.bytes, r.blob};
                };
                seen.Take(row.id, row.type, row.attribute, value(row.label), value(row.property),
                          value(row.boundary), value(row.geometry));
            });
            store->LoadGeometryFunctionsAhead();
            // The objects' own looks the workspace kept, where the table
            // keeps none and its key names the same rows as when they were kept.
            if (looks && !store->IsOwnLayout() && store->HasRowKeys()) {
                layer->SetLabelFieldName(looks->labelField);
                if (const std::optional<MapLabelFontBlock> font = looks->LabelFont())
                    layer->SetLabelPropertiesForAll(*font);
                const CString column =
                    layer->FindField(looks->labelField) >= 0 ? layer->GetColumnOfField(looks->labelField) : CString();
                // The rows as the fill saw them drew in the layer's style.
                // By the ids the fill gave the keys, where the file keeps them.
                TableObjectLooks byId = *looks;
                LooksByIds(db, byId);
                for (long long id : ApplyObjectLooks(db, byId, column))
                    seen.Forget(id);
            }
        }
        CString fileError;
        const CMapLayer::OpenResult opened = layer->OpenFile(path, this, fileError, &seen);
        if (opened != CMapLayer::kOpened) {
            error = opened == CMapLayer::kRefused ? CString("The table is of another coordinate system than the map.")
                                                  : fileError;
            layer.reset();
            std::error_code ignored;
            std::filesystem::remove_all(folder.GetString(), ignored);
            return nullptr;
        }
        layer->SetFilePath(CString());
        if (store->IsReadOnly())
            notes += store->GetReadOnlyReason() + "\n";
        if (!store->GetFieldsNote().IsEmpty())
            notes += store->GetFieldsNote() + "\n";
        if (!refused.empty()) {
            CString text;
            text.Format("%d row%s of the table cannot be shown and %s left out:", (int)refused.size(),
                        refused.size() == 1 ? "" : "s", refused.size() == 1 ? "is" : "are");
            for (size_t i = 0; i < refused.size() && i < 10; ++i) {
                CString item;
                item.Format("\n  id %lld: %s", refused[i].first, (LPCTSTR)refused[i].second);
                text += item;
            }
            if (refused.size() > 10)
                text += "\n  ...";
            notes += text + "\n";
        }
        layer->AttachStore(std::make_unique<CPgLayerStore>(std::move(store), folder));
        CMapLayer* added = layer.release();
        AddLayer(added);
        RecalcExtent();
        return added;
    } catch (const CPgError& e) {
        error = e.GetMessage();
    } catch (const CSQLiteException& e) {
        error = e.GetMessage();
    }
    layer.reset();
    if (!folder.IsEmpty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder.GetString(), ignored);
    }
    return nullptr;
}

BOOL CMapModel::ExportLayerToTable(CMapLayer* layer, CPgConnection& connection, const CString& schema,
                                   const CString& table, const std::function<bool(long long)>& progress,
                                   CString& error)
{
    bool begun = false;
    try {
        connection.Begin();
        begun = true;
        // A name the server would cut short is refused (PgNameLength.h): the
        // table would open later without its fields.
        const long long longest = LongestServerName(connection);
        if (table.GetLength() > longest)
            throw CPgError(CPgError::kBadTable, NameTooLongMessage("table", table, longest));
        for (int i = 0; i < layer->GetFieldCount(); ++i)
            if (FieldColumnName(layer->GetField(i).GetName()).GetLength() > longest)
                throw CPgError(CPgError::kBadTable,
                               NameTooLongMessage("field", layer->GetField(i).GetName(), longest));
        CreateLayerTable(connection, schema.IsEmpty() ? CString("public") : schema, table, m_nEPSG,
                         TableSettingsOf(layer->SettingsForStore()));
        // The store reads the table as made, in the transaction that made it.
        std::shared_ptr<CPgConnection> borrowed(&connection, [](CPgConnection*) {});
        std::unique_ptr<CPgTableStore> store = CPgTableStore::Open(borrowed, schema, table);
        // A layer without a file yet (a new one) has no rows to copy.
        if (layer->GetDatabase())
            store->InsertAllRows(*layer->GetDatabase(), MillimetreTolerance(), progress);
        connection.Commit();
        return TRUE;
    } catch (const CPgError& e) {
        error = e.GetMessage();
    } catch (const CSQLiteException& e) {
        error = e.GetMessage();
    }
    if (begun)
        connection.Rollback();
    return FALSE;
}

CMapLayer* CMapModel::NewTableLayer(std::shared_ptr<CPgConnection> connection, const CString& schema,
                                    const CString& table, CString& error)
{
    CMapLayer empty(table);
    if (!ExportLayerToTable(&empty, *connection, schema, table, nullptr, error))
        return nullptr;
    CString notes;
    return OpenTableLayer(connection, schema.IsEmpty() ? CString("public") : schema, table, nullptr, error, notes);
}

std::vector<CMapLayer*> CMapModel::LayersWithRetired() const
{
    std::vector<CMapLayer*> layers;
    for (POSITION pos = m_Layers.GetHeadPosition(); pos;)
        layers.push_back(m_Layers.GetNext(pos));
    for (const auto& retired : m_RetiredLayers)
        layers.push_back(retired.get());
    return layers;
}

bool CMapModel::HasUnsavedTableChanges() const
{
    for (CMapLayer* layer : LayersWithRetired())
        if (!layer->GetStore().KeptBesideWorkspace() && layer->HasUnsavedChanges())
            return true;
    return false;
}

namespace {
CString FieldDropsQuestion(CMapLayer& layer, const std::vector<CString>& drops)
{
    CString names;
    for (const CString& name : drops)
        names += (names.IsEmpty() ? "\"" : ", \"") + name + "\"";
    const bool one = drops.size() == 1;
    return "The field" + CString(one ? " " : "s ") + names + " removed from the layer " + layer.GetName() +
           (one ? " is a column" : " are columns") + " of the table " + layer.GetStore().Describe() +
           ", made by another program that may still use " + (one ? "it" : "them") + ". Remove " +
           (one ? "the column" : "these columns") + " from the table, with " + (one ? "its" : "their") +
           " values in every row?\n\nNo saves nothing and keeps every change of the map.";
}

CString FieldRenameQuestion(CMapLayer& layer, const FieldRename& pair)
{
    const bool others = layer.GetStore().IsOtherProgramsTable();
    return "The field \"" + pair.from + "\" was removed from the layer " + layer.GetName() + " and \"" + pair.to +
           "\" added, of the same type. Was \"" + pair.from + "\" renamed \"" + pair.to +
           "\"?\n\nYes: its column of the table " + layer.GetStore().Describe() +
           " is renamed, keeping its values.\nNo: the column \"" + pair.from +
           "\" is removed from the table with its values in every row" +
           (others ? CString(" (the table was made by another program, which may still use it)") : CString()) +
           ", and \"" + pair.to + "\" added empty.\nCancel: nothing is saved, and every change of the map is kept.";
}
} // namespace

BOOL CMapModel::SaveTableLayers(const std::vector<CMapLayer*>* only)
{
    m_TablesLeftForLater = false;
    // The layers whose stores save their own rows (a layer file beside the
    // workspace is saved with it), by the transaction that writes them.
    // A removed one goes only once its rows are saved (SaveRetiredLayers).
    std::map<const void*, std::vector<CMapLayer*>> byTransaction;
    for (CMapLayer* layer : only ? *only : LayersWithRetired()) {
        CLayerStore& store = layer->GetStore();
        // Such a layer's unsaved changes are what its store has not saved.
        if (!store.KeptBesideWorkspace() && !store.IsReadOnly() && layer->HasUnsavedChanges())
            byTransaction[store.SaveTransaction()].push_back(layer);
    }
    // Columns another program's table would lose go only with the user's
    // yes, asked before anything is written and no lock is held: a no saves
    // nothing and keeps every change.
    for (const auto& entry : byTransaction) {
        for (CMapLayer* layer : entry.second) {
            CLayerStore& store = layer->GetStore();
            const KeptLayerSettings settings = layer->SettingsForStore();
            // The layer renames a field by removing it and adding another:
            // the user says which pair was a rename, its column keeping its
            // values; a no is the removal answered.
            std::vector<FieldRename> renames;
            std::vector<CString> confirmed, asked;
            for (const FieldRename& pair : store.FieldRenamesToConfirm(settings)) {
                const int answer =
                    AfxMessageBox(FieldRenameQuestion(*layer, pair), MB_YESNOCANCEL | MB_ICONQUESTION, 0);
                if (answer == IDYES)
                    renames.push_back(pair);
                else if (answer == IDNO)
                    confirmed.push_back(pair.from);
                else
                    return FALSE;
            }
            for (const CString& name : store.FieldDropsToConfirm(settings)) {
                const bool answered = std::any_of(renames.begin(), renames.end(),
                                                  [&name](const FieldRename& r) { return r.from == name; }) ||
                                      std::find(confirmed.begin(), confirmed.end(), name) != confirmed.end();
                if (!answered)
                    asked.push_back(name);
            }
            if (!asked.empty() &&
                AfxMessageBox(FieldDropsQuestion(*layer, asked), MB_YESNO | MB_ICONQUESTION, 0) != IDYES)
                return FALSE;
            confirmed.insert(confirmed.end(), asked.begin(), asked.end());
            store.ConfirmFieldDrops(std::move(confirmed));
            store.ConfirmFieldRenames(std::move(renames));
        }
    }
    const double tolerance = MillimetreTolerance();
    for (auto& entry : byTransaction) {
        const std::vector<CMapLayer*>& layers = entry.second;
        // The transaction is begun, committed and rolled back through any of its stores.
        CLayerStore& transaction = layers.front()->GetStore();
        // `committing`: the commit went out and its answer never came.
        const auto tell = [&layers](const CLayerStoreError& e, bool committing) {
            if (e.IsCancelled()) {
                CString names;
                for (CMapLayer* layer : layers)
                    names += (names.IsEmpty() ? "" : ", ") + layer->GetName();
                const CString save =
                    "The save of the database layer" + CString(layers.size() == 1 ? " " : "s ") + names;
                AfxMessageBox(committing ? save + " was cancelled while the server was committing it. Every change "
                                                  "is kept: the next save finds out what the server kept and writes "
                                                  "the rest."
                                         : save + " was cancelled: nothing of it was written, and every change is "
                                                  "kept for the next save.",
                              MB_OK | MB_ICONINFORMATION, 0);
                return;
            }
            AfxMessageBox((committing ? CString("The database server did not confirm the save of the database layers: ")
                                      : CString("The changes of the database layers were not saved: ")) +
                              e.GetMessage() +
                              (e.ToldWhatToDo()
                                   ? CString()
                                   : CString(" Nothing of them is lost: save again once the server can be reached.")),
                          MB_OK | MB_ICONEXCLAMATION, 0);
        };
        for (;;) {
            std::vector<std::pair<CMapLayer*, std::vector<TableConflict>>> found;
            std::optional<CLayerStoreError> failed;
            bool saved = false;
            bool committing = false;
            std::vector<CMapLayer*> given;
            {
                SaveWait wait(transaction, "Saving " + transaction.Describe() + " ...");
                try {
                    transaction.BeginSave();
                    for (CMapLayer* layer : layers) {
                        wait.Show("Saving " + layer->GetStore().Describe() + " ...");
                        // Fields added or removed since the last save first: the rows' values need their columns.
                        layer->GetStore().CarrySettings(layer->SettingsForStore());
                        std::vector<TableConflict> conflicts =
                            layer->GetStore().WriteChanges(*layer->GetDatabase(), tolerance);
                        if (!conflicts.empty())
                            found.emplace_back(layer, std::move(conflicts));
                    }
                    if (found.empty()) {
                        committing = true;
                        wait.Show("Committing " + transaction.Describe() + " ...");
                        transaction.CommitSave();
                        for (CMapLayer* layer : layers) {
                            layer->GetStore().SaveCommitted(*layer->GetDatabase());
                            if (layer->CommitWorkingFile())
                                given.push_back(layer);
                        }
                        saved = true;
                    }
                } catch (const CLayerStoreError& e) {
                    failed = e;
                }
                if (!saved) {
                    transaction.RollBackSave();
                    for (CMapLayer* layer : layers) {
                        if (committing)
                            layer->GetStore().SaveOutcomeUnknown();
                        else
                            layer->GetStore().SaveRolledBack();
                    }
                }
            }
            // The wait window is down: nothing is told or asked while it shows.
            if (failed) {
                tell(*failed, committing);
                m_TablesLeftForLater = !failed->IsCancelled();
                return FALSE;
            }
            if (saved) {
                // Records shown before the save lack what the table gave.
                for (CMapLayer* layer : given)
                    RecordsChanged(layer);
                break;
            }
            // Nothing is written over another editor's row without the user's choice.
            for (auto& [layer, conflicts] : found) {
                std::vector<bool> keepMine(conflicts.size(), false);
                if (!Chooser() || !Chooser()(layer, conflicts, keepMine))
                    return FALSE;
                std::vector<long long> theirs;
                {
                    SaveWait wait(transaction, "Reading " + layer->GetStore().Describe() + " again ...");
                    try {
                        for (size_t i = 0; i < conflicts.size(); ++i) {
                            if (keepMine[i])
                                layer->GetStore().KeepMine(conflicts[i]);
                            else
                                theirs.push_back(conflicts[i].id);
                        }
                        layer->ReadStoreRowsAgain(theirs);
                    } catch (const CLayerStoreError& e) {
                        failed = e;
                    }
                }
                if (failed) {
                    tell(*failed, false);
                    m_TablesLeftForLater = !failed->IsCancelled();
                    return FALSE;
                }
                if (!theirs.empty())
                    RecordsChanged(layer);
            }
        }
    }
    return TRUE;
}

CString CMapModel::TakeTableServerLoss()
{
    CString told;
    // Told once for each server, however many of its tables the map shows.
    std::vector<const void*> seen;
    for (POSITION pos = m_Layers.GetHeadPosition(); pos;) {
        CLayerStore& store = m_Layers.GetNext(pos)->GetStore();
        // Each table's own, whatever its server.
        const CString stopped = store.TakeFollowNotice();
        if (!stopped.IsEmpty())
            told += (told.IsEmpty() ? CString() : CString(" ")) + stopped;
        if (std::find(seen.begin(), seen.end(), store.SaveTransaction()) != seen.end())
            continue;
        seen.push_back(store.SaveTransaction());
        const CString lost = store.TakeLossNotice();
        if (!lost.IsEmpty())
            told += (told.IsEmpty() ? CString() : CString(" ")) + lost;
    }
    return told;
}

int CMapModel::PollTableLayers()
{
    int read = 0;
    for (POSITION pos = m_Layers.GetHeadPosition(); pos;) {
        CMapLayer* layer = m_Layers.GetNext(pos);
        CLayerStore& store = layer->GetStore();
        if (!store.SharedWithOthers() || !layer->GetDatabase())
            continue;
        // Columns gone under the layer stop the reads of others' saves: it
        // takes the table's fields where that loses nothing, and they go on.
        // First, as the reads' statements would keep the connection's one
        // statement ahead.
        if (const std::optional<FieldsUnder> under = store.LookAtFieldsUnder()) {
            if (layer->TakeFieldsUnder(*under)) {
                // A selected object holds values of the fields as they were.
                for (POSITION at = m_SelectedObjects.GetHeadPosition(); at;) {
                    CMapObject* object = m_SelectedObjects.GetNext(at);
                    if (object->GetLayer() == layer)
                        layer->ReloadValuesOf(object);
                }
                FieldsChanged(layer);
                RecordsChanged(layer);
            }
        }
        std::vector<long long> ids = store.TakeChangedByOthers();
        if (ids.empty())
            continue;
        // A row changed here too keeps this map's change: the save meets the
        // conflict. One the map holds selected is read once it is let go.
        std::vector<long long> clean, held;
        for (long long id : ids) {
            bool selected = false;
            for (POSITION at = m_SelectedObjects.GetHeadPosition(); at && !selected;) {
                const CMapObject* object = m_SelectedObjects.GetNext(at);
                selected = object->GetLayer() == layer && object->GetMapeID() == id;
            }
            if (selected) {
                held.push_back(id);
                continue;
            }
            if (!store.ChangedHere(*layer->GetDatabase(), id))
                clean.push_back(id);
        }
        store.Defer(held);
        try {
            layer->ReadStoreRowsAgain(clean);
            read += (int)clean.size();
            if (!clean.empty())
                RecordsChanged(layer);
        } catch (const CLayerStoreError&) {
            // The store cannot be read now: the rows are read at the next notification.
        } catch (const CSQLiteException&) {
        }
    }
    return read;
}
