// The values rows of a layer's objects, read beside a scan of their geometry
// rows. Both scans run in id order, so each values row is normally met by
// walking forward; a file whose tables do not come back in key order (a
// damaged b-tree) would then give objects no values although their rows are
// there, and an edit or a Delete and Undo would write those empty values
// over the cells. So a row the walk does not meet is looked up by its id:
// one seek, only for an object the walk missed.
#pragma once

#include "core/SQLiteStatement.h"

class CSQLiteDatabase;

class CValueRowScan {
public:
    // The walk: a query of _MapMetaData whose first column is mapeID, in id
    // order, already stepped to its first row (`more` false when it has none).
    CSQLiteStatement walk;
    bool more = false;

    // The statement positioned at the values row of `id`, or null when the
    // table has none. The row stays valid until the next call.
    CSQLiteStatement* Find(CSQLiteDatabase& db, long long id);
    // Ends both statements (a walk may hold bindings that are about to go).
    void Finalize();

private:
    CSQLiteStatement m_lookup;
};
