/*
 * Keeps the heights recorded for each object's vertices in a table of the working file, one row
 * per object holding its vertices as a text of "x y height" triples. KeepRecordedHeights creates
 * the table on first use and replaces the object's row. DropRecordedHeights and
 * ReadRecordedHeights first look for the table, so a file where nothing was ever kept is left
 * unchanged and reads as having no heights.
 */
#include "model/store/RecordedHeights.h"

#include "core/SQLiteDatabase.h"
#include "core/SQLiteException.h"
#include "core/SQLiteStatement.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {
// A table of the working file's own, which the layer's readers pass over:
// each object's vertices as "x y height" triples, separated by spaces.
const char kTable[] = "_RecordedHeights";

bool HasTable(CSQLiteDatabase& file)
{
    // Exactly one row in sqlite_master with this name and type 'table' means the table exists.
    return file.QueryInt((CString("select count(*) from sqlite_master where type='table' and name='") + kTable +
                          "';")
                             .GetString()) == 1;
}

// The vertices of `text`; false for anything but whole triples of numbers.
bool ReadVertices(const std::string& text, std::vector<KeptVertex>& vertices)
{
    std::istringstream words(text);
    std::vector<double> numbers;
    for (std::string word; words >> word;) {
        char* end = nullptr;
        const double value = std::strtod(word.c_str(), &end);
        // A word with trailing characters, such as "1.5m", leaves `end` short of its end; "inf"
        // and "nan" parse but are refused here.
        if (end != word.c_str() + word.size() || !std::isfinite(value))
            return false;
        numbers.push_back(value);
    }
    // No numbers, or a count that is not a multiple of three (say 4), gives no vertices at all;
    // nothing was pushed yet.
    if (numbers.empty() || numbers.size() % 3 != 0)
        return false;
    for (size_t i = 0; i < numbers.size(); i += 3)
        vertices.push_back(KeptVertex{numbers[i], numbers[i + 1], numbers[i + 2], 0.0});
    return true;
}
}

void KeepRecordedHeights(CSQLiteDatabase& file, long long id, const std::vector<RecordedHeight>& vertices)
{
    std::string text;
    char position[64];
    for (const RecordedHeight& v : vertices) {
        // Seventeen digits give back the very double the object holds.
        std::snprintf(position, sizeof position, "%.17g %.17g ", v.x, v.y);
        if (!text.empty())
            text += ' ';
        text += position;
        // The height's own digits are written, not reformatted, so the save reads back the value
        // they spell.
        text += v.height.GetString();
    }
    file.ExecuteChecked((CString("create table if not exists ") + kTable +
                         " (mapeID INTEGER PRIMARY KEY, Vertices TEXT NOT NULL);")
                            .GetString());
    CSQLiteStatement keep;
    // The id is the primary key, so "insert or replace" puts this text in place of any row kept
    // for the object before.
    file.Prepare((CString("insert or replace into ") + kTable + " values(?, ?);").GetString(), keep);
    // An empty statement means Prepare failed; SQLite's last message goes with the exception.
    if (keep.IsEmpty())
        throw CSQLiteException(sqlite3_errmsg(file.GetHandle()));
    keep.BindInt64(0, id);
    keep.BindText(1, text.c_str());
    file.ExecuteChecked(keep);
}

void DropRecordedHeights(CSQLiteDatabase& file, long long id)
{
    // With no table nothing was kept, and the table is not created just to delete from it.
    if (!HasTable(file))
        return;
    CSQLiteStatement drop;
    file.Prepare((CString("delete from ") + kTable + " where mapeID=?;").GetString(), drop);
    if (drop.IsEmpty())
        throw CSQLiteException(sqlite3_errmsg(file.GetHandle()));
    drop.BindInt64(0, id);
    file.ExecuteChecked(drop);
}

std::unordered_map<long long, std::vector<KeptVertex>> ReadRecordedHeights(CSQLiteDatabase& file,
                                                                           const std::vector<long long>& ids)
{
    std::unordered_map<long long, std::vector<KeptVertex>> heights;
    if (ids.empty() || !HasTable(file))
        return heights;
    CSQLiteStatement read;
    file.Prepare((CString("select Vertices from ") + kTable + " where mapeID=?;").GetString(), read);
    if (read.IsEmpty())
        throw CSQLiteException(sqlite3_errmsg(file.GetHandle()));
    for (long long id : ids) {
        // One prepared statement serves every id; it is reset before being bound again.
        read.Reset();
        read.BindInt64(0, id);
        std::vector<KeptVertex> vertices;
        // An id with no row, or whose text does not parse, is left out of the map.
        if (read.Step() == SQLITE_ROW && ReadVertices(std::string(read.ColumnTextView(0)), vertices))
            heights.emplace(id, std::move(vertices));
    }
    return heights;
}
