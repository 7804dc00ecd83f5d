// The layer's kept objects: a least-recently-drawn list bounded by bytes.
#include "model/layers/KeptObjects.h"

#include "core/SQLiteStatement.h"
#include "model/layers/MapObject.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {
// The signature ends with the type and length of mapeGeoData.
constexpr size_t kLengthPart = 1 + sizeof(long long);
}

CKeptObjects::CKeptObjects() = default;
CKeptObjects::~CKeptObjects() = default;

// Both are defaulted here rather than in the header, since Entry owns a unique_ptr to CMapObject,
// which the header only declares.
std::string CKeptObjects::RowSignature(const CSQLiteStatement& row, int first, int lengthColumn)
{
    // Each of the four columns adds a one-byte type tag, then for non-NULL columns a 32-bit length
    // and the bytes; a NULL adds one byte, a 3-byte blob 1 + 4 + 3 = 8. The last kLengthPart bytes
    // are always the tag and 64-bit value of lengthColumn, which SamePicture compares.
    std::string signature;
    const auto put = [&signature](const void* data, size_t size) {
        signature.append(static_cast<const char*>(data), size);
    };
    for (int column = first; column < first + 4; ++column) {
        // The type first: a NULL and an empty blob differ.
        const int type = row.ColumnType(column);
        const char tag = (char)type;
        put(&tag, 1);
        if (type == SQLITE_NULL)
            continue;
        const void* data = row.ColumnBlob(column);
        // A zero-length blob may give no pointer; it is written with length 0 and still differs
        // from NULL by its tag.
        const int size = data ? row.ColumnBytes(column) : 0;
        const int32_t length = size;
        put(&length, sizeof length);
        if (size > 0)
            put(data, (size_t)size);
    }
    const char tag = (char)row.ColumnType(lengthColumn);
    put(&tag, 1);
    const long long length = row.ColumnInt64(lengthColumn);
    put(&length, sizeof length);
    return signature;
}

// upper_bound finds the first costly id above `after`, and the answer is whether it is at most
// `upTo`: with costly ids {5, 12}, (5, 11] finds 12 and gives false.
bool CKeptObjects::AnyCostlyBetween(long long after, long long upTo) const
{
    if (m_CostlyIds.empty() || upTo <= after)
        return false;
    // No int id lies above INT32_MAX, and clamping at INT32_MIN keeps the cast from wrapping.
    if (after >= INT32_MAX)
        return false;
    const auto it = m_CostlyIds.upper_bound((int)std::max<long long>(after, INT32_MIN));
    return it != m_CostlyIds.end() && *it <= upTo;
}

CMapObject* CKeptObjects::Find(int id, const std::string& signature)
{
    const auto it = m_Entries.find(id);
    if (it == m_Entries.end())
        return nullptr;
    Entry& entry = it->second;
    // A stale entry is not dropped here; it stays until Forget, Offer or Trim removes it.
    if (entry.signature != signature || CreatorOfKind(entry.type) != entry.creator)
        return nullptr;
    // splice moves the node itself, so the iterator stored in the entry stays valid.
    m_Recent.splice(m_Recent.begin(), m_Recent, entry.recent);
    return entry.object.get();
}

// Unlike Find, this leaves the recency order as it is.
CMapObject* CKeptObjects::Peek(int id, int* type) const
{
    const auto it = m_Entries.find(id);
    if (it == m_Entries.end())
        return nullptr;
    if (type)
        *type = it->second.type;
    return it->second.object.get();
}

bool CKeptObjects::SamePicture(int id, const std::string& signature) const
{
    const auto it = m_Entries.find(id);
    if (it == m_Entries.end())
        return false;
    const Entry& entry = it->second;
    const std::string& kept = entry.signature;
    // Only the mapeGeoData length part is compared, so changes in the four leading columns do not
    // count.
    return CreatorOfKind(entry.type) == entry.creator && kept.size() >= kLengthPart
           && signature.size() >= kLengthPart
           && kept.compare(kept.size() - kLengthPart, kLengthPart, signature, signature.size() - kLengthPart,
                           kLengthPart) == 0;
}

void CKeptObjects::Offer(int id, int type, std::unique_ptr<CMapObject> object, std::string signature)
{
    if (!object)
        return;
    const size_t bytes = object->KeptContentBytes();
    if (bytes == 0)
        return;
    // The id is marked costly before the budget check, so even an object too large to keep is
    // remembered.
    m_CostlyIds.insert(id);
    // The old entry goes before the new one is counted; it may be `object`'s
    // source, which the caller no longer needs.
    if (const auto old = m_Entries.find(id); old != m_Entries.end())
        Drop(old);
    // The old entry is already gone, so an oversized object leaves `id` with nothing kept, and
    // `object` is freed on return.
    if (bytes > m_nBudget)
        return;
    m_Recent.push_front(id);
    Entry entry;
    entry.object = std::move(object);
    entry.type = type;
    entry.creator = CreatorOfKind(type);
    entry.signature = std::move(signature);
    entry.bytes = bytes;
    entry.recent = m_Recent.begin();
    m_Entries.emplace(id, std::move(entry));
    m_nHeld += bytes;
    // The new entry is at the front and fits the budget alone, so Trim drops only older entries.
    Trim();
}

void CKeptObjects::Drop(std::unordered_map<int, Entry>::iterator it)
{
    // Bytes and the list position are read before the map erase invalidates the entry.
    m_nHeld -= it->second.bytes;
    m_Recent.erase(it->second.recent);
    m_Entries.erase(it);
}

void CKeptObjects::Forget(int id)
{
    m_CostlyIds.erase(id);
    if (const auto it = m_Entries.find(id); it != m_Entries.end())
        Drop(it);
}

void CKeptObjects::Clear()
{
    m_Entries.clear();
    m_Recent.clear();
    m_CostlyIds.clear();
    m_nHeld = 0;
    // -1 makes the next CheckDataVersion accept any version without clearing.
    m_nDataVersion = -1;
}

void CKeptObjects::SetBudget(size_t bytes)
{
    m_nBudget = bytes;
    Trim();
}

void CKeptObjects::Trim()
{
    while (m_nHeld > m_nBudget && !m_Recent.empty())
        Drop(m_Entries.find(m_Recent.back()));
}

void CKeptObjects::CheckDataVersion(long long version)
{
    // An unknown version trusts nothing.
    if (version < 0 || (m_nDataVersion != -1 && version != m_nDataVersion))
        Clear();
    // With version 7 stored, a check with 8 clears and stores 8; a negative version clears and
    // stores -1.
    m_nDataVersion = version < 0 ? -1 : version;
}
