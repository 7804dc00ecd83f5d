// What a receiver shared through gpsd gives the line cutter: gpsd's sentences
// alone, whatever else (its JSON, hostile bytes) the connection brings, with
// the buffer bounded; and the host and port the user types.
#include "gps/link/GpsdFeed.h"
#include "gps/link/GpsdLineFilter.h"

#include <gtest/gtest.h>

#include <string>

namespace {
std::string Filtered(CGpsdLineFilter& filter, const std::string& bytes, size_t step)
{
    std::string nmea;
    for (size_t i = 0; i < bytes.size(); i += step)
        filter.Feed(bytes.data() + i, std::min(step, bytes.size() - i), nmea);
    return nmea;
}
}

TEST(GpsdLineFilter, PassesTheSentencesAloneInAnyCutOfTheStream)
{
    const std::string stream =
        "{\"class\":\"VERSION\",\"release\":\"3.22\",\"proto_major\":3,\"proto_minor\":14}\r\n"
        "{\"class\":\"DEVICES\",\"devices\":[{\"class\":\"DEVICE\",\"path\":\"/dev/$GPGGA\"}]}\r\n"
        "$GPGGA,125114,3854.5087,N,07726.4523,W,8,10,2.0,268.8,M,-33.9,M,,*7C\r\n"
        "{\"class\":\"WATCH\",\"enable\":true,\"nmea\":true}\n"
        "!AIVDM,1,1,,A,13u?etPv2;0n:dDPwUM1U1Cb069D,0*24\r\n"
        "$GPRMC,125116,V,3854.5087,N,07726.4523,W,0.0,0.0,241011,10.5,W,S*29\r\n";
    const std::string expected = "$GPGGA,125114,3854.5087,N,07726.4523,W,8,10,2.0,268.8,M,-33.9,M,,*7C\r\n"
                                 "!AIVDM,1,1,,A,13u?etPv2;0n:dDPwUM1U1Cb069D,0*24\r\n"
                                 "$GPRMC,125116,V,3854.5087,N,07726.4523,W,0.0,0.0,241011,10.5,W,S*29\r\n";
    for (size_t step : {1u, 7u, 50u, 4096u}) {
        CGpsdLineFilter filter;
        EXPECT_EQ(Filtered(filter, stream, step), expected) << "in pieces of " << step;
    }
}

TEST(GpsdLineFilter, HostileInputNeverGrowsTheBuffer)
{
    struct Case {
        const char* what;
        std::string bytes;
        unsigned long long dropped;   // sentence lines too long
    };
    std::string binary;
    for (int i = 0; i < 1 << 20; ++i)
        binary.push_back((char)(i * 131 % 256 == '\n' ? 0 : i * 131 % 256));
    const Case cases[] = {
        {"a JSON line of 4 MiB", "{\"class\":\"SKY\",\"x\":\"" + std::string(4 << 20, 'a') + "\"}\n", 0},
        {"a sentence of 4 MiB", "$GPGGA," + std::string(4 << 20, '1') + "\r\n", 1},
        {"4 MiB without a line end", "$" + std::string(4 << 20, 'x'), 0},
        {"a MiB of binary", binary, 0},
    };
    for (const Case& c : cases) {
        CGpsdLineFilter filter;
        std::string nmea;
        for (size_t i = 0; i < c.bytes.size(); i += 4096) {
            filter.Feed(c.bytes.data() + i, std::min<size_t>(4096, c.bytes.size() - i), nmea);
            ASSERT_LE(filter.GetHeld(), CGpsdLineFilter::kMaxLine) << c.what;
        }
        EXPECT_LE(nmea.size(), CGpsdLineFilter::kMaxLine + 2) << c.what;
        EXPECT_EQ(filter.GetDroppedLines(), c.dropped) << c.what;
        // The stream goes on as before after it.
        nmea.clear();
        filter.Feed("\n$GPGLL,3854.5087,N,07726.4523,W,125114,V,S*56\r\n", 49, nmea);
        EXPECT_EQ(nmea, "$GPGLL,3854.5087,N,07726.4523,W,125114,V,S*56\r\n") << c.what;
    }
}

TEST(GpsdAddress, ParsesWhatTheUserTypesOrSaysWhatIsWrong)
{
    struct Case {
        const char* host;
        const char* port;
        const char* name;   // null: refused with a message naming the fault
        const char* fault;
    };
    const Case cases[] = {
        {"localhost", "2947", "gpsd localhost:2947", nullptr},
        {"  gps-box.local ", " 10000", "gpsd gps-box.local:10000", nullptr},
        {"::1", "2947", "gpsd [::1]:2947", nullptr},
        {"127.0.0.1", "65535", "gpsd 127.0.0.1:65535", nullptr},
        {"", "2947", nullptr, "Enter the name or address"},
        {"local host", "2947", nullptr, "is not a host name"},
        {"localhost:2947", "2947x", nullptr, "is not a port"},
        {"localhost", "", nullptr, "is not a port"},
        {"localhost", "0", nullptr, "is not a port"},
        {"localhost", "65536", nullptr, "is not a port"},
        {"localhost", "-1", nullptr, "is not a port"},
        {"localhost", "99999999999999999999", nullptr, "is not a port"},
    };
    for (const Case& c : cases) {
        GpsdAddress address;
        CString error;
        const bool parsed = GpsdAddress::Parse(c.host, c.port, address, error);
        EXPECT_EQ(parsed, c.name != nullptr) << c.host << " " << c.port;
        if (c.name)
            EXPECT_EQ(std::string(address.DisplayName().GetString()), c.name);
        else
            EXPECT_NE(std::string(error.GetString()).find(c.fault), std::string::npos) << error.GetString();
    }
}
