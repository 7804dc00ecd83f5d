// One layer of a map: the in-memory side of one layer file. It owns the open
// database of the file, the spatial index of its objects, the layer style, the
// attribute fields, the label settings and the display flags. It keeps only its
// nodes and texts loaded as objects (and owns them); every other object lives
// as a row and is built by the object factory when it is needed.
#pragma once

#include "platform/base/Afx.h"
#include "platform/base/Collections.h"

#include "core/DoubleRect.h"
#include "core/MapField.h"
#include "core/MapFieldValue.h"
#include "core/MapLabel.h"
#include "core/MapStyle.h"
#include "core/ObjectTypes.h"
#include "core/VertexRecord.h"
#include "model/index/LayerIndexEntry.h"
#include "model/layers/DrawnRowCache.h"
#include "model/layers/KeptObjects.h"
#include "model/layers/LayerStatements.h"
#include "model/layers/MapObjectHistory.h"
#include "model/layers/NodeHitIndex.h"
#include "model/layers/StoredLayoutCheck.h"
#include "model/index/RTree.h"
#include "model/store/LayerStore.h"

#include <array>
#include <functional>
#include <utility>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CArchive;
class CDC;
class CMapModel;
class CMapObject;
class CSQLiteDatabase;
class CSQLiteStatement;
class CValueRowScan;
struct tagRECT;

// One label drawn by the layer's last drawing: the object and the label box's
// four device corners, in the label's corner order.
struct DrawnLabel {
    int id = 0;
    POINT corners[4] = {};
};

// The line splitter of labels and texts: -1 for an empty text or a start at or
// past its end; else `out` takes the text from `start` up to the separator (or
// the rest) and the result is the position after the separator (or the length).
int ExtractNextToken(CString text, CString& out, int start, CString separator);

// Results of the layers' index searches, shared by every layer: one search at a
// time, consumed before the next.
extern CArray<int, int> g_LayerIdArray;
extern CArray<LayerIndexEntry, const LayerIndexEntry&> g_LayerEntryArray;

class CMapLayer : public CObject {
    DECLARE_SERIAL(CMapLayer)

public:
    // Saved index out of date: an object's boundary was rewritten since the last save.
    static constexpr DWORD kIndexOutOfDate = 1u << 26;
    // Above this many ids BuildIdWhereClause names none: the whole table is
    // read, each row looked up in the ids.
    static constexpr int kMaxIdsInClause = 20000;
    // The versions of layer files (core/VertexRecord.h): 212 written by every
    // creation, 211 and older with float positions, 200 a file whose objects
    // may still sit in one old table, 210 a 200 file once opened.
    static constexpr int kVersionOld = kLayerVersionOld;
    static constexpr int kVersionUpgraded = kLayerVersionUpgraded;
    static constexpr int kVersionFloat = kLayerVersionFloat;
    static constexpr int kVersionCurrent = kLayerVersionCurrent;

    CMapLayer();
    // Blanks and hyphens of the name become underscores.
    explicit CMapLayer(const CString& name);
    ~CMapLayer() override;
    CMapLayer(const CMapLayer&) = delete;
    CMapLayer& operator=(const CMapLayer&) = delete;

    void Serialize(CArchive& ar) override;
    // Writes row 1 of _MapProperty (the map's view, style, extent, units and
    // projection) and the index into row 2, then commits the open transaction,
    // compacts the file when much of it is free and opens the next
    // transaction. Nothing without a file.
    virtual void SaveProperties();
    // The two rows of SaveProperties, written into the open transaction
    // without committing it: before the file is copied, so that the copy's
    // properties and index are those of what it holds.
    void WritePropertyRows();
    // Goes on after its file was committed as one of a set: compacts the file
    // when much of it is free and opens the next transaction.
    void ContinueAfterCommit();
    // After its store saved the rows elsewhere (a table of a server): commits
    // the working file and goes on, without the property rows, which a
    // working file filled anew at every opening never reads again. The
    // in-memory index and the bounds the edits kept stay as they are. True
    // when the table gave values at the save (its defaults, computed columns,
    // a retyped field's values), which the views of the records show anew.
    bool CommitWorkingFile();
    // Opens the transaction every write of the layer runs in, taking the
    // writer's lock at once and keeping it until the next save: a map or
    // program that opens the file meanwhile finds it in use, instead of
    // holding a lock that makes this layer's next commit fail. False, with a
    // transaction that takes the lock only at the first write, when another
    // connection holds the file beyond the busy timeout.
    bool BeginFileTransaction();
    // Whether closing the layer without a save would lose anything: a layer
    // made since the last save, one never saved into its file, or one whose
    // open transaction has changed a row or the schema; for a layer whose
    // store lies beyond its working file, rows or settings the store has not
    // saved (rows read again from it are no change). A read-only layer holds
    // nothing of its own to lose.
    bool HasUnsavedChanges() const;
    // Goes on in the file at `path`, a copy of this layer's own file made with
    // the changes not yet committed: the old file's transaction is given up,
    // so that file keeps what it last committed. Throws CSQLiteException, the
    // layer keeping its file, when the copy does not open.
    void SwitchFile(const CString& path);
    // Runs "BEGIN TRANSACTION;" and "COMMIT TRANSACTION;" on `db`.
    virtual void CommitEmptyTransaction(CSQLiteDatabase* db);
    // A new layer with this layer's settings and fields, into which every
    // stored object is cloned; added to `map` when one is given. The clone
    // shares nothing with this layer; it has a file only once it is given one.
    virtual CMapLayer* Clone(CMapModel* map);

    // ---- layer files (model/MapLayerFile.cpp)
    enum OpenResult { kOpened, kRefused, kFailed };
    // Opens the layer file at `path` into this layer, taking the map's view
    // and, for the map's first layer, its projection. A file that another
    // map or program holds open is opened read-only (IsReadOnly) when it
    // needs no upgrade, else it fails as in use. kRefused (message shown,
    // layer untouched) for a file of another projection; kFailed with `error`
    // set, nothing on disk changed and the layer untouched, for a path that is
    // missing, not a regular file, unreadable or not a layer file (a workspace
    // or another program's database included). On success the file's
    // transaction is open. A file of float positions (version 211 and older)
    // is read as it stands and upgraded in that transaction; when that fails
    // the layer is read-only and `error` says why.
    OpenResult OpenFile(const CString& path, CMapModel* map, CString& error);
    // What the opening pass learns of a file's rows, learnt by whoever wrote
    // them into a new file of its own (a database layer's working file):
    // given to OpenFile, which then takes it instead of reading and checking
    // every row again (below).
    class CRowsSeen;
    OpenResult OpenFile(const CString& path, CMapModel* map, CString& error, CRowsSeen* seen);
    BOOL NeedsTableUpgrade();
    // Rewrites every position record of the file (float layout) in the double
    // layout and marks the file kVersionCurrent, inside the open transaction:
    // the file holds the new version once that transaction commits (the next
    // save) and the old one if it never does. True when done; false, with the
    // file's transaction given up and nothing changed, when a write failed.
    bool UpgradeVertexLayout();
    // Moves the objects of one old table into _MapGeoData and _MapMetaData.
    void UpgradeTables(const CString& oldTable);
    // "mapeID INTEGER PRIMARY KEY" and one definition per field.
    CString GetMetaDataColumns() const;
    // The same inside "create table _MapMetaData (%s);".
    CString BuildCreateMetaDataSql() const;
    // Makes a field name a safe column name in place; 1 when it had to be
    // renamed away from one of the nine column names of _MapGeoData.
    static int MakeFieldNameSafe(CString& name);

    // ---- object factory: null for a type without a class; the caller owns the object
    CMapObject* CreateMapObject(int type);

    // ---- adding and storing
    // Gives the object this layer and an id (a new one when it has none),
    // inserts its rows, widens the bounds, and keeps a node or text in the
    // node/text list (taking it over) or indexes any other object. With
    // `emptyValues` the object first gets one empty value per field. When the
    // rows cannot be written the exception passes and the layer is unchanged;
    // an indexed object whose boundary is not finite in the index's float
    // range is refused so (CSQLiteException) before anything is written.
    void AddObject(CMapObject* object, BOOL emptyValues);
    // One _MapGeoData row and one _MapMetaData row, written together or not at
    // all; a null `db` is the layer's.
    void InsertObjectRows(CMapObject* object, CSQLiteDatabase* db = nullptr);
    // Deletes the object's rows and writes them again.
    void RewriteObject(CMapObject* object);

    // ---- removing
    // Deletes the object's rows and takes it out of the list or the index; the
    // object itself is not deleted. When the rows cannot be deleted the
    // exception passes and the layer is unchanged.
    void RemoveObject(CMapObject* object);
    // Takes back nodes or texts of this layer that were just added, as a
    // cancelled import does: their rows, their entries, their records in
    // the history and any selection of them go, and they are freed. One pass
    // over the layer's list, however many they are.
    void TakeBackPointObjects(const std::vector<CMapObject*>& objects);
    void DeleteObjectRows(CMapObject* object);
    void DeleteRows(int id);
    // Drops a node or text of this layer from the map's selection: it is about
    // to be freed or kept by the history.
    void ForgetSelected(CMapObject* object);

    // ---- reading
    // The node or text of the list with that id (the layer's own), else the
    // object built from its row (the caller owns it); null when absent.
    CMapObject* LoadObject(int id, BOOL withAttributes);
    // The object built from its row; with `tinyTest` null for an object (other
    // than a node or text) no larger than a pixel at the map's zoom. Null for
    // a row whose boundary or geometry its kind cannot hold.
    CMapObject* ReadObject(int id, BOOL tinyTest, BOOL withAttributes);
    // Throws CSQLiteException with the message the layer gives damaged rows,
    // naming object `id` and what its row holds wrong: for an object whose
    // geometry its row can no longer give (damaged since it was read).
    [[noreturn]] void RefuseDamagedRow(int id) const;
    // Throws CSQLiteException, naming the layer, for an object (other than a
    // node or text) whose boundary the index cannot hold, or whose row would
    // hold more runs than its kind reads back (kMaxStoredPartObjects): it is
    // neither added nor saved (CMapObject::CheckStorable).
    void CheckStorableBoundary(CMapObject& object) const;

    // ---- nodes and texts (owned)
    // Objects of these types live in the layer's point list, not in its index.
    // The layer owns them: a selection only borrows them, while its other
    // objects are copies built from their rows for the time they are used.
    static bool IsPointObjectType(int type) { return type == MAP_OBJECT_NODE || type == MAP_OBJECT_TEXT; }
    // Two table scans (rows and their values), not one query per object.
    void LoadPointObjects();
    // Frees them, after dropping them from the map's selection.
    void ClearPointObjects();
    const CList<CMapObject*, CMapObject*>& GetPointObjects() const { return m_PointObjects; }

    // ---- the layer's store (model/store/LayerStore.h; model/layers/MapLayerTable.cpp)
    // Where the rows of the layer's working file are kept: the file itself
    // unless another store was attached.
    CLayerStore& GetStore() const { return *m_pStore; }
    // Takes the store behind the working file just opened: takes the field
    // types the store keeps, is read-only where the store is, else the store
    // follows the file's changes. The store is closed with the layer.
    void AttachStore(std::unique_ptr<CLayerStore> store);
    // The layer's style, label field and fields as a store keeps them.
    KeptLayerSettings SettingsForStore() const;
    // Reads the rows of `ids` again from the store into the working file
    // (dropping their changes) and lets the index, the nodes and texts and the
    // bounds follow. The map's selection must hold none of them.
    // CLayerStoreError when the store cannot be read now.
    void ReadStoreRowsAgain(const std::vector<long long>& ids);
    // Takes the fields of the store's table that changed under the layer
    // (`under`, LayerStore.h): those gone leave, those that came join with
    // the table's values, in the table's order, fields added or removed here
    // staying so. Not where a change not saved gave a field gone a value:
    // false, the fields kept. The store is told which.
    bool TakeFieldsUnder(const FieldsUnder& under);
    // Gives `object` of this layer one value per field, as its row holds them.
    void ReloadValuesOf(CMapObject* object) const;

    // ---- ids: read and compared in 64 bits; a new id is unused and positive
    void ReadMaxID();
    void ReadMinID();
    long long GetMaxID() const { return m_nMaxID; }
    long long GetMinID() const { return m_nMinID; }
    // The id the next new object gets, as the store gives it (for the file:
    // above every id known, or, when that leaves the range of object ids, the
    // smallest positive id the file does not use). Throws CSQLiteException
    // when none can be had.
    int NextObjectID();

    // ---- bounds
    // On a change of any edge the map recomputes its extent.
    void SetBounds(const CDoubleRect& bounds);
    CDoubleRect GetBounds() const { return m_rcBounds; }
    // From every index entry and every node and text; stored directly. The
    // entries hold the floats around their objects (model/index/RTree.h), so
    // these bounds may lie up to a float step beyond the objects; those of an
    // opened or saved file are the objects' own (RecalcBoundsFrom).
    void RecalcBounds();
    // From `entries` (the indexed objects' boundaries) and every node and text.
    void RecalcBoundsFrom(const std::vector<LayerIndexEntry>& entries);
    // The bounds of the indexed objects' union `indexed` (none without one) and the nodes and texts.
    void RecalcBoundsFrom(const std::optional<CDoubleRect>& indexed);

    // ---- spatial index (model/MapLayerSearch.cpp for the searches)
    // FALSE, nothing inserted, for a rectangle not finite in the index's float
    // range: such an entry would corrupt the boxes above it.
    BOOL IndexInsert(int id, const CDoubleRect& rect);
    // With `anywhere`, an entry not found under `rect` is looked for by id in
    // the whole index (an object whose boundary and index entry disagree).
    void IndexRemove(int id, const CDoubleRect& rect, bool anywhere = false);
    // Nodes and texts go to the node/text list instead.
    void IndexInsertObject(CMapObject* object);
    void IndexRemoveObject(CMapObject* object);
    // Empties g_LayerEntryArray and fills it with every entry.
    void CollectAllEntries();
    // Every entry in index order with its object's boundary as the file
    // stores it, to the last digit (the index holds floats around it).
    std::vector<LayerIndexEntry> ExactIndexEntries();
    // The ids of the entries overlapping the view, sorted ascending, in
    // g_LayerIdArray; with size > 0 only those at least `size` wide or high.
    void CollectVisibleIds(const CDoubleRect& view, double size);
    // The ids of the entries lying wholly inside, unsorted, in g_LayerIdArray.
    void CollectContainedIds(const CDoubleRect& rect);
    // The entries overlapping the view whose width or height lies within
    // [size / 2, size], in g_LayerEntryArray.
    void CollectSmallEntries(const CDoubleRect& view, double size);
    // Both of a drawing's lists from one walk of the index: as
    // CollectSmallEntries and then CollectVisibleIds with the same arguments.
    void CollectDrawnEntries(const CDoubleRect& view, double size);
    // Every indexed id (tree order), then every node and text (list order);
    // sorted ascending on request. Returns the count.
    int GetAllIDs(CArray<int, int>& ids, bool sort);
    int GetObjectCount() const;
    const CRTree& GetIndex() const { return m_Index; }

    // ---- drawing and queries (model/MapLayerDraw.cpp)
    void Draw(CDC* pDC, const RECT* client, double* originX, double* originY, double* zoom);
    void DrawOverview(CDC* pDC, const RECT* client, const CDoubleRect& view, double* originX, double* originY,
                      double* zoom);
    // The object under the pixel or null: a node or text of the list (the
    // layer's own), else an object built from its row (the caller owns it).
    CMapObject* HitTest(int x, int y, double* originX, double* originY, double* zoom, BOOL topFirst);
    // Each puts the selected objects at the head of the map's selection.
    void SelectInRect(const CDoubleRect& rect, const RECT& device);
    void SelectInCircle(const CDoubleRect& rect, const RECT& device, CPoint centre, double radius);
    // The same searches under the names the map window's tools use: the
    // rectangle (Rectangle Select) and the device circle (Marquee Select).
    void SelectInDeviceRect(const CDoubleRect& rect, const RECT& device) { SelectInRect(rect, device); }
    void SelectInRect(const CDoubleRect& rect, const RECT& device, CPoint centre, double radius)
    {
        SelectInCircle(rect, device, centre, radius);
    }
    void SelectInPolygon(const CDoubleRect& rect, const CFloatPoint* points, int count);
    void SelectIDs(CArray<int, int>& ids);
    // The where clause for the sorted g_LayerIdArray; empty above 20000 ids.
    static CString BuildIdWhereClause();
    void CollectPointObjectsInRect(const RECT& device);
    void DrawAreaLabel(CMapObject* object, CDC* pDC, const RECT* client, double* originX, double* originY,
                       double* zoom);
    const std::vector<DrawnLabel>& GetDrawnLabels() const { return m_DrawnLabels; }
    // The objects of costly kinds kept between drawings (KeptObjects.h). A
    // write of a row that the layer does not make itself through the calls
    // below, the object's SaveChanges or its label, must forget its id.
    CKeptObjects& GetKeptObjects() { return m_Kept; }
    CDrawnRowCache& GetDrawnRows() { return m_DrawnRows; }
    void ForgetKeptObject(int id) { m_Kept.Forget(id); }

    // ---- identity and owners
    void SetName(const CString& name);
    CString GetName() const { return m_strName; }
    void SetFilePath(const CString& path);
    CString GetFilePath() const { return m_strFilePath; }
    // Whether the layer's file was made by New Layer and nothing has been
    // saved into it since (SaveProperties clears it).
    bool IsFileNeverSaved() const { return m_bFileNeverSaved; }
    void SetFileNeverSaved(bool flag) { m_bFileNeverSaved = flag; }
    // The layer owns the database it is given.
    void SetDatabase(CSQLiteDatabase* db);
    CSQLiteDatabase* GetDatabase() const { return m_pDatabase.get(); }
    // Closes the database (finalizing every statement of it first).
    void CloseDatabase();
    // Finalizes every statement the layer keeps on its file, and the shared
    // row statements: before VACUUM, schema changes and closing.
    void FinalizeStatements();
    void SetMap(CMapModel* map) { m_pMap = map; }
    void ClearMap() { m_pMap = nullptr; }
    CMapModel* GetMap() const { return m_pMap; }
    DWORD GetFlags() const { return m_dwFlags; }
    void SetFlags(DWORD flags) { m_dwFlags = flags; }

    // ---- settings: setters store what they get, without marking anything
    CMapStyle* GetStyle() const { return m_pStyle.get(); }
    void SetStyle(CMapStyle style) { *m_pStyle = style; }
    int GetAutoLabel() const { return m_nAutoLabel; }
    void SetAutoLabel(int flag) { m_nAutoLabel = flag; }
    // A read-only layer is never editable; it keeps the setting its
    // workspace row gave it, which is written back as it was.
    int IsEditable() const { return m_bReadOnly ? 0 : m_nEditable; }
    void SetEditable(int flag)
    {
        if (!m_bReadOnly)
            m_nEditable = flag;
    }
    int GetEditableSetting() const { return m_nEditable; }
    // Opened on a file another map or program holds: drawn and read, never
    // written (its connection is read-only), until it goes on in a copy of
    // its own (SwitchFile).
    bool IsReadOnly() const { return m_bReadOnly; }
    // What a user is told of a write the layer's file refused because it may
    // not be written (SQLite's extended code `code`): that the layer is
    // read-only, and why.
    CString ReadOnlyText(int code) const;
    // Why the layer may not be edited, for a user who tries: its store's
    // reason where the store refuses writes, else its file's. Empty when it
    // may be edited.
    CString ReadOnlyReason() const;
    // Why a file that this process may not write is read-only.
    static constexpr const char* kWriteProtected = "cannot be written: the file, or the disk it is on, is write-protected";
    // The layout in which the layer's file stores positions, by its version
    // (core/VertexRecord.h). A file of float positions that the layer may
    // write is upgraded inside its open transaction (UpgradeVertexLayout), so
    // only a read-only layer keeps the float layout.
    VertexLayout GetVertexLayout() const { return m_VertexLayout; }
    int IsVisible() const { return m_nVisible; }
    void SetVisible(int flag) { m_nVisible = flag; }
    int IsSelectable() const { return m_nSelectable; }
    void SetSelectable(int flag) { m_nSelectable = flag; }
    int GetOverride() const { return m_nOverride; }
    void SetOverride(int flag)
    {
        m_nOverride = flag;
        NoteNodeHitChange();   // nodes take the layer's symbol size from now on, or stop
    }
    void* GetShowTips() const { return m_pShowTips; }
    void SetShowTips(void* flag) { m_pShowTips = flag; }
    void* GetShowArea() const { return m_pShowArea; }
    void SetShowArea(void* flag) { m_pShowArea = flag; }
    int IsModified() const { return m_nModified; }
    void SetModified(int flag) { m_nModified = flag; }

    // ---- labels (model/MapLayerSettings.cpp)
    void GetLabelProperties(MapLabelFontBlock& block) const { block = m_LabelProperties; }
    // The same as the block's 116 stored bytes (font, colours, flags, reserved word).
    void GetLabelProperties(BYTE* buffer) const { m_LabelProperties.Write(buffer); }
    // Keeps the block and writes it, with an anchor not placed yet, as the
    // label record of every row; loaded nodes and texts keep theirs.
    void SetLabelPropertiesForAll(MapLabelFontBlock block);
    CString GetLabelField() const { return m_strLabelField; }
    // The name of field `index` becomes the label field; nothing out of range.
    void SetLabelFieldIndex(int index);
    // The field whose name equals the label field in any case, or -1.
    int GetLabelFieldIndex() const { return FindField(m_strLabelField); }
    // The stored label field of a workspace row: taken over as it is, so that
    // a workspace saved again keeps it.
    void SetLabelFieldName(const CString& name);
    // Every row's label text from the label field's value; nodes and texts are
    // loaded again to show them.
    void UpdateLabelTexts();

    // ---- edit history
    // Records the copies in `objects` (the list is emptied) under `action`;
    // an empty list records nothing.
    void RecordEdit(CList<CMapObject*, CMapObject*>& objects, int action);
    // The map is told afterwards (CMapModel::RecordsChanged), also when the
    // step failed part way.
    void Undo();
    void Redo();
    CMapObjectHistory& GetHistory() { return m_History; }

    // ---- attribute fields, in _MapMetaData column order (model/MapLayerFields.cpp)
    int GetFieldCount() const { return (int)m_Fields.size(); }
    // STRING for an index out of range.
    int GetFieldType(int index) const;
    const CMapField& GetField(int index) const { return m_Fields[(size_t)index]; }
    // Walks the fields in order; null after the last.
    POSITION GetFirstFieldPosition() const;
    const CMapField& GetNextField(POSITION& pos) const;
    // Index of the first field whose name equals `name` in upper case, or -1.
    int FindField(const CString& name) const;
    // The column of the field named `name` (FindField; CMapField::GetColumnName),
    // or `name` made safe where the layer has no such field.
    CString GetColumnOfField(const CString& name) const;
    // A field equal to `field` (name in the same case, width and type).
    BOOL HasField(const CMapField& field) const;
    // -1 when a field of that name (in any case) exists, or (with a message)
    // when its column name made safe is one an existing field's column has;
    // otherwise appends it, gives every node and text an empty value for it
    // and returns its index.
    int AddField(CMapField field);
    // Removes field `index` and every node's and text's value of it; an index
    // out of range does nothing. The file's table is not changed here.
    void RemoveField(int index);
    // Writes `values` (each into the column of its field's name made safe) to
    // the _MapMetaData row of object `mapeID`, making the row when it is
    // missing. The texts are bound as parameters, never placed into the SQL,
    // so any text reaches the file whole. CSQLiteException when SQLite refuses.
    void UpdateAttributeValues(int mapeID, const std::vector<CMapFieldValue>& values);
    // Fields change by removing and adding them: these take their arguments
    // and change nothing.
    void SetFieldName(int index, const CString& name);
    void SetFieldTypeName(int index, const CString& typeName);
    // Rebuilds _MapMetaData with `newColumns`, keeping the values of the
    // columns `keptColumns` names (each a column name as MakeFieldNameSafe
    // makes it, unquoted: a name may hold a comma or a quote, so the list is
    // never joined into one text); nothing when the old and new definitions
    // are the same text. The history is cleared: its copies
    // carry the old attribute layout. All or nothing: when a step fails the
    // table, the field list and the nodes' and texts' values are as they were
    // before the fields were changed, and CSQLiteException is thrown.
    void RebuildMetaDataTable(const CString& oldColumns, const std::vector<CString>& keptColumns,
                              const CString& newColumns);

private:
    // The rows of `ids` into the index, the nodes and texts and the bounds as
    // the working file holds them (model/layers/MapLayerTable.cpp).
    void TakeRowsIn(const std::vector<long long>& ids);
    // Undo or Redo, with the map told of it.
    void StepHistory(void (CMapObjectHistory::*step)(CMapLayer*));
    // The layout of the file's positions; a change empties the caches of rows.
    void SetVertexLayout(VertexLayout layout);
    // Takes the layout of the version the file states now, for a read-only
    // layer of a file of floats (whose holder may have upgraded it).
    void FollowStatedVersion();
    void Init();
    // The drawing and overview steps shared by both: single pixels for the
    // small objects and every candidate drawn from one row query. With
    // `labels` the candidates' labels are kept (drawn later, above every
    // object) and area labels are drawn. With `viewPoints` the kept rows'
    // device points are used and kept for this view: the window's drawing
    // keeps them, the overview's (another view at every drawing) does not.
    void DrawIndexedObjects(CDC* pDC, const RECT* client, const CDoubleRect& view, double* originX,
                            double* originY, double* zoom,
                            std::vector<std::pair<int, std::unique_ptr<CMapLabel>>>* labels, bool viewPoints);
    // The selection by ids: the rows of `ids` (`clause` names them, or is
    // empty and the rows are looked up in the sorted `ids`), with the
    // attribute rows read alongside for an editable layer. Each object goes
    // to the head of the map's selection.
    void SelectRows(const CArray<int, int>& ids, const CString& clause);
    // The area selections' loop over the sorted candidates in g_LayerIdArray:
    // their rows read in id order, through g_LayerQueryStatement where
    // `accept` reads an object's geometry from its row; an object row counts
    // only where its stored boundary lies within `rect`, a node or text row
    // stands for the layer's own object of that id. The objects that
    // `accept` admits go to the head of the map's selection, in id order.
    void SelectAreaRows(const CDoubleRect& rect, bool geometryFromRow,
                        const std::function<bool(CMapObject*)>& accept);
    // The client height the layer's objects draw with.
    int ViewHeight() const;
    // The field list read from a file's _MapMetaData (its first row's storage
    // classes, the declared types where that row has no value).
    void ReadFieldsFromFile();
    void AppendField(const CMapField& field);
    // After a rebuild that failed: the fields that match `columns` (the table's
    // definitions) again, and the nodes' and texts' values read anew.
    void RestoreTableFields(const CString& columns);
    // The index's entry for object `id` of boundary `rect` (the floats around
    // it), into `branch`; false, and nothing made, where IndexInsert refuses it.
    static bool MakeIndexBranch(int id, const CDoubleRect& rect, CRTree::Branch& branch);
    // What one pass over the objects keeps of the sound rows the index can
    // hold: their ids alone where a saved index gives their rectangles, else
    // their entries, and with them the records of the rebuilt index when it
    // is to be written.
    enum class SoundRowsKept { kIds, kEntries, kEntriesAndRecords };
    // What one pass over the objects found: the indexed rows whose boundary
    // and geometry pass their kind's check (sound), and the rows refused,
    // nodes among them, to be named to the user in one message.
    struct StoredRows {
        // The sound rows the index can hold, in id order: as its entries, or
        // (kept as kIds) as their ids.
        std::vector<CRTree::Branch> entries;
        std::vector<int> ids;
        // The entries' boundaries as stored (left, top, right, bottom), when
        // kept with their records: the rebuilt index's records are written
        // from them and the entries' ids before the index takes the entries
        // into its own order.
        std::vector<std::array<double, 4>> recordEdges;
        // Whether the opening writes into the file what its next opening
        // reads: the rebuilt index's records and the layer's bounds.
        bool forNextOpening = true;
        size_t soundCount = 0;
        // The union of every sound row's boundary (none without one).
        std::optional<CDoubleRect> soundBounds;
        // The union of the boundaries of the nodes and texts the pass loaded
        // (none without one), taken as it loaded each; how many it loaded;
        // and whether every one of those boundaries was finite.
        std::optional<CDoubleRect> pointBounds;
        size_t pointCount = 0;
        bool pointBoundsFinite = true;
        std::vector<std::pair<long long, CString>> refused;
    };
    // One pass over the object table (and one over the values) in id order
    // checks the rows in the layer's layout and loads the nodes and texts as
    // LoadPointObjects loads them; with `evidence` the same pass weighs every
    // row's records of a fixed size against that layout (StoredLayoutCheck.h),
    // so that an opening reads the table once. Only what the index needs is
    // kept: at a million rows the memory the pass first touches costs it more
    // than reading them.
    StoredRows ReadStoredRows(StoredLayoutEvidence* evidence, SoundRowsKept kept);
    // What ReadStoredRows would find with its entries and records kept, from
    // `seen`; the nodes and texts loaded from the file by their ids.
    StoredRows TakeSeenRows(CRowsSeen& seen, StoredLayoutEvidence& evidence);
    // The entries of the rows `ids` (sound rows the index can hold, in id
    // order), read again from their boundaries: for a saved index found not
    // to hold them.
    std::vector<CRTree::Branch> ReadSoundEntries(const std::vector<int>& ids);
    // The saved index when `saved` (the file held one before its rows were
    // read; `rows` keeps the sound rows' ids), else one rebuilt from the sound
    // rows' entries, written with their records where `rows` keeps them; the
    // id counters and the bounds: `given` when not null, else those of what
    // the layer holds.
    void ReadIndexFromFile(const CDoubleRect& given, StoredRows& rows, bool saved);
    // As RecalcBoundsFrom(rows.soundBounds), from the nodes' and texts'
    // union the pass took where the point list holds just what it loaded.
    void RecalcBoundsFrom(const StoredRows& rows);
    // Why a row of an indexed kind or a node cannot be read in `layout` (an
    // id outside the object ids, a boundary or geometry its kind cannot
    // hold), or null.
    static const char* FindStoredRowFault(long long id, int type, const void* boundary, int boundarySize,
                                          const void* geometry, int geometrySize, VertexLayout layout);
    void ReportDamagedRows(const std::vector<std::pair<long long, CString>>& refused) const;
    // Takes the data version the loaded nodes and texts stand for.
    void NotePointsDataVersion();
    // Loads the node or text of `row` (of "select * from _MapGeoData") with
    // its values from `values` (see ReadValuesOf) into the point list.
    void LoadPointRow(CSQLiteStatement& row, CValueRowScan& values);
    // Takes `object`, just filled from row `id`, into the point list with
    // its values from `values`, as LoadPointRow does.
    void TakePointObject(CMapObject* object, long long id, CValueRowScan& values);
    // Opens the walk of _MapMetaData in id order at its first row: whether
    // there is one (none for a layer without fields).
    bool OpenValueScan(CValueRowScan& values);
    // Whether a node's row (a row of "select *" on _MapGeoData) is one the
    // check refuses: an id outside the object ids, or a position record its
    // kind cannot hold.
    bool IsRefusedNodeRow(CSQLiteStatement& row) const;
    // Why a row (of "select *" on _MapGeoData) of a file whose version is
    // not trusted holds a record of the layout it is not read in, or null.
    const char* FindOtherLayoutRow(CSQLiteStatement& row) const;
    CString DamagedRowsMessage(const std::vector<std::pair<long long, CString>>& refused) const;
    // The values of row `id` found through `values`; an id without a row
    // leaves the object's values as they are. An object without values gets
    // one per field from the row.
    void ReadValuesOf(CValueRowScan& values, long long id, CMapObject* object) const;
    // Gives `object` one empty value per field, replacing any it had.
    void GiveEmptyValues(CMapObject* object) const;
    // Binds the object's _MapGeoData row to the insert; its records are bound
    // from m_InsertRecords without copies, so they must stay until the step.
    void BindGeoRow(CSQLiteStatement& stmt, CMapObject* object);

    // Draws the object kept for row `id` through `draw`, once it is checked
    // against the row, or refreshed from it when only the columns before the
    // picture changed. False, with the id forgotten, when the object must be
    // built from the whole row; true also for a row that is gone.
    bool DrawKeptObject(int id, const std::function<void(CMapObject*)>& draw);
    // Forgets every kept object when another connection committed to the
    // file, and every kept row also when this connection changed a row.
    void CheckKeptDataVersion();
    // Nodes and texts live in memory: when another connection committed to the
    // file since they were read, they are read again (PRAGMA data_version).
    void RereadPointObjectsIfChanged();
    long long ReadDataVersion();
    // The signature of row `id` for its kept object; false without the row.
    bool ReadKeptRowSignature(int id, std::string& signature);
    // An object of row `id` (of `type` unless it is -1, which is set to the
    // row's) filled from the row without its picture, with `source`'s
    // decoded content taken over; null when either fails.
    std::unique_ptr<CMapObject> BuildAroundContent(int id, int& type, CMapObject& source);
    // After its row was written: keeps a copy of an object of a costly kind,
    // so that its first drawing decodes nothing.
    void KeepInsertedObject(CMapObject& inserted);

    std::unique_ptr<CLayerStore> m_pStore;
    CKeptObjects m_Kept;
    CDrawnRowCache m_DrawnRows;   // rows drawn from their bytes, kept for the next drawing
    CMapObjectHistory m_History;
    CString m_strFilePath;
    bool m_bFileNeverSaved = false;
    // The connection's row changes and schema cookie as the open transaction
    // began: what HasUnsavedChanges compares with.
    long long m_nChangesAtBegin = 0;
    int m_nSchemaAtBegin = 0;
    bool m_bReadOnly = false;
    // Why the layer is read-only, for ReadOnlyText; empty while it is not.
    CString m_strReadOnlyWhy;
    // The file's records of a fixed size disagreed with its stated version:
    // the layout the vote chose was taken (StoredLayoutCheck.h), the version
    // is not followed, and rows with a record of the other layout are refused.
    bool m_bLayoutFromRecords = false;
    // Set only through SetVertexLayout, which empties the caches of rows.
    VertexLayout m_VertexLayout = VertexLayout::Double;
    CList<CMapObject*, CMapObject*> m_PointObjects;
    // The file's data_version when the nodes and texts were read; -1 unknown.
    long long m_nPointsDataVersion = -1;
    CNodeHitIndex m_NodeHits;   // built by the hit test when stale
    DWORD m_dwFlags = 0;
    CRTree m_Index;
    std::unique_ptr<CMapStyle> m_pStyle;
    std::vector<CMapField> m_Fields;
    // The field list as the file's table has it, kept from the first change
    // of the list until the table is rebuilt, so that a failed rebuild can
    // put the list back.
    std::optional<std::vector<CMapField>> m_TableFields;
    std::vector<DrawnLabel> m_DrawnLabels;
    std::unique_ptr<CSQLiteDatabase> m_pDatabase;
    CLayerStatements m_Statements;
    // The records of the row being inserted, kept from its binding to its step
    // (and reused, so that an insert allocates nothing for them).
    struct InsertRecords {
        CMapLabel::Record label;
        std::vector<BYTE> property;
        CDoubleRect::Record boundary;
        std::vector<CString> values;   // the attribute row's texts
    } m_InsertRecords;
    CMapModel* m_pMap = nullptr;
    CDoubleRect m_rcBounds;
    CString m_strLabelField;
    CString m_strName;
    int m_nAutoLabel = 0;
    int m_nEditable = 1;
    int m_nVisible = 1;
    int m_nSelectable = 1;
    int m_nOverride = 0;
    void* m_pShowTips = nullptr;
    void* m_pShowArea = nullptr;
    MapLabelFontBlock m_LabelProperties;
    long long m_nMaxID = 0;
    long long m_nMinID = 0;
    int m_nModified = 0;
};

// The rows of a file as its writer wrote them, each taken in id order while
// at hand, checked and weighed as the opening pass checks and weighs them
// (LayerRowCheck.cpp, StoredLayoutCheck.h): the entries and bounds of the
// sound rows, the rows refused, and the ids of the nodes and texts to load.
// Only a file of the layout given, with no saved index, that no other
// program wrote, is opened from it; any other is read as ever.
class CMapLayer::CRowsSeen {
public:
    // `expected`: about how many rows will be taken, for room made at once.
    // Without `reopened` the opening writes nothing into the file for its
    // next opening (its index, its bounds): a working file is filled anew at
    // each opening and never opened again as a file, the commit of those
    // waited for the disk to take the whole file (a tenth of the opening at
    // a million rows), and a copy of it as a layer file writes its own.
    CRowsSeen(VertexLayout layout, long long expected, bool reopened);
    // A record of a row as the file's value holds it.
    struct Value {
        const void* data = nullptr;   // null for NULL and an empty BLOB
        int bytes = 0;
        bool blob = false;            // false for NULL and text
    };
    // `attribute`: the row's mapeAttribute.
    void Take(long long id, int type, long long attribute, const Value& label, const Value& property,
              const Value& boundary, const Value& geometry);
    // The row `id` taken was written again since (its style): its first
    // drawing reads it from the file.
    void Forget(long long id) { m_Drawn.Forget(id); }

private:
    friend class CMapLayer;
    // What was taken out of id order (rows handed over as a table keeps
    // them), put in the id order the opening keeps.
    void PutInIdOrder();
    VertexLayout m_Layout;
    StoredLayoutEvidence m_Evidence;
    StoredRows m_Rows;
    std::vector<long long> m_PointIds;
    // The sound polygons and polylines as the drawing reads them from the
    // file, for its first drawing: reading them back from the file just
    // written took a third of it.
    CDrawnRowCache m_Drawn;
};

// " where mapeID in(...)" for a caller's ids, sorted ascending in place; no
// limit on their number. Empty for no ids.
CString BuildWhereClauseForIds(CArray<int, int>& ids);

// The column list of _MapGeoData, in column order.
extern const char* const g_MapGeoDataColumns;
