// Joining vertex runs into one geometry BLOB and splitting a BLOB over them.
#include "model/polygons/StoredRuns.h"

#include "core/MapStyle.h"
#include "model/polygons/MapPointList.h"

#include <algorithm>

std::vector<BYTE> JoinStoredRuns(const std::vector<StoredRun>& runs, VertexLayout layout)
{
    const size_t size = (size_t)VertexRecordSize(layout);
    size_t records = 0;
    for (const StoredRun& run : runs)
        records += (size_t)run.target->GetPointCount() + (run.before == RunSeparator::None ? 0 : 1);
    std::vector<BYTE> blob(records * size);
    size_t at = 0;
    const auto PutRecord = [layout, size](std::vector<BYTE>& out, size_t& offset, const CFloatPoint& p) {
        PutVertexRecord(out.data() + offset, p, layout);
        offset += size;
    };
    for (const StoredRun& run : runs) {
        // The separator is written ahead of the run's own vertices.
        if (run.before == RunSeparator::Hole)
            PutRecord(blob, at, CFloatPoint(FLT_MIN, FLT_MIN));
        else if (run.before == RunSeparator::Part)
            PutRecord(blob, at, CFloatPoint(FLT_MAX, FLT_MAX));
        for (int i = 0; i < run.target->GetPointCount(); ++i)
            PutRecord(blob, at, run.target->GetPoint(i));
    }
    return blob;
}

void SplitStoredRuns(const CFloatPoint* records, int count, const std::vector<StoredRun>& runs, bool own)
{
    // Each run is handed over where it lies in `records` (a target copies what
    // it takes), unless a target's own vertices are the records, which its
    // taking would free before the later runs are read.
    const bool inTarget = records && std::any_of(runs.begin(), runs.end(), [records](const StoredRun& run) {
        return run.target && run.target->GetPoints() == records;
    });
    std::vector<CFloatPoint> copy;
    if (inTarget) {
        // A negative count copies nothing.
        copy.assign(records, records + std::max(count, 0));
        records = copy.data();
    }
    std::vector<CFloatPoint> gathered;
    int at = 0;
    for (size_t r = 0; r < runs.size(); ++r) {
        const int start = at;
        // Scans to the next separator or to the end of the records.
        while (at < count && !IsRunSeparator(records[at]))
            ++at;
        const CFloatPoint* run = records + start;
        int length = at - start;
        // Once the records run out, the later runs start at count and take length 0. With records
        // A B | C and three runs, the third run is empty.
        if (r + 1 < runs.size()) {
            if (at < count)
                ++at;   // the separator that ends this run
        } else if (at < count) {
            // More separators than runs: the last run gathers every vertex left.
            gathered.assign(run, run + length);
            for (; at < count; ++at) {
                if (!IsRunSeparator(records[at]))
                    gathered.push_back(records[at]);
            }
            run = gathered.data();
            length = (int)gathered.size();
        }
        // A null target takes nothing, but the scan still steps past its run.
        if (runs[r].target)
            runs[r].target->TakeStoredPoints(run, length, own);
    }
}

bool StoredRunsFit(const CFloatPoint* records, int count, const std::vector<StoredRun>& runs)
{
    if (runs.empty() || count <= 0 || !records)
        return false;
    size_t run = 0;
    int vertices = 0;
    for (int i = 0; i < count; ++i) {
        const bool hole = IsHoleSeparator(records[i]), part = IsPartSeparator(records[i]);
        if (!hole && !part) {
            ++vertices;
            continue;
        }
        // A separator that starts the records, follows another separator, or exceeds the runs
        // makes the records not fit.
        if (vertices == 0 || ++run >= runs.size())
            return false;
        // The separator must be the kind the entry names: a hole separator for a Hole entry, any
        // other for a Part entry.
        if (runs[run].before != (hole ? RunSeparator::Hole : RunSeparator::Part))
            return false;
        vertices = 0;
    }
    // A trailing separator, or fewer runs than entries, fails. Entries {None, Hole} with records A
    // B (FLT_MIN, FLT_MIN) C fit: run reaches 1 and one vertex follows.
    return vertices > 0 && run + 1 == runs.size();
}

int FirstRunLength(const CFloatPoint* records, int count)
{
    int n = 0;
    // A count of zero or less gives 0.
    while (n < count && !IsRunSeparator(records[n]))
        ++n;
    return n;
}

CStoredRecords::CStoredRecords(CMapLayer* layer, int mapeID) : m_pRun(new CMapPointList)
{
    // The layer and the object id let the private point list read the row's geometry.
    m_pRun->SetLayer(layer);
    m_pRun->SetMapeID(mapeID);
}

CStoredRecords::~CStoredRecords()
{
    // Deleting the point list ends any borrow made through it.
    delete m_pRun;
}

bool CStoredRecords::Borrow()
{
    return m_pRun->AttachGeometry() != 0;
}

void CStoredRecords::Load()
{
    m_pRun->LoadGeometry();
}

const CFloatPoint* CStoredRecords::GetRecords() const
{
    return m_pRun->GetPoints();
}

int CStoredRecords::GetCount() const
{
    return m_pRun->GetPointCount();
}
