// How a layer file's connection reads its pages: through a large page cache
// and a memory map for drawing, selections and hit tests, which read rows
// all over the file again and again; and, for the opening's pass over the
// objects' table of a layer of nodes and texts, through a small cache and
// no map, as that pass is the one reading of most of those pages.
#pragma once

class CSQLiteDatabase;

// The page cache and memory map every connection to a layer file reads through.
void TuneForReading(CSQLiteDatabase& db);

// The span of the objects' table's ids (0 for an empty table): the rows the
// pass may meet, found at the two ends of the table's key, not counted.
long long StoredIdRange(CSQLiteDatabase& db);

// Held over the opening's pass over the objects' table of `db`. Mapping a
// page of the file costs more than a read of it into the cache, and pays
// only where the page is read again: drawing reads again the rows of the
// kinds that stay in the file (those in the spatial index), never the rows
// of nodes and texts, which the layer keeps loaded. So where the saved
// index tells that few rows are indexed, the pass reads through a small
// cache without the map; TuneForReading is back when it ends,
// however it ends. Elsewhere the pass maps the pages that the first drawing
// reads again.
class OpeningPassTune {
public:
    // `idRange`: StoredIdRange(db).
    OpeningPassTune(CSQLiteDatabase& db, long long idRange);
    ~OpeningPassTune();
    OpeningPassTune(const OpeningPassTune&) = delete;
    OpeningPassTune& operator=(const OpeningPassTune&) = delete;

    // Whether the pass reads without the map.
    bool Unmapped() const { return m_Tuned != nullptr; }

private:
    // The connection tuned for the pass; null where it keeps the layer's tune.
    CSQLiteDatabase* m_Tuned = nullptr;
};
