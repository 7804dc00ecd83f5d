// A client of an NTRIP caster: it receives the corrections (RTCM) of one
// mount point and hands every byte, unchanged, to the receiver; it sends the
// receiver's position (its last GGA) every 10 s where the mount point asks for
// it (a virtual reference station). It runs on a thread of its own: the
// window's thread never waits for the caster, and no lock is held across a
// read from it.
//
// When the caster drops the connection, or cannot be reached, the client
// tries again after 1, 2, 4 ... up to 60 seconds, and goes on receiving. A
// wrong user name or password and a mount point the caster does not have end
// it: trying again would only be refused again. Each of the three is said once
// in words the user can act on (GetStatus().message, with a new number each
// time a new one is said); the recording goes on without corrections.
#pragma once

#include "gps/link/NtripProtocol.h"

#include "platform/base/WinTypes.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class CTcpConnection;

class CNtripClient {
public:
    // Takes the corrections' bytes; false when they could not be written (the
    // receiver is not connected): they are counted as received all the same.
    using Sink = std::function<bool(const BYTE* data, size_t size)>;
    // The receiver's last GGA sentence without its line end; empty for none yet.
    using Position = std::function<CString()>;

    CNtripClient(const NtripSettings& settings, Sink sink, Position position);
    // Stops the client and waits for its thread.
    ~CNtripClient();
    CNtripClient(const CNtripClient&) = delete;
    CNtripClient& operator=(const CNtripClient&) = delete;

    void Start();
    // Ends the connection or the wait under way at once and waits for the thread.
    void Stop();

    enum class State {
        kStopped,
        kConnecting,
        kReceiving,
        kWaiting,     // to try again after the caster dropped or could not be reached
        kRefused,     // a wrong password or no such mount point: ended
    };
    struct Status {
        State state = State::kStopped;
        unsigned long long bytes = 0;        // received since Start
        unsigned long long unwritten = 0;    // of them, the receiver could not take
        DWORD lastReceived = 0;              // GetTickCount of the last bytes; 0 for none yet
        CString message;                     // what the user is told; empty for nothing
        unsigned messageNumber = 0;          // raised with every new message
        CString activity;                    // what the client does now, for a status line
        int connections = 0;                 // connections made that received the stream
    };
    Status GetStatus() const;
    const NtripSettings& GetSettings() const { return m_Settings; }

    // The streams of the caster's source table (blocking: call it off the
    // window's thread, or through RunNtripListing); false with `error` said
    // in the same words as the client's.
    static bool ListStreams(const NtripSettings& settings, std::vector<NtripStream>& streams, CString& error);

    // The longest wait between two tries, in seconds.
    static constexpr int kMaxRetrySeconds = 60;
    // Seconds between two positions sent.
    static constexpr int kPositionSeconds = 10;

private:
    void Run();
    // One connection: false when it ended for good (refused or stopped).
    bool Session(bool& everConnected);
    void SetActivity(State state, const CString& activity);
    void Tell(const CString& message);
    // Ended for good: the state and what the user is told at once.
    void Refuse(const CString& activity, const CString& message);
    bool Wait(DWORD ms);

    NtripSettings m_Settings;
    Sink m_Sink;
    Position m_Position;

    mutable std::mutex m_Lock;   // guards m_Status and m_pConnection; never held across a read
    Status m_Status;
    std::shared_ptr<CTcpConnection> m_pConnection;
    std::condition_variable m_Wake;
    std::atomic<bool> m_bStop{false};
    std::thread m_Thread;
    bool m_bToldUnreachable = false;
};

// Words for the user of the caster's reply or of a connection that failed.
CString NtripUnreachableMessage(const NtripSettings& settings, const CString& reason);
