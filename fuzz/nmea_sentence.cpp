// Fuzz target: the sentence parser and every sentence object it holds. The input is cut into lines as a
// receiver's bytes are; each line is parsed and read as a fix (and as the digits a recorded fix keeps),
// and its fields through every reader. Then every registered object describes itself, gives its position
// and time, is copied into the object of its class in a second parser, and writes itself back as a
// sentence, which must carry its right checksum. A field's number, read in place, is the C library's
// number of the field on its own.
#include "fuzz/FuzzTarget.h"

#include "gps/nmea/NmeaFix.h"
#include "gps/nmea/NmeaLineCutter.h"
#include "gps/nmea/NmeaParser.h"
#include "gps/recording/GpsRecordedFix.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CNmeaParser parser, other;
    CNmeaLineCutter cutter;
    auto each = [&](const CString& line) {
        parser.SetSentence(line + "\r\n");
        parser.Parse();
        CNmeaFix fix;
        if (NmeaFixOf(parser, fix) == NmeaFixKind::kFix) {
            // The digits a recorded node keeps are the fix's degrees.
            const CGpsRecordedFix recorded = CGpsRecordedFix::Of(fix, "");
            FuzzCheck(std::fabs(strtod(recorded.LatitudeAttribute(), nullptr) - fix.latitude) < 1e-9 &&
                          std::fabs(strtod(recorded.LongitudeAttribute(), nullptr) - fix.longitude) < 1e-9,
                      "a recorded fix's degrees are its own");
            recorded.TimeAttribute();
        }
        NmeaClockText(fix.timeText);
        const CNmeaSentence& s = parser.m_Sentence;
        const int fields = s.CountDataFields();
        for (int f = -1; f <= fields + 2 && f < 40; ++f) {
            s.FieldText(f);
            const CString text = s.DataFieldText(f);
            const double real = s.ReadReal(f), library = strtod(text, nullptr);
            FuzzCheck(memcmp(&real, &library, sizeof real) == 0, "a field's number is strtod's");
            FuzzCheck(s.ReadInt(f) == NmeaAtoi(text), "a field's integer is NmeaAtoi's");
            s.ReadFlag(f);
            s.ReadNorthSouth(f);
            s.ReadEastWest(f);
            s.ReadLeftRight(f);
            s.ReadReference(f);
            s.ReadCommMode(f);
            s.ReadTransducerKind(f);
            s.ReadTimeOfDay(f);
            s.ChecksumMismatch(f);
            IsNmeaTimeOfDay(s.DataFieldText(f));
        }
        s.ChecksumState();
        s.CalcChecksum();
    };
    cutter.Feed(reinterpret_cast<const char*>(data), size, each);
    cutter.Finish(each);
    for (CNmeaMessage* m : parser.GetRegistry()) {
        m->Describe();
        m->Position().Describe();
        m->FixTime();
        if (CNmeaMessage* twin = other.FindRegistered(m->GetMnemonic()))
            twin->CopyFrom(*m);
        CNmeaSentence out;
        m->Write(out);
        // The proprietary class writes back the sentence it kept, as it came.
        FuzzCheck(m == &parser.P || out.ChecksumState() == 2, "a written sentence carries its right checksum");
    }
    return 0;
}
