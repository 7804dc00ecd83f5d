// The page cache and memory map of a layer file's connection, and their
// tune for the opening's pass over its objects' table.
#include "model/layers/LayerReadTune.h"

#include "core/SQLiteDatabase.h"
#include "core/SQLiteException.h"
#include "core/SQLiteStatement.h"
#include "model/index/LayerIndexEntry.h"

#include <sqlite3.h>

void TuneForReading(CSQLiteDatabase& db)
{
    // Drawing, selections and hit tests read rows all over the file: a page
    // cache of a few tens of megabytes keeps them off the disk reads that the
    // default one of two megabytes leaves to every query, and the file's first
    // gigabyte is read through a memory map, so a repaint of a view whose rows
    // lie on more pages than that cache holds copies no page through a read.
    db.Execute("PRAGMA cache_size=-32768;");
    db.Execute("PRAGMA mmap_size=1073741824;");
}

namespace {
// At most one row in kIndexedShare indexed: with some ten rows to a page,
// fewer than half the pages then hold a row that drawing reads again.
constexpr long long kIndexedShare = 16;

// Whether the saved index holds entries for few of the table's `rows`; a
// file without a saved index tells nothing, and is read through the map.
bool FewRowsIndexed(CSQLiteDatabase& db, long long rows)
{
    CSQLiteStatement saved;
    db.Prepare("select length(SelProperty) from _MapProperty where ROWID=2;", saved);
    if (saved.IsEmpty() || saved.Step() != SQLITE_ROW)
        return false;
    // An index without entries holds NULL.
    const long long indexed = saved.ColumnInt64(0) / LayerIndexEntry::kRecordSize;
    return rows > 0 && indexed <= rows / kIndexedShare;
}
}

long long StoredIdRange(CSQLiteDatabase& db)
{
    // Each end is a query of its own: SQLite finds a lone min() or max() at
    // an end of the key, where one expression of both reads the whole table.
    return db.QueryInt64("select (select max(mapeID) from _MapGeoData) - (select min(mapeID) from _MapGeoData) + 1;");
}

// A query or pragma that fails here leaves a slower connection, not a wrong
// one: the pass reads the same rows either way.
OpeningPassTune::OpeningPassTune(CSQLiteDatabase& db, long long idRange)
{
    try {
        if (!FewRowsIndexed(db, idRange))
            return;
        m_Tuned = &db;
        db.Execute("PRAGMA mmap_size=0;");
        // A pass that reads each page once keeps only the pages on its way
        // down the table's tree: a quarter of a megabyte holds them, where
        // every page of a larger cache would be memory the connection
        // touches for the first time.
        db.Execute("PRAGMA cache_size=-256;");
    } catch (const CSQLiteException&) {
    }
}

OpeningPassTune::~OpeningPassTune()
{
    if (!m_Tuned)
        return;
    try {
        TuneForReading(*m_Tuned);
    } catch (const CSQLiteException&) {
    }
}
