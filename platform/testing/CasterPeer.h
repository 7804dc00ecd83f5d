// An NTRIP caster of the test's own: str2str serving one mount point on a free
// loopback port, the corrections it hands out being what the test writes to
// its input. The caster dies with the test (told by the kernel should the test
// die first); Stop and Restart play a caster that goes away and comes back on
// the same port.
#pragma once

#include "platform/testing/GpsdPeer.h"

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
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
    static bool Listens(unsigned short port)
    {
        const int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(port);
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool ok = connect(s, (sockaddr*)&at, sizeof at) == 0;
        close(s);
        return ok;
    }

    void Launch(unsigned short port)
    {
        m_port = port;
        int pipeFds[2];
        if (pipe2(pipeFds, O_CLOEXEC) != 0)
            return;
        const std::string out = "ntripc://" + m_user + ":" + m_password + "@:" + std::to_string(port) + "/" + m_mount;
        const pid_t parent = getpid();
        const pid_t pid = fork();
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent)
                _exit(127);
            dup2(pipeFds[0], 0);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execlp("str2str", "str2str", "-out", out.c_str(), (char*)nullptr);
            _exit(127);
        }
        close(pipeFds[0]);
        if (pid < 0) {
            close(pipeFds[1]);
            return;
        }
        for (int waited = 0; waited < 60000; waited += 20) {
            if (waitpid(pid, nullptr, WNOHANG) == pid)
                break;   // it ended: the port was taken, or str2str is missing
            if (Listens(port)) {
                m_pid = pid;
                m_input = pipeFds[1];
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        close(pipeFds[1]);
    }

    std::string m_user, m_password, m_mount;
    pid_t m_pid = -1;
    int m_input = -1;
    unsigned short m_port = 0;
};

} // namespace testsupport
