// The rows a layer drew from their bytes (model/layers/LayerRowPainter.h),
// kept in memory by mapeID, so that the next drawing of them reads no row
// from the file: a repaint of a large layer otherwise steps through most of
// its table again.
//
// Invariants:
// - An entry holds exactly what the row painter read from the row: its type
//   code, whether it draws in its own style and then that whole style record,
//   its boundary and its stored vertices. Drawing an entry decides everything
//   else anew (its kind, the layer's override, the device range), as drawing
//   the row does.
// - An entry's device points are those its vertices give in the view whose
//   stamp they carry (SetView): every other view has another stamp, so they
//   serve only the view they were made for.
// - The entries are those of one state of the file as one connection sees
//   it. Each row the connection changes is forgotten as it changes (the
//   layer's row listener calls Forget). Every other change is caught by
//   Validate(), called before any entry is used or added: it empties the
//   cache whenever the file's data_version (other connections' commits) or
//   the connection's unreported change mark (rollbacks, a table emptied at
//   once: CSQLiteDatabase::UnreportedChangeMark) differs from the state the
//   entries were read in. The layer also empties it whenever it opens,
//   switches or closes its connection.
// - Entries, their vertices and points, the shared style records and the id
//   table together take at most the budget: once it is reached no row is added
//   until the cache is emptied, so the rows drawn first stay.
// - Emptying keeps the memory the entries and the id table took (within the
//   budget, counted as held) for the rows read next: a layer drawn again from
//   its file after a change fills memory whose pages are in place, where
//   fresh memory would cost a page fault on every page's first write. Only
//   Release gives it back.
#pragma once

#include "platform/base/Afx.h"

#include "core/DoubleRect.h"
#include "core/LargeBlock.h"
#include "core/MapStyle.h"
#include "core/VertexRecord.h"

#include <cstdint>
#include <map>
#include <memory>
#include <type_traits>
#include <vector>

// The device points a kept row was drawn with in one view (see
// CDrawnRowCache::SetView), in room for as many points as the row has
// vertices, which thinning never exceeds.
struct CKeptPoints {
    uint32_t view;   // 0: none yet
    int32_t count;
    POINT* Points() { return reinterpret_cast<POINT*>(this + 1); }
};
static_assert(sizeof(CKeptPoints) == 8 && sizeof(POINT) == 8 && alignof(POINT) <= 8,
              "kept points follow the vertices on their 8-byte boundaries");

// The columns of one row as the row painter draws them; pointers into the
// statement's row or into the cache, valid until either moves on.
struct CDrawnRow {
    int type = 0;
    bool ownStyle = false;          // the row does not use the layer's style
    const BYTE* style = nullptr;    // its whole style record; null when missing or short
    bool hasBoundary = false;       // the boundary record was whole
    CDoubleRect boundary;
    const BYTE* vertices = nullptr; // mapeGeoData; null when the column is NULL
    int count = 0;                  // whole stored vertices
    CKeptPoints* kept = nullptr;    // a kept row's device points; null for a row read from the file
};

class CDrawnRowCache {
public:
    static constexpr size_t kDefaultBudget = size_t{256} << 20;
    // Ids beyond this are never kept (the id table grows with the largest id).
    static constexpr int kLargestId = (1 << 28) - 1;

    CDrawnRowCache() = default;
    CDrawnRowCache(const CDrawnRowCache&) = delete;
    CDrawnRowCache& operator=(const CDrawnRowCache&) = delete;
    CDrawnRowCache(CDrawnRowCache&&) = default;
    CDrawnRowCache& operator=(CDrawnRowCache&&) = default;

    // Empties the cache unless its entries were read in this state of the file.
    void Validate(long long dataVersion, long long changeMark);
    // The entries are those of the file in this state, as a connection that
    // opened it after their rows were written sees it (a cache filled from
    // the rows as their writer put them into the file).
    void TakeState(long long dataVersion, long long changeMark);
    // Forgets every entry; the memory stays for the rows kept next.
    void Clear();
    // Forgets every entry and gives the memory back (a layer closing or
    // changing its connection).
    void Release();

    // The kept row of `id` into `row`; false when none is kept.
    bool Find(int id, CDrawnRow& row) const;
    // Keeps a copy of `row` for `id` while the budget allows, with the
    // `pointCount` device points it was drawn with in the view stamped
    // `view` (none kept for 0). Returns the entry's device points, where a
    // drawing may make the row's points in place of those given; null when
    // the row is not kept.
    CKeptPoints* Offer(int id, const CDrawnRow& row, uint32_t view = 0, const POINT* points = nullptr,
                       int pointCount = 0);
    // The stamp of the view (origin, zoom, client height) a drawing is made
    // for: a new one whenever the view differs from the one before, so kept
    // device points of another view are never taken for this one.
    uint32_t SetView(double originX, double originY, double zoom, int height);
    // The row of `id` changed: its entry is no longer used (its room is
    // given back when the cache is emptied).
    void Forget(long long id);

    // The layout of the vertices the rows hold (core/VertexRecord.h), their
    // file's; a change empties the cache.
    void SetVertexLayout(VertexLayout layout);
    VertexLayout GetVertexLayout() const { return m_VertexLayout; }

    void SetBudget(size_t bytes) { m_nBudget = bytes; }
    size_t GetBudget() const { return m_nBudget; }
    size_t HeldBytes() const { return m_nHeld; }
    size_t Count() const { return m_nCount; }

private:
    // An entry in a chunk: this header, then the row's vertices as stored
    // (m_nVertexSize bytes each), then its CKeptPoints with room for as many
    // points.
    struct Header {
        double left, top, right, bottom;   // the boundary
        int32_t count;
        int32_t type;
        int32_t style;         // index into m_Styles; -1: the layer's style
        int32_t hasVertices;   // mapeGeoData was not NULL
    };
    static_assert(std::is_trivially_copyable_v<Header> && sizeof(Header) % 8 == 0,
                  "headers are copied as bytes and keep the entries on 8-byte boundaries");
    // A slot of the id table: 0 for none, else the chunk's index + 1 above
    // kOffsetBits bits of the entry's offset in the chunk in units of 8 bytes
    // (every entry starts on such a boundary).
    static constexpr int kOffsetBits = 19;
    // Chunks grow from the first size to the largest, doubling, so that a
    // small layer takes little.
    static constexpr size_t kFirstChunkBytes = size_t{64} << 10;
    static constexpr size_t kChunkBytes = size_t{8} << kOffsetBits;   // 4 MiB
    static constexpr size_t kMostChunks = (size_t{1} << (32 - kOffsetBits)) - 2;
    static constexpr int kPageBits = 16;   // ids per page of the id table: 256 KiB of slots

    // A block of `bytes`, zero-filled when `zeroed`; null (nothing counted)
    // when the budget does not allow it, even once unused spare chunks are
    // given back.
    CLargeBlock NewBlock(size_t bytes, bool zeroed);
    // Gives back the spare chunks no entry took since the last Clear.
    void ReleaseUnusedSpares();
    // Gives back the id table and the spare chunks of an empty cache.
    void FreeMemory();

    uint32_t Slot(int id) const;
    // Room for an entry of `bytes`, with its slot value; null over budget.
    BYTE* EntryRoom(size_t bytes, uint32_t& slot);
    // The index of `record` in m_Styles, added when new; -1 over budget.
    int StyleIndex(const BYTE* record);

    std::vector<CLargeBlock> m_Pages;    // the id table, page by page
    std::vector<CLargeBlock> m_Chunks;   // the entries, packed
    std::vector<size_t> m_ChunkSizes;    // of each of m_Chunks
    // Chunks emptied by Clear, in the order they were filled, for the
    // entries kept next; those from m_nSpareNext on are still unused.
    std::vector<CLargeBlock> m_Spare;
    std::vector<size_t> m_SpareSizes;
    size_t m_nSpareNext = 0;
    size_t m_nChunk = 0;           // the chunk being filled: its index + 1, 0 for none
    size_t m_nChunkUsed = 0;       // bytes of it
    size_t m_nChunkSize = 0;       // its size
    size_t m_nCount = 0;
    std::vector<CMapStyle::Record> m_Styles;
    std::map<CMapStyle::Record, int> m_StyleIndex;
    size_t m_nBudget = kDefaultBudget;
    VertexLayout m_VertexLayout = VertexLayout::Double;
    size_t m_nVertexSize = (size_t)VertexRecordSize(VertexLayout::Double);
    size_t m_nHeld = 0;
    size_t m_nStyleBytes = 0;   // of m_nHeld, the style records'
    uint32_t m_nView = 0;
    double m_dViewX = 0, m_dViewY = 0, m_dViewZoom = 0;
    int m_nViewHeight = 0;
    bool m_bValid = false;   // the state below is known
    long long m_nDataVersion = 0;
    long long m_nChangeMark = 0;
};
