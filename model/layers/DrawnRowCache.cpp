// Kept rows: a paged table from id to entry, and entries (a header, the
// vertices, then room for as many device points) packed into chunks that
// grow to 4 MiB; a row larger than a chunk gets one of its own. Nothing kept
// moves when more is added. The table and the chunks are filled as soon as
// they are made, so they come with their pages in place (core/LargeBlock.h),
// and emptying the cache keeps them, the table zeroed and the chunks to be
// filled again in their order: a drawing that keeps a million rows would
// otherwise spend longer in page faults than in reading the rows.
#include "model/layers/DrawnRowCache.h"

#include "core/LargeBlock.h"
#include "model/geometry/StoredGeometry.h"

#include <algorithm>
#include <cstring>


CLargeBlock CDrawnRowCache::NewBlock(size_t bytes, bool zeroed)
{
    if (bytes > m_nBudget)
        return nullptr;
    if (m_nHeld + bytes > m_nBudget)
        ReleaseUnusedSpares();
    if (m_nHeld + bytes > m_nBudget)
        return nullptr;
    CLargeBlock block = AllocateLargeBlock(bytes, zeroed);
    if (block)
        m_nHeld += bytes;
    return block;
}

void CDrawnRowCache::ReleaseUnusedSpares()
{
    for (size_t i = m_nSpareNext; i < m_Spare.size(); ++i) {
        m_nHeld -= m_SpareSizes[i];
        m_Spare[i].reset();
    }
    m_Spare.resize(m_nSpareNext);
    m_SpareSizes.resize(m_nSpareNext);
}

void CDrawnRowCache::Validate(long long dataVersion, long long changeMark)
{
    if (m_bValid && dataVersion == m_nDataVersion && changeMark == m_nChangeMark)
        return;
    Clear();
    m_bValid = true;
    m_nDataVersion = dataVersion;
    m_nChangeMark = changeMark;
}

void CDrawnRowCache::TakeState(long long dataVersion, long long changeMark)
{
    m_bValid = true;
    m_nDataVersion = dataVersion;
    m_nChangeMark = changeMark;
}

void CDrawnRowCache::Clear()
{
    // The chunks filled since the last Clear come first, in their order,
    // then the spares none took.
    std::vector<CLargeBlock> spare = std::move(m_Chunks);
    std::vector<size_t> sizes = std::move(m_ChunkSizes);
    for (size_t i = m_nSpareNext; i < m_Spare.size(); ++i) {
        spare.push_back(std::move(m_Spare[i]));
        sizes.push_back(m_SpareSizes[i]);
    }
    m_Spare = std::move(spare);
    m_SpareSizes = std::move(sizes);
    m_nSpareNext = 0;
    m_Chunks.clear();
    m_ChunkSizes.clear();
    for (CLargeBlock& page : m_Pages) {
        if (page)
            std::memset(page.get(), 0, sizeof(uint32_t) << kPageBits);
    }
    m_nChunk = 0;
    m_nChunkUsed = 0;
    m_nChunkSize = 0;
    m_nCount = 0;
    // The style records are counted apart from the kept memory.
    m_nHeld -= std::min(m_nHeld, m_nStyleBytes);
    m_nStyleBytes = 0;
    std::vector<CMapStyle::Record>().swap(m_Styles);
    m_StyleIndex.clear();
    m_nView = 0;
    m_bValid = false;
    // A budget lowered below what is kept lets it go.
    if (m_nHeld > m_nBudget)
        FreeMemory();
}

void CDrawnRowCache::Release()
{
    Clear();
    FreeMemory();
}

void CDrawnRowCache::FreeMemory()
{
    // The blocks are given back (to the process's pool of large blocks).
    std::vector<CLargeBlock>().swap(m_Pages);
    std::vector<CLargeBlock>().swap(m_Spare);
    std::vector<size_t>().swap(m_SpareSizes);
    m_nSpareNext = 0;
    m_nHeld = 0;
}

uint32_t CDrawnRowCache::Slot(int id) const
{
    if (id < 0)
        return 0;
    const size_t page = (size_t)id >> kPageBits;
    if (page >= m_Pages.size() || !m_Pages[page])
        return 0;
    return reinterpret_cast<const uint32_t*>(m_Pages[page].get())[(size_t)id & ((size_t{1} << kPageBits) - 1)];
}

void CDrawnRowCache::Forget(long long id)
{
    if (id < 0 || id > kLargestId)
        return;
    const size_t page = (size_t)id >> kPageBits;
    if (page >= m_Pages.size() || !m_Pages[page])
        return;
    uint32_t& slot = reinterpret_cast<uint32_t*>(m_Pages[page].get())[(size_t)id & ((size_t{1} << kPageBits) - 1)];
    if (slot != 0) {
        slot = 0;
        --m_nCount;
    }
}

bool CDrawnRowCache::Find(int id, CDrawnRow& row) const
{
    const uint32_t slot = Slot(id);
    if (slot == 0)
        return false;
    const BYTE* chunk = m_Chunks[(slot >> kOffsetBits) - 1].get();
    const BYTE* at = chunk + (size_t)(slot & ((1u << kOffsetBits) - 1)) * 8;
    Header header;
    std::memcpy(&header, at, sizeof header);
    row.type = header.type;
    row.ownStyle = header.style >= 0;
    row.style = header.style >= 0 ? m_Styles[(size_t)header.style].data() : nullptr;
    row.hasBoundary = true;
    row.boundary = CDoubleRect(header.left, header.bottom, header.right, header.top);
    row.vertices = header.hasVertices ? at + sizeof(Header) : nullptr;
    row.count = header.count;
    // The entry's own memory, writable through a const cache: a drawing
    // writes the points it made into it, which changes no kept row.
    BYTE* points = const_cast<BYTE*>(at) + sizeof(Header) + (size_t)header.count * m_nVertexSize;
    row.kept = reinterpret_cast<CKeptPoints*>(points);
    return true;
}

BYTE* CDrawnRowCache::EntryRoom(size_t bytes, uint32_t& slot)
{
    bytes = (bytes + 7) & ~size_t{7};
    if (m_nChunk != 0 && bytes <= m_nChunkSize - m_nChunkUsed) {
        slot = (uint32_t)(m_nChunk << kOffsetBits) | (uint32_t)(m_nChunkUsed / 8);
        BYTE* room = m_Chunks[m_nChunk - 1].get() + m_nChunkUsed;
        m_nChunkUsed += bytes;
        return room;
    }
    if (m_Chunks.size() >= kMostChunks)
        return nullptr;
    // The next spare chunk, where the row fits into it; else a new one.
    CLargeBlock block;
    size_t size = 0;
    if (m_nSpareNext < m_Spare.size() && bytes <= m_SpareSizes[m_nSpareNext]) {
        size = m_SpareSizes[m_nSpareNext];
        block = std::move(m_Spare[m_nSpareNext++]);
    } else {
        const size_t next = m_nChunk == 0 ? kFirstChunkBytes : std::min(2 * m_nChunkSize, kChunkBytes);
        size = bytes > next ? bytes : next;   // a row larger than a chunk gets one of its own
        block = NewBlock(size, false);
        if (!block)
            return nullptr;
    }
    m_Chunks.push_back(std::move(block));
    m_ChunkSizes.push_back(size);
    slot = (uint32_t)(m_Chunks.size() << kOffsetBits);
    // A row's own chunk (one it fills alone) leaves the chunk being filled as it was.
    if (size > bytes || m_nChunk == 0) {
        m_nChunk = m_Chunks.size();
        m_nChunkSize = size;
        m_nChunkUsed = bytes;
    }
    return m_Chunks.back().get();
}

int CDrawnRowCache::StyleIndex(const BYTE* record)
{
    CMapStyle::Record key;
    std::memcpy(key.data(), record, key.size());
    const auto found = m_StyleIndex.find(key);
    if (found != m_StyleIndex.end())
        return found->second;
    // The record, its copy in the index and the index's node.
    const size_t bytes = 2 * sizeof key + 64;
    if (m_nHeld + bytes > m_nBudget)
        return -1;
    m_nHeld += bytes;
    m_nStyleBytes += bytes;
    const int index = (int)m_Styles.size();
    m_Styles.push_back(key);
    m_StyleIndex.emplace(key, index);
    return index;
}

void CDrawnRowCache::SetVertexLayout(VertexLayout layout)
{
    if (layout == m_VertexLayout)
        return;
    Clear();
    m_VertexLayout = layout;
    m_nVertexSize = (size_t)VertexRecordSize(layout);
}

uint32_t CDrawnRowCache::SetView(double originX, double originY, double zoom, int height)
{
    if (m_nView == 0 || originX != m_dViewX || originY != m_dViewY || zoom != m_dViewZoom || height != m_nViewHeight) {
        // Stamps run through 1 .. 2^32 - 1; on the way round every entry
        // goes, so that no point kept under a stamp serves its next view.
        if (m_nView == UINT32_MAX) {
            const bool valid = m_bValid;
            const long long version = m_nDataVersion, mark = m_nChangeMark;
            Clear();
            m_bValid = valid;
            m_nDataVersion = version;
            m_nChangeMark = mark;
        }
        ++m_nView;
        m_dViewX = originX;
        m_dViewY = originY;
        m_dViewZoom = zoom;
        m_nViewHeight = height;
    }
    return m_nView;
}

CKeptPoints* CDrawnRowCache::Offer(int id, const CDrawnRow& row, uint32_t view, const POINT* points, int pointCount)
{
    if (!m_bValid || id < 0 || id > kLargestId || !row.hasBoundary || (row.ownStyle && !row.style)
        || row.count < 0 || (size_t)row.count > (SIZE_MAX - sizeof(Header) - sizeof(CKeptPoints)) / (m_nVertexSize + sizeof(POINT))
        || Slot(id) != 0)
        return nullptr;
    const size_t page = (size_t)id >> kPageBits;
    if (page >= m_Pages.size()) {
        const size_t added = (page + 1 - m_Pages.size()) * sizeof(CLargeBlock);
        if (m_nHeld + added > m_nBudget)
            return nullptr;
        m_nHeld += added;
        m_Pages.resize(page + 1);
    }
    if (!m_Pages[page]) {
        m_Pages[page] = NewBlock(sizeof(uint32_t) << kPageBits, true);
        if (!m_Pages[page])
            return nullptr;
    }
    int style = -1;
    if (row.ownStyle) {
        style = StyleIndex(row.style);
        if (style < 0)
            return nullptr;
    }
    // Room for the vertices and as many device points, also for a row
    // without geometry, so that an entry's points always follow its vertices.
    const size_t vertexBytes = (size_t)row.count * m_nVertexSize;
    uint32_t slot = 0;
    BYTE* at = EntryRoom(sizeof(Header) + vertexBytes + (size_t)row.count * sizeof(POINT) + sizeof(CKeptPoints), slot);
    if (!at)
        return nullptr;
    const CDoubleRect& b = row.boundary;
    const Header header{b.left, b.top, b.right, b.bottom, row.count, row.type, style, row.vertices != nullptr};
    std::memcpy(at, &header, sizeof header);
    if (row.vertices && vertexBytes > 0)
        std::memcpy(at + sizeof header, row.vertices, vertexBytes);
    CKeptPoints kept{0, 0};
    if (view != 0 && points && pointCount >= 0 && pointCount <= row.count) {
        kept = CKeptPoints{view, pointCount};
        std::memcpy(at + sizeof header + vertexBytes + sizeof kept, points, (size_t)pointCount * sizeof(POINT));
    }
    std::memcpy(at + sizeof header + vertexBytes, &kept, sizeof kept);
    reinterpret_cast<uint32_t*>(m_Pages[page].get())[(size_t)id & ((size_t{1} << kPageBits) - 1)] = slot;
    ++m_nCount;
    return reinterpret_cast<CKeptPoints*>(at + sizeof header + vertexBytes);
}
