// A server that never answers: a socket listening on a free loopback port
// whose connections are taken and left silent, as a hung server or a peer
// that swallows packets leaves a client waiting. Arrived() counts them.
#pragma once

#include <vector>

class SilentListener {
public:
    SilentListener();
    ~SilentListener();
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;

    // 0 when no socket could listen.
    unsigned short Port() const { return m_port; }
    // The connections made to it so far; each stays open and silent.
    int Arrived();

private:
    int m_socket = -1;
    unsigned short m_port = 0;
    std::vector<int> m_taken;
};
