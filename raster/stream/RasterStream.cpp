// Stream operations in the manner of the C standard I/O functions; the memory
// stream grows in whole pages and reads whole items only.
#include "raster/stream/RasterStream.h"

#include <cstdlib>
#include <cstring>

// The base PutC writes one item of one byte through the virtual Write. A derived stream without
// its own PutC still works this way.
bool CRasterStream::PutC(unsigned char c)
{
    return Write(&c, 1, 1) == 1;
}

// A caller's block is used as it is. Its whole size counts as data and as capacity, and the
// position starts at 0.
CRasterMemStream::CRasterMemStream(BYTE* buffer, DWORD size)
    : m_pBuffer(buffer), m_nSize((LONG)size), m_bOwnsBuffer(buffer == nullptr), m_nCapacity((LONG)size)
{
}

CRasterMemStream::~CRasterMemStream()
{
    Close();
}

// malloc(1) gives a non-null buffer, which matters because every other operation treats a null
// buffer as closed. Size and capacity stay 0, so the first write calls Alloc.
bool CRasterMemStream::Open()
{
    if (m_pBuffer)
        return false;
    m_nSize = m_nCapacity = m_nPosition = 0;
    m_pBuffer = static_cast<BYTE*>(std::malloc(1));
    m_bOwnsBuffer = true;
    return m_pBuffer != nullptr;
}

BYTE* CRasterMemStream::GetBuffer(bool detach)
{
    // With detach the stream stops owning the block, so Close and the destructor leave it alone.
    // The pointer is kept, so the stream can still read and write it.
    m_bOwnsBuffer = !detach;
    return m_pBuffer;
}

bool CRasterMemStream::Close()
{
    // A block that is not owned stays attached after Close.
    if (m_pBuffer && m_bOwnsBuffer) {
        std::free(m_pBuffer);
        m_pBuffer = nullptr;
        m_nSize = 0;
    }
    return true;
}

void CRasterMemStream::Free()
{
    Close();
}

bool CRasterMemStream::Alloc(DWORD needed)
{
    if ((DWORD)m_nCapacity >= needed)
        return true;
    // The shortfall is rounded up to whole 4096-byte pages. Capacity 0 and needed 5000 gives 0 + 2
    // × 4096 = 8192; capacity 4096 and needed 4097 gives 4096 + 4096 = 8192.
    const DWORD capacity = (DWORD)m_nCapacity + ((needed - (DWORD)m_nCapacity + 4095) / 4096) * 4096;
    // When realloc fails it leaves the old block intact, which is why m_pBuffer is assigned only
    // after the check.
    BYTE* grown = static_cast<BYTE*>(m_pBuffer ? std::realloc(m_pBuffer, capacity) : std::malloc(capacity));
    if (!grown)
        return false;
    m_pBuffer = grown;
    m_bOwnsBuffer = true;
    m_nCapacity = (LONG)capacity;
    return true;
}

size_t CRasterMemStream::Read(void* buffer, size_t size, size_t count)
{
    if (!m_pBuffer || !buffer || m_nPosition > m_nSize)
        return 0;
    size_t bytes = size * count;
    if (bytes == 0)
        return 0;
    // Example: with size 16 and position 10, asking for 3 items of 4 bytes gives 12 bytes, cut to
    // 6. The 6 bytes are copied and the position moves to 16, but 1 item is reported.
    if ((size_t)m_nPosition + bytes > (size_t)m_nSize)
        bytes = (size_t)(m_nSize - m_nPosition);
    std::memcpy(buffer, m_pBuffer + m_nPosition, bytes);
    m_nPosition += (LONG)bytes;
    return bytes / size;
}

size_t CRasterMemStream::Write(const void* buffer, size_t size, size_t count)
{
    if (!m_pBuffer || !buffer || size * count == 0)
        return 0;
    const size_t bytes = size * count;
    // Sizes and positions are 32-bit: a write past 2 GiB cannot be held.
    if (bytes / size != count || bytes > (size_t)0x7FFFFFFF - (size_t)m_nPosition)
        return 0;
    // Alloc is called only when the end of the write would pass the capacity. Because it rounds up
    // to pages, most small writes skip it.
    if ((size_t)m_nPosition + bytes > (size_t)m_nCapacity && !Alloc((DWORD)(m_nPosition + bytes)))
        return 0;
    std::memcpy(m_pBuffer + m_nPosition, buffer, bytes);
    m_nPosition += (LONG)bytes;
    // Size is the high-water mark, so a write after seeking back overwrites without shrinking the
    // data. A write after seeking past the end grows the block, and the bytes between the old size
    // and the position are not cleared.
    if (m_nPosition > m_nSize)
        m_nSize = m_nPosition;
    return count;
}

bool CRasterMemStream::Seek(long offset, int origin)
{
    if (!m_pBuffer)
        return false;
    long position;
    switch (origin) {
    case 0: position = offset; break;
    case 1: position = m_nPosition + offset; break;
    case 2: position = m_nSize + offset; break;
    default: return false;
    }
    // The upper limit keeps a 64-bit long within LONG. Positions past the end are accepted, and
    // Read there returns 0.
    if (position < 0 || position > 0x7FFFFFFF)
        return false;
    m_nPosition = (LONG)position;
    return true;
}

long CRasterMemStream::Tell()
{
    return m_pBuffer ? m_nPosition : -1;
}

long CRasterMemStream::Size()
{
    return m_pBuffer ? m_nSize : -1;
}

bool CRasterMemStream::Flush()
{
    return m_pBuffer != nullptr;
}

bool CRasterMemStream::Eof()
{
    return !m_pBuffer || m_nPosition >= m_nSize;
}

long CRasterMemStream::Error()
{
    if (!m_pBuffer)
        return -1;
    // Error reports 1 only while the position lies beyond the data, as after such a Seek.
    return m_nPosition > m_nSize ? 1 : 0;
}

long CRasterMemStream::GetC()
{
    if (Eof())
        return -1;
    // Eof has already checked that the position is below the size. BYTE is unsigned, so the value
    // returned is 0..255.
    return m_pBuffer[m_nPosition++];
}
