// The shapes a save writes into a table whose stored shapes hold more than
// the map's objects (PgKeptShape.h): read as stored at the save, in its
// transaction, matched, and the moved vertices transformed back by the
// server in one statement.
#include "model/store/PgTableStore.h"

#include "core/VertexRecord.h"
#include "model/store/PgFieldMerge.h"
#include "model/store/PgGeometry.h"
#include "model/store/PgKeptShape.h"
#include "model/store/PgNames.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>

namespace {
// Doubles as the server reads them back to the very bit.
std::string Doubles(const std::vector<double>& values)
{
    std::string text = "{";
    char number[32];
    for (size_t i = 0; i < values.size(); ++i) {
        std::snprintf(number, sizeof number, "%.17g", values[i]);
        text += (i ? "," : "") + std::string(number);
    }
    return text + "}";
}

// The kinds of this program's layout a shape read from the geometry holds
// whole: the others (a text's words, an image, a curve) would be lost.
bool HeldByShape(long long kind)
{
    return kind >= 4 && kind <= 11;
}

const char* KindWords(long long kind)
{
    switch (kind) {
    case 0: return "a rectangle";
    case 1: return "a rounded rectangle";
    case 2: return "an ellipse";
    case 3: return "an arc";
    case 12: return "a text";
    case 13: return "an image";
    case 14: return "a chord";
    case 15: return "a pie";
    case 16: return "a spline";
    default: return "an object of another kind";
    }
}

const char* const kKept = " Every change of the map is kept.";

// `points` from system `from` into `to`, by the server, in one statement.
void TransformBack(CPgConnection& connection, int from, int to, const std::vector<KeptVertex*>& points)
{
    std::vector<double> xs, ys;
    xs.reserve(points.size());
    ys.reserve(points.size());
    for (const KeptVertex* p : points) {
        xs.push_back(p->x);
        ys.push_back(p->y);
    }
    const CPgResult back = connection.Exec(
        "SELECT ST_X(p), ST_Y(p) FROM (SELECT n, ST_Transform(ST_SetSRID(ST_MakePoint(x, y), $3::integer), "
        "$4::integer) p FROM unnest($1::float8[], $2::float8[]) WITH ORDINALITY u(x, y, n)) t ORDER BY n",
        {PgParam::Text(Doubles(xs)), PgParam::Text(Doubles(ys)), PgParam::Text(std::to_string(from)),
         PgParam::Text(std::to_string(to))},
        true);
    if (back.Rows() != (int)points.size())
        throw CPgError(CPgError::kOther, "The server did not transform the moved vertices back.");
    for (size_t k = 0; k < points.size(); ++k) {
        points[k]->x = back.Double((int)k, 0);
        points[k]->y = back.Double((int)k, 1);
    }
}
}

bool CPgTableStore::TransformsBack()
{
    try {
        m_Connection->Exec("SELECT ST_Transform(ST_Transform(ST_SetSRID(ST_MakePoint(0, 0), $1::integer), "
                           "$2::integer), $1::integer)",
                           {PgParam::Text(std::to_string(m_Srid)), PgParam::Text(std::to_string(m_ShownSrid))});
        return true;
    } catch (const CPgError& e) {
        if (e.GetKind() != CPgError::kOther)
            throw;
        return false;
    }
}

namespace {
// The height the receiver gave at each position of `recorded` (map units);
// NaN where two recorded there differ, as which one a vertex there had
// cannot be told.
std::map<std::pair<double, double>, double> HeightsAt(const std::vector<KeptVertex>& recorded)
{
    std::map<std::pair<double, double>, double> at;
    for (const KeptVertex& v : recorded) {
        const auto [it, added] = at.emplace(std::make_pair(v.x, v.y), v.z);
        if (!added && !(it->second == v.z))
            it->second = std::nan("");
    }
    return at;
}

// The height recorded at `v`'s very position, if any.
std::optional<double> HeightAt(const std::map<std::pair<double, double>, double>& at, const KeptVertex& v)
{
    const auto found = at.find(std::make_pair(v.x, v.y));
    if (found == at.end() || std::isnan(found->second))
        return std::nullopt;
    return found->second;
}

// The values a vertex of a new object, or of a new part of a stored one,
// takes where the table keeps them with every vertex: the height the
// receiver gave at its very position, else the height and measure the user
// gave the layer. Read from her text once one is needed.
class GivenValues {
public:
    GivenValues(const DrawnVertexValues& drawn, const CString& table, const std::vector<KeptVertex>* recorded)
        : m_Drawn(drawn), m_Table(table)
    {
        if (recorded)
            m_RecordedAt = HeightsAt(*recorded);
    }

    // Gives the vertices of `runs` (of `target`; `positions` the same in
    // the map's system, where the heights were recorded) what `needs` asks.
    // Returns what none could be had for, the runs then as they were.
    DrawnVertexNeeds Give(std::vector<std::vector<KeptVertex>>& target,
                          const std::vector<std::vector<KeptVertex>>& positions, const std::vector<size_t>& runs,
                          DrawnVertexNeeds needs)
    {
        DrawnVertexNeeds lacking;
        std::vector<double> heights, measures;
        for (size_t run : runs) {
            for (const KeptVertex& v : positions[run]) {
                if (needs.heights) {
                    std::optional<double> height = HeightAt(m_RecordedAt, v);
                    if (!height)
                        height = Height();
                    lacking.heights = lacking.heights || !height;
                    heights.push_back(height.value_or(0.0));
                }
                if (needs.measures) {
                    const std::optional<double> measure = Measure();
                    lacking.measures = lacking.measures || !measure;
                    measures.push_back(measure.value_or(0.0));
                }
            }
        }
        if (lacking.Any())
            return lacking;
        size_t k = 0, l = 0;
        for (size_t run : runs)
            for (KeptVertex& v : target[run]) {
                if (needs.heights)
                    v.z = heights[k++];
                if (needs.measures)
                    v.m = measures[l++];
            }
        return lacking;
    }

private:
    std::optional<double> Height() { return Read(m_Drawn.height, "height", m_Height); }
    std::optional<double> Measure() { return Read(m_Drawn.measure, "measure", m_Measure); }
    // A text kept in the workspace that is no number (edited by hand) is
    // never taken for none given: the save is refused, saying so.
    std::optional<double> Read(const CString& text, const char* what, std::optional<std::optional<double>>& read)
    {
        if (!read) {
            CString why;
            read = text.IsEmpty() ? std::nullopt : ReadGivenNumber(text, why);
            if (!text.IsEmpty() && !*read)
                throw CPgError(CPgError::kBadTable, CString("The ") + what + " for drawn vertices the layer of the "
                                                        "table " + m_Table + " was given cannot be written: " + why +
                                                        kKept + " Correct it in Layer Properties, then save again.");
        }
        return *read;
    }

    const DrawnVertexValues& m_Drawn;
    CString m_Table;
    std::map<std::pair<double, double>, double> m_RecordedAt;
    std::optional<std::optional<double>> m_Height, m_Measure;
};

// The values `lacking` names, in a message's words, and where to give them.
CString LackingWords(DrawnVertexNeeds lacking)
{
    return lacking.heights && lacking.measures ? "height and a measure" : lacking.measures ? "measure" : "height";
}

CString GiveThemHint(DrawnVertexNeeds lacking)
{
    return "give the layer a " + LackingWords(lacking) + " for drawn vertices in Layer Properties";
}

std::vector<size_t> AllRuns(const KeptShape& shape)
{
    std::vector<size_t> runs(shape.runs.size());
    for (size_t r = 0; r < runs.size(); ++r)
        runs[r] = r;
    return runs;
}
}

std::vector<std::optional<std::string>> CPgTableStore::KeptShapes(const std::vector<long long>& ids,
                                                                  const std::vector<std::string>& shapes,
                                                                  bool inserted, const RecordedHeightsById& heights)
{
    const CString table = m_Schema + "." + m_Table;
    const DrawnVertexNeeds needs = GetDrawnVertexNeeds();
    std::vector<std::optional<std::string>> written(ids.size());
    // The rows as stored and as the map read them, in the save's transaction.
    std::unordered_map<long long, int> at;
    CPgResult stored;
    if (!inserted && !ids.empty()) {
        const std::string read = IsTransformed() ? "ST_AsEWKB(ST_Transform(" + m_GeometryColumn + ", " +
                                                       std::to_string(m_ShownSrid) + "))"
                                                 : "NULL::bytea";
        stored = m_Connection->Exec("SELECT " + HeldKeySql() + ", ST_AsEWKB(" + m_GeometryColumn + "), " + read +
                                        (m_Own ? std::string(", ") + PgLayerColumns::kKind + "::bigint" : "") +
                                        " FROM " + m_Qualified + " WHERE " + AmongSql(),
                                    AmongParams(ids), true);
        for (int r = 0; r < stored.Rows(); ++r)
            if (const std::optional<long long> id = HeldId(stored, r))
                at.emplace(*id, r);
    }
    // Each row to write: its new shape, and for a row stored, the shape as
    // stored and as the map read it.
    struct Row {
        bool write = false, wasStored = false;
        KeptShape changed, before, read;
        // The new shape's positions in the table's system, where not one the map read.
        std::vector<std::vector<KeptVertex>> back;
    };
    std::vector<Row> rows(ids.size());
    for (size_t i = 0; i < ids.size(); ++i) {
        const long long id = ids[i];
        Row& row = rows[i];
        const bool hasShape = !shapes[i].empty() && ReadKeptShape(shapes[i].data(), shapes[i].size(), row.changed);
        const auto found = at.find(id);
        const bool wasStored = found != at.end() && !stored.IsNull(found->second, 1);
        if (!hasShape) {
            // Nothing PostGIS holds: the row keeps its records alone.
            if (wasStored) {
                CString why;
                why.Format("The object %lld has no shape the table %s can hold (too few points).", id,
                           (LPCTSTR)table);
                throw CPgError(CPgError::kBadTable, why + kKept);
            }
            continue;
        }
        row.write = true;
        if (wasStored) {
            const int r = found->second;
            const int readColumn = IsTransformed() ? 2 : 1;
            row.wasStored = ReadKeptShape(stored.Data(r, 1), (size_t)stored.Length(r, 1), row.before) &&
                            ReadKeptShape(stored.Data(r, readColumn), (size_t)stored.Length(r, readColumn), row.read);
            if (row.wasStored && SamePositions(row.read, row.changed)) {
                row.write = false;   // the shape as read: its column is not written
                continue;
            }
            if (m_Own) {
                const long long kind = stored.Int64(r, 3);
                if (!HeldByShape(kind)) {
                    CString why;
                    why.Format("The object %lld is %s, which this map shows by its outline transformed from the "
                               "table's coordinate system: its shape can be changed only in a map of the table's "
                               "system, EPSG:%d.",
                               id, KindWords(kind), m_Srid);
                    throw CPgError(CPgError::kBadTable,
                                   why + kKept + " Undo the change of its shape, then save again.");
                }
            }
        }
        // A new shape: a column that keeps heights or measures with every
        // vertex takes those the receiver or the user gave, never made-up ones.
        if (!row.wasStored && !m_Own && m_ColumnDims > 0) {
            const auto recorded = needs.heights ? heights.find(id) : heights.end();
            GivenValues given(m_Drawn, table, recorded != heights.end() ? &recorded->second : nullptr);
            const DrawnVertexNeeds lacking =
                given.Give(row.changed.runs, row.changed.runs, AllRuns(row.changed), needs);
            if (lacking.Any()) {
                CString why;
                why.Format("The object %lld is new, and the table %s keeps a %s with every vertex, which the map's "
                           "objects do not hold: it cannot be written without making one up.",
                           id, (LPCTSTR)table, (LPCTSTR)LackingWords(lacking));
                throw CPgError(CPgError::kBadTable, why + kKept + " Delete the object, or add its vertices to an "
                                                                  "object of the table, or " +
                                                        GiveThemHint(lacking) + ", then save again.");
            }
            row.changed.hasZ = needs.heights;
            row.changed.hasM = needs.measures;
        }
    }

    // The positions the map did not read into the table's system, all in
    // one statement: one the server gives back as a stored vertex is that
    // vertex (moved here by a save before, and not since).
    std::vector<KeptVertex*> points;
    for (Row& row : rows) {
        if (!row.write)
            continue;
        row.back = row.changed.runs;
        std::set<std::pair<double, double>> read;
        for (const auto& run : row.read.runs)
            for (const KeptVertex& v : run)
                read.emplace(v.x, v.y);
        for (auto& run : row.back)
            for (KeptVertex& v : run)
                if (!read.count({v.x, v.y}))
                    points.push_back(&v);
    }
    if (IsTransformed() && !points.empty())
        TransformBack(*m_Connection, m_ShownSrid, m_Srid, points);

    std::vector<KeptShape> made(ids.size());
    for (size_t i = 0; i < ids.size(); ++i) {
        Row& row = rows[i];
        if (!row.write)
            continue;
        if (!row.wasStored) {
            made[i] = std::move(row.changed);
            made[i].runs = std::move(row.back);
            // Dimensions only where values were given above.
            made[i].hasZ = made[i].hasZ && needs.heights;
            made[i].hasM = made[i].hasM && needs.measures;
            continue;
        }
        KeptMatch match = MatchKeptShape(row.before, row.read, row.changed, row.back);
        // A vertex moved or added where the receiver gave a height (a track
        // grown since it was saved) takes that one, not one worked out.
        const auto recorded = needs.heights && match.shape.hasZ ? heights.find(ids[i]) : heights.end();
        if (m_ColumnDims == 1 && recorded != heights.end()) {
            const auto at = HeightsAt(recorded->second);
            for (const auto& [run, index] : match.moved)
                if (const std::optional<double> height = HeightAt(at, row.changed.runs[run][index]))
                    match.shape.runs[run][index].z = *height;
        }
        // A part none of whose vertices the stored shape gave values to
        // take: a new one, given them as a new object is.
        if (match.unknownHeights) {
            const DrawnVertexNeeds wanted{match.shape.hasZ, match.shape.hasM};
            DrawnVertexNeeds lacking = wanted;
            if ((!wanted.heights || needs.heights) && (!wanted.measures || needs.measures)) {
                GivenValues given(m_Drawn, table, recorded != heights.end() ? &recorded->second : nullptr);
                lacking = given.Give(match.shape.runs, row.changed.runs, match.unknownRuns, wanted);
            }
            if (lacking.Any()) {
                CString why;
                why.Format("The object %lld has a part none of whose vertices has a height or measure the table %s "
                           "keeps with its shapes: it cannot be written without making one up.",
                           ids[i], (LPCTSTR)table);
                // Only a column that declares them takes values given for drawn vertices.
                const CString give = needs.Any() ? ", or " + GiveThemHint(lacking) : CString();
                throw CPgError(CPgError::kBadTable, why + kKept + " Remove the part, or draw it on from a vertex of "
                                                                  "the object" +
                                                        give + ", then save again.");
            }
        }
        made[i] = std::move(match.shape);
    }
    for (size_t i = 0; i < ids.size(); ++i) {
        if (made[i].kind == 0)
            continue;
        made[i].srid = m_Srid;
        written[i] = WriteKeptShape(made[i]);
    }
    return written;
}

void CPgTableStore::KeepShapesOf(const std::vector<long long>& ids, std::vector<std::vector<PgParam>>& rows, size_t at,
                                 bool inserted, const RecordedHeightsById& heights)
{
    std::vector<std::string> shapes;
    shapes.reserve(rows.size());
    for (const std::vector<PgParam>& row : rows)
        shapes.push_back(at < row.size() && row[at].value ? *row[at].value : std::string());
    std::vector<std::optional<std::string>> written = KeptShapes(ids, shapes, inserted, heights);
    for (size_t i = 0; i < rows.size() && i < written.size(); ++i)
        if (at < rows[i].size())
            rows[i][at] = written[i] ? PgParam::Bytes(written[i]->data(), written[i]->size()) : PgParam::Null();
}

std::string CPgTableStore::ShownUpdateSql() const
{
    using namespace PgLayerColumns;
    // $2 NULL: the shape was not changed, and neither it nor its records are written.
    const auto changed = [](const char* column, const std::string& value) {
        return std::string(column) + " = CASE WHEN $2::bytea IS NULL THEN " + column + " ELSE " + value + " END";
    };
    std::string set = changed(kGeometry, "ST_GeomFromEWKB($2)") + ", " + changed(kKind, "$3::smallint") + ", " +
                      changed(kBoundary, "$4::bytea") + ", " + changed(kGeometryRecord, "$5::bytea") + ", " +
                      changed(kLabelRecord, "$6::bytea");
    int n = 6;
    for (const TableField& f : m_Settings.fields) {
        ++n;
        set += ", " + f.column + " = $" + std::to_string(n) + "::" + PgColumnType(f.type);
    }
    return "UPDATE " + m_Qualified + " SET " + set + ", " + kVersion + " = " + kVersion + " + 1, " + kEditor +
           " = session_user, " + kEdited + " = now() WHERE " + kId + " = $1 AND " + kVersion + " = $" +
           std::to_string(n + 1) + " RETURNING " + kVersion;
}

std::vector<std::vector<PgParam>> CPgTableStore::ShownRows(CSQLiteDatabase& db, const std::vector<long long>& ids,
                                                           double tolerance, bool inserted)
{
    // RowParams' parameters: the id, the label record and text, the style,
    // boundary and geometry records, the kind, attribute and active handle,
    // the shape, then the fields.
    constexpr size_t kLabel = 1, kBoundaryAt = 4, kGeometryAt = 5, kKindAt = 6, kShape = 9, kFields = 10;
    std::vector<std::vector<PgParam>> rows;
    rows.reserve(ids.size());
    {
        RowReaders readers;
        PrepareRowReaders(db, readers);
        for (long long id : ids) {
            bool exists = false;
            rows.push_back(RowParams(readers, id, tolerance, exists));
            if (!exists)
                throw CPgError(CPgError::kOther, "An object to save is missing from the layer's working file.");
        }
    }
    const CString table = m_Schema + "." + m_Table;
    for (size_t i = 0; inserted && i < rows.size(); ++i) {
        const long long kind = std::stoll(*rows[i][kKindAt].value);
        // The records of other kinds hold positions a shape does not give back.
        if (!HeldByShape(kind) || !rows[i][kShape].value) {
            CString why;
            why.Format("The object %lld is %s, which cannot be written into the table %s in its own coordinate "
                       "system, EPSG:%d, from this map: only points, lines and polygons can.",
                       ids[i], rows[i][kShape].value ? KindWords(kind) : "a shape with too few points", (LPCTSTR)table,
                       m_Srid);
            throw CPgError(CPgError::kBadTable, why + kKept + " Delete the object, then save again.");
        }
    }
    KeepShapesOf(ids, rows, kShape, inserted);
    // The records of a changed shape as a reader of the table takes them: from the shape written.
    for (std::vector<PgParam>& row : rows) {
        if (!row[kShape].value)
            continue;
        RowFromGeometry made;
        CString why;
        if (!EwkbToStoredRow(row[kShape].value->data(), (int)row[kShape].value->size(), made, why))
            throw CPgError(CPgError::kOther, "A shape to save could not be read back: " + why + ".");
        const CDoubleRect::Record boundary = made.boundary.ToRecord();
        row[kBoundaryAt] = PgParam::Bytes(boundary.data(), boundary.size());
        row[kGeometryAt] = PgParam::Bytes(made.geometry.data(), made.geometry.size());
        row[kKindAt] = PgParam::Int(made.type);
    }
    // A changed object's label lies where the map shows it: the anchor the
    // map holds goes into the table's system as the shape does, with the
    // font block the table keeps (a look changed here is the workspace's,
    // never written); where the map holds none, the table's goes unplaced,
    // so that a reader puts it at the shape's label point as the map does.
    // An unchanged shape leaves the stored label alone.
    std::vector<std::optional<std::string>> storedLabels(rows.size());
    if (!inserted) {
        std::vector<long long> reshaped;
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i][kShape].value)
                reshaped.push_back(ids[i]);
        if (!reshaped.empty()) {
            const CPgResult stored =
                m_Connection->Exec("SELECT " + HeldKeySql() + ", " + PgLayerColumns::kLabelRecord + " FROM " +
                                       m_Qualified + " WHERE " + AmongSql(),
                                   AmongParams(reshaped), true);
            std::unordered_map<long long, int> at;
            for (int r = 0; r < stored.Rows(); ++r)
                if (const std::optional<long long> id = HeldId(stored, r); id && !stored.IsNull(r, 1))
                    at.emplace(*id, r);
            for (size_t i = 0; i < rows.size(); ++i)
                if (const auto found = at.find(ids[i]); found != at.end() && rows[i][kShape].value)
                    storedLabels[i] = std::string(stored.Data(found->second, 1),
                                                  (size_t)stored.Length(found->second, 1));
        }
    }
    {
        constexpr int kAnchorSize = VertexRecordSize(VertexLayout::Double);
        std::vector<KeptVertex> anchors;
        std::vector<size_t> labelled;
        for (size_t i = 0; i < rows.size(); ++i) {
            if (!inserted && !rows[i][kShape].value)
                continue;
            std::optional<std::string>& label = rows[i][kLabel].value;
            const bool placed = label && label->size() >= (size_t)kAnchorSize;
            const CFloatPoint p = placed ? GetVertexRecord(reinterpret_cast<const BYTE*>(label->data()),
                                                           VertexLayout::Double)
                                         : CFloatPoint(FLT_MAX, FLT_MAX);
            const bool unplaced = p.x == FLT_MAX && p.y == FLT_MAX;
            if (storedLabels[i] && storedLabels[i]->size() >= (size_t)kAnchorSize) {
                label = std::move(storedLabels[i]);
                rows[i][kLabel].binary = true;
                if (unplaced)
                    PutVertexRecord(reinterpret_cast<BYTE*>(label->data()), p, VertexLayout::Double);
            }
            if (!placed || unplaced)
                continue;
            anchors.push_back(KeptVertex{p.x, p.y, 0.0, 0.0});
            labelled.push_back(i);
        }
        std::vector<KeptVertex*> points;
        for (KeptVertex& v : anchors)
            points.push_back(&v);
        if (!points.empty())
            TransformBack(*m_Connection, m_ShownSrid, m_Srid, points);
        for (size_t k = 0; k < labelled.size(); ++k) {
            std::string& label = *rows[labelled[k]][kLabel].value;
            PutVertexRecord(reinterpret_cast<BYTE*>(label.data()), CFloatPoint(anchors[k].x, anchors[k].y),
                            VertexLayout::Double);
        }
    }
    if (inserted)
        return rows;
    // An update's parameters: the id, the shape and its records, the label
    // record (taken where the shape is written), the fields.
    std::vector<std::vector<PgParam>> updates;
    updates.reserve(rows.size());
    for (std::vector<PgParam>& row : rows) {
        std::vector<PgParam> update{std::move(row[0]),       std::move(row[kShape]),      std::move(row[kKindAt]),
                                    std::move(row[kBoundaryAt]), std::move(row[kGeometryAt]), std::move(row[kLabel])};
        for (size_t f = kFields; f < row.size(); ++f)
            update.push_back(std::move(row[f]));
        updates.push_back(std::move(update));
    }
    return updates;
}
