// The values a user gave database layers for the vertices she draws
// (DrawnVertexValues.h), as the workspace keeps them beside the layers: a
// table another program made has no place of this program's for them.
//
// In the workspace: _TableDrawnVertex (LayerName, Height, Measure), the
// texts as typed, NULL for none given; one row per layer given any. The
// table is made only for a map with something to keep in it.
#pragma once

#include "platform/base/Afx.h"

#include "model/store/DrawnVertexValues.h"

#include <map>
#include <utility>
#include <vector>

class CSQLiteDatabase;

// The workspace's values by layer name; none for a workspace without them.
std::map<CString, DrawnVertexValues> ReadWorkspaceDrawnValues(CSQLiteDatabase& workspace);
// Writes `values` (by layer name; empty ones left out) as the workspace's,
// in its open transaction; the table is made only when there is one to write.
void WriteWorkspaceDrawnValues(CSQLiteDatabase& workspace,
                               const std::vector<std::pair<CString, DrawnVertexValues>>& values);
