// The record lists' progress factory (BrowseProgress.h).
#include "mapwindow/browse/BrowseProgress.h"

namespace {
BrowseProgressFactory& Factory()
{
    static BrowseProgressFactory factory;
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
