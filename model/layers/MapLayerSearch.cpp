// The layer's searches of its spatial index. Results go to the process-wide
// arrays g_LayerIdArray and g_LayerEntryArray: one search at a time, consumed
// before the next. The arrays are emptied with their storage kept, so a paint
// after the first allocates nothing.
#include "model/layers/MapLayer.h"

#include "model/index/LayerIdSet.h"
#include "model/layers/MapObject.h"

#include <algorithm>
#include <cmath>

namespace {
bool AddId(int id, void* array)
{
    static_cast<CArray<int, int>*>(array)->Add(id);
    return true;
}

bool AddEntry(int id, const CRTree::Rect& r, void*)
{
    LayerIndexEntry entry;
    entry.id = id;
    entry.rect = CDoubleRect(r.minX, r.minY, r.maxX, r.maxY);
    g_LayerEntryArray.Add(entry);
    return true;
}

// Queries enter the index the way entries do: the floats that hold them.
CRTree::Rect ToIndexRect(const CDoubleRect& rect)
{
    return CRTree::Enclosing(rect.left, rect.bottom, rect.right, rect.top);
}

void SortAscending(CArray<int, int>& ids)
{
    SortIdsAscending(ids.GetData(), (size_t)ids.GetSize());
}

// The entries overlapping `view` (edges touching count): those at least
// `size` wide or high to g_LayerIdArray, those whose width or height lies
// within [low, size] to g_LayerEntryArray, depth first in branch order. A
// node covers its subtree, so one narrower and lower than `low` holds
// neither kind and is not entered.
void WalkDrawn(const CRTree::Node* node, const CRTree::Rect& view, double size, double low)
{
    // The children of an inner node lie anywhere in memory: all are asked
    // for before the first is entered, so that their loads overlap.
    if (!node->IsLeaf()) {
        for (int i = 0; i < node->count; ++i) {
            const char* child = reinterpret_cast<const char*>(node->branches[i].child);
            for (size_t line = 0; line < sizeof(CRTree::Node); line += 64)
                __builtin_prefetch(child + line);
        }
    }
    for (int i = 0; i < node->count; ++i) {
        const CRTree::Branch& b = node->branches[i];
        const CRTree::Rect& r = b.rect;
        if (r.minX > view.maxX || view.minX > r.maxX || r.minY > view.maxY || view.minY > r.maxY)
            continue;
        const double width = (double)r.maxX - r.minX, height = (double)r.maxY - r.minY;
        if (!node->IsLeaf()) {
            if (width >= low || height >= low)
                WalkDrawn(b.child, view, size, low);
            continue;
        }
        if (width >= size || height >= size)
            g_LayerIdArray.Add(b.id);
        if ((width >= low && width <= size) || (height >= low && height <= size))
            AddEntry(b.id, r, nullptr);
    }
}
}

void CMapLayer::CollectDrawnEntries(const CDoubleRect& view, double size)
{
    if (!(size > 0) || !std::isfinite(size)) {
        CollectSmallEntries(view, size);
        CollectVisibleIds(view, size);
        return;
    }
    g_LayerEntryArray.SetSize(0);
    g_LayerIdArray.SetSize(0);
    if (const CRTree::Node* root = m_Index.GetRoot())
        WalkDrawn(root, ToIndexRect(view), size, size * 0.5);
    SortAscending(g_LayerIdArray);
}

void CMapLayer::CollectAllEntries()
{
    g_LayerEntryArray.SetSize(0);
    m_Index.ForEachEntry(AddEntry, nullptr);
}

void CMapLayer::CollectVisibleIds(const CDoubleRect& view, double size)
{
    g_LayerIdArray.SetSize(0);
    if (size > 0)
        m_Index.SearchLarge(ToIndexRect(view), size, AddId, &g_LayerIdArray);
    else
        m_Index.Search(ToIndexRect(view), AddId, &g_LayerIdArray);
    SortAscending(g_LayerIdArray);
}

void CMapLayer::CollectContainedIds(const CDoubleRect& rect)
{
    g_LayerIdArray.SetSize(0);
    m_Index.SearchContained(ToIndexRect(rect), AddId, &g_LayerIdArray);
}

void CMapLayer::CollectSmallEntries(const CDoubleRect& view, double size)
{
    g_LayerEntryArray.SetSize(0);
    m_Index.SearchSmall(ToIndexRect(view), size, AddEntry, nullptr);
}

int CMapLayer::GetAllIDs(CArray<int, int>& ids, bool sort)
{
    ids.SetSize(0);
    for (CRTree::Iterator it(m_Index); !it.IsNull(); it.Next())
        ids.Add(it.GetId());
    for (POSITION pos = m_PointObjects.GetHeadPosition(); pos;)
        ids.Add(m_PointObjects.GetNext(pos)->GetMapeID());
    if (sort)
        SortAscending(ids);
    return (int)ids.GetSize();
}
