// A table of several geometry columns: the one a layer shows, chosen by
// name, and what the others ask of a row this layer adds.
#include "model/store/PgForeignRows.h"
#include "model/store/PgNames.h"
#include "model/store/PgTableStore.h"

#include "core/SQLiteDatabase.h"
#include "core/SQLiteStatement.h"

#include <sqlite3.h>

#include <algorithm>

int CPgTableStore::ChooseGeometryColumn(const CPgResult& geo)
{
    int chosen = 0;
    if (!m_GeometryName.IsEmpty()) {
        chosen = -1;
        for (int i = 0; i < geo.Rows() && chosen < 0; ++i)
            if (geo.Text(i, 0) == m_GeometryName)
                chosen = i;
        if (chosen < 0)
            throw CPgError(CPgError::kBadTable, "The table " + m_Schema + "." + m_Table +
                                                    " has no geometry column " + m_GeometryName +
                                                    " (it was removed or renamed).");
    }
    m_GeometryName = geo.Text(chosen, 0);
    m_GeometryNullable = !geo.Bool(chosen, 4);
    m_GeometryAttnum = geo.Int64(chosen, 6);
    m_FirstGeometry = chosen == 0;
    m_OtherGeometry.clear();
    m_AddRefusal.Empty();
    for (int i = 0; i < geo.Rows(); ++i) {
        if (i == chosen)
            continue;
        m_OtherGeometry.push_back(QuoteIdentifier(geo.Text(i, 0)));
        // A new row leaves the other columns to their defaults: one that
        // must hold a shape and has none would refuse every row added.
        if (m_AddRefusal.IsEmpty() && geo.Bool(i, 4) && !geo.Bool(i, 5))
            m_AddRefusal = "The table " + m_Schema + "." + m_Table + " requires a shape in its geometry column " +
                           geo.Text(i, 0) + " as well, which this layer (of the column " + m_GeometryName +
                           ") does not draw: no object can be added to it. Every change of the map is kept: "
                           "delete the objects added, or give the column " + geo.Text(i, 0) +
                           " a default in the table, then save again.";
    }
    return chosen;
}

std::pair<long long, std::string> CPgTableStore::WrittenRowKey(long long id) const
{
    if (!m_RowKeys)
        return {m_Oid, std::to_string(id)};
    const std::string* key = m_RowKeys->KeyOf(id);
    return {m_Oid, key ? *key : std::string()};
}

long long CPgTableStore::CheckedVersion(long long id) const
{
    const auto read = m_Versions.find(id);
    long long version = read == m_Versions.end() ? 0 : read->second;
    if (m_OtherGeometry.empty())
        return version;
    const std::pair<long long, std::string> key = WrittenRowKey(id);
    // Saved since by another layer of the table alone, and by no one else
    // if the row still has the version that save left.
    const auto& committed = m_Connection->RowsCommitted();
    const auto saved = committed.find(key);
    if (saved != committed.end() &&
        std::find(saved->second.before.begin(), saved->second.before.end(), version) != saved->second.before.end())
        version = saved->second.now;
    const auto& written = m_Connection->RowsWritten();
    const auto at = written.find(key);
    // Written by this map over another version than this layer read: the
    // check fails, as against any editor's change.
    if (at == written.end() || at->second.writer == this || at->second.before != version)
        return version;
    return at->second.now;
}

void CPgTableStore::NoteWrittenRow(long long id, long long checked, long long version)
{
    if (m_OtherGeometry.empty())
        return;
    const auto read = m_Versions.find(id);
    auto [at, added] = m_Connection->RowsWritten().try_emplace(WrittenRowKey(id));
    CPgConnection::WrittenRow& row = at->second;
    if (added)
        row.before = checked;
    // Written over another layer's save (of this transaction or one before):
    // the values that save gave are read again once this one is committed.
    if ((!added && row.writer != this) || read == m_Versions.end() || read->second != checked)
        row.shared = true;
    row.now = version;
    row.writer = this;
}

std::vector<std::string> CPgTableStore::ChangedFieldFlags(CSQLiteDatabase& db, const std::vector<long long>& ids) const
{
    const size_t count = m_Settings.fields.size();
    const auto flags = [count](const std::vector<bool>& changed) {
        std::string text = "{";
        for (size_t i = 0; i < count; ++i)
            text += std::string(i ? "," : "") + (changed[i] ? "t" : "f");
        return text + "}";
    };
    std::vector<std::string> all(ids.size(), flags(std::vector<bool>(count, true)));
    // The file's value columns by position, the fields' names not always theirs.
    const std::vector<CString> names = WorkingValueColumns(db);
    CSQLiteStatement changed;
    const char* const followed =
        "select count(*) from sqlite_temp_master where type = 'table' and name = 'kv_changed_values';";
    if (names.size() != count || db.QueryInt(followed) == 0)
        return all;
    db.Prepare("select col from temp.kv_changed_values where mapeID=?;", changed);
    if (changed.IsEmpty())
        return all;
    for (size_t r = 0; r < ids.size(); ++r) {
        std::vector<bool> given(count, false);
        changed.Reset();
        changed.BindInt64(0, ids[r]);
        while (changed.Step() == SQLITE_ROW) {
            const CString column = changed.ColumnText(0);
            for (size_t i = 0; i < count; ++i)
                if (names[i] == column)
                    given[i] = true;
        }
        all[r] = flags(given);
    }
    return all;
}

void CPgTableStore::ReadSharedRowsAgain()
{
    if (m_OtherGeometry.empty())
        return;
    const auto& written = m_Connection->RowsWritten();
    auto& committed = m_Connection->RowsCommitted();
    const auto take = [&](long long id) {
        const auto at = written.find(WrittenRowKey(id));
        if (at == written.end())
            return;
        if (at->second.shared)
            m_Deferred.push_back(id);
        // Each layer of the save notes it; once is enough.
        CPgConnection::CommittedRow& row = committed[at->first];
        if (row.now == at->second.now && !row.before.empty())
            return;
        row.before.push_back(at->second.before);
        if (row.now != 0)
            row.before.push_back(row.now);
        row.now = at->second.now;
    };
    for (const auto& [id, version] : m_Written)
        take(id);
    for (long long id : m_WrittenDeleted)
        take(id);
}
