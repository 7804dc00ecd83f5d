// A layer whose rows a table of a PostgreSQL server keeps (PgTableStore.h),
// as the map asks it of every store. The layer edits a working file the
// table's store filled and follows; this store owns that file's folder,
// removed when the layer closes, and puts the server's errors in the words
// of a store (CLayerStoreError) so that the map needs no word of servers.
#pragma once

#include "model/store/LayerStore.h"
#include "model/store/PgTableStore.h"

#include <memory>

class CPgLayerStore final : public CLayerStore {
public:
    // `workingFolder` holds the working file the store filled.
    CPgLayerStore(std::unique_ptr<CPgTableStore> table, const CString& workingFolder);
    ~CPgLayerStore() override;

    CPgTableStore& GetTable() const { return *m_Table; }

    LayerStoreKind GetKind() const override { return LayerStoreKind::Table; }
    CString Describe() const override { return m_Table->Describe(); }
    // The working file is the store's, wherever the layer keeps it.
    void WorkingFileAt(const CString&) override {}
    bool KeptBesideWorkspace() const override { return false; }
    CString GetReadOnlyReason() const override { return m_Table->GetReadOnlyReason(); }
    bool GetKeptSettings(KeptLayerSettings& settings) const override;
    bool SettingsDiffer(const KeptLayerSettings& settings) const override;
    bool IsOtherProgramsTable() const override { return !m_Table->IsOwnLayout(); }
    bool TakesLines() const override { return m_Table->TakesLines(); }
    DrawnVertexNeeds GetDrawnVertexNeeds() const override { return m_Table->GetDrawnVertexNeeds(); }
    DrawnVertexValues GetDrawnVertexValues() const override { return m_Table->GetDrawnVertexValues(); }
    void SetDrawnVertexValues(const DrawnVertexValues& values) override { m_Table->SetDrawnVertexValues(values); }
    bool LooksKeptByWorkspace() const override { return !m_Table->IsOwnLayout() && m_Table->HasRowKeys(); }
    void CarrySettings(const KeptLayerSettings& settings) override;
    std::vector<CString> FieldDropsToConfirm(const KeptLayerSettings& settings) const override;
    void ConfirmFieldDrops(std::vector<CString> names) override { m_Table->ConfirmFieldDrops(std::move(names)); }
    std::vector<FieldRename> FieldRenamesToConfirm(const KeptLayerSettings& settings) const override;
    void ConfirmFieldRenames(std::vector<FieldRename> renames) override
    {
        m_Table->ConfirmFieldRenames(std::move(renames));
    }
    CString TakeLossNotice() override;

    void Track(CSQLiteDatabase& file) override { m_Table->Track(file); }
    // Its triggers went with the old table: they are made again.
    void ValuesTableRebuilt(CSQLiteDatabase& file) override { m_Table->Track(file); }
    bool HasChanges(CSQLiteDatabase& file) const override { return m_Table->HasChanges(file); }
    // One the server's sequence gave, so that two editors never give one id twice.
    long long TakeNewId(CSQLiteDatabase* file, long long largestKnown, const CString& layerName,
                        const std::function<bool()>& keepAlive) override;
    bool NewIdAtHand() override { return m_Table->NewIdAtHand(); }

    // The save is the connection's transaction, shared by every table of it.
    const void* SaveTransaction() const override { return &m_Table->GetConnection(); }
    // Makes a connection the server cut (stopped, restarted) again first.
    void BeginSave() override;
    std::vector<TableConflict> WriteChanges(CSQLiteDatabase& file, double tolerance) override;
    void CommitSave() override;
    void SaveCommitted(CSQLiteDatabase& file) override;
    std::vector<long long> TakeValuesFromTable() override { return m_Table->TakeValuesFromTable(); }
    void RollBackSave() override;
    void SaveRolledBack() override { m_Table->RolledBack(); }
    void SaveOutcomeUnknown() override { m_Table->CommitUnknown(); }
    // The connection's statements wait in steps (CPgConnection::WaitScope).
    std::unique_ptr<CLayerStoreWait> WaitThrough(std::function<bool()> keepAlive) override;
    void KeepMine(const TableConflict& conflict) override;

    bool SharedWithOthers() const override { return true; }
    std::vector<long long> TakeChangedByOthers() override { return m_Table->TakeChangedByOthers(); }
    CString TakeFollowNotice() override { return m_Table->TakeFollowNotice(); }
    std::optional<FieldsUnder> LookAtFieldsUnder() override { return m_Table->LookAtFieldsUnder(); }
    bool HoldsChangedValue(CSQLiteDatabase& file, const CString& column) const override
    {
        return m_Table->HoldsChangedValue(file, column);
    }
    void FieldsUnderTaken(CSQLiteDatabase& file) override { m_Table->FieldsUnderTaken(file); }
    void FieldsUnderKept(const std::vector<CString>& held) override { m_Table->FieldsUnderKept(held); }
    bool ChangedHere(CSQLiteDatabase& file, long long id) const override;
    void Defer(const std::vector<long long>& ids) override { m_Table->Defer(ids); }
    void ReadRowsAgain(CSQLiteDatabase& file, const std::vector<long long>& ids) override;

    // Removes the working folder; the layer closed its file first.
    void Close() override;

private:
    std::unique_ptr<CPgTableStore> m_Table;
    CString m_WorkingFolder;
};

// The table behind a layer's store; null for a store of another kind. For
// what only a table has: its connection to share, its place to remember.
const CPgTableStore* TableOfStore(const CLayerStore& store);

// A layer's settings as a table keeps them: each field with its column.
TableLayerSettings TableSettingsOf(const KeptLayerSettings& settings);
