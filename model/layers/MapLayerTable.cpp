// The layer and the store behind its working file (model/store/LayerStore.h).
// The layer works on its working file whatever the store: the store may have
// filled it and follow its changes, which a save writes where the store keeps
// the rows. Here the layer takes a store over and follows rows the store
// reads again.
#include "model/layers/MapLayer.h"

#include "core/SQLiteDatabase.h"
#include "core/SQLiteStatement.h"
#include "model/layers/MapModel.h"
#include "model/layers/MapObject.h"
#include "model/layers/NodeHitIndex.h"

#include <sqlite3.h>

KeptLayerSettings CMapLayer::SettingsForStore() const
{
    KeptLayerSettings settings;
    const CMapStyle::Record style = m_pStyle->ToRecord();
    settings.style.assign(style.begin(), style.end());
    settings.labelField = m_strLabelField;
    settings.fields.assign(m_Fields.begin(), m_Fields.end());
    return settings;
}

void CMapLayer::AttachStore(std::unique_ptr<CLayerStore> store)
{
    if (!store)
        return;
    m_pStore->Close();
    m_pStore = std::move(store);
    // The types and widths the store keeps, which the working file's
    // values alone do not tell (a BOOL or a SHORT reads as text or INTEGER).
    KeptLayerSettings kept;
    if (m_pStore->GetKeptSettings(kept) && kept.fields.size() == m_Fields.size()) {
        for (size_t i = 0; i < kept.fields.size(); ++i)
            m_Fields[i] = kept.fields[i];
        // The nodes' and texts' values take the types too; without fields
        // they have none, and reading every node and text again took a
        // twentieth of opening a large table.
        if (!m_Fields.empty()) {
            ClearPointObjects();
            LoadPointObjects();
        }
    }
    m_TableFields.reset();
    if (m_pStore->IsReadOnly())
        m_bReadOnly = true;
    else if (m_pDatabase)
        m_pStore->Track(*m_pDatabase);
    // A working file the store keeps (not one beside the workspace) is filled
    // anew whenever the layer opens and never reopened after a crash: its
    // commits need not wait for the disk.
    if (m_pDatabase && !m_pStore->KeptBesideWorkspace())
        m_pDatabase->Execute("PRAGMA synchronous=OFF;");
}

void CMapLayer::ReadStoreRowsAgain(const std::vector<long long>& ids)
{
    if (!m_pDatabase || ids.empty())
        return;
    // Out of the index and the node and text list as the rows stand now.
    for (long long id : ids) {
        m_Kept.Forget((int)id);
        bool listed = false;
        for (POSITION pos = m_PointObjects.GetHeadPosition(); pos;) {
            const POSITION at = pos;
            CMapObject* object = m_PointObjects.GetNext(pos);
            if (object->GetMapeID() == id) {
                ForgetSelected(object);
                m_PointObjects.RemoveAt(at);
                delete object;
                listed = true;
                break;
            }
        }
        if (listed)
            continue;
        CSQLiteStatement row;
        m_pDatabase->Prepare("select mapeBoundary from _MapGeoData where mapeID=?;", row);
        row.BindInt64(0, id);
        CDoubleRect boundary;
        if (!row.IsEmpty() && row.Step() == SQLITE_ROW && boundary.ReadRecord(row.ColumnBlob(0), row.ColumnBytes(0)))
            IndexRemove((int)id, boundary, true);
    }
    FinalizeStatements();
    try {
        m_pStore->ReadRowsAgain(*m_pDatabase, ids);
    } catch (const CLayerStoreError&) {
        // Nothing read: the rows go back in as the working file still holds them.
        TakeRowsIn(ids);
        throw;
    }
    // And back in as the table holds them.
    TakeRowsIn(ids);
}

void CMapLayer::TakeRowsIn(const std::vector<long long>& ids)
{
    for (long long id : ids) {
        CSQLiteStatement row;
        m_pDatabase->Prepare("select mapeObjectType, mapeBoundary from _MapGeoData where mapeID=?;", row);
        row.BindInt64(0, id);
        if (row.IsEmpty() || row.Step() != SQLITE_ROW)
            continue;
        const int type = row.ColumnInt(0);
        CDoubleRect boundary;
        const bool bounded = boundary.ReadRecord(row.ColumnBlob(1), row.ColumnBytes(1));
        row.Finalize();
        if (IsPointObjectType(type)) {
            if (CMapObject* object = ReadObject((int)id, FALSE, TRUE))
                m_PointObjects.AddTail(object);
        } else if (bounded) {
            IndexInsert((int)id, boundary);
        }
    }
    NoteNodeHitChange();
    m_DrawnRows.Clear();
    RecalcBounds();
    if (m_pMap)
        m_pMap->RecalcExtent();
}
