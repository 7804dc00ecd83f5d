// Objects that delete themselves while one of their own handlers runs further up
// the stack: a document closed, or a view's window destroyed, during a modal
// dialog that one of its commands runs. Such an object asks for its deletion
// through AfxDeleteWhenIdle in place of `delete this`; while a handler of it
// still runs, the deletion waits until the outermost one returns, so that no
// handler goes on in freed memory. Main-thread objects and their thread only.
#pragma once

class CCmdTarget;

// Deletes `target` now, or once the last of its running handlers has returned.
void AfxDeleteWhenIdle(CCmdTarget* target);

// Whether a handler of `target` runs a modal dialog (or message box) now: one
// opened after the handler began and still open. Whatever the dialog works on
// belongs to that handler's object, which must stay as it is until it ends.
bool AfxRunsModal(const CCmdTarget* target);

// Marks a handler of `target` as running for its lifetime (a command dispatched,
// a message handled by a window); the last one to end carries out a deletion that
// AfxDeleteWhenIdle postponed. An object deleted outright meanwhile is let be.
class AfxHandlerScope {
public:
    explicit AfxHandlerScope(CCmdTarget* target);
    ~AfxHandlerScope();
    AfxHandlerScope(const AfxHandlerScope&) = delete;
    AfxHandlerScope& operator=(const AfxHandlerScope&) = delete;

private:
    CCmdTarget* m_target;
};
