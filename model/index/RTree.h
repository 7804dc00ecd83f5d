// The layer's spatial index: a two-dimensional R-tree of single-precision
// rectangles keyed by object id (at most 8 branches per node, minimum fill 4,
// branch choice by least growth of spherical volume, quadratic split, deletion
// with reinsertion of under-filled nodes). It holds ids and rectangles only,
// never object pointers. Rectangles are stored normalised (min <= max per axis);
// searches report every matching leaf entry through a callback and never
// allocate.
//
// The objects' boundaries are doubles; they enter as the smallest float
// rectangle that holds them (Enclosing), and so do the layer's queries. Each
// entry then holds its object, and as float rounding keeps the order of
// values, every search reports every object the same search in doubles would
// (and at most a few more, less than a float step beyond): a cheap first cut,
// which the callers that need the exact answer follow with the objects' own
// boundaries. The floats keep a node within three cache lines.
#pragma once

#include "platform/base/WinTypes.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

class CRTree {
public:
    enum { MAXNODES = 8, MINNODES = 4, MAXLEVELS = 32 };

    struct Rect {
        float minX, minY, maxX, maxY;
    };
    // The smallest float rectangle that holds the rectangle of these double
    // edges (given in any order), normalised; edges beyond the float range
    // become infinite, and NaN stays NaN (Insert refuses both). Inline and
    // without a branch on the rounding: an opening makes the rectangle of
    // every object it reads.
    static Rect Enclosing(double x1, double y1, double x2, double y2);

    struct Node;
    // One word serves both kinds of node, as the design lays a branch out: the
    // subtree in an internal node, the object's mapeID in a leaf.
    struct Branch {
        Rect rect{};
        union {
            Node* child = nullptr;
            int id;
        };
    };
    struct Node {
        int count = 0;
        int level = -1;          // 0 = leaf; -1 until the caller sets it
        Branch branches[MAXNODES];
        bool IsLeaf() const { return level == 0; }
    };

    // Callbacks return whether to go on; the layer's callbacks always go on.
    typedef bool (*IdCallback)(int id, void* context);
    typedef bool (*EntryCallback)(int id, const Rect& rect, void* context);

    CRTree();
    virtual ~CRTree();
    CRTree(const CRTree&) = delete;
    CRTree& operator=(const CRTree&) = delete;

    // The rectangle is normalised per axis before it is stored. A rectangle
    // with a coordinate that is not finite is refused (false): NaN compares
    // false with everything and would corrupt the covers of its ancestors.
    bool Insert(float minX, float minY, float maxX, float maxY, int id);
    // Fills an empty index with `entries` at once (rectangles normalised and
    // finite; one that is not is left out) and returns the number taken. The
    // leaves are tiles of the entries sorted by x, each run of them by y, and
    // each level above tiles the one below alike; every node but a lone root
    // holds 4 to 8 branches, as after inserts, so that inserts and removals
    // go on as usual. An index that is not empty takes them one by one.
    int Load(std::vector<Branch> entries);
    // Removes the entry `id` reached through branches overlapping the rectangle;
    // an absent id leaves the index unchanged (false).
    bool Remove(float minX, float minY, float maxX, float maxY, int id);
    void RemoveAll();

    // Searches return the number of entries reported. Query rectangles are
    // given with min <= max, as the layer's views are.
    // Entries overlapping the rectangle (touching edges count).
    int Search(const Rect& rect, IdCallback callback, void* context) const;
    // As Search, skipping every branch (with its subtree) whose extents on both
    // axes are below `size`.
    int SearchLarge(const Rect& rect, double size, IdCallback callback, void* context) const;
    // Overlapping entries whose extent on at least one axis lies within
    // [size / 2, size].
    int SearchSmall(const Rect& rect, double size, EntryCallback callback, void* context) const;
    // Entries containing the point, edges included; an axis on which a
    // rectangle is flat matches any coordinate, so lines are found along
    // their whole length.
    int SearchPoint(float x, float y, IdCallback callback, void* context) const;
    // Entries lying wholly inside the rectangle, edges included.
    int SearchContained(const Rect& rect, IdCallback callback, void* context) const;

    // Every leaf entry, depth first in branch order; returns the number reported.
    int ForEachEntry(EntryCallback callback, void* context) const;
    int ForEachId(IdCallback callback, void* context) const;
    // Number of leaf entries, kept as entries come and go.
    int Count() const { return m_count; }

    // Every leaf entry exactly once, in tree order.
    class Iterator {
    public:
        explicit Iterator(const CRTree& tree);
        bool IsNull() const { return m_tos <= 0; }
        int GetId() const;
        Rect GetRect() const;
        void Next();

    private:
        struct StackElement {
            const Node* node;
            int branchIndex;
        };
        void FindLeaf();
        StackElement m_stack[MAXLEVELS];
        int m_tos = 0;
    };

    const Node* GetRoot() const { return root; }

    // The root node: one empty leaf in a new index. The pool owns every node.
    Node* root = nullptr;
    // 3.141593 rounded to single precision: one unit in the last place above the
    // float nearest pi, as the stored indexes were built with it.
    float unitSphereVolume = 3.141593f;

private:
    struct PartitionVars {
        int partition[MAXNODES + 1];
        bool taken[MAXNODES + 1];
        int total;
        int minFill;
        int count[2];
        Rect cover[2];
        long double area[2];
        Branch branchBuf[MAXNODES + 1];
        int branchCount;
        Rect coverSplit;
        long double coverSplitArea;
    };

    // Nodes come from blocks owned by the tree and go back to a free list:
    // an index of a million entries would otherwise make 150 000 heap calls.
    class NodePool {
    public:
        Node* Alloc();
        void Free(Node* node);
        void Clear();

    private:
        std::vector<std::unique_ptr<Node[]>> m_blocks;
        size_t m_lastSize = 0;
        size_t m_usedInLast = 0;
        Node* m_free = nullptr;
    };

    Node* AllocNode();
    void FreeNode(Node* node);
    // Packs `branches` (of nodes of `level` - 1, or entries for 0) into nodes of `level`.
    std::vector<Branch> PackLevel(std::vector<Branch>& branches, int level);
    bool InsertRect(const Branch& branch, Node** top, int level);
    bool InsertRectRec(const Branch& branch, Node* node, Node** newNode, int level);
    bool AddBranch(const Branch& branch, Node* node, Node** newNode);
    void DisconnectBranch(Node* node, int index);
    int PickBranch(const Rect& rect, Node* node) const;
    static Rect NodeCover(const Node* node);
    void SplitNode(Node* node, const Branch& branch, Node** newNode);
    // Extended precision, as branch choice and splits compare these volumes.
    long double SphericalVolume(const Rect& rect) const;
    static Rect CombineRect(const Rect& a, const Rect& b);
    static bool Overlap(const Rect& a, const Rect& b);
    void GetBranches(Node* node, const Branch& branch, PartitionVars& pv);
    void ChoosePartition(PartitionVars& pv, int minFill);
    void LoadNodes(Node* a, Node* b, PartitionVars& pv);
    void InitParVars(PartitionVars& pv, int maxRects, int minFill);
    void PickSeeds(PartitionVars& pv);
    void Classify(int index, int group, PartitionVars& pv);
    bool RemoveRect(const Rect& rect, int id, Node** top);
    bool RemoveRectRec(const Rect& rect, int id, Node* node, std::vector<Node*>& reinsert);

    NodePool m_pool;
    int m_count = 0;
};

namespace rtree_detail {
// The largest float not above `v` and the smallest not below it: the nearest
// float, moved one step where it rounded the wrong way. A step is one unit of
// the float's bits, towards or away from zero by its sign; a step down
// starts from -0 at the least (a value that rounds to +0 is not below it) and
// a step up from +0 at the least, so the bits never cross zero. NaN compares
// false and stays.
inline float FloatBelow(double v)
{
    const float f = (float)v;
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(f);
    const float down = std::bit_cast<float>((bits >> 31) ? bits + 1 : bits - 1);
    return (double)f > v ? down : f;
}

inline float FloatAbove(double v)
{
    const float f = (float)v;
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(f);
    const float up = std::bit_cast<float>((bits >> 31) ? bits - 1 : bits + 1);
    return (double)f < v ? up : f;
}
}

inline CRTree::Rect CRTree::Enclosing(double x1, double y1, double x2, double y2)
{
    using rtree_detail::FloatAbove;
    using rtree_detail::FloatBelow;
    return {FloatBelow(std::min(x1, x2)), FloatBelow(std::min(y1, y2)), FloatAbove(std::max(x1, x2)),
            FloatAbove(std::max(y1, y2))};
}
