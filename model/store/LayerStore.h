// Where a layer's rows are kept, as the map asks it of every layer alike.
//
// The map edits every layer in a working file, a layer file: its reads of
// rows in a box, the attribute table, the searches and the undo history go to
// that file whatever keeps the rows. A store is what lies behind the file:
// the file itself (CLayerFileStore), or a table of a database server whose
// rows the file holds a copy of (CPgLayerStore). The store says what it is,
// whether it may be written and why not, gives new ids, tells whether the
// file holds changes it has not saved, saves them, reads again the rows
// others changed, keeps the layer's settings where the file does not, and is
// closed with the layer.
//
// A save runs in steps, so that several stores sharing one transaction
// (layers of one server) commit or roll back together: BeginSave, then
// WriteChanges of each (conflicts: rows another editor changed since they
// were read, none may be committed), then CommitSave and SaveCommitted of
// each, or RollBackSave and SaveRolledBack (SaveOutcomeUnknown after a commit
// whose answer never came). The working file itself is
// committed by the layer after SaveCommitted, as for a layer file.
#pragma once

#include "platform/base/Afx.h"

#include "core/MapField.h"
#include "model/store/DrawnVertexValues.h"

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class CSQLiteDatabase;

enum class LayerStoreKind { File, Table };

// A row another editor changed or deleted since it was read.
struct TableConflict {
    long long id = 0;
    bool deleted = false;
    CString editor;
    CString when;
};

// What a store that lies beyond the working file throws when it cannot do
// what was asked (its server cannot be reached, refuses, the user cancelled):
// one sentence for the user, the working file untouched by it.
class CLayerStoreError {
public:
    // `toldWhatToDo`: the message says what the user can do, beyond saving again later.
    explicit CLayerStoreError(CString message, bool toldWhatToDo = false)
        : m_Message(std::move(message)), m_ToldWhatToDo(toldWhatToDo)
    {
    }
    // The user gave the wait up (the keep-alive given to WaitThrough said so).
    static CLayerStoreError Cancelled(CString message)
    {
        CLayerStoreError error(std::move(message));
        error.m_Cancelled = true;
        return error;
    }
    const CString& GetMessage() const { return m_Message; }
    bool ToldWhatToDo() const { return m_ToldWhatToDo; }
    bool IsCancelled() const { return m_Cancelled; }

private:
    CString m_Message;
    bool m_ToldWhatToDo = false;
    bool m_Cancelled = false;
};

// While one lives, a store's waits for what lies beyond its working file go
// in small steps, each followed by the keep-alive it was made with.
class CLayerStoreWait {
public:
    virtual ~CLayerStoreWait() = default;
};

// A layer's settings as a store keeps them apart from the working file.
// A field of a layer that the user said is another one renamed.
struct FieldRename {
    CString from, to;
};

// The fields of a store's table when another editor removed or renamed
// columns the layer's reads name (LookAtFieldsUnder).
struct FieldsUnder {
    // The fields the layer read whose columns the table no longer has.
    std::vector<CMapField> gone;
    // The table's fields now, in its order, as an opening would read them,
    // and the names of those the layer never read (added or renamed there).
    std::vector<CMapField> fields;
    std::vector<CString> came;
};

struct KeptLayerSettings {
    std::vector<BYTE> style;   // the layer style record; empty for the default
    CString labelField;
    std::vector<CMapField> fields;
};

class CLayerStore {
public:
    virtual ~CLayerStore() = default;
    CLayerStore(const CLayerStore&) = delete;
    CLayerStore& operator=(const CLayerStore&) = delete;

    virtual LayerStoreKind GetKind() const = 0;
    // Where the rows are, in the user's words.
    virtual CString Describe() const = 0;
    // The layer's working file now lies at `path` (a layer file's own place).
    virtual void WorkingFileAt(const CString& path) = 0;
    // Whether the working file lies beside the workspace and is saved, opened
    // and copied with it; else it is the store's own, and the store saves it.
    virtual bool KeptBesideWorkspace() const = 0;

    // Why nothing may be written, empty when the store takes writes.
    virtual CString GetReadOnlyReason() const = 0;
    bool IsReadOnly() const { return !GetReadOnlyReason().IsEmpty(); }
    // The layer's settings where the store keeps them (false: the working
    // file holds them itself).
    virtual bool GetKeptSettings(KeptLayerSettings& settings) const = 0;
    // Whether the store is a table another program made, to which nothing of
    // this program's is added (no settings, no columns): the layer's style
    // and label field are the workspace's to keep, and its fields the table's.
    virtual bool IsOtherProgramsTable() const { return false; }
    // Whether the store can keep a line: not such a table whose geometry
    // column holds points alone.
    virtual bool TakesLines() const { return true; }
    // What such a table keeps with every vertex that the map's objects do
    // not hold, and the values the user gave the layer for the vertices
    // drawn there (DrawnVertexValues.h); none for other stores.
    virtual DrawnVertexNeeds GetDrawnVertexNeeds() const { return {}; }
    virtual DrawnVertexValues GetDrawnVertexValues() const { return {}; }
    virtual void SetDrawnVertexValues(const DrawnVertexValues&) {}
    // Whether the store keeps its objects' shapes and values only, so that
    // their own styles and labels are the workspace's to keep by the ids the
    // store gives its rows (such a table with a key that names its rows).
    virtual bool LooksKeptByWorkspace() const { return false; }
    // Whether the layer's `settings` (its fields, style and label) are not
    // those the store keeps, so that a save must carry them; never for a
    // store whose working file holds them itself.
    virtual bool SettingsDiffer(const KeptLayerSettings& settings) const = 0;
    // Carries the layer's `settings` to the store inside the save begun,
    // before the rows whose values need them; throws CLayerStoreError.
    virtual void CarrySettings(const KeptLayerSettings& settings) = 0;
    // The fields whose columns a save of `settings` would drop from a table
    // another program uses too, for the user to confirm before the save
    // begins; and those she confirmed, the only ones CarrySettings drops.
    virtual std::vector<CString> FieldDropsToConfirm(const KeptLayerSettings&) const { return {}; }
    virtual void ConfirmFieldDrops(std::vector<CString>) {}
    // The same of the fields removed that may be others added renamed, and
    // those she said were: their columns are renamed, keeping their values.
    virtual std::vector<FieldRename> FieldRenamesToConfirm(const KeptLayerSettings&) const { return {}; }
    virtual void ConfirmFieldRenames(std::vector<FieldRename>) {}

    // Follows the changes of `file`, the layer's working file as the layer's
    // own connection sees it: every row written from now on is one to save.
    virtual void Track(CSQLiteDatabase& file) = 0;
    // The working file's values table was made anew (a change of fields),
    // without what the store followed its rows by.
    virtual void ValuesTableRebuilt(CSQLiteDatabase& file) = 0;
    // Whether `file` holds changes not saved yet.
    virtual bool HasChanges(CSQLiteDatabase& file) const = 0;
    // An id for a new object of layer `layerName` whose largest id known is
    // `largestKnown`; positive and within an object id. CSQLiteException
    // when none can be had. A wait for what lies beyond the working file goes
    // in steps through `keepAlive` when one is given; false from it gives
    // the wait up, and no id.
    virtual long long TakeNewId(CSQLiteDatabase* file, long long largestKnown, const CString& layerName,
                                const std::function<bool()>& keepAlive) = 0;
    // Whether TakeNewId would not wait for what lies beyond the working file.
    virtual bool NewIdAtHand() = 0;

    // ---- saving (see above); CLayerStoreError when the store cannot be
    // written now, the working file keeping every change.
    // Stores giving the same value save in one transaction.
    virtual const void* SaveTransaction() const = 0;
    virtual void BeginSave() = 0;
    virtual std::vector<TableConflict> WriteChanges(CSQLiteDatabase& file, double tolerance) = 0;
    virtual void CommitSave() = 0;
    virtual void SaveCommitted(CSQLiteDatabase& file) = 0;
    // The rows whose values the store's table gave at the saves committed
    // (a column's default, one it computes), written into the working file
    // then: taken once, for the objects the map holds in memory.
    virtual std::vector<long long> TakeValuesFromTable() { return {}; }
    virtual void RollBackSave() = 0;
    virtual void SaveRolledBack() = 0;
    // In place of SaveRolledBack after a CommitSave that never got its answer:
    // the store finds out at the next save whether the commit held.
    virtual void SaveOutcomeUnknown() = 0;
    // The store's waits (of this save transaction: every store of it) go in
    // steps through `keepAlive` while the result lives; false from it gives
    // the wait up, CLayerStoreError::IsCancelled, and whatever the save had
    // written is rolled back. Null for a store that never waits.
    virtual std::unique_ptr<CLayerStoreWait> WaitThrough(std::function<bool()> keepAlive) = 0;
    // "Keep mine": the row is written over the other editor's at the next
    // save, checked against the version it has now.
    virtual void KeepMine(const TableConflict& conflict) = 0;
    // A line for the status line when the store was found out of reach since
    // the last call (once per loss: edits go on and are kept for the save);
    // empty otherwise.
    virtual CString TakeLossNotice() = 0;

    // ---- rows others changed
    // Whether other editors write the rows too, so that the map watches them.
    virtual bool SharedWithOthers() const = 0;
    // The rows others saved since the last call, without waiting.
    virtual std::vector<long long> TakeChangedByOthers() = 0;
    // Whether row `id` of `file` changed here since the last save (such a row
    // stays the map's, for the save's conflict).
    virtual bool ChangedHere(CSQLiteDatabase& file, long long id) const = 0;
    // Rows taken but not read yet: handed out again by the next TakeChangedByOthers.
    virtual void Defer(const std::vector<long long>& ids) = 0;
    // A line for the status line, once, when others' saves can no longer be
    // read in (the table's fields changed under the layer); empty otherwise.
    virtual CString TakeFollowNotice() = 0;
    // Once others' saves can no longer be read in for that reason: the
    // table's fields now, for the layer to take where it loses nothing of
    // the user's; none otherwise, or while the table cannot be asked.
    virtual std::optional<FieldsUnder> LookAtFieldsUnder() { return std::nullopt; }
    // Whether a change of `file` not saved yet gave a value to its values
    // column `column` (a row added here, or a value changed here).
    virtual bool HoldsChangedValue(CSQLiteDatabase&, const CString&) const { return false; }
    // The layer's answer to LookAtFieldsUnder: it took the fields (`file`
    // made anew with them; the values of those that came are read in and
    // others' saves followed again), or kept them for the values of the
    // fields `held`; the notice names what happened.
    virtual void FieldsUnderTaken(CSQLiteDatabase&) {}
    virtual void FieldsUnderKept(const std::vector<CString>&) {}
    // Reads the rows of `ids` again into `file` as the store holds them (a
    // row gone there is deleted here), dropping their changes.
    // CLayerStoreError when the store cannot be read now.
    virtual void ReadRowsAgain(CSQLiteDatabase& file, const std::vector<long long>& ids) = 0;

    // The layer closed its working file: what the store made for it goes.
    virtual void Close() = 0;

protected:
    CLayerStore() = default;
};
