// The progress shown while a record list reads a whole column to sort by it.
// The window lives beside this folder (dialogs/), so the application supplies
// it through a factory; without one the column is read without a window.
#pragma once

#include <functional>
#include <memory>

class CWnd;

class CBrowseProgress {
public:
    virtual ~CBrowseProgress() = default;
    // One row read; the window lets waiting messages through now and then.
    virtual void Step() = 0;
};

// `upper`: the number of rows to be read.
using BrowseProgressFactory = std::function<std::unique_ptr<CBrowseProgress>(CWnd* owner, int upper)>;

void SetBrowseProgressFactory(BrowseProgressFactory factory);
std::unique_ptr<CBrowseProgress> MakeBrowseProgress(CWnd* owner, int upper);
