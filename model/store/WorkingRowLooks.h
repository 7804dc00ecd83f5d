// The looks of rows of a working file filled from a table that keeps shapes
// and columns only: an object's style, its label's record and text, which
// the working file alone holds. A row read again from the table (another
// editor saved it) is written anew from the shape and columns; these are
// taken before and put back after, so that the object keeps how it looks.
#pragma once

#include "platform/base/Afx.h"

#include <optional>
#include <string>
#include <vector>

class CSQLiteDatabase;

class CWorkingRowLooks {
public:
    // Takes the looks of the rows `ids` of `file` (those it has).
    CWorkingRowLooks(CSQLiteDatabase& file, const std::vector<long long>& ids);
    // Puts them back into the rows of `file` that are there again.
    void PutBack(CSQLiteDatabase& file) const;

private:
    struct Look {
        long long id = 0;
        std::optional<std::string> property, labelRecord, labelText;
        long long attribute = 0;
    };
    std::vector<Look> m_Looks;
};
