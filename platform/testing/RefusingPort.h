// A loopback port where no server listens, held so for as long as the object
// lives: its socket is bound but never listens, so a connection to it is
// refused, and no other program (another test's server) can take the port
// meanwhile, as it could a port only guessed free.
#pragma once

class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    // 0 when no port could be held.
    unsigned short Port() const { return m_port; }

private:
    int m_socket = -1;
    unsigned short m_port = 0;
};
