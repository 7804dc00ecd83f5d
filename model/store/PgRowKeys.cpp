// Object ids for the rows of another program's table, by their keys' text.
#include "model/store/PgRowKeys.h"

#include "core/SQLiteDatabase.h"
#include "core/SQLiteException.h"
#include "core/SQLiteStatement.h"

#include <sqlite3.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {
// A column's value as the key's text keeps it.
std::string ValueSql(const PgKeyColumn& column, const std::string& alias)
{
    // Example: column "code" with alias t gives t."code"::text.
    return (alias.empty() ? std::string() : alias + ".") + column.column + "::text";
}

// An array element in double quotes, its quotes and backslashes escaped.
void AppendElement(std::string& array, const std::string& value)
{
    array += '"';
    for (char c : value) {
        if (c == '"' || c == '\\')
            array += '\\';
        array += c;
    }
    array += '"';
}
}

// The whole-number flag only holds for a single key column; with several columns it is dropped, so
// IdAtOpening never takes a key's value as the id.
CPgRowKeys::CPgRowKeys(std::vector<PgKeyColumn> columns, bool wholeNumber)
    : m_Columns(std::move(columns)), m_WholeNumber(wholeNumber && m_Columns.size() == 1)
{
}

std::string CPgRowKeys::KeySql(const std::string& alias) const
{
    if (m_Columns.size() == 1)
        return ValueSql(m_Columns[0], alias);
    std::string sql = "concat(";
    for (size_t i = 0; i < m_Columns.size(); ++i) {
        const std::string value = ValueSql(m_Columns[i], alias);
        // Example: for columns a and b the text is concat(octet_length(a::text), ':', a::text,
        // octet_length(b::text), ':', b::text); values x1 and yz give "2:x12:yz", which Split
        // parses back.
        sql += (i ? ", " : "") + std::string("octet_length(") + value + "), ':', " + value;
    }
    return sql + ")";
}

std::string CPgRowKeys::MatchSql(int first, const std::string& alias) const
{
    std::string sql;
    for (size_t i = 0; i < m_Columns.size(); ++i) {
        if (i)
            sql += " AND ";
        // Example: first 3, columns a (uuid) and b (integer) give a = $3::text::uuid AND b =
        // $4::text::integer, so every parameter can be bound as text.
        sql += (alias.empty() ? std::string() : alias + ".") + m_Columns[i].column + " = $" +
               std::to_string(first + (int)i) + "::text::" + m_Columns[i].type;
    }
    return sql;
}

std::string CPgRowKeys::AmongSql(int first) const
{
    std::string columns, arrays;
    for (size_t i = 0; i < m_Columns.size(); ++i) {
        columns += (i ? ", " : "") + m_Columns[i].column;
        // unnest over several arrays pairs them element by element into rows, so the i-th elements
        // of all arrays form one key.
        arrays += (i ? ", " : "") + std::string("$") + std::to_string(first + (int)i) + "::text[]::" +
                  m_Columns[i].type + "[]";
    }
    // Each key column read through its own type, so that the key's index serves.
    return "(" + columns + ") IN (SELECT * FROM unnest(" + arrays + "))";
}

std::string CPgRowKeys::ByteOrderSql()
{
    // uuids and bytea are ordered as their bytes, which their text (hex
    // digits, lower case) orders alike; text only where the index's
    // collation is C or POSIX (the database's own where it has none) and
    // the database's encoding is UTF-8, the bytes the digests compare.
    // Any other collation (ICU, a language's) orders otherwise.
    // An index of another operator class (text_pattern_ops, ...) serves no
    // range of the type's own comparisons.
    return "CASE WHEN NOT EXISTS (SELECT 1 FROM pg_opclass oc WHERE oc.oid = k.indclass[0] AND oc.opcdefault) "
           "THEN NULL WHEN a.atttypid IN ('uuid'::regtype, 'bytea'::regtype) THEN '' "
           "WHEN a.atttypid IN ('text'::regtype, 'varchar'::regtype) AND getdatabaseencoding() = 'UTF8' THEN "
           "(SELECT quote_ident(n.nspname) || '.' || quote_ident(co.collname) FROM pg_collation co JOIN "
           "pg_namespace n ON n.oid = co.collnamespace JOIN pg_database d ON d.datname = current_database() "
           "WHERE co.oid = k.indcollation[0] AND co.collisdeterministic AND ((co.collprovider = 'c' AND "
           "co.collcollate IN ('C', 'POSIX')) OR (co.collprovider = 'd' AND coalesce(to_jsonb(d) ->> "
           "'datlocprovider', 'c') = 'c' AND d.datcollate IN ('C', 'POSIX')))) END";
}

long long CPgRowKeys::IdOf(std::string_view key)
{
    const auto at = m_Ids.find(key);
    if (at != m_Ids.end())
        return at->second;
    const long long id = NewId();
    // Set records the new pair and queues the id for Write.
    Set(id, key);
    return id;
}

long long CPgRowKeys::IdAtOpening(std::string_view key)
{
    // A key an id already holds keeps that id. Example: key "42" not yet held, with 42 unused,
    // becomes id 42 and moves m_Next to 43 if it was lower. A key like "-5", "12a" or one out of
    // range falls back to IdOf.
    if (m_WholeNumber && !m_Ids.count(key)) {
        const std::string digits(key);
        errno = 0;
        char* end = nullptr;
        const long long value = std::strtoll(digits.c_str(), &end, 10);
        // The INT_MAX limit matches the ceiling NewId keeps.
        if (errno == 0 && end && *end == '\0' && value > 0 && value <= INT_MAX && !m_Keys.count(value)) {
            Set(value, key);
            if (value >= m_Next)
                m_Next = value + 1;
            return value;
        }
    }
    return IdOf(key);
}

std::optional<long long> CPgRowKeys::Find(std::string_view key) const
{
    const auto at = m_Ids.find(key);
    return at == m_Ids.end() ? std::nullopt : std::optional<long long>(at->second);
}

const std::string* CPgRowKeys::KeyOf(long long id) const
{
    const auto at = m_Keys.find(id);
    return at == m_Keys.end() ? nullptr : &at->second;
}

void CPgRowKeys::Set(long long id, std::string_view key)
{
    const auto at = m_Keys.find(id);
    if (at != m_Keys.end()) {
        if (at->second == key)
            return;
        // The old key must leave m_Ids before kept.assign below rewrites the text that m_Ids' view
        // points to; otherwise the map's key would change under it.
        m_Ids.erase(at->second);
    }
    // A key another id held (a row deleted, its key given to a new one) is this id's now.
    const auto other = m_Ids.find(key);
    if (other != m_Ids.end() && other->second != id) {
        const long long was = other->second;
        m_Ids.erase(other);
        m_Keys.erase(was);
        // The evicted id is queued so that Write deletes its row from the working file.
        m_Unwritten.push_back(was);
    }
    std::string& kept = m_Keys[id];
    kept.assign(key.data(), key.size());
    // m_Ids' key views the string stored in m_Keys, whose node does not move as the map grows.
    m_Ids[kept] = id;
    m_Unwritten.push_back(id);
}

long long CPgRowKeys::NewId()
{
    // Example: m_Next 5 with ids 5 and 6 held returns 7 and leaves m_Next at 8.
    while (m_Keys.count(m_Next))
        ++m_Next;
    if (m_Next > INT_MAX)
        throw CPgError(CPgError::kOther, "The layer has no id left for another object.");
    return m_Next++;
}

std::vector<PgParam> CPgRowKeys::Params(const std::string& key) const
{
    std::vector<PgParam> params;
    const std::optional<std::vector<std::string>> values = Split(key);
    // A key that does not split into the key's columns is refused here with an error rather than
    // bound in part.
    if (!values)
        throw CPgError(CPgError::kOther, "A row's key is damaged.");
    for (const std::string& value : *values)
        params.push_back(PgParam::Text(value));
    return params;
}

std::vector<PgParam> CPgRowKeys::ArrayParams(const std::vector<long long>& ids) const
{
    std::vector<std::string> arrays(m_Columns.size(), "{");
    // first flips only after an id adds its values, so an id without a usable key adds no stray
    // comma; no ids gives "{}" for each column.
    bool first = true;
    for (long long id : ids) {
        const std::string* key = KeyOf(id);
        const std::optional<std::vector<std::string>> values = key ? Split(*key) : std::nullopt;
        if (!values)
            continue;
        for (size_t i = 0; i < arrays.size(); ++i) {
            if (!first)
                arrays[i] += ',';
            AppendElement(arrays[i], (*values)[i]);
        }
        first = false;
    }
    std::vector<PgParam> params;
    for (std::string& array : arrays)
        params.push_back(PgParam::Text(array + "}"));
    return params;
}

std::optional<std::vector<std::string>> CPgRowKeys::Split(const std::string& key) const
{
    if (m_Columns.size() == 1)
        return std::vector<std::string>{key};
    std::vector<std::string> values;
    size_t at = 0;
    for (size_t i = 0; i < m_Columns.size(); ++i) {
        const size_t colon = key.find(':', at);
        // The length prefix must be non-empty, at most 18 digits and all digits, which keeps the
        // count from overflowing; the count must also fit the text that follows.
        if (colon == std::string::npos || colon == at || colon - at > 18)
            return std::nullopt;
        size_t bytes = 0;
        for (size_t d = at; d < colon; ++d) {
            if (key[d] < '0' || key[d] > '9')
                return std::nullopt;
            bytes = bytes * 10 + (size_t)(key[d] - '0');
        }
        at = colon + 1;
        if (bytes > key.size() - at)
            return std::nullopt;
        values.push_back(key.substr(at, bytes));
        at += bytes;
    }
    // Text left over after the last value makes the key invalid. A single-column key is never
    // checked: its whole text is the value.
    if (at != key.size())
        return std::nullopt;
    return values;
}

void CPgRowKeys::Write(CSQLiteDatabase& db)
{
    // With nothing queued, the file is left untouched and the table is not created.
    if (m_Unwritten.empty())
        return;
    const std::string table = kFileTable;
    db.ExecuteChecked(("create table if not exists " + table + "(mapeID INTEGER PRIMARY KEY, RowKey TEXT NOT NULL);").c_str());
    CSQLiteStatement put, gone;
    db.Prepare(("insert or replace into " + table + " values (?, ?);").c_str(), put);
    db.Prepare(("delete from " + table + " where mapeID=?;").c_str(), gone);
    if (put.IsEmpty() || gone.IsEmpty())
        throw CSQLiteException(sqlite3_errmsg(db.GetHandle()));
    for (long long id : m_Unwritten) {
        const std::string* key = KeyOf(id);
        // An id that has a key is inserted or replaced; an id whose key was taken by another id is
        // deleted. Ids are replayed in the order they were queued, so the last change to an id
        // wins.
        CSQLiteStatement& stmt = key ? put : gone;
        stmt.Reset();
        stmt.BindInt64(0, id);
        if (key)
            stmt.BindText(1, CString(key->data(), (int)key->size()));
        if (stmt.Step() != SQLITE_DONE)
            throw CSQLiteException(sqlite3_errmsg(db.GetHandle()));
    }
    // The queue is cleared only after every step succeeds, so after a throw the same ids are
    // written again on the next call.
    m_Unwritten.clear();
}
