// GPX 1.1 as text (GpxXmlWriter.h).
#include "convert/GpxXmlWriter.h"

#include "convert/GpxFiles.h"
#include "core/SQLiteException.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// The shortest text that reads back as the same double.
std::string Number(double value)
{
    char text[32];
    const auto result = std::to_chars(text, text + sizeof(text), value);
    return std::string(text, result.ptr);
}

// A number for xsd:decimal: digits without an exponent, as few as read
// back the same.
std::string Decimal(double value)
{
    std::string text = Number(value);
    if (text.find_first_of("eE") == std::string::npos)
        return text;
    char fixed[400];
    const auto result = std::to_chars(fixed, fixed + sizeof(fixed), value, std::chars_format::fixed);
    return std::string(fixed, result.ptr);
}

} // namespace

CGpxXmlWriter::CGpxXmlWriter(const CString& path) : m_strPath(path), m_Out(path.GetString(), std::ios::binary)
{
    if (!m_Out)
        throw CSQLiteException("The GPX file " + path + " could not be created.");
    m_Out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<gpx version=\"1.1\" creator=\"Terravue Desktop\" xmlns=\"http://www.topografix.com/GPX/1/1\" "
             "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
             "xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1 http://www.topografix.com/GPX/1/1/gpx.xsd\">\n";
}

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

void CGpxXmlWriter::Point(const char* tag, double lon, double lat, const GpxValues& texts, const char* indent)
{
    const std::string inner = std::string(indent) + "  ";
    m_Out << indent << '<' << tag << " lat=\"" << Decimal(lat) << "\" lon=\"" << Decimal(lon) << "\">\n";
    if (!texts.elevation.IsEmpty()) {
        char* end = nullptr;
        const double ele = std::strtod(texts.elevation, &end);
        if (end && end != texts.elevation.GetString() && *end == '\0' && std::isfinite(ele))
            m_Out << inner << "<ele>" << Decimal(ele) << "</ele>\n";
        else
            ++m_Omitted.elevationsNoNumber;
    }
    if (!texts.time.IsEmpty()) {
        GpxTime t;
        if (ParseGpxTime(texts.time, t))
            m_Out << inner << "<time>"
                  << FormatGpxTime(t.year, t.month, t.day, t.hour, t.minute, t.second, t.tzFlag).GetString()
                  << "</time>\n";
        else
            ++m_Omitted.timesWithoutDate;
    }
    Text("name", texts.name, inner.c_str());
    Text("cmt", texts.comment, inner.c_str());
    Text("desc", texts.desc, inner.c_str());
    Text("sym", texts.symbol, inner.c_str());
    m_Out << indent << "</" << tag << ">\n";
}

void CGpxXmlWriter::LineTexts(const GpxValues& texts, const char* indent)
{
    Text("name", texts.name, indent);
    Text("cmt", texts.comment, indent);
    Text("desc", texts.desc, indent);
}

void CGpxXmlWriter::Waypoint(double lon, double lat, const GpxValues& texts) { Point("wpt", lon, lat, texts, "  "); }

void CGpxXmlWriter::BeginRoute(const GpxValues& texts)
{
    m_Out << "  <rte>\n";
    LineTexts(texts, "    ");
}

void CGpxXmlWriter::RoutePoint(double lon, double lat, const GpxValues& texts)
{
    Point("rtept", lon, lat, texts, "    ");
}

void CGpxXmlWriter::EndRoute() { m_Out << "  </rte>\n"; }

void CGpxXmlWriter::BeginTrack(const GpxValues& texts)
{
    m_Out << "  <trk>\n";
    LineTexts(texts, "    ");
}

void CGpxXmlWriter::BeginSegment() { m_Out << "    <trkseg>\n"; }

void CGpxXmlWriter::TrackPoint(double lon, double lat, const GpxValues& texts)
{
    Point("trkpt", lon, lat, texts, "      ");
}

void CGpxXmlWriter::EndSegment() { m_Out << "    </trkseg>\n"; }

void CGpxXmlWriter::EndTrack() { m_Out << "  </trk>\n"; }

void CGpxXmlWriter::Finish()
{
    m_Out << "</gpx>\n";
    m_Out.close();
    if (m_Out.fail())
        throw CSQLiteException("The GPX file " + m_strPath + " could not be written whole.");
}
