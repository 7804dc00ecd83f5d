/*
 * Streams a GPX file through a namespace-aware expat parser in fixed-size pieces and turns its
 * elements into calls on a CGpxSink. CGpxParser keeps a stack of the elements it recognizes that
 * are open, a depth counter for subtrees it passes over, and the point, line and track state that
 * Start, Characters and End fill in and hand to the sink as each element closes. Expat's C
 * callbacks reach the object through its user data and a wrapper that turns any exception into a
 * stopped parse. Read then asks Stopped why parsing ended: it rethrows the exception, or reports
 * the reader's own failure or expat's error. Coordinates must be strict decimals within range;
 * elevations and times are normalized when they parse.
 */
#include "convert/GpxReader.h"

#include "convert/ConvertHooks.h"
#include "convert/GpxFiles.h"

#include <expat.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <exception>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

namespace {

// Element names arrive as "namespace-URI\x01local-name", or the local name
// alone for an element without a namespace.
constexpr char kNamespaceSeparator = '\x01';

// Cuts space, tab, CR and LF from both ends. For example, " 12 \n" gives "12"; a text of only
// white space gives an empty view.
std::string_view TrimXmlSpace(std::string_view text)
{
    const char* space = " \t\r\n";
    const size_t first = text.find_first_not_of(space);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// A decimal number (sign, digits with a fraction, an exponent) with XML white
// space around it and nothing else; no "inf" or "nan".
std::optional<double> StrictNumber(std::string_view text)
{
    text = TrimXmlSpace(text);
    // from_chars takes no plus sign; its own minus sign stays for it.
    const bool plus = !text.empty() && text[0] == '+';
    if (plus)
        text.remove_prefix(1);
    // The first character after an optional minus must be a digit or a point. This refuses "inf",
    // "nan", an empty text and a doubled sign such as "+-5".
    const size_t digit = !plus && !text.empty() && text[0] == '-' ? 1 : 0;
    if (digit >= text.size() || !((text[digit] >= '0' && text[digit] <= '9') || text[digit] == '.'))
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be consumed and the value finite. "12abc" stops early and "1e400" is out
    // of range, so both give nothing, while "-.5" reads as -0.5.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// A missing attribute (null) or a value whose magnitude exceeds `limit` gives nothing. The limit
// itself is accepted, so a latitude of "-90" passes and "90.0001" does not.
std::optional<double> Degrees(const char* text, double limit)
{
    const std::optional<double> value = text ? StrictNumber(text) : std::nullopt;
    if (!value || std::fabs(*value) > limit)
        return std::nullopt;
    return value;
}

// The shortest text that reads back as the same number.
CString NumberText(double value)
{
    char text[32];
    // to_chars without a precision writes the shortest text that reads back as the same double;
    // the number read from "412.50" becomes "412.5".
    const auto result = std::to_chars(text, text + sizeof(text), value);
    return CString(text, (int)(result.ptr - text));
}

// Where an element stands, as far as this reader cares.
enum class Node { kGpx, kWpt, kRte, kRtept, kTrk, kTrkseg, kTrkpt, kText };

// The texts of points, routes and tracks that objects keep.
enum class TextField { kName, kEle, kTime, kDesc, kCmt, kSym };

// A local name outside these six gives nothing, and Classify then passes the element over.
std::optional<TextField> TextFieldOf(std::string_view local)
{
    static const std::pair<std::string_view, TextField> kFields[] = {{"name", TextField::kName},
                                                                     {"ele", TextField::kEle},
                                                                     {"time", TextField::kTime},
                                                                     {"desc", TextField::kDesc},
                                                                     {"cmt", TextField::kCmt},
                                                                     {"sym", TextField::kSym}};
    for (const auto& [name, field] : kFields) {
        if (local == name)
            return field;
    }
    return std::nullopt;
}

// Windows-1252, which GPX writers on Windows declare, and ISO-8859-15: the
// code points of their bytes 0x80 to 0xFF (-1 for a byte without one).
// Expat knows UTF-8, UTF-16, ISO-8859-1 and US-ASCII itself.
int XMLCALL UnknownEncoding(void*, const XML_Char* name, XML_Encoding* info)
{
    static const int kWindows1252[32] = {
        0x20AC, -1,     0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, -1,     0x017D, -1,     -1,     0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, -1,     0x017E, 0x0178};
    // Encoding names are compared without regard to case, so "windows-1252" and "Cp1252" both
    // match. Any other name is refused, and expat reports the encoding as unknown.
    std::string upper(name);
    for (char& c : upper)
        c = (char)std::toupper((unsigned char)c);
    const bool windows = upper == "WINDOWS-1252" || upper == "CP1252";
    if (!windows && upper != "ISO-8859-15" && upper != "LATIN-9")
        return XML_STATUS_ERROR;
    // Starts from the identity map, then overrides only the bytes where the encoding differs: 0x80
    // to 0x9F for Windows-1252, the eight listed bytes for the other.
    for (int byte = 0; byte < 256; ++byte)
        info->map[byte] = byte;
    if (windows) {
        for (int byte = 0x80; byte < 0xA0; ++byte)
            info->map[byte] = kWindows1252[byte - 0x80];
    } else {
        const std::pair<int, int> euro[] = {{0xA4, 0x20AC}, {0xA6, 0x0160}, {0xA8, 0x0161}, {0xB4, 0x017D},
                                            {0xB8, 0x017E}, {0xBC, 0x0152}, {0xBD, 0x0153}, {0xBE, 0x0178}};
        for (const auto& [byte, code] : euro)
            info->map[byte] = code;
    }
    // With no convert function, each byte is one character whose code point comes from `map`
    // alone.
    info->data = nullptr;
    info->convert = nullptr;
    info->release = nullptr;
    return XML_STATUS_OK;
}

class CGpxParser {
public:
    // Namespace processing makes names arrive in the form described above. All three callbacks and
    // unknown encodings are routed to this object.
    CGpxParser(bool trackPointValues, CGpxSink& sink)
        : m_bTrackPointValues(trackPointValues), m_Sink(sink), m_Parser(XML_ParserCreateNS(nullptr, kNamespaceSeparator))
    {
        XML_SetUserData(m_Parser, this);
        XML_SetElementHandler(m_Parser, &CGpxParser::OnStart, &CGpxParser::OnEnd);
        XML_SetCharacterDataHandler(m_Parser, &CGpxParser::OnText);
        XML_SetUnknownEncodingHandler(m_Parser, &UnknownEncoding, nullptr);
    }
    ~CGpxParser() { XML_ParserFree(m_Parser); }
    // The destructor frees the expat parser, so a copy would free it a second time; copying is
    // therefore deleted.
    CGpxParser(const CGpxParser&) = delete;
    CGpxParser& operator=(const CGpxParser&) = delete;

    // Reads straight into expat's own buffer, one piece at a time, and after each piece reports
    // progress and checks for cancellation. The default outcome, kRead, means the whole file
    // parsed.
    GpxReadOutcome Read(const CString& path, CConvertProgress* progress)
    {
        std::ifstream in(path.GetString(), std::ios::binary);
        if (!in)
            return {GpxReadResult::kNoGpx, "The file cannot be opened."};
        in.seekg(0, std::ios::end);
        // The size is at least 1, so the percentage below never divides by zero for an empty file.
        const long long size = std::max<long long>(1, (long long)in.tellg());
        in.seekg(0);
        long long done = 0;
        int shown = -1;
        for (bool last = false; !last;) {
            void* buffer = XML_GetBuffer(m_Parser, (int)kGpxReadPiece);
            if (!buffer)
                return Stopped();
            in.read(static_cast<char*>(buffer), (std::streamsize)kGpxReadPiece);
            const std::streamsize got = in.gcount();
            if (in.bad())
                return {GpxReadResult::kDamaged, "The file could not be read."};
            // A short read marks the final piece. For a file of exactly two pieces, a third read
            // gets 0 bytes and only signals the end of input.
            last = got < (std::streamsize)kGpxReadPiece;
            // A stop made by Stop or Guarded also makes this call fail, so every early end goes
            // through Stopped.
            if (XML_ParseBuffer(m_Parser, (int)got, last) != XML_STATUS_OK)
                return Stopped();
            done += got;
            // After 3 MiB of a 4 MiB file, percent is 75. SetPos is called only when the value
            // changes, and never above 100.
            const int percent = (int)(done * 100 / size);
            if (progress && percent != shown)
                progress->SetPos(shown = std::min(percent, 100));
            if (progress && progress->IsCancelled())
                return {GpxReadResult::kCancelled, "The import was cancelled."};
        }
        return {};
    }

private:
    // Why the parse ended early; an exception of the sink goes on from here.
    GpxReadOutcome Stopped()
    {
        // A sink exception takes precedence over every other cause and leaves this reader by being
        // rethrown to ReadGpxFile's caller.
        if (m_Thrown)
            std::rethrow_exception(m_Thrown);
        // Whether a gpx element was started decides between kNoGpx and kDamaged, for the reader's
        // own failures and for expat's errors alike.
        if (!m_Failure.IsEmpty())
            return {m_bRootSeen ? GpxReadResult::kDamaged : GpxReadResult::kNoGpx, m_Failure};
        CString text;
        text.Format("%s (line %lu, column %lu).", XML_ErrorString(XML_GetErrorCode(m_Parser)),
                    (unsigned long)XML_GetCurrentLineNumber(m_Parser),
                    (unsigned long)XML_GetCurrentColumnNumber(m_Parser));
        return {m_bRootSeen ? GpxReadResult::kDamaged : GpxReadResult::kNoGpx, text};
    }

    // Expat may call a handler or two after it was asked to stop.
    void Stop(const CString& failure)
    {
        // m_bStopped makes Start, End and Characters ignore any late calls. XML_FALSE makes the
        // stop final rather than resumable.
        m_bStopped = true;
        m_Failure = failure;
        XML_StopParser(m_Parser, XML_FALSE);
    }

    GpxPlace Place(long long& counter) const
    {
        // The counter is raised before use, so numbering starts at 1. The line is that of the
        // current event, the start tag.
        return {++counter, (long long)XML_GetCurrentLineNumber(m_Parser)};
    }

    // Which of this reader's elements `name` is in the element open; none for
    // the rest, whose content is passed over.
    std::optional<Node> Classify(const XML_Char* name)
    {
        // A name without the separator has an empty namespace and is wholly its local name.
        const char* separator = std::strchr(name, kNamespaceSeparator);
        const std::string_view space = separator ? std::string_view(name, (size_t)(separator - name)) : "";
        const std::string_view local = separator ? separator + 1 : name;
        // Only the root sets the namespace: a gpx element in any namespace is taken, and its
        // namespace is the one later elements must have.
        if (m_Open.empty()) {
            if (local != "gpx")
                return std::nullopt;
            m_Namespace = space;
            return Node::kGpx;
        }
        // A child without a namespace is accepted as well as one in the root's namespace; any
        // other namespace is passed over.
        if (!space.empty() && space != m_Namespace)
            return std::nullopt;
        // Which children count depends on the innermost element open. An element inside a text
        // element falls to default and is passed over.
        switch (m_Open.back()) {
        case Node::kGpx:
            if (local == "wpt")
                return Node::kWpt;
            if (local == "rte")
                return Node::kRte;
            if (local == "trk")
                return Node::kTrk;
            break;
        case Node::kRte:
            if (local == "rtept")
                return Node::kRtept;
            return Text(local, false);
        case Node::kTrk:
            if (local == "trkseg")
                return Node::kTrkseg;
            return Text(local, false);
        case Node::kTrkseg:
            if (local == "trkpt")
                return Node::kTrkpt;
            break;
        case Node::kWpt:
        case Node::kRtept:
            return Text(local, true);
        case Node::kTrkpt:
            // Without trackPointValues, a trkpt's texts are not even collected.
            if (m_bTrackPointValues)
                return Text(local, true);
            break;
        default:
            break;
        }
        return std::nullopt;
    }

    // A text of the object open: a route's or track's has no elevation, time
    // or symbol.
    std::optional<Node> Text(std::string_view local, bool point)
    {
        // Records the field and empties the text buffer, so Characters and EndText work on this
        // element alone.
        const std::optional<TextField> field = TextFieldOf(local);
        if (!field ||
            (!point && (*field == TextField::kEle || *field == TextField::kTime || *field == TextField::kSym)))
            return std::nullopt;
        m_Field = *field;
        m_Text.clear();
        return Node::kText;
    }

    // Takes the position of a wpt, rtept or trkpt start tag; false, told to
    // the sink, when it has none.
    bool Point(GpxPointKind kind, const XML_Char** attributes, long long& counter)
    {
        // Every point element counts toward the limit, even one later refused for its coordinates.
        // Going over the limit stops the whole parse.
        if (++m_nPoints > kGpxMaxPoints) {
            CString text;
            text.Format("The GPX file holds more than %lld points, more than one import takes.", kGpxMaxPoints);
            Stop(text);
            return false;
        }
        const char* latText = nullptr;
        const char* lonText = nullptr;
        // Attributes come as name and value pairs ending in a null. Only those named exactly "lat"
        // and "lon" are looked at.
        for (int i = 0; attributes[i]; i += 2) {
            if (std::strcmp(attributes[i], "lat") == 0)
                latText = attributes[i + 1];
            else if (std::strcmp(attributes[i], "lon") == 0)
                lonText = attributes[i + 1];
        }
        // The place is taken before the coordinates are checked, so a refused point still has its
        // number and line for BadPoint.
        m_PointPlace = Place(counter);
        // Latitude is limited to 90 degrees, longitude to 180.
        const std::optional<double> y = Degrees(latText, 90), x = Degrees(lonText, 180);
        if (!x || !y) {
            m_Sink.BadPoint(kind, m_PointPlace);
            return false;
        }
        m_Lon = *x;
        m_Lat = *y;
        return true;
    }

    void Start(const XML_Char* name, const XML_Char** attributes)
    {
        if (m_bStopped)
            return;
        // While skipping, every start only deepens the skip. For <extensions><a/></extensions> the
        // depth goes 1, 2, 1, 0.
        if (m_nSkipped > 0) {
            ++m_nSkipped;
            return;
        }
        const std::optional<Node> node = Classify(name);
        if (!node) {
            // An unknown first element ends the parse; an unknown element deeper in is skipped
            // along with its whole content.
            if (m_Open.empty()) {
                Stop("Its first element is no gpx element.");
                return;
            }
            m_nSkipped = 1;
            return;
        }
        // The first element classified is always the gpx root, so failures from here on count as
        // damage.
        m_bRootSeen = true;
        m_Open.push_back(*node);
        switch (*node) {
        case Node::kWpt:
            m_Values = GpxValues();
            m_bPointGood = Point(GpxPointKind::kWaypoint, attributes, m_nWaypoints);
            break;
        case Node::kRte:
        case Node::kTrkseg:
            m_Line = GpxLine();
            // Routes and segments are numbered by separate counters. End gives a segment's number
            // back when the segment holds no point element.
            m_Line.place = Place(*node == Node::kRte ? m_nRoutes : m_nSegments);
            m_bLineHasPoints = false;
            // A segment's texts belong to its track, whose values were reset at trk, so only a
            // route resets them here.
            if (*node == Node::kRte)
                m_LineValues = GpxValues();
            break;
        case Node::kTrk:
            m_LineValues = GpxValues();
            m_Segments.clear();
            m_TrackPlace = Place(m_nTracks);
            break;
        case Node::kRtept:
            // Set even when the point is later refused: a segment counts as soon as it holds any
            // point element.
            m_bLineHasPoints = true;
            m_Values = GpxValues();
            m_bPointGood = Point(GpxPointKind::kRoutePoint, attributes, m_nRoutePoints);
            break;
        case Node::kTrkpt:
            m_bLineHasPoints = true;
            m_Values = GpxValues();
            m_bPointGood = Point(GpxPointKind::kTrackPoint, attributes, m_nTrackPoints);
            break;
        default:
            break;
        }
    }

    void End()
    {
        if (m_bStopped)
            return;
        if (m_nSkipped > 0) {
            --m_nSkipped;
            return;
        }
        // Each end that is not skipped closes the element pushed by its matching Start, so the
        // stack is not empty here.
        const Node node = m_Open.back();
        m_Open.pop_back();
        switch (node) {
        case Node::kText:
            EndText();
            break;
        case Node::kWpt:
            // A refused point is dropped without a further call; the sink already heard of it
            // through BadPoint.
            if (m_bPointGood)
                m_Sink.Waypoint(m_PointPlace, m_Lon, m_Lat, m_Values);
            break;
        case Node::kRtept:
        case Node::kTrkpt:
            if (m_bPointGood) {
                m_Line.lon.push_back(m_Lon);
                m_Line.lat.push_back(m_Lat);
                // Track point texts are kept only when asked for, so for a track `values` is
                // either parallel to lon and lat or empty.
                if (node == Node::kRtept || m_bTrackPointValues)
                    m_Line.values.push_back(m_Values);
            }
            break;
        case Node::kRte:
            // The route is handed over even when it holds no good point.
            m_Sink.Route(m_Line, m_LineValues);
            break;
        case Node::kTrkseg:
            // A segment without a single point element is no object of the file.
            if (m_bLineHasPoints)
                m_Segments.push_back(std::move(m_Line));
            else
                --m_nSegments;
            // Reset after the move, so the next segment starts from an empty line.
            m_Line = GpxLine();
            break;
        case Node::kTrk:
            // The track is handed over even without segments. Its segment list is then cleared for
            // the next track.
            m_Sink.Track(m_TrackPlace, m_Segments, m_LineValues);
            m_Segments.clear();
            break;
        default:
            break;
        }
    }

    void EndText()
    {
        // The text element has already been popped, so the back of the stack is the element that
        // holds it.
        const Node owner = m_Open.back();
        // Texts directly inside trk or rte belong to that line; all others belong to the point
        // open.
        GpxValues& values = owner == Node::kTrk || owner == Node::kRte ? m_LineValues : m_Values;
        const std::string_view trimmed = TrimXmlSpace(m_Text);
        switch (m_Field) {
        case TextField::kName:
            // Names, descriptions, comments and symbols keep the untrimmed text; only elevation
            // and time are trimmed.
            values.name = CString(m_Text);
            break;
        case TextField::kDesc:
            values.desc = CString(m_Text);
            break;
        case TextField::kCmt:
            values.comment = CString(m_Text);
            break;
        case TextField::kSym:
            values.symbol = CString(m_Text);
            break;
        case TextField::kEle: {
            const std::optional<double> ele = StrictNumber(trimmed);
            // For example, " 412.50 " becomes "412.5", while "about 400" stays as written after
            // trimming.
            values.elevation = ele ? NumberText(*ele) : CString(trimmed);
            break;
        }
        case TextField::kTime: {
            GpxTime time;
            // A time that parses is rewritten in FormatGpxTime's form; otherwise the trimmed text
            // is kept.
            values.time = ParseGpxTime(CString(trimmed), time) ? FormatGpxTime(time.year, time.month, time.day,
                                                                              time.hour, time.minute, time.second,
                                                                              time.tzFlag)
                                                               : CString(trimmed);
            break;
        }
        }
    }

    void Characters(const XML_Char* text, int length)
    {
        // Expat may split one element's text across calls, so pieces are appended. Text inside a
        // skipped child is dropped: <name>a<b>x</b>c</name> keeps "ac".
        if (m_bStopped || m_nSkipped > 0 || m_Open.empty() || m_Open.back() != Node::kText)
            return;
        // The limit applies to the sum of all pieces, so a long text fails at the call that would
        // cross it.
        if (m_Text.size() + (size_t)length > kGpxMaxText) {
            CString failure;
            failure.Format("The GPX file holds a text of more than %zu bytes.", kGpxMaxText);
            Stop(failure);
            return;
        }
        m_Text.append(text, (size_t)length);
    }

    // Expat is C: an exception of the sink must not pass through it.
    template <class Step> static void Guarded(void* data, Step step)
    {
        // `data` is the pointer given to XML_SetUserData in the constructor.
        auto* self = static_cast<CGpxParser*>(data);
        try {
            step(*self);
        } catch (...) {
            // Stored here and rethrown by Stopped once XML_ParseBuffer returns.
            self->m_Thrown = std::current_exception();
            self->m_bStopped = true;
            XML_StopParser(self->m_Parser, XML_FALSE);
        }
    }
    static void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** attributes)
    {
        Guarded(data, [&](CGpxParser& self) { self.Start(name, attributes); });
    }
    static void XMLCALL OnEnd(void* data, const XML_Char*)
    {
        Guarded(data, [](CGpxParser& self) { self.End(); });
    }
    static void XMLCALL OnText(void* data, const XML_Char* text, int length)
    {
        Guarded(data, [&](CGpxParser& self) { self.Characters(text, length); });
    }

    const bool m_bTrackPointValues;
    CGpxSink& m_Sink;
    XML_Parser m_Parser;
    std::string m_Namespace;
    std::vector<Node> m_Open;   // this reader's elements open, outermost first
    long long m_nSkipped = 0;   // depth inside an element passed over
    // Whether the gpx root was classified; it decides between kNoGpx and kDamaged.
    bool m_bRootSeen = false;
    bool m_bStopped = false;
    // The sink's exception caught in a callback, rethrown by Stopped.
    std::exception_ptr m_Thrown;
    // The reader's own reason for stopping; it is empty when expat stopped on an error.
    CString m_Failure;

    // All point elements seen so far, checked against kGpxMaxPoints.
    long long m_nPoints = 0;
    // One counter per kind feeds Place, so each kind is numbered from 1 on its own.
    long long m_nWaypoints = 0, m_nRoutePoints = 0, m_nTrackPoints = 0, m_nRoutes = 0, m_nTracks = 0,
              m_nSegments = 0;

    // The point open and its values, the values of the route or track open,
    // the route or segment open and the segments of the track open.
    bool m_bPointGood = false;
    double m_Lon = 0, m_Lat = 0;
    GpxPlace m_PointPlace;
    GpxValues m_Values;
    GpxValues m_LineValues;
    GpxLine m_Line;
    GpxPlace m_TrackPlace;
    std::vector<GpxLine> m_Segments;
    // Whether the route or segment open has seen a point element, good or not.
    bool m_bLineHasPoints = false;
    // The field of the text element open; Text sets it and EndText reads it.
    TextField m_Field = TextField::kName;
    // The raw text gathered by Characters for the text element open.
    std::string m_Text;
};

} // namespace

GpxReadOutcome ReadGpxFile(const CString& path, bool trackPointValues, CGpxSink& sink, CConvertProgress* progress)
{
    // A fresh parser for each call, so no counter or state carries over from one file to the next.
    CGpxParser parser(trackPointValues, sink);
    return parser.Read(path, progress);
}

const char* GpxPointKindName(GpxPointKind kind)
{
    switch (kind) {
    case GpxPointKind::kWaypoint:
        return "waypoint";
    case GpxPointKind::kRoutePoint:
        return "route point";
    case GpxPointKind::kTrackPoint:
        return "track point";
    }
    // Reached only for a value outside the three enumerators.
    return "point";
}
