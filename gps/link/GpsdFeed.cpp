// The gpsd feed: the watch request, and the sentences handed out in chunks.
#include "gps/link/GpsdFeed.h"

#include "platform/base/Clock.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {
constexpr char kWatch[] = "?WATCH={\"enable\":true,\"nmea\":true}\n";
// What one receive takes from the connection.
constexpr size_t kReceive = 4096;
}

bool GpsdAddress::Parse(const CString& hostText, const CString& portText, GpsdAddress& address, CString& error)
{
    CString host = hostText;
    host.Trim();
    CString port = portText;
    port.Trim();
    if (host.IsEmpty()) {
        error = "Enter the name or address of the computer where gpsd runs (localhost for this one).";
        return false;
    }
    for (int i = 0; i < host.GetLength(); ++i) {
        const unsigned char c = (unsigned char)host[i];
        if (!isalnum(c) && c != '.' && c != '-' && c != ':' && c != '_') {
            error = "\"" + host + "\" is not a host name or address: use letters, digits, dots, hyphens and colons.";
            return false;
        }
    }
    bool digits = !port.IsEmpty() && port.GetLength() <= 5;
    for (int i = 0; digits && i < port.GetLength(); ++i)
        digits = isdigit((unsigned char)port[i]) != 0;
    const long number = digits ? strtol(port, nullptr, 10) : 0;
    if (number < 1 || number > 65535) {
        error = "\"" + port + "\" is not a port: enter a number from 1 to 65535 (gpsd listens on 2947).";
        return false;
    }
    address.host = host;
    address.port = (unsigned short)number;
    return true;
}

CString GpsdAddress::DisplayName() const
{
    CString name;
    // An IPv6 address in brackets, so that the port stands apart from it.
    if (host.Find(':') >= 0)
        name.Format("gpsd [%s]:%u", host.GetString(), (unsigned)port);
    else
        name.Format("gpsd %s:%u", host.GetString(), (unsigned)port);
    return name;
}

CGpsdFeed::CGpsdFeed(const GpsdAddress& address) : m_Address(address), m_Connection(address.host, address.port)
{
}

bool CGpsdFeed::Read(BYTE* buffer, DWORD size, DWORD timeoutMs, DWORD& n)
{
    n = 0;
    if (!m_bWatching) {
        if (!m_Connection.Connect() || !m_Connection.Write(kWatch, strlen(kWatch)))
            return false;
        m_bWatching = true;
    }
    // gpsd's reports come between the sentences: a receive that brought only
    // those does not count as the receiver's silence, the wait goes on.
    const DWORD deadline = GetTickCount() + timeoutMs;
    while (m_nPendingAt == m_Pending.size()) {
        m_Pending.clear();
        m_nPendingAt = 0;
        const DWORD now = GetTickCount();
        if ((int)(deadline - now) <= 0)
            return true;
        char chunk[kReceive];
        size_t got = 0;
        if (!m_Connection.Read(chunk, sizeof chunk, deadline - now, got))
            return false;
        m_Filter.Feed(chunk, got, m_Pending);
    }
    n = (DWORD)std::min<size_t>(size, m_Pending.size() - m_nPendingAt);
    memcpy(buffer, m_Pending.data() + m_nPendingAt, n);
    m_nPendingAt += n;
    return true;
}
