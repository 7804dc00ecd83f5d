#include "model/store/RecordedHeights.h"

#include "core/SQLiteDatabase.h"
#include "core/SQLiteException.h"
#include "core/SQLiteStatement.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {
// A table of the working file's own, which the layer's readers pass over.
const char kTable[] = "_RecordedHeights";

bool HasTable(CSQLiteDatabase& file)
{
    return file.QueryInt((CString("select count(*) from sqlite_master where type='table' and name='") + kTable +
                          "';")
                             .GetString()) == 1;
}

// The numbers of `text` (separated by spaces); false for anything else.
bool ReadNumbers(const std::string& text, std::vector<double>& numbers)
{
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        char* end = nullptr;
        const double value = std::strtod(word.c_str(), &end);
        if (end != word.c_str() + word.size() || !std::isfinite(value))
            return false;
        numbers.push_back(value);
    }
    return !numbers.empty();
}
}

void KeepRecordedHeights(CSQLiteDatabase& file, long long id, const std::vector<CString>& heights)
{
    CString text;
    for (const CString& height : heights)
        text += (text.IsEmpty() ? "" : " ") + height;
    file.ExecuteChecked((CString("create table if not exists ") + kTable +
                         " (mapeID INTEGER PRIMARY KEY, Heights TEXT NOT NULL);")
                            .GetString());
    CSQLiteStatement keep;
    file.Prepare((CString("insert or replace into ") + kTable + " values(?, ?);").GetString(), keep);
    if (keep.IsEmpty())
        throw CSQLiteException(sqlite3_errmsg(file.GetHandle()));
    keep.BindInt64(0, id);
    keep.BindText(1, text);
    file.ExecuteChecked(keep);
}

std::unordered_map<long long, std::vector<double>> ReadRecordedHeights(CSQLiteDatabase& file,
                                                                       const std::vector<long long>& ids)
{
    std::unordered_map<long long, std::vector<double>> heights;
    if (ids.empty() || !HasTable(file))
        return heights;
    CSQLiteStatement read;
    file.Prepare((CString("select Heights from ") + kTable + " where mapeID=?;").GetString(), read);
    if (read.IsEmpty())
        throw CSQLiteException(sqlite3_errmsg(file.GetHandle()));
    for (long long id : ids) {
        read.Reset();
        read.BindInt64(0, id);
        std::vector<double> numbers;
        if (read.Step() == SQLITE_ROW && ReadNumbers(std::string(read.ColumnTextView(0)), numbers))
            heights.emplace(id, std::move(numbers));
    }
    return heights;
}
