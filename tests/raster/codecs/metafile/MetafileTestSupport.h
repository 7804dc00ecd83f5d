// Metafiles written byte by byte for the tests: a placeable 16-bit metafile
// (placement header with its checksum, the metafile header, records, the end
// record) and an enhanced metafile (header record, records, end record).
#pragma once

#include "raster/image/RasterImage.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace metafiletest {

inline void Put16(std::vector<BYTE>& out, uint16_t v)
{
    out.push_back((BYTE)v);
    out.push_back((BYTE)(v >> 8));
}

inline void Put32(std::vector<BYTE>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back((BYTE)(v >> (8 * i)));
}

class WmfBuilder {
public:
    // A record of 16-bit parameter words.
    WmfBuilder& Record(uint16_t function, std::initializer_list<int> words)
    {
        std::vector<BYTE> params;
        for (int w : words)
            Put16(params, (uint16_t)w);
        return Raw(function, params);
    }
    // A record of parameter bytes (padded to a whole word).
    WmfBuilder& Raw(uint16_t function, std::vector<BYTE> params)
    {
        if (params.size() % 2)
            params.push_back(0);
        Put32(m_records, (uint32_t)(3 + params.size() / 2));
        Put16(m_records, function);
        m_records.insert(m_records.end(), params.begin(), params.end());
        return *this;
    }
    // A record whose size field says `words` whatever follows.
    WmfBuilder& BadSize(uint32_t words, uint16_t function)
    {
        Put32(m_records, words);
        Put16(m_records, function);
        return *this;
    }
    WmfBuilder& Objects(uint16_t n)
    {
        m_objects = n;
        return *this;
    }

    // The whole file; `checksumDelta` spoils the checksum, `sizeDelta` the declared size.
    std::vector<BYTE> Build(int16_t left, int16_t top, int16_t right, int16_t bottom, uint16_t unitsPerInch,
                            uint16_t checksumDelta = 0, int32_t sizeDelta = 0) const
    {
        std::vector<BYTE> out;
        Put32(out, 0x9AC6CDD7u);
        Put16(out, 0);
        Put16(out, (uint16_t)left);
        Put16(out, (uint16_t)top);
        Put16(out, (uint16_t)right);
        Put16(out, (uint16_t)bottom);
        Put16(out, unitsPerInch);
        Put32(out, 0);
        uint16_t sum = 0;
        for (size_t i = 0; i < 20; i += 2)
            sum ^= (uint16_t)(out[i] | (out[i + 1] << 8));
        Put16(out, (uint16_t)(sum + checksumDelta));
        std::vector<BYTE> body = m_records;
        Put32(body, 3); // end of file
        Put16(body, 0);
        Put16(out, 1);
        Put16(out, 9);
        Put16(out, 0x0300);
        Put32(out, (uint32_t)((18 + body.size()) / 2 + sizeDelta));
        Put16(out, m_objects);
        Put32(out, 64);
        Put16(out, 0);
        out.insert(out.end(), body.begin(), body.end());
        return out;
    }

private:
    std::vector<BYTE> m_records;
    uint16_t m_objects = 8;
};

class EmfBuilder {
public:
    // A record of 32-bit fields after its type and size.
    EmfBuilder& Record(uint32_t type, std::initializer_list<int32_t> fields)
    {
        std::vector<BYTE> body;
        for (int32_t f : fields)
            Put32(body, (uint32_t)f);
        return Raw(type, body);
    }
    EmfBuilder& Raw(uint32_t type, std::vector<BYTE> body)
    {
        while (body.size() % 4)
            body.push_back(0);
        Put32(m_records, type);
        Put32(m_records, (uint32_t)(8 + body.size()));
        m_records.insert(m_records.end(), body.begin(), body.end());
        ++m_count;
        return *this;
    }
    EmfBuilder& BadSize(uint32_t type, uint32_t size)
    {
        Put32(m_records, type);
        Put32(m_records, size);
        return *this;
    }

    // Bounds in device pixels; the frame is the same area at `pxPerMm` pixels per millimetre.
    std::vector<BYTE> Build(RECT bounds, int pxPerMm = 4, int32_t bytesDelta = 0) const
    {
        std::vector<BYTE> out;
        std::vector<BYTE> tail = m_records;
        Put32(tail, 14); // end of file
        Put32(tail, 20);
        Put32(tail, 0);
        Put32(tail, 16);
        Put32(tail, 20);
        Put32(out, 1);
        Put32(out, 88);
        for (LONG v : {bounds.left, bounds.top, bounds.right, bounds.bottom})
            Put32(out, (uint32_t)v);
        for (LONG v : {bounds.left, bounds.top, bounds.right, bounds.bottom})
            Put32(out, (uint32_t)(int32_t)((int64_t)v * 100 / pxPerMm));
        Put32(out, 0x464D4520u);
        Put32(out, 0x10000);
        Put32(out, (uint32_t)(88 + tail.size() + bytesDelta));
        Put32(out, (uint32_t)(m_count + 2));
        Put16(out, 16);
        Put16(out, 0);
        Put32(out, 0);
        Put32(out, 0);
        Put32(out, 0);
        // Reference device: 1000 mm each way at pxPerMm pixels a millimetre.
        Put32(out, (uint32_t)(1000 * pxPerMm));
        Put32(out, (uint32_t)(1000 * pxPerMm));
        Put32(out, 1000);
        Put32(out, 1000);
        out.insert(out.end(), tail.begin(), tail.end());
        return out;
    }

private:
    std::vector<BYTE> m_records;
    int m_count = 0;
};

// A bottom-up 24-bit packed bitmap of 2 x 2 pixels: colours given top-left,
// top-right, bottom-left, bottom-right.
inline std::vector<BYTE> Dib2x2(COLORREF tl, COLORREF tr, COLORREF bl, COLORREF br)
{
    std::vector<BYTE> out;
    Put32(out, 40);
    Put32(out, 2);
    Put32(out, 2);
    Put16(out, 1);
    Put16(out, 24);
    for (int i = 0; i < 6; ++i)
        Put32(out, 0);
    auto pixel = [&](COLORREF c) {
        out.push_back(GetBValue(c));
        out.push_back(GetGValue(c));
        out.push_back(GetRValue(c));
    };
    pixel(bl), pixel(br), out.push_back(0), out.push_back(0);
    pixel(tl), pixel(tr), out.push_back(0), out.push_back(0);
    return out;
}

} // namespace metafiletest
