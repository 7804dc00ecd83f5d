// The record lists' progress and the query builder's activity factories (BrowseProgress.h).
#include "mapwindow/browse/BrowseProgress.h"

namespace {
// Each factory is a function-local static, so it is built on first use whatever order static
// initialisation runs in.
BrowseProgressFactory& Factory()
{
    static BrowseProgressFactory factory;
    return factory;
}

BrowseActivityFactory& ActivityFactory()
{
    static BrowseActivityFactory factory;
    return factory;
}
} // namespace

void SetBrowseProgressFactory(BrowseProgressFactory factory)
{
    Factory() = std::move(factory);
}

std::unique_ptr<CBrowseProgress> MakeBrowseProgress(CWnd* owner, int upper)
{
    return Factory() ? Factory()(owner, upper) : nullptr;
}

void SetBrowseActivityFactory(BrowseActivityFactory factory)
{
    ActivityFactory() = std::move(factory);
}

// Returns empty when no factory is set or the target is null, and the caller then reads without a
// display.
std::unique_ptr<CBrowseProgress> MakeBrowseActivity(CWnd* target, int upper)
{
    return ActivityFactory() && target ? ActivityFactory()(target, upper) : nullptr;
}
