// The picture model shared by the JPEG-2000 family's readers and writers: a
// list of components (planes of integer samples, top row first), as the
// JPEG-2000 code stream has them. PGX, PNM and Sun raster files are read into
// and written from the same model, so the codec maps one model onto the image.
//
// Invariants of a component a reader hands back: width and height are at
// least 1, 1 <= precision <= 31, `data` holds width x height samples that lie
// in the component's range (0 .. 2^precision - 1, or the two's-complement
// range when signed). Readers refuse (with a text) before allocating anything
// the size of the picture when the stream cannot hold the samples it claims
// or the samples exceed kJ2kMaxSamples.
#pragma once

#include "platform/base/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CRasterStream;

namespace rasterj2k {

// Samples of all components together that a reader may allocate (4 bytes each).
inline constexpr uint64_t kJ2kMaxSamples = uint64_t{1} << 28;
// More components than this are refused before their planes are made.
inline constexpr size_t kJ2kMaxComponents = 64;

// Texts of the family's decoding failures.
inline constexpr const char* kCannotLoad = "error: cannot load image data";
inline constexpr const char* kTooMuchComponents = "error: too much components";
inline constexpr const char* kCannotAllocate = "error: cannot allocate memory";

struct Component {
    DWORD width = 0;
    DWORD height = 0;
    int precision = 8;
    bool isSigned = false;
    const int32_t* data = nullptr; // width x height samples, row by row from the top
    std::vector<int32_t> owned;     // the samples, unless `keeper` holds them

    // Sizes the owned plane (zero-filled) and points `data` at it; false when the heap has no room.
    bool Allocate(DWORD w, DWORD h, int bits);
    int32_t* Samples() { return owned.data(); }
    // The sample as an unsigned value of `precision` bits (signed ones moved up by half the range).
    uint32_t Unsigned(size_t index) const;
};

struct ComponentImage {
    std::vector<Component> components;
    std::shared_ptr<void> keeper; // owns the library's planes that `data` points into
};

enum class Family { None, Jp2, Jpc, Pgx, Pnm, Ras };

// The family member whose signature starts `head` (n bytes), or None.
Family DetectFamily(const BYTE* head, size_t n);

// Each reader starts at the stream's position; on failure it returns the text and leaves `image` empty.
const char* ReadJpeg2000(CRasterStream* file, bool fileFormat, ComponentImage& image);
const char* ReadPgx(CRasterStream* file, ComponentImage& image);
const char* ReadPnm(CRasterStream* file, ComponentImage& image);
const char* ReadSunRaster(CRasterStream* file, ComponentImage& image);

// Writers take one component (grey) or three (red, green, blue) of precision 8,
// unsigned, of equal size; false when the stream refuses the bytes or the library fails.
// `rate` is the wanted size as a fraction of the raw samples; 1 and above keep every bit.
bool WriteJpeg2000(CRasterStream* file, bool fileFormat, const ComponentImage& image, double rate);
bool WritePgx(CRasterStream* file, const ComponentImage& image);
bool WritePnm(CRasterStream* file, const ComponentImage& image);
bool WriteSunRaster(CRasterStream* file, const ComponentImage& image);

// Reads the stream forward through a buffer and counts what is left of it, so
// that the readers can check sizes against the bytes that are really there.
class ByteReader {
public:
    explicit ByteReader(CRasterStream* file);
    // -1 at the end.
    int Get();
    int Peek();
    bool Read(BYTE* target, size_t count);
    // Bytes not yet consumed, or -1 when the stream cannot tell its size.
    int64_t Remaining() const;

private:
    bool Fill();
    CRasterStream* m_file;
    std::vector<BYTE> m_buffer;
    size_t m_pos = 0;
    size_t m_end = 0;
    int64_t m_left = -1; // bytes of the stream beyond the buffer, -1 unknown
};

}
