// The work of the boolean operations on clip rings, counted in units: an
// edge taken from a grid cell or tested against a segment, a point tested
// against a ring, a vertex compared. Rows of random points cross each other
// about n² times, which no operation finishes; each operation is therefore
// given a budget and stops, refused, once its work passes it. Cutting the
// rings against each other may take a small multiple of the vertices the
// operation starts from, and a bounded amount for each crossing it finds, no
// more in all for them than a base; once cut, marking the pieces tests a
// point per crossing against the other figure, after sorting its edges, and
// is given work for that as n log n in the vertices and the crossings found
// (each of which the cutting paid for). Sound figures (even large ones, and
// jagged ones whose every edge crosses a few others) stay far below it; rows
// of random points pass the first part within a few seconds.
#pragma once

#include <cstddef>

class CMapObject;
class CMapPolyPolygon;

class CClipWork {
public:
    // Units the cutting may spend per vertex of both figures, beyond a base
    // that small figures never reach.
    static constexpr size_t kPerVertex = 32;
    static constexpr size_t kBase = (size_t)1 << 22;
    // Units the cutting earns per crossing it finds, up to kBase in all.
    static constexpr size_t kPerCrossing = 32;
    // Units the marking may spend per point and edge it sorts, times their
    // logarithm.
    static constexpr size_t kPerMarkedPoint = 8;

    // Without a budget (0) an operation sets the one its figures give.
    explicit CClipWork(size_t budget = 0) : m_nBudget(budget) {}
    static size_t BudgetFor(size_t vertices) { return kBase + kPerVertex * vertices; }
    // What marking may add once the cutting found `crossings`: each enters a
    // ring as a vertex and is tested as a point.
    static size_t MarkingAllowance(size_t vertices, size_t crossings)
    {
        const size_t sorted = vertices + 2 * crossings;
        return kPerMarkedPoint * sorted * Log2(sorted);
    }
    // The logarithm the work of sorting or searching n items is counted
    // with: 1 + floor(log2 n), 1 for n <= 1.
    static constexpr size_t Log2(size_t n)
    {
        size_t log = 1;
        for (; n > 1; n >>= 1)
            ++log;
        return log;
    }
    void SetBudget(size_t budget) { m_nBudget = budget; }
    // Lets the budget grow by kPerCrossing for each crossing found, up to
    // kBase in all (an operation with a budget of its own makes no call).
    void AllowForCrossings() { m_nCrossingAllowance = kBase; }
    void FoundCrossings(size_t crossings)
    {
        const size_t units = crossings < m_nCrossingAllowance / kPerCrossing ? crossings * kPerCrossing
                                                                               : m_nCrossingAllowance;
        m_nCrossingAllowance -= units;
        m_nBudget += units;
    }

    // Counts `units` about to be done; false, counting none, when they would
    // pass the budget (and from then on): the caller stops before doing them.
    bool Spend(size_t units)
    {
        if (m_bExhausted || units > m_nBudget - m_nDone) {
            m_bExhausted = true;
            return false;
        }
        m_nDone += units;
        return true;
    }
    // Counts `units` done by a step that never stops (view clipping).
    void Add(size_t units) { m_nDone += units; }
    bool IsExhausted() const { return m_bExhausted; }
    size_t GetDone() const { return m_nDone; }
    size_t GetBudget() const { return m_nBudget; }

private:
    size_t m_nBudget;
    size_t m_nDone = 0;
    size_t m_nCrossingAllowance = 0;
    bool m_bExhausted = false;
};

// The boolean operation `op` (0 intersection, 1 difference, 2 symmetric
// difference, 3 union) of two areal objects, as BooleanOp, counting its work
// in `work`: null when the boundaries do not meet for an intersection, and
// null with `work` exhausted when the operation passed its budget (nothing
// is made then).
CMapPolyPolygon* CombineAreas(CMapObject* self, CMapObject* other, int op, CClipWork& work);
