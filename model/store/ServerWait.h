// What a reader of a database server shows while it waits for the server: the
// user sees what is waited for and may cancel, so that a server that does not
// answer never holds the editor. The window side makes it (a progress window
// with Cancel); the model says what it waits for and asks whether to go on.
#pragma once

#include "platform/base/Afx.h"

class CServerWait {
public:
    virtual ~CServerWait() = default;
    // A new wait: reading about `rows` rows when `rows` > 0, else a wait of
    // unknown length (connecting, a catalogue read). A wait cancelled before
    // ends there: the next one may be cancelled again.
    virtual void Begin(const CString& text, long long rows) = 0;
    // Lets the window's messages through, the bar at `rowsDone` (< 0 leaves
    // it); false once the user cancelled.
    virtual bool Continue(long long rowsDone) = 0;
};
