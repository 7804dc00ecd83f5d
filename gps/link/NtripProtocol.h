// The NTRIP protocol (versions 1.0 and 2.0) as a client speaks it, without the
// network: the request for a mount point or for the source table, the caster's
// reply head, the chunks of an HTTP/1.1 reply, and the source table's
// streams. Everything read here comes from another computer: each reader
// takes any bytes, holds no more than its bounds, and says what it could not
// read rather than guessing.
#pragma once

#include "platform/base/CString.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A caster and what the user asks of it.
struct NtripSettings {
    CString host;
    unsigned short port = 2101;
    CString mount;              // without the leading "/"; empty asks for the source table
    CString user, password;
    int version = 2;            // 1 or 2
    bool sendPosition = true;   // the receiver's GGA every 10 s, for a mount point that asks for it
    // "caster.example:2101"
    CString Address() const;
};

// The request of `settings` (its mount point, or the source table when `mount`
// is empty), with the receiver's position in the head for version 2 when
// `gga` is given.
std::string NtripRequest(const NtripSettings& settings, const CString& gga = CString());
// "Basic " and the base64 of "user:password".
std::string NtripBasicAuthorization(const CString& user, const CString& password);

// What the caster's reply head says.
enum class NtripReplyKind {
    kIncomplete,     // the head has not ended yet
    kStream,         // "ICY 200 OK", or HTTP 200 with the stream
    kSourceTable,    // "SOURCETABLE 200 OK", or HTTP 200 with a gnss/sourcetable (no such mount point)
    kUnauthorized,   // 401: a wrong user name or password
    kNotFound,       // 404: no such mount point
    kOther,          // any other answer, or none the program reads
};
struct NtripReplyHead {
    NtripReplyKind kind = NtripReplyKind::kIncomplete;
    size_t length = 0;        // bytes of the head, the blank line included; the body follows
    bool chunked = false;     // Transfer-Encoding: chunked
    CString statusLine;       // the first line, at most kMaxStatusLine characters, printable only
};
// The longest head read; a longer one is kOther.
constexpr size_t kMaxNtripHead = 16384;
constexpr size_t kMaxStatusLine = 120;
// `ended`: the caster closed the connection after `bytes`, so that a head
// without its blank line is all there is (a refusal of one line and no more).
NtripReplyHead ParseNtripReplyHead(std::string_view bytes, bool ended = false);

// The body of an HTTP/1.1 reply sent in chunks: each chunk's size in hex,
// CR LF, its bytes, CR LF; a size of 0 ends it.
class CNtripChunkDecoder {
public:
    // Appends the body bytes of `size` bytes of the reply to `out`; false once
    // they are no chunks (the connection is then of no use).
    bool Feed(const char* data, size_t size, std::string& out);
    bool IsFinished() const { return m_State == kDone; }

private:
    enum State { kSize, kExtension, kSizeLf, kData, kDataCr, kDataLf, kTrailer, kDone, kBad };
    State m_State = kSize;
    unsigned long long m_nLeft = 0;
    int m_nDigits = 0;
    size_t m_nTrailer = 0;
};

// One stream of a source table (an "STR;" record).
struct NtripStream {
    CString mount, identifier, format, formatDetails, navigation, network, country;
    double latitude = 0, longitude = 0;
    bool wantsPosition = false;   // field 12: the caster needs the receiver's GGA (a virtual reference station)
    CString authentication;       // N, B or D
};
// The streams of a source table's text, in order; records other than "STR"
// and lines that are no record are passed over. At most kMaxStreams.
constexpr size_t kMaxNtripStreams = 10000;
std::vector<NtripStream> ParseNtripSourceTable(std::string_view text);
