// The clipping engine's working polygon: building, editing, joining and
// walking its vertex list. Every change of the list keeps the boundary the
// bounding box of the vertices.
#include "model/polygons/ClipPolygon.h"

#include "core/DoublePoint.h"

#include <algorithm>
#include <utility>

namespace {
bool SamePoint(const CClipVertex& a, const CClipVertex& b)
{
    return a.x == b.x && a.y == b.y;
}

// CDoubleRect::UnionDoublePoint step by step, inline: a big ring widens its
// box once per vertex, and the calls cost more than the comparisons.
void Widen(CDoubleRect& box, double x, double y)
{
    // A box whose left lies beyond its right (or bottom beyond top) is put in order first. Without
    // this, a box with left 5 and right 2 widened by x 3 would become left 3, right 3, when it
    // should be left 2, right 5.
    if (box.left > box.right)
        std::swap(box.left, box.right);
    if (box.bottom > box.top)
        std::swap(box.bottom, box.top);
    box.left = std::min(box.left, x);
    box.bottom = std::min(box.bottom, y);
    box.right = std::max(box.right, x);
    box.top = std::max(box.top, y);
}
}

// ---------------------------------------------------------------- virtual operations
BOOL CClipPolygon::ContainsXY(double* x, double* y)
{
    // The boundary test in the base rejects far points before any edge is walked.
    if (!CMapObject::ContainsXY(x, y) || m_Vertices.IsEmpty())
        return FALSE;
    const double px = *x, py = *y;
    int crossings = 0;
    // Starting with the tail as the previous vertex makes the closing edge, tail to head, the
    // first one tested.
    CClipVertex p = m_Vertices.GetTail();
    for (POSITION pos = m_Vertices.GetHeadPosition(); pos;) {
        const CClipVertex& c = m_Vertices.GetNext(pos);
        // The half-open test counts a vertex lying on the line y = py for only one of its two
        // edges. It also skips horizontal edges, so the division below never has a zero c.y - p.y.
        if ((p.y > py) != (c.y > py)) {
            // The quotient is the x of the crossing minus px. For p (2,-1), c (2,1) and the point
            // (0,0), it is (2·1 − 2·(−1)) / 2 = 2 > 0, so there is a crossing to the right.
            if (((p.x - px) * (c.y - py) - (c.x - px) * (p.y - py)) / (c.y - p.y) > 0)
                ++crossings;
        }
        p = c;
    }
    return (crossings & 1) != 0;
}

BOOL CClipPolygon::ContainsPoint(CDoublePoint* pt)
{
    return ContainsXY(&pt->x, &pt->y);
}

// The box of every vertex, vertices at the origin included: an all-zero box
// is not taken for "nothing yet". An empty list has the zero box.
void CClipPolygon::RecomputeBoundary()
{
    CDoubleRect bounds;
    bool first = true;
    // first turns false only after the first vertex has been handled, so each later vertex widens
    // the box.
    for (POSITION pos = m_Vertices.GetHeadPosition(); pos; first = false) {
        const CClipVertex& v = m_Vertices.GetNext(pos);
        if (first)
            bounds = CDoubleRect(v.x, v.y, v.x, v.y);
        else
            Widen(bounds, v.x, v.y);
    }
    m_rcBoundary = bounds;
}

void CClipPolygon::UpdateLayerBounds()
{
    RecomputeBoundary();
    CMapObject::UpdateLayerBounds();
}

CMapObject* CClipPolygon::Clone(CMapLayer*)
{
    // The style, forward flag and work are not copied. The clone starts forward with no work, and
    // each spare word is 0.
    auto* clone = new CClipPolygon;
    clone->CopyVerticesFrom(*this, FALSE);
    clone->m_rcBoundary = m_rcBoundary;
    clone->m_nRelation = m_nRelation;
    return clone;
}

// Each vertex is converted through a copy and written back only on success, so the vertex that
// fails keeps its old coordinates.
template <class Convert> int CClipPolygon::ConvertVertices(const Convert& convert)
{
    for (POSITION pos = m_Vertices.GetHeadPosition(); pos;) {
        CClipVertex& v = m_Vertices.GetNext(pos);
        CDoublePoint point(v.x, v.y);
        if (!convert(point))
            return 0;
        v.x = point.x;
        v.y = point.y;
    }
    UpdateLayerBounds();
    return 1;
}

int CClipPolygon::Transform(OGRCoordinateTransformation* ct)
{
    return ConvertVertices([&](CDoublePoint& p) { return p.Transform(ct); });
}

int CClipPolygon::LinearToAngular(double* a, double* b, int)
{
    return ConvertVertices([&](CDoublePoint& p) { return p.LinearToAngular(*a, *b); });
}

int CClipPolygon::AngularToLinear(double* a, double* b)
{
    return ConvertVertices([&](CDoublePoint& p) { return p.AngularToLinear(*a, *b); });
}

int CClipPolygon::Scale(double* factor)
{
    return ConvertVertices([&](CDoublePoint& p) { return p.Scale(*factor); });
}

// ---------------------------------------------------------------- building
void CClipPolygon::CopyVerticesFrom(const CClipPolygon& other, BOOL reversed)
{
    // The vertices are appended to whatever the list holds, and the boundary is left alone.
    // Callers empty the list or start from a new object.
    if (reversed) {
        for (POSITION pos = other.m_Vertices.GetTailPosition(); pos;)
            m_Vertices.AddTail(CClipVertex(other.m_Vertices.GetPrev(pos)));
    } else {
        for (POSITION pos = other.m_Vertices.GetHeadPosition(); pos;)
            m_Vertices.AddTail(CClipVertex(other.m_Vertices.GetNext(pos)));
    }
}

void CClipPolygon::CopyFrom(const CClipPolygon& other, BOOL reversed)
{
    // Without this guard, RemoveAll would empty the source before the copy read it.
    if (&other == this)
        return;
    m_Vertices.RemoveAll();
    CopyVerticesFrom(other, reversed);
    SetStyle(*other.GetStyle());
    m_rcBoundary = other.m_rcBoundary;
    m_nRelation = other.m_nRelation;
}

void CClipPolygon::SetFromObject(CMapObject* object, BOOL reversed)
{
    m_Vertices.RemoveAll();
    // Only a nonzero result from AttachGeometry leads to DetachGeometry once the points are read.
    const int borrowed = object->AttachGeometry();
    const int count = object->GetPointCount();
    for (int i = 0; i < count; ++i) {
        // Reversed with 4 points, i = 0 reads point 3 and i = 3 reads point 0.
        const CFloatPoint pt = object->GetHandlePoint(reversed ? count - 1 - i : i);
        m_Vertices.AddTail(CClipVertex(pt));
    }
    if (borrowed)
        object->DetachGeometry();
    SetStyle(*object->GetStyle());
    // The boundary is taken from the object rather than recomputed from the points read.
    SetBoundary(object->GetBoundary());
}

inline void CClipPolygon::WidenBoundary(const CClipVertex& v, bool first)
{
    if (first)
        m_rcBoundary = CDoubleRect(v.x, v.y, v.x, v.y);
    else
        Widen(m_rcBoundary, v.x, v.y);
}

void CClipPolygon::AddVertex(const CClipVertex& v)
{
    // Emptiness is checked before the vertex is linked in, so the first vertex replaces the zero
    // box.
    WidenBoundary(v, m_Vertices.IsEmpty());
    m_Vertices.AddTail(CClipVertex(v));
}

void CClipPolygon::AddVertexAtHead(const CClipVertex& v)
{
    WidenBoundary(v, m_Vertices.IsEmpty());
    m_Vertices.AddHead(CClipVertex(v));
}

void CClipPolygon::AppendPolygon(const CClipPolygon& other)
{
    AddPolygon(other, false);
}

void CClipPolygon::PrependPolygon(const CClipPolygon& other)
{
    AddPolygon(other, true);
}

void CClipPolygon::AddPolygon(const CClipPolygon& other, bool atHead)
{
    // Emptiness is read before the splice. An empty polygon takes the other boundary as it is
    // rather than joining it with the zero box.
    const bool wasEmpty = m_Vertices.IsEmpty();
    if (atHead)
        m_Vertices.AddHead(&other.m_Vertices);
    else
        m_Vertices.AddTail(&other.m_Vertices);
    if (wasEmpty)
        m_rcBoundary = other.m_rcBoundary;
    else
        m_rcBoundary.Union(other.m_rcBoundary);
}

POSITION CClipPolygon::InsertVertexBefore(POSITION position, const CClipVertex& v, BOOL force)
{
    // A null position stands before the head: the head is the vertex there.
    const POSITION at = position ? position : m_Vertices.GetHeadPosition();
    // Only the vertex at the position and its predecessor are compared. The head has no
    // predecessor here, so the tail is never compared.
    if (!force && at) {
        if (SamePoint(v, m_Vertices.GetAt(at)))
            return at;
        POSITION before = at;
        m_Vertices.GetPrev(before);
        if (before && SamePoint(v, m_Vertices.GetAt(before)))
            return at;
    }
    // An empty list takes the point as its box instead of widening the zero
    // box towards the origin.
    WidenBoundary(v, m_Vertices.IsEmpty());
    const POSITION inserted = m_Vertices.InsertBefore(at, v);
    // The list copy leaves the spare word 0, so it is set on the stored vertex.
    m_Vertices.GetAt(inserted).spare = v.spare;
    return inserted;
}

void CClipPolygon::RemoveHeadVertex()
{
    // The removed vertex may have set an edge of the box, hence the full recompute.
    m_Vertices.RemoveHead();
    UpdateLayerBounds();
}

void CClipPolygon::RemoveTailVertex()
{
    m_Vertices.RemoveTail();
    UpdateLayerBounds();
}

void CClipPolygon::RemoveVertexAt(POSITION position)
{
    m_Vertices.RemoveAt(position);
    UpdateLayerBounds();
}

// ---------------------------------------------------------------- reading
CClipVertex CClipPolygon::GetVertexAt(int index) const
{
    POSITION pos = m_Vertices.GetHeadPosition();
    // Each call walks from the head, so cost grows with the index.
    for (int i = 0; i < index; ++i)
        m_Vertices.GetNext(pos);
    return m_Vertices.GetAt(pos);
}

POSITION CClipPolygon::FindVertex(double x, double y, POSITION after) const
{
    POSITION pos = after;
    // The search starts after `after`, so passing back the last result finds the next vertex at
    // the same point.
    if (pos)
        m_Vertices.GetNext(pos);
    else
        pos = m_Vertices.GetHeadPosition();
    while (pos) {
        const POSITION here = pos;
        const CClipVertex& v = m_Vertices.GetNext(pos);
        if (v.x == x && v.y == y)
            return here;
    }
    return nullptr;
}

int CClipPolygon::CountIntersections() const
{
    int count = 0;
    for (POSITION pos = m_Vertices.GetHeadPosition(); pos;)
        if (m_Vertices.GetNext(pos).IsIntersection())
            ++count;
    return count;
}

// ---------------------------------------------------------------- reshaping
void CClipPolygon::Rotate(int n)
{
    // Each step moves one vertex and n is not reduced by the count. For A B C D, n = −2 gives C D
    // A B, the same as n = 2.
    if (m_Vertices.IsEmpty())
        return;
    for (; n > 0; --n)
        m_Vertices.AddTail(m_Vertices.RemoveHead());
    for (; n < 0; ++n)
        m_Vertices.AddHead(m_Vertices.RemoveTail());
}

BOOL CClipPolygon::Join(const CClipPolygon& other, BOOL keepDirection)
{
    if (&other == this || m_Vertices.IsEmpty() || other.m_Vertices.IsEmpty())
        return FALSE;
    const CClipVertex head = GetHeadVertex(), tail = GetTailVertex();
    const CClipVertex otherHead = other.GetHeadVertex(), otherTail = other.GetTailVertex();
    const auto& vertices = other.m_Vertices;
    // The end vertex taken off comes back as the other chain's first vertex,
    // so the boundary stays the box of the vertices without recomputing it.
    if (!keepDirection && SamePoint(head, otherHead)) {
        m_Vertices.RemoveHead();
        for (POSITION pos = vertices.GetHeadPosition(); pos;)
            AddVertexAtHead(vertices.GetNext(pos));
    } else if (SamePoint(tail, otherHead)) {
        m_Vertices.RemoveTail();
        for (POSITION pos = vertices.GetHeadPosition(); pos;)
            AddVertex(vertices.GetNext(pos));
    } else if (SamePoint(head, otherTail)) {
        m_Vertices.RemoveHead();
        for (POSITION pos = vertices.GetTailPosition(); pos;)
            AddVertexAtHead(vertices.GetPrev(pos));
    } else if (keepDirection) {
        return FALSE;
    } else if (SamePoint(tail, otherTail)) {
        m_Vertices.RemoveTail();
        for (POSITION pos = vertices.GetTailPosition(); pos;)
            AddVertex(vertices.GetPrev(pos));
    } else {
        return FALSE;
    }
    // The base update is called directly, since AddVertex and AddVertexAtHead have already kept
    // the boundary.
    CMapObject::UpdateLayerBounds();
    return TRUE;
}

// ---------------------------------------------------------------- traversal
CClipVertex CClipPolygon::StepForward(POSITION& position) const
{
    // With the forward flag 0, stepping forward walks towards the head, matching a start position
    // at the tail.
    return m_nForward ? m_Vertices.GetNext(position) : m_Vertices.GetPrev(position);
}

CClipVertex CClipPolygon::StepBackward(POSITION& position) const
{
    return m_nForward ? m_Vertices.GetPrev(position) : m_Vertices.GetNext(position);
}
