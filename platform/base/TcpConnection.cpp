// TCP connections over POSIX sockets. Every wait polls the connection's
// descriptor together with a wake-up pipe that Close writes to, so no wait
// outlives a Close; the descriptor itself closes only with the object, never
// under a call of another thread.
#include "platform/base/TcpConnection.h"

#include "platform/base/Clock.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// The outcome of one name resolution, shared with its helper thread, which
// writes a byte to `done` once it is there.
struct Resolution {
    std::mutex mutex;
    // Stays EAI_AGAIN until the helper thread stores its result, and the helper signals through
    // `done` only after storing it.
    int code = EAI_AGAIN;
    addrinfo* list = nullptr;
    int done[2] = {-1, -1};
    // Held through shared_ptrs by both Connect and the detached helper thread, so whichever
    // finishes last frees the list and closes both pipe ends.
    ~Resolution()
    {
        if (list)
            freeaddrinfo(list);
        for (int d : done)
            if (d >= 0)
                ::close(d);
    }
};
}

// Shared through a shared_ptr so that every descriptor closes only when the connection object
// goes.
struct CTcpConnection::State {
    std::string host;
    std::string port;
    int fd = -1;
    int wake[2] = {-1, -1};
    std::atomic<bool> closed{false};
    // Replacement of fd happens under this mutex so that Close never shuts down a descriptor while
    // Connect is swapping it.
    mutable std::mutex mutex;   // guards fd's replacement and error
    CString error;
    ~State()
    {
        for (int d : {fd, wake[0], wake[1]})
            if (d >= 0)
                ::close(d);
    }
    void Fail(const CString& why)
    {
        std::lock_guard lock(mutex);
        error = why;
    }
    // Waits for `events` on `watched` (or for the wake-up alone when it is
    // negative); 1 when they came, 0 on time-out, -1 when closed.
    int Wait(int watched, short events, int timeoutMs)
    {
        // The wake-up pipe sits at index 0, so that it is polled even when `watched` is negative
        // and only one entry is passed.
        pollfd fds[2] = {{wake[0], POLLIN, 0}, {watched, events, 0}};
        for (;;) {
            if (closed)
                return -1;
            const int r = ::poll(fds, watched >= 0 ? 2 : 1, timeoutMs);
            if (r < 0 && errno == EINTR)
                continue;
            // A Close that came during the poll wins over events on `watched`: the caller sees -1
            // even if data also arrived.
            if (closed || (fds[0].revents & POLLIN))
                return -1;
            return r > 0 ? 1 : 0;
        }
    }
};

CTcpConnection::CTcpConnection(const CString& host, unsigned short port) : m_pState(std::make_shared<State>())
{
    m_pState->host = host.GetString();
    m_pState->port = std::to_string(port);
    // Without a wake-up pipe nothing could end a wait, so the connection starts closed and every
    // call fails with "closed".
    if (pipe2(m_pState->wake, O_CLOEXEC | O_NONBLOCK) != 0)
        m_pState->closed = true;
}

CTcpConnection::~CTcpConnection()
{
    Close();
}

void CTcpConnection::Close()
{
    State& s = *m_pState;
    // Only the first Close writes the wake-up byte and shuts the socket down; later calls return
    // at once.
    if (s.closed.exchange(true))
        return;
    const char byte = 1;
    if (s.wake[1] >= 0 && ::write(s.wake[1], &byte, 1) < 0) {
        // The pipe is full: a wake-up is already waiting.
    }
    std::lock_guard lock(s.mutex);
    // shutdown ends a blocked recv or send at once, but the descriptor itself stays open until
    // State is destroyed.
    if (s.fd >= 0)
        ::shutdown(s.fd, SHUT_RDWR);
}

CString CTcpConnection::GetError() const
{
    std::lock_guard lock(m_pState->mutex);
    return m_pState->error;
}

bool CTcpConnection::Connect()
{
    State& s = *m_pState;
    auto resolution = std::make_shared<Resolution>();
    if (pipe2(resolution->done, O_CLOEXEC) != 0) {
        s.Fail(strerror(errno));
        return false;
    }
    // The thread captures copies of host and port and holds the Resolution itself, so a
    // getaddrinfo that never returns outlives Connect without touching freed memory.
    std::thread([resolution, host = s.host, port = s.port] {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = AI_NUMERICSERV;
        addrinfo* list = nullptr;
        const int code = getaddrinfo(host.c_str(), port.c_str(), &hints, &list);
        {
            std::lock_guard lock(resolution->mutex);
            resolution->code = code;
            resolution->list = list;
        }
        const char byte = 1;
        // The Resolution owns both ends, so the read end is still open even after Connect has
        // given up.
        if (::write(resolution->done[1], &byte, 1) < 0) {
            // Nobody waits any more.
        }
    }).detach();
    // No time-out: only the resolution or a Close ends this wait.
    if (s.Wait(resolution->done[0], POLLIN, -1) < 0) {
        s.Fail("closed");
        return false;
    }
    // The lock stays held for the rest of Connect, and the address list stays with the Resolution,
    // which frees it.
    std::lock_guard resolved(resolution->mutex);
    if (resolution->code != 0) {
        s.Fail(gai_strerror(resolution->code));
        return false;
    }
    CString why = "no address";
    for (addrinfo* a = resolution->list; a; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            why = strerror(errno);
            continue;
        }
        {
            // A previous attempt's socket is closed here, so fd always names the socket that Close
            // should shut down.
            std::lock_guard lock(s.mutex);
            if (s.fd >= 0)
                ::close(s.fd);
            s.fd = fd;
        }
        // On a non-blocking socket a connect usually gives EINPROGRESS; its outcome is read from
        // SO_ERROR once the socket turns writable.
        int code = ::connect(fd, a->ai_addr, a->ai_addrlen) == 0 ? 0 : errno;
        if (code == EINPROGRESS) {
            if (s.Wait(fd, POLLOUT, -1) < 0) {
                s.Fail("closed");
                return false;
            }
            socklen_t size = sizeof(code);
            if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &code, &size) != 0)
                code = errno;
        }
        // A Close that lands just as the connect succeeds still makes Connect report failure.
        if (code == 0)
            return !s.closed;
        why = strerror(code);
    }
    s.Fail(why);
    return false;
}

bool CTcpConnection::Read(char* buffer, size_t size, DWORD timeoutMs, size_t& n)
{
    State& s = *m_pState;
    n = 0;
    // fd < 0 means Connect never made a socket, which is treated as closed.
    const int waited = s.fd < 0 ? -1 : s.Wait(s.fd, POLLIN, (int)AfxScaledWait(timeoutMs));
    if (waited < 0) {
        s.Fail("closed");
        return false;
    }
    if (waited == 0)
        return true;
    const ssize_t got = ::recv(s.fd, buffer, size, 0);
    if (got > 0) {
        n = (size_t)got;
        return true;
    }
    // A readiness report that leaves nothing to read gives true with n = 0, the same as a
    // time-out.
    if (got < 0 && (errno == EAGAIN || errno == EINTR))
        return true;
    // A recv that returns 0 means the peer shut its side down.
    s.Fail(got == 0 ? "connection closed" : strerror(errno));
    return false;
}

bool CTcpConnection::Write(const char* data, size_t size)
{
    State& s = *m_pState;
    while (size > 0) {
        if (s.fd < 0 || s.Wait(s.fd, POLLOUT, -1) < 0) {
            s.Fail("closed");
            return false;
        }
        // MSG_NOSIGNAL makes a write to a peer-closed socket fail with EPIPE instead of raising
        // SIGPIPE.
        const ssize_t put = ::send(s.fd, data, size, MSG_NOSIGNAL);
        if (put < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (put <= 0) {
            s.Fail(strerror(errno));
            return false;
        }
        data += put;
        // A partial send loops back, and the next Wait blocks until there is room for the rest.
        size -= (size_t)put;
    }
    return true;
}
