// The height and the measure a user gives a layer for the vertices she
// draws, where its table (another program's) keeps one with every vertex
// and the map's objects hold neither: a point added by hand would otherwise
// be refused at the save, as none is ever made up. They are hers alone to
// give, kept by the workspace beside the layer as typed, and written at the
// save as the double those digits read as.
#pragma once

#include "platform/base/Afx.h"

#include <optional>

// What a layer's table keeps with every vertex beyond its position.
struct DrawnVertexNeeds {
    bool heights = false, measures = false;
    bool Any() const { return heights || measures; }
};

// The values as typed; empty: none given.
struct DrawnVertexValues {
    CString height, measure;
    bool Empty() const { return height.IsEmpty() && measure.IsEmpty(); }
    bool operator==(const DrawnVertexValues& other) const
    {
        return height == other.height && measure == other.measure;
    }
    bool operator!=(const DrawnVertexValues& other) const { return !(*this == other); }
};

// The number a decimal as typed writes ("-12.5", "1e3", a point before the
// fraction whatever the user's locale), the double nearest its digits.
// None, with `why` (one sentence for the user), for anything else: empty,
// blanks, a comma, NaN, an infinity, a number beyond a double's range or
// so small it would read as zero though its digits are not.
std::optional<double> ReadGivenNumber(const CString& text, CString& why);
