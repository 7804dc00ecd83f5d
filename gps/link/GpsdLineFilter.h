// Separates what gpsd sends on a watch with NMEA into lines and keeps the
// NMEA sentences alone: gpsd's own reports (VERSION, DEVICES, WATCH, ERROR,
// ...) are JSON objects on lines of their own, never sentences.
//
// A line ends at LF or CR. It is a sentence when its first character is "$" or
// "!"; any other line is passed over without being held. The buffer is bounded
// against whatever the other end sends (huge lines, no line end at all,
// binary): no more than kMaxLine characters of a line are ever held, and a
// sentence line longer than that is dropped whole and counted, as the line
// cutter does with a receiver's lines.
#pragma once

#include "gps/nmea/NmeaLineCutter.h"

#include <cstddef>
#include <string>

class CGpsdLineFilter {
public:
    static constexpr size_t kMaxLine = CNmeaLineCutter::kMaxLine;

    // Appends every sentence the bytes complete to `nmea`, each ended by CR LF.
    void Feed(const char* data, size_t size, std::string& nmea)
    {
        for (size_t i = 0; i < size; ++i) {
            const char c = data[i];
            if (c == '\n' || c == '\r') {
                if (m_State == kSentence)
                    nmea.append(m_Line).append("\r\n");
                else if (m_State == kOverlong)
                    ++m_nDropped;
                m_Line.clear();
                m_State = kStart;
                continue;
            }
            if (m_State == kStart)
                m_State = c == '$' || c == '!' ? kSentence : kOther;
            if (m_State == kSentence) {
                if (m_Line.size() < kMaxLine) {
                    m_Line.push_back(c);
                } else {
                    m_Line.clear();
                    m_State = kOverlong;
                }
            }
        }
    }

    // Sentence lines dropped for being longer than kMaxLine.
    unsigned long long GetDroppedLines() const { return m_nDropped; }
    // Characters held of the line not yet ended (never more than kMaxLine).
    size_t GetHeld() const { return m_Line.size(); }

private:
    enum State { kStart, kSentence, kOther, kOverlong };
    State m_State = kStart;
    std::string m_Line;
    unsigned long long m_nDropped = 0;
};
