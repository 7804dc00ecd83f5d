/*
 * Carries each object's own look between a database layer's file and the workspace's
 * _TableObjectLook table: its own style, its label record and its label text. CollectObjectLooks
 * reads _MapGeoData, joined to the label field in _MapMetaData, and keeps only what differs from
 * what the opening would make. ApplyObjectLooks writes such looks back into a file in one
 * transaction. ReadWorkspaceObjectLooks and WriteWorkspaceObjectLooks keep them by layer name; a
 * row with a NULL ObjectKey holds the layer's label record. LooksByRowKeys and LooksByIds turn
 * keys between mapeIDs and the row keys of CPgRowKeys::kFileTable, and drop looks that have no
 * match.
 */
#include "model/layers/TableObjectLooks.h"

#include "core/ObjectTypes.h"
#include "core/SQLiteDatabase.h"
#include "core/SQLiteException.h"
#include "core/SQLiteStatement.h"
#include "model/layers/MapObject.h"
#include "model/store/PgRowKeys.h"

#include <sqlite3.h>

#include <algorithm>
#include <cfloat>

namespace {
// Runs a statement kept for the next row: stepped, not finalized.
void StepDone(CSQLiteDatabase& db, CSQLiteStatement& stmt)
{
    // Any result but SQLITE_DONE throws, SQLITE_ROW included, so an update that yields rows counts
    // as a failure.
    if (stmt.Step() != SQLITE_DONE)
        throw CSQLiteException(db.ErrorText());
}

const char* const kCreateLooks = "create table _TableObjectLook(LayerName VARCHAR(255), ObjectKey INTEGER, "
                                 "Style BLOB, LabelRecord BLOB, LabelText TEXT);";

bool HasLooksTable(CSQLiteDatabase& db)
{
    return db.QueryInt("select count(*) from sqlite_master where type='table' and name='_TableObjectLook';") != 0;
}

// ObjectKey texts with this prefix hold row keys; reading skips every other text key.
const char* const kRowKeyPrefix = "key:";

bool HasRowKeys(CSQLiteDatabase& file)
{
    CSQLiteStatement stmt;
    // The table name is bound as a parameter rather than spliced into the SQL, so it needs no
    // quoting.
    file.Prepare("select count(*) from sqlite_master where type='table' and name=?;", stmt);
    if (stmt.IsEmpty())
        throw CSQLiteException(file.ErrorText());
    stmt.BindText(0, CString(CPgRowKeys::kFileTable));
    return stmt.Step() == SQLITE_ROW && stmt.ColumnInt(0) != 0;
}

bool ByKey(const ObjectLook& a, const ObjectLook& b)
{
    // Orders by numeric key, then by row key, with a missing row key taken as empty. After
    // LooksByRowKeys every key is 0, so those looks sort by their row-key text alone.
    if (a.key != b.key)
        return a.key < b.key;
    return a.rowKey.value_or(CString()) < b.rowKey.value_or(CString());
}

// A column as a record: absent for NULL, the bytes otherwise (none for an empty BLOB).
std::optional<std::vector<BYTE>> RecordOf(const CSQLiteStatement& stmt, int column)
{
    if (stmt.ColumnType(column) == SQLITE_NULL)
        return std::nullopt;
    // SQLite returns a null pointer for a zero-length BLOB, so the length is read only when there
    // is a pointer; an empty BLOB gives an empty vector, not nullopt.
    const auto* p = static_cast<const BYTE*>(stmt.ColumnBlob(column));
    return std::vector<BYTE>(p, p + (p ? stmt.ColumnBytes(column) : 0));
}

// Binds a record: NULL for none; an empty one as an empty BLOB, not NULL.
void BindRecord(CSQLiteStatement& stmt, int index, const std::optional<std::vector<BYTE>>& record)
{
    // Binding a null pointer would store NULL, so an empty record points at this byte with length
    // 0 to stay an empty BLOB.
    static const BYTE kEmpty = 0;
    if (!record)
        stmt.BindNull(index);
    else
        stmt.BindBlob(index, record->empty() ? &kEmpty : record->data(), (int)record->size(), SQLITE_TRANSIENT);
}

std::vector<BYTE> UnplacedLabel(const MapLabelFontBlock& font)
{
    CMapLabel unplaced;
    // Both anchor coordinates at FLT_MAX give the unplaced label, so two such records differ only
    // in their font block.
    unplaced.SetAnchor(CFloatPoint(FLT_MAX, FLT_MAX));
    unplaced.SetFontBlock(font);
    const CMapLabel::Record record = unplaced.ToRecord();
    return std::vector<BYTE>(record.begin(), record.end());
}

bool SameFont(const MapLabelFontBlock& a, const MapLabelFontBlock& b)
{
    // Fonts are compared by the kSize bytes each one writes, so any field that Write emits takes
    // part.
    BYTE x[MapLabelFontBlock::kSize], y[MapLabelFontBlock::kSize];
    a.Write(x);
    b.Write(y);
    return std::equal(x, x + MapLabelFontBlock::kSize, y);
}

// Runs `work` in a transaction of `db`, rolled back when it throws.
template <typename Work>
void InTransaction(CSQLiteDatabase& db, Work work)
{
    db.ExecuteChecked("BEGIN TRANSACTION;");
    try {
        work();
    } catch (...) {
        // The rollback uses Execute rather than ExecuteChecked, so a failed rollback cannot
        // replace the exception being rethrown.
        db.Execute("ROLLBACK TRANSACTION;");
        throw;
    }
    db.ExecuteChecked("COMMIT TRANSACTION;");
}
}

std::optional<MapLabelFontBlock> TableObjectLooks::LabelFont() const
{
    // The font block follows a double-layout vertex at the start of the record; a record shorter
    // than kRecordSize gives no font.
    const int at = VertexRecordSize(VertexLayout::Double);
    if (layerLabel.size() < (size_t)CMapLabel::kRecordSize)
        return std::nullopt;
    MapLabelFontBlock font;
    font.Read(layerLabel.data() + at);
    return font;
}

TableObjectLooks CollectObjectLooks(CSQLiteDatabase& file, const CString& labelColumn,
                                    const MapLabelFontBlock& labelFont)
{
    TableObjectLooks looks;
    // A label without a record of its own shows unplaced in the default
    // font, as the opening makes it; in another font of the layer's, the
    // layer's label record is kept and given to every row at the opening,
    // and a row without a record then keeps an empty one of its own.
    const std::vector<BYTE> unplaced = UnplacedLabel(labelFont);
    // With the default font, layerLabel stays empty, which means the layer has no label record to
    // hand out.
    if (!SameFont(labelFont, MapLabelFontBlock::Defaults()))
        looks.layerLabel = unplaced;
    // Without a label column the seventh selected value is a NULL, and each stored text is
    // compared against that.
    const CString derived = labelColumn.IsEmpty() ? CString("NULL") : "m." + SqlIdentifier(labelColumn);
    CSQLiteStatement rows;
    file.Prepare("select g.mapeID, g.mapeObjectType, g.mapeAttribute, g.mapeProperty, g.mapeLabelProp, "
                 "g.mapeLabelText, " +
                     derived + " from _MapGeoData g left join _MapMetaData m on m.mapeID = g.mapeID order by g.mapeID;",
                 rows);
    if (rows.IsEmpty())
        throw CSQLiteException(file.ErrorText());
    while (rows.Step() == SQLITE_ROW) {
        ObjectLook look;
        look.key = rows.ColumnInt64(0);
        const int type = rows.ColumnInt(1);
        // A text's or an image's property is no style: such objects never
        // reach the table, whose save refuses them.
        const bool ownStyle = (rows.ColumnInt64(2) & CMapObject::kUseLayerStyle) == 0;
        // An object has its own style only when its attribute lacks kUseLayerStyle. A NULL
        // property then becomes an empty vector, and ApplyObjectLooks writes that back as NULL.
        if (ownStyle && type != MAP_OBJECT_TEXT && type != MAP_OBJECT_IMAGE)
            look.style = RecordOf(rows, 3).value_or(std::vector<BYTE>());
        std::optional<std::vector<BYTE>> label = RecordOf(rows, 4);
        // Three cases. No record while the layer has one becomes an empty record, so applying
        // clears the layer record copied into that row. A record equal to the unplaced one in this
        // font is what the opening makes, so it is dropped. Any other record is kept.
        if (!label && !looks.layerLabel.empty())
            look.labelRecord = std::vector<BYTE>();
        else if (label && *label != unplaced)
            look.labelRecord = std::move(label);
        // A label's text as the label field gives it is the field's value
        // as text; none and an empty one show alike.
        const CString text = rows.ColumnText(5);
        // Only a stored text that differs from the field's value is kept, because applying first
        // rewrites every text from the field.
        if (text != rows.ColumnText(6))
            look.labelText = text;
        // Objects with nothing of their own are left out, so a layer with only opening looks gives
        // an empty list.
        if (look.style || look.labelRecord || look.labelText)
            looks.objects.push_back(std::move(look));
    }
    return looks;
}

std::vector<long long> ApplyObjectLooks(CSQLiteDatabase& file, const TableObjectLooks& looks,
                                        const CString& labelColumn)
{
    std::vector<long long> styled;
    // The steps are ordered so that later ones overwrite earlier ones: texts from the field, then
    // the layer's label record into every row, then each object's own style, label and text.
    InTransaction(file, [&]() {
        // As the label options give every row its text from the field.
        if (!labelColumn.IsEmpty()) {
            CSQLiteStatement values, update;
            file.Prepare("select mapeID, " + SqlIdentifier(labelColumn) + " from _MapMetaData;", values);
            file.Prepare("update _MapGeoData set mapeLabelText=? where mapeID=?;", update);
            if (values.IsEmpty() || update.IsEmpty())
                throw CSQLiteException(file.ErrorText());
            while (values.Step() == SQLITE_ROW) {
                update.Reset();
                update.BindText(0, values.ColumnText(1));
                update.BindInt64(1, values.ColumnInt64(0));
                StepDone(file, update);
            }
        }
        if (!looks.layerLabel.empty()) {
            CSQLiteStatement all;
            file.Prepare("update _MapGeoData set mapeLabelProp=?;", all);
            BindRecord(all, 0, looks.layerLabel);
            file.ExecuteChecked(all);
        }
        CString sql;
        // The style update also clears kUseLayerStyle. It skips texts and images, whose property
        // is no style, so their keys never reach styled.
        sql.Format("update _MapGeoData set mapeProperty=?1, mapeAttribute=mapeAttribute & ~%u where mapeID=?2 and "
                   "mapeObjectType not in (%d, %d);",
                   (unsigned)CMapObject::kUseLayerStyle, MAP_OBJECT_TEXT, MAP_OBJECT_IMAGE);
        CSQLiteStatement style, label, text;
        file.Prepare(sql, style);
        file.Prepare("update _MapGeoData set mapeLabelProp=?1 where mapeID=?2;", label);
        file.Prepare("update _MapGeoData set mapeLabelText=?1 where mapeID=?2;", text);
        if (style.IsEmpty() || label.IsEmpty() || text.IsEmpty())
            throw CSQLiteException(file.ErrorText());
        for (const ObjectLook& look : looks.objects) {
            if (look.style) {
                style.Reset();
                // No record: NULL, which the object reads as the layer's style copied.
                BindRecord(style, 0, look.style->empty() ? std::nullopt : look.style);
                style.BindInt64(1, look.key);
                StepDone(file, style);
                // sqlite3_changes counts the rows the last update touched, so only keys whose row
                // exists and is neither text nor image are returned as styled.
                if (sqlite3_changes(file.GetHandle()) > 0)
                    styled.push_back(look.key);
            }
            if (look.labelRecord) {
                label.Reset();
                // An empty label record is written as NULL, which undoes the layer record copied
                // into that row just before.
                BindRecord(label, 0, look.labelRecord->empty() ? std::nullopt : look.labelRecord);
                label.BindInt64(1, look.key);
                StepDone(file, label);
            }
            if (look.labelText) {
                text.Reset();
                text.BindText(0, *look.labelText);
                text.BindInt64(1, look.key);
                StepDone(file, text);
            }
        }
    });
    return styled;
}

namespace {
// A label record as a working file holds one (the double layout), or none:
// one of another size would be read as of another layout than the file's.
std::optional<std::vector<BYTE>> LabelRecordOf(const CSQLiteStatement& stmt, int column)
{
    std::optional<std::vector<BYTE>> record = RecordOf(stmt, column);
    // A non-empty record of any other size counts as absent; an empty one is kept, and it means
    // the label was cleared.
    if (record && !record->empty() && record->size() != (size_t)CMapLabel::kRecordSize)
        return std::nullopt;
    return record;
}
}

std::map<CString, TableObjectLooks> ReadWorkspaceObjectLooks(CSQLiteDatabase& workspace)
{
    std::map<CString, TableObjectLooks> looks;
    if (!HasLooksTable(workspace))
        return looks;
    CSQLiteStatement rows;
    workspace.Prepare("select LayerName, ObjectKey, Style, LabelRecord, LabelText from _TableObjectLook "
                      "order by ROWID;",
                      rows);
    while (!rows.IsEmpty() && rows.Step() == SQLITE_ROW) {
        // operator[] creates the layer's entry on first sight, so a layer appears even when every
        // one of its rows is skipped below.
        TableObjectLooks& layer = looks[rows.ColumnText(0)];
        // A NULL key marks the layer's own label-record row.
        if (rows.ColumnType(1) == SQLITE_NULL) {
            layer.layerLabel = LabelRecordOf(rows, 3).value_or(std::vector<BYTE>());
            continue;
        }
        // A key that is no whole number names no row, but for a row's key
        // kept beside the objects.
        ObjectLook look;
        if (rows.ColumnType(1) == SQLITE_TEXT) {
            const CString text = rows.ColumnText(1);
            if (text.Left(4) != kRowKeyPrefix)
                continue;
            // The four characters of the prefix are stripped, and the rest is the row key.
            look.rowKey = text.Mid(4);
        } else if (rows.ColumnType(1) == SQLITE_INTEGER) {
            look.key = rows.ColumnInt64(1);
        } else {
            continue;
        }
        look.style = RecordOf(rows, 2);
        look.labelRecord = LabelRecordOf(rows, 3);
        if (rows.ColumnType(4) != SQLITE_NULL)
            look.labelText = rows.ColumnText(4);
        layer.objects.push_back(std::move(look));
    }
    // A stable sort by key keeps table order among equal keys, so the comparison in
    // WriteWorkspaceObjectLooks sees the stored looks in a fixed order.
    for (auto& [name, layer] : looks)
        std::stable_sort(layer.objects.begin(), layer.objects.end(), ByKey);
    return looks;
}

void WriteWorkspaceObjectLooks(CSQLiteDatabase& workspace,
                               const std::vector<std::pair<CString, TableObjectLooks>>& looks)
{
    const bool exists = HasLooksTable(workspace);
    bool any = false;
    for (const auto& entry : looks)
        any = any || !entry.second.Empty();
    // With no table and nothing to keep, the workspace is left untouched.
    if (!exists && !any)
        return;
    if (exists) {
        // Unchanged, nothing is written.
        std::map<CString, TableObjectLooks> stored = ReadWorkspaceObjectLooks(workspace);
        std::map<CString, TableObjectLooks> wanted;
        for (const auto& [name, layer] : looks)
            if (!layer.Empty())
                wanted[name] = layer;
        const auto same = [](const TableObjectLooks& a, const TableObjectLooks& b) {
            return a.layerLabel == b.layerLabel && a.objects == b.objects;
        };
        // wanted drops empty layers, as the stored map holds none that were written. Equal names
        // and looks in the same order mean nothing is written.
        if (std::equal(stored.begin(), stored.end(), wanted.begin(), wanted.end(),
                       [&same](const auto& a, const auto& b) { return a.first == b.first && same(a.second, b.second); }))
            return;
        workspace.ExecuteChecked("delete from _TableObjectLook;");
    } else {
        workspace.ExecuteChecked(kCreateLooks);
    }
    CSQLiteStatement insert;
    workspace.Prepare("insert into _TableObjectLook values(?, ?, ?, ?, ?);", insert);
    if (insert.IsEmpty())
        throw CSQLiteException(workspace.ErrorText());
    for (const auto& [name, layer] : looks) {
        // The layer's row leaves ObjectKey NULL, which reading takes as the layer's label record.
        if (!layer.layerLabel.empty()) {
            insert.Reset();
            insert.BindText(0, name);
            BindRecord(insert, 3, layer.layerLabel);
            StepDone(workspace, insert);
        }
        for (const ObjectLook& look : layer.objects) {
            insert.Reset();
            insert.BindText(0, name);
            if (look.rowKey)
                insert.BindText(1, kRowKeyPrefix + *look.rowKey);
            else
                insert.BindInt64(1, look.key);
            BindRecord(insert, 2, look.style);
            BindRecord(insert, 3, look.labelRecord);
            if (look.labelText)
                insert.BindText(4, *look.labelText);
            StepDone(workspace, insert);
        }
    }
}

void LooksByRowKeys(CSQLiteDatabase& file, TableObjectLooks& looks)
{
    // Without the row-key table there is nothing to map, and the looks keep their ids.
    if (looks.objects.empty() || !HasRowKeys(file))
        return;
    CSQLiteStatement key;
    file.Prepare(CString("select RowKey from ") + CPgRowKeys::kFileTable + " where mapeID=?;", key);
    if (key.IsEmpty())
        throw CSQLiteException(file.ErrorText());
    std::vector<ObjectLook> kept;
    for (ObjectLook& look : looks.objects) {
        key.Reset();
        key.BindInt64(0, look.key);
        // A look whose id has no row key is dropped.
        if (key.Step() != SQLITE_ROW)
            continue;
        look.rowKey = key.ColumnText(0);
        // The key is zeroed so that ordering and comparison go by the row key alone.
        look.key = 0;
        kept.push_back(std::move(look));
    }
    std::stable_sort(kept.begin(), kept.end(), ByKey);
    looks.objects = std::move(kept);
}

void LooksByIds(CSQLiteDatabase& file, TableObjectLooks& looks)
{
    if (looks.objects.empty() || !HasRowKeys(file))
        return;
    CSQLiteStatement id;
    file.Prepare(CString("select mapeID from ") + CPgRowKeys::kFileTable + " where RowKey=?;", id);
    if (id.IsEmpty())
        throw CSQLiteException(file.ErrorText());
    std::vector<ObjectLook> kept;
    for (ObjectLook& look : looks.objects) {
        CString key;
        // A look without a row key has its numeric key formatted as text, because RowKey is
        // matched as text.
        if (look.rowKey)
            key = *look.rowKey;
        else
            key.Format("%lld", look.key);
        id.Reset();
        id.BindText(0, key);
        // A key with no matching mapeID drops its look.
        if (id.Step() != SQLITE_ROW)
            continue;
        look.key = id.ColumnInt64(0);
        look.rowKey.reset();
        kept.push_back(std::move(look));
    }
    // Sorted again, because new ids need not follow the order of the row keys they came from.
    std::stable_sort(kept.begin(), kept.end(), ByKey);
    looks.objects = std::move(kept);
}
