// Drawing a layer and answering the map window's questions about its objects.
// Candidates come from the spatial index and the node/text list. A drawing
// reads its candidates' rows walking the table forward in id order; the
// selections by area read theirs by one query over an array of their ids, the
// selection by ids with one query that names them. Rows that
// need no object are drawn from their bytes (model/LayerRowPainter.h) and kept
// in memory with the device points of the window's view, so that the next
// drawing reads none of them again (DrawnRowCache.h); the objects of costly
// kinds (images) are kept between drawings and checked against their rows
// instead of being read and decoded again (KeptObjects.h).
// Objects too small to show as more than a pixel are set as pixels without
// being read. Attribute rows read alongside are matched by id, so a missing
// row puts nothing out of step.
#include "model/layers/MapLayer.h"
#include "model/layers/ValueRowScan.h"

#include "core/DoublePoint.h"
#include "core/Settings.h"
#include "core/SQLiteDatabase.h"
#include "core/SQLiteException.h"
#include "core/SQLiteStatement.h"
#include "model/index/LayerIdSet.h"
#include "model/layers/LayerRowPainter.h"
#include "model/layers/MapModel.h"
#include "model/layers/MapObjectKinds.h"
#include "model/layers/MapObject.h"
#include "model/layers/NodeHitIndex.h"
#include "model/layers/RowStatements.h"
#include "platform/gdi/CDC.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>

namespace {
// Columns of the whole rows the drawing reads (kWalkWhole, kWholeRow): those
// of _MapGeoData, then the length of mapeGeoData.
enum { COL_ID = 0, COL_LABEL_PROP = 1, COL_BOUNDARY = 4, COL_TYPE = 6, COL_GEO_LENGTH = 9 };

// The checks of a kept object's row: the columns before mapeGeoData and its
// length, never those after it (reaching them reads a picture's every page).
const char* const kKeptRowCheck = "select mapeLabelProp, mapeLabelText, mapeProperty, mapeBoundary, "
                                  "length(mapeGeoData) from _MapGeoData where mapeID=?;";
// The row without its picture, in the columns of the whole rows the drawing reads.
const char* const kKeptRowRefresh = "select mapeID, mapeLabelProp, mapeLabelText, mapeProperty, mapeBoundary, NULL, "
                                    "mapeObjectType, mapeAttribute, mapeSelHandle, length(mapeGeoData) "
                                    "from _MapGeoData where mapeID=?;";

// The drawing's walks over the table from a candidate on. Without labels the
// walk reads only what a row drawn from its bytes needs, in the columns the
// row painter reads (CLayerRowPainter::ReadRow), and nothing else: every row
// stepped on, drawn or passed over, would otherwise copy out its label
// columns for nothing, and each further column is work for every row. Its id
// and vertices keep their places of the whole row (0 and 5): an object read
// while the walk stands on its row takes its geometry from there. A row
// left to its object is then read whole by id (kWholeRow). The style record
// comes only with a row in its own style (the painter reads no other):
// copying its 272 bytes out of every row in the layer's style cost as much as
// the vertices. Whether a row is in the layer's style is decided here alone,
// by SQLite's integer of the column, as the object's sqlite3_column_int reads
// it.
const char* const kWalkWhole = "select *, length(mapeGeoData) from _MapGeoData where mapeID>=?1 order by mapeID;";
const char* const kWalkDrawn = "select mapeID, mapeObjectType, "
                               "case when mapeAttribute & 1048576 then NULL else coalesce(mapeProperty, x'') end, "
                               "mapeBoundary, NULL, mapeGeoData from _MapGeoData where mapeID>=?1 order by mapeID;";
static_assert(CMapObject::kUseLayerStyle == 1048576, "kWalkDrawn tests the layer-style flag by its value");
const char* const kWholeRow = "select *, length(mapeGeoData) from _MapGeoData where mapeID=?;";

// The area selections' rows: whole rows, as an object reads its own (a kind
// that reads its parts from the geometry column does so while the row is
// current), and the attribute rows beside them, of the candidate ids bound as
// one JSON array in ascending order. The array is read first and each id
// sought once, in that order, by one run of one statement: no clause of ids
// to parse and no table built of them, and no statement run per id. Where
// the ids lie close together (a large selection) the rows are walked forward
// in id order from one to the next instead, as the drawing walks its own
// (kSelectWalk): a step reads the next row where a seek descends the table
// from its root again; so is a connection without json_each. Where no object
// needs its geometry while its row is current (the rectangle selection) the
// statement is the layer's kept one, prepared once.
const char* const kSelectJoin = "select g.* from json_each(?1) j cross join _MapGeoData g on g.mapeID=j.value;";
const char* const kValuesJoin = "select m.* from json_each(?1) j cross join _MapMetaData m on m.mapeID=j.value;";
const char* const kSelectWalk = "select * from _MapGeoData where mapeID>=?1 order by mapeID;";

// Past a gap of more ids than this a walk seeks to its next candidate:
// stepping over a row costs a fraction of a seek.
constexpr long long kStepsBeforeSeek = 8;

// The ascending distinct ids as a JSON array.
std::string IdArrayText(const std::vector<int>& ids)
{
    std::string text;
    text.reserve(ids.size() * 8 + 2);
    text += '[';
    char digits[16];
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i)
            text += ',';
        const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, ids[i]);
        text.append(digits, end.ptr);
    }
    text += ']';
    return text;
}

CString ClauseFor(const int* ids, INT_PTR count)
{
    if (count <= 0)
        return CString();
    CString clause;
    if (count == 1) {
        clause.Format(" where mapeID=%d;", ids[0]);
        return clause;
    }
    std::string text = " where mapeID in(" + std::to_string(ids[0]);
    for (INT_PTR i = 1; i < count; ++i) {
        text += ',';
        text += std::to_string(ids[i]);
    }
    text += ')';
    return CString(text);
}

// One read transaction over a walk: each seek resets the walk's statement,
// and a connection with no other statement running ends its transaction
// there and begins another at the next step, taking and dropping the file's
// lock and checking its change counter through system calls at every seek.
// A connection inside a transaction already is left as it is.
class CReadSpan {
public:
    explicit CReadSpan(CSQLiteDatabase& db) : m_db(db.GetHandle())
    {
        m_bOwn = m_db && sqlite3_get_autocommit(m_db)
              && sqlite3_exec(m_db, "BEGIN;", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~CReadSpan()
    {
        // Nothing was written: a commit that fails leaves nothing to keep.
        if (m_bOwn && sqlite3_exec(m_db, "COMMIT;", nullptr, nullptr, nullptr) != SQLITE_OK)
            sqlite3_exec(m_db, "ROLLBACK;", nullptr, nullptr, nullptr);
    }
    CReadSpan(const CReadSpan&) = delete;
    CReadSpan& operator=(const CReadSpan&) = delete;

private:
    sqlite3* m_db;
    bool m_bOwn = false;
};

// The rows of the sorted candidate ids, in id order, by one statement (`walk`:
// the rows from the id bound as ?1 on, in id order) that walks the table
// forward: from a row it steps on while the next candidate lies at most
// kStepsBeforeSeek ids ahead, and seeks to it past a wider gap, since stepping
// over a row costs a fraction of a seek. No clause of ids is built and parsed,
// and no row far from every candidate is read. `visit` runs once per candidate
// that has a row, with the statement standing on it; its columns 0 and 5 are
// mapeID and mapeGeoData, as in the whole row.
// Each candidate goes first to `visitCached`, in its place in the order: true
// from it, and the candidate is done without its row (the statement is not
// even prepared while every candidate so far was). A candidate whose object
// `kept` holds goes to `visitKept` instead, in its place in the order (false
// from it: the row is read and visited after all), and the statement never
// steps over the row of a costly id (it seeks past it): stepping would read
// the whole row. A null `walk` says that `rows` is a kept statement of the walk.
template <class Visit, class VisitKept, class VisitCached>
void ForEachCandidateRow(CSQLiteDatabase& db, const char* walk, CSQLiteStatement& rows, const int* ids, size_t count,
                         const CKeptObjects& kept, const Visit& visit, const VisitKept& visitKept,
                         const VisitCached& visitCached)
{
    const CReadSpan span(db);
    bool prepared = walk == nullptr;
    size_t next = 0;
    size_t tried = count;   // the candidate visitCached was last asked about
    bool placed = false;
    long long at = 0;   // the id of the row the statement stands on, once placed
    while (next < count) {
        if (tried != next) {
            tried = next;
            const int id = ids[next];
            if (visitCached(id)) {
                while (next < count && ids[next] == id)
                    ++next;
                continue;
            }
        }
        // Other statements run for a kept object: the next row is sought.
        if (kept.Holds(ids[next])) {
            const int id = ids[next];
            placed = false;
            if (!visitKept(id) && !kept.Holds(id))
                continue;   // read from its row after all
            while (next < count && ids[next] == id)
                ++next;
            continue;
        }
        if (!prepared) {
            db.Prepare(walk, rows);
            if (rows.IsEmpty())
                return;
            prepared = true;
        }
        if (!placed || (long long)ids[next] - at > kStepsBeforeSeek || kept.AnyCostlyBetween(at, (long long)ids[next] - 1)) {
            rows.Reset();
            rows.BindInt64(0, ids[next]);
        }
        // Past the last row (from a seek to the candidate, or stepping from a
        // row before it) no candidate left has a row.
        if (rows.Step() != SQLITE_ROW)
            break;
        placed = true;
        at = rows.ColumnInt64(COL_ID);
        while (next < count && (long long)ids[next] < at)
            ++next;
        if (next < count && (long long)ids[next] == at) {
            if (kept.Holds(ids[next]) && visitKept(ids[next]))
                placed = false;
            else
                visit(ids[next]);
            while (next < count && (long long)ids[next] == at)
                ++next;
        }
    }
}

CString RowQuery(const char* table, const CString& clause)
{
    CString sql;
    if (clause.IsEmpty())
        sql.Format("select * from %s;", table);
    else
        sql.Format("select * from %s %s;", table, clause.GetString());
    return sql;
}

// The map rectangle the client area shows for the view arguments.
CDoubleRect ViewRect(const RECT* client, double originX, double originY, double zoom)
{
    const double width = (double)(client->right - client->left) * zoom;
    const double height = (double)(client->bottom - client->top) * zoom;
    return CDoubleRect(originX, originY, originX + width, originY + height);
}

// An object no larger than the snap square is hit anywhere within the snap
// distance of its device boundary: otherwise it could hardly be hit at all.
bool IsNearSmallObject(CMapObject* object, int x, int y, double* originX, double* originY, double* zoom)
{
    const double snap = std::max(g_SnapPoints, 0);
    const CDoubleRect r = object->GetDeviceBoundary(originX, originY, zoom);
    const double left = std::min(r.left, r.right), right = std::max(r.left, r.right);
    const double low = std::min(r.top, r.bottom), high = std::max(r.top, r.bottom);
    if (right - left > 2 * snap || high - low > 2 * snap)
        return false;
    return x >= left - snap && x <= right + snap && y >= low - snap && y <= high + snap;
}

void RecordCorners(DrawnLabel& record, int id, const CMapLabel& label)
{
    record.id = id;
    for (int i = 0; i < 4; ++i)
        record.corners[i] = label.GetCorner(i);
}
}

CString CMapLayer::BuildIdWhereClause()
{
    if (g_LayerIdArray.GetSize() > kMaxIdsInClause)
        return CString();
    return ClauseFor(g_LayerIdArray.GetData(), g_LayerIdArray.GetSize());
}

CString BuildWhereClauseForIds(CArray<int, int>& ids)
{
    std::sort(ids.GetData(), ids.GetData() + ids.GetSize());
    return ClauseFor(ids.GetData(), ids.GetSize());
}

int CMapLayer::ViewHeight() const
{
    return m_pMap ? m_pMap->GetViewHeight() : g_DefaultViewHeight;
}

// ---------------------------------------------------------------- drawing
long long CMapLayer::ReadDataVersion()
{
    CSQLiteStatement& version = m_Statements.Get(m_pDatabase.get(), "PRAGMA data_version;");
    const long long value = version.Step() == SQLITE_ROW ? version.ColumnInt64(0) : -1;
    version.Rewind();
    return value;
}

void CMapLayer::RereadPointObjectsIfChanged()
{
    if (!m_pDatabase)
        return;
    long long version = -1;
    try {
        version = ReadDataVersion();
    } catch (const CSQLiteException&) {
        return;   // the nodes drawn are those last read
    }
    if (version < 0 || version == m_nPointsDataVersion)
        return;
    const bool known = m_nPointsDataVersion != -1;
    m_nPointsDataVersion = version;
    if (!known)
        return;
    ClearPointObjects();
    LoadPointObjects();
}

void CMapLayer::CheckKeptDataVersion()
{
    const long long value = ReadDataVersion();
    m_Kept.CheckDataVersion(value);
    m_DrawnRows.Validate(value, m_pDatabase->UnreportedChangeMark());
}

bool CMapLayer::ReadKeptRowSignature(int id, std::string& signature)
{
    CSQLiteStatement& check = m_Statements.Get(m_pDatabase.get(), kKeptRowCheck);
    check.BindInt64(0, id);
    const bool found = check.Step() == SQLITE_ROW;
    if (found)
        signature = CKeptObjects::RowSignature(check, 0, 4);
    check.Rewind();
    return found;
}

std::unique_ptr<CMapObject> CMapLayer::BuildAroundContent(int id, int& type, CMapObject& source)
{
    std::unique_ptr<CMapObject> object;
    CSQLiteStatement& refresh = m_Statements.Get(m_pDatabase.get(), kKeptRowRefresh);
    refresh.BindInt64(0, id);
    if (refresh.Step() == SQLITE_ROW && (type < 0 || refresh.ColumnInt(COL_TYPE) == type)) {
        type = refresh.ColumnInt(COL_TYPE);
        object.reset(CreateMapObject(type));
        if (object) {
            object->LoadFromRow(&refresh);
            if (!object->AdoptKeptContent(source) || object->KeptContentBytes() == 0)
                object.reset();
        }
    }
    refresh.Rewind();
    return object;
}

void CMapLayer::KeepInsertedObject(CMapObject& inserted)
{
    const size_t bytes = inserted.KeptContentBytes();
    if (!m_pDatabase || bytes == 0 || bytes > m_Kept.GetBudget())
        return;
    const int id = inserted.GetMapeID();
    // Keeping is no part of the insert: a query that fails keeps nothing.
    try {
        CheckKeptDataVersion();
        std::string signature;
        if (!ReadKeptRowSignature(id, signature))
            return;
        // The copy's pixels, not the caller's, go to the kept object.
        const std::unique_ptr<CMapObject> copy(inserted.Clone(nullptr));
        int type = -1;
        std::unique_ptr<CMapObject> object = copy ? BuildAroundContent(id, type, *copy) : nullptr;
        if (object)
            m_Kept.Offer(id, type, std::move(object), std::move(signature));
    } catch (const CSQLiteException&) {
        m_Kept.Forget(id);
    }
}

bool CMapLayer::DrawKeptObject(int id, const std::function<void(CMapObject*)>& draw)
{
    if (!m_pDatabase)
        return false;
    std::string signature;
    try {
        if (!ReadKeptRowSignature(id, signature)) {
            m_Kept.Forget(id);
            return true;
        }
    } catch (const CSQLiteException&) {
        // A file whose table does not take the check: drawn from its rows.
        m_Kept.Clear();
        return false;
    }
    if (CMapObject* object = m_Kept.Find(id, signature)) {
        draw(object);
        return true;
    }
    // Only columns before the picture changed (moved, restyled, registered
    // anew): the object is filled from the row without its picture and takes
    // the picture over from the one kept.
    int type = -1;
    CMapObject* earlier = m_Kept.Peek(id, &type);
    std::unique_ptr<CMapObject> object;
    try {
        if (earlier && m_Kept.SamePicture(id, signature))
            object = BuildAroundContent(id, type, *earlier);
    } catch (const CSQLiteException&) {
        object.reset();
    }
    if (!object) {
        m_Kept.Forget(id);
        return false;
    }
    draw(object.get());
    m_Kept.Offer(id, type, std::move(object), std::move(signature));
    return true;
}

void CMapLayer::DrawIndexedObjects(CDC* pDC, const RECT* client, const CDoubleRect& view, double* originX,
                                   double* originY, double* zoom,
                                   std::vector<std::pair<int, std::unique_ptr<CMapLabel>>>* labels, bool viewPoints)
{
    const double pixel = 2.0 * *zoom;
    const int height = ViewHeight();

    CollectDrawnEntries(view, pixel);
    const COLORREF penColor = m_pStyle->GetPenColor();
    for (INT_PTR i = 0; i < g_LayerEntryArray.GetSize(); ++i) {
        const CDoubleRect& r = g_LayerEntryArray[i].rect;
        const CPoint pt = MapToDevicePoint(r.left, r.bottom, *originX, *originY, *zoom, height);
        pDC->SetPixel(pt.x, pt.y, penColor);
    }
    g_LayerEntryArray.SetSize(0);

    // Selected objects are drawn here too, in their layer's order and style:
    // the map window adds only their selection marks, so that a selected
    // object never covers the layers above it.
    if (g_LayerIdArray.GetSize() > 0 && m_pDatabase) {
        CPen pen;
        CBrush brush;
        m_pStyle->CreatePen(pen);
        m_pStyle->CreateBrush(brush);
        const int oldMode = pDC->SetBkMode(m_pStyle->GetBkMode());
        const COLORREF oldColor = pDC->SetBkColor(m_pStyle->GetBkColor());
        CPen* oldPen = pDC->SelectObject(&pen);
        CBrush* oldBrush = pDC->SelectObject(&brush);

        // Rows whose objects would only draw their vertices are drawn from the
        // row; labels need the object.
        const bool withLabels = labels && (m_nAutoLabel || m_pShowArea);
        CLayerRowPainter painter(this, pDC, client, *originX, *originY, *zoom);
        const auto drawObject = [&](CMapObject* object, int id) {
            object->Draw(pDC, client, originX, originY, zoom);
            if (labels && m_nAutoLabel)
                labels->emplace_back(id, object->GetLabel()->Clone());
            if (labels && m_pShowArea)
                DrawAreaLabel(object, pDC, client, originX, originY, zoom);
        };
        // Another connection's commit may have changed any row, and this
        // connection's own changes any kept row.
        try {
            CheckKeptDataVersion();
        } catch (const CSQLiteException&) {
            m_Kept.Clear();
            m_DrawnRows.Clear();
        }
        // The row an object is built from: the walk's own, or read whole by id.
        const auto drawFromObject = [&](CSQLiteStatement& row, int id, int type) {
            std::unique_ptr<CMapObject> object(CreateMapObject(type));
            if (!object)
                return;
            object->LoadFromRow(&row);
            drawObject(object.get(), id);
            if (object->KeptContentBytes() > 0)
                m_Kept.Offer(id, type, std::move(object),
                             CKeptObjects::RowSignature(row, COL_LABEL_PROP, COL_GEO_LENGTH));
        };
        if (viewPoints)
            painter.SetKeptView(m_DrawnRows.SetView(*originX, *originY, *zoom, client->bottom - client->top));
        // Filled anew by every row read; one for the whole walk.
        CDrawnRow cached, row;
        ForEachCandidateRow(
            *m_pDatabase, withLabels ? kWalkWhole : kWalkDrawn, g_LayerQueryStatement, g_LayerIdArray.GetData(),
            (size_t)g_LayerIdArray.GetSize(), m_Kept,
            [&](int id) {
                if (withLabels) {
                    drawFromObject(g_LayerQueryStatement, id, g_LayerQueryStatement.ColumnInt(COL_TYPE));
                    return;
                }
                if (CLayerRowPainter::ReadRow(g_LayerQueryStatement, id, m_VertexLayout, row) && painter.Takes(row)) {
                    // Kept before it is drawn, so that its device points are
                    // made straight into its entry.
                    row.kept = m_DrawnRows.Offer(id, row);
                    painter.DrawTaken(row);
                    return;
                }
                painter.Release();
                CSQLiteStatement& whole = m_Statements.Get(m_pDatabase.get(), kWholeRow);
                whole.BindInt64(0, id);
                if (whole.Step() == SQLITE_ROW)
                    drawFromObject(whole, id, whole.ColumnInt(COL_TYPE));
                whole.Rewind();
            },
            [&](int id) {
                painter.Release();
                return DrawKeptObject(id, [&](CMapObject* object) { drawObject(object, id); });
            },
            [&](int id) { return !withLabels && m_DrawnRows.Find(id, cached) && painter.Draw(cached); });
        painter.Release();

        pDC->SelectObject(oldPen);
        pDC->SelectObject(oldBrush);
        pDC->SetBkMode(oldMode);
        pDC->SetBkColor(oldColor);
    }
    g_LayerQueryStatement.Finalize();
}

void CMapLayer::Draw(CDC* pDC, const RECT* client, double* originX, double* originY, double* zoom)
{
    // The map's view as its drawing set it; a layer drawn on its own takes the client area's.
    CDoubleRect view = ViewRect(client, *originX, *originY, *zoom);
    if (m_pMap && !m_pMap->GetViewRect().IsNull())
        view = m_pMap->GetRotatedViewRect();
    RereadPointObjectsIfChanged();
    std::vector<std::pair<int, std::unique_ptr<CMapLabel>>> labels;
    FollowStatedVersion();
    DrawIndexedObjects(pDC, client, view, originX, originY, zoom, &labels, true);

    m_DrawnLabels.clear();
    if (m_nAutoLabel)
        m_DrawnLabels.reserve((size_t)m_PointObjects.GetCount() + labels.size());
    for (POSITION pos = m_PointObjects.GetHeadPosition(); pos;) {
        CMapObject* object = m_PointObjects.GetNext(pos);
        object->Draw(pDC, client, originX, originY, zoom);
        if (m_nAutoLabel) {
            CMapLabel* label = object->GetLabel();
            label->Draw(pDC, *client, originX, originY, zoom);
            m_DrawnLabels.emplace_back();
            RecordCorners(m_DrawnLabels.back(), object->GetMapeID(), *label);
        }
    }
    // Labels of the other objects last, so that every label lies above every object.
    for (auto& [id, label] : labels) {
        label->Draw(pDC, *client, originX, originY, zoom);
        m_DrawnLabels.emplace_back();
        RecordCorners(m_DrawnLabels.back(), id, *label);
    }
    g_LayerIdArray.SetSize(0);
}

void CMapLayer::DrawOverview(CDC* pDC, const RECT* client, const CDoubleRect& view, double* originX,
                             double* originY, double* zoom)
{
    RereadPointObjectsIfChanged();
    DrawIndexedObjects(pDC, client, view, originX, originY, zoom, nullptr, false);
    for (POSITION pos = m_PointObjects.GetHeadPosition(); pos;)
        m_PointObjects.GetNext(pos)->Draw(pDC, client, originX, originY, zoom);
    g_LayerIdArray.SetSize(0);
}

void CMapLayer::DrawAreaLabel(CMapObject* object, CDC* pDC, const RECT* client, double* originX, double* originY,
                              double* zoom)
{
    if (!m_pMap)
        return;
    // The label defaults (Arial, black text and frame), larger, framed, on a pale background.
    MapLabelFontBlock block = MapLabelFontBlock::Defaults();
    block.font.lfHeight = 15;
    block.backColor = 0xCEFFFC;
    block.background = 1;
    block.line = 1;
    block.reserved = 1;

    const CMapUnits& units = m_pMap->GetUnits();
    CString name;
    const double factor =
        units.GetAreaUnit(name, units.GetUseSpherical() ? nullptr : m_pMap->GetSpatialReference());
    const CString unit = name == "hectare" ? name : name + "2";
    int mode = units.GetUseSpherical();
    const double area = object->MeasureArea(&mode) * factor * factor;
    if (!(area > 0))
        return;
    CString text;
    text.Format("%s%.3f (%s)", "Area : ", area, unit.GetString());
    object->SetAreaLabelText(text);
    object->SetAreaLabelFont(block);
    object->PlaceAreaLabel();
    object->DrawAreaLabel(pDC, client, originX, originY, zoom);
}

// ---------------------------------------------------------------- hit test
CMapObject* CMapLayer::HitTest(int x, int y, double* originX, double* originY, double* zoom, BOOL topFirst)
{
    g_LayerIdArray.SetSize(0);
    const double mapX = x * *zoom + *originX;
    const double mapY = (ViewHeight() - y) * *zoom + *originY;

    // The index's candidates, within the snap distance, so that small objects
    // are hit as nodes are.
    const double tolerance = std::max(g_SnapPoints, 0) * *zoom;
    const CRTree::Rect probe = CRTree::Enclosing(mapX - tolerance, mapY - tolerance, mapX + tolerance, mapY + tolerance);
    m_Index.Search(
        probe,
        [](int id, void* ids) {
            static_cast<CArray<int, int>*>(ids)->Add(id);
            return true;
        },
        &g_LayerIdArray);
    std::vector<int> ids(g_LayerIdArray.GetData(), g_LayerIdArray.GetData() + g_LayerIdArray.GetSize());
    g_LayerIdArray.SetSize(0);
    if (topFirst)
        std::sort(ids.rbegin(), ids.rend());
    else
        std::sort(ids.begin(), ids.end());

    // The node/text list, from the last object when the top-first flag is
    // set, else from the first; of the nodes only those the index hands out
    // near the clicked column can be hit.
    if (!m_NodeHits.IsCurrent())
        m_NodeHits.Build(m_PointObjects);
    const std::vector<CMapObject*>& listed = m_NodeHits.Objects();
    std::vector<size_t> near;
    const auto tryAt = [&](size_t position) {
        CMapObject* object = listed[position];
        return object->HitTest(x, y, originX, originY, zoom) ? object : nullptr;
    };
    if (m_NodeHits.Candidates(x, *originX, *zoom, near)) {
        if (topFirst) {
            for (auto it = near.rbegin(); it != near.rend(); ++it)
                if (CMapObject* hit = tryAt(*it))
                    return hit;
        } else {
            for (size_t position : near)
                if (CMapObject* hit = tryAt(position))
                    return hit;
        }
    } else if (topFirst) {
        for (size_t position = listed.size(); position-- > 0;)
            if (CMapObject* hit = tryAt(position))
                return hit;
    } else {
        for (size_t position = 0; position < listed.size(); ++position)
            if (CMapObject* hit = tryAt(position))
                return hit;
    }

    // An index entry carrying the id of a list object is answered by the
    // first list object of that id.
    const BOOL withAttributes = GetFieldCount() > 0;
    for (size_t i = 0; i < ids.size(); ++i) {
        const size_t own = m_NodeHits.FirstOfId(ids[i]);
        CMapObject* object = own != CNodeHitIndex::npos ? listed[own] : ReadObject(ids[i], FALSE, withAttributes);
        // An id of the index without a row is passed over.
        if (!object)
            continue;
        object->RefreshDevicePoints();
        if (object->HitTest(x, y, originX, originY, zoom) || IsNearSmallObject(object, x, y, originX, originY, zoom))
            return object;
        if (own == CNodeHitIndex::npos)
            delete object;
    }
    return nullptr;
}

// ---------------------------------------------------------------- selections
void CMapLayer::CollectPointObjectsInRect(const RECT& device)
{
    if (!m_pMap)
        return;
    double originX = m_pMap->GetXOffset(), originY = m_pMap->GetYOffset(), zoom = m_pMap->GetZoom();
    // Of the nodes only those the index hands out near the rectangle's columns
    // can lie inside it; texts and unusual nodes are always tried.
    if (!m_NodeHits.IsCurrent())
        m_NodeHits.Build(m_PointObjects);
    const std::vector<CMapObject*>& listed = m_NodeHits.Objects();
    const auto tryAt = [&](CMapObject* object) {
        if (object->GetType() == MAP_OBJECT_TEXT)
            object->UpdateLayerBounds();
        const CRect r = object->GetDeviceRect(&originX, &originY, &zoom);
        if (PtInRect(&device, CPoint(r.left, r.top)) && PtInRect(&device, CPoint(r.right, r.bottom)))
            g_LayerIdArray.Add(object->GetMapeID());
    };
    std::vector<size_t> near;
    if (m_NodeHits.CandidatesBetween(device.left, device.right, originX, zoom, near)) {
        const int height = m_pMap->GetViewHeight();
        for (size_t position : near)
            if (m_NodeHits.MayLieBetweenRows(position, device.top, device.bottom, originY, zoom, height))
                tryAt(listed[position]);
    } else {
        for (CMapObject* object : listed)
            tryAt(object);
    }
}

void CMapLayer::SelectRows(const CArray<int, int>& ids, const CString& clause)
{
    if (ids.GetSize() == 0 || !m_pDatabase || !m_pMap)
        return;
    CList<CMapObject*, CMapObject*>& selection = m_pMap->GetSelectedObjects();
    // The layer's own node or text of an id (the first in its list) is what is
    // selected, never a second copy of its row: a move or deletion must reach
    // the one it draws. What the selection held before is looked up in a set
    // made at the first such row (objects built here are new, never in it).
    if (!m_NodeHits.IsCurrent())
        m_NodeHits.Build(m_PointObjects);
    const std::vector<CMapObject*>& listed = m_NodeHits.Objects();
    std::optional<std::unordered_set<CMapObject*>> selected;

    CSQLiteStatement rows;
    m_pDatabase->Prepare(RowQuery("_MapGeoData", clause), rows);
    CValueRowScan values;
    if (m_nEditable && GetFieldCount() > 0) {
        m_pDatabase->Prepare(RowQuery("_MapMetaData", clause), values.walk);
        values.more = !values.walk.IsEmpty() && values.walk.Step() == SQLITE_ROW;
    }
    // Without a clause the whole table is read, each row looked up in the ids.
    const bool wholeTable = clause.IsEmpty();
    const CLayerIdSet candidates(wholeTable ? ids.GetData() : nullptr, wholeTable ? (size_t)ids.GetSize() : 0);
    while (!rows.IsEmpty() && rows.Step() == SQLITE_ROW) {
        const int id = rows.ColumnInt(COL_ID);
        if (wholeTable && !candidates.Contains(id))
            continue;
        const int type = rows.ColumnInt(COL_TYPE);
        if (IsPointObjectType(type)) {
            const size_t own = m_NodeHits.FirstOfId(id);
            if (own == CNodeHitIndex::npos)
                continue;
            if (!selected) {
                selected.emplace();
                for (POSITION pos = selection.GetHeadPosition(); pos;)
                    selected->insert(selection.GetNext(pos));
            }
            if (selected->insert(listed[own]).second)
                selection.AddHead(listed[own]);
            continue;
        }
        CMapObject* object = CreateMapObject(type);
        if (!object)
            continue;
        object->LoadFromRow(&rows);
        if (m_nEditable) {
            GiveEmptyValues(object);
            ReadValuesOf(values, id, object);
        }
        selection.AddHead(object);
    }
    rows.Finalize();
}

void CMapLayer::SelectAreaRows(const CDoubleRect& rect, bool geometryFromRow,
                               const std::function<bool(CMapObject*)>& accept)
{
    if (g_LayerIdArray.GetSize() == 0 || !m_pDatabase || !m_pMap)
        return;
    // An id both in the index and of a node of the list is one row.
    std::vector<int> ids(g_LayerIdArray.GetData(), g_LayerIdArray.GetData() + g_LayerIdArray.GetSize());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    CList<CMapObject*, CMapObject*>& selection = m_pMap->GetSelectedObjects();

    // The index holds each boundary in the floats around it, so an object
    // reaching past the rectangle by less than a float's step can come back
    // from it as contained: its stored doubles decide.
    const double left = std::min(rect.left, rect.right), right = std::max(rect.left, rect.right);
    const double bottom = std::min(rect.bottom, rect.top), top = std::max(rect.bottom, rect.top);
    const auto storedWithin = [&](const CSQLiteStatement& row) {
        CDoubleRect r;
        const void* data = row.ColumnBlob(COL_BOUNDARY);
        if (!data || !r.ReadRecord(data, row.ColumnBytes(COL_BOUNDARY)))
            return true;   // nothing stored to decide by: the index's answer stands
        return std::min(r.left, r.right) >= left && std::max(r.left, r.right) <= right
            && std::min(r.bottom, r.top) >= bottom && std::max(r.bottom, r.top) <= top;
    };

    // A node or text row selects the layer's own object of its id (what the
    // window moves or deletes must be what the layer draws), unless the
    // selection holds it already: the objects selected before are looked up
    // in a set made at the first such row, and only when there were any.
    if (!m_NodeHits.IsCurrent())
        m_NodeHits.Build(m_PointObjects);
    const std::vector<CMapObject*>& listed = m_NodeHits.Objects();
    std::optional<std::unordered_set<CMapObject*>> selectedBefore;
    const auto alreadySelected = [&](CMapObject* own) {
        if (selection.IsEmpty())
            return false;
        if (!selectedBefore) {
            selectedBefore.emplace();
            for (POSITION pos = selection.GetHeadPosition(); pos;)
                selectedBefore->insert(selection.GetNext(pos));
        }
        return selectedBefore->count(own) != 0;
    };

    const std::string idText = IdArrayText(ids);
    const bool withValues = m_nEditable && GetFieldCount() > 0;
    CValueRowScan values;
    const auto readValues = [&](int id, CMapObject* object) {
        if (values.walk.IsEmpty()) {
            m_pDatabase->Prepare(kValuesJoin, values.walk);
            if (values.walk.IsEmpty())
                return;
            sqlite3_bind_text(values.walk.GetHandle(), 1, idText.c_str(), (int)idText.size(), SQLITE_STATIC);
            values.more = values.walk.Step() == SQLITE_ROW;
        }
        ReadValuesOf(values, id, object);
    };

    // The chosen objects, put at the head in ascending id order at the end,
    // so that the order is that of the ids whatever order the rows came in.
    std::vector<std::pair<int, CMapObject*>> chosen;
    struct Release {
        std::vector<std::pair<int, CMapObject*>>& objects;
        ~Release()
        {
            for (const auto& [id, object] : objects)
                if (!IsPointObjectType(object->GetType()))
                    delete object;
        }
    } release{chosen};
    const auto visit = [&](CSQLiteStatement& row, int id) {
        const int type = row.ColumnInt(COL_TYPE);
        if (IsPointObjectType(type)) {
            const size_t own = m_NodeHits.FirstOfId(id);
            if (own != CNodeHitIndex::npos && !alreadySelected(listed[own]) && accept(listed[own]))
                chosen.emplace_back(id, listed[own]);
            return;
        }
        if (!storedWithin(row))
            return;
        std::unique_ptr<CMapObject> object(CreateMapObject(type));
        if (!object)
            return;
        object->LoadFromRow(&row);
        if (!accept(object.get()))
            return;
        if (m_nEditable) {
            GiveEmptyValues(object.get());
            if (withValues)
                readValues(id, object.get());
        }
        chosen.emplace_back(id, object.release());
    };

    // Ids as close as a walk steps between them on average are walked.
    const bool dense = (long long)ids.size() * kStepsBeforeSeek >= (long long)ids.back() - ids.front() + 1;
    CSQLiteStatement* kept = nullptr;
    if (!geometryFromRow) {
        try {
            kept = &m_Statements.Get(m_pDatabase.get(), dense ? kSelectWalk : kSelectJoin);
        } catch (const CSQLiteException&) {
            kept = nullptr;
        }
    } else if (!dense) {
        m_pDatabase->Prepare(kSelectJoin, g_LayerQueryStatement);
    }
    CSQLiteStatement* rows = kept ? kept : &g_LayerQueryStatement;
    {
        // The kept statement lets go of its row (and of the array, which it
        // does not copy) however the loop ends.
        struct Rewind {
            CSQLiteStatement* kept;
            ~Rewind()
            {
                if (kept)
                    kept->Reset();
            }
        } rewind{kept};
        if (!dense && !rows->IsEmpty()) {
            sqlite3_bind_text(rows->GetHandle(), 1, idText.c_str(), (int)idText.size(), SQLITE_STATIC);
            while (rows->Step() == SQLITE_ROW)
                visit(*rows, rows->ColumnInt(COL_ID));
        } else {
            const CKeptObjects none;   // every candidate is read from its row
            ForEachCandidateRow(
                *m_pDatabase, kept ? nullptr : kSelectWalk, *rows, ids.data(), ids.size(), none,
                [&](int id) { visit(*rows, id); }, [](int) { return false; }, [](int) { return false; });
        }
    }
    g_LayerQueryStatement.Finalize();
    values.Finalize();

    const auto byId = [](const std::pair<int, CMapObject*>& a, const std::pair<int, CMapObject*>& b) {
        return a.first < b.first;
    };
    if (!std::is_sorted(chosen.begin(), chosen.end(), byId))
        std::stable_sort(chosen.begin(), chosen.end(), byId);
    for (const auto& entry : chosen)
        selection.AddHead(entry.second);
    chosen.clear();
}

void CMapLayer::SelectInRect(const CDoubleRect& rect, const RECT& device)
{
    CollectContainedIds(rect);
    CollectPointObjectsInRect(device);
    SortIdsAscending(g_LayerIdArray.GetData(), (size_t)g_LayerIdArray.GetSize());
    SelectAreaRows(rect, false, [](CMapObject*) { return true; });
    g_LayerIdArray.SetSize(0);
}

void CMapLayer::SelectInCircle(const CDoubleRect& rect, const RECT& device, CPoint centre, double radius)
{
    CollectContainedIds(rect);
    CollectPointObjectsInRect(device);
    SortIdsAscending(g_LayerIdArray.GetData(), (size_t)g_LayerIdArray.GetSize());
    // The circle test reads the object's device points: an object just built
    // from its row has none, and with none every vertex would pass.
    SelectAreaRows(rect, true, [&](CMapObject* object) {
        object->RefreshDevicePoints();
        return object->IsWithinDeviceCircle(centre, radius) != FALSE;
    });
    g_LayerIdArray.SetSize(0);
}

void CMapLayer::SelectInPolygon(const CDoubleRect& rect, const CFloatPoint* points, int count)
{
    CollectContainedIds(rect);
    SortIdsAscending(g_LayerIdArray.GetData(), (size_t)g_LayerIdArray.GetSize());
    SelectAreaRows(rect, true, [&](CMapObject* object) { return object->IsInsidePolygon(points, count) != FALSE; });
    g_LayerIdArray.SetSize(0);
}

void CMapLayer::SelectIDs(CArray<int, int>& ids)
{
    if (ids.GetSize() == 0)
        return;
    const CString clause = BuildWhereClauseForIds(ids);
    SelectRows(ids, clause);
}
