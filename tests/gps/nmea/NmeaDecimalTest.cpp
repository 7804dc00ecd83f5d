// Numbers read in place from a sentence's text: the same double as strtod and
// the same integer as NmeaAtoi for the field on its own, to the last bit, for
// the forms the fast reading takes and for those it hands on.
#include <gtest/gtest.h>

#include "gps/nmea/NmeaDecimal.h"
#include "gps/nmea/NmeaSentence.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {
// Bit for bit: -0 is not 0, and a NaN equals a NaN of the same bits.
bool SameBits(double a, double b)
{
    return memcmp(&a, &b, sizeof a) == 0;
}

void ExpectAsLibrary(const std::string& field)
{
    const char* b = field.data();
    const char* e = b + field.size();
    const double library = strtod(field.c_str(), nullptr);
    const double read = NmeaDecimalValue(b, e);
    EXPECT_TRUE(SameBits(read, library)) << "\"" << field << "\": " << read << " against " << library;
    EXPECT_EQ(NmeaIntegerValue(b, e), NmeaAtoi(field.c_str())) << "\"" << field << "\"";
}
}

TEST(NmeaDecimal, TableOfFieldsReadAsTheLibraryReadsThem)
{
    const char* const fields[] = {
        // the forms receivers write
        "", "0", "4807.038", "01131.000", "0.9", "545.4", "-12.5", "+1.5", "084.4", "123519.00", "5.", ".5",
        // signed zeros, lone signs and points
        "-0", "+0", "-0.000", "-.0", ".", "-", "+", "--1", "+-1", "1..2", "1.2.3",
        // what only the library reads: blanks, exponents, hexadecimal, words
        " 12", "\t7.5", "12 ", "1e5", "1E-3", "1.5e", "-2.5e+3", "0x1A", "0x1p-2", "inf", "-INF", "nan",
        "infinity", "12abc", "1,5",
        // the limits of the fast reading: 2^53 and 22 decimals
        "9007199254740991", "9007199254740992", "9007199254740993", "90071992547409.93", "900719925474099.3",
        "0.1234567890123456789012", "0.12345678901234567890123", "0.0000000000000000000001",
        "00000000000000000000000000000123.5", "123456789012345678901234567890", "1.7976931348623157e308",
        "1e400", "4.9e-324", "0.1", "0.3", "2.2250738585072014e-308",
        // integers at and beyond 32 bits
        "2147483647", "2147483648", "-2147483648", "-2147483649", "999999999", "-999999999", "9999999999",
        "99999999999999999999"};
    for (const char* f : fields)
        ExpectAsLibrary(f);

    // Digit strings of every length up to 2^53's and beyond, with a point anywhere.
    std::mt19937 rng(53);
    for (int i = 0; i < 100000; ++i) {
        std::string f = rng() % 4 ? "" : "-";
        const int length = 1 + (int)(rng() % 24);
        const int point = (int)(rng() % (length + 1));
        for (int d = 0; d < length; ++d) {
            if (d == point)
                f += '.';
            f += (char)('0' + rng() % 10);
        }
        ExpectAsLibrary(f);
    }
}

// Every field of every line of the receivers' logs, as the sentence reads it.
TEST(NmeaDecimal, EveryFieldOfRealLogs)
{
    long long fields = 0;
    const std::filesystem::path dir = std::filesystem::path(KV_TEST_DATA_DIR) / "nmea";
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".nmea")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::string line;
        while (std::getline(in, line)) {
            CNmeaSentence s;
            s.SetText(line.c_str());
            for (int f = 0; f <= s.CountDataFields(); ++f) {
                const CString text = s.DataFieldText(f);
                const double library = strtod(text, nullptr);
                ASSERT_TRUE(SameBits(s.ReadReal(f), library)) << line << " field " << f;
                ASSERT_EQ(s.ReadInt(f), NmeaAtoi(text)) << line << " field " << f;
                ++fields;
            }
        }
    }
    EXPECT_GT(fields, 100000);
}
