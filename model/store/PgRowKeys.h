// The keys of another program's table whose rows are not named by a single
// whole number the map's objects can take as their ids: a key of another
// type (uuid, text codes, ...), of several columns, or a whole number the
// table numbers no new rows for. Each row gets an object id of the map's
// own, and its key is kept beside it as text: one column's value as the
// server writes it, several as "<bytes>:<value>" each, one after the other,
// so that no value's text can be taken for another's. The key always goes
// to the server bound, each column's value cast to that column's type, never
// pasted into a statement.
//
// A whole-number key keeps its value as the row's id where it can (read at
// the opening, in the ids of a layer and not taken), so that the objects are
// named as the table names them; every other row, and a row read later,
// takes the next free id.
#pragma once

#include "platform/base/Afx.h"

#include "model/store/PgConnection.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CSQLiteDatabase;

struct PgKeyColumn {
    std::string column;   // quoted
    std::string type;     // format_type
};

class CPgRowKeys {
public:
    // The working file's table of the rows' keys: mapeID, RowKey.
    static constexpr const char* kFileTable = "_MapRowKey";

    explicit CPgRowKeys(std::vector<PgKeyColumn> columns, bool wholeNumber);

    const std::vector<PgKeyColumn>& Columns() const { return m_Columns; }

    // The key's text as the server makes it from a row of the table
    // (`alias`, empty for none).
    std::string KeySql(const std::string& alias = std::string()) const;
    // The row whose key columns are the parameters from `first` on.
    std::string MatchSql(int first, const std::string& alias = std::string()) const;
    // The rows whose keys are among those of parameters `first` on (a text
    // array per key column, as ArrayParams makes them).
    std::string AmongSql(int first) const;

    // The id of the row of `key`: the one it has, else a new one.
    long long IdOf(std::string_view key);
    // The id of a row read at the opening: its key's own value where it can.
    long long IdAtOpening(std::string_view key);
    // The id holding `key`; none for a key no id holds.
    std::optional<long long> Find(std::string_view key) const;
    // Null for an id no row of the table has (yet).
    const std::string* KeyOf(long long id) const;
    // The row of `id` is now that of `key` (its key was given or changed);
    // `key` is not a text this holds.
    void Set(long long id, std::string_view key);
    // An id for a new object, that no row has.
    long long NewId();

    // Each key column's value of `key`, bound as text.
    std::vector<PgParam> Params(const std::string& key) const;
    // A text array of each key column's values of `ids`' keys (those with one).
    std::vector<PgParam> ArrayParams(const std::vector<long long>& ids) const;
    // Each column's value of a key; none for a text that is no key of these columns.
    std::optional<std::vector<std::string>> Split(const std::string& key) const;

    // A key of one column whose index orders it as its text's bytes,
    // compared in collation `collate` (empty for a type without one): a
    // range of keys by their bytes is a range of the index. None otherwise.
    void SetByteOrder(std::string collate) { m_ByteOrder = std::move(collate); }
    // The column of the catalogue's reading of a key column (pg_attribute
    // `a`, of the key's pg_index `k`) that tells it: the collation, quoted,
    // '' for a type without one, NULL for a column not so ordered.
    static std::string ByteOrderSql();
    const std::optional<std::string>& ByteOrder() const { return m_ByteOrder; }

    // Keeps the key of each id written since the last call in `db`, the
    // layer's working file, beside its rows.
    void Write(CSQLiteDatabase& db);

private:
    std::vector<PgKeyColumn> m_Columns;
    bool m_WholeNumber = false;
    std::optional<std::string> m_ByteOrder;
    // Each key once: m_Ids looks at the text m_Keys holds (its elements
    // stay where they are as it grows), so that a table of a million keys
    // holds a million texts, not two.
    std::unordered_map<long long, std::string> m_Keys;
    std::unordered_map<std::string_view, long long> m_Ids;
    long long m_Next = 1;
    std::vector<long long> m_Unwritten;
};
