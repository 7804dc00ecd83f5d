// The marker sections of a JPEG stream up to its image data, and the EXIF
// block among them: frame size, first comment, camera, exposure and
// resolution tags.
//
// Invariants:
// - Every offset of the EXIF block is checked against the block before it is
//   read; no value is read past its byte count or past the block.
// - A directory is read at most once per block and links nest at most
//   kMaxDepth deep, so looping or endless directory chains end.
// - `thumbnail` of the record never points into the reader's own sections:
//   it points into the thumbnail store the caller gave (a copy of the bytes),
//   or stays as it was when no store is given.
#pragma once

#include "platform/base/WinTypes.h"

#include <vector>

class CRasterStream;

// Text fields are NUL-terminated 8-bit characters. Resolutions divided by
// their unit factor are dots per inch.
struct ExifRecord {
    char exifVersion[5];
    char make[32];
    char model[40];
    char dateTime[20];
    LONG frameHeight;
    LONG frameWidth;
    LONG orientation;
    LONG isColor;
    LONG process;              // the start-of-frame marker
    LONG flashFired;
    float focalLength;
    float exposureTime;
    float fNumber;
    float subjectDistance;
    float ccdWidth;
    float exposureBias;
    LONG lightSource;
    LONG meteringMode;
    LONG exposureProgram;
    LONG isoSpeed;
    LONG compressedBitsPerPixel;
    float sensorXResolution;
    float sensorYResolution;
    float sensorUnit;          // unit factor
    float xResolution;
    float yResolution;
    float resolutionUnit;      // unit factor
    float brightness;
    char comment[1000];
    BYTE* thumbnail;
    DWORD thumbnailLength;
    bool exifFound;            // an EXIF block of the last stream read without error
};

class CExifReader {
public:
    static constexpr int kMaxSections = 20;
    static constexpr int kMaxDepth = 32;

    // Fills `record` (not owned) or a zeroed record of its own. The thumbnail
    // is copied into `thumbnailStore` when one is given.
    explicit CExifReader(ExifRecord* record = nullptr, std::vector<BYTE>* thumbnailStore = nullptr);
    ~CExifReader();
    CExifReader(const CExifReader&) = delete;
    CExifReader& operator=(const CExifReader&) = delete;

    // Reads sections from the stream up to the start of scan; true there.
    bool ReadSections(CRasterStream* file);
    // `data`: the APP1 section's bytes after its two length bytes;
    // `length`: the section length (the two length bytes included).
    bool ReadExifBlock(const BYTE* data, DWORD length);

    const ExifRecord& Record() const { return *m_record; }
    const char* GetLastError() const { return m_error; }
    int SectionCount() const { return (int)m_sections.size(); }

    // A unit code of tags 0x0128 and 0xA210 as a factor to inches; false for
    // an unknown code.
    static bool UnitFactor(int code, float& factor);

private:
    struct Section {
        std::vector<BYTE> data; // the two length bytes first
        int marker = 0;
        DWORD length = 0;
    };

    bool ReadDirectory(DWORD start, int depth);
    double ConvertValue(const BYTE* value, DWORD available, int format) const;
    void ApplyTag(int tag, int format, const BYTE* value, DWORD byteCount, long& thumbOffset, long& thumbLength);
    void ReadComment(const BYTE* data, DWORD length);
    void ReadFrameHeader(const BYTE* data, DWORD length, int marker);
    DWORD Get16(const BYTE* p) const;
    DWORD Get32(const BYTE* p) const;
    void SetError(const char* text);

    ExifRecord* m_record = nullptr;
    bool m_ownsRecord = false;
    std::vector<BYTE>* m_thumbnailStore = nullptr;
    char m_error[256] = {};
    long m_exifImageWidth = 0;
    bool m_bigEndian = false;
    std::vector<Section> m_sections;
    // The directory structure being read: its first byte (offset 0) and length.
    const BYTE* m_base = nullptr;
    DWORD m_length = 0;
    std::vector<DWORD> m_visited;
};
