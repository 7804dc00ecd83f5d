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
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

class CNmeaLineCutter {
public:
    static constexpr size_t kMaxLine = 1024;

    // Hands every line that the bytes complete to `each(std::string_view)`,
    // in order. A line that lies whole in `data` is handed where it stands,
    // without a copy; one that began in an earlier call or holds a zero byte
    // is handed from the cutter's own buffer. Either is valid only during
    // the call.
    template <class Each>
    void FeedViews(const char* data, size_t size, Each&& each)
    {
        const char* end = data + size;
        const char* start = data;   // the current line's characters in `data` begin here
        const char* p = data;
        while (p < end) {
            const char* special = NextSpecial(p, end);
            if (special == end)
                break;
            const char c = *special;
            if (c == '\r' || c == '\n' || c == '$' || c == '!') {
                EmitRun(start, special, each);
                // "$" and "!" begin the next line themselves.
                start = c == '$' || c == '!' ? special : special + 1;
            } else {
                // A zero byte is dropped: what came before it waits in the buffer.
                Append(start, (size_t)(special - start));
                start = special + 1;
            }
            p = special + 1;
        }
        Append(start, (size_t)(end - start));
    }
    // The same lines as CString: `each(CString&)` may take the line's storage
    // over (std::swap); the cutter hands its next line in whatever storage the
    // string then holds.
    template <class Each>
    void Feed(const char* data, size_t size, Each&& each)
    {
        FeedViews(data, size, [&](std::string_view line) {
            NmeaAssignLine(m_Out, line);
            each(m_Out);
        });
    }
    // The text after the last line end, as the last line (a file that does not
    // end in a line end).
    template <class Each>
    void FinishViews(Each&& each)
    {
        EmitRun(nullptr, nullptr, each);
    }
    template <class Each>
    void Finish(Each&& each)
    {
        FinishViews([&](std::string_view line) {
            NmeaAssignLine(m_Out, line);
            each(m_Out);
        });
    }

    // Lines dropped for being longer than kMaxLine, and their characters beyond it.
    unsigned long long GetCutLines() const { return m_nCutLines; }
    unsigned long long GetDroppedBytes() const { return m_nDroppedBytes; }

private:
    static bool IsSpecial(char c) { return c == '\r' || c == '\n' || c == '$' || c == '!' || c == 0; }
    // The first character of [p, end) that IsSpecial, or `end`.
    static const char* NextSpecial(const char* p, const char* end)
    {
#if defined(__SSE2__)
        // Sixteen characters a step: a log is mostly ordinary characters.
        const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n'), dollar = _mm_set1_epi8('$'),
                      bang = _mm_set1_epi8('!'), zero = _mm_setzero_si128();
        for (; end - p >= 16; p += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i ends = _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf));
            const __m128i starts = _mm_or_si128(_mm_cmpeq_epi8(v, dollar), _mm_cmpeq_epi8(v, bang));
            const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(ends, starts), _mm_cmpeq_epi8(v, zero)));
            if (mask)
                return p + __builtin_ctz((unsigned)mask);
        }
#endif
        while (p < end && !IsSpecial(*p))
            ++p;
        return p;
    }
    static void NmeaAssignLine(CString& to, std::string_view line)
    {
        to.Empty();
        to.Append(line.data(), (int)line.size());
    }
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
    // Ends the line made of the buffer and then [begin, end): handed on,
    // unless it is empty or too long (dropped and counted).
    template <class Each>
    void EmitRun(const char* begin, const char* end, Each& each)
    {
        const size_t n = (size_t)(end - begin);
        if (m_Line.IsEmpty() && !m_bCut) {
            if (n > kMaxLine) {
                ++m_nCutLines;
                m_nDroppedBytes += n - kMaxLine;
            } else if (n > 0) {
                each(std::string_view(begin, n));
            }
            return;
        }
        Append(begin, n);
        if (m_bCut) {
            ++m_nCutLines;
            m_bCut = false;
        } else {
            each(std::string_view(m_Line.GetString(), (size_t)m_Line.GetLength()));
        }
        m_Line.Empty();
    }
    CString m_Out;   // the line handed to Feed's callers
    CString m_Line;
    bool m_bCut = false;
    unsigned long long m_nCutLines = 0;
    unsigned long long m_nDroppedBytes = 0;
};
