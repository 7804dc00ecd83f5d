// A bounds-checked reader of well-known binary: each value in the byte order
// its geometry declares, a read past the end failing rather than reading on.
#pragma once

#include "platform/base/Afx.h"

#include <cstring>

class WkbReader {
public:
    WkbReader(const BYTE* p, size_t size) : m_P(p), m_End(p + size) {}
    bool Byte(BYTE& b)
    {
        if (m_End - m_P < 1)
            return false;
        b = *m_P++;
        return true;
    }
    bool U32(unsigned& v, bool little)
    {
        if (m_End - m_P < 4)
            return false;
        v = 0;
        for (int i = 0; i < 4; ++i)
            v |= (unsigned)m_P[little ? i : 3 - i] << (8 * i);
        m_P += 4;
        return true;
    }
    bool F64(double& v, bool little)
    {
        if (m_End - m_P < 8)
            return false;
        unsigned long long bits = 0;
        for (int i = 0; i < 8; ++i)
            bits |= (unsigned long long)m_P[little ? i : 7 - i] << (8 * i);
        std::memcpy(&v, &bits, 8);
        m_P += 8;
        return true;
    }
    size_t Left() const { return (size_t)(m_End - m_P); }
    bool AtEnd() const { return m_P == m_End; }

private:
    const BYTE* m_P;
    const BYTE* m_End;
};
