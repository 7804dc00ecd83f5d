/*
 * Starts a test's daemon as a child process and counts it as started only once a connection to its
 * loopback port succeeds. LoopbackListens is that probe: a plain connect, closed at once.
 * StartLoopbackDaemon forks and runs the command, then polls the child and the port until it
 * listens, exits or runs out of time.
 */
#include "platform/testing/LoopbackDaemon.h"

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace testsupport {

// connect succeeds only when something listens; a refused connection or a failed socket gives
// false.
bool LoopbackListens(unsigned short port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = fd >= 0 && ::connect(fd, (const sockaddr*)&at, sizeof at) == 0;
    if (fd >= 0)
        ::close(fd);
    return ok;
}

pid_t StartLoopbackDaemon(const std::vector<std::string>& argv, unsigned short port, int input)
{
    // Made before the fork: the child only calls what is safe after it.
    std::vector<char*> args;
    for (const std::string& word : argv)
        args.push_back(const_cast<char*>(word.c_str()));
    args.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // The child asks to be killed with its parent, then checks that the parent is still the
        // one that forked it, since the parent could have died before the request took effect.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(127);
        if (input >= 0) {
            dup2(input, 0);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
        }
        execvp(args[0], args.data());
        _exit(127);
    }
    if (pid < 0)
        return -1;
    // Generous: only a daemon that never listens meets it.
    for (int waited = 0; waited < 60000; waited += 20) {
        // A child that already exited (port taken, program missing) is reaped here and reported as
        // -1.
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return -1;
        if (LoopbackListens(port))
            return pid;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

} // namespace testsupport
