// Test support: a gpsd daemon of the test's own, serving the receiver that a
// SerialPeer plays (its device path), in the foreground (-N), reading the
// device before any client asks (-n), on a free port of the loopback and with
// a control socket of its own, so that tests and journeys running side by side
// never meet. The daemon dies with the test: it is stopped by Stop and the
// destructor, and told by the kernel to end should the test process die first.
#pragma once

#include "platform/base/CString.h"

#include <sys/types.h>

class GpsdPeer {
public:
    // Starts gpsd on `device`; IsRunning says whether it listens.
    explicit GpsdPeer(const CString& device);
    ~GpsdPeer();
    GpsdPeer(const GpsdPeer&) = delete;
    GpsdPeer& operator=(const GpsdPeer&) = delete;

    bool IsRunning() const { return m_pid > 0; }
    unsigned short Port() const { return m_port; }
    // Ends the daemon (as gpsd going away) and waits for it.
    void Stop();
    // Starts a stopped daemon again on the same port and device (gpsd coming
    // back); whether it listens.
    bool Restart();
    // A loopback port that nothing listens on at the moment of asking.
    static unsigned short FreePort();

private:
    void Launch(unsigned short port);

    CString m_device;
    pid_t m_pid = -1;
    unsigned short m_port = 0;
    CString m_folder;   // of the control socket
};
