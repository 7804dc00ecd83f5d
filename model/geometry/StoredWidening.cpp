// Widening the float positions of an old layer file's records.
#include "model/geometry/StoredWidening.h"

#include "core/MapStyle.h"
#include "core/ObjectTypes.h"

namespace {
// Appends `size` bytes of `data` with every whole 4-byte float widened to a
// double and the remainder (under 4 bytes) copied.
void AppendWidened(std::vector<BYTE>& out, const BYTE* data, int size)
{
    int at = 0;
    for (; at + 4 <= size; at += 4) {
        BYTE wide[8];
        MapRecord::PutDouble(wide, (double)MapRecord::GetFloat(data + at));
        out.insert(out.end(), wide, wide + 8);
    }
    out.insert(out.end(), data + at, data + size);
}

void AppendCopy(std::vector<BYTE>& out, const BYTE* data, int size)
{
    if (size > 0)
        out.insert(out.end(), data, data + size);
}

// `size` bytes whose first `floatBytes` (at most) are floats and the rest copied.
std::vector<BYTE> WidenLeading(const BYTE* data, int size, int floatBytes)
{
    std::vector<BYTE> out;
    const int head = size < floatBytes ? size : floatBytes;
    out.reserve((size_t)size + (size_t)head);
    AppendWidened(out, data, head);
    AppendCopy(out, data + head, size - head);
    return out;
}
}

std::optional<std::vector<BYTE>> WidenStoredGeometry(int type, const BYTE* data, int size)
{
    if (!data || size < 0)
        return std::nullopt;
    switch (type) {
    case MAP_OBJECT_ARC:
    case MAP_OBJECT_CHORD:
    case MAP_OBJECT_PIE:
        // Start and end; the ellipse is a rectangle record of doubles already.
        return WidenLeading(data, size, 16);
    case MAP_OBJECT_LINE:
    case MAP_OBJECT_NODE:
    case MAP_OBJECT_POLYGON:
    case MAP_OBJECT_POLYLINE:
    case MAP_OBJECT_POLYPOLYGON:
    case MAP_OBJECT_POLYPOLYLINE:
    case MAP_OBJECT_ADVPOLYGON:
    case MAP_OBJECT_POLYADVPOLYGON:
    case MAP_OBJECT_SPLINE:
        return WidenLeading(data, size, size);
    default:
        return std::nullopt;
    }
}

std::vector<BYTE> WidenStoredLabel(const BYTE* data, int size)
{
    if (!data || size <= 0)
        return {};
    // A record too short to hold its anchor was no label and stays as short.
    if (size < 8)
        return std::vector<BYTE>(data, data + size);
    return WidenLeading(data, size, 8);
}

std::optional<std::vector<BYTE>> WidenStoredProperty(int type, const BYTE* data, int size)
{
    if (!data || size < 0)
        return std::nullopt;
    std::vector<BYTE> out;
    switch (type) {
    case MAP_OBJECT_TEXT:
        // A record without its whole anchor was no text record and stays so.
        if (size < kStoredTextAnchorOffset + 8)
            return std::nullopt;
        out.reserve((size_t)size + 8);
        AppendCopy(out, data, kStoredTextAnchorOffset);
        AppendWidened(out, data + kStoredTextAnchorOffset, 8);
        AppendCopy(out, data + kStoredTextAnchorOffset + 8, size - kStoredTextAnchorOffset - 8);
        return out;
    case MAP_OBJECT_IMAGE: {
        if (size < kStoredImageHeaderSize)
            return std::nullopt;
        AppendCopy(out, data, kStoredImageHeaderSize);
        int at = kStoredImageHeaderSize;
        // Whole control points only; a partial one is copied, and stays partial.
        for (; at + kStoredImageFloatPointSize <= size; at += kStoredImageFloatPointSize) {
            AppendCopy(out, data + at, 8);
            AppendWidened(out, data + at + 8, 8);
        }
        AppendCopy(out, data + at, size - at);
        return out;
    }
    default:
        return std::nullopt;
    }
}
