#include "model/store/PgCopyRows.h"

#include <cstdint>
#include <cstring>

namespace {
constexpr char kSignature[] = "PGCOPY\n\377\r\n";   // and its terminating zero: 11 bytes
constexpr size_t kSignatureBytes = 11;
// Signature, flags, length of the header extension.
constexpr size_t kFixedHeader = kSignatureBytes + 8;

uint32_t Word(const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return (uint32_t)b[0] << 24 | (uint32_t)b[1] << 16 | (uint32_t)b[2] << 8 | (uint32_t)b[3];
}

int16_t Half(const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return (int16_t)(uint16_t)(b[0] << 8 | b[1]);
}
}

void CPgCopyReader::Broken(const char* why)
{
    throw CPgError(CPgError::kOther, "The database server's rows could not be read: the request was not done.", why);
}

size_t CPgCopyReader::TakeHeader(const char* data, size_t length)
{
    if (length < kFixedHeader)
        return 0;
    if (std::memcmp(data, kSignature, kSignatureBytes) != 0)
        Broken("the output does not start with the signature of binary COPY");
    // The low half holds flags a reader must know, none defined yet; bit 16
    // (an oid in every row) is never asked for here; the rest may be passed over.
    if ((Word(data + kSignatureBytes) & 0x1ffffu) != 0)
        Broken("the output's flags are not those of rows without oids");
    const uint32_t extension = Word(data + kSignatureBytes + 4);
    if (extension > length - kFixedHeader)
        return 0;
    return kFixedHeader + extension;
}

size_t CPgCopyReader::TakeRows(const char* data, size_t length, PgCopiedRows& rows)
{
    size_t at = 0;
    while (at < length) {
        if (m_Ended)
            Broken("the output goes on after its trailer");
        if (length - at < 2)
            return at;
        const int16_t count = Half(data + at);
        if (count == -1) {
            m_Ended = true;
            at += 2;
            continue;
        }
        if (count != m_Columns)
            Broken("a row of the output has another number of fields than asked for");
        // The row is taken only once all of it came.
        size_t end = at + 2;
        for (int c = 0; c < m_Columns; ++c) {
            if (length - end < 4)
                return at;
            const int32_t bytes = (int32_t)Word(data + end);
            end += 4;
            if (bytes < -1)
                Broken("a field of the output has a negative length");
            if (bytes > 0) {
                if ((size_t)bytes > length - end)
                    return at;
                end += (size_t)bytes;
            }
        }
        // Its bytes kept whole; each field found again within them.
        const size_t base = rows.bytes.size();
        rows.bytes.append(data + at, end - at);
        size_t field = base + 2;
        for (int c = 0; c < m_Columns; ++c) {
            const int32_t bytes = (int32_t)Word(rows.bytes.data() + field);
            field += 4;
            rows.starts.push_back(field);
            rows.lengths.push_back(bytes);
            if (bytes > 0)
                field += (size_t)bytes;
        }
        ++rows.rows;
        at = end;
    }
    return at;
}

void CPgCopyReader::Take(const char* data, size_t length, PgCopiedRows& rows)
{
    rows.columns = m_Columns;
    // A piece that starts where the last one ended is read in place.
    const bool inPlace = m_Pending.empty();
    if (!inPlace) {
        m_Pending.append(data, length);
        data = m_Pending.data();
        length = m_Pending.size();
    }
    size_t at = 0;
    if (!m_HeaderTaken) {
        at = TakeHeader(data, length);
        if (at == 0) {
            if (inPlace)
                m_Pending.assign(data, length);
            return;
        }
        m_HeaderTaken = true;
    }
    at += TakeRows(data + at, length - at, rows);
    if (inPlace)
        m_Pending.assign(data + at, length - at);
    else
        m_Pending.erase(0, at);
}

void CPgCopyReader::Finish() const
{
    if (!m_Ended || !m_Pending.empty())
        Broken("the output ends within a row or before its trailer");
}
