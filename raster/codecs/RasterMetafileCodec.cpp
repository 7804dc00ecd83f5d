// Metafile decoding: the placement header or the enhanced header gives the
// picture's size; the records are played into a memory DC over a bitmap of
// that size and the bitmap is copied into the image.
#include "raster/codecs/RasterMetafileCodec.h"

#include "platform/gdi/CDC.h"
#include "platform/wnd/CWnd.h"
#include "raster/codecs/RasterMetafilePlayer.h"
#include "raster/stream/RasterStream.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

namespace {

const char* const kCorrupted = "corrupted WMF";
const char* const kEmpty = "empty WMF";
const char* const kCancelled = "Cancelled";

// Key that must begin a placeable header; without it, Decode seeks back and tries the same bytes
// as an enhanced metafile.
constexpr uint32_t kPlaceableKey = 0x9AC6CDD7u;

struct Picture {
    bool placeable = false;
    std::vector<BYTE> bytes; // the 16-bit metafile from its header on, or the whole enhanced metafile
    int left = 0, top = 0, right = 0, bottom = 0; // placement box
    // 64-bit, so a box extent of up to 65535 units times the screen resolution cannot overflow.
    int64_t width = 0, height = 0;                 // pixels
};

// Gives the screen's DC back on every way out.
struct ScreenDC {
    // GetDC can fail and give null. The destructor releases only a DC that was obtained, and
    // Decode returns false on null.
    HDC dc = GetDC(nullptr);
    ~ScreenDC()
    {
        if (dc)
            ReleaseDC(nullptr, dc);
    }
    ScreenDC() = default;
    ScreenDC(const ScreenDC&) = delete;
    ScreenDC& operator=(const ScreenDC&) = delete;
};

bool ReadAll(CRasterStream* file, std::vector<BYTE>& out, uint64_t bytes)
{
    try {
        // Sizing the buffer may throw bad_alloc, which becomes false; zero bytes succeed without
        // calling Read.
        out.assign((size_t)bytes, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return bytes == 0 || file->Read(out.data(), 1, (size_t)bytes) == bytes;
}

bool ReadPlaceable(CRasterStream* file, long start, uint64_t length, HDC screen, Picture& picture)
{
    BYTE head[22];
    if (file->Read(head, 1, sizeof head) != sizeof head)
        return false;
    const rastermeta::RecordReader r(head, sizeof head);
    if (r.U32(0) != kPlaceableKey)
        return false;
    WORD sum = 0;
    // The checksum is the XOR of the header's first ten 16-bit words, compared with the word at
    // offset 20.
    for (size_t i = 0; i < 10; ++i)
        sum ^= r.U16(2 * i);
    const int unitsPerInch = r.U16(14);
    if (sum != r.U16(20) || unitsPerInch < 1 || unitsPerInch > 2540)
        return false;
    BYTE meta[18];
    if (file->Read(meta, 1, sizeof meta) != sizeof meta)
        return false;
    const rastermeta::RecordReader m(meta, sizeof meta);
    if (m.U16(0) != 1 && m.U16(0) != 2)
        return false;
    // The declared size counts from the metafile's own header, which follows the placement header.
    const uint64_t bytes = 2ull * m.U32(6);
    if (bytes < sizeof meta || bytes > length - sizeof head || bytes > CRasterMetafileCodec::kMaxBytes)
        return false;
    // Reading the 18-byte header moved the stream on, so it is sought back to just past the
    // placement header before everything is read from the metafile header on.
    if (!file->Seek(start + (long)sizeof head, 0) || !ReadAll(file, picture.bytes, bytes))
        return false;
    picture.placeable = true;
    picture.left = r.S16(6);
    picture.top = r.S16(8);
    picture.right = r.S16(10);
    picture.bottom = r.S16(12);
    // Pixels = box extent in units × screen pixels per inch / units per inch: 1440 units at 1440
    // per inch and 96 dpi give 96 px.
    picture.width = ((int64_t)picture.right - picture.left) * GetDeviceCaps(screen, LOGPIXELSX) / unitsPerInch;
    picture.height = ((int64_t)picture.bottom - picture.top) * GetDeviceCaps(screen, LOGPIXELSY) / unitsPerInch;
    return true;
}

bool ReadEnhanced(CRasterStream* file, uint64_t length, Picture& picture)
{
    // 88 bytes is the least accepted; everything from the start to the end of the stream is read,
    // then trimmed to the size the header declares.
    if (length < 88 || length > CRasterMetafileCodec::kMaxBytes || !ReadAll(file, picture.bytes, length))
        return false;
    rastermeta::EmfHeader header;
    if (!rastermeta::ReadEmfHeader(picture.bytes.data(), picture.bytes.size(), header))
        return false;
    picture.bytes.resize(header.bytes);
    picture.width = (int64_t)header.bounds.right - header.bounds.left;
    picture.height = (int64_t)header.bounds.bottom - header.bounds.top;
    return true;
}

} // namespace

bool CRasterMetafileCodec::Decode(CRasterStream* file)
{
    if (!file)
        return false;
    // Decoding starts at the stream's current position, and the metafile runs to the end of the
    // stream.
    const long start = file->Tell();
    const long total = file->Size();
    if (start < 0 || total < start) {
        SetError(kCorrupted);
        return false;
    }
    const uint64_t length = (uint64_t)(total - start);
    ScreenDC screen;
    if (!screen.dc)
        return false;
    Picture picture;
    if (!ReadPlaceable(file, start, length, screen.dc, picture)) {
        // A failed placeable attempt may have filled part of the picture, so it is reset before
        // the enhanced attempt.
        picture = Picture{};
        if (!file->Seek(start, 0) || !ReadEnhanced(file, length, picture)) {
            SetError(kCorrupted);
            return false;
        }
    }
    // Cancellation is checked after reading and again after playback.
    if (info.escape) {
        SetError(kCancelled);
        return false;
    }
    // A box turned inside out holds no picture any more than an empty one.
    int64_t width = picture.width, height = picture.height;
    if (width <= 0 || height <= 0) {
        SetError(kEmpty);
        return false;
    }
    // The long side is capped and the other is scaled with it: 8000×3000 becomes 4000×1500.
    // Neither side drops below 1.
    if (width > kMaxSide) {
        height = std::max<int64_t>(1, height * kMaxSide / width);
        width = kMaxSide;
    }
    if (height > kMaxSide) {
        width = std::max<int64_t>(1, width * kMaxSide / height);
        height = kMaxSide;
    }

    CDC* screenDC = CDC::FromHandle(screen.dc);
    CBitmap bitmap;
    if (!bitmap.CreateCompatibleBitmap(screenDC, (int)width, (int)height))
        return false;
    CDC memory;
    if (!memory.CreateCompatibleDC(screenDC))
        return false;
    CBitmap* oldBitmap = memory.SelectObject(&bitmap);
    // The image takes the bits per pixel of the screen-compatible DC, and at least 1.
    const int depth = memory.GetDeviceCaps(BITSPIXEL);
    // FillSolidRect sets the background colour to paint the rectangle, so the earlier colour is
    // restored before playback begins.
    const COLORREF oldBackground = memory.GetBkColor();
    memory.FillSolidRect(0, 0, (int)width, (int)height, GetSysColor(COLOR_WINDOW));
    memory.SetBkColor(oldBackground);
    {
        rastermeta::CRasterMetafilePlayer player(memory, (int)width, (int)height, &info.escape);
        if (picture.placeable)
            player.PlayWmf(picture.bytes.data(), picture.bytes.size(), picture.left, picture.top, picture.right,
                           picture.bottom);
        else
            player.PlayEmf(picture.bytes.data(), picture.bytes.size());
    }
    // GetDIBits needs the bitmap not to be selected into a DC, so it is deselected first.
    memory.SelectObject(oldBitmap);
    // The metafile bytes are freed before the image is created, so both buffers are not held at
    // once.
    picture.bytes = std::vector<BYTE>();
    if (info.escape) {
        SetError(kCancelled);
        return false;
    }
    if (!Create((DWORD)width, (DWORD)height, (DWORD)std::max(depth, 1), RASTER_FORMAT_WMF))
        return false;
    // Rows are written into the image's pixels in the format of the image's own header; any row
    // copied counts as success.
    const int rows = GetDIBits(screen.dc, (HBITMAP)bitmap.GetSafeHandle(), 0, (UINT)height, GetBits(),
                               reinterpret_cast<BITMAPINFO*>(dib), DIB_RGB_COLORS);
    return rows > 0;
}

bool CRasterMetafileCodec::Encode(CRasterStream* file)
{
    if (!file)
        return false;
    SetError("Save WMF not supported");
    return false;
}
