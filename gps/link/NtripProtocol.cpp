// The NTRIP request, reply head, chunks and source table.
#include "gps/link/NtripProtocol.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace {
const char kAgent[] = "NTRIP TerravueDesktop/1.04";

// Used for case-blind matching of header names and refusal lines.
std::string Lower(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        c = (char)std::tolower((unsigned char)c);
    return lower;
}

// The line as a message may show it: printable ASCII, at most `max` characters.
CString Printable(std::string_view line, size_t max)
{
    std::string out;
    // Any byte outside printable ASCII, including those above 127, becomes '?'.
    for (char c : line.substr(0, max))
        out.push_back(c >= 0x20 && c < 0x7F ? c : '?');
    return CString(out.c_str());
}

// Empty fields are kept, and n separators give n+1 fields: "a;;b" gives "a", "" and "b", and an
// empty line gives one empty field.
std::vector<std::string_view> SplitFields(std::string_view line, char separator)
{
    std::vector<std::string_view> fields;
    size_t from = 0;
    for (size_t at = line.find(separator);; at = line.find(separator, from)) {
        fields.push_back(line.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
        if (at == std::string_view::npos)
            return fields;
        from = at + 1;
    }
}

// Reads at most 32 characters and gives 0 unless the whole text is a number from -360 to 360:
// "47.5" gives 47.5, while "47.5N" gives 0.
double Degrees(std::string_view field)
{
    const std::string text(field.substr(0, 32));
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    return end && *end == '\0' && v >= -360 && v <= 360 ? v : 0;
}
}

// A host with a colon is bracketed so that the port stands apart from it: "[::1]:2101".
CString NtripSettings::Address() const
{
    CString text;
    text.Format(host.Find(':') >= 0 ? "[%s]:%u" : "%s:%u", host.GetString(), (unsigned)port);
    return text;
}

// Base64 of "user:password", as HTTP Basic authentication uses it: each 3 bytes become 4
// characters of 6 bits each. A last group of 1 byte ends in "==" and one of 2 bytes in "=", so a
// 5-byte input gives 8 characters, the last of them "=".
std::string NtripBasicAuthorization(const CString& user, const CString& password)
{
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const std::string in = std::string(user.GetString()) + ":" + password.GetString();
    std::string out = "Basic ";
    for (size_t i = 0; i < in.size(); i += 3) {
        const unsigned b0 = (unsigned char)in[i];
        const unsigned b1 = i + 1 < in.size() ? (unsigned char)in[i + 1] : 0;
        const unsigned b2 = i + 2 < in.size() ? (unsigned char)in[i + 2] : 0;
        const unsigned v = (b0 << 16) | (b1 << 8) | b2;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += i + 1 < in.size() ? kAlphabet[(v >> 6) & 63] : '=';
        out += i + 2 < in.size() ? kAlphabet[v & 63] : '=';
    }
    return out;
}

// Version 1 sends HTTP/1.0 with only the agent and the credentials. Version 2 adds Host,
// Ntrip-Version, the GGA when there is one and a mount point is asked for, and Connection: close.
// The final blank line ends the head.
std::string NtripRequest(const NtripSettings& settings, const CString& gga)
{
    std::string request = "GET /" + std::string(settings.mount.GetString());
    const bool v2 = settings.version >= 2;
    request += v2 ? " HTTP/1.1\r\n" : " HTTP/1.0\r\n";
    if (v2) {
        request += "Host: " + std::string(settings.Address().GetString()) + "\r\n";
        request += "Ntrip-Version: Ntrip/2.0\r\n";
    }
    request += std::string("User-Agent: ") + kAgent + "\r\n";
    if (!settings.user.IsEmpty() || !settings.password.IsEmpty())
        request += "Authorization: " + NtripBasicAuthorization(settings.user, settings.password) + "\r\n";
    if (v2 && !gga.IsEmpty() && !settings.mount.IsEmpty())
        request += "Ntrip-GGA: " + std::string(gga.GetString()) + "\r\n";
    if (v2)
        request += "Connection: close\r\n";
    request += "\r\n";
    return request;
}

// Judges a reply from all bytes received so far. kIncomplete means "read more", unless `ended`
// says that the connection closed, in which case what is there is final. head.length is where the
// body starts. There are three forms: a one-line "ICY 200", a head of lines up to a blank one, and
// any other first line.
NtripReplyHead ParseNtripReplyHead(std::string_view bytes, bool ended)
{
    NtripReplyHead head;
    size_t firstEnd = bytes.find('\n');
    if (firstEnd == std::string_view::npos) {
        // No line end within kMaxNtripHead bytes, or a close with nothing received, is an answer
        // that is not NTRIP.
        if (bytes.size() > kMaxNtripHead || (ended && bytes.empty())) {
            head.kind = NtripReplyKind::kOther;
            return head;
        }
        if (!ended)
            return head;
        // Closed mid-line: the part received is judged as the whole first line.
        firstEnd = bytes.size();
    }
    std::string_view first = bytes.substr(0, firstEnd);
    if (!first.empty() && first.back() == '\r')
        first.remove_suffix(1);
    head.statusLine = Printable(first, kMaxStatusLine);
    // Version 1's answers are one line; its stream or table follows at once.
    if (first.rfind("ICY 200", 0) == 0) {
        head.kind = NtripReplyKind::kStream;
        // Without an LF, firstEnd equals bytes.size(), so the length is capped.
        head.length = std::min(firstEnd + 1, bytes.size());
        // Some casters send a blank line after it: not part of the stream.
        if (bytes.substr(head.length, 2) == "\r\n")
            head.length += 2;
        return head;
    }
    if (first.rfind("SOURCETABLE 200", 0) == 0 || first.rfind("HTTP/", 0) == 0) {
        // A head of lines up to a blank one.
        size_t at = firstEnd + 1;
        bool sourceTable = first.rfind("SOURCETABLE", 0) == 0;
        for (;;) {
            size_t end = at >= bytes.size() ? std::string_view::npos : bytes.find('\n', at);
            if (end == std::string_view::npos) {
                if (bytes.size() > kMaxNtripHead) {
                    head.kind = NtripReplyKind::kOther;
                    return head;
                }
                if (!ended)
                    return head;
                // Closed before the blank line: the status line still says what the answer was.
                end = bytes.size();
            }
            std::string_view line = at < bytes.size() ? bytes.substr(at, end - at) : std::string_view();
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            at = std::min(end + 1, bytes.size());
            // `at` counts the head's bytes, so a head longer than kMaxNtripHead becomes kOther
            // even while its lines keep ending.
            if (at > kMaxNtripHead) {
                head.kind = NtripReplyKind::kOther;
                return head;
            }
            if (line.empty())
                break;
            const std::string lower = Lower(line.substr(0, 256));
            // Only the first 256 characters of a header are looked at; this content type turns an
            // HTTP 200 into a table.
            if (lower.rfind("content-type:", 0) == 0 && lower.find("gnss/sourcetable") != std::string::npos)
                sourceTable = true;
            if (lower.rfind("transfer-encoding:", 0) == 0 && lower.find("chunked") != std::string::npos)
                head.chunked = true;
        }
        head.length = at;
        if (first.rfind("SOURCETABLE", 0) == 0) {
            head.kind = NtripReplyKind::kSourceTable;
            return head;
        }
        // "HTTP/1.1 401 Unauthorized": the code after the first blank.
        const size_t blank = first.find(' ');
        // The three characters after the first space: "HTTP/1.1 200 OK" gives "200"; with no space
        // the code is empty, which gives kOther.
        const std::string_view code = blank == std::string_view::npos ? std::string_view() : first.substr(blank + 1, 3);
        if (code == "200")
            head.kind = sourceTable ? NtripReplyKind::kSourceTable : NtripReplyKind::kStream;
        else if (code == "401")
            head.kind = NtripReplyKind::kUnauthorized;
        else if (code == "404")
            head.kind = NtripReplyKind::kNotFound;
        else
            head.kind = NtripReplyKind::kOther;
        return head;
    }
    // "ERROR - Bad Password" and the like, or no NTRIP at all.
    const std::string lower = Lower(first.substr(0, 256));
    // Any other first line is a refusal when it mentions a password or 401, whatever its case; the
    // body starts after that line.
    head.kind = lower.find("password") != std::string::npos || lower.find("401") != std::string::npos
                    ? NtripReplyKind::kUnauthorized
                    : NtripReplyKind::kOther;
    head.length = std::min(firstEnd + 1, bytes.size());
    return head;
}

// A state machine kept across calls: a hex size line (at most 8 digits, with anything after ';' or
// a space skipped), the data, CR LF, and after a size of 0 the trailer lines up to a blank one.
// Data is appended as it arrives. "5\r\nhello\r\n0\r\n\r\n" appends "hello" and ends done. Once
// bad, every later call returns false; once done, further bytes are skipped.
bool CNtripChunkDecoder::Feed(const char* data, size_t size, std::string& out)
{
    for (size_t i = 0; i < size && m_State != kBad && m_State != kDone;) {
        const char c = data[i];
        switch (m_State) {
        case kSize: {
            const int digit = std::isdigit((unsigned char)c) ? c - '0'
                              : (c >= 'a' && c <= 'f')      ? c - 'a' + 10
                              : (c >= 'A' && c <= 'F')      ? c - 'A' + 10
                                                            : -1;
            if (digit >= 0) {
                // Eight digits hold at most 0xFFFFFFFF; a ninth makes the framing bad.
                if (++m_nDigits > 8)
                    m_State = kBad;
                m_nLeft = m_nLeft * 16 + (unsigned)digit;
            } else if (m_nDigits == 0) {
                m_State = kBad;
            } else if (c == ';' || c == ' ') {
                m_State = kExtension;
            } else if (c == '\r') {
                m_State = kSizeLf;
            } else if (c == '\n') {
                // A bare LF also ends the size line; a size of 0 leads to the trailer.
                m_State = m_nLeft ? kData : kTrailer;
            } else {
                m_State = kBad;
            }
            ++i;
            break;
        }
        case kExtension:
            if (c == '\n')
                m_State = m_nLeft ? kData : kTrailer;
            ++i;
            break;
        case kSizeLf:
            m_State = c != '\n' ? kBad : m_nLeft ? kData : kTrailer;
            ++i;
            break;
        case kData: {
            // Takes what this call holds of the chunk; the rest comes on the next call.
            const size_t take = (size_t)std::min<unsigned long long>(m_nLeft, size - i);
            out.append(data + i, take);
            i += take;
            m_nLeft -= take;
            if (m_nLeft == 0)
                m_State = kDataCr;
            break;
        }
        case kDataCr:
            // CR LF or a bare LF ends the data; the digit count is reset for the next size line.
            m_State = c == '\r' ? kDataLf : c == '\n' ? kSize : kBad;
            m_nDigits = 0;
            ++i;
            break;
        case kDataLf:
            m_State = c == '\n' ? kSize : kBad;
            ++i;
            break;
        case kTrailer:
            // Trailer lines up to a blank one: nothing of them is kept.
            if (c == '\n') {
                // m_nTrailer counts the current trailer line's characters, so an LF on an empty
                // line ends the body; a trailer line over 4096 characters is bad.
                if (m_nTrailer == 0)
                    m_State = kDone;
                m_nTrailer = 0;
            } else if (c != '\r' && ++m_nTrailer > 4096) {
                m_State = kBad;
            }
            ++i;
            break;
        case kDone:
        case kBad:
            break;
        }
    }
    return m_State != kBad;
}

// Only STR lines become streams, up to kMaxNtripStreams; reading stops at ENDSOURCETABLE. Fields
// count from 0 after splitting on ';', so f[1] is the mount point, and fields that are missing
// come out empty or 0.
std::vector<NtripStream> ParseNtripSourceTable(std::string_view text)
{
    std::vector<NtripStream> streams;
    size_t at = 0;
    while (at < text.size() && streams.size() < kMaxNtripStreams) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line == "ENDSOURCETABLE")
            break;
        if (line.rfind("STR;", 0) != 0 || line.size() > 4096)
            continue;
        const std::vector<std::string_view> f = SplitFields(line, ';');
        if (f.size() < 2 || f[1].empty() || f[1].size() > 100)
            continue;
        NtripStream s;
        const auto field = [&](size_t i) { return i < f.size() ? Printable(f[i], 200) : CString(); };
        s.mount = field(1);
        s.identifier = field(2);
        s.format = field(3);
        s.formatDetails = field(4);
        s.navigation = field(6);
        s.network = field(7);
        s.country = field(8);
        s.latitude = f.size() > 9 ? Degrees(f[9]) : 0;
        s.longitude = f.size() > 10 ? Degrees(f[10]) : 0;
        // A position is wanted only when field 11 is exactly "1".
        s.wantsPosition = f.size() > 11 && f[11] == "1";
        s.authentication = field(15);
        streams.push_back(std::move(s));
    }
    return streams;
}
