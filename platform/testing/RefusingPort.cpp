// The port of RefusingPort.h.
#include "platform/testing/RefusingPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// Port 0 makes the kernel choose a free port; the socket stays bound without listen for the
// object's life, so connections are refused and no one else can bind the port. Any failure leaves
// m_port at 0.
RefusingPort::RefusingPort()
{
    m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof at;
    if (m_socket >= 0 && ::bind(m_socket, (const sockaddr*)&at, sizeof at) == 0 &&
        ::getsockname(m_socket, (sockaddr*)&at, &size) == 0)
        m_port = ntohs(at.sin_port);
}

RefusingPort::~RefusingPort()
{
    if (m_socket >= 0)
        ::close(m_socket);
}
