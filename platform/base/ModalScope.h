// The modal runs of the calling thread: a modal dialog, a property sheet, a
// desktop dialog or a message box, each for as long as it runs (or its
// answering hook answers). Handlers that run such a dialog tell by it that
// their object is in use (HandlerLifetime.h): a document is not closed under
// a dialog that works on it.
#pragma once

// Counts a modal run of the calling thread for its lifetime.
class AfxModalScope {
public:
    AfxModalScope();
    ~AfxModalScope();
    AfxModalScope(const AfxModalScope&) = delete;
    AfxModalScope& operator=(const AfxModalScope&) = delete;
};

// How many modal runs of the calling thread are open now, nested.
int AfxModalDepth();
