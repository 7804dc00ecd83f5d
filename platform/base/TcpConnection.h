// A TCP client connection that a worker thread makes and reads, and that any
// other thread can end at once: the thread that creates the object touches no
// network, so a host that does not answer never holds up a window. The name is
// resolved on a helper thread of its own (a resolver that hangs is left to
// finish by itself), the connection made without blocking, and a Connect or a
// Read under way returns as soon as Close is called.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

#include <cstddef>
#include <memory>

class CTcpConnection {
public:
    CTcpConnection(const CString& host, unsigned short port);
    ~CTcpConnection();
    CTcpConnection(const CTcpConnection&) = delete;
    CTcpConnection& operator=(const CTcpConnection&) = delete;

    // Resolves the host and connects to the first of its addresses that
    // accepts; blocks the calling thread until then. False, with the reason in
    // GetError, when no address accepted or Close was called.
    bool Connect();
    // Waits up to `timeoutMs` (on the platform clock's test scale) for bytes
    // and takes up to `size` of them; `n` is 0 when none came in time. False
    // when the other side closed the connection, it failed, or Close was called.
    bool Read(char* buffer, size_t size, DWORD timeoutMs, size_t& n);
    // Sends every byte; false when the connection failed or was closed.
    bool Write(const char* data, size_t size);
    // Callable from any thread, also while another is in Connect or Read.
    void Close();
    // Why the last Connect, Read or Write failed ("Connection refused", ...).
    CString GetError() const;

private:
    struct State;
    std::shared_ptr<State> m_pState;
};
