// The progress shown while a record list reads a whole column to sort by it,
// and the activity indicator laid over the query builder's static while it
// reads a field's values. Both live beside this folder (dialogs/), so the
// application supplies them through factories; without one the reading goes
// on without a display.
#pragma once

#include <functional>
#include <memory>

class CWnd;

class CBrowseProgress {
public:
    virtual ~CBrowseProgress() = default;
    // One row read; the window lets waiting messages through now and then.
    virtual void Step() = 0;
    // Whether the user pressed Cancel: the reading stops and changes nothing.
    virtual bool IsCancelled() const { return false; }
};

// `upper`: the number of rows to be read.
using BrowseProgressFactory = std::function<std::unique_ptr<CBrowseProgress>(CWnd* owner, int upper)>;

void SetBrowseProgressFactory(BrowseProgressFactory factory);
std::unique_ptr<CBrowseProgress> MakeBrowseProgress(CWnd* owner, int upper);

// The activity indicator over `target`: each Step advances it by one and it
// starts over from 0 whenever it reaches `upper`.
using BrowseActivityFactory = std::function<std::unique_ptr<CBrowseProgress>(CWnd* target, int upper)>;
void SetBrowseActivityFactory(BrowseActivityFactory factory);
std::unique_ptr<CBrowseProgress> MakeBrowseActivity(CWnd* target, int upper);
