// A layer whose rows its own layer file keeps: the working file is the store.
// Its rows are written as they are edited, in the transaction the layer keeps
// open on the file, and saved when the map commits the file beside its
// workspace; nobody else writes them while the layer holds the file.
#pragma once

#include "model/store/LayerStore.h"

class CLayerFileStore final : public CLayerStore {
public:
    CLayerFileStore() = default;

    LayerStoreKind GetKind() const override { return LayerStoreKind::File; }
    // The file's path ("a layer file not saved yet" before it has one).
    CString Describe() const override;
    void WorkingFileAt(const CString& path) override { m_Path = path; }
    bool KeptBesideWorkspace() const override { return true; }
    CString GetReadOnlyReason() const override { return m_ReadOnlyReason; }
    // The file keeps its style, labels and fields itself.
    bool GetKeptSettings(KeptLayerSettings&) const override { return false; }
    bool SettingsDiffer(const KeptLayerSettings&) const override { return false; }
    void CarrySettings(const KeptLayerSettings&) override {}
    // A file on this machine is never out of reach while it is open.
    CString TakeLossNotice() override { return CString(); }

    // Takes the file's path and whether it may be written; the changes count
    // from the transaction open now.
    void Track(CSQLiteDatabase& file) override;
    // The file's own change count goes on across the rebuild.
    void ValuesTableRebuilt(CSQLiteDatabase&) override {}
    bool HasChanges(CSQLiteDatabase& file) const override;
    // Above every id known, or, past the largest object id, the smallest
    // positive id the file does not use.
    long long TakeNewId(CSQLiteDatabase* file, long long largestKnown, const CString& layerName,
                        const std::function<bool()>& keepAlive) override;
    bool NewIdAtHand() override { return true; }

    // Nothing lies beyond the file: its rows are written as edited, and the
    // commit of the file is the save. No other editor writes them.
    const void* SaveTransaction() const override { return this; }
    void BeginSave() override {}
    std::vector<TableConflict> WriteChanges(CSQLiteDatabase&, double) override { return {}; }
    void CommitSave() override {}
    // The file's next transaction counts its changes anew.
    void SaveCommitted(CSQLiteDatabase& file) override { Track(file); }
    void RollBackSave() override {}
    void SaveRolledBack() override {}
    void SaveOutcomeUnknown() override {}
    std::unique_ptr<CLayerStoreWait> WaitThrough(std::function<bool()>) override { return nullptr; }
    void KeepMine(const TableConflict&) override {}
    bool SharedWithOthers() const override { return false; }
    std::vector<long long> TakeChangedByOthers() override { return {}; }
    CString TakeFollowNotice() override { return CString(); }
    // The file does not follow its rows one by one: any change may be the row's.
    bool ChangedHere(CSQLiteDatabase& file, long long) const override { return HasChanges(file); }
    void Defer(const std::vector<long long>&) override {}
    // The file is what the rows are: there is nothing else to read them from.
    void ReadRowsAgain(CSQLiteDatabase&, const std::vector<long long>&) override {}
    void Close() override {}

private:
    CString m_Path;
    CString m_ReadOnlyReason;
    long long m_ChangesAtTrack = 0;
    int m_SchemaAtTrack = 0;
};
