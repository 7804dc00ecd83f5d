// The base object: style, owners, boundary and index entry, flags, attribute
// values, the area label and the default virtual operations. It draws only
// through CDC and knows no kind of object.
#include "model/layers/MapObject.h"

#include "model/layers/NodeHitIndex.h"

#include "core/Measure.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapModel.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"

#include <ogr_spatialref.h>

#include <cmath>
#include <memory>

// View height that GetViewHeight returns for an object with no layer or no map. Device y is
// flipped against it, so with 0 a device y of 100 becomes -100 * zoom + originY.
int g_DefaultViewHeight = 0;

namespace {
// Handles are drawn only this far from the device origin.
constexpr double kHandleReach = 1 << 30;
}

// Non-zero winding rule in double precision: map coordinates in degrees need
// every digit that a float vertex ring can give.
bool CMapObject::IsPointInRing(const CFloatPoint* ring, int count, double x, double y)
{
    // A null ring, or one with fewer than three vertices, encloses nothing.
    if (!ring || count < 3)
        return false;
    // Winding number. An edge crossing the point's row upward with the point on its left adds one;
    // an edge crossing downward with the point on its right takes one away.
    int winding = 0;
    for (int i = 0; i < count; ++i) {
        const double ax = ring[i].x, ay = ring[i].y;
        // The modulo joins the last vertex back to the first, so a ring need not repeat its first
        // vertex.
        const double bx = ring[(i + 1) % count].x, by = ring[(i + 1) % count].y;
        // Cross product of the edge a→b with a→point. It is positive when the point lies left of
        // the edge. For a=(0,0), b=(0,2) and point (-1,1): 0*1 - (-1)*2 = 2.
        const double side = (bx - ax) * (y - ay) - (x - ax) * (by - ay);
        // Half-open test (ay <= y < by upward, by <= y < ay downward), so a vertex lying exactly
        // on the point's row is counted once, not twice. Trace: square (0,0),(2,0),(2,2),(0,2)
        // with point (1,1). Only the edge (2,0)→(2,2) counts, with side 2, so winding is 1 and the
        // point is inside.
        if (ay <= y) {
            if (by > y && side > 0)
                ++winding;
        } else if (by <= y && side < 0) {
            --winding;
        }
    }
    // Non-zero rather than odd: a clockwise ring gives -1 and still counts as inside, and
    // overlapping loops stay inside.
    return winding != 0;
}

CMapObject::CMapObject() = default;

CMapLabel& CMapObject::AreaLabel()
{
    // The area label is created on first use, so every area-label call, drawing included,
    // allocates it when it is absent.
    if (!m_pAreaLabel)
        m_pAreaLabel = std::make_unique<CMapLabel>();
    return *m_pAreaLabel;
}

CMapObject::~CMapObject() = default;

int CMapObject::GetType() const
{
    // A stored type that IsTypeValid rejects reads as MAP_OBJECT_INVALID, so callers that switch
    // on GetType never see it.
    return IsTypeValid(m_nType) ? m_nType : MAP_OBJECT_INVALID;
}

// ---------------------------------------------------------------- style
CMapStyle* CMapObject::GetStyle() const
{
    // The walk climbs parents. At each object whose layer has Override set, that layer's style
    // wins. Otherwise the root's own m_Style is returned, so an object with a parent never returns
    // its own m_Style.
    const CMapObject* object = this;
    for (;;) {
        if (object->m_pLayer && object->m_pLayer->GetOverride())
            return object->m_pLayer->GetStyle();
        if (!object->m_pParent)
            return &object->m_Style;
        object = object->m_pParent;
    }
}

void CMapObject::SetStyle(CMapStyle style)
{
    // An equal style returns early, leaving the modified mark and the hit state untouched.
    if (m_Style.IsEqual(style))
        return;
    m_Style = style;
    // Only the stored copy is marked modified; the argument is a by-value copy.
    m_Style.SetModified(true);
    NoteHitStateChange();
}

void CMapObject::SetUseLayerStyle(BOOL use)
{
    SetFlagBit(kUseLayerStyle, use);
    // Unlike the other flag setters, this one also raises m_nAttributeDirty.
    m_nAttributeDirty = 1;
}

void CMapObject::Deselect()
{
    m_dwFlags &= ~kSelected;
    // -1 is the "no active handle" value that SetActiveHandle also uses and that DrawHandleSquares
    // compares against.
    m_nActiveHandle = -1;
}

// ---------------------------------------------------------------- owners
CMapModel* CMapObject::GetMap() const
{
    // Null without a layer. GetMapStyle, GetViewHeight, IsWithinDeviceCircle and the measures fall
    // back on this.
    return m_pLayer ? m_pLayer->GetMap() : nullptr;
}

CMapStyle* CMapObject::GetMapStyle() const
{
    CMapModel* map = GetMap();
    return map ? map->GetDefaultStyle() : nullptr;
}

void CMapObject::CreateMapPen(CPen& pen) const
{
    // With no map style, the pen is left as the caller made it.
    if (CMapStyle* style = GetMapStyle())
        style->CreatePen(pen);
}

void CMapObject::CreateMapBrush(CBrush& brush) const
{
    if (CMapStyle* style = GetMapStyle())
        style->CreateBrush(brush);
}

BOOL CMapObject::IsLayerEditable() const
{
    return m_pLayer && m_pLayer->IsEditable();
}

CString CMapObject::GetLabelText() const
{
    return m_Label.GetText();
}

void CMapObject::SetLabelFontBlock(const MapLabelFontBlock& block)
{
    m_Label.SetFontBlock(block);
}

int CMapObject::GetViewHeight() const
{
    CMapModel* map = GetMap();
    return map ? map->GetViewHeight() : g_DefaultViewHeight;
}

CDoublePoint CMapObject::DeviceToMap(int x, int y, double originX, double originY, double zoom) const
{
    // Device y counts down from the view's top. Example: height 400, y=100, zoom 2, originY 10
    // gives (400-100)*2+10 = 610; x=50 with originX 5 gives 105.
    return CDoublePoint(x * zoom + originX, (GetViewHeight() - y) * zoom + originY);
}

OGRSpatialReference* CMapObject::MeasureReference(OGRSpatialReference* srs) const
{
    // An explicit reference wins over the map's own.
    if (srs)
        return srs;
    CMapModel* map = GetMap();
    return map ? map->GetSpatialReference() : nullptr;
}

void CMapObject::CommitGeometryMove(const CDoubleRect& boundary)
{
    // kIndexStale is set before SetBoundary, so SetBoundary moves the index entry when the
    // rectangle differs. When it does not differ, the stale mark stays set and SaveChanges still
    // runs.
    m_dwFlags |= kIndexStale | kGeometryModified;
    SetBoundary(boundary);
    SaveChanges();
}

void CMapObject::ChangeTracked(CDC* pDC, double* originX, double* originY, double* zoom,
                               const std::function<void()>& change)
{
    RECT client{0, 0, 0, 0};
    // One clip box is used for both draws, so the second draw covers the same area as the first.
    pDC->GetClipBox(&client);
    // Tracking is drawn in the old state, the change is made, then tracking is drawn in the new
    // state. DrawTracking does nothing in this class.
    DrawTracking(pDC, &client, originX, originY, zoom);
    change();
    DrawTracking(pDC, &client, originX, originY, zoom);
}

void CMapObject::ReplaceLabel(const CMapLabel& label)
{
    m_Label.TakeContent(label);
}

// ---------------------------------------------------------------- boundary
void CMapObject::MoveIndexEntry(const CDoubleRect& from, const CDoubleRect& to)
{
    // Only an object with a layer and a stored id (-1 means none) has an index entry.
    if (m_pLayer && m_nMapeID != -1) {
        // The entry may lie under another rectangle than `from` (a stored
        // boundary that disagreed with the vertices): it is found by id then,
        // so that the object never holds two entries.
        m_pLayer->IndexRemove(m_nMapeID, from, true);
        // The entry is re-inserted under the new rectangle with the same id.
        m_pLayer->IndexInsert(m_nMapeID, to);
    }
}

bool CMapObject::MoveBoundaryTo(const CDoubleRect& moved)
{
    const CDoubleRect old = m_rcBoundary;
    // An unchanged rectangle returns false, and callers then skip saving and the layer-bounds
    // update.
    if (moved == old)
        return false;
    // The previous boundary is kept for UpdateLayerBounds, which decides from it whether the
    // layer's bounds must be recomputed.
    m_rcPrevBoundary = old;
    m_rcBoundary = moved;
    NoteHitStateChange();
    // Here the index always moves (when there is an id), whereas SetBoundary moves it only while
    // kIndexStale is set.
    MoveIndexEntry(old, moved);
    m_dwFlags |= kBoundaryModified;
    return true;
}

void CMapObject::SetBoundary(const CDoubleRect& rect)
{
    const bool differs = rect != m_rcBoundary;
    // The index entry moves only when marked stale. A plain SetBoundary otherwise leaves the entry
    // under the old rectangle.
    if (IsIndexStale() && m_nMapeID != -1 && differs) {
        MoveIndexEntry(m_rcBoundary, rect);
        m_dwFlags &= ~kIndexStale;
        m_dwFlags |= kBoundaryModified;
    }
    if (differs) {
        // The previous boundary is recorded only on a real change, so repeated equal calls keep
        // the earlier one.
        m_rcPrevBoundary = m_rcBoundary;
        m_rcBoundary = rect;
        NoteHitStateChange();
    }
}

void CMapObject::ExtendBoundary(const CDoubleRect& rect)
{
    // Grows the rectangle in place, touching neither the index nor m_rcPrevBoundary.
    m_rcBoundary.Union(rect);
    NoteHitStateChange();
}

void CMapObject::ExtendBoundaryByDoublePoint(const CDoublePoint& pt)
{
    m_rcBoundary.UnionDoublePoint(pt);
    NoteHitStateChange();
}

void CMapObject::ExtendBoundaryByPoint(const CFloatPoint& pt)
{
    // Unlike the two extenders above, this goes through SetBoundary, so the previous boundary and
    // a stale index entry are handled.
    CDoubleRect rect(m_rcBoundary);
    SetBoundary(rect.UnionPoint(pt));
}

void CMapObject::NoteHitStateChange() const
{
    // Only nodes are found through an index of what they were (NodeHitIndex.h).
    if (m_nType == MAP_OBJECT_NODE)
        NoteNodeHitChange();
}

// ---------------------------------------------------------------- flags
void CMapObject::SetCacheFlag(BOOL set)
{
    SetFlagBit(kCacheFlag, set);
}

void CMapObject::MarkRings(BOOL set)
{
    // For the listed type values the ring flag is left as it is; every other type value has it set
    // or cleared.
    switch (GetType()) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 7: case 9: case 12:
        return;
    default:
        SetFlagBit(kRingFlag, set);
    }
}

void CMapObject::ShiftDevicePoints(int, int) {}

const CMapObject* CMapObject::StoredAncestor() const
{
    const CMapObject* object = this;
    // Climbs while the object has no stored id. The result is the nearest stored ancestor, or the
    // root when none is stored.
    while (object->m_nMapeID == -1 && object->m_pParent)
        object = object->m_pParent;
    return object;
}

BOOL CMapObject::IsGeometryLoaded() const
{
    // Geometry flags are read from the stored ancestor, so parts share its loaded and borrowed
    // state.
    return (StoredAncestor()->m_dwFlags & kGeometryLoaded) != 0;
}

BOOL CMapObject::IsGeometryBorrowed() const
{
    return (StoredAncestor()->m_dwFlags & kGeometryBorrowed) != 0;
}

// ---------------------------------------------------------------- attributes
CString CMapObject::GetAttributeText(int index) const
{
    // FindIndex walks the list, so indexed access costs time linear in the index.
    if (index < 0 || index >= GetAttributeCount())
        return CString();
    return m_Attributes.GetAt(m_Attributes.FindIndex(index)).GetValueText();
}

BOOL CMapObject::SetAttributeText(int index, const CString& text)
{
    if (index < 0 || index >= GetAttributeCount())
        return FALSE;
    // A value that SetValueText rejects leaves the modified flag clear.
    if (!m_Attributes.GetAt(m_Attributes.FindIndex(index)).SetValueText(text))
        return FALSE;
    m_dwFlags |= kAttributesModified;
    return TRUE;
}

void CMapObject::SetStoredAttributeText(int index, const CString& text)
{
    // Unlike SetAttributeText, this sets no kAttributesModified flag.
    if (index >= 0 && index < GetAttributeCount())
        m_Attributes.GetAt(m_Attributes.FindIndex(index)).SetStoredText(text);
}

void CMapObject::SetStoredAttributeColumn(int index, CSQLiteStatement& stmt, int column)
{
    if (index >= 0 && index < GetAttributeCount())
        m_Attributes.GetAt(m_Attributes.FindIndex(index)).SetStoredColumn(stmt, column);
}

CMapFieldValue* CMapObject::FindAttribute(const CString& name)
{
    // Linear search by exact name; with duplicate names, the first in list order is found.
    for (POSITION pos = m_Attributes.GetHeadPosition(); pos;) {
        CMapFieldValue& value = m_Attributes.GetNext(pos);
        if (value.GetField().GetName() == name)
            return &value;
    }
    return nullptr;
}

BOOL CMapObject::SetAttributeByName(const CString& name, const CString& text)
{
    CMapFieldValue* value = FindAttribute(name);
    if (!value || !value->SetValueText(text))
        return FALSE;
    m_dwFlags |= kAttributesModified;
    return TRUE;
}

CMapFieldValue CMapObject::GetAttribute(int index) const
{
    // An index out of range yields a default-constructed value rather than failing.
    if (index < 0 || index >= GetAttributeCount())
        return CMapFieldValue();
    return m_Attributes.GetAt(m_Attributes.FindIndex(index));
}

void CMapObject::ReplaceAttribute(int index, const CMapFieldValue& value)
{
    // Out-of-range indexes are ignored, here and in RemoveAttributeAt.
    if (index >= 0 && index < GetAttributeCount())
        m_Attributes.GetAt(m_Attributes.FindIndex(index)) = value;
}

void CMapObject::RemoveAttributeAt(int index)
{
    if (index >= 0 && index < GetAttributeCount())
        m_Attributes.RemoveAt(m_Attributes.FindIndex(index));
}

// ---------------------------------------------------------------- area label
void CMapObject::SetAreaLabelFont(const MapLabelFontBlock& block)
{
    AreaLabel().SetFontBlock(block);
}

void CMapObject::SetAreaLabelText(const CString& text)
{
    AreaLabel().SetText(text);
}

void CMapObject::PlaceAreaLabel()
{
    const CDoubleRect& b = m_rcBoundary;
    // The anchor sits a quarter of the width in from the left and half the height up. Example:
    // left 0, bottom 0, Width 8, Height 4 gives (2,2).
    AreaLabel().SetAnchor(CFloatPoint(b.left + b.Width() / 4, b.bottom + b.Height() / 2));
}

void CMapObject::DrawAreaLabel(CDC* pDC, const RECT* client, double* originX, double* originY, double* zoom)
{
    AreaLabel().Draw(pDC, *client, originX, originY, zoom);
}

// ---------------------------------------------------------------- virtual operations
BOOL CMapObject::IsNearPoint(CFloatPoint*, double*)
{
    // The base object is never near any point.
    return FALSE;
}

void CMapObject::GetOutlinePoints(CArray<CFloatPoint, CFloatPoint&>&) {}

BOOL CMapObject::IsWithinDeviceCircle(CPoint centre, double radius)
{
    CMapModel* map = GetMap();
    // Without a map there are no offsets or zoom to map corners with, so the answer is FALSE.
    if (!map)
        return FALSE;
    const int height = GetViewHeight();
    const CFloatPoint corners[4] = {m_rcBoundary.GetBottomLeft(), m_rcBoundary.GetBottomRight(),
                                    m_rcBoundary.GetTopRight(), m_rcBoundary.GetTopLeft()};
    // Squared distances are compared, so no square root is taken. The test is inclusive: with
    // radius 10 the limit is 100, and a corner 6 and 8 pixels off (squared 100) stays within.
    const double limit = radius * radius;
    // Every corner must lie within the circle, and the first one outside returns FALSE.
    for (const CFloatPoint& corner : corners) {
        const CPoint p = CDoublePoint(corner.x, corner.y)
                             .ToDevice(map->GetXOffset(), map->GetYOffset(), map->GetZoom(), height);
        if ((double)SquaredDeviceDistance(p, centre) > limit)
            return FALSE;
    }
    return TRUE;
}

BOOL CMapObject::IsWithinCircle(CFloatPoint* centre, double* radius)
{
    const double corners[4][2] = {{m_rcBoundary.left, m_rcBoundary.bottom},
                                  {m_rcBoundary.right, m_rcBoundary.bottom},
                                  {m_rcBoundary.right, m_rcBoundary.top},
                                  {m_rcBoundary.left, m_rcBoundary.top}};
    // The same inclusive squared test as the device version, in map units.
    const double limit = *radius * *radius;
    for (const auto& c : corners) {
        const double dx = c[0] - centre->x, dy = c[1] - centre->y;
        if (dx * dx + dy * dy > limit)
            return FALSE;
    }
    return TRUE;
}

BOOL CMapObject::GetPointAtDistance(double, double*, double*)
{
    // Reports success without writing either output.
    return TRUE;
}

void CMapObject::ReverseDirection(bool) {}

double CMapObject::GetDistance(CFloatPoint)
{
    return 0.0;
}

BOOL CMapObject::IsSameObject(CMapObject* other)
{
    // Styles are compared through GetStyle, so a layer override or a parent's style decides, not
    // m_Style.
    return other && m_pLayer == other->m_pLayer && m_nMapeID == other->m_nMapeID &&
           GetStyle()->IsEqual(*other->GetStyle()) && m_rcBoundary == other->m_rcBoundary;
}

int CMapObject::CompareObject(CMapObject* other)
{
    // The result is the first difference found: 1 for layer or id, 2 for style, 3 for boundary, 0
    // for none. Unlike IsSameObject, `other` must not be null.
    if (m_pLayer != other->m_pLayer || m_nMapeID != other->m_nMapeID)
        return 1;
    if (!GetStyle()->IsEqual(*other->GetStyle()))
        return 2;
    if (m_rcBoundary != other->m_rcBoundary)
        return 3;
    return 0;
}

int CMapObject::InsertVertex(int, int, double*, double*, double*)
{
    return 0;
}

void CMapObject::CreateStylePen(CPen& pen)
{
    // Uses the object's own m_Style, not GetStyle, so layer overrides and parents play no part
    // here.
    m_Style.CreatePen(pen);
}

void CMapObject::Draw(CDC* pDC, const RECT*, double*, double*, double*)
{
    // The base draws nothing; it only queries the map mode.
    pDC->GetMapMode();
}

CDoubleRect CMapObject::GetBoundary()
{
    return m_rcBoundary;
}

VertexLayout CMapObject::GetStoredLayout() const
{
    // Without a layer, the object reads as Double layout.
    return m_pLayer ? m_pLayer->GetVertexLayout() : VertexLayout::Double;
}

void CMapObject::SetLayer(CMapLayer* layer)
{
    m_pLayer = layer;
    NoteHitStateChange();
}

BOOL CMapObject::ContainsXY(double* x, double* y)
{
    // Tolerant by kEpsilon on each side, and it expects bottom <= top. ContainsPoint below has no
    // tolerance.
    return m_rcBoundary.left - kEpsilon <= *x && *x <= m_rcBoundary.right + kEpsilon &&
           m_rcBoundary.bottom - kEpsilon <= *y && *y <= m_rcBoundary.top + kEpsilon;
}

BOOL CMapObject::ContainsPoint(CDoublePoint* pt)
{
    return m_rcBoundary.ContainsPoint(*pt);
}

void CMapObject::DrawLabel(CDC* pDC, const RECT* client, double* originX, double* originY, double* zoom)
{
    m_Label.Draw(pDC, *client, originX, originY, zoom);
}

void CMapObject::DrawSelected(CDC*, const RECT*, double*, double*, double*) {}

CRect CMapObject::GetDeviceRect(double* originX, double* originY, double* zoom)
{
    return m_rcBoundary.ToDeviceRect(*originX, *originY, *zoom, GetViewHeight());
}

BOOL CMapObject::HitTest(int x, int y, double* originX, double* originY, double* zoom)
{
    // Tested in doubles on the normalised device boundary, so the flipped y cannot make the
    // rectangle empty.
    return GetDeviceBoundary(originX, originY, zoom).ContainsPoint(CDoublePoint(x, y));
}

void CMapObject::DrawHandles(CDC* pDC, const RECT*, double* originX, double* originY, double* zoom)
{
    // Handle count and positions come from the virtual getters, so a subclass's handles are drawn
    // by the same code.
    DrawHandleSquares(pDC, GetHandleCount(), [this](int i) { return GetHandlePoint(i); }, *originX, *originY, *zoom);
}

void CMapObject::DrawHandleSquares(CDC* pDC, int count, const std::function<CFloatPoint(int)>& handleAt,
                                   double originX, double originY, double zoom)
{
    const int height = GetViewHeight();
    for (int i = 0; i < count; ++i) {
        const CFloatPoint h = handleAt(i);
        const CDoublePoint d = MapToDeviceXY(h.x, h.y, originX, originY, zoom, height);
        // A handle that far off the view cannot be seen, and its square would
        // not fit in int coordinates.
        if (!(std::fabs(d.x) <= kHandleReach && std::fabs(d.y) <= kHandleReach))
            continue;
        // Past the reach check, the value and its ±3 edges fit in int.
        const int x = (int)d.x, y = (int)d.y;
        // A 7x7 square centred on the handle is inverted.
        pDC->PatBlt(x - 3, y - 3, 7, 7, DSTINVERT);
        // The active handle gets its inner 5x5 inverted back, leaving a one-pixel hollow frame.
        if (i == m_nActiveHandle)
            pDC->PatBlt(x - 2, y - 2, 5, 5, DSTINVERT);
    }
}

void CMapObject::UpdateLayerBounds()
{
    if (!m_pLayer)
        return;
    CDoubleRect bounds = m_pLayer->GetBounds();
    // When the previous boundary falls outside the layer's bounds, they are recomputed. Otherwise
    // the current boundary is only unioned in, so layer bounds never shrink here.
    if (!m_rcPrevBoundary.IsNull() && !bounds.ContainsRect(m_rcPrevBoundary))
        m_pLayer->RecalcBounds();
    else
        m_pLayer->SetBounds(bounds.Union(m_rcBoundary));
}

void CMapObject::CopyInto(CMapObject* clone, const CMapStyle& style) const
{
    clone->m_nType = m_nType;
    // All flags are copied, selection included. The id, layer and parent are not copied.
    clone->m_dwFlags = m_dwFlags;
    for (POSITION pos = m_Attributes.GetHeadPosition(); pos;)
        clone->m_Attributes.AddTail(m_Attributes.GetNext(pos));
    clone->ReplaceLabel(m_Label);
    // Going through SetStyle marks the clone's style modified when it differs from the clone's
    // default.
    clone->SetStyle(style);
    // Set directly: the clone has no index entry yet to move.
    clone->m_rcBoundary = m_rcBoundary;
    clone->NoteHitStateChange();
}

CMapObject* CMapObject::PlaceClone(CMapObject* clone, CMapLayer* target) const
{
    // With no target, the clone keeps the source's id and is stored nowhere; CreateMeasuringCopy
    // relies on this.
    if (!target) {
        clone->m_nMapeID = m_nMapeID;
        return clone;
    }
    // A clone stored in a layer is a new object: it never takes the source's id.
    clone->m_nMapeID = -1;
    try {
        // When AddObject throws, the clone is freed and the exception goes on, so the caller is
        // never left holding it.
        target->AddObject(clone, FALSE);
    } catch (...) {
        delete clone;
        throw;
    }
    return clone;
}

CMapObject* CMapObject::Clone(CMapLayer* target)
{
    CMapObject* clone = new CMapObject;
    // The values go along before the clone is stored, so that its new row holds them.
    CopyInto(clone, m_Style);
    PlaceClone(clone, target);
    // Attributes are loaded only when the source had none and storing the clone gave it a layer.
    if (m_Attributes.IsEmpty() && clone->m_pLayer)
        clone->LoadAttributes();
    return clone;
}

int CMapObject::GetHandleCount()
{
    // Eight handles: four corners and four edge midpoints.
    return 8;
}

CFloatPoint CMapObject::GetHandlePoint(int index)
{
    const CDoubleRect& b = m_rcBoundary;
    const double midX = b.left + b.Width() * 0.5;
    const double midY = b.bottom + (b.top - b.bottom) * 0.5;
    // Any index wraps into 0..7, negatives too: -1 gives (-1+8)%8 = 7, the left midpoint, and 9
    // gives 1.
    switch (((index % 8) + 8) % 8) {
    // Numbered counter-clockwise from the bottom-left in map coordinates.
    case 0: return CFloatPoint(b.left, b.bottom);
    case 1: return CFloatPoint(midX, b.bottom);
    case 2: return CFloatPoint(b.right, b.bottom);
    case 3: return CFloatPoint(b.right, midY);
    case 4: return CFloatPoint(b.right, b.top);
    case 5: return CFloatPoint(midX, b.top);
    case 6: return CFloatPoint(b.left, b.top);
    default: return CFloatPoint(b.left, midY);
    }
}

int CMapObject::HitTestHandle(int x, int y, double* originX, double* originY, double* zoom)
{
    const CDoubleRect d = GetDeviceBoundary(originX, originY, zoom);
    // Quick reject with a 4-pixel margin, wider than the 3-pixel half-size of a handle.
    if (x < d.left - 4 || x > d.right + 4 || y < d.bottom - 4 || y > d.top + 4)
        return -1;
    const int height = GetViewHeight();
    const int count = GetHandleCount();
    for (int i = 0; i < count; ++i) {
        const CFloatPoint h = GetHandlePoint(i);
        // In doubles: the square of a far handle would overflow int edges.
        const CDoublePoint p = MapToDeviceXY(h.x, h.y, *originX, *originY, *zoom, height);
        // Half-open 6-pixel box. When handles overlap on a tiny object, the lowest index wins.
        if (x >= p.x - 3 && x < p.x + 3 && y >= p.y - 3 && y < p.y + 3)
            return i;
    }
    return -1;
}

int CMapObject::SetActiveHandle(int index)
{
    const int count = GetHandleCount();
    if (index >= 0 && index < count) {
        m_nActiveHandle = index;
        // Returns the handle count on success, and -1 (with no active handle) otherwise.
        return count;
    }
    m_nActiveHandle = -1;
    return -1;
}

void CMapObject::MoveBy(int dx, int dy, double* zoom)
{
    CDoubleRect moved = m_rcBoundary;
    // A device dy downward is map y upward. Example: dx=3, dy=2, zoom 0.5 moves the boundary by
    // (1.5, -1).
    moved.Offset(dx * *zoom, -dy * *zoom);
    if (!MoveBoundaryTo(moved))
        return;
    // SaveChanges runs only when the boundary really moved.
    SaveChanges();
    UpdateLayerBounds();
}

void CMapObject::MoveHandle(CDC*, int handle, int x, int y, double* originX, double* originY, double* zoom)
{
    // Not normalised, so top holds the device y of the map's bottom edge. Handle 0 (bottom-left)
    // therefore sets left and top.
    CRect d = GetDeviceRect(originX, originY, zoom);   // top is the device y of the bottom edge
    switch (handle) {
    case 0: d.left = x, d.top = y; break;
    case 1: d.top = y; break;
    case 2: d.right = x, d.top = y; break;
    case 3: d.right = x; break;
    case 4: d.right = x, d.bottom = y; break;
    case 5: d.bottom = y; break;
    case 6: d.left = x, d.bottom = y; break;
    case 7: d.left = x; break;
    default: return;
    }
    const int height = GetViewHeight();
    CDoubleRect moved;
    moved.left = d.left * *zoom + *originX;
    moved.right = d.right * *zoom + *originX;
    // Back to map y through the view height. Example: height 400, zoom 1, origin 0 and d.top 300
    // give bottom 100. A drag past the opposite edge yields an inverted rectangle.
    moved.bottom = (height - d.top) * *zoom + *originY;
    moved.top = (height - d.bottom) * *zoom + *originY;
    // Unlike MoveBy, no SaveChanges follows here.
    if (!MoveBoundaryTo(moved))
        return;
    UpdateLayerBounds();
}

int CMapObject::Transform(OGRCoordinateTransformation*)
{
    // The base transforms nothing: it refreshes the layer's bounds and reports 1.
    UpdateLayerBounds();
    return 1;
}

int CMapObject::LinearToAngular(double*, double*, int)
{
    UpdateLayerBounds();
    return 1;
}

int CMapObject::AngularToLinear(double*, double*)
{
    UpdateLayerBounds();
    return 1;
}

int CMapObject::Scale(double*)
{
    UpdateLayerBounds();
    return 1;
}

void CMapObject::RefreshDevicePoints() {}

void CMapObject::CheckDeviceZoom(double*) {}

BOOL CMapObject::IsInsidePolygon(const CFloatPoint* ring, int count)
{
    const double corners[4][2] = {{m_rcBoundary.left, m_rcBoundary.bottom},
                                  {m_rcBoundary.right, m_rcBoundary.bottom},
                                  {m_rcBoundary.right, m_rcBoundary.top},
                                  {m_rcBoundary.left, m_rcBoundary.top}};
    for (const auto& c : corners) {
        // Only the four corners are tested against the ring.
        if (!IsPointInRing(ring, count, c[0], c[1]))
            return FALSE;
    }
    return TRUE;
}

void CMapObject::DetachGeometry() {}

int CMapObject::AttachGeometry()
{
    return 0;
}

void CMapObject::UnloadGeometry() {}

void CMapObject::LoadGeometry() {}

void CMapObject::AdjustDeviceHeight(int) {}

CDoubleRect CMapObject::GetDeviceBoundary(double* originX, double* originY, double* zoom)
{
    CDoubleRect d = m_rcBoundary.ToDeviceFloatRect(*originX, *originY, *zoom, GetViewHeight());
    // Normalised because the y flip puts the map's top at the smaller device y.
    d.Normalize();
    return d;
}

int CMapObject::GetPointCount()
{
    // Counts of the base shapes by type; every other type has none.
    switch (GetType()) {
    case MAP_OBJECT_RECTANGLE: return 4;
    case MAP_OBJECT_LINE: return 2;
    default: return 0;
    }
}

CFloatPoint CMapObject::GetLabelPoint()
{
    // The boundary's centre.
    return m_rcBoundary.GetCentre();
}

BOOL CMapObject::HitTestDeviceRect(int x, int y, double* originX, double* originY, double* zoom, CFloatPoint*,
                                   int margin)
{
    // The device rectangle's top is the larger y: normalised, or no point would
    // ever lie in it.
    CRect r = m_rcBoundary.ToDeviceRect(*originX, *originY, *zoom, GetViewHeight());
    r.NormalizeRect();
    // The margin pads every side; a negative margin shrinks the rectangle.
    r.InflateRect(margin, margin);
    return r.PtInRect(CPoint(x, y));
}

double CMapObject::GetLength(OGRSpatialReference*)
{
    // The base has no length, and no area below.
    return 0.0;
}

double CMapObject::GetArea(OGRSpatialReference*)
{
    return 0.0;
}

// The object measured as a copy transformed into the map's geographic system;
// `*mode` is left as it is when anything fails.
static double MeasureGeographicCopy(CMapObject* object, bool length, int* mode)
{
    CMapModel* map = object->GetMap();
    OGRSpatialReference* srs = map ? map->GetSpatialReference() : nullptr;
    OGRSpatialReference* geographic = map ? map->GetGeographicReference() : nullptr;
    const auto fallback = [&] { return length ? object->GetLength(nullptr) : object->GetArea(nullptr); };
    // Without both references, the plain measure is returned and *mode is untouched.
    if (!srs || !geographic)
        return fallback();
    // Both the copy and the transformation are owned here and freed on every return.
    std::unique_ptr<CMapObject> copy(object->CreateMeasuringCopy());
    std::unique_ptr<OGRCoordinateTransformation> ct(OGRCreateCoordinateTransformation(srs, geographic));
    // A failed copy, transformation or Transform (returning 0) falls back to measuring the object
    // as it is.
    if (!copy || !ct || !copy->Transform(ct.get()))
        return fallback();
    *mode = 1;
    return length ? copy->GetLength(geographic) : copy->GetArea(geographic);
}

// A length or area by the map's system: geographic systems measure on the
// sphere as they are; a projected one has lengths (not areas) measured on a
// geographic copy, and any other system has areas (not lengths) measured so.
static double MeasureByMapSystem(CMapObject* object, bool length, int* mode)
{
    const auto plain = [&] { return length ? object->GetLength(nullptr) : object->GetArea(nullptr); };
    // *mode 0 asks for the plain measure and stays 0.
    if (!*mode)
        return plain();
    CMapModel* map = object->GetMap();
    OGRSpatialReference* srs = map ? map->GetSpatialReference() : nullptr;
    if (!srs)
        return plain();
    // A geographic system measures as it is and reports 1.
    if (srs->IsGeographic()) {
        *mode = 1;
        return plain();
    }
    // Projected with length, or neither projected nor geographic with area, goes to the geographic
    // copy. The other two cases measure plainly and set *mode to 0.
    if ((srs->IsProjected() != 0) == length)
        return MeasureGeographicCopy(object, length, mode);
    *mode = 0;
    return plain();
}

CMapObject* CMapObject::CreateMeasuringCopy()
{
    // Clone with no target: the copy keeps the id and is added to no layer.
    return Clone(nullptr);
}

double CMapObject::MeasureLength(int* mode)
{
    return MeasureByMapSystem(this, true, mode);
}

double CMapObject::MeasureArea(int* mode)
{
    return MeasureByMapSystem(this, false, mode);
}

// The base has nothing to track, so ChangeTracked only runs the change.
void CMapObject::DrawTracking(CDC*, const RECT*, double*, double*, double*) {}
