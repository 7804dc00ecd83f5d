// A receiver shared through gpsd, read as a serial receiver is: the feed
// connects to the daemon, asks it to pass on its receivers' NMEA
// ("?WATCH={"enable":true,"nmea":true}") and gives the reader thread the
// sentences alone, in chunks as a port's reads bring them, so that the same
// line cutter, queue, journal and loss handling serve both.
//
// Connect and Read block their caller (the reader thread, which holds no lock
// meanwhile); Close, from any thread, ends either at once.
#pragma once

#include "gps/link/GpsdLineFilter.h"

#include "platform/base/TcpConnection.h"

#include <string>

// A gpsd address as the user types it: a host name or address without spaces
// and a port of 1 to 65535. On failure `error` says what is wrong with it.
struct GpsdAddress {
    CString host;
    unsigned short port = 0;
    static constexpr unsigned short kDefaultPort = 2947;
    static bool Parse(const CString& hostText, const CString& portText, GpsdAddress& address, CString& error);
    // "gpsd localhost:2947": how messages name it where they name a serial port.
    CString DisplayName() const;
};

class CGpsdFeed {
public:
    explicit CGpsdFeed(const GpsdAddress& address);

    // The first call connects and starts the watch; then up to `size` bytes of
    // sentences (CR LF after each), waiting up to `timeoutMs` for them: n is 0
    // when none came in that time, whatever else gpsd sent. False when the
    // connection failed, gpsd went away or Close was called.
    bool Read(BYTE* buffer, DWORD size, DWORD timeoutMs, DWORD& n);
    void Close() { m_Connection.Close(); }
    CString GetError() const { return m_Connection.GetError(); }
    const GpsdAddress& GetAddress() const { return m_Address; }

private:
    GpsdAddress m_Address;
    CTcpConnection m_Connection;
    CGpsdLineFilter m_Filter;
    bool m_bWatching = false;
    // Sentences taken from the connection and not yet read: at most one
    // receive's worth, as the filter passes on no more than it was given.
    std::string m_Pending;
    size_t m_nPendingAt = 0;
};
