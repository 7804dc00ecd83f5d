// The part list shared by the multi-part objects: adding, moving and taking
// out parts, finding the part of a vertex, and the operations that apply to
// every part in list order.
#include "model/polygons/MapMultiPart.h"

#include "core/GeometryTransform.h"
#include "model/polygons/ClipPolygon.h"
#include "model/polygons/MapPointList.h"

#include <vector>

// Deletes every part still in the list. Parts taken out earlier with RemovePartAt, RemoveHeadPart
// or RemoveAllParts are not in it and are not deleted here.
CMapMultiPart::~CMapMultiPart()
{
    for (POSITION pos = m_Parts.GetHeadPosition(); pos;)
        delete m_Parts.GetNext(pos);
    m_Parts.RemoveAll();
}

// Called just after the part is appended, so a count of 1 means it is the first part: the boundary
// is replaced rather than unioned with whatever rectangle the empty object held.
void CMapMultiPart::TakeInBoundary(CMapObject* part)
{
    if (m_Parts.GetCount() == 1)
        m_rcBoundary = part->GetBoundary();
    else
        m_rcBoundary.Union(part->GetBoundary());
}

// The object takes the part and gives it its own style, layer and parent.
void CMapMultiPart::AddPart(CMapObject* part)
{
    EnsureParts();
    m_Parts.AddTail(part);
    TakeInBoundary(part);
    part->SetStyle(*GetStyle());
    part->SetLayer(m_pLayer);
    part->SetParent(this);
}

// Unlike AddPart, this leaves the part's style, layer and parent as they are.
void CMapMultiPart::AddRing(CMapObject* part)
{
    EnsureParts();
    m_Parts.AddTail(part);
    TakeInBoundary(part);
}

// Ownership of other's parts moves here. Their parent is reset but their layer is not.
// RemoveAllParts then empties other's list without deleting the parts, and the boundary is rebuilt
// from every part.
void CMapMultiPart::MoveParts(CMapMultiPart* other)
{
    EnsureParts();
    other->EnsureParts();
    if (other == this)
        return;
    for (POSITION pos = other->m_Parts.GetHeadPosition(); pos;) {
        CMapObject* part = other->m_Parts.GetNext(pos);
        part->SetParent(this);
        m_Parts.AddTail(part);
    }
    other->RemoveAllParts();
    UpdateLayerBounds();
}

// Like MoveParts, but each part also gets this object's layer. The boundary is adjusted from
// other's rectangle instead of being recomputed from the parts.
void CMapMultiPart::MergeParts(CMapMultiPart* other)
{
    EnsureParts();
    other->EnsureParts();
    if (other == this)
        return;
    for (POSITION pos = other->m_Parts.GetHeadPosition(); pos;) {
        CMapObject* part = other->m_Parts.GetNext(pos);
        part->SetLayer(m_pLayer);
        part->SetParent(this);
    }
    if (other->GetPartCount() == GetPartCount())
        m_rcBoundary = other->m_rcBoundary;
    else
        m_rcBoundary.Union(other->m_rcBoundary);
    for (POSITION pos = other->m_Parts.GetHeadPosition(); pos;)
        m_Parts.AddTail(other->m_Parts.GetNext(pos));
    other->RemoveAllParts();
}

// A null position does nothing. The part is not deleted and belongs to the caller. Its parent is
// cleared only if it still names this object.
void CMapMultiPart::RemovePartAt(POSITION pos)
{
    EnsureParts();
    if (!pos)
        return;
    CMapObject* part = m_Parts.GetAt(pos);
    m_Parts.RemoveAt(pos);
    if (part && part->GetParent() == this)
        part->SetParent(nullptr);
    SetIndexStale();
    UpdateLayerBounds();
}

// Drops the head part without deleting it or clearing its parent. An empty list is left alone.
void CMapMultiPart::RemoveHeadPart()
{
    EnsureParts();
    if (m_Parts.IsEmpty())
        return;
    m_Parts.RemoveHead();
    UpdateLayerBounds();
}

void CMapMultiPart::RemoveAllParts()
{
    EnsureParts();
    m_Parts.RemoveAll();
    UpdateLayerBounds();
}

// Walks the parts and subtracts each part's share until the index falls inside one. With shares 4
// and 5, index 6 skips the first part (6 becomes 2) and lands in the second with local index 2. A
// negative index or one past the last part gives null, a null position and -1.
CMapObject* CMapMultiPart::FindPartOfVertex(int index, POSITION& pos, int& localIndex) const
{
    EnsureParts();
    for (POSITION p = m_Parts.GetHeadPosition(); p;) {
        const POSITION here = p;
        CMapObject* part = m_Parts.GetNext(p);
        const int share = PartShare(part);
        if (index >= 0 && index < share) {
            pos = here;
            localIndex = index;
            return part;
        }
        index -= share;
    }
    pos = nullptr;
    localIndex = -1;
    return nullptr;
}

// Only clipping-engine rings with at least one vertex are tested. Coordinates must be exactly
// equal to the head or tail vertex, and the first matching part wins.
POSITION CMapMultiPart::FindPartByEndpoint(const double point[2]) const
{
    EnsureParts();
    for (POSITION p = m_Parts.GetHeadPosition(); p;) {
        const POSITION here = p;
        auto* ring = dynamic_cast<CClipPolygon*>(m_Parts.GetNext(p));
        if (!ring || ring->GetPointCount() == 0)
            continue;
        const CClipVertex head = ring->GetHeadVertex(), tail = ring->GetTailVertex();
        if ((head.x == point[0] && head.y == point[1]) || (tail.x == point[0] && tail.y == point[1]))
            return here;
    }
    return nullptr;
}

int CMapMultiPart::CountHoleParts() const
{
    EnsureParts();
    int count = 0;
    for (POSITION p = m_Parts.GetHeadPosition(); p;)
        count += m_Parts.GetNext(p)->GetRingFlag() ? 1 : 0;
    return count;
}

// Compares part pointers in order, not geometry. Two lists with equal shapes but different objects
// differ.
BOOL CMapMultiPart::IsSamePartList(CMapMultiPart* other)
{
    EnsureParts();
    other->EnsureParts();
    if (GetPartCount() != other->GetPartCount())
        return FALSE;
    POSITION b = other->m_Parts.GetHeadPosition();
    for (POSITION a = m_Parts.GetHeadPosition(); a;) {
        if (m_Parts.GetNext(a) != other->m_Parts.GetNext(b))
            return FALSE;
    }
    return TRUE;
}

// ---------------------------------------------------------------- virtual operations
BOOL CMapMultiPart::ContainsPoint(CDoublePoint* pt)
{
    // Hole parts are tried first, so a point inside any hole is outside even if an outer part also
    // contains it.
    EnsureParts();
    for (POSITION p = m_Parts.GetHeadPosition(); p;) {
        CMapObject* part = m_Parts.GetNext(p);
        if (part->GetRingFlag() && part->ContainsPoint(pt))
            return FALSE;
    }
    for (POSITION p = m_Parts.GetHeadPosition(); p;) {
        CMapObject* part = m_Parts.GetNext(p);
        if (!part->GetRingFlag() && part->ContainsPoint(pt))
            return TRUE;
    }
    return FALSE;
}

// Each part refreshes its own bounds before they are combined. With no parts the boundary becomes
// a default-constructed rectangle.
void CMapMultiPart::UpdateLayerBounds()
{
    EnsureParts();
    CDoubleRect bounds;
    bool first = true;
    for (POSITION p = m_Parts.GetHeadPosition(); p; first = false) {
        CMapObject* part = m_Parts.GetNext(p);
        part->UpdateLayerBounds();
        if (first)
            bounds = part->GetBoundary();
        else
            bounds.Union(part->GetBoundary());
    }
    m_rcBoundary = bounds;
    CMapObject::UpdateLayerBounds();
}

template <class Convert, class ConvertPart>
int CMapMultiPart::ConvertParts(const Convert& convert, const ConvertPart& convertPart)
{
    // A negative result means the flat path does not apply. Otherwise 0 is a failed conversion and
    // anything else a success.
    const int flat = ConvertFlatVertices([&](CFloatPoint* points, int count) { return convert(points, count) != 0; });
    if (flat >= 0) {
        if (flat == 0)
            return 0;
        SetGeometryModified();
        UpdateLayerBounds();
        return 1;
    }
    // Parts of the stored kinds are vertex lists: their vertices are converted
    // together as one copy, so a failure leaves every part as it was.
    EnsureParts();
    std::vector<CMapPointList*> lists;
    for (POSITION p = m_Parts.GetHeadPosition(); p;) {
        // The scan stops at the first part that is not a vertex list, so any such part makes the
        // size check below fail and sends every part down the part-by-part path.
        auto* list = dynamic_cast<CMapPointList*>(m_Parts.GetNext(p));
        if (!list)
            break;
        lists.push_back(list);
    }
    if ((int)lists.size() == GetPartCount()) {
        std::vector<CFloatPoint> vertices;
        for (CMapPointList* list : lists)
            list->GatherVertices(vertices);
        // Vertices are written back only after the whole copy converts. A failure returns before
        // any part is touched.
        if (!convert(vertices.data(), (int)vertices.size()))
            return 0;
        size_t at = 0;
        for (CMapPointList* list : lists)
            list->ScatterVertices(vertices, at);
        SetGeometryModified();
    } else {
        // The clipping engine's own rings go part by part.
        for (POSITION p = m_Parts.GetHeadPosition(); p;) {
            // Returns 0 at the first part whose conversion does not give 1, without going on to
            // the remaining parts.
            if (convertPart(m_Parts.GetNext(p)) != 1)
                return 0;
        }
    }
    UpdateLayerBounds();
    return 1;
}

int CMapMultiPart::Transform(OGRCoordinateTransformation* ct)
{
    return ConvertParts([&](CFloatPoint* points, int count) { return TransformPoints(ct, points, count); },
                        [&](CMapObject* part) { return part->Transform(ct); });
}

int CMapMultiPart::LinearToAngular(double* a, double* b, int reserved)
{
    // The reserved argument only reaches the part-by-part path; the vertex conversion uses just a
    // and b.
    return ConvertParts(
        [&](CFloatPoint* points, int count) {
            return ConvertPoints(points, count, [&](CFloatPoint& p) { return p.LinearToAngular(*a, *b); });
        },
        [&](CMapObject* part) { return part->LinearToAngular(a, b, reserved); });
}

int CMapMultiPart::AngularToLinear(double* a, double* b)
{
    return ConvertParts(
        [&](CFloatPoint* points, int count) {
            return ConvertPoints(points, count, [&](CFloatPoint& p) { return p.AngularToLinear(*a, *b); });
        },
        [&](CMapObject* part) { return part->AngularToLinear(a, b); });
}

int CMapMultiPart::Scale(double* factor)
{
    return ConvertParts(
        [&](CFloatPoint* points, int count) {
            return ConvertPoints(points, count, [&](CFloatPoint& p) { return p.Scale(*factor); });
        },
        [&](CMapObject* part) { return part->Scale(factor); });
}

// The sum of each part's own point count.
int CMapMultiPart::GetPointCount()
{
    EnsureParts();
    int count = 0;
    for (POSITION p = m_Parts.GetHeadPosition(); p;)
        count += m_Parts.GetNext(p)->GetPointCount();
    return count;
}

void CMapMultiPart::Deselect()
{
    EnsureParts();
    // The object's own state is cleared before each part's.
    CMapObject::Deselect();
    for (POSITION p = m_Parts.GetHeadPosition(); p;)
        m_Parts.GetNext(p)->Deselect();
}

void CMapMultiPart::SetCacheFlag(BOOL set)
{
    EnsureParts();
    CMapObject::SetCacheFlag(set);
    for (POSITION p = m_Parts.GetHeadPosition(); p;)
        m_Parts.GetNext(p)->SetCacheFlag(set);
}

void CMapMultiPart::MarkRings(BOOL set)
{
    EnsureParts();
    CMapObject::MarkRings(set);
    // Only the parts of a polypolygon are rings; those of a polypolyline and
    // the engine's pieces keep their flags.
    if (GetType() != MAP_OBJECT_POLYPOLYGON)
        return;
    for (POSITION p = m_Parts.GetHeadPosition(); p;)
        m_Parts.GetNext(p)->MarkRings(set);
}

// Only the parts are shifted; the object itself holds no device points here.
void CMapMultiPart::ShiftDevicePoints(int dx, int dy)
{
    EnsureParts();
    for (POSITION p = m_Parts.GetHeadPosition(); p;)
        m_Parts.GetNext(p)->ShiftDevicePoints(dx, dy);
}
