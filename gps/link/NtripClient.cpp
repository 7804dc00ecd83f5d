// The NTRIP client's thread: connect, ask, read the reply's head, then pass
// the corrections on and send the position, until the caster drops or the
// client is stopped.
#include "gps/link/NtripClient.h"

#include "platform/base/Clock.h"
#include "platform/base/TcpConnection.h"

#include <algorithm>
#include <chrono>

namespace {
// How long a read waits before the client looks at the time again.
constexpr DWORD kReadWaitMs = 1000;
// A caster silent this long has dropped the connection without saying so.
constexpr DWORD kSilenceMs = 60000;
constexpr size_t kReceive = 4096;

// The three messages below are each said once, in words the user can act on; the first two go with
// an end for good, so they say that the recording goes on rather than that another try follows.
CString RefusedPasswordMessage(const NtripSettings& s)
{
    return "The caster " + s.Address() + " refused the user name or password for the mount point \"" + s.mount +
           "\". Enter them again in GPS Device > Corrections...; the recording goes on without corrections.";
}

CString MissingMountMessage(const NtripSettings& s)
{
    return "The caster " + s.Address() + " has no mount point \"" + s.mount +
           "\". Choose one of those it lists in GPS Device > Corrections...; the recording goes on without "
           "corrections.";
}

CString OtherReplyMessage(const NtripSettings& s, const CString& status)
{
    return "The caster " + s.Address() + " did not send the corrections of \"" + s.mount + "\"; it answered \"" +
           status + "\". The program tries again; the recording goes on without corrections meanwhile.";
}
}

// The reason is the connection's own error text, and it is shown in parentheses only when there is
// one.
CString NtripUnreachableMessage(const NtripSettings& settings, const CString& reason)
{
    return "The caster " + settings.Address() + " cannot be reached" + (reason.IsEmpty() ? CString() : " (" + reason + ")") +
           ". The program tries again; the recording goes on without corrections meanwhile.";
}

CNtripClient::CNtripClient(const NtripSettings& settings, Sink sink, Position position)
    : m_Settings(settings), m_Sink(std::move(sink)), m_Position(std::move(position))
{
}

// Destruction goes through Stop, so the thread, which runs Run through `this`, never outlives the
// members it uses.
CNtripClient::~CNtripClient()
{
    Stop();
}

// A second Start while the thread runs does nothing; after Stop has joined the thread, Start
// clears the whole status (counters and message number too) and runs a fresh thread.
void CNtripClient::Start()
{
    if (m_Thread.joinable())
        return;
    // Cleared before the thread exists, so Run does not see a stop left from an earlier Stop.
    m_bStop = false;
    {
        std::lock_guard lock(m_Lock);
        m_Status = Status();
        m_Status.state = State::kConnecting;
    }
    m_Thread = std::thread([this] { Run(); });
}

void CNtripClient::Stop()
{
    // The flag is set before the lock is taken. A Session that installs its connection afterwards
    // sees the flag and gives up, and a connection already installed is closed here, which ends
    // its blocked connect or read. Taking the lock before notifying also keeps the wake-up from
    // falling between Wait's check of the flag and its sleep.
    m_bStop = true;
    {
        std::lock_guard lock(m_Lock);
        if (m_pConnection)
            m_pConnection->Close();
    }
    m_Wake.notify_all();
    if (m_Thread.joinable())
        m_Thread.join();
    // A refused client keeps its state and activity, so the user still sees why it ended; any
    // other state becomes stopped with "Not connected".
    std::lock_guard lock(m_Lock);
    if (m_Status.state != State::kRefused)
        m_Status.state = State::kStopped;
    m_Status.activity = m_Status.state == State::kRefused ? m_Status.activity : CString("Not connected");
}

CNtripClient::Status CNtripClient::GetStatus() const
{
    std::lock_guard lock(m_Lock);
    return m_Status;
}

void CNtripClient::SetActivity(State state, const CString& activity)
{
    std::lock_guard lock(m_Lock);
    m_Status.state = state;
    m_Status.activity = activity;
}

void CNtripClient::Tell(const CString& message)
{
    std::lock_guard lock(m_Lock);
    m_Status.message = message;
    ++m_Status.messageNumber;
}

void CNtripClient::Refuse(const CString& activity, const CString& message)
{
    // One change: whoever sees the client refused sees why.
    std::lock_guard lock(m_Lock);
    m_Status.state = State::kRefused;
    m_Status.activity = activity;
    m_Status.message = message;
    ++m_Status.messageNumber;
}

// True when the whole wait passed; false as soon as the stop flag is set, which Run takes as the
// end of the thread.
bool CNtripClient::Wait(DWORD ms)
{
    std::unique_lock lock(m_Lock);
    return !m_Wake.wait_for(lock, std::chrono::milliseconds(AfxScaledWait(ms)), [this] { return m_bStop.load(); });
}

// Session returns false for an end for good (refused or stopped) and true for another try. The
// delay doubles after each wait, capped at kMaxRetrySeconds: failures in a row wait 1, 2, 4 ...
// 32, then 60 s. A session that reached the stream puts it back to 1.
void CNtripClient::Run()
{
    int delay = 1;
    bool everConnected = false;
    while (!m_bStop) {
        bool connected = false;
        if (!Session(connected))
            return;
        if (m_bStop)
            return;
        // Dropped or unreachable: again after a wait that doubles while it fails.
        if (connected)
            delay = 1;
        // This only picks the words: once any session has received the stream, later failures read
        // as a lost connection rather than as a caster not reached.
        everConnected = everConnected || connected;
        CString activity;
        activity.Format("%s; trying again in %d s", everConnected ? "Connection to the caster lost" : "Caster not reached",
                        delay);
        SetActivity(State::kWaiting, activity);
        if (!Wait((DWORD)delay * 1000))
            return;
        delay = std::min(delay * 2, kMaxRetrySeconds);
    }
}

// `connected` is set only once the reply head says that a stream follows. True asks Run to try
// again: unreachable, silent, another reply, bad chunks or a drop.
bool CNtripClient::Session(bool& connected)
{
    SetActivity(State::kConnecting, "Connecting to " + m_Settings.Address());
    // The connection is made outside the lock but published under it, after the stop flag is
    // checked under the same lock, so Stop either closes it or has already set the flag.
    auto connection = std::make_shared<CTcpConnection>(m_Settings.host, m_Settings.port);
    {
        std::lock_guard lock(m_Lock);
        if (m_bStop)
            return false;
        m_pConnection = connection;
    }
    // Unpublishes the connection on every return from here on; the local shared_ptr keeps the
    // object alive until Session returns.
    struct Drop {
        CNtripClient& client;
        ~Drop()
        {
            std::lock_guard lock(client.m_Lock);
            client.m_pConnection.reset();
        }
    } drop{*this};
    // The GGA is asked for only when positions are sent; NtripRequest puts it in the head only for
    // version 2 with a mount point.
    const CString gga = m_Settings.sendPosition && m_Position ? m_Position() : CString();
    const std::string request = NtripRequest(m_Settings, gga);
    // A failure caused by Stop closing the connection ends the thread without a message.
    if (!connection->Connect() || !connection->Write(request.data(), request.size())) {
        if (m_bStop)
            return false;
        // Said once until it is reached again: the tries that follow are the same.
        if (!m_bToldUnreachable) {
            m_bToldUnreachable = true;
            Tell(NtripUnreachableMessage(m_Settings, connection->GetError()));
        }
        return true;
    }

    // The head, then the stream.
    std::string received;
    NtripReplyHead head;
    char buffer[kReceive];
    DWORD lastBytes = GetTickCount();
    // The head can arrive split over reads, so it is parsed again over all bytes so far; stream
    // bytes that came with it stay in `received`.
    while (head.kind == NtripReplyKind::kIncomplete) {
        size_t n = 0;
        if (!connection->Read(buffer, sizeof buffer, kReadWaitMs, n)) {
            if (m_bStop)
                return false;
            // Closed: a refusal of one line without its blank one is still a refusal.
            head = ParseNtripReplyHead(received, true);
            break;
        }
        // A read that timed out: the loop wakes every kReadWaitMs only to look at the stop flag
        // and the silence.
        if (n == 0) {
            if (m_bStop)
                return false;
            // Unsigned tick differences stay right across GetTickCount's wrap.
            if (GetTickCount() - lastBytes > kSilenceMs)
                return true;
            continue;
        }
        lastBytes = GetTickCount();
        received.append(buffer, n);
        head = ParseNtripReplyHead(received);
    }
    // A source table reply to a mount request is taken as a missing mount point, like a 404.
    switch (head.kind) {
    case NtripReplyKind::kUnauthorized:
        Refuse("User name or password refused", RefusedPasswordMessage(m_Settings));
        return false;
    case NtripReplyKind::kNotFound:
    case NtripReplyKind::kSourceTable:
        Refuse("No mount point \"" + m_Settings.mount + "\"", MissingMountMessage(m_Settings));
        return false;
    case NtripReplyKind::kOther:
        // Said once, as a caster not reached is: the tries that follow are answered the same.
        if (!head.statusLine.IsEmpty() && !m_bToldUnreachable) {
            m_bToldUnreachable = true;
            Tell(OtherReplyMessage(m_Settings, head.statusLine));
        }
        return true;
    case NtripReplyKind::kIncomplete:
        return true;
    case NtripReplyKind::kStream:
        break;
    }
    // Only a stream counts as connected: it resets Run's delay and lets the next failure be said
    // again.
    connected = true;
    m_bToldUnreachable = false;
    {
        std::lock_guard lock(m_Lock);
        ++m_Status.connections;
    }
    SetActivity(State::kReceiving, "Receiving the corrections of \"" + m_Settings.mount + "\" from " +
                                       m_Settings.Address());
    CNtripChunkDecoder chunks;
    std::string body;
    // Passes the bytes to the sink, through the chunk decoder when the head said chunked; it
    // returns false only for bad chunk framing. Bytes are counted whether or not the sink took
    // them, and the ones it refused are also counted as unwritten. An empty result, such as a size
    // line alone, changes no count.
    const auto pass = [&](const char* data, size_t size) {
        body.clear();
        if (head.chunked) {
            if (!chunks.Feed(data, size, body))
                return false;
            data = body.data();
            size = body.size();
        }
        if (size == 0)
            return true;
        const bool written = m_Sink && m_Sink((const BYTE*)data, size);
        std::lock_guard lock(m_Lock);
        m_Status.bytes += size;
        if (!written)
            m_Status.unwritten += size;
        m_Status.lastReceived = GetTickCount();
        return true;
    };
    // The bytes past head.length are the stream's first and must be passed before any new read, or
    // they would be lost.
    if (!pass(received.data() + head.length, received.size() - head.length))
        return true;
    received.clear();
    DWORD lastPosition = GetTickCount();
    lastBytes = GetTickCount();
    while (!m_bStop) {
        // The first position is sent kPositionSeconds after the stream began.
        if (m_Settings.sendPosition && m_Position && GetTickCount() - lastPosition >= kPositionSeconds * 1000u) {
            lastPosition = GetTickCount();
            const CString now = m_Position();
            // An empty GGA sends nothing, and a full interval passes before the next try, because
            // lastPosition has already moved.
            if (!now.IsEmpty()) {
                const std::string line = std::string(now.GetString()) + "\r\n";
                // A failed write is a drop to retry, unless Stop closed the connection.
                if (!connection->Write(line.data(), line.size()))
                    return !m_bStop;
            }
        }
        size_t n = 0;
        if (!connection->Read(buffer, sizeof buffer, kReadWaitMs, n))
            return !m_bStop;
        if (n == 0) {
            if (GetTickCount() - lastBytes > kSilenceMs)
                return true;
            continue;
        }
        lastBytes = GetTickCount();
        // A finished chunked body means that the caster ended the stream; it is retried as a drop.
        if (!pass(buffer, n) || chunks.IsFinished())
            return true;
    }
    // Reached only when the stop flag is seen between reads.
    return false;
}

// Asks for an empty mount name on a connection of its own on the calling thread; NtripRequest
// makes that "GET /", the source table.
bool CNtripClient::ListStreams(const NtripSettings& settings, std::vector<NtripStream>& streams, CString& error)
{
    streams.clear();
    NtripSettings table = settings;
    table.mount.Empty();
    CTcpConnection connection(table.host, table.port);
    const std::string request = NtripRequest(table);
    if (!connection.Connect() || !connection.Write(request.data(), request.size())) {
        error = NtripUnreachableMessage(table, connection.GetError());
        // The retry sentence does not hold for a one-off listing; the text must match
        // NtripUnreachableMessage word for word for it to be removed.
        error.Replace(" The program tries again; the recording goes on without corrections meanwhile.", "");
        return false;
    }
    std::string headBytes, body;
    NtripReplyHead head;
    CNtripChunkDecoder chunks;
    char buffer[kReceive];
    DWORD lastBytes = GetTickCount();
    const auto take = [&](const char* data, size_t size) {
        if (!head.chunked) {
            body.append(data, size);
            return true;
        }
        return chunks.Feed(data, size, body);
    };
    // The table ends with ENDSOURCETABLE, the last chunk, or the connection.
    for (bool more = true; more;) {
        size_t n = 0;
        // When the connection closes before the head is complete, the head is parsed once more as
        // ended, so that a one-line refusal still counts.
        more = connection.Read(buffer, sizeof buffer, kReadWaitMs, n);
        if (!more && head.kind == NtripReplyKind::kIncomplete)
            head = ParseNtripReplyHead(headBytes, true);
        if (n == 0) {
            // 15 s without bytes ends the listing, and what arrived is judged as it stands.
            more = more && GetTickCount() - lastBytes <= 15000;
            continue;
        }
        lastBytes = GetTickCount();
        // The search for ENDSOURCETABLE starts 16 bytes before the old end, more than its 14
        // characters, so a marker split across reads is still found.
        const size_t searched = body.size() > 16 ? body.size() - 16 : 0;
        if (head.kind == NtripReplyKind::kIncomplete) {
            headBytes.append(buffer, n);
            head = ParseNtripReplyHead(headBytes);
            if (head.kind == NtripReplyKind::kIncomplete)
                continue;
            more = take(headBytes.data() + head.length, headBytes.size() - head.length);
        } else {
            more = take(buffer, n);
        }
        // 8 << 20 bytes (8 MiB) bounds the table whatever the caster sends.
        if (body.size() > (8u << 20) || body.find("ENDSOURCETABLE", searched) != std::string::npos ||
            chunks.IsFinished())
            break;
    }
    if (head.kind == NtripReplyKind::kUnauthorized) {
        error = "The caster " + table.Address() + " refused the user name or password for its source table.";
        return false;
    }
    // A plain 200 stream reply is accepted too; its STR lines decide whether it holds any mount
    // point.
    if (head.kind != NtripReplyKind::kSourceTable && head.kind != NtripReplyKind::kStream) {
        error = "The caster " + table.Address() + " sent no source table" +
                (head.statusLine.IsEmpty() ? CString(".") : "; it answered \"" + head.statusLine + "\".");
        return false;
    }
    streams = ParseNtripSourceTable(body);
    if (streams.empty()) {
        error = "The source table of the caster " + table.Address() + " lists no mount point.";
        return false;
    }
    return true;
}
