// The timing of the look for others' changes to a table that notifies none.
#include "model/store/PgChangeWatch.h"

#include <algorithm>
#include <utility>

namespace {
DWORD Since(DWORD now, DWORD then)
{
    return (DWORD)(now - then);
}
}

const char* CPgChangeWatch::CountsSql()
{
    // Each statement ahead runs in a transaction of its own, so the server's
    // cached view of the counters is fresh for each reading. A partitioned
    // table counts nothing itself: its partitions' counts are summed.
    return "SELECT concat_ws(',', sum(pg_stat_get_tuples_inserted(r)), sum(pg_stat_get_tuples_updated(r)), "
           "sum(pg_stat_get_tuples_deleted(r)), string_agg(pg_relation_filenode(r)::text, '/' ORDER BY r)) FROM "
           "(SELECT $1::oid AS r UNION SELECT relid::oid FROM pg_partition_tree($1::oid::regclass)) t";
}

CPgChangeWatch::CPgChangeWatch(std::string counts, DWORD now)
    : m_Counts(std::move(counts)), m_CountsAt(now), m_ComparedAt(now)
{
}

bool CPgChangeWatch::CountsDue(DWORD now) const
{
    return !m_Wanted && !m_Comparing && Since(now, m_CountsAt) >= kCountsEvery;
}

void CPgChangeWatch::CountsCame(const std::string& counts)
{
    if (counts != m_Counts)
        m_Wanted = true;
    m_Counts = counts;
}

bool CPgChangeWatch::CompareDue(DWORD now) const
{
    if (m_Comparing)
        return false;
    const DWORD since = Since(now, m_ComparedAt);
    return (m_Wanted || since >= kCompareAtLeastEvery) && since >= m_Pause;
}

void CPgChangeWatch::CompareSent(DWORD now)
{
    m_Comparing = true;
    m_Wanted = false;
    m_SentAt = now;
}

void CPgChangeWatch::CompareCame(DWORD now)
{
    m_Comparing = false;
    const DWORD took = Since(now, m_SentAt);
    m_Pause = std::max(kCountsEvery, took > kCompareAtLeastEvery ? took * 2 : took * kPauseFactor);
    m_ComparedAt = now;
}

void CPgChangeWatch::CompareLost(DWORD now)
{
    m_Comparing = false;
    m_Wanted = true;
    m_ComparedAt = now;
}
