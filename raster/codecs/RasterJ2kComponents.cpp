/*
 * Implements the component plane's storage and sample normalisation, the signature test that picks
 * a family member, and the buffered reader the readers share. ByteReader pulls the stream forward
 * in 64 KiB chunks. Alongside the buffer it tracks how much of the stream lies beyond it, so a
 * reader can compare a claimed sample count with the bytes that actually remain before allocating.
 */
#include "raster/codecs/RasterJ2kComponents.h"

#include "raster/stream/RasterStream.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace rasterj2k {

bool Component::Allocate(DWORD w, DWORD h, int bits)
{
    width = w;
    height = h;
    precision = bits;
    try {
        // Allocation failure is caught and turned into false. The sizes and precision are already
        // set by then, but `data` stays null.
        owned.assign((size_t)w * h, 0);
    } catch (const std::bad_alloc&) {
        owned.clear();
        data = nullptr;
        return false;
    }
    data = owned.data();
    return true;
}

uint32_t Component::Unsigned(size_t index) const
{
    const int64_t v = data[index];
    // Signed samples are moved up by half the range: at precision 8, -128 becomes 0 and 127
    // becomes 255. The clamp keeps any stray value inside 0 .. 2^precision-1.
    const int64_t shifted = isSigned ? v + (int64_t{1} << (precision - 1)) : v;
    const int64_t top = (int64_t{1} << precision) - 1;
    return (uint32_t)std::clamp<int64_t>(shifted, 0, top);
}

Family DetectFamily(const BYTE* head, size_t n)
{
    static const BYTE jp2[12] = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A};
    static const BYTE jpc[4] = {0xFF, 0x4F, 0xFF, 0x51};
    static const BYTE ras[4] = {0x59, 0xA6, 0x6A, 0x95};
    // The twelve-byte JP2 box is tested first. PGX needs whitespace after "PG", and PNM takes P1
    // to P6.
    if (n >= sizeof jp2 && std::memcmp(head, jp2, sizeof jp2) == 0)
        return Family::Jp2;
    if (n >= 4 && std::memcmp(head, jpc, 4) == 0)
        return Family::Jpc;
    if (n >= 4 && std::memcmp(head, ras, 4) == 0)
        return Family::Ras;
    if (n >= 3 && head[0] == 'P' && head[1] == 'G' && (head[2] == ' ' || head[2] == '\t' || head[2] == '\n' || head[2] == '\r'))
        return Family::Pgx;
    if (n >= 2 && head[0] == 'P' && head[1] >= '1' && head[1] <= '6')
        return Family::Pnm;
    return Family::None;
}

ByteReader::ByteReader(CRasterStream* file) : m_file(file), m_buffer(65536)
{
    const long position = file->Tell();
    const long size = file->Size();
    // If Tell or Size fails, m_left stays -1, meaning the size is unknown.
    if (position >= 0 && size >= 0)
        m_left = size > position ? (int64_t)size - position : 0;
}

bool ByteReader::Fill()
{
    m_pos = 0;
    m_end = m_file->Read(m_buffer.data(), 1, m_buffer.size());
    // Each fill subtracts what was read, clamped at zero, so a stream that grows or misreports its
    // size cannot push the count negative.
    if (m_left >= 0)
        m_left = std::max<int64_t>(0, m_left - (int64_t)m_end);
    return m_end > 0;
}

int ByteReader::Get()
{
    if (m_pos == m_end && !Fill())
        return -1;
    return m_buffer[m_pos++];
}

int ByteReader::Peek()
{
    if (m_pos == m_end && !Fill())
        return -1;
    return m_buffer[m_pos];
}

bool ByteReader::Read(BYTE* target, size_t count)
{
    while (count > 0) {
        if (m_pos == m_end && !Fill())
            return false;
        // Copies across buffer refills. It returns false if the stream ends first, leaving
        // `target` partly written.
        const size_t take = std::min(count, m_end - m_pos);
        std::memcpy(target, m_buffer.data() + m_pos, take);
        m_pos += take;
        target += take;
        count -= take;
    }
    return true;
}

int64_t ByteReader::Remaining() const
{
    // The bytes still unread in the buffer count as remaining too.
    return m_left < 0 ? -1 : m_left + (int64_t)(m_end - m_pos);
}

}
