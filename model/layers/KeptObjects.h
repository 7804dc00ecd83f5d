// The objects of costly kinds (CMapObject::KeptContentBytes, an image with its
// decoded picture) that a layer keeps by mapeID between drawings, so that a
// repaint does not read and decode their rows again.
//
// Invariants:
// - An entry holds the object, the creator its type code had when it was
//   built, and the signature of its row: the columns before mapeGeoData and
//   the length of mapeGeoData. It is used only while the row still has that
//   signature and the code still that creator; the columns after mapeGeoData
//   (type, attribute, handle) are not read by the check, since reaching them
//   walks a large picture's overflow pages: the layer forgets an id whenever
//   it deletes, inserts or rewrites its row or writes those columns or
//   mapeGeoData, and forgets every entry when its file changes or another
//   connection committed to it.
// - The kept objects' KeptContentBytes sum to at most the budget; the least
//   recently drawn go first, and an object larger than the budget is not kept.
// - The ids of rows seen to be of a costly kind are remembered (costly ids)
//   even when their object is not kept, so that a row scan seeks past them
//   instead of stepping over (and so reading) their rows.
#pragma once

#include "platform/base/Afx.h"

#include "model/layers/MapObjectKinds.h"

#include <list>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>

class CMapObject;
class CSQLiteStatement;

class CKeptObjects {
public:
    static constexpr size_t kDefaultBudget = size_t{256} << 20;

    CKeptObjects();
    ~CKeptObjects();
    CKeptObjects(const CKeptObjects&) = delete;
    CKeptObjects& operator=(const CKeptObjects&) = delete;

    // The signature of the row `row` stands on: columns `first` to `first` + 3
    // (label record, label text, property record, boundary) and the length of
    // mapeGeoData in column `lengthColumn`.
    static std::string RowSignature(const CSQLiteStatement& row, int first, int lengthColumn);

    bool Holds(int id) const { return m_Entries.count(id) != 0; }
    // Whether a costly id lies in (after, upTo].
    bool AnyCostlyBetween(long long after, long long upTo) const;

    // The entry of `id` when it was built with `signature` under the creator
    // its type has now; null otherwise. A found entry becomes the most recent.
    CMapObject* Find(int id, const std::string& signature);
    // The kept object of `id` with its type, whatever its row says now; null
    // when none is kept.
    CMapObject* Peek(int id, int* type = nullptr) const;
    // Whether `id` keeps an object built under the creator its type has now
    // from a row whose mapeGeoData had the length `signature` gives.
    bool SamePicture(int id, const std::string& signature) const;

    // Keeps `object`, built from the row of `id` (type `type`, signature
    // `signature`), when its kind is costly and it fits the budget; otherwise
    // it is freed. Replaces what `id` kept.
    void Offer(int id, int type, std::unique_ptr<CMapObject> object, std::string signature);
    void Forget(int id);
    // Everything, and the data_version checked last.
    void Clear();

    void SetBudget(size_t bytes);
    size_t GetBudget() const { return m_nBudget; }
    size_t HeldBytes() const { return m_nHeld; }
    size_t Count() const { return m_Entries.size(); }

    // Forgets everything when the file's data_version differs from the one
    // of the last check (another connection committed to the file: nothing
    // kept may be trusted). Checked before anything is kept or used.
    void CheckDataVersion(long long version);

private:
    struct Entry {
        std::unique_ptr<CMapObject> object;
        int type = 0;
        ObjectKindCreator creator = nullptr;
        std::string signature;
        size_t bytes = 0;
        std::list<int>::iterator recent;
    };
    void Drop(std::unordered_map<int, Entry>::iterator it);
    void Trim();

    std::unordered_map<int, Entry> m_Entries;
    std::list<int> m_Recent; // most recently drawn first
    std::set<int> m_CostlyIds;
    size_t m_nBudget = kDefaultBudget;
    size_t m_nHeld = 0;
    long long m_nDataVersion = -1;
};
