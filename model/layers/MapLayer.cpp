// Layers: construction, the object factory, adding, storing, removing and
// reading objects, the node and text list, the id counters and the bounds.
// Rows are written through statements the layer keeps on its file, every value
// bound (never pasted into SQL text), and an object's two rows go in together
// or not at all. The columns that differ by kind come from the objects.
#include "model/layers/MapLayer.h"
#include "model/layers/ValueRowScan.h"

#include "model/layers/NodeHitIndex.h"

#include "core/SQLiteDatabase.h"
#include "core/SQLiteException.h"
#include "core/SQLiteStatement.h"
#include "model/layers/LayerReadTune.h"
#include "model/layers/MapModel.h"
#include "model/layers/MapObject.h"
#include "model/layers/MapObjectKinds.h"
#include "model/layers/RowStatements.h"
#include "model/geometry/StoredGeometry.h"
#include "model/layers/StoredLayoutCheck.h"
#include "model/store/LayerFileStore.h"
#include "model/store/ServerWait.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <unordered_set>
#include <vector>

CArray<int, int> g_LayerIdArray;
CArray<LayerIndexEntry, const LayerIndexEntry&> g_LayerEntryArray;

const char* const g_MapGeoDataColumns =
    "mapeID INTEGER PRIMARY KEY,mapeLabelProp BLOB, mapeLabelText VARCHAR(255), mapeProperty BLOB, mapeBoundary "
    "BLOB, mapeGeoData BLOB, mapeObjectType SMALLINT, mapeAttribute INT UNSIGNED, mapeSelHandle INT";

namespace {
// Column order of "select * from _MapGeoData".
enum { COL_ID = 0, COL_LABEL_PROP = 1, COL_PROPERTY = 3, COL_BOUNDARY = 4, COL_GEODATA = 5, COL_TYPE = 6 };

const char* const kInsertGeoRow = "insert into _MapGeoData values (?, ?, ?, ?, ?, ?, ?, ?, ?);";
const char* const kDeleteGeoRow = "delete from _MapGeoData where mapeID=?;";
const char* const kDeleteMetaRow = "delete from _MapMetaData where mapeID=?;";
// One object's row read by id, alone or with its attribute values.
const char* const kReadGeoRow = "select * from _MapGeoData  where mapeID = ?;";
const char* const kReadJoinedRow =
    "select *,* from _MapGeoData,_MapMetaData where (_MapGeoData.mapeID = ? and _MapMetaData.mapeID=?);";

// "insert into _MapMetaData values (?,?,...);" with one parameter per column;
// made once per number of fields, not once per object inserted.
const CString& MetaInsertSql(int fields)
{
    thread_local std::vector<CString> made;
    if ((size_t)fields >= made.size())
        made.resize((size_t)fields + 1);
    CString& sql = made[(size_t)fields];
    if (sql.IsEmpty()) {
        sql = "insert into _MapMetaData values (?";
        for (int i = 0; i < fields; ++i)
            sql += ",?";
        sql += ");";
    }
    return sql;
}

// Steps a write that must succeed; a write SQLite refuses throws. The kept
// statement's bindings are cleared by its next use (CLayerStatements::Get).
void StepWrite(CSQLiteDatabase* db, CSQLiteStatement& stmt)
{
    if (stmt.Step() != SQLITE_DONE) {
        const CString message(sqlite3_errmsg(db->GetHandle()));
        stmt.Reset();
        throw CSQLiteException(message);
    }
    stmt.Rewind();
}
}

// ---------------------------------------------------------------- construction
IMPLEMENT_SERIAL(CMapLayer, CObject, 0)

CMapLayer::CMapLayer()
{
    Init();
}

CMapLayer::CMapLayer(const CString& name)
{
    Init();
    SetName(name);
}

void CMapLayer::Init()
{
    m_pStore = std::make_unique<CLayerFileStore>();
    m_pStyle = std::make_unique<CMapStyle>();
    m_LabelProperties = MapLabelFontBlock::Defaults();
}

CMapLayer::~CMapLayer()
{
    m_Kept.Clear();
    m_pStyle.reset();
    CloseDatabase();
    ClearPointObjects();
    m_History.ClearUndo();
    m_History.ClearRedo();
    m_pStore->Close();
}

void CMapLayer::Serialize(CArchive&) {}

void CMapLayer::FinalizeStatements()
{
    m_Statements.FinalizeAll();
    // The shared row statements may hold a statement of this file.
    g_CurrentRowStatement.Finalize();
    if (m_pDatabase && !g_LayerQueryStatement.IsEmpty()
        && sqlite3_db_handle(g_LayerQueryStatement.GetHandle()) == m_pDatabase->GetHandle())
        g_LayerQueryStatement.Finalize();
}

void CMapLayer::CloseDatabase()
{
    m_Kept.Clear();
    m_DrawnRows.Release();
    if (!m_pDatabase)
        return;
    // No statement of a closed layer file may survive it.
    FinalizeStatements();
    m_pDatabase->SetRowListener(nullptr);
    m_pDatabase.reset();
}

void CMapLayer::SetDatabase(CSQLiteDatabase* db)
{
    if (db == m_pDatabase.get())
        return;
    CloseDatabase();
    m_Kept.Clear();
    m_DrawnRows.Release();
    m_pDatabase.reset(db);
    if (db) {
        TuneForReading(*db);
        // A row drawn from the cache must be the row as it stands.
        db->SetRowListener([this](const char* table, long long rowid) {
            if (sqlite3_stricmp(table, "_MapGeoData") == 0)
                m_DrawnRows.Forget(rowid);
        });
        // SQLite's "attempt to write a readonly database" tells a user neither
        // which layer refused nor why.
        db->SetReadOnlyText([this](int code) { return ReadOnlyText(code); });
        m_pStore->Track(*db);
    }
}

void CMapLayer::SetFilePath(const CString& path)
{
    m_strFilePath = path;
    m_pStore->WorkingFileAt(path);
}

CString CMapLayer::ReadOnlyText(int code) const
{
    const char* file = m_pDatabase ? sqlite3_db_filename(m_pDatabase->GetHandle(), "main") : nullptr;
    const CString path = file && *file ? CString(file) : m_strFilePath;
    CString why = m_strReadOnlyWhy;
    if (code == SQLITE_READONLY_DBMOVED)
        why = "was moved, replaced or deleted after the layer was opened";
    else if (why.IsEmpty())
        why = kWriteProtected;
    return "The layer " + m_strName + " is read-only: its file " + path + " " + why + ".";
}

CString CMapLayer::ReadOnlyReason() const
{
    // A layer file's own opening knows why better than its store, which only
    // sees that the file may not be written.
    if (m_pStore->GetKind() == LayerStoreKind::Table && m_pStore->IsReadOnly())
        return m_pStore->GetReadOnlyReason();
    return m_bReadOnly ? ReadOnlyText(0) : CString();
}

void CMapLayer::CommitEmptyTransaction(CSQLiteDatabase* db)
{
    db->Execute("BEGIN TRANSACTION;");
    db->Execute("COMMIT TRANSACTION;");
}

void CMapLayer::SetName(const CString& name)
{
    m_strName = name;
    m_strName.Replace(' ', '_');
    m_strName.Replace('-', '_');
}

// ---------------------------------------------------------------- factory
CMapObject* CMapLayer::CreateMapObject(int type)
{
    CMapObject* object = CreateObjectOfKind(type);
    if (object)
        object->SetLayer(this);
    return object;
}

// ---------------------------------------------------------------- ids
void CMapLayer::ReadMaxID()
{
    if (m_pDatabase)
        m_nMaxID = m_pDatabase->QueryInt64("Select max(mapeID) from _MapGeoData");
}

void CMapLayer::ReadMinID()
{
    if (m_pDatabase)
        m_nMinID = m_pDatabase->QueryInt64("Select min(mapeID) from _MapGeoData");
}

int CMapLayer::NextObjectID()
{
    // A store whose reserve of ids ran out waits for its server under the
    // map's wait window, whose Cancel adds nothing: a server that does not
    // answer never holds the editor.
    std::unique_ptr<CServerWait> window;
    std::function<bool()> keepAlive;
    if (!m_pStore->NewIdAtHand() && (window = CMapModel::MakeSaveWaitWindow("New Object"))) {
        window->Begin("Waiting for new object ids from " + m_pStore->Describe() + " ...", 0);
        keepAlive = [wait = window.get()] { return wait->Continue(-1); };
    }
    const long long id = m_pStore->TakeNewId(m_pDatabase.get(), m_nMaxID, m_strName, keepAlive);
    m_nMaxID = std::max(m_nMaxID, id);
    return (int)id;
}

// ---------------------------------------------------------------- adding and storing
void CMapLayer::GiveEmptyValues(CMapObject* object) const
{
    object->RemoveAllAttributes();
    for (const CMapField& field : m_Fields)
        object->AddAttribute(CMapFieldValue(field));
}

void CMapLayer::CheckStorableBoundary(CMapObject& object) const
{
    // An object the index cannot hold would have rows that nothing draws or finds.
    const CDoubleRect& boundary = object.GetBoundary();
    if (!IsPointObjectType(object.GetType())
        && !IsIndexableRect(boundary.left, boundary.top, boundary.right, boundary.bottom))
        throw CSQLiteException("The object cannot be stored in the layer " + m_strName
                               + ": its coordinates are beyond the range a layer holds.");
    // A row of more runs than its kind reads back would be refused at the next opening.
    if (object.GetStoredRunCount() > kMaxStoredPartObjects)
        throw CSQLiteException("The object cannot be stored in the layer " + m_strName
                               + ": it has more parts and rings than a layer holds in one row (2097152).");
}

void CMapLayer::AddObject(CMapObject* object, BOOL emptyValues)
{
    CheckStorableBoundary(*object);
    object->SetLayer(this);
    if (object->GetMapeID() < 0)
        object->SetMapeID(NextObjectID());
    if (emptyValues)
        GiveEmptyValues(object);
    // The rows first: an object whose rows cannot be written is not taken in.
    InsertObjectRows(object);
    m_nMinID = std::min<long long>(m_nMinID, object->GetMapeID());
    m_nMaxID = std::max<long long>(m_nMaxID, object->GetMapeID());

    // The first object's boundary is the bounds, even a point at (0, 0) whose
    // boundary is all zero: emptiness is what the layer holds, not a value.
    CDoubleRect bounds = m_rcBounds;
    if (GetObjectCount() == 0)
        bounds = object->GetBoundary();
    else
        bounds.Union(object->GetBoundary());
    SetBounds(bounds);
    IndexInsertObject(object);
}

void CMapLayer::BindGeoRow(CSQLiteStatement& stmt, CMapObject* object)
{
    InsertRecords& records = m_InsertRecords;
    stmt.BindInt64(0, object->GetMapeID());
    // Labels are written whenever the layer labels or the object has a label
    // text, so a rewrite, undo or redo in a layer not labelling keeps them.
    const CMapLabel* label = object->GetLabel();
    if (m_nAutoLabel || !label->GetTextRef().IsEmpty()) {
        label->WriteRecord(records.label.data());
        stmt.BindBlob(1, records.label.data(), CMapLabel::kRecordSize, SQLITE_STATIC);
        stmt.BindText(2, label->GetTextRef());
    }
    if (object->WritePropertyColumn(records.property))
        stmt.BindBlob(3, records.property.data(), (int)records.property.size(), SQLITE_STATIC);
    records.boundary = object->GetBoundary().ToRecord();
    stmt.BindBlob(4, records.boundary.data(), CDoubleRect::kRecordSize, SQLITE_STATIC);
    object->BindGeometryColumn(stmt, 5);
    stmt.BindInt64(6, object->GetType());
    stmt.BindInt64(7, object->UsesLayerStyle() ? CMapObject::kUseLayerStyle : 0u);
    stmt.BindInt64(8, object->GetActiveHandle());
}

void CMapLayer::InsertObjectRows(CMapObject* object, CSQLiteDatabase* db)
{
    if (!db)
        db = m_pDatabase.get();
    if (!db)
        return;
    if (object->GetMapeID() < 0)
        object->SetMapeID(NextObjectID());
    if (db == m_pDatabase.get())
        m_Kept.Forget(object->GetMapeID());

    // Statements are kept for the layer's own file; another file gets its own.
    CSQLiteStatement local;
    const auto statement = [&](const char* sql) -> CSQLiteStatement& {
        if (db == m_pDatabase.get())
            return m_Statements.Get(db, sql);
        if (db->Prepare(sql, local) != SQLITE_OK || local.IsEmpty())
            throw CSQLiteException(sqlite3_errmsg(db->GetHandle()));
        return local;
    };

    object->AttachGeometry();
    {
        CSQLiteStatement& geo = statement(kInsertGeoRow);
        BindGeoRow(geo, object);
        StepWrite(db, geo);
    }

    // One value per column of the layer: missing values are NULL and values
    // beyond the fields are not stored, so the row always fits the table.
    const int fields = GetFieldCount();
    try {
        CSQLiteStatement& meta = statement(MetaInsertSql(fields));
        meta.BindInt64(0, object->GetMapeID());
        const int values = std::min(fields, object->GetAttributeCount());
        // Bound without copies: the texts stay in m_InsertRecords until the step.
        std::vector<CString>& texts = m_InsertRecords.values;
        texts.resize((size_t)std::max(values, 0));
        int i = 0;
        for (POSITION pos = object->GetFirstAttributePosition(); pos && i < values; ++i)
            object->GetNextAttributeRef(pos).BindValue(meta, i + 1, texts[(size_t)i]);
        StepWrite(db, meta);
    } catch (...) {
        // No geometry row without its attribute row.
        CSQLiteStatement& undo = statement(kDeleteGeoRow);
        undo.BindInt64(0, object->GetMapeID());
        undo.Step();
        undo.Reset();
        object->DetachGeometry();
        throw;
    }
    object->DetachGeometry();
    if (db == m_pDatabase.get())
        KeepInsertedObject(*object);
}

void CMapLayer::RewriteObject(CMapObject* object)
{
    if (!m_pDatabase)
        return;
    // The old rows stay when the new ones cannot be written.
    m_pDatabase->ExecuteChecked("SAVEPOINT rewrite;");
    try {
        DeleteObjectRows(object);
        InsertObjectRows(object, m_pDatabase.get());
    } catch (...) {
        m_pDatabase->Execute("ROLLBACK TO rewrite;");
        m_pDatabase->Execute("RELEASE rewrite;");
        throw;
    }
    m_pDatabase->ExecuteChecked("RELEASE rewrite;");
}

// ---------------------------------------------------------------- removing
void CMapLayer::RemoveObject(CMapObject* object)
{
    // Both rows go or neither, and the object leaves the index only with them.
    if (m_pDatabase) {
        m_pDatabase->ExecuteChecked("SAVEPOINT remove;");
        try {
            DeleteObjectRows(object);
        } catch (...) {
            m_pDatabase->Execute("ROLLBACK TO remove;");
            m_pDatabase->Execute("RELEASE remove;");
            throw;
        }
        m_pDatabase->ExecuteChecked("RELEASE remove;");
    }
    IndexRemoveObject(object);
    if (!m_rcBounds.ContainsRect(object->GetBoundary()))
        RecalcBounds();
}

void CMapLayer::TakeBackPointObjects(const std::vector<CMapObject*>& objects)
{
    if (objects.empty())
        return;
    std::unordered_set<CMapObject*> gone(objects.begin(), objects.end());
    std::unordered_set<int> ids;
    if (m_pDatabase)
        m_pDatabase->ExecuteChecked("SAVEPOINT takeback;");
    try {
        for (CMapObject* object : objects) {
            ids.insert(object->GetMapeID());
            DeleteObjectRows(object);
        }
    } catch (...) {
        if (m_pDatabase) {
            m_pDatabase->Execute("ROLLBACK TO takeback;");
            m_pDatabase->Execute("RELEASE takeback;");
        }
        throw;
    }
    if (m_pDatabase)
        m_pDatabase->ExecuteChecked("RELEASE takeback;");
    for (POSITION pos = m_PointObjects.GetHeadPosition(); pos;) {
        const POSITION at = pos;
        if (gone.count(m_PointObjects.GetNext(pos)))
            m_PointObjects.RemoveAt(at);
    }
    NoteNodeHitChange();
    m_History.DropAdded(ids);
    for (CMapObject* object : objects) {
        ForgetSelected(object);
        delete object;
    }
    RecalcBounds();
}

void CMapLayer::DeleteObjectRows(CMapObject* object)
{
    DeleteRows(object->GetMapeID());
}

void CMapLayer::DeleteRows(int id)
{
    if (!m_pDatabase)
        return;
    m_Kept.Forget(id);
    for (const char* sql : {kDeleteGeoRow, kDeleteMetaRow}) {
        CSQLiteStatement& stmt = m_Statements.Get(m_pDatabase.get(), sql);
        stmt.BindInt64(0, id);
        StepWrite(m_pDatabase.get(), stmt);
    }
    // Ids inside the known range are never read again, so a deleted id is not
    // given to a new object while the layer stays open.
    if (id < m_nMinID)
        ReadMinID();
    if (id > m_nMaxID)
        ReadMaxID();
}

void CMapLayer::ForgetSelected(CMapObject* object)
{
    if (!m_pMap || !object)
        return;
    CList<CMapObject*, CMapObject*>& selected = m_pMap->GetSelectedObjects();
    if (POSITION pos = selected.Find(object)) {
        selected.RemoveAt(pos);
        object->Deselect();
    }
}

// ---------------------------------------------------------------- reading
CMapObject* CMapLayer::LoadObject(int id, BOOL withAttributes)
{
    for (POSITION pos = m_PointObjects.GetHeadPosition(); pos;) {
        CMapObject* object = m_PointObjects.GetNext(pos);
        if (object->GetMapeID() == id)
            return object;
    }
    return ReadObject(id, FALSE, withAttributes);
}

void CMapLayer::FollowStatedVersion()
{
    // Only a file of floats this layer reads and another holds can change its
    // layout under it: the holder's save upgrades it.
    if (!m_bReadOnly || m_VertexLayout != VertexLayout::Float || !m_pDatabase || m_bLayoutFromRecords)
        return;
    try {
        CSQLiteStatement& stated =
            m_Statements.Get(m_pDatabase.get(), "select MapEVersion from _MapProperty where ROWID=1;");
        // Only a version that says how the records are laid out is followed.
        if (stated.Step() == SQLITE_ROW && stated.ColumnType(0) == SQLITE_INTEGER
            && IsKnownLayerVersion(stated.ColumnInt64(0)))
            SetVertexLayout(VertexLayoutOfVersion((int)stated.ColumnInt64(0)));
        stated.Rewind();
    } catch (const CSQLiteException&) {
        // The holder's commit under way: the next read asks again.
    }
}

CMapObject* CMapLayer::ReadObject(int id, BOOL tinyTest, BOOL withAttributes)
{
    if (!m_pDatabase)
        return nullptr;
    FollowStatedVersion();
    CSQLiteStatement* row = nullptr;
    // Outside a loop the row is read by a statement the layer keeps, with the
    // id bound: one prepare per file, not one per object read.
    struct KeptRow {
        CSQLiteStatement* statement = nullptr;
        ~KeptRow()
        {
            g_pObjectRowStatement = nullptr;
            if (statement)
                statement->Rewind();
        }
    } kept;
    if (g_LayerQueryStatement.IsEmpty()) {
        g_CurrentRowStatement.Finalize();
        const bool joined = withAttributes && GetFieldCount() > 0;
        try {
            kept.statement = &m_Statements.Get(m_pDatabase.get(), joined ? kReadJoinedRow : kReadGeoRow);
        } catch (const CSQLiteException&) {
            // A file whose tables do not take the query has no such object.
            return nullptr;
        }
        CSQLiteStatement* stmt = kept.statement;
        stmt->BindInt64(0, id);
        if (joined)
            stmt->BindInt64(1, id);
        if (stmt->Step() != SQLITE_ROW) {
            if (!joined)
                return nullptr;
            // The object stands without its attribute row (a file written
            // elsewhere lost it): it is read alone and gets empty values, so
            // that it can still be hit, edited and undone.
            stmt->Rewind();
            kept.statement = stmt = &m_Statements.Get(m_pDatabase.get(), kReadGeoRow);
            stmt->BindInt64(0, id);
            if (stmt->Step() != SQLITE_ROW)
                return nullptr;
        }
        row = stmt;
    } else {
        // A loop is running: its query returns the wanted id at or after its row.
        while (g_LayerQueryStatement.ColumnInt(COL_ID) != id) {
            if (g_LayerQueryStatement.Step() != SQLITE_ROW)
                return nullptr;
        }
        row = &g_LayerQueryStatement;
    }

    const int type = row->ColumnInt(COL_TYPE);
    if (tinyTest && !IsPointObjectType(type) && m_pMap) {
        CDoubleRect boundary;
        const double zoom = m_pMap->GetZoom();
        if (boundary.ReadRecord(row->ColumnBlob(COL_BOUNDARY), row->ColumnBytes(COL_BOUNDARY))
            && std::abs(boundary.Width()) <= zoom && std::abs(boundary.Height()) <= zoom)
            return nullptr;
    }
    // A row the layer refused at open (or one damaged since) is no object of
    // it: handing out an empty one would let a clone or edit write it back.
    // A polygon's or polyline's only check is that of its vertices, which
    // their reading makes in the pass that copies them (a refused run reads
    // as none): the row is checked here only when the count read falls short,
    // which saves a pass over a long run.
    const bool verticesCheckedOnLoad = type == MAP_OBJECT_POLYGON || type == MAP_OBJECT_POLYLINE;
    int storedVertices = 0;
    if (row != &g_LayerQueryStatement && type == MAP_OBJECT_NODE && IsRefusedNodeRow(*row))
        return nullptr;
    if (row != &g_LayerQueryStatement && FindOtherLayoutRow(*row))
        return nullptr;
    if (row != &g_LayerQueryStatement && !IsPointObjectType(type)) {
        const void* boundary = row->ColumnBlob(COL_BOUNDARY);
        const int boundarySize = boundary ? row->ColumnBytes(COL_BOUNDARY) : 0;
        const void* geometry = row->ColumnBlob(COL_GEODATA);
        const int geometrySize = geometry ? row->ColumnBytes(COL_GEODATA) : 0;
        if (FindStoredBoundaryFault(boundary, boundarySize)
            || (!verticesCheckedOnLoad && FindStoredGeometryFault(type, geometry, geometrySize, m_VertexLayout)))
            return nullptr;
        // A run cut within a record reads as its whole records: checked.
        const int vertexSize = VertexRecordSize(m_VertexLayout);
        storedVertices = geometrySize % vertexSize ? -1 : geometrySize / vertexSize;
    }
    CMapObject* object = CreateMapObject(type);
    if (!object)
        return nullptr;
    if (row == &g_LayerQueryStatement) {
        object->LoadFromRow(row);
        return object;
    }
    GiveEmptyValues(object);
    object->LoadFromRow(row);
    g_pObjectRowStatement = row;
    object->LoadGeometry();
    if (verticesCheckedOnLoad && object->GetPointCount() != storedVertices
        && FindStoredGeometryFault(type, row->ColumnBlob(COL_GEODATA), row->ColumnBytes(COL_GEODATA), m_VertexLayout)) {
        delete object;
        return nullptr;
    }
    return object;
}

// ---------------------------------------------------------------- nodes and texts
bool CMapLayer::IsRefusedNodeRow(CSQLiteStatement& row) const
{
    const void* geometry = row.ColumnBlob(COL_GEODATA);
    return FindStoredRowFault(row.ColumnInt64(COL_ID), MAP_OBJECT_NODE, nullptr, 0, geometry,
                              geometry ? row.ColumnBytes(COL_GEODATA) : 0, m_VertexLayout) != nullptr;
}

const char* CMapLayer::FindOtherLayoutRow(CSQLiteStatement& row) const
{
    if (!m_bLayoutFromRecords)
        return nullptr;
    const auto recordSize = [&row](int column) {
        return row.ColumnType(column) == SQLITE_BLOB ? (long long)row.ColumnBytes(column) : -1LL;
    };
    return FindOtherLayoutRecord(row.ColumnInt(COL_TYPE), recordSize(COL_GEODATA), recordSize(COL_LABEL_PROP),
                                 recordSize(COL_PROPERTY), m_VertexLayout);
}

void CMapLayer::NotePointsDataVersion()
{
    try {
        m_nPointsDataVersion = ReadDataVersion();
    } catch (const CSQLiteException&) {
        m_nPointsDataVersion = -1;
    }
}

bool CMapLayer::OpenValueScan(CValueRowScan& values)
{
    if (m_Fields.empty())
        return false;
    m_pDatabase->Prepare("select * from _MapMetaData order by mapeID;", values.walk);
    values.more = !values.walk.IsEmpty() && values.walk.Step() == SQLITE_ROW;
    return values.more;
}

void CMapLayer::LoadPointRow(CSQLiteStatement& row, CValueRowScan& values)
{
    CMapObject* object = CreateMapObject(row.ColumnInt(COL_TYPE));
    if (!object)
        return;
    object->LoadFromRow(&row);
    TakePointObject(object, row.ColumnInt64(COL_ID), values);
}

void CMapLayer::TakePointObject(CMapObject* object, long long id, CValueRowScan& values)
{
    // The values are made from their row (each once, with its text); an
    // object without a row gets empty ones. The object is the layer's only
    // once in its list: a damaged table that throws on the way frees it.
    std::unique_ptr<CMapObject> owned(object);
    if (!m_Fields.empty())
        ReadValuesOf(values, id, object);
    if (object->GetAttributeCount() == 0)
        GiveEmptyValues(object);
    m_PointObjects.AddTail(owned.release());
    NoteNodeHitChange();
    // Nodes and texts never stay in the index (an empty one has none to drop).
    if (m_Index.Count() > 0)
        IndexRemove(object->GetMapeID(), object->GetBoundary());
}

void CMapLayer::LoadPointObjects()
{
    if (!m_pDatabase)
        return;
    NotePointsDataVersion();
    CString sql;
    // Both scans in id order, read side by side: one pass over each table.
    sql.Format("select * from _MapGeoData where mapeObjectType in(%d,%d) order by mapeID;", MAP_OBJECT_NODE,
               MAP_OBJECT_TEXT);
    CSQLiteStatement rows;
    m_pDatabase->Prepare(sql, rows);
    if (rows.IsEmpty())
        return;
    CValueRowScan values;
    OpenValueScan(values);
    while (rows.Step() == SQLITE_ROW) {
        // A node the layer's check refuses (named when the file opened) is
        // no object of it, as for the indexed kinds.
        if ((rows.ColumnInt(COL_TYPE) == MAP_OBJECT_NODE && IsRefusedNodeRow(rows)) || FindOtherLayoutRow(rows))
            continue;
        LoadPointRow(rows, values);
    }
}

namespace {
// `bounds` (none yet, or a union) widened to take in `rect`.
void UniteBounds(std::optional<CDoubleRect>& bounds, const CDoubleRect& rect)
{
    if (bounds)
        bounds->Union(rect);
    else
        bounds = rect;
}

bool IsFinite(const CDoubleRect& rect)
{
    return std::isfinite(rect.left) && std::isfinite(rect.top) && std::isfinite(rect.right) &&
           std::isfinite(rect.bottom);
}

// The node or text at the tail of `points` into a pass's count and union of
// loaded points, when the list grew by one more than `count` past `before`
// (its length before the pass).
void TakeLoadedBounds(const CList<CMapObject*, CMapObject*>& points, size_t before, size_t& count, bool& finite,
                      std::optional<CDoubleRect>& bounds)
{
    if ((size_t)points.GetCount() == before + count)
        return;
    ++count;
    const CDoubleRect rect = points.GetTail()->GetBoundary();
    finite = finite && IsFinite(rect);
    UniteBounds(bounds, rect);
}

// Whether the row's kind equals `kind` as SQL compares it
// ("mapeObjectType=kind"): a kind stored as text or NULL equals none.
// `storedType` is the column's storage class, `integer` its value as an integer.
bool StoredKindIs(const CSQLiteValue& column, int storedType, long long integer, int kind)
{
    switch (storedType) {
    case SQLITE_INTEGER: return integer == kind;
    case SQLITE_FLOAT: return column.Double() == kind;
    default: return false;
    }
}
}

CMapLayer::StoredRows CMapLayer::ReadStoredRows(StoredLayoutEvidence* evidence, SoundRowsKept kept)
{
    StoredRows rows;
    if (!m_pDatabase)
        return rows;
    NotePointsDataVersion();
    // Room for the rows of the id range at once: a million entries would
    // otherwise be copied as the list grows. A sparse range takes at most
    // kReservedRows.
    constexpr long long kReservedRows = 1 << 22;
    const long long idRange = StoredIdRange(*m_pDatabase);
    const size_t reserved = (size_t)std::clamp(idRange, 0LL, kReservedRows);
    if (kept == SoundRowsKept::kIds)
        rows.ids.reserve(reserved);
    else
        rows.entries.reserve(reserved);
    if (kept == SoundRowsKept::kEntriesAndRecords)
        rows.recordEdges.reserve(reserved);
    // Declared before the statements: they are finalized when it ends.
    const OpeningPassTune tune(*m_pDatabase, idRange);
    CSQLiteStatement stmt;
    // In id order (the table's own), so that the result is sorted by id.
    m_pDatabase->Prepare("select * from _MapGeoData order by mapeID;", stmt);
    if (stmt.IsEmpty())
        return rows;
    CValueRowScan values;
    OpenValueScan(values);
    // Every call into the statement costs at a million rows: each column is
    // asked for once, and read from its value. The length of a record is -1
    // where the value is no BLOB.
    const auto recordSize = [](const CSQLiteValue& column) {
        return column.Type() == SQLITE_BLOB ? (long long)column.Bytes() : -1LL;
    };
    // A node is filled from the columns read here, each asked for once.
    CMapObject::RowColumns node;
    // The boundary of each node and text is taken into the bounds as it is
    // loaded, while the object is at hand: a walk over the point list once
    // the pass is done reads every one of them from memory again.
    const size_t pointsBefore = (size_t)m_PointObjects.GetCount();
    const auto takeLoadedBounds = [&] {
        TakeLoadedBounds(m_PointObjects, pointsBefore, rows.pointCount, rows.pointBoundsFinite, rows.pointBounds);
    };
    while (stmt.Step() == SQLITE_ROW) {
        const long long id = stmt.ColumnInt64(COL_ID);
        const CSQLiteValue kind = stmt.ColumnValue(COL_TYPE);
        const int storedType = kind.Type();
        const long long storedKind = kind.Int64();
        // The kind as CAST(mapeObjectType AS INTEGER) gives it.
        const int type = (int)storedKind;
        const CSQLiteValue geometryColumn = stmt.ColumnValue(COL_GEODATA);
        const long long geometryLength = recordSize(geometryColumn);
        // A file whose version is not trusted is read in one layout: a row
        // with a record of the other is damaged.
        const bool weighed = evidence || m_bLayoutFromRecords;
        const bool withLabel = weighed || type == MAP_OBJECT_NODE;
        const CSQLiteValue label = withLabel ? stmt.ColumnValue(COL_LABEL_PROP) : CSQLiteValue(nullptr);
        const long long labelLength = withLabel ? recordSize(label) : -1;
        // The property record is weighed for texts alone.
        const long long propertyLength =
            weighed && type == MAP_OBJECT_TEXT ? recordSize(stmt.ColumnValue(COL_PROPERTY)) : -1;
        if (evidence)
            WeighStoredRow(*evidence, m_VertexLayout, id, type, geometryLength, labelLength, propertyLength);
        if (m_bLayoutFromRecords && storedType != SQLITE_NULL) {
            if (const char* fault =
                    FindOtherLayoutRecord(type, geometryLength, labelLength, propertyLength, m_VertexLayout)) {
                rows.refused.emplace_back(id, CString(fault));
                continue;
            }
        }
        // Texts are loaded unchecked; a row of no kind is neither checked
        // nor loaded.
        if (StoredKindIs(kind, storedType, storedKind, MAP_OBJECT_TEXT)) {
            LoadPointRow(stmt, values);
            takeLoadedBounds();
            continue;
        }
        if (storedType == SQLITE_NULL)
            continue;
        const CSQLiteValue boundaryColumn = stmt.ColumnValue(COL_BOUNDARY);
        const void* boundary = boundaryColumn.Blob();
        const int boundarySize = boundary ? boundaryColumn.Bytes() : 0;
        // A value that is no BLOB is read as its text, as the checks read it.
        const void* geometry = geometryColumn.Blob();
        const int geometrySize = !geometry              ? 0
                                 : geometryLength >= 0 ? (int)geometryLength
                                                       : geometryColumn.Bytes();
        if (const char* fault =
                FindStoredRowFault(id, type, boundary, boundarySize, geometry, geometrySize, m_VertexLayout)) {
            rows.refused.emplace_back(id, CString(fault));
            continue;
        }
        if (type == MAP_OBJECT_NODE) {
            if (!StoredKindIs(kind, storedType, storedKind, MAP_OBJECT_NODE))
                continue;
            CMapObject* object = CreateMapObject(MAP_OBJECT_NODE);
            if (!object)
                continue;
            node.id = (int)id;
            node.boundary = boundary;
            node.boundarySize = boundarySize;
            node.geometry = geometry;
            node.geometrySize = geometrySize;
            // The label record as the object reads it: an empty BLOB is
            // none, and a value of another class is read as its text.
            node.labelRecord = labelLength == 0 ? nullptr : label.Blob();
            node.labelSize = !node.labelRecord ? 0 : labelLength > 0 ? (int)labelLength : label.Bytes();
            CMapObject::ReadOwnColumns(stmt, node);
            object->LoadFromStoredRow(node);
            TakePointObject(object, id, values);
            takeLoadedBounds();
            continue;
        }
        CDoubleRect rect;
        rect.ReadRecord(boundary, boundarySize);
        ++rows.soundCount;
        UniteBounds(rows.soundBounds, rect);
        if (kept == SoundRowsKept::kIds) {
            if (IsIndexableRect(rect.left, rect.top, rect.right, rect.bottom))
                rows.ids.push_back((int)id);
            continue;
        }
        CRTree::Branch branch;
        if (!MakeIndexBranch((int)id, rect, branch))
            continue;
        rows.entries.push_back(branch);
        if (kept == SoundRowsKept::kEntriesAndRecords)
            rows.recordEdges.push_back({rect.left, rect.top, rect.right, rect.bottom});
    }
    return rows;
}

// A file's rows as its writer saw them (LayerRowsSeen.cpp): the nodes and
// texts are the only rows read again, to be loaded.
CMapLayer::StoredRows CMapLayer::TakeSeenRows(CRowsSeen& seen, StoredLayoutEvidence& evidence)
{
    seen.PutInIdOrder();
    StoredRows rows = std::move(seen.m_Rows);
    evidence = seen.m_Evidence;
    std::vector<long long> points = std::move(seen.m_PointIds);
    if (!m_pDatabase)
        return rows;
    NotePointsDataVersion();
    // The rows the writer kept for drawing are the file's as this connection
    // opened it: nothing was written since. A row changed from now on is
    // forgotten as any kept row is.
    if (seen.m_Drawn.GetVertexLayout() == m_VertexLayout && seen.m_Drawn.HeldBytes() <= m_DrawnRows.GetBudget()) {
        try {
            const long long version = ReadDataVersion();
            const size_t budget = m_DrawnRows.GetBudget();
            m_DrawnRows = std::move(seen.m_Drawn);
            m_DrawnRows.SetBudget(budget);
            m_DrawnRows.TakeState(version, m_pDatabase->UnreportedChangeMark());
        } catch (const CSQLiteException&) {
            // Drawn from the file, as any layer's rows.
        }
    }
    if (points.empty())
        return rows;
    // The nodes and texts, in id order: looked up one by one where they are
    // few among the rows, else read in one walk of each table beside the ids.
    const bool few = points.size() * 8 < rows.soundCount + rows.refused.size() + points.size();
    CSQLiteStatement stmt;
    CValueRowScan values;
    if (few) {
        m_pDatabase->Prepare("select * from _MapGeoData where mapeID=?;", stmt);
    } else {
        CString sql;
        sql.Format("select * from _MapGeoData where mapeObjectType in(%d,%d) order by mapeID;", MAP_OBJECT_NODE,
                   MAP_OBJECT_TEXT);
        m_pDatabase->Prepare(sql, stmt);
        OpenValueScan(values);
    }
    if (stmt.IsEmpty())
        return rows;
    const size_t before = (size_t)m_PointObjects.GetCount();
    auto next = points.begin();
    const auto load = [&] {
        LoadPointRow(stmt, values);
        TakeLoadedBounds(m_PointObjects, before, rows.pointCount, rows.pointBoundsFinite, rows.pointBounds);
    };
    if (few) {
        // One read transaction for all the lookups, not one each: taking
        // and giving back the file's lock costs more than a lookup.
        const bool own = sqlite3_get_autocommit(m_pDatabase->GetHandle()) != 0 &&
                         m_pDatabase->Execute("BEGIN TRANSACTION;") == SQLITE_DONE;
        for (const long long id : points) {
            stmt.Reset();
            stmt.BindInt64(0, id);
            if (stmt.Step() == SQLITE_ROW)
                load();
        }
        stmt.Finalize();
        values.Finalize();
        if (own)
            m_pDatabase->Execute("COMMIT TRANSACTION;");
        return rows;
    }
    // The walk meets the refused nodes too: only the ids taken are loaded.
    while (next != points.end() && stmt.Step() == SQLITE_ROW) {
        const long long id = stmt.ColumnInt64(0);   // mapeID
        while (next != points.end() && *next < id)
            ++next;
        if (next != points.end() && *next == id)
            load();
    }
    return rows;
}

std::vector<CRTree::Branch> CMapLayer::ReadSoundEntries(const std::vector<int>& ids)
{
    std::vector<CRTree::Branch> entries;
    CSQLiteStatement stmt;
    if (!m_pDatabase || ids.empty())
        return entries;
    entries.reserve(ids.size());
    // Both in id order: a walk side by side. The boundary is read as the
    // pass that found the rows sound read it.
    m_pDatabase->Prepare("select mapeID, mapeBoundary from _MapGeoData order by mapeID;", stmt);
    auto next = ids.begin();
    while (!stmt.IsEmpty() && next != ids.end() && stmt.Step() == SQLITE_ROW) {
        const long long id = stmt.ColumnInt64(0);
        while (next != ids.end() && *next < id)
            ++next;
        if (next == ids.end() || *next != id)
            continue;
        const void* boundary = stmt.ColumnBlob(1);
        CDoubleRect rect;
        rect.ReadRecord(boundary, boundary ? stmt.ColumnBytes(1) : 0);
        CRTree::Branch branch;
        if (MakeIndexBranch(*next, rect, branch))
            entries.push_back(branch);
    }
    return entries;
}

void CMapLayer::ReadValuesOf(CValueRowScan& scan, long long id, CMapObject* object) const
{
    if (!m_pDatabase)
        return;
    CSQLiteStatement* found = scan.Find(*m_pDatabase, id);
    if (!found)
        return;
    CSQLiteStatement& values = *found;
    const int columns = values.ColumnCount();
    // An object without values gets one per field, each made with its text.
    const bool make = object->GetAttributeCount() == 0;
    const int fields = GetFieldCount();
    for (int i = 1; i < columns && (!make || i <= fields); ++i) {
        if (!make) {
            object->SetStoredAttributeColumn(i - 1, values, i);
            continue;
        }
        CMapFieldValue value(m_Fields[(size_t)i - 1]);
        value.SetStoredColumn(values, i);
        object->AddAttribute(value);
    }
    for (int i = object->GetAttributeCount(); make && i < fields; ++i)
        object->AddAttribute(CMapFieldValue(m_Fields[(size_t)i]));
    object->SetAttributesModified(FALSE);
}

void CMapLayer::ClearPointObjects()
{
    for (POSITION pos = m_PointObjects.GetHeadPosition(); pos;) {
        CMapObject* object = m_PointObjects.GetNext(pos);
        ForgetSelected(object);
        delete object;
    }
    m_PointObjects.RemoveAll();
    NoteNodeHitChange();
}

// ---------------------------------------------------------------- bounds
void CMapLayer::SetBounds(const CDoubleRect& bounds)
{
    if (bounds == m_rcBounds)
        return;
    m_rcBounds = bounds;
    if (m_pMap)
        m_pMap->RecalcExtent();
}

void CMapLayer::RecalcBounds()
{
    CollectAllEntries();
    const std::vector<LayerIndexEntry> entries(g_LayerEntryArray.GetData(),
                                               g_LayerEntryArray.GetData() + g_LayerEntryArray.GetSize());
    g_LayerEntryArray.SetSize(0);
    RecalcBoundsFrom(entries);
}

void CMapLayer::RecalcBoundsFrom(const std::vector<LayerIndexEntry>& entries)
{
    std::optional<CDoubleRect> indexed;
    for (const LayerIndexEntry& entry : entries)
        UniteBounds(indexed, entry.rect);
    RecalcBoundsFrom(indexed);
}

void CMapLayer::RecalcBoundsFrom(const std::optional<CDoubleRect>& indexed)
{
    std::optional<CDoubleRect> bounds = indexed;
    for (POSITION pos = m_PointObjects.GetHeadPosition(); pos;)
        UniteBounds(bounds, m_PointObjects.GetNext(pos)->GetBoundary());
    m_rcBounds = bounds.value_or(CDoubleRect());
}

void CMapLayer::RecalcBoundsFrom(const StoredRows& rows)
{
    // A union of finite edges is the same in whatever order it is taken: the
    // pass's union then stands for the walk, where the list holds just the
    // objects it was taken from. Elsewhere (a NaN, whose union depends on
    // the order) the list is walked.
    if (!rows.pointBoundsFinite || (size_t)m_PointObjects.GetCount() != rows.pointCount ||
        (rows.soundBounds && !IsFinite(*rows.soundBounds))) {
        RecalcBoundsFrom(rows.soundBounds);
        return;
    }
    std::optional<CDoubleRect> bounds = rows.soundBounds;
    if (rows.pointBounds)
        UniteBounds(bounds, *rows.pointBounds);
    m_rcBounds = bounds.value_or(CDoubleRect());
}

std::vector<LayerIndexEntry> CMapLayer::ExactIndexEntries()
{
    CollectAllEntries();
    std::vector<LayerIndexEntry> entries(g_LayerEntryArray.GetData(),
                                         g_LayerEntryArray.GetData() + g_LayerEntryArray.GetSize());
    g_LayerEntryArray.SetSize(0);
    if (entries.empty() || !m_pDatabase)
        return entries;
    // The stored boundaries in id order (the table's own), each taken where
    // its entry holds it: an entry its row disagrees with keeps its floats.
    std::vector<LayerIndexEntry> stored;
    CSQLiteStatement rows;
    CString sql;
    sql.Format("select mapeID, mapeBoundary from _MapGeoData where mapeObjectType!=%d and mapeObjectType!=%d "
               "order by mapeID;",
               MAP_OBJECT_NODE, MAP_OBJECT_TEXT);
    m_pDatabase->Prepare(sql, rows);
    while (!rows.IsEmpty() && rows.Step() == SQLITE_ROW) {
        LayerIndexEntry entry;
        entry.id = rows.ColumnInt(0);
        if (entry.rect.ReadRecord(rows.ColumnBlob(1), rows.ColumnBytes(1)))
            stored.push_back(entry);
    }
    rows.Finalize();
    for (LayerIndexEntry& entry : entries) {
        const auto at = std::lower_bound(stored.begin(), stored.end(), entry.id,
                                         [](const LayerIndexEntry& e, int id) { return e.id < id; });
        if (at == stored.end() || at->id != entry.id)
            continue;
        CDoubleRect exact = at->rect;
        exact.Normalize();
        if (entry.rect.left <= exact.left && exact.right <= entry.rect.right && entry.rect.bottom <= exact.bottom
            && exact.top <= entry.rect.top)
            entry.rect = exact;
    }
    return entries;
}

// ---------------------------------------------------------------- spatial index
bool CMapLayer::MakeIndexBranch(int id, const CDoubleRect& rect, CRTree::Branch& branch)
{
    if (!IsIndexableRect(rect.left, rect.top, rect.right, rect.bottom))
        return false;
    branch.rect = CRTree::Enclosing(rect.left, rect.bottom, rect.right, rect.top);
    branch.id = id;
    return true;
}

BOOL CMapLayer::IndexInsert(int id, const CDoubleRect& rect)
{
    CRTree::Branch branch;
    if (!MakeIndexBranch(id, rect, branch))
        return FALSE;
    const CRTree::Rect& r = branch.rect;
    return m_Index.Insert(r.minX, r.minY, r.maxX, r.maxY, id) ? TRUE : FALSE;
}

void CMapLayer::IndexRemove(int id, const CDoubleRect& rect, bool anywhere)
{
    const CRTree::Rect r = CRTree::Enclosing(rect.left, rect.bottom, rect.right, rect.top);
    if (m_Index.Remove(r.minX, r.minY, r.maxX, r.maxY, id) || !anywhere)
        return;
    struct Found {
        int id;
        bool found = false;
        CRTree::Rect rect{};
    } found{id};
    m_Index.ForEachEntry(
        [](int entry, const CRTree::Rect& r, void* context) {
            auto* f = static_cast<Found*>(context);
            if (entry != f->id)
                return true;
            f->found = true;
            f->rect = r;
            return false;
        },
        &found);
    if (found.found)
        m_Index.Remove(found.rect.minX, found.rect.minY, found.rect.maxX, found.rect.maxY, id);
}

void CMapLayer::IndexInsertObject(CMapObject* object)
{
    if (IsPointObjectType(object->GetType())) {
        m_PointObjects.AddTail(object);
        NoteNodeHitChange();
    } else {
        IndexInsert(object->GetMapeID(), object->GetBoundary());
    }
}

void CMapLayer::IndexRemoveObject(CMapObject* object)
{
    if (IsPointObjectType(object->GetType())) {
        if (POSITION pos = m_PointObjects.Find(object)) {
            m_PointObjects.RemoveAt(pos);
            NoteNodeHitChange();
        }
    } else {
        IndexRemove(object->GetMapeID(), object->GetBoundary());
    }
}

int CMapLayer::GetObjectCount() const
{
    return m_Index.Count() + (int)m_PointObjects.GetCount();
}

// ---------------------------------------------------------------- history
void CMapLayer::StepHistory(void (CMapObjectHistory::*step)(CMapLayer*))
{
    // Whatever the step changed before a failure is shown too.
    try {
        (m_History.*step)(this);
    } catch (...) {
        if (m_pMap)
            m_pMap->RecordsChanged(this);
        throw;
    }
    if (m_pMap)
        m_pMap->RecordsChanged(this);
}

void CMapLayer::Undo() { StepHistory(&CMapObjectHistory::Undo); }
void CMapLayer::Redo() { StepHistory(&CMapObjectHistory::Redo); }
