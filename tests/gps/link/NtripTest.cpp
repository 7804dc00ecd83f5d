// The NTRIP client: its requests and the caster's answers read from bytes,
// then against a real caster (str2str) on the loopback, whose corrections must
// reach a pseudo-terminal receiver byte for byte, survive the caster going
// away, and whose refusals are told once.
#include <gtest/gtest.h>

#include "gps/link/GpsReceiverLink.h"
#include "gps/link/NtripClient.h"
#include "platform/base/Clock.h"
#include "platform/testing/SerialPeer.h"
#include "platform/testing/CasterPeer.h"
#include "tests/gps/support/WaitFor.h"

#include <random>

namespace {
using testsupport::CasterPeer;
using testsupport::WaitFor;

// An RTCM 3 frame of `payload`: preamble, length, the payload and its CRC-24Q.
std::string RtcmFrame(const std::string& payload)
{
    std::string frame;
    frame += '\xD3';
    frame += (char)((payload.size() >> 8) & 0x03);
    frame += (char)(payload.size() & 0xFF);
    frame += payload;
    unsigned crc = 0;
    for (unsigned char c : frame) {
        crc ^= (unsigned)c << 16;
        for (int bit = 0; bit < 8; ++bit) {
            crc <<= 1;
            if (crc & 0x1000000)
                crc ^= 0x1864CFB;
        }
    }
    frame += (char)((crc >> 16) & 0xFF);
    frame += (char)((crc >> 8) & 0xFF);
    frame += (char)(crc & 0xFF);
    return frame;
}

// A second of corrections: frames of every byte value, CR LF and NUL among them.
std::string RtcmSecond(unsigned seed)
{
    std::mt19937 random(seed);
    std::string all;
    for (size_t length : {19u, 220u, 512u, 1023u}) {
        std::string payload(length, '\0');
        for (char& c : payload)
            c = (char)(random() & 0xFF);
        all += RtcmFrame(payload);
    }
    return all;
}

std::string Text(const NtripReplyHead& head)
{
    static const char* const kKinds[] = {"incomplete", "stream", "table", "unauthorized", "not found", "other"};
    return std::string(kKinds[(int)head.kind]) + (head.chunked ? " chunked" : "") + " " +
           std::to_string(head.length);
}
}

TEST(NtripProtocol, RepliesOfVersionOneAndTwoAreTold)
{
    struct Case {
        const char* bytes;
        bool ended;
        const char* expected;
    } cases[] = {
        {"ICY 200 OK\r\n\xD3\x00", false, "stream 12"},
        {"ICY 200 OK\r\n\r\n\xD3", false, "stream 14"},
        {"HTTP/1.1 200 OK\r\nContent-Type: gnss/data\r\nTransfer-Encoding: chunked\r\n\r\n4\r\n", false,
         "stream chunked 72"},
        {"HTTP/1.1 200 OK\r\nContent-Type: gnss/sourcetable\r\n\r\nSTR;", false, "table 51"},
        {"SOURCETABLE 200 OK\r\nContent-Length: 26\r\n\r\nSTR;MNT;", false, "table 42"},
        {"HTTP/1.1 401 Unauthorized\r\n\r\n", false, "unauthorized 29"},
        {"HTTP/1.0 404 Not Found\r\n\r\n", false, "not found 26"},
        {"ERROR - Bad Password\r\n", false, "unauthorized 22"},
        {"HTTP/1.1 503 Service Unavailable\r\n\r\n", false, "other 36"},
        // A head not ended yet waits for more...
        {"HTTP/1.0 401 Unauthorized\r\n", false, "incomplete 0"},
        {"ICY 200", false, "incomplete 0"},
        // ...unless the caster closed after it: a refusal of one line.
        {"HTTP/1.0 401 Unauthorized\r\n", true, "unauthorized 27"},
        {"HTTP/1.0 401 Unauthorized", true, "unauthorized 25"},
        {"", true, "other 0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(ParseNtripReplyHead(c.bytes, c.ended)), c.expected) << c.bytes;
    EXPECT_EQ(ParseNtripReplyHead("HTTP/1.1 503 Busy\x01\r\n\r\n").statusLine, "HTTP/1.1 503 Busy?");
}

TEST(NtripProtocol, ChunksAreJoinedWhereverTheBytesAreCut)
{
    const std::string body = "1a\r\nabcdefghijklmnopqrstuvwxyz\r\n3;x=y\r\n\r\n\x01\r\n0\r\nTrailer: t\r\n\r\n";
    for (size_t step : {1u, 2u, 7u, 1000u}) {
        CNtripChunkDecoder decoder;
        std::string out;
        for (size_t at = 0; at < body.size(); at += step)
            ASSERT_TRUE(decoder.Feed(body.data() + at, std::min(step, body.size() - at), out));
        EXPECT_EQ(out, std::string("abcdefghijklmnopqrstuvwxyz\r\n\x01")) << step;
        EXPECT_TRUE(decoder.IsFinished());
    }
    for (const char* bad : {"zz\r\n", "123456789\r\n", "2\r\nabX"}) {
        CNtripChunkDecoder decoder;
        std::string out;
        EXPECT_FALSE(decoder.Feed(bad, std::strlen(bad), out)) << bad;
    }
}

TEST(NtripProtocol, RequestsAndSourceTable)
{
    NtripSettings s;
    s.host = "caster.example";
    s.port = 2101;
    s.mount = "VRS";
    s.user = "Aladdin";
    s.password = "open sesame";
    s.version = 1;
    EXPECT_EQ(NtripRequest(s), "GET /VRS HTTP/1.0\r\nUser-Agent: NTRIP TerravueDesktop/1.04\r\n"
                               "Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\n\r\n");
    s.version = 2;
    s.user = "ab";
    s.password.Empty();
    EXPECT_EQ(NtripRequest(s, "$GPGGA,1*00"),
              "GET /VRS HTTP/1.1\r\nHost: caster.example:2101\r\nNtrip-Version: Ntrip/2.0\r\n"
              "User-Agent: NTRIP TerravueDesktop/1.04\r\nAuthorization: Basic YWI6\r\n"
              "Ntrip-GGA: $GPGGA,1*00\r\nConnection: close\r\n\r\n");

    const auto streams = ParseNtripSourceTable(
        "CAS;caster;2101;x\r\n"
        "STR;VRS3;Vrs;RTCM 3.2;1004(1),1005(10);2;GPS+GLO;NET;DEU;52.52;13.40;1;1;sNTRIP;none;B;N;9600;\r\n"
        "STR;;empty mount\r\n"
        "garbage line\n"
        "STR;NEAR;Base;RTCM 3;;2;GPS;NET;FRA;abc;2.35;0;0;x;none;N;N;0;\n"
        "ENDSOURCETABLE\r\n"
        "STR;AFTER;;;\r\n");
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[0].mount, "VRS3");
    EXPECT_EQ(streams[0].format, "RTCM 3.2");
    EXPECT_EQ(streams[0].country, "DEU");
    EXPECT_DOUBLE_EQ(streams[0].latitude, 52.52);
    EXPECT_TRUE(streams[0].wantsPosition);
    EXPECT_EQ(streams[0].authentication, "B");
    EXPECT_EQ(streams[1].mount, "NEAR");
    EXPECT_EQ(streams[1].latitude, 0);
    EXPECT_FALSE(streams[1].wantsPosition);
}

// ---------------------------------------------------------------- against a caster
namespace {
class NtripCaster : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(caster.IsRunning()) << "str2str did not start";
        AfxSetTestClockScale(0.01);
        ASSERT_TRUE(peer.IsOpen());
        peer.MapAs("COM9");
        ASSERT_EQ(link.OpenPort("COM9", 115200), 1);
        link.StartReader();
    }
    void TearDown() override
    {
        client.reset();
        link.ClosePort();
        link.ClearLines();
        AfxSetTestClockScale(1.0);
    }
    NtripSettings Settings(const char* password, const char* mount, int version)
    {
        NtripSettings s;
        s.host = "127.0.0.1";
        s.port = caster.Port();
        s.mount = mount;
        s.user = "surveyor";
        s.password = password;
        s.version = version;
        s.sendPosition = false;
        return s;
    }
    void Start(const NtripSettings& s)
    {
        client = std::make_unique<CNtripClient>(
            s, [](const BYTE* data, size_t size) { return CGpsReceiverLink::WriteToReceiver(data, (DWORD)size) != FALSE; },
            [] { return CGpsReceiverLink::GetLastGga(); });
        client->Start();
    }
    bool Receiving(int connections)
    {
        return WaitFor([&] {
            const auto status = client->GetStatus();
            return status.state == CNtripClient::State::kReceiving && status.connections == connections;
        });
    }

    CasterPeer caster{"surveyor", "s3cret", "BASE1"};
    SerialPeer peer;
    CGpsReceiverLink link;
    std::unique_ptr<CNtripClient> client;
};
}

TEST_F(NtripCaster, CorrectionsReachTheReceiverUnchangedAndSurviveTheCasterComingBack)
{
    // The port's writes wait as long as a real port's: the pseudo-terminal is read only while the test waits.
    AfxSetTestClockScale(1.0);
    for (int version : {1, 2}) {
        SCOPED_TRACE(version);
        peer.ClearReceived();
        Start(Settings("s3cret", "BASE1", version));
        ASSERT_TRUE(Receiving(1));
        // The caster registers the client as it answers: what it is fed from now on is passed on.
        // A second at a time, as a caster sends them, the receiver reading each.
        std::string sent;
        for (unsigned second = 0; second < 5; ++second) {
            sent += RtcmSecond(second + 10 * version);
            ASSERT_TRUE(caster.Feed(RtcmSecond(second + 10 * version)));
            ASSERT_EQ(peer.Received(sent.size(), 60000).size(), sent.size())
                << client->GetStatus().bytes << " received, " << client->GetStatus().unwritten << " unwritten";
        }
        EXPECT_TRUE(peer.Received() == sent) << "the receiver was given other bytes than the caster's";
        EXPECT_TRUE(WaitFor([&] { return client->GetStatus().bytes == sent.size(); }));
        EXPECT_EQ(client->GetStatus().unwritten, 0u);

        // The caster goes away and comes back: the client connects again by itself.
        caster.Stop();
        EXPECT_TRUE(WaitFor([&] { return client->GetStatus().state != CNtripClient::State::kReceiving; }));
        ASSERT_TRUE(caster.Restart());
        ASSERT_TRUE(Receiving(2));
        const std::string later = RtcmSecond(99);
        ASSERT_TRUE(caster.Feed(later));
        EXPECT_TRUE(peer.Received(sent.size() + later.size(), 60000) == sent + later)
            << peer.Received().size() << " bytes of " << sent.size() + later.size();
        EXPECT_EQ(client->GetStatus().unwritten, 0u);
        client.reset();
    }
}

TEST_F(NtripCaster, AWrongPasswordOrMountPointIsToldOnceAndEndsTheClient)
{
    struct Case {
        const char* password;
        const char* mount;
        const char* told;
    } cases[] = {
        {"wrong", "BASE1", "refused the user name or password for the mount point \"BASE1\""},
        {"s3cret", "NOSUCH", "has no mount point \"NOSUCH\""},
    };
    for (const Case& c : cases) {
        for (int version : {1, 2}) {
            SCOPED_TRACE(std::string(c.mount) + " " + std::to_string(version));
            Start(Settings(c.password, c.mount, version));
            ASSERT_TRUE(WaitFor([&] { return client->GetStatus().state == CNtripClient::State::kRefused; }));
            const auto status = client->GetStatus();
            EXPECT_NE(status.message.Find(c.told), -1) << status.message.GetString();
            EXPECT_EQ(status.messageNumber, 1u);
            EXPECT_EQ(status.connections, 0);
            client.reset();
        }
    }
}

TEST_F(NtripCaster, AnUnreachableCasterIsToldOnceWhileTheClientGoesOnTrying)
{
    NtripSettings s = Settings("s3cret", "BASE1", 2);
    caster.Stop();
    Start(s);
    // Several tries (the waits are scaled down), one message.
    ASSERT_TRUE(WaitFor([&] { return client->GetStatus().state == CNtripClient::State::kWaiting; }));
    ASSERT_TRUE(WaitFor([&] { return client->GetStatus().activity.Find("trying again in 4 s") >= 0; }));
    const auto status = client->GetStatus();
    EXPECT_EQ(status.messageNumber, 1u);
    EXPECT_NE(status.message.Find("cannot be reached"), -1) << status.message.GetString();
    // The caster comes: the corrections flow without the user doing anything.
    ASSERT_TRUE(caster.Restart());
    ASSERT_TRUE(Receiving(1));
}

TEST(NtripClientListing, TheSourceTableOfARealCasterListsItsMountPoint)
{
    CasterPeer caster("surveyor", "s3cret", "BASE1");
    ASSERT_TRUE(caster.IsRunning());
    NtripSettings s;
    s.host = "127.0.0.1";
    s.port = caster.Port();
    std::vector<NtripStream> streams;
    CString error;
    ASSERT_TRUE(CNtripClient::ListStreams(s, streams, error)) << error.GetString();
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0].mount, "BASE1");
}
