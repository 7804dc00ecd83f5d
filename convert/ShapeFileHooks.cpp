/*
 * Gives shapelib a set of file hooks that route every read, write, seek, flush and close through a
 * WindowedFile, which holds one 256 KiB window of the file in memory. The open hook wraps the
 * FILE* in a new WindowedFile, and each other hook casts the SAFile back to it; the close hook
 * flushes, closes and deletes it. Complaints that shapelib reports go to a per-thread slot that
 * keeps only the first until TakeShapeLibError empties it. Numbers are parsed with from_chars,
 * falling back to strtod.
 */
#include "convert/ShapeFileHooks.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The first complaint since it was last taken: the later ones follow from it.
thread_local std::string t_error;
// The flag separates "no complaint" from a complaint whose message is empty.
thread_local bool t_hasError = false;

void KeepError(const char* message)
{
    // Later complaints are dropped until TakeShapeLibError clears the flag.
    if (t_hasError)
        return;
    t_hasError = true;
    t_error = message ? message : "";
}

// A file with one window of its bytes in memory. The window holds the file's
// bytes [start, start + length), or newer ones when it is dirty; the file
// itself is unbuffered, so every byte lives in exactly one place.
class WindowedFile {
public:
    // The window is 262144 bytes, allocated once per open file.
    static constexpr size_t kWindow = 256 * 1024;

    // Unbuffering the stream makes the window the only in-memory copy of any byte.
    explicit WindowedFile(FILE* file) : m_file(file), m_window(kWindow) { std::setvbuf(m_file, nullptr, _IONBF, 0); }
    WindowedFile(const WindowedFile&) = delete;
    WindowedFile& operator=(const WindowedFile&) = delete;

    size_t Read(void* out, size_t bytes)
    {
        auto* to = static_cast<unsigned char*>(out);
        size_t done = 0;
        while (done < bytes) {
            if (m_position >= m_start && m_position < m_start + m_length) {
                const size_t offset = (size_t)(m_position - m_start);
                const size_t n = std::min(bytes - done, m_length - offset);
                std::memcpy(to + done, m_window.data() + offset, n);
                done += n;
                m_position += n;
                continue;
            }
            // Dirty bytes are written before the window moves; otherwise refilling it would read
            // the file's older bytes in their place.
            if (!Flush())
                break;
            // A request of at least one window is read directly. The loop stops after it because a
            // short fread means the end of the file or an error.
            if (bytes - done >= kWindow) {
                // Large reads go straight to the caller.
                if (!SeekFile(m_position))
                    break;
                const size_t n = std::fread(to + done, 1, bytes - done, m_file);
                done += n;
                m_position += n;
                break;
            }
            m_start = m_position;
            m_length = 0;
            if (!SeekFile(m_start))
                break;
            m_length = std::fread(m_window.data(), 1, kWindow, m_file);
            // At the end of the file, the read returns fewer bytes than asked, namely those
            // already copied.
            if (m_length == 0)
                break;
        }
        return done;
    }

    size_t Write(const void* in, size_t bytes)
    {
        // A write stays in the window when it starts inside the window's bytes or just past them,
        // and ends within kWindow of m_start. For example, with m_start 0 and m_length 100, 50
        // bytes written at position 100 raise m_length to 150.
        const bool inWindow = m_position >= m_start && m_position <= m_start + m_length
                              && m_position - m_start + bytes <= kWindow;
        if (!inWindow) {
            if (!Flush())
                return 0;
            if (bytes > kWindow) {
                // After a direct write, the emptied window forces the next read to fetch these
                // bytes from the file.
                m_length = 0;   // the window's bytes may be among those written
                if (!SeekFile(m_position))
                    return 0;
                const size_t n = std::fwrite(in, 1, bytes, m_file);
                m_position += n;
                return n;
            }
            m_start = m_position;
            m_length = 0;
        }
        const size_t offset = (size_t)(m_position - m_start);
        std::memcpy(m_window.data() + offset, in, bytes);
        // m_length only grows, so a write into the middle keeps the window's later bytes.
        m_length = std::max(m_length, offset + bytes);
        m_position += bytes;
        m_dirty = true;
        return bytes;
    }

    bool Seek(long long offset, int whence)
    {
        long long base = 0;
        if (whence == SEEK_CUR) {
            base = (long long)m_position;
        } else if (whence == SEEK_END) {
            if (std::fseek(m_file, 0, SEEK_END) != 0)
                return false;
            // Appended bytes that are not yet flushed are not in the file, so the end is the
            // larger of the file's size and the dirty window's end.
            base = std::max<long long>(std::ftell(m_file), m_dirty ? (long long)(m_start + m_length) : 0);
        }
        if (base + offset < 0)
            return false;
        m_position = (unsigned long long)(base + offset);
        return true;
    }

    unsigned long long Tell() const { return m_position; }

    // Writes the window's bytes when they are newer than the file's.
    bool Flush()
    {
        if (!m_dirty)
            return true;
        // The dirty flag is cleared before the write, so a failed flush is not retried by later
        // calls; m_failed records the failure for Close.
        m_dirty = false;
        if (!SeekFile(m_start) || std::fwrite(m_window.data(), 1, m_length, m_file) != m_length) {
            m_length = 0;
            m_failed = true;
            KeepError("Writing the file failed.");
            return false;
        }
        return true;
    }

    int Close()
    {
        const bool flushed = Flush();
        const int closed = std::fclose(m_file);
        m_file = nullptr;
        // Close reports a complaint only when no failed flush has reported one already.
        if (flushed && !m_failed && closed != 0)
            KeepError("Writing the file failed.");
        return flushed && !m_failed && closed == 0 ? 0 : EOF;
    }

    int FlushAll() { return Flush() && std::fflush(m_file) == 0 ? 0 : EOF; }

private:
    bool SeekFile(unsigned long long to) { return std::fseek(m_file, (long)to, SEEK_SET) == 0; }

    FILE* m_file;
    std::vector<unsigned char> m_window;
    unsigned long long m_start = 0;
    size_t m_length = 0;
    bool m_dirty = false;
    bool m_failed = false;
    unsigned long long m_position = 0;
};

WindowedFile* Of(SAFile file) { return reinterpret_cast<WindowedFile*>(file); }

SAOffset ReadHook(void* p, SAOffset size, SAOffset count, SAFile file)
{
    if (size == 0 || count == 0)
        return 0;
    // The byte count returned is converted back to whole items: 10 bytes read with a size of 4
    // gives 2.
    return Of(file)->Read(p, size * count) / size;
}

SAOffset WriteHook(void* p, SAOffset size, SAOffset count, SAFile file)
{
    if (size == 0 || count == 0)
        return 0;
    return Of(file)->Write(p, size * count) / size;
}

SAOffset SeekHook(SAFile file, SAOffset offset, int whence)
{
    // shapelib passes negative offsets from the end as wrapped unsigned values.
    return Of(file)->Seek((long long)offset, whence) ? 0 : (SAOffset)-1;
}

SAOffset TellHook(SAFile file) { return Of(file)->Tell(); }

int FlushHook(SAFile file) { return Of(file)->FlushAll(); }

int CloseHook(SAFile file)
{
    WindowedFile* windowed = Of(file);
    const int result = windowed->Close();
    delete windowed;
    return result;
}

// atof of the C locale, without its locale lookups for the common decimal
// forms; signs written as '+' and hexadecimal forms go to strtod itself.
double ParseNumber(const char* text)
{
    const char* start = text;
    // Leading white space is skipped as atof skips it.
    while (*start == ' ' || (*start >= '\t' && *start <= '\r'))
        ++start;
    const char* end = start + std::strlen(start);
    double value = 0;
    const auto [stop, error] = std::from_chars(start, end, value);
    // A leading '+', a parse error or a hexadecimal form is left to strtod.
    if (*start == '+' || error != std::errc() || *stop == 'x' || *stop == 'X')
        return std::strtod(start, nullptr);
    return value;
}

}

CString TakeShapeLibError()
{
    CString error(t_error.c_str());
    t_error.clear();
    t_hasError = false;
    return error;
}

SAFile OpenBufferedShapeFile(const char* path, const char* access)
{
    FILE* file = std::fopen(path, access);
    if (!file)
        return nullptr;
    // The wrapper is freed by CloseHook after its file is closed.
    return reinterpret_cast<SAFile>(new WindowedFile(file));
}

SAHooks BufferedShapeHooks()
{
    SAHooks hooks;
    // The default hooks fill the members that are not replaced below.
    SASetupDefaultHooks(&hooks);
    hooks.FOpen = OpenBufferedShapeFile;
    hooks.FRead = ReadHook;
    hooks.FWrite = WriteHook;
    hooks.FSeek = SeekHook;
    hooks.FTell = TellHook;
    hooks.FFlush = FlushHook;
    hooks.FClose = CloseHook;
    hooks.Atof = ParseNumber;
    hooks.Error = KeepError;
    return hooks;
}
