// What the objects of a table another program made show of their own: such a
// table keeps shapes and columns only, and its rows open drawn with the
// layer's style and labelled from the layer's label field. An object's own
// style, its label's place and font, and a label text of its own are kept by
// the workspace beside the layer instead, by the table's key, for just the
// objects that differ from what the opening makes of their rows; the opening
// puts them back into the layer's working file before the layer reads it.
//
// In the workspace each part lies in a column of its own (_TableObjectLook:
// LayerName, ObjectKey, Style, LabelRecord, LabelText), NULL where the object
// takes what the opening makes. The layer's own row (ObjectKey NULL), for a
// layer whose label font is not the default, holds the label of an object
// with none of its own: unplaced, in that font. The table is made only for
// a map with something to keep in it.
#pragma once

#include "platform/base/Afx.h"

#include "core/MapLabel.h"

#include <map>
#include <optional>
#include <utility>
#include <vector>

class CSQLiteDatabase;

struct ObjectLook {
    long long key = 0;
    // For a table whose key is kept beside the objects (PgRowKeys.h): the
    // row's key, and `key` unused. Kept in ObjectKey as "key:" and the key,
    // a text no older reader takes for a row.
    std::optional<CString> rowKey;
    // The object's own style record; absent where it is drawn with the
    // layer's style (an own style whose row holds no record is empty).
    std::optional<std::vector<BYTE>> style;
    // Its label record; absent where it takes the layer's, empty for none.
    std::optional<std::vector<BYTE>> labelRecord;
    // Its label text; absent where the label field gives it.
    std::optional<CString> labelText;

    bool operator==(const ObjectLook& other) const
    {
        return key == other.key && rowKey == other.rowKey && style == other.style && labelRecord == other.labelRecord &&
               labelText == other.labelText;
    }
};

struct TableObjectLooks {
    // The field whose values label the objects without a text of their own
    // (as the workspace's layer row names it; not kept here).
    CString labelField;
    // The label record of an object without one of its own; empty: none.
    std::vector<BYTE> layerLabel;
    std::vector<ObjectLook> objects;   // in key order

    bool Empty() const { return layerLabel.empty() && objects.empty(); }
    // The layer's label font, where the layer's label record gives it.
    std::optional<MapLabelFontBlock> LabelFont() const;
};

// The looks `file` (a layer's working file, filled from such a table) holds
// beyond what an opening makes of its rows: `labelColumn` is the column of
// the layer's label field (empty for none), `labelFont` the layer's.
TableObjectLooks CollectObjectLooks(CSQLiteDatabase& file, const CString& labelColumn,
                                    const MapLabelFontBlock& labelFont);
// Puts `looks` into `file`, just filled from the table, in one transaction:
// the label texts from `labelColumn` (empty for none), the layer's label,
// then each object's own; a key no row has is passed over. Returns the keys
// of the rows that took a style of their own.
std::vector<long long> ApplyObjectLooks(CSQLiteDatabase& file, const TableObjectLooks& looks,
                                        const CString& labelColumn);

// For a working file that keeps its rows' keys beside the objects: `looks`
// by those keys (the objects without one, new and never saved, left out),
// as the workspace keeps them; and back by the ids this file gives those
// keys (a look of a whole-number ObjectKey is of the row of that key).
void LooksByRowKeys(CSQLiteDatabase& file, TableObjectLooks& looks);
void LooksByIds(CSQLiteDatabase& file, TableObjectLooks& looks);

// The workspace's looks by layer name; none for a workspace without them.
std::map<CString, TableObjectLooks> ReadWorkspaceObjectLooks(CSQLiteDatabase& workspace);
// Writes `looks` (by layer name) as the workspace's, in its open transaction:
// the table is made only when there is one to write, and left as it is when
// it holds them already.
void WriteWorkspaceObjectLooks(CSQLiteDatabase& workspace,
                               const std::vector<std::pair<CString, TableObjectLooks>>& looks);
