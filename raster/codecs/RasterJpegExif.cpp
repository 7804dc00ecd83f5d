// Reading the marker sections and the EXIF block of a JPEG stream. The EXIF
// block is untrusted: offsets and counts are widened to 64 bits before they
// are compared with the block, and values are converted to integers with
// saturation.
#include "raster/codecs/RasterJpegExif.h"

#include "raster/stream/RasterStream.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace {

// Bytes per component of the twelve EXIF formats (index = format code).
constexpr DWORD kFormatBytes[13] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};

// The value truncated towards zero, saturated to 32 bits; NaN gives 0.
long Integer(double value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0)
        return 2147483647L;
    if (value <= -2147483648.0)
        return -2147483647L - 1;
    return (long)value;
}

// Copies at most `limit` characters of a value of `available` bytes, up to its first NUL.
void CopyText(char* target, size_t limit, const BYTE* value, DWORD available)
{
    size_t n = 0;
    while (n < limit && n < available && value[n] != 0) {
        target[n] = (char)value[n];
        ++n;
    }
    target[n] = '\0';
}

} // namespace

CExifReader::CExifReader(ExifRecord* record, std::vector<BYTE>* thumbnailStore)
    : m_record(record), m_ownsRecord(record == nullptr), m_thumbnailStore(thumbnailStore)
{
    if (!m_record) {
        m_record = new ExifRecord;
        std::memset(m_record, 0, sizeof *m_record);
    }
}

CExifReader::~CExifReader()
{
    if (m_ownsRecord)
        delete m_record;
}

void CExifReader::SetError(const char* text)
{
    std::strncpy(m_error, text, sizeof m_error - 1);
    m_error[sizeof m_error - 1] = '\0';
}

bool CExifReader::UnitFactor(int code, float& factor)
{
    switch (code) {
    case 1:
    case 2: factor = 1.0f; return true;
    case 3: factor = 0.3937007874f; return true;
    case 4: factor = 0.03937007874f; return true;
    case 5: factor = 0.00003937007874f; return true;
    default: return false;
    }
}

DWORD CExifReader::Get16(const BYTE* p) const
{
    return m_bigEndian ? (DWORD)((p[0] << 8) | p[1]) : (DWORD)(p[0] | (p[1] << 8));
}

DWORD CExifReader::Get32(const BYTE* p) const
{
    if (m_bigEndian)
        return ((DWORD)p[0] << 24) | ((DWORD)p[1] << 16) | ((DWORD)p[2] << 8) | (DWORD)p[3];
    return (DWORD)p[0] | ((DWORD)p[1] << 8) | ((DWORD)p[2] << 16) | ((DWORD)p[3] << 24);
}

bool CExifReader::ReadSections(CRasterStream* file)
{
    // Whether this stream has an EXIF block is this stream's answer alone.
    m_record->exifFound = false;
    // The stream must open with the bytes FF D8; the `||` chain stops reading at the first
    // mismatch, so a stream starting with something else costs at most one byte.
    if (!file || file->GetC() != 0xFF || file->GetC() != 0xD8)
        return false;
    // The bound counts kept sections, not sections read: APP0, non-EXIF APP1 and later comment
    // sections are popped again, so they never count towards kMaxSections.
    while ((int)m_sections.size() < kMaxSections) {
        long marker = 0;
        // Reads until a byte other than FF, which is the marker code. Up to six FF bytes may come
        // before it, and a seventh fails. End of stream also leaves the loop, with a negative
        // marker that is caught below.
        for (int a = 0; a < 7; ++a) {
            marker = file->GetC();
            if (marker != 0xFF)
                break;
            if (a >= 6) {
                std::printf("too many padding bytes\n");
                return false;
            }
        }
        const long high = file->GetC();
        const long low = file->GetC();
        // GetC gives a negative value at end of stream. The length field counts its own two bytes,
        // so any value below 2 is malformed.
        if (marker < 0 || high < 0 || low < 0 || ((high << 8) | low) < 2) {
            SetError("invalid marker");
            return false;
        }
        // At most 65535, and it includes the two length bytes, so the payload is length - 2 bytes.
        const DWORD length = (DWORD)((high << 8) | low);
        Section section;
        try {
            section.data.resize(length);
        } catch (const std::bad_alloc&) {
            SetError("Could not allocate memory");
            return false;
        }
        // The length bytes are stored at the start of the section, matching the stream layout;
        // every parser below expects its payload at offset 2.
        section.data[0] = (BYTE)high;
        section.data[1] = (BYTE)low;
        section.marker = (int)marker;
        section.length = length;
        // A section of length 2 has no payload, so no Read is made for it.
        if (length > 2 && file->Read(section.data.data() + 2, 1, length - 2) != length - 2) {
            SetError("Premature end of file?");
            return false;
        }
        // `held` refers to the vector's last element. It stays valid only until the next push_back
        // or pop_back, and the switch uses it before either.
        m_sections.push_back(std::move(section));
        const Section& held = m_sections.back();
        // The start-of-frame codes. C4, C8 and CC are not among them and fall to default, where
        // they are kept unparsed.
        switch (marker) {
        case 0xC0: case 0xC1: case 0xC2: case 0xC3:
        case 0xC5: case 0xC6: case 0xC7:
        case 0xC9: case 0xCA: case 0xCB:
        case 0xCD: case 0xCE: case 0xCF:
            ReadFrameHeader(held.data.data(), length, (int)marker);
            break;
        case 0xD9:
            std::printf("No image in jpeg!\n");
            return false;
        // Start of scan ends the walk with success; the entropy-coded data after it is not read.
        case 0xDA:
            return true;
        case 0xE1:
            // The check needs the 4 bytes after the length bytes to exist. ReadExifBlock gets a
            // pointer past the length bytes, but the full section length, as it expects.
            if (length >= 6 && std::memcmp(held.data.data() + 2, "Exif", 4) == 0)
                m_record->exifFound = ReadExifBlock(held.data.data() + 2, length);
            else
                m_sections.pop_back();
            break;
        case 0xFE: {
            bool first = true;
            // Scans every section before the one just pushed, so only the first comment section is
            // decoded and kept; a later one finds an earlier FE and is popped.
            for (size_t i = 0; i + 1 < m_sections.size(); ++i)
                first = first && m_sections[i].marker != 0xFE;
            if (first)
                ReadComment(held.data.data(), length);
            else
                m_sections.pop_back();
            break;
        }
        case 0xE0:
            m_sections.pop_back();
            break;
        // Markers not listed, such as other APPn or table sections, are kept without being parsed.
        default:
            break;
        }
    }
    // Reached when kMaxSections sections are held and no start of scan has been seen.
    SetError("Too many sections in jpg file");
    return false;
}

void CExifReader::ReadFrameHeader(const BYTE* data, DWORD length, int marker)
{
    // A frame header shorter than its fixed part tells nothing.
    if (length < 8)
        return;
    // Offsets count from the two length bytes: precision at 2, height at 3..4, width at 5..6,
    // component count at 7. These are always big-endian, whatever the EXIF byte order; three
    // components count as colour.
    m_record->frameHeight = (LONG)((data[3] << 8) | data[4]);
    m_record->frameWidth = (LONG)((data[5] << 8) | data[6]);
    m_record->isColor = data[7] == 3 ? 1 : 0;
    m_record->process = marker;
}

void CExifReader::ReadComment(const BYTE* data, DWORD length)
{
    // Characters come from offsets 2 up to at most 999, so at most 998 characters and the NUL fit
    // in the 1000-byte comment.
    const DWORD end = std::min<DWORD>(length, 1000);
    DWORD n = 0;
    for (DWORD a = 2; a < end; ++a) {
        const BYTE ch = data[a];
        // A CR directly followed by LF is dropped, turning CRLF into LF. A lone CR is not
        // printable and becomes '?'.
        if (ch == '\r' && a + 1 < length && data[a + 1] == '\n')
            continue;
        m_record->comment[n++] = (std::isprint(ch) || ch == '\n' || ch == '\t') ? (char)ch : '?';
    }
    m_record->comment[n] = '\0';
}

bool CExifReader::ReadExifBlock(const BYTE* data, DWORD length)
{
    // Only these fields are cleared: a comment read earlier from a COM section is wiped here and
    // can be refilled by tag 0x9286, while other record fields keep earlier values unless a tag
    // overwrites them.
    m_record->flashFired = 0;
    m_record->comment[0] = '\0';
    m_exifImageWidth = 0;
    m_visited.clear();
    // The block excludes the two length bytes: a section length of 100 leaves 98 bytes at `data`.
    const DWORD blockSize = length >= 2 ? length - 2 : 0;
    if (blockSize < 6 || std::memcmp(data, "Exif\0\0", 6) != 0) {
        SetError("Incorrect Exif header");
        return false;
    }
    if (blockSize >= 8 && data[6] == 'I' && data[7] == 'I') {
        m_bigEndian = false;
    } else if (blockSize >= 8 && data[6] == 'M' && data[7] == 'M') {
        m_bigEndian = true;
    } else {
        SetError("Invalid Exif alignment marker.");
        return false;
    }
    // The TIFF header starts at data+6: byte order at 0..1, the value 42 at 2..3, the first
    // directory offset at 4..7. All directory offsets count from there, hence m_base and m_length.
    if (blockSize < 14 || Get16(data + 8) != 42) {
        SetError("Invalid Exif start (1)");
        return false;
    }
    const DWORD first = Get32(data + 10);
    m_base = data + 6;
    m_length = blockSize - 6;
    // The directory at offset 8, right after the 8-byte TIFF header, is always read first. The
    // declared first offset is then read only if it lies beyond 8 and was not already reached; a
    // declared offset of 8 is skipped.
    if (!ReadDirectory(8, 0))
        return false;
    // The first directory may also be reached from the one at 8: read once.
    if (first > 8 && std::find(m_visited.begin(), m_visited.end(), first) == m_visited.end()
        && !ReadDirectory(first, 0))
        return false;
    // The result is in inches. For example, a width of 3000 px, sensorUnit 1 and 1500 pixels per
    // unit give 2. It stays unset when no focal-plane resolution was read, which avoids dividing
    // by zero.
    if (m_record->sensorXResolution != 0)
        m_record->ccdWidth = (float)((double)m_exifImageWidth * m_record->sensorUnit / m_record->sensorXResolution);
    return true;
}

bool CExifReader::ReadDirectory(DWORD start, int depth)
{
    // Depth grows by one for each subdirectory or next-directory link followed.
    if (depth > kMaxDepth) {
        SetError("EXIF directories nest too deep");
        return false;
    }
    // Reaching an offset already read in this block is an error, which ends directory chains that
    // loop.
    if (std::find(m_visited.begin(), m_visited.end(), start) != m_visited.end()) {
        SetError("EXIF directories link in a loop");
        return false;
    }
    m_visited.push_back(start);
    // Widened to 64 bits so that a start near 0xFFFFFFFF cannot wrap past the check.
    if ((uint64_t)start + 2 > m_length) {
        SetError("Illegally sized directory");
        return false;
    }
    const DWORD count = Get16(m_base + start);
    // Each entry takes 12 bytes after the 2-byte count. For example, start 8 with 10 entries ends
    // at 130, and the next-directory link sits at 130..133.
    const uint64_t entriesEnd = (uint64_t)start + 2 + 12 * (uint64_t)count;
    if (entriesEnd > m_length) {
        SetError("Illegally sized directory");
        return false;
    }
    long thumbOffset = 0, thumbLength = 0;
    for (DWORD i = 0; i < count; ++i) {
        const BYTE* entry = m_base + start + 2 + 12 * i;
        const int tag = (int)Get16(entry);
        const int format = (int)Get16(entry + 2);
        const DWORD components = Get32(entry + 4);
        // Codes 0..12 index kFormatBytes; Get16 cannot give a negative code.
        if (format > 12) {
            SetError("Illegal format code in EXIF dir");
            return false;
        }
        // For example, 3 components of format 5 (8 bytes each) give 24 bytes, which are stored at
        // an offset rather than inline.
        const uint64_t byteCount = (uint64_t)components * kFormatBytes[format];
        const BYTE* value = entry + 8;
        // Values of 4 bytes or fewer sit in the entry's last four bytes. Larger ones lie at an
        // offset from m_base, and the whole value must fit in the block.
        if (byteCount > 4) {
            const DWORD offset = Get32(entry + 8);
            if ((uint64_t)offset + byteCount > m_length) {
                SetError("Illegal pointer offset value in EXIF.");
                return false;
            }
            value = m_base + offset;
        }
        // The cast cannot truncate: an outside value was checked against m_length, and an inline
        // one is at most 4 bytes.
        ApplyTag(tag, format, value, (DWORD)byteCount, thumbOffset, thumbLength);
        // These tags hold the offset of a nested directory. Its tags fill the same record, and it
        // is read before the remaining entries of this directory.
        if (tag == 0x8769 || tag == 0xA005) {
            const DWORD sub = Get32(entry + 8);
            // An offset equal to m_length passes here but fails the size check at the nested
            // directory's start.
            if (sub > m_length) {
                SetError("Illegal subdirectory link");
                return false;
            }
            ReadDirectory(sub, depth + 1);
        }
    }
    // The 4-byte link to the next directory follows the entries. It is read only when it fits, and
    // 0 means there is none.
    if (entriesEnd + 4 <= m_length) {
        const DWORD next = Get32(m_base + entriesEnd);
        if (next) {
            if (next > m_length) {
                SetError("Illegal subdirectory link");
                return false;
            }
            ReadDirectory(next, depth + 1);
        }
    }
    // Both thumbnail tags must come from this directory, since they are locals. The store is
    // filled after the linked directories are read, so an outer directory's thumbnail replaces one
    // found in a directory it links to.
    if (thumbOffset > 0 && thumbLength > 0 && (uint64_t)thumbOffset + (uint64_t)thumbLength <= m_length) {
        if (m_thumbnailStore) {
            const BYTE* from = m_base + thumbOffset;
            m_thumbnailStore->assign(from, from + thumbLength);
            m_record->thumbnail = m_thumbnailStore->data();
            m_record->thumbnailLength = (DWORD)thumbLength;
        }
    }
    return true;
}

double CExifReader::ConvertValue(const BYTE* value, DWORD available, int format) const
{
    // Only the first component is converted, and it must fit in `available`. Formats 0, 2 (text)
    // and 7 reach the default case and give 0.
    if (format < 0 || format > 12 || available < kFormatBytes[format])
        return 0;
    switch (format) {
    case 1: return value[0];
    case 3: return Get16(value);
    case 4: return Get32(value);
    case 5:
    case 10: {
        const int32_t num = (int32_t)Get32(value), den = (int32_t)Get32(value + 4);
        // A zero denominator gives 0 rather than an infinity or NaN.
        return den == 0 ? 0.0 : (double)num / den;
    }
    case 6: return (int8_t)value[0];
    case 8: return (int16_t)Get16(value);
    case 9: return (int32_t)Get32(value);
    case 11: {
        float f;
        std::memcpy(&f, value, sizeof f);
        return f;
    }
    case 12: {
        double d;
        std::memcpy(&d, value, sizeof d);
        return d;
    }
    default: return 0;
    }
}

void CExifReader::ApplyTag(int tag, int format, const BYTE* value, DWORD byteCount, long& thumbOffset,
                           long& thumbLength)
{
    ExifRecord& r = *m_record;
    // Inline values occupy the entry's four value bytes whatever their count says.
    const DWORD available = byteCount > 4 ? byteCount : 4;
    const double v = ConvertValue(value, available, format);
    float unit = 0;
    switch (tag) {
    // Text is copied up to byteCount bytes or its first NUL, whichever comes first, and at most
    // one less than the field size.
    case 0x010F: CopyText(r.make, 31, value, byteCount); break;
    case 0x0110: CopyText(r.model, 39, value, byteCount); break;
    case 0x0112:
        r.orientation = (LONG)Integer(v);
        // An orientation outside 1..8 is stored as 0 and an error text is set, but reading goes
        // on.
        if (r.orientation < 1 || r.orientation > 8) {
            r.orientation = 0;
            SetError("Undefined rotation value");
        }
        break;
    case 0x011A: r.xResolution = (float)v; break;
    case 0x011B: r.yResolution = (float)v; break;
    case 0x0128:
        // An unknown unit code leaves the earlier resolutionUnit in place.
        if (UnitFactor((int)Integer(v), unit))
            r.resolutionUnit = unit;
        break;
    // Collected into ReadDirectory's locals; the bytes are copied only after the whole directory
    // has been read.
    case 0x0201: thumbOffset = Integer(v); break;
    case 0x0202: thumbLength = Integer(v); break;
    case 0x829A: r.exposureTime = (float)v; break;
    case 0x829D: r.fNumber = (float)v; break;
    case 0x8822: r.exposureProgram = (LONG)Integer(v); break;
    case 0x8827: {
        const long iso = Integer(v);
        // Values below 50 are scaled by 200: for example, 2 becomes 400.
        r.isoSpeed = (LONG)(iso < 50 ? Integer((double)iso * 200) : iso);
        break;
    }
    case 0x9000: CopyText(r.exifVersion, 4, value, byteCount); break;
    case 0x9003: CopyText(r.dateTime, 19, value, byteCount); break;
    case 0x9102: r.compressedBitsPerPixel = (LONG)Integer(v); break;
    case 0x9201:
        // Only fills a still-zero exposure time, as 2^-v: v = 6 gives 0.015625 s. An exposure-time
        // tag coming later overwrites it.
        if (r.exposureTime == 0)
            r.exposureTime = (float)std::exp2(-v);
        break;
    case 0x9202:
    case 0x9205:
        if (r.fNumber == 0)
            r.fNumber = (float)std::exp2(v / 2);
        break;
    case 0x9203: r.brightness = (float)v; break;
    case 0x9204: r.exposureBias = (float)v; break;
    case 0x9206: r.subjectDistance = (float)v; break;
    case 0x9207: r.meteringMode = (LONG)Integer(v); break;
    case 0x9208: r.lightSource = (LONG)Integer(v); break;
    // Any of the low three bits counts as fired: 0x01 gives 1, 0x10 gives 0.
    case 0x9209: r.flashFired = (Integer(v) & 7) ? 1 : 0; break;
    case 0x920A: r.focalLength = (float)v; break;
    case 0x9286: {
        // Trailing blanks (some cameras pad with them) end the text.
        std::string text(reinterpret_cast<const char*>(value), byteCount);
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        size_t from = 0;
        // A text starting with "ASCII" is taken from the first byte at positions 5..9 that is
        // neither NUL nor blank. For example, "ASCII\0\0\0Hi" starts at 8. If there is no such
        // byte, the comment is left as it was.
        if (text.compare(0, 5, "ASCII") == 0) {
            from = std::string::npos;
            for (size_t a = 5; a < 10 && a < text.size(); ++a)
                if (text[a] != '\0' && text[a] != ' ') {
                    from = a;
                    break;
                }
            if (from == std::string::npos)
                break;
        }
        // At most 199 characters reach the 200-byte limit that CopyText needs, and the copy stops
        // at any NUL.
        CopyText(r.comment, 199, reinterpret_cast<const BYTE*>(text.data()) + from, (DWORD)(text.size() - from));
        break;
    }
    case 0xA002:
    // The larger of the two pixel-dimension tags is kept, so ccdWidth uses the long side whichever
    // tag holds it.
    case 0xA003: m_exifImageWidth = std::max(m_exifImageWidth, Integer(v)); break;
    case 0xA20E: r.sensorXResolution = (float)v; break;
    case 0xA20F: r.sensorYResolution = (float)v; break;
    case 0xA210:
        if (UnitFactor((int)Integer(v), unit))
            r.sensorUnit = unit;
        break;
    default: break;
    }
}
