// The gpsd of GpsdPeer.
#include "platform/testing/GpsdPeer.h"

#include "platform/testing/LoopbackDaemon.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

// Binding port 0 lets the kernel choose a free loopback port, read back with getsockname; the
// socket is closed at once, so the port is free only at that moment. Any failed step returns 0.
unsigned short GpsdPeer::FreePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof at;
    unsigned short port = 0;
    if (fd >= 0 && ::bind(fd, (const sockaddr*)&at, sizeof at) == 0 &&
        ::getsockname(fd, (sockaddr*)&at, &size) == 0)
        port = ntohs(at.sin_port);
    if (fd >= 0)
        ::close(fd);
    return port;
}

// Without a temporary folder nothing is launched and m_port stays 0, so Restart then does nothing.
GpsdPeer::GpsdPeer(const CString& device) : m_device(device)
{
    char folder[] = "/tmp/kvgpsd.XXXXXX";
    if (!mkdtemp(folder))
        return;
    m_folder = folder;
    // A port free when asked may be taken before gpsd binds it: another try
    // then, on another port.
    for (int attempt = 0; attempt < 5 && m_pid < 0; ++attempt)
        Launch(FreePort());
}

// A running daemon is left alone and one that never had a port is not started; otherwise it is
// launched again on its old port.
bool GpsdPeer::Restart()
{
    if (m_pid > 0 || m_port == 0)
        return m_pid > 0;
    Launch(m_port);
    return m_pid > 0;
}

void GpsdPeer::Launch(unsigned short listen)
{
    m_port = listen;
    // A socket file left from an earlier run is removed first, so the path is free for the new
    // daemon.
    const CString control = m_folder + "/control.sock";
    unlink(control);
    m_pid = testsupport::StartLoopbackDaemon(
        {"gpsd", "-N", "-n", "-b", "-S", std::to_string(m_port), "-F", control.GetString(), m_device.GetString()},
        m_port);
}

GpsdPeer::~GpsdPeer()
{
    Stop();
    if (!m_folder.IsEmpty()) {
        unlink(m_folder + "/control.sock");
        rmdir(m_folder);
    }
}

// SIGTERM lets gpsd end by itself; it is polled every 20 ms for up to 30 s, then killed and reaped
// so no zombie is left.
void GpsdPeer::Stop()
{
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGTERM);
    int status = 0;
    for (int waited = 0; waited < 30000; waited += 20) {
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}
