// Cuts the bytes of a receiver, as they come from its port or from a stored
// log, into sentence lines, the one rule for both.
//
// A line ends at CR LF, at LF alone and at CR alone: receivers and the files
// they leave use all three. A "$" or "!" (which no sentence holds inside) also
// starts a new line, so that noise before a sentence or two sentences run
// together on one line still give every sentence its own line. Zero bytes are
// dropped: a line is C text. A line longer than kMaxLine characters (NMEA
// allows 82) is dropped whole and counted, and no more than kMaxLine of it is
// ever held, so that input without line ends never grows without bound. Empty
// lines are not handed on.
#pragma once

#include "platform/base/CString.h"

#include <cstddef>
#include <string>

class CNmeaLineCutter {
public:
    static constexpr size_t kMaxLine = 1024;

    // Hands every line that the bytes complete to `each(const CString&)`, in order.
    template <class Each>
    void Feed(const char* data, size_t size, Each&& each)
    {
        // Runs of ordinary characters are appended whole: a line costs one
        // scan and one copy, not an append per character.
        size_t i = 0;
        while (i < size) {
            size_t j = i;
            while (j < size && !IsSpecial(data[j]))
                ++j;
            Append(data + i, j - i);
            if (j == size)
                break;
            const char c = data[j];
            if (c == '\r' || c == '\n') {
                Emit(each);
            } else if (c == '$' || c == '!') {
                Emit(each);
                Append(&c, 1);
            }   // a zero byte is dropped
            i = j + 1;
        }
    }
    // The text after the last line end, as the last line (a file that does not
    // end in a line end).
    template <class Each>
    void Finish(Each&& each)
    {
        Emit(each);
    }

    // Lines dropped for being longer than kMaxLine, and their characters beyond it.
    unsigned long long GetCutLines() const { return m_nCutLines; }
    unsigned long long GetDroppedBytes() const { return m_nDroppedBytes; }

private:
    static bool IsSpecial(char c) { return c == '\r' || c == '\n' || c == '$' || c == '!' || c == 0; }
    // Appends what still fits under kMaxLine; the rest marks the line as cut.
    void Append(const char* run, size_t n)
    {
        const size_t held = (size_t)m_Line.GetLength();
        const size_t room = held < kMaxLine ? kMaxLine - held : 0;
        const size_t take = n < room ? n : room;
        if (take)
            m_Line.Append(run, (int)take);
        if (n > take) {
            m_bCut = true;
            m_nDroppedBytes += n - take;
        }
    }
    // The line is handed on as the cutter's own buffer, which keeps its
    // storage from line to line; `each` copies what it keeps.
    template <class Each>
    void Emit(Each& each)
    {
        if (m_bCut) {
            ++m_nCutLines;
            m_bCut = false;
            m_Line.Empty();
            return;
        }
        if (m_Line.IsEmpty())
            return;
        each(static_cast<const CString&>(m_Line));
        m_Line.Empty();
    }
    CString m_Line;
    bool m_bCut = false;
    unsigned long long m_nCutLines = 0;
    unsigned long long m_nDroppedBytes = 0;
};
