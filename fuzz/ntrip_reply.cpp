// Fuzz target: what an NTRIP caster sends back, read as the client reads it: the reply's head from the
// bytes received so far (in pieces whose sizes the input's first byte chooses), then the body, de-chunked
// when the head says so, and a source table's streams. The bytes the client would hand to the receiver
// are those of a plain reading of the chunks, whatever the pieces; a head never claims more bytes than
// came, and the text the user may be shown of it is printable and short.
#include "fuzz/FuzzTarget.h"

#include "gps/link/NtripProtocol.h"

#include <cctype>
#include <cmath>
#include <string>
#include <string_view>

namespace {
enum class Ending { kDone, kIncomplete, kBad };

int HexDigit(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Chunked transfer read from the whole body at once, by its grammar: a size of at most 8 hex digits, an
// extension after ';' or ' ' up to the line end, CR LF or LF after the size and after the data; a size of
// 0 is followed by trailer lines of at most 4096 characters up to an empty one.
Ending Dechunk(std::string_view in, std::string& out)
{
    size_t at = 0;
    const auto lineEnd = [&]() {
        if (at == in.size())
            return Ending::kIncomplete;
        const char c = in[at++];
        if (c == '\n')
            return Ending::kDone;
        if (c != '\r')
            return Ending::kBad;
        if (at == in.size())
            return Ending::kIncomplete;
        return in[at++] == '\n' ? Ending::kDone : Ending::kBad;
    };
    for (;;) {
        unsigned long long size = 0;
        int digits = 0;
        for (; at < in.size() && HexDigit((unsigned char)in[at]) >= 0; ++at) {
            if (++digits > 8)
                return Ending::kBad;
            size = size * 16 + (unsigned)HexDigit((unsigned char)in[at]);
        }
        if (at == in.size())
            return Ending::kIncomplete;
        if (digits == 0)
            return Ending::kBad;
        if (in[at] == ';' || in[at] == ' ') {
            const size_t end = in.find('\n', at);
            if (end == std::string_view::npos)
                return Ending::kIncomplete;
            at = end + 1;
        } else if (const Ending e = lineEnd(); e != Ending::kDone) {
            return e;
        }
        if (size == 0)
            break;
        const size_t take = (size_t)std::min<unsigned long long>(size, in.size() - at);
        out.append(in.substr(at, take));
        at += take;
        if (take < size)
            return Ending::kIncomplete;
        if (const Ending e = lineEnd(); e != Ending::kDone)
            return e;
    }
    size_t line = 0;
    while (at < in.size()) {
        const char c = in[at++];
        if (c == '\n') {
            if (line == 0)
                return Ending::kDone;
            line = 0;
        } else if (c != '\r' && ++line > 4096) {
            return Ending::kBad;
        }
    }
    return Ending::kIncomplete;
}

void CheckHead(const NtripReplyHead& head, size_t received)
{
    FuzzCheck(head.length <= received, "a reply head is no longer than the bytes received");
    FuzzCheck(head.kind != NtripReplyKind::kIncomplete || head.length == 0, "an unfinished head has no length");
    FuzzCheck((size_t)head.statusLine.GetLength() <= kMaxStatusLine, "the status line shown is short");
    for (int i = 0; i < head.statusLine.GetLength(); ++i) {
        const unsigned char c = (unsigned char)head.statusLine[i];
        FuzzCheck(c >= 0x20 && c < 0x7F, "the status line shown is printable");
    }
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte sets the size of the pieces the connection delivers (1 to 256 bytes).
    const size_t piece = (size_t)data[0] + 1;
    const std::string_view reply(reinterpret_cast<const char*>(data) + 1, size - 1);

    // The head, read again from all that came each time a piece comes, as the client does.
    std::string received;
    NtripReplyHead head;
    for (size_t at = 0; at < reply.size() && head.kind == NtripReplyKind::kIncomplete; at += piece) {
        received.append(reply.substr(at, piece));
        head = ParseNtripReplyHead(received);
        CheckHead(head, received.size());
    }
    if (head.kind == NtripReplyKind::kIncomplete) {
        // The caster closed the connection: what came is all there is.
        head = ParseNtripReplyHead(received, true);
        CheckHead(head, received.size());
        FuzzCheck(head.kind != NtripReplyKind::kIncomplete, "a closed connection's head is read to an end");
    }
    // The pieces left of the one that finished the head, then the rest.
    const std::string_view body = reply.substr(head.length);

    std::string handedOn;
    bool good = true;
    if (head.chunked) {
        CNtripChunkDecoder chunks;
        for (size_t at = 0; at < body.size() && good && !chunks.IsFinished(); at += piece)
            good = chunks.Feed(body.data() + at, std::min(piece, body.size() - at), handedOn);
        std::string plain;
        const Ending ending = Dechunk(body, plain);
        FuzzCheck(handedOn == plain, "the bytes handed on are the de-chunked body");
        FuzzCheck(good == (ending != Ending::kBad), "chunks are refused exactly where their grammar is broken");
        FuzzCheck(chunks.IsFinished() == (ending == Ending::kDone), "the last chunk ends the body");
    } else {
        handedOn.assign(body);
    }

    if (head.kind == NtripReplyKind::kSourceTable) {
        const std::vector<NtripStream> streams = ParseNtripSourceTable(handedOn);
        FuzzCheck(streams.size() <= kMaxNtripStreams, "a source table's streams are bounded");
        for (const NtripStream& s : streams) {
            FuzzCheck(!s.mount.IsEmpty() && s.mount.GetLength() <= 100, "a stream has a mount point of a sane length");
            FuzzCheck(std::fabs(s.latitude) <= 360 && std::fabs(s.longitude) <= 360, "a stream's position is a number of degrees");
        }
    }
    return 0;
}
