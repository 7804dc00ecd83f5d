/*
 * Names object types for a conversion's closing message. ObjectKindName looks a type code up in a
 * table; ObjectKindCounts joins a map of per-type counts into one line with those names.
 */
#include "convert/ObjectKindNames.h"

#include <iterator>

const char* ObjectKindName(int objectType)
{
    // Indexed by the object type codes, rectangle (0) to spline (16).
    static const char* const names[] = {"rectangle", "rounded rectangle", "ellipse", "arc", "line", "node",
                                        "polygon", "polyline", "multi-part polygon", "multi-part polyline",
                                        "polygon with holes", "multi-part polygon with holes", "text", "image",
                                        "chord", "pie", "spline"};
    // A negative code, or one of 17 or above, gets the unknown-kind text instead of indexing past
    // the table.
    return objectType >= 0 && objectType < (int)std::size(names) ? names[objectType] : "object of an unknown kind";
}

CString ObjectKindCounts(const std::map<int, int>& counts)
{
    CString text;
    // std::map goes through the types in ascending order. {4: 2, 12: 1} gives "2 line(s), 1
    // text(s)", and an empty map gives an empty text.
    for (const auto& [type, count] : counts)
        text.AppendFormat("%s%d %s(s)", text.IsEmpty() ? "" : ", ", count, ObjectKindName(type));
    return text;
}
