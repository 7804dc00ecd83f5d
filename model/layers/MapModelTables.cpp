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
#include "model/store/PgNames.h"
#include "model/store/PgTableStore.h"
#include "platform/base/MessageBox.h"

#include <ogr_spatialref.h>
#include <sqlite3.h>

#include <cerrno>
#include <filesystem>
#include <map>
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

TableLayerSettings SettingsOf(CMapLayer* layer)
{
    TableLayerSettings settings;
    const CMapStyle::Record style = layer->GetStyle()->ToRecord();
    settings.style.assign(style.begin(), style.end());
    settings.labelField = layer->GetLabelField();
    for (int i = 0; i < layer->GetFieldCount(); ++i) {
        const CMapField& f = layer->GetField(i);
        TableField field;
        field.name = f.GetName();
        field.type = f.GetType();
        field.width = f.GetWidth();
        field.column = QuoteIdentifier(FieldColumnName(f.GetName()));
        settings.fields.push_back(field);
    }
    return settings;
}
}

void CMapModel::SetConflictChooser(ConflictChooser chooser)
{
    Chooser() = std::move(chooser);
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
        const CPgTableStore* store = m_Layers.GetNext(pos)->GetTableStore();
        if (store && store->GetConnection().GetSettings() == settings && store->GetConnection().IsOpen())
            return store->GetSharedConnection();
    }
    return nullptr;
}

CMapLayer* CMapModel::OpenTableLayer(std::shared_ptr<CPgConnection> connection, const CString& schema,
                                     const CString& table, const std::function<bool(long long)>& progress,
                                     CString& error, CString& notes)
{
    CString folder;
    std::unique_ptr<CMapLayer> layer;
    try {
        std::unique_ptr<CPgTableStore> store = CPgTableStore::Open(connection, schema, table);
        // A table of another system would be drawn in the wrong place.
        if (GetLayerCount() > 0 && m_nEPSG != -1 && store->GetSrid() > 0 && store->GetSrid() != m_nEPSG) {
            CString text;
            text.Format("The table %s is in the coordinate system EPSG:%d and the map in EPSG:%d: open it in a map "
                        "of its own system.",
                        (LPCTSTR)store->Describe(), store->GetSrid(), m_nEPSG);
            error = text;
            return nullptr;
        }
        folder = MakeWorkingFolder();
        layer = std::make_unique<CMapLayer>(table);
        const TableLayerSettings& settings = store->GetSettings();
        if (settings.style.size() >= (size_t)CMapStyle::kRecordSize)
            layer->SetStyle(CMapStyle(settings.style.data(), (int)settings.style.size()));
        for (const TableField& f : settings.fields)
            layer->AddField(CMapField(f.name, f.type, f.width));
        const CString path = folder + "/" + layer->GetName() + ".klz";
        CreateLayerDatabase(path, layer.get());
        std::vector<std::pair<long long, CString>> refused;
        {
            CSQLiteDatabase db;
            if (db.OpenExisting(path) != SQLITE_OK)
                throw CSQLiteException("The working file of the table cannot be opened: " + path);
            // A working file is filled anew from its table whenever the layer
            // opens and is removed with it: waiting for the disk at its
            // commits would keep nothing that is not kept on the server.
            db.ExecuteChecked("PRAGMA synchronous=OFF;");
            CString sql;
            sql.Format("update _MapProperty set ProjectionType=%d where ROWID=1;", store->GetSrid() > 0 ? store->GetSrid() : -1);
            db.ExecuteChecked(sql);
            store->Fill(db, progress, refused);
        }
        CString fileError;
        const CMapLayer::OpenResult opened = layer->OpenFile(path, this, fileError);
        if (opened != CMapLayer::kOpened) {
            error = opened == CMapLayer::kRefused ? CString("The table is of another coordinate system than the map.")
                                                  : fileError;
            layer.reset();
            std::error_code ignored;
            std::filesystem::remove_all(folder.GetString(), ignored);
            return nullptr;
        }
        layer->SetFilePath(CString());
        // Viewers follow the editors' saves too.
        store->Listen();
        if (store->IsReadOnly())
            notes += store->GetReadOnlyReason() + "\n";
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
        layer->AttachTableStore(std::move(store), folder);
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
    if (!layer->GetDatabase()) {
        error = "The layer " + layer->GetName() + " has no objects to copy.";
        return FALSE;
    }
    bool begun = false;
    try {
        connection.Begin();
        begun = true;
        CreateLayerTable(connection, schema.IsEmpty() ? CString("public") : schema, table, m_nEPSG,
                         SettingsOf(layer));
        // The store reads the table as made, in the transaction that made it.
        std::shared_ptr<CPgConnection> borrowed(&connection, [](CPgConnection*) {});
        std::unique_ptr<CPgTableStore> store = CPgTableStore::Open(borrowed, schema, table);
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

BOOL CMapModel::SaveTableLayers()
{
    // The database layers that changed, by the connection that writes them.
    std::map<CPgConnection*, std::vector<CMapLayer*>> byServer;
    for (POSITION pos = m_Layers.GetHeadPosition(); pos;) {
        CMapLayer* layer = m_Layers.GetNext(pos);
        CPgTableStore* store = layer->GetTableStore();
        if (store && !store->IsReadOnly() && layer->GetDatabase() && store->HasChanges(*layer->GetDatabase()))
            byServer[&store->GetConnection()].push_back(layer);
    }
    const double tolerance = MillimetreTolerance();
    // Named apart: a lambda may not capture a structured binding before C++20.
    for (auto& entry : byServer) {
        CPgConnection* const connection = entry.first;
        const std::vector<CMapLayer*>& layers = entry.second;
        for (;;) {
            std::vector<std::pair<CMapLayer*, std::vector<TableConflict>>> found;
            const auto rollBack = [&]() {
                connection->Rollback();
                for (CMapLayer* layer : layers)
                    layer->GetTableStore()->RolledBack();
            };
            try {
                // A connection the server cut (stopped, restarted) is made again.
                if (!connection->IsOpen() && !connection->Reconnect())
                    throw CPgError(CPgError::kUnreachable, "The database server " +
                                                               connection->GetSettings().Describe() +
                                                               " cannot be reached.");
                connection->Begin();
                for (CMapLayer* layer : layers) {
                    std::vector<TableConflict> conflicts = layer->GetTableStore()->Push(*layer->GetDatabase(), tolerance);
                    if (!conflicts.empty())
                        found.emplace_back(layer, std::move(conflicts));
                }
                if (found.empty()) {
                    connection->Commit();
                    for (CMapLayer* layer : layers) {
                        layer->GetTableStore()->Committed(*layer->GetDatabase());
                        layer->SaveProperties();
                        layer->GetTableStore()->Listen();
                    }
                    break;
                }
                rollBack();
            } catch (const CPgError& e) {
                rollBack();
                AfxMessageBox("The changes of the database layers were not saved: " + e.GetMessage() +
                                  " Nothing of them is lost: save again once the server can be reached.",
                              MB_OK | MB_ICONEXCLAMATION, 0);
                return FALSE;
            }
            // Nothing is written over another editor's row without the user's choice.
            for (auto& [layer, conflicts] : found) {
                std::vector<bool> keepMine(conflicts.size(), false);
                if (!Chooser() || !Chooser()(layer, conflicts, keepMine))
                    return FALSE;
                std::vector<long long> theirs;
                try {
                    for (size_t i = 0; i < conflicts.size(); ++i) {
                        if (keepMine[i])
                            layer->GetTableStore()->KeepMine(conflicts[i]);
                        else
                            theirs.push_back(conflicts[i].id);
                    }
                    layer->ReadTableRowsAgain(theirs);
                } catch (const CPgError& e) {
                    AfxMessageBox("The changes of the database layers were not saved: " + e.GetMessage(),
                                  MB_OK | MB_ICONEXCLAMATION, 0);
                    return FALSE;
                }
            }
        }
    }
    return TRUE;
}

int CMapModel::PollTableLayers()
{
    int read = 0;
    for (POSITION pos = m_Layers.GetHeadPosition(); pos;) {
        CMapLayer* layer = m_Layers.GetNext(pos);
        CPgTableStore* store = layer->GetTableStore();
        if (!store || !layer->GetDatabase())
            continue;
        std::vector<long long> ids = store->TakeChangedByOthers();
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
            CString sql;
            sql.Format("select count(*) from temp.kv_changed where mapeID=%lld;", id);
            if (store->IsReadOnly() || layer->GetDatabase()->QueryInt(sql) == 0)
                clean.push_back(id);
        }
        store->Defer(held);
        try {
            layer->ReadTableRowsAgain(clean);
            read += (int)clean.size();
        } catch (const CPgError&) {
            // The server went away: the rows are read at the next notification.
        } catch (const CSQLiteException&) {
        }
    }
    return read;
}
