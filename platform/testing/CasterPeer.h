// An NTRIP caster of the test's own: str2str serving one mount point on a free
// loopback port, the corrections it hands out being what the test writes to
// its input. The caster dies with the test (told by the kernel should the test
// die first); Stop and Restart play a caster that goes away and comes back on
// the same port.
#pragma once

#include "platform/testing/GpsdPeer.h"
#include "platform/testing/LoopbackDaemon.h"

#include <csignal>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace testsupport {

class CasterPeer {
public:
    CasterPeer(std::string user, std::string password, std::string mount)
        : m_user(std::move(user)), m_password(std::move(password)), m_mount(std::move(mount))
    {
        for (int attempt = 0; attempt < 5 && m_pid < 0; ++attempt)
            Launch(GpsdPeer::FreePort());
    }
    ~CasterPeer() { Stop(); }
    CasterPeer(const CasterPeer&) = delete;
    CasterPeer& operator=(const CasterPeer&) = delete;

    bool IsRunning() const { return m_pid > 0; }
    unsigned short Port() const { return m_port; }

    // Bytes into the caster's input: it passes them to every client of the mount point.
    bool Feed(const std::string& bytes)
    {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = write(m_input, bytes.data() + done, bytes.size() - done);
            if (n <= 0)
                return false;
            done += (size_t)n;
        }
        return true;
    }

    void Stop()
    {
        if (m_input >= 0)
            close(m_input);
        m_input = -1;
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

    bool Restart()
    {
        // The port may be held a moment after the caster ended.
        for (int attempt = 0; attempt < 200 && m_pid < 0; ++attempt) {
            Launch(m_port);
            if (m_pid < 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return m_pid > 0;
    }

private:
    void Launch(unsigned short port)
    {
        m_port = port;
        int pipeFds[2];
        if (pipe2(pipeFds, O_CLOEXEC) != 0)
            return;
        const std::string out = "ntripc://" + m_user + ":" + m_password + "@:" + std::to_string(port) + "/" + m_mount;
        m_pid = StartLoopbackDaemon({"str2str", "-out", out}, port, pipeFds[0]);
        close(pipeFds[0]);
        if (m_pid > 0)
            m_input = pipeFds[1];
        else
            close(pipeFds[1]);
    }

    std::string m_user, m_password, m_mount;
    pid_t m_pid = -1;
    int m_input = -1;
    unsigned short m_port = 0;
};

} // namespace testsupport
