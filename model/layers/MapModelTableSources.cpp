// Where a workspace's database layers lie, and their opening when the map is
// read again. The rows sit in a _TableLayer table of their own beside
// _LayerProperty, made only for a map with a database layer, so that the
// workspace of a map without one stays what it always was. A password is
// never written: the connection takes one typed earlier in the session
// (kept in memory only), or reads one from the service file or ~/.pgpass,
// or the server asks for none.
#include "model/layers/MapModel.h"

#include "core/SQLiteDatabase.h"
#include "core/SQLiteException.h"
#include "core/SQLiteStatement.h"
#include "model/layers/LayerFileCheck.h"
#include "model/layers/MapLayer.h"
#include "model/store/PgLayerStore.h"
#include "model/store/PgSessionPasswords.h"
#include "model/store/ServerWait.h"

#include <sqlite3.h>

#include <filesystem>
#include <system_error>

namespace {
// A server that does not answer must not hold the opening of the map long.
constexpr int kReopenTimeoutSeconds = 10;

// The geometry column came later: a workspace's table without it gains it
// when written again, and one read without it opens the first column.
const char* const kCreateTableLayer =
    "create table _TableLayer(LayerName VARCHAR(255), Service TEXT, Host TEXT, Port TEXT, DatabaseName TEXT, "
    "UserName TEXT, SslMode TEXT, SchemaName TEXT, TableName TEXT, GeometryColumn TEXT);";

bool HasColumnTableLayerColumn(CSQLiteDatabase* db)
{
    return db->QueryInt("select count(*) from pragma_table_info('_TableLayer') where name='GeometryColumn';") != 0;
}

void InsertSource(CSQLiteDatabase* db, const CString& name, const CMapModel::TableLayerSource& source)
{
    CSQLiteStatement stmt;
    db->Prepare("insert into _TableLayer(LayerName, Service, Host, Port, DatabaseName, UserName, SslMode, "
                "SchemaName, TableName, GeometryColumn) values(?, ?, ?, ?, ?, ?, ?, ?, ?, ?);",
                stmt);
    const CString values[] = {name,
                              source.connection.service,
                              source.connection.host,
                              source.connection.port,
                              source.connection.database,
                              source.connection.user,
                              source.connection.sslMode,
                              source.schema,
                              source.table};
    for (int i = 0; i < 9; ++i)
        stmt.BindText(i, values[i]);
    // None for the first column of an older workspace's row, as it was read.
    if (!source.column.IsEmpty())
        stmt.BindText(9, source.column);
    db->ExecuteChecked(stmt);
}
}

void CMapModel::WriteTableSources(CSQLiteDatabase* db) const
{
    std::vector<std::pair<CString, TableLayerSource>> sources;
    for (POSITION pos = m_Layers.GetHeadPosition(); pos;) {
        const CMapLayer* layer = m_Layers.GetNext(pos);
        if (const CPgTableStore* store = TableOfStore(layer->GetStore()))
            sources.push_back({layer->GetName(),
                               {store->GetConnection().GetSettings(), store->GetSchema(), store->GetTable(),
                                store->GetGeometryColumnName()}});
    }
    // A layer the server did not open stays listed until it opens again.
    for (const KeptLayerRow& kept : m_KeptRows)
        if (kept.table)
            sources.push_back({kept.name, *kept.table});
    const bool exists =
        db->QueryInt("select count(*) from sqlite_master where type='table' and name='_TableLayer';") != 0;
    if (exists) {
        db->ExecuteChecked("delete from _TableLayer;");
        if (!HasColumnTableLayerColumn(db))
            db->ExecuteChecked("alter table _TableLayer add column GeometryColumn TEXT;");
    }
    else if (sources.empty())
        return;
    else
        db->ExecuteChecked(kCreateTableLayer);
    for (const auto& [name, source] : sources)
        InsertSource(db, name, source);
}

std::vector<std::pair<CString, CMapModel::TableLayerSource>> CMapModel::ReadTableSources(CSQLiteDatabase* db)
{
    std::vector<std::pair<CString, TableLayerSource>> sources;
    if (db->QueryInt("select count(*) from sqlite_master where type='table' and name='_TableLayer';") == 0)
        return sources;
    CSQLiteStatement stmt;
    const CString column = HasColumnTableLayerColumn(db) ? "GeometryColumn" : "NULL";
    db->Prepare("select LayerName, Service, Host, Port, DatabaseName, UserName, SslMode, SchemaName, TableName, " +
                    column + " from _TableLayer order by ROWID;",
                stmt);
    while (!stmt.IsEmpty() && stmt.Step() == SQLITE_ROW) {
        TableLayerSource source;
        source.connection.service = stmt.ColumnText(1);
        source.connection.host = stmt.ColumnText(2);
        source.connection.port = stmt.ColumnText(3);
        source.connection.database = stmt.ColumnText(4);
        source.connection.user = stmt.ColumnText(5);
        source.connection.sslMode = stmt.ColumnText(6);
        source.schema = stmt.ColumnText(7);
        source.table = stmt.ColumnText(8);
        if (stmt.ColumnType(9) != SQLITE_NULL)
            source.column = stmt.ColumnText(9);
        sources.push_back({stmt.ColumnText(0), source});
    }
    return sources;
}

CMapLayer* CMapModel::OpenWorkspaceTableLayer(const CString& name, const TableLayerSource& source,
                                              TableReopening& reopening, CString& problem, CString& notes,
                                              const TableObjectLooks* looks)
{
    for (TableReopening::Unreached& unreached : reopening.unreached)
        if (unreached.settings == source.connection) {
            unreached.layers.push_back(name);
            return nullptr;
        }
    CServerWait* wait = reopening.wait;
    const auto keepAlive = [wait]() { return !wait || wait->Continue(-1); };
    std::shared_ptr<CPgConnection> connection = FindTableConnection(source.connection);
    if (!connection) {
        if (wait)
            wait->Begin("Connecting to " + source.connection.Describe() + " ...", 0);
        try {
            // A password the user typed for this server earlier in the session, else ~/.pgpass or none.
            connection = CPgConnection::Connect(source.connection, SessionPassword(source.connection),
                                                kReopenTimeoutSeconds, keepAlive);
        } catch (const CPgError& e) {
            reopening.unreached.push_back({source.connection, e.GetMessage(), e.GetKind() == CPgError::kCancelled,
                                           {name}, e.GetKind() == CPgError::kAuthentication});
            return nullptr;
        }
    }
    if (wait)
        wait->Begin("Reading " + source.schema + "." + source.table + " ...", 0);
    CString error;
    CMapLayer* layer = nullptr;
    {
        // The table's catalogue and rows wait as connecting did.
        CPgConnection::WaitScope scope(*connection, keepAlive);
        layer = OpenTableLayer(connection, source.schema, source.table,
                               [wait](long long done) { return !wait || wait->Continue(done); }, error, notes,
                               looks, source.column);
    }
    if (!layer) {
        problem = "The database layer " + name + " (table " + source.schema + "." + source.table + " on " +
                  source.connection.Describe() + ") is not opened: " + error +
                  " It stays in the workspace and opens when the map is opened again.";
        return nullptr;
    }
    // The workspace's row names the layer, whatever the table is called.
    layer->SetName(name);
    return layer;
}

std::vector<CString> CMapModel::TableReopening::Problems() const
{
    std::vector<CString> problems;
    for (const Unreached& unreached : unreached) {
        CString names;
        for (const CString& layer : unreached.layers)
            names += (names.IsEmpty() ? "" : ", ") + layer;
        const bool one = unreached.layers.size() == 1;
        const CString layers = (one ? "The database layer " : "The database layers ") + names + " on " +
                               unreached.settings.Describe() + (one ? " is" : " are") + " not opened: ";
        if (unreached.refused) {
            // The server answered: waiting for it to be reachable would not help.
            const CString kept = one ? " It stays in the workspace" : " They stay in the workspace";
            problems.push_back(layers + unreached.reason + kept +
                               ": keep the password in ~/.pgpass, or add the table again with Layer > Add Database "
                               "Layer and the password.");
            continue;
        }
        const CString kept = one ? " It stays in the workspace and opens when the map is opened again"
                                 : " They stay in the workspace and open when the map is opened again";
        problems.push_back(layers + unreached.reason + kept +
                           (unreached.cancelled ? CString(".") : CString(" with the server reachable.")));
    }
    return problems;
}

BOOL CMapModel::ImportTableToFile(std::shared_ptr<CPgConnection> connection, const CString& schema,
                                  const CString& table, const CString& path,
                                  const std::function<bool(long long)>& progress, CString& error, CString* notes,
                                  const CString& column)
{
    // The copy is written by a map of its own, which knows nothing of this
    // map's files: a layer of this map in the file chosen is refused here,
    // before the table is read, and the file left as it is.
    if (IsOpenInMap(path)) {
        error = "The file " + path + " is a layer of this map: the table cannot be copied over it. Choose another file.";
        return FALSE;
    }
    if (IsDatabaseInUse(path)) {
        error = "The file " + path + " is in use by another map or program: the table cannot be copied over it.";
        return FALSE;
    }
    std::error_code ignored;
    const bool existed = std::filesystem::exists(path.GetString(), ignored);
    // The table is read into a working file by a map of its own, whose copy
    // is the new file; this map meets neither the table nor its server.
    CMapModel scratch;
    CString left;
    CMapLayer* layer =
        scratch.OpenTableLayer(std::move(connection), schema, table, progress, error, left, nullptr, column);
    if (!layer)
        return FALSE;
    if (notes)
        *notes = left;
    try {
        if (scratch.WriteLayerCopy(layer, path))
            return TRUE;
        error = "The layer file " + path + " cannot be written.";
    } catch (const CSQLiteException& e) {
        error = e.GetMessage();
    }
    // A file that was there before is the user's: the copy replaces it
    // only whole (staged, then moved), so a failure leaves it as it was.
    if (!existed)
        std::filesystem::remove(path.GetString(), ignored);
    return FALSE;
}
