// GPX 1.1 as text (GpxXmlWriter.h).
#include "convert/GpxXmlWriter.h"

#include "convert/GpxFiles.h"
#include "core/SQLiteException.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

namespace {

// The shortest text that reads back as the same double.
std::string Number(double value)
{
    // The shortest round-trip form of a double takes at most about 24 characters, so 32 bytes
    // always suffice.
    char text[32];
    const auto result = std::to_chars(text, text + sizeof(text), value);
    return std::string(text, result.ptr);
}

// A number for xsd:decimal: digits without an exponent, as few as read
// back the same.
std::string Decimal(double value)
{
    std::string text = Number(value);
    // The shortest form can use an exponent (1e-07), which xsd:decimal forbids.
    if (text.find_first_of("eE") == std::string::npos)
        return text;
    // Fixed notation without a precision is still the shortest that reads back. It needs room for
    // the 309 integer digits of the largest doubles: 1e-07 becomes "0.0000001".
    char fixed[400];
    const auto result = std::to_chars(fixed, fixed + sizeof(fixed), value, std::chars_format::fixed);
    return std::string(fixed, result.ptr);
}

// A whole text that is a finite number.
bool ParseNumber(const CString& text, double& value)
{
    if (text.IsEmpty())
        return false;
    char* end = nullptr;
    // strtod would also accept "inf" and "nan"; isfinite refuses both. A '\0' at `end` refuses any
    // trailing text.
    value = std::strtod(text, &end);
    return end && end != text.GetString() && *end == '\0' && std::isfinite(value);
}

// A whole text that is a whole number within [low, high].
bool ParseWhole(const CString& text, long long low, long long high, long long& value)
{
    if (text.IsEmpty())
        return false;
    char* end = nullptr;
    // errno is cleared so that only this call's ERANGE, from a number beyond long long, counts as
    // failure.
    errno = 0;
    value = std::strtoll(text, &end, 10);
    return end && end != text.GetString() && *end == '\0' && errno == 0 && value >= low && value <= high;
}

bool IsGpxFix(const CString& fix)
{
    // The comparison is exact: "3D" or " 3d" is not a GPX fix, and Quality writes no <fix> for it.
    return fix == "none" || fix == "2d" || fix == "3d" || fix == "dgps" || fix == "pps";
}

} // namespace

// The XML declaration and the <gpx> start tag are written at once, so every later call appends
// inside the root element. Binary mode keeps each "\n" a single LF.
CGpxXmlWriter::CGpxXmlWriter(const CString& path) : m_strPath(path), m_Out(path.GetString(), std::ios::binary)
{
    if (!m_Out)
        throw CSQLiteException("The GPX file " + path + " could not be created.");
    m_Out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<gpx version=\"1.1\" creator=\"Terravue Desktop\" xmlns=\"http://www.topografix.com/GPX/1/1\" "
             "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
             "xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1 http://www.topografix.com/GPX/1/1/gpx.xsd\">\n";
}

// Only &, < and > are escaped, which is enough for element content. Tab and LF pass as they are,
// and CR is written as a reference. Other control characters are dropped and counted. Bytes of
// 0x80 and above pass unchanged.
void CGpxXmlWriter::Text(const char* tag, const CString& text, const char* indent)
{
    if (text.IsEmpty())
        return;
    std::string out;
    out.reserve((size_t)text.GetLength() + 16);
    for (const char c : std::string_view(text.GetString(), (size_t)text.GetLength())) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        // A reader turns a line end written as CR LF or CR into LF: the CR
        // comes back only as a reference.
        case '\r': out += "&#13;"; break;
        case '\t':
        case '\n': out += c; break;
        default:
            if ((unsigned char)c < 0x20) {
                ++m_Omitted.characters;
                break;
            }
            out += c;
        }
    }
    m_Out << indent << '<' << tag << '>' << out << "</" << tag << ">\n";
}

void CGpxXmlWriter::Point(const char* tag, double lon, double lat, const GpxValues& texts, const GpxQuality& quality,
                          const char* indent)
{
    // Child elements sit two spaces deeper than the point's own tag.
    const std::string inner = std::string(indent) + "  ";
    m_Out << indent << '<' << tag << " lat=\"" << Decimal(lat) << "\" lon=\"" << Decimal(lon) << "\">\n";
    if (!texts.elevation.IsEmpty()) {
        char* end = nullptr;
        const double ele = std::strtod(texts.elevation, &end);
        // This is the same test as ParseNumber. Unlike a geoid height, an elevation that fails it
        // is counted as omitted.
        if (end && end != texts.elevation.GetString() && *end == '\0' && std::isfinite(ele))
            m_Out << inner << "<ele>" << Decimal(ele) << "</ele>\n";
        else
            ++m_Omitted.elevationsNoNumber;
    }
    if (!texts.time.IsEmpty()) {
        GpxTime t;
        // The time is rewritten rather than copied: a time with a zone comes out in UTC with "Z",
        // and a trailing fraction of zeros is dropped.
        if (ParseGpxTime(texts.time, t))
            m_Out << inner << "<time>"
                  << FormatGpxTime(t.year, t.month, t.day, t.hour, t.minute, t.second, t.tzFlag).GetString()
                  << "</time>\n";
        else
            ++m_Omitted.timesWithoutDate;
    }
    double geoid = 0;
    // A geoid height that is not a number is left out without being counted.
    if (ParseNumber(quality.geoidHeight, geoid))
        m_Out << inner << "<geoidheight>" << Decimal(geoid) << "</geoidheight>\n";
    // The order of elevation, time, geoid height, name, cmt, desc, sym and then the quality
    // elements is the order the GPX schema requires inside a point.
    Text("name", texts.name, inner.c_str());
    Text("cmt", texts.comment, inner.c_str());
    Text("desc", texts.desc, inner.c_str());
    Text("sym", texts.symbol, inner.c_str());
    Quality(quality, inner);
    m_Out << indent << "</" << tag << ">\n";
}

void CGpxXmlWriter::Quality(const GpxQuality& quality, const std::string& indent)
{
    if (IsGpxFix(quality.fix))
        m_Out << indent << "<fix>" << quality.fix.GetString() << "</fix>\n";
    long long whole = 0;
    // GPX's <sat> holds a non-negative integer, so a negative or non-whole count is left out.
    if (ParseWhole(quality.satellites, 0, LLONG_MAX, whole))
        m_Out << indent << "<sat>" << whole << "</sat>\n";
    // The dilutions come before the age of the corrections, which is the schema's order.
    const std::pair<const char*, const CString*> decimals[] = {
        {"hdop", &quality.hdop}, {"vdop", &quality.vdop}, {"pdop", &quality.pdop}, {"ageofdgpsdata", &quality.dgpsAge}};
    for (const auto& [tag, text] : decimals) {
        double value = 0;
        if (ParseNumber(*text, value))
            m_Out << indent << '<' << tag << '>' << Decimal(value) << "</" << tag << ">\n";
    }
    // GPX's dgpsStationType.
    if (ParseWhole(quality.dgpsStation, 0, 1023, whole))
        m_Out << indent << "<dgpsid>" << whole << "</dgpsid>\n";
}

// A route's or track's texts must come before its points or segments, so the Begin calls write
// them first.
void CGpxXmlWriter::LineTexts(const GpxValues& texts, const char* indent)
{
    Text("name", texts.name, indent);
    Text("cmt", texts.comment, indent);
    Text("desc", texts.desc, indent);
}

void CGpxXmlWriter::Waypoint(double lon, double lat, const GpxValues& texts, const GpxQuality& quality)
{
    Point("wpt", lon, lat, texts, quality, "  ");
}

// The writer does not track nesting: the caller pairs each Begin with its End and writes waypoints
// before routes and routes before tracks.
void CGpxXmlWriter::BeginRoute(const GpxValues& texts)
{
    m_Out << "  <rte>\n";
    LineTexts(texts, "    ");
}

void CGpxXmlWriter::RoutePoint(double lon, double lat, const GpxValues& texts, const GpxQuality& quality)
{
    Point("rtept", lon, lat, texts, quality, "    ");
}

void CGpxXmlWriter::EndRoute() { m_Out << "  </rte>\n"; }

void CGpxXmlWriter::BeginTrack(const GpxValues& texts)
{
    m_Out << "  <trk>\n";
    LineTexts(texts, "    ");
}

void CGpxXmlWriter::BeginSegment() { m_Out << "    <trkseg>\n"; }

void CGpxXmlWriter::TrackPoint(double lon, double lat, const GpxValues& texts, const GpxQuality& quality)
{
    Point("trkpt", lon, lat, texts, quality, "      ");
}

void CGpxXmlWriter::EndSegment() { m_Out << "    </trkseg>\n"; }

void CGpxXmlWriter::EndTrack() { m_Out << "  </trk>\n"; }

void CGpxXmlWriter::Finish()
{
    m_Out << "</gpx>\n";
    m_Out.close();
    // A stream's failure state persists, so this test also catches any write that failed before
    // close, as well as a flush that fails in close itself.
    if (m_Out.fail())
        throw CSQLiteException("The GPX file " + m_strPath + " could not be written whole.");
}
