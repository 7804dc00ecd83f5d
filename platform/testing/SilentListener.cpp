// The listener of SilentListener.h.
#include "platform/testing/SilentListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

SilentListener::SilentListener()
{
    m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof at;
    if (m_socket >= 0 && ::bind(m_socket, (const sockaddr*)&at, sizeof at) == 0 && ::listen(m_socket, 16) == 0 &&
        ::getsockname(m_socket, (sockaddr*)&at, &size) == 0)
        m_port = ntohs(at.sin_port);
}

SilentListener::~SilentListener()
{
    for (int fd : m_taken)
        ::close(fd);
    if (m_socket >= 0)
        ::close(m_socket);
}

int SilentListener::Arrived()
{
    // The kernel completes a connection before it is taken: taking them
    // here only counts them.
    for (int fd; m_socket >= 0 && (fd = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;)
        m_taken.push_back(fd);
    return (int)m_taken.size();
}
