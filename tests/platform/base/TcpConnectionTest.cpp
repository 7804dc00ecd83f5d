// The TCP connection of a reader thread: what it says when nobody listens,
// bytes both ways, the other side closing, and a Close from another thread
// ending a connect to a host that does not answer and a read that waits.
#include "platform/base/TcpConnection.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// A listening socket on a free loopback port; `backlog` 0 with one connection
// waiting fills its queue, and the kernel then leaves further connects
// unanswered, as a host that does not answer does.
struct Listener {
    int fd = -1;
    unsigned short port = 0;
    explicit Listener(int backlog = 8)
    {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof at;
        if (::bind(fd, (const sockaddr*)&at, sizeof at) == 0 && ::listen(fd, backlog) == 0 &&
            ::getsockname(fd, (sockaddr*)&at, &size) == 0)
            port = ntohs(at.sin_port);
    }
    ~Listener() { ::close(fd); }
};
}

TEST(TcpConnection, NobodyListeningIsRefused)
{
    unsigned short port;
    {
        Listener gone;
        port = gone.port;
    }
    CTcpConnection connection("127.0.0.1", port);
    EXPECT_FALSE(connection.Connect());
    EXPECT_EQ(connection.GetError(), "Connection refused");
}

TEST(TcpConnection, BytesBothWaysAndTheOtherSideClosing)
{
    Listener server;
    ASSERT_NE(server.port, 0);
    CTcpConnection connection("localhost", server.port);
    ASSERT_TRUE(connection.Connect()) << connection.GetError().GetString();
    const int peer = ::accept(server.fd, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    ASSERT_TRUE(connection.Write("?WATCH\n", 7));
    char got[16] = {};
    ASSERT_EQ(::read(peer, got, sizeof got), 7);
    EXPECT_EQ(std::string(got, 7), "?WATCH\n");

    char buffer[64];
    size_t n = 99;
    EXPECT_TRUE(connection.Read(buffer, sizeof buffer, 10, n));   // nothing yet: an empty read
    EXPECT_EQ(n, 0u);
    ASSERT_EQ(::write(peer, "$GPGGA\r\n", 8), 8);
    std::string text;
    while (text.size() < 8 && connection.Read(buffer, sizeof buffer, 60000, n))
        text.append(buffer, n);
    EXPECT_EQ(text, "$GPGGA\r\n");
    ::close(peer);
    while (connection.Read(buffer, sizeof buffer, 60000, n)) {
    }
    EXPECT_EQ(connection.GetError(), "connection closed");
}

TEST(TcpConnection, CloseEndsAConnectToAHostThatDoesNotAnswer)
{
    Listener full(0);
    ASSERT_NE(full.port, 0);
    CTcpConnection first("127.0.0.1", full.port);
    ASSERT_TRUE(first.Connect());   // it fills the queue nobody accepts from
    CTcpConnection unanswered("127.0.0.1", full.port);
    bool connected = true;
    std::thread reader([&] { connected = unanswered.Connect(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));   // the connect waits
    unanswered.Close();
    reader.join();
    EXPECT_FALSE(connected);
    // Ended by the Close, not by the kernel giving up minutes later.
    EXPECT_EQ(unanswered.GetError(), "closed");
}

TEST(TcpConnection, CloseEndsAReadThatWaits)
{
    Listener server;
    CTcpConnection connection("127.0.0.1", server.port);
    ASSERT_TRUE(connection.Connect());
    bool read = true;
    std::thread reader([&] {
        char buffer[8];
        size_t n = 0;
        read = connection.Read(buffer, sizeof buffer, 0xFFFFFFF, n);   // days
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    connection.Close();
    reader.join();
    EXPECT_FALSE(read);
    EXPECT_EQ(connection.GetError(), "closed");
}
