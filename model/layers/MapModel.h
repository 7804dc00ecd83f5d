// One map: its layers (bottom first), units, extent, the view transform of the
// window that shows it, the default style written with the map, the objects and
// labels the map window holds selected, and the open workspace database. The
// model owns its layers, default style, selected object copies and database.
#pragma once

#include "platform/base/Afx.h"
#include "platform/base/Collections.h"

#include "core/DoubleRect.h"
#include "core/MapStyle.h"
#include "core/MapUnits.h"
#include "core/VertexRecord.h"
#include "model/layers/TableObjectLooks.h"
#include "model/store/DrawnVertexValues.h"
#include "model/store/PgConnection.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class CDC;
class CFileSetCommit;
class CMapLabel;
class CMapLayer;
class CMapObject;
class CSQLiteDatabase;
class CSQLiteStatement;
class CServerWait;
class CWnd;
enum class LayerFileState;
struct TableConflict;
class OGRCoordinateTransformation;
class OGRSpatialReference;

class CMapModel {
public:
    // The version a layer file's writer stores in MapEVersion.
    static constexpr int kFileVersion = kLayerVersionCurrent;
    // A workspace stores no position: its format, and so its version, stay.
    static constexpr int kWorkspaceVersion = kLayerVersionFloat;

    // Takes the projection of the "Coordination System" preference.
    CMapModel();
    virtual ~CMapModel();
    CMapModel(const CMapModel&) = delete;
    CMapModel& operator=(const CMapModel&) = delete;

    // ---- layers (bottom first)
    // Appends on top, makes this map the layer's owner and recomputes the extent.
    void AddLayer(CMapLayer* layer);
    // The layer is not deleted; one not in the list is ignored.
    void RemoveLayer(CMapLayer* layer);
    // Removes `layer` from the map as the user does: the map keeps it, its
    // file open with what was not saved, until the map is saved, which saves
    // its file as it saves a layer's, or closed, which gives that up. Until
    // then no new layer replaces its file, and opening the file again brings
    // it back as it is. One not in the list is ignored.
    void RetireLayer(CMapLayer* layer);
    int GetLayerCount() const { return (int)m_Layers.GetCount(); }
    int GetLayerIndex(CMapLayer* layer) const;
    CMapLayer* GetLayerAt(int index) const;
    CMapLayer* GetFirstLayer() const { return m_Layers.GetHead(); }
    CMapLayer* GetLastLayer() const { return m_Layers.GetTail(); }
    POSITION GetFirstLayerPosition() const { return m_Layers.GetHeadPosition(); }
    CMapLayer* GetNextLayer(POSITION& pos) const { return m_Layers.GetNext(pos); }
    POSITION GetLastLayerPosition() const { return m_Layers.GetTailPosition(); }
    CMapLayer* GetPrevLayer(POSITION& pos) const { return m_Layers.GetPrev(pos); }
    // Exchanges the drawing places of two layers of this map; FALSE (nothing
    // changed) for null, a layer of another map, or the same layer twice.
    BOOL SwapLayers(CMapLayer* first, CMapLayer* second);
    // Called after every change of the layer list (a layer added, removed or
    // moved); a removed layer still exists then, so whoever holds it can let go.
    void SetLayerListListener(std::function<void()> listener) { m_LayerListListener = std::move(listener); }
    // Called after an undo or redo changed records of `layer`, or rows of a
    // database layer were read again from its table: which ones is not said,
    // so whoever shows them reads them anew.
    void SetRecordsListener(std::function<void(CMapLayer*)> listener) { m_RecordsListener = std::move(listener); }
    void RecordsChanged(CMapLayer* layer)
    {
        if (m_RecordsListener)
            m_RecordsListener(layer);
    }
    // Called after the fields of `layer` changed without the user's doing
    // (its table's, taken when another editor changed them).
    void SetFieldsListener(std::function<void(CMapLayer*)> listener) { m_FieldsListener = std::move(listener); }
    void FieldsChanged(CMapLayer* layer)
    {
        if (m_FieldsListener)
            m_FieldsListener(layer);
    }

    // ---- extent and view
    // The union of the normalised layer bounds; an empty layer whose bounds
    // are all zero adds nothing.
    void RecalcExtent();
    CDoubleRect GetExtent() const { return m_rcExtent; }
    void SetExtent(const CDoubleRect& extent) { m_rcExtent = extent; }
    void ClearExtent() { m_rcExtent.SetEmpty(); }
    double GetXOffset() const { return m_dXOff; }
    double GetYOffset() const { return m_dYOff; }
    double GetZoom() const { return m_dZoom; }
    void SetXOffset(double x) { m_dXOff = x; }
    void SetYOffset(double y) { m_dYOff = y; }
    void SetZoom(double zoom) { m_dZoom = zoom; }
    void SetClientRect(const RECT& rect) { m_rcClient = rect; }
    const RECT* GetClientRect() const { return &m_rcClient; }
    RECT* GetClientRect() { return &m_rcClient; }
    // The client height of the last drawing or view rectangle; -1 before the
    // first. Every device transform of the map's objects counts y up from it.
    int GetViewHeight() const { return m_nViewHeight; }
    // The view rectangle under the stored client rectangle, widened by 2 pixels
    // on every side, for the map's zoom and the origin (x0, y0); the view
    // height becomes the client height.
    void UpdateViewRect(double x0, double y0);
    CDoubleRect GetViewRect() const { return m_rcView; }
    // The view rectangle (normalised) and, when `corners` is given, its four
    // corners rotated about the map origin by the map's rotation; with
    // rotation 0 the corners are those of the view rectangle.
    CDoubleRect GetRotatedViewRect(CDoublePoint corners[4] = nullptr) const;
    int GetEditMode() const { return m_nEditableLayers; }
    void SetEditMode(int count) { m_nEditableLayers = count; }
    double GetRotation() const { return m_dRotation; }
    void SetRotation(double rotation) { m_dRotation = rotation; }
    double GetRotationCentreX() const { return m_dRotationX; }
    double GetRotationCentreY() const { return m_dRotationY; }
    void SetRotationCentre(double x, double y) { m_dRotationX = x, m_dRotationY = y; }

    // ---- map properties
    CMapStyle* GetDefaultStyle() const { return m_pDefaultStyle.get(); }
    const CMapUnits& GetUnits() const { return m_Units; }
    void SetUnits(const CMapUnits& units) { m_Units = units; }
    int GetProjectionCode() const { return m_nEPSG; }
    // The map's coordinate system and its geographic counterpart (the system
    // itself when it is geographic); null when the map has none.
    OGRSpatialReference* GetSpatialReference() const { return m_pSpatialReference; }
    OGRSpatialReference* GetGeographicReference() const { return m_pGeographicReference; }
    // The system of catalogue code `code`. -1 does nothing; a code the catalogue
    // lacks changes nothing; a definition that does not import is reported and
    // changes nothing.
    void SetProjection(int code);
    // Takes ownership of `srs` (null does nothing) under `code`; code -1 looks
    // the system up in the catalogue, which may append it. A geographic system
    // turns spherical measuring on; the coordinate unit follows the system.
    void SetSpatialReference(OGRSpatialReference* srs, int code);
    // A transformation from the map's system to its geographic counterpart, for
    // measuring on the sphere; null without a system, for a geographic one, or
    // when spherical measuring is off. The caller owns it.
    OGRCoordinateTransformation* CreateGeographicTransform() const;
    int GetDatabaseVersion() const { return m_nDatabaseVersion; }
    void SetDatabaseVersion(int version) { m_nDatabaseVersion = version; }
    void SetPathName(const CString& name) { m_strPathName = name; }
    CString GetPathName() const { return m_strPathName; }
    // The model owns the workspace database it is given.
    void SetDatabase(CSQLiteDatabase* db);
    CSQLiteDatabase* GetDatabase() const { return m_pDatabase.get(); }

    // ---- selection held by the map window
    CList<CMapObject*, CMapObject*>& GetSelectedObjects() { return m_SelectedObjects; }
    CList<CMapLabel*, CMapLabel*>& GetSelectedLabels() { return m_SelectedLabels; }
    // Deletes the selected copies (nodes and texts belong to their layer) and
    // empties the list; the selected labels stay.
    void ClearOverlays();
    // The base object the tools keep a boundary in; created on first use, owned.
    CMapObject* GetToolObject();
    // Moves the cached device points of the selected objects after a scroll.
    void NotifyOverlays(int dx, int dy);
    // Gives the selected objects a new client height.
    void NotifyOverlaysHeight(int height);

    // ---- drawing
    // Draws the visible layers bottom to top, then the drawable selected labels,
    // into `pDC` whose client area is `client`; the view rectangle and the view
    // height follow that client area. The selected objects are not drawn.
    void Draw(CDC* pDC, const RECT* client, double* originX, double* originY, double* zoom);
    // The overview: the visible layers' overviews, bottom to top, without the
    // selection; the map's own client rectangle, view rectangle and view
    // height are as they were before.
    void DrawLocator(CDC* pDC, const RECT* client, double* originX, double* originY, double* zoom);

    // ---- layer files
    // A new layer on a new layer file that the user names in a save dialog
    // (proposed: `name` + ".klz" in the map's folder). The file is made whole and replaces a file
    // of that name only once complete; it is then open in a transaction, the
    // new layer is added on top and is the only editable one. Null, with the
    // map as it was, when the dialog is cancelled, when the path is the file of
    // a layer of this map or of its workspace (a message says so), or when the
    // file cannot be made (a message tells why).
    CMapLayer* NewLayer(CWnd* parent, const CString& name);
    // Creates an empty layer file for `layer` at `path`; 0 when a file of that
    // name exists (it is never overwritten), 1 when it was created. The file is
    // made under a temporary name and renamed: there is a whole file or none.
    // A file that cannot be created throws CSQLiteException.
    int CreateLayerDatabase(const CString& path, CMapLayer* layer);
    // Makes `path` a whole layer file for `layer`: creates a missing one,
    // completes or remakes one whose making was cut off (objects it holds stay),
    // and leaves a complete one, or the layer's own open file, untouched. A
    // file that another connection holds throws CSQLiteException, untouched.
    void EnsureLayerFile(const CString& path, CMapLayer* layer);
    // Writes a whole copy of `layer`'s file at `path` as the layer is now (its
    // rows not yet committed, its properties and index included), replacing a
    // file of that name. Refused (FALSE, a message says why, nothing written)
    // for the file of a layer of this map or of its workspace and for a file
    // another map or program holds. A layer without a file gets an empty one.
    // Failures to write throw CSQLiteException.
    BOOL WriteLayerCopy(CMapLayer* layer, const CString& path);
    // Opens the layer file at `path` into `layer`, or into a new layer added on
    // top when `layer` is null. FALSE when it was refused: a file of another
    // projection than the map's, once the map has layers (a file that records
    // no projection fits any map).
    BOOL OpenLayer(const CString& path, CMapLayer* layer);
    // Whether `path` is the file of a layer of this map or of its workspace.
    bool IsOpenInMap(const CString& path) const;

    // ---- layers kept in database tables (model/layers/MapModelTables.cpp)
    // The connection a database layer of the map has to the server of
    // `settings`, shared so that one save writes all of them in one
    // transaction; null when no layer has one.
    std::shared_ptr<CPgConnection> FindTableConnection(const PgConnectionSettings& settings) const;
    // Opens table `schema`.`table` as a new layer on top of the map: its rows
    // are copied into a working file the layer edits. `progress` gets the
    // rows read and returns false to cancel. Null, with `error` set and the
    // map as it was, when the table cannot be opened or is of another
    // projection than the map's; `notes` tells of rows left out and of a
    // layer opened read-only. `looks`, the objects' own looks a workspace
    // kept for a table another program made, go into the working file
    // before the layer reads it. `column` is the geometry column shown of
    // a table of several (empty: the first); such a layer is named after
    // its table and column.
    CMapLayer* OpenTableLayer(std::shared_ptr<CPgConnection> connection, const CString& schema, const CString& table,
                              const std::function<bool(long long)>& progress, CString& error, CString& notes,
                              const TableObjectLooks* looks = nullptr, const CString& column = CString());
    // Takes table `schema`.`table` into the new layer file `path` (every
    // object, style, label and attribute, full precision), leaving this map
    // as it is. FALSE, with `error` set, when it cannot: a file there before
    // (never one of this map's layers) left as it was, else none left.
    // `notes` gets what the opening of the table tells (rows left out).
    BOOL ImportTableToFile(std::shared_ptr<CPgConnection> connection, const CString& schema, const CString& table,
                           const CString& path, const std::function<bool(long long)>& progress, CString& error,
                           CString* notes = nullptr, const CString& column = CString());
    // Copies `layer` (every object, style, label and attribute, as the
    // layer is now) into a new table `schema`.`table`, made for it. FALSE,
    // with `error` set and nothing left on the server, when it cannot be done.
    BOOL ExportLayerToTable(CMapLayer* layer, CPgConnection& connection, const CString& schema, const CString& table,
                            const std::function<bool(long long)>& progress, CString& error);
    // A new empty layer made as table `schema`.`table` as ExportLayerToTable
    // makes one, in the map's system, and opened on top of the map as a
    // database layer. Null, with `error` set and nothing left on the server,
    // when it cannot be made.
    CMapLayer* NewTableLayer(std::shared_ptr<CPgConnection> connection, const CString& schema, const CString& table,
                             CString& error);
    // Writes the changed rows of every layer whose store saves them itself
    // (a database layer; a layer file is saved with the workspace), one
    // transaction per store's transaction (a server); rows other editors
    // changed meanwhile go to the conflict chooser and the save is tried
    // again with the choices. FALSE, with every change kept to be saved again
    // and the user told why, when not saved. A layer removed since the last
    // save is saved too, as its file would be; `only` saves those layers alone.
    // The waits for a server go through the save's wait window
    // (SetSaveWaitWindow), whose Cancel rolls that server's transaction back;
    // the chooser is asked with no wait window up, after the rollback.
    BOOL SaveTableLayers(const std::vector<CMapLayer*>* only = nullptr);
    // Whether the last SaveTableLayers failed only because a server could not
    // take the changes (not reached, or its answer lost), every change kept and
    // the user told: a save of the map's workspace writes the rest even so
    // (and fails still), so that work on its layer files is never held back
    // by a server out of reach.
    bool TablesLeftForLater() const { return m_TablesLeftForLater; }
    // What the map's own waits for a server show (SaveTableLayers, a new
    // object waiting for ids), under `caption`; null (the default) waits
    // without showing anything.
    using SaveWaitWindow = std::function<std::unique_ptr<CServerWait>(const CString& caption)>;
    static void SetSaveWaitWindow(SaveWaitWindow make);
    // The window SetSaveWaitWindow gave, null without one.
    static std::unique_ptr<CServerWait> MakeSaveWaitWindow(const CString& caption);
    // Whether a layer whose store saves its own rows, in the map or removed
    // since the last save, holds changes the store has not saved.
    bool HasUnsavedTableChanges() const;
    // The rows other editors saved since the last call, read again into the
    // layers whose stores others write too (not rows changed here too: a save
    // meets them); the number of rows read. Nothing waits for the server.
    int PollTableLayers();
    // A line for the status line when the server of a database layer was
    // found gone since the last call (once per loss: editing and recording go
    // on, and the save says it again), and once per table whose fields
    // changed under its layer so that others' saves are no longer read in;
    // empty otherwise.
    CString TakeTableServerLoss();
    // Work that a part above the map keeps with the map, so that it outlives
    // that part's window (GPS fixes waiting for ids from a database server):
    // advanced at the map's ticks (MapModelPendingWork.cpp).
    class CPendingWork {
    public:
        virtual ~CPendingWork() = default;
        virtual void Advance() = 0;
    };
    // The work kept under `name`, to set or read; null until set.
    std::shared_ptr<CPendingWork>& PendingWork(const char* name) { return m_PendingWork[name]; }
    const CPendingWork* FindPendingWork(const char* name) const;
    void AdvancePendingWork();
    // The map's choice for each conflict of a save: true to keep this map's
    // row, false to take the server's; returns false to cancel the save.
    using ConflictChooser = std::function<bool(CMapLayer* layer, const std::vector<TableConflict>& conflicts,
                                               std::vector<bool>& keepMine)>;
    static void SetConflictChooser(ConflictChooser chooser);
    // Where a database layer's rows lie, as a workspace remembers it: the
    // connection (never a password), schema and table.
    struct TableLayerSource {
        PgConnectionSettings connection;
        CString schema, table;
        // The geometry column shown; empty in workspaces that kept none (the first).
        CString column;
    };
    // What one reading of a workspace learns of its servers while it opens
    // its database layers. A server not reached, or whose connecting the user
    // cancelled, is not tried again for its other layers: a dead server costs
    // its wait once, and is told once, naming the layers it holds.
    struct TableReopening {
        // Shows the waits with Cancel; null waits without showing.
        CServerWait* wait = nullptr;
        struct Unreached {
            PgConnectionSettings settings;
            CString reason;
            bool cancelled = false;
            std::vector<CString> layers;
            // The server refused the user or wants a password the workspace does not keep.
            bool refused = false;
        };
        std::vector<Unreached> unreached;
        // One message for each server not reached.
        std::vector<CString> Problems() const;
    };
    // Opens the database layer a workspace row `name` names from `source` on
    // top of the map, connecting without a password (a service file or
    // ~/.pgpass may give one), waiting as `reopening` shows. Null when it
    // cannot be opened: `problem` then says why, or stays empty when its
    // server was not reached (reopening.Problems() tells that once). `notes`
    // tells of rows left out or a read-only layer.
    CMapLayer* OpenWorkspaceTableLayer(const CString& name, const TableLayerSource& source,
                                       TableReopening& reopening, CString& problem, CString& notes,
                                       const TableObjectLooks* looks = nullptr);
    // The table sources a workspace lists, by its rows' layer names; none
    // for a workspace without database layers.
    static std::vector<std::pair<CString, TableLayerSource>> ReadTableSources(CSQLiteDatabase* db);
    // Map units of one millimetre in the map's system: how closely the
    // tables' geometry follows curves.
    double MillimetreTolerance() const;

    // ---- workspace rows
    // Layer names are file names in the workspace's folder: no folder separator.
    static BOOL IsLayerFileName(const CString& name);
    // FALSE, with a message to the user, for a name that would lead elsewhere.
    static BOOL CheckLayerName(const CString& name);
    BOOL CheckLayerNames() const;
    // Creates _MapProperty in the new file `db` (a workspace or a layer file)
    // with its row 1: the map's view, version, projection code, default style,
    // `bounds` and units. A statement that fails throws CSQLiteException.
    void WriteMapPropertyTable(CSQLiteDatabase* db, const CDoubleRect& bounds, int version = kFileVersion);
    // How row 1's projection code is written: signed in a workspace, unsigned
    // (-1 as 4294967295) in a layer file; both read back as -1 in 32 bits.
    enum class ProjectionFormat { Signed, Unsigned };
    // Rewrites row 1 of _MapProperty in `db` with the map's view, projection,
    // default style and units, and `bounds`.
    void UpdateMapPropertyRow(CSQLiteDatabase* db, ProjectionFormat format, const CDoubleRect& bounds);
    // What row 1 of a workspace's _MapProperty held (ReadMapPropertyRow).
    struct StoredMapProperty {
        bool present = false;
        // The view as stored: x and y offset, zoom; `viewSound` when all three
        // are finite and the zoom positive.
        double view[3] = {0, 0, 0};
        bool viewSound = false;
        int version = -1;
    };
    // Reads row 1 of _MapProperty in the workspace `db` into the map: view,
    // version, extent, projection and units. A file without the table or the
    // row reads as nothing; a statement that fails throws CSQLiteException.
    StoredMapProperty ReadMapPropertyRow(CSQLiteDatabase* db);
    // Creates _LayerProperty in the new workspace `db`: one row per layer and
    // per kept row, in the map's order. The layer files are placed beside it
    // by StageLayerFiles.
    void WriteLayerTable(const CString& workspacePath, CSQLiteDatabase* db);
    // Rewrites the map's row (creating the workspace's tables and row where
    // a new, empty workspace file lacks them) and the layer rows of the open
    // workspace database in one transaction: layers added, renamed, removed or
    // reordered since it was written are what it then holds, and kept rows
    // stay. A layer whose file is not the one beside the workspace is first
    // copied there and goes on in the copy; every layer saves its own file
    // last. FALSE without a database, for a layer name that is not a file name
    // (a message says so), or when the user does not let a file beside the
    // workspace be replaced; SQL failures and files in use throw
    // CSQLiteException, the workspace's rows as they were.
    BOOL SaveMapDatabase();
    // Opens every layer's file from `folder` (ending with its separator); only
    // the lowest editable layer stays editable. A layer whose file is refused
    // leaves the map (its file is not touched) and its row is kept. Each such
    // layer is told in a message, or, with `problems`, added to it as one
    // line for the caller to tell. Returns TRUE.
    BOOL OpenLayerByName(const CString& folder, std::vector<CString>* problems = nullptr);

    // ---- layer files beside a workspace
    // The layer files of a save: layers whose file the save replaces with a
    // copy, with the copy's path, and layers whose own file it commits in place.
    struct LayerCopies {
        std::vector<std::pair<CMapLayer*, CString>> copies;
        std::vector<CMapLayer*> inPlace;
    };
    // Stages in `files` the file of every layer beside the workspace at
    // `workspacePath`. A layer whose own file that is, open for writing in
    // rollback-journal mode, has its open transaction (with its properties
    // and index written into it) enlisted: the commit writes what changed.
    // Otherwise a copy of the layer's file as the layer is now (listed in
    // `copies`, for SwitchToCopies once `files` is committed) when that file
    // is elsewhere, or, with `everyLayer`, always; for a layer without a file,
    // an empty one where none is (one that was cut off half-made is completed
    // in place). A file beside the workspace that no layer of the map owns and
    // that the workspace file at `workspacePath` does not list is replaced
    // only when the user agrees: FALSE when not. A file another connection
    // holds throws CSQLiteException, like a failure to write.
    BOOL StageLayerFiles(const CString& workspacePath, bool everyLayer, CFileSetCommit& files,
                         LayerCopies& copies);
    // Every layer goes on in its committed copy, or in its own file committed
    // in place; the layers removed since the last save save their files and
    // go. A file New Layer made that nothing was ever saved into is
    // removed once its layer has left it: no workspace lists it, and it holds
    // nothing.
    void SwitchToCopies(const LayerCopies& copies);
    // After a save that failed: every layer that can write goes on inside a
    // transaction of its file again, whichever of them the failed commit ended.
    void ResumeLayerTransactions();
    // The folder of the map's workspace, else of its first layer that has a
    // file, with its separator; empty for a map without either.
    CString GetMapFolder() const;

    // ---- kept rows
    // A workspace row whose layer is not in the map, because its file was
    // missing, in use or refused when the workspace was read. It is written
    // back as it was read, so that nothing of the layer is lost while its file
    // is away; a layer of the map of the same name takes its place.
    struct KeptLayerRow {
        CString name;
        std::vector<BYTE> style, bounds;
        int autoLabel = 0, editable = 0, override_ = 0, visible = 0, selectable = 0;
        CString labelField;
        // Its place among the rows of the workspace, layers and kept rows.
        int position = 0;
        // The table of a database layer the server did not open.
        std::optional<TableLayerSource> table;
        // Its objects' own looks, as the workspace kept them.
        TableObjectLooks looks;
        // The values given for its drawn vertices, as the workspace kept them.
        DrawnVertexValues drawn;
    };
    void KeepLayerRow(const KeptLayerRow& row);
    const std::vector<KeptLayerRow>& GetKeptLayerRows() const { return m_KeptRows; }

private:
    std::function<void()> m_LayerListListener;
    std::function<void(CMapLayer*)> m_RecordsListener;
    std::function<void(CMapLayer*)> m_FieldsListener;
    void InsertMapPropertyRow(CSQLiteDatabase* db, const CDoubleRect& bounds, int version = kFileVersion);
    void BindMapRecords(CSQLiteStatement& stmt, const CDoubleRect& bounds) const;
    void InsertLayerRow(CSQLiteDatabase* db, CMapLayer* layer);
    void InsertKeptRow(CSQLiteDatabase* db, const KeptLayerRow& row);
    // The names of the workspace's rows in order: layers and kept rows
    // merged, the kept rows at their places. A kept row that a layer's name
    // has taken over is dropped.
    std::vector<CString> MergedRowNames();
    // Inserts the merged rows into `db`'s _LayerProperty.
    void InsertLayerRows(CSQLiteDatabase* db);
    // Creates what a new, empty workspace file lacks: _MapProperty and its
    // row, and _LayerProperty.
    void CompleteWorkspaceTables(CSQLiteDatabase* db);
    // Writes where the map's database layers (open and kept) lie into
    // `db`'s _TableLayer, made only when there is one to write.
    void WriteTableSources(CSQLiteDatabase* db) const;
    // Writes the own looks of the objects of the map's tables that keep
    // shapes and columns only (open and kept) into `db` (TableObjectLooks.h).
    void WriteTableObjectLooks(CSQLiteDatabase* db) const;
    // Writes the values given the map's database layers for their drawn
    // vertices (open and kept) into `db` (TableDrawnValues.h).
    void WriteTableDrawnValues(CSQLiteDatabase* db) const;
    // Fills the new layer file `db` for `layer`: _MapProperty with its row,
    // _MapGeoData and _MapMetaData, committed.
    void FillNewLayerFile(CSQLiteDatabase& db, CMapLayer* layer, const char* metaDataFormat);
    // `metaDataFormat` creates _MapMetaData from the layer's column definitions.
    void WriteNewLayerFile(const CString& path, CMapLayer* layer,
                           const char* metaDataFormat = "create table _MapMetaData (%s);");
    void RepairLayerFile(const CString& path, CMapLayer* layer, LayerFileState state);

    std::unique_ptr<CMapObject> m_pToolObject;
    int m_nDatabaseVersion = -1;
    double m_dRotation = 0;
    double m_dRotationX = 0;
    double m_dRotationY = 0;
    OGRSpatialReference* m_pSpatialReference = nullptr;
    OGRSpatialReference* m_pGeographicReference = nullptr;   // owned unless it is m_pSpatialReference
    int m_nEPSG = -1;
    CMapUnits m_Units;
    CList<CMapObject*, CMapObject*> m_SelectedObjects;
    CList<CMapLabel*, CMapLabel*> m_SelectedLabels;
    int m_nEditableLayers = 0;
    CDoubleRect m_rcExtent;
    CList<CMapLayer*, CMapLayer*> m_Layers;
    std::unique_ptr<CSQLiteDatabase> m_pDatabase;
    std::vector<KeptLayerRow> m_KeptRows;   // sorted by position
    bool m_TablesLeftForLater = false;
    std::vector<std::unique_ptr<CMapLayer>> m_RetiredLayers;   // removed since the last save
    // Saves the retired layers' files and lets them go; after a save.
    void SaveRetiredLayers();
    // The map's layers, then those retired.
    std::vector<CMapLayer*> LayersWithRetired() const;
    CString m_strPathName;
    std::unique_ptr<CMapStyle> m_pDefaultStyle;
    CDoubleRect m_rcView;
    int m_nViewHeight = -1;
    RECT m_rcClient = {};
    double m_dXOff = 0;
    double m_dYOff = 0;
    double m_dZoom = -1;
    std::map<std::string, std::shared_ptr<CPendingWork>> m_PendingWork;
};
