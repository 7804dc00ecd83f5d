// The work parts above the map keep with it (CMapModel::PendingWork).
#include "model/layers/MapModel.h"

const CMapModel::CPendingWork* CMapModel::FindPendingWork(const char* name) const
{
    const auto found = m_PendingWork.find(name);
    return found == m_PendingWork.end() ? nullptr : found->second.get();
}

void CMapModel::AdvancePendingWork()
{
    // A copy: the work may set other work while it advances.
    std::vector<std::shared_ptr<CPendingWork>> work;
    for (const auto& [name, w] : m_PendingWork)
        if (w)
            work.push_back(w);
    for (const std::shared_ptr<CPendingWork>& w : work)
        w->Advance();
}
