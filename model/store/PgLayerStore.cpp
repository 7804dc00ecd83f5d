/*
 * Adapts a CPgTableStore, which it owns, to the layer store's calls, and removes its working
 * folder when closed or destroyed. Layer settings become table settings through TableSettingsOf,
 * with each field given a quoted column name. The server's CPgError becomes a CLayerStoreError, or
 * a CSQLiteException when adding an object, with text the user can act on. BeginSave opens the
 * transaction, reconnecting first if the connection is closed; CommitSave or RollBackSave ends it,
 * and WriteChanges, KeepMine and ReadRowsAgain pass through to the table store.
 */
#include "model/store/PgLayerStore.h"
#include "model/store/PgNames.h"

#include "core/SQLiteDatabase.h"
#include "core/SQLiteException.h"

#include <climits>
#include <filesystem>
#include <system_error>

namespace {
// The server's error in a store's words: a Cancel stays one.
CLayerStoreError StoreErrorOf(const CPgError& e, bool toldWhatToDo = false)
{
    // Keeps a cancellation as a Cancelled error. `toldWhatToDo` marks a message that already tells
    // the user what to do.
    return e.GetKind() == CPgError::kCancelled ? CLayerStoreError::Cancelled(e.GetMessage())
                                               : CLayerStoreError(e.GetMessage(), toldWhatToDo);
}

// Holds a WaitScope on the connection for as long as the object returned by WaitThrough lives.
class CConnectionWait final : public CLayerStoreWait {
public:
    CConnectionWait(CPgConnection& connection, std::function<bool()> keepAlive)
        : m_Scope(connection, std::move(keepAlive))
    {
    }

private:
    CPgConnection::WaitScope m_Scope;
};
}

CPgLayerStore::CPgLayerStore(std::unique_ptr<CPgTableStore> table, const CString& workingFolder)
    : m_Table(std::move(table)), m_WorkingFolder(workingFolder)
{
}

// Closing here removes the working folder even when no one calls Close.
CPgLayerStore::~CPgLayerStore()
{
    Close();
}

// Copies the style, label field and fields; it always succeeds.
bool CPgLayerStore::GetKeptSettings(KeptLayerSettings& settings) const
{
    const TableLayerSettings& kept = m_Table->GetSettings();
    settings.style = kept.style;
    settings.labelField = kept.labelField;
    settings.fields.clear();
    for (const TableField& f : kept.fields)
        settings.fields.emplace_back(f.name, f.type, f.width);
    return true;
}

bool CPgLayerStore::SettingsDiffer(const KeptLayerSettings& settings) const
{
    return m_Table->SettingsDiffer(TableSettingsOf(settings));
}

std::vector<CString> CPgLayerStore::FieldDropsToConfirm(const KeptLayerSettings& settings) const
{
    return m_Table->FieldDropsToConfirm(TableSettingsOf(settings));
}

std::vector<FieldRename> CPgLayerStore::FieldRenamesToConfirm(const KeptLayerSettings& settings) const
{
    return m_Table->FieldRenamesToConfirm(TableSettingsOf(settings));
}

void CPgLayerStore::CarrySettings(const KeptLayerSettings& settings)
{
    try {
        m_Table->CarrySettings(TableSettingsOf(settings));
    } catch (const CPgError& e) {
        // A kFieldsChanged message already says what to do.
        throw StoreErrorOf(e, e.GetKind() == CPgError::kFieldsChanged);
    }
}

CString CPgLayerStore::TakeLossNotice()
{
    CPgConnection& connection = m_Table->GetConnection();
    // Without a reported loss, the notice is empty.
    if (!connection.TakeLoss())
        return CString();
    return "The database server " + connection.GetSettings().Describe() +
           " cannot be reached: editing and recording go on, and everything is kept for the next save.";
}

// Each field's column is the quoted identifier of FieldColumnName of its name, so the table store
// gets a name ready for SQL.
TableLayerSettings TableSettingsOf(const KeptLayerSettings& settings)
{
    TableLayerSettings table;
    table.style = settings.style;
    table.labelField = settings.labelField;
    for (const CMapField& f : settings.fields) {
        TableField field;
        field.name = f.GetName();
        field.type = f.GetType();
        field.width = f.GetWidth();
        field.column = QuoteIdentifier(FieldColumnName(f.GetName()));
        table.fields.push_back(field);
    }
    return table;
}

// The refusal is set when choosing the geometry column: another geometry column is NOT NULL with
// no default, so every insert would fail. The reconnect happens only when the caller can wait, no
// id is at hand, and the connection is closed and not in use.
long long CPgLayerStore::TakeNewId(CSQLiteDatabase*, long long, const CString& layerName,
                                   const std::function<bool()>& keepAlive)
{
    // Another geometry column would refuse the row: said before the object is drawn.
    if (!m_Table->GetAddRefusal().IsEmpty())
        throw CSQLiteException(m_Table->GetAddRefusal());
    long long id = 0;
    try {
        // A caller that may wait has a connection the server cut made again
        // first, as a save has: the ids come once the server is back.
        CPgConnection& connection = m_Table->GetConnection();
        if (keepAlive && !m_Table->NewIdAtHand() && !connection.IsOpen() && !connection.InUse()) {
            CPgConnection::WaitScope scope(connection, keepAlive);
            connection.Reconnect();
        }
        id = m_Table->TakeNewId(keepAlive);
    } catch (const CPgError& e) {
        if (e.GetKind() == CPgError::kCancelled)
            throw CSQLiteException("No object was added to the layer " + layerName +
                                   ": the wait for new ids from the database server was cancelled. Nothing else "
                                   "changed; try again once the server answers.");
        throw CSQLiteException("No new object can be added to the layer " + layerName +
                               " while the database server cannot be reached: " + e.GetMessage());
    }
    // Ids are kept within 1 to INT_MAX: 0, negatives and 2147483648 are refused.
    if (id <= 0 || id > INT_MAX)
        throw CSQLiteException("The table " + m_Table->GetTable() +
                               " gave an id beyond the ids of a layer: no object can be added to it.");
    return id;
}

void CPgLayerStore::BeginSave()
{
    CPgConnection& connection = m_Table->GetConnection();
    try {
        // A failed reconnect becomes kUnreachable, which the catch turns into a store error like
        // any other.
        if (!connection.IsOpen() && !connection.Reconnect())
            throw CPgError(CPgError::kUnreachable,
                           "The database server " + connection.GetSettings().Describe() + " cannot be reached.");
        connection.Begin();
    } catch (const CPgError& e) {
        throw StoreErrorOf(e);
    }
}

std::vector<TableConflict> CPgLayerStore::WriteChanges(CSQLiteDatabase& file, double tolerance)
{
    try {
        return m_Table->Push(file, tolerance);
    } catch (const CPgError& e) {
        // A table's own refusal (a shape or value it cannot hold) says what to do.
        throw StoreErrorOf(e, e.GetKind() == CPgError::kBadTable);
    }
}

void CPgLayerStore::CommitSave()
{
    try {
        m_Table->GetConnection().Commit();
    } catch (const CPgError& e) {
        throw StoreErrorOf(e);
    }
}

void CPgLayerStore::SaveCommitted(CSQLiteDatabase& file)
{
    // A connection made again at the save listens anew by itself.
    m_Table->Committed(file);
}

std::unique_ptr<CLayerStoreWait> CPgLayerStore::WaitThrough(std::function<bool()> keepAlive)
{
    return std::make_unique<CConnectionWait>(m_Table->GetConnection(), std::move(keepAlive));
}

void CPgLayerStore::RollBackSave()
{
    m_Table->GetConnection().Rollback();
}

void CPgLayerStore::KeepMine(const TableConflict& conflict)
{
    try {
        m_Table->KeepMine(conflict);
    } catch (const CPgError& e) {
        throw StoreErrorOf(e);
    }
}

// Counts the rows in temp.kv_changed for the id; any row means a change. The id is an integer, so
// it is formatted straight into the SQL.
bool CPgLayerStore::ChangedHere(CSQLiteDatabase& file, long long id) const
{
    // A read-only table's working file holds no change of the map's.
    if (m_Table->IsReadOnly())
        return false;
    CString sql;
    sql.Format("select count(*) from temp.kv_changed where mapeID=%lld;", id);
    return file.QueryInt(sql) != 0;
}

void CPgLayerStore::ReadRowsAgain(CSQLiteDatabase& file, const std::vector<long long>& ids)
{
    try {
        m_Table->ReadRowsAgain(file, ids);
    } catch (const CPgError& e) {
        throw StoreErrorOf(e);
    }
}

// Clearing the folder name makes a second call do nothing. Removal errors land in `error` and are
// not reported.
void CPgLayerStore::Close()
{
    if (m_WorkingFolder.IsEmpty())
        return;
    std::error_code error;
    std::filesystem::remove_all(m_WorkingFolder.GetString(), error);
    m_WorkingFolder.Empty();
}

// Gives null for a store of another kind.
const CPgTableStore* TableOfStore(const CLayerStore& store)
{
    const auto* table = dynamic_cast<const CPgLayerStore*>(&store);
    return table ? &table->GetTable() : nullptr;
}
