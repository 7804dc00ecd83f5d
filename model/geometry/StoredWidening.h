// The records of a layer file of float positions (version 211 and older)
// rewritten in the double layout (core/VertexRecord.h), column by column, for
// the upgrade of such a file. Each rewrite is total: it widens every position
// the column's layout places, as it stands, and copies every other byte, so
// that
//   - a sound record reads in the double layout exactly as it read in floats
//     (a float widens to a double without change);
//   - a record its reader refuses in floats is refused in doubles too: a size
//     that was wrong stays wrong, a coordinate that was not finite stays so,
//     and a separator stays a separator. No damaged row becomes readable
//     (as something else) by the upgrade.
// The positions each column holds (P a position record):
//   mapeGeoData   arc, chord, pie: two P, then the ellipse's doubles; line,
//                 node, polygon, polyline, spline and the multi-part kinds:
//                 nothing but P; every other kind no position
//   mapeLabelProp one P, then the font block
//   mapeProperty  text: one P at byte 284; image: per control point after the
//                 292-byte header, one P after two 32-bit image coordinates;
//                 every other kind no position
#pragma once

#include "platform/base/Afx.h"

#include <optional>
#include <vector>

// Where the property records of texts and images place their positions; the
// kinds' headers state the same (model/objects/MapText.h, MapImage.h).
constexpr int kStoredTextAnchorOffset = 284;
constexpr int kStoredImageHeaderSize = 292;
constexpr int kStoredImageFloatPointSize = 16;

// The double-layout form of a column of a row of `type`; nullopt when the
// column holds no position for that kind (it stays as it is).
std::optional<std::vector<BYTE>> WidenStoredGeometry(int type, const BYTE* data, int size);
std::vector<BYTE> WidenStoredLabel(const BYTE* data, int size);
std::optional<std::vector<BYTE>> WidenStoredProperty(int type, const BYTE* data, int size);
