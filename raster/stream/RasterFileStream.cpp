// The stream over a C stdio file. A stream given by the caller stays the
// caller's: Close and the destructor close only a file this stream opened.
#include "raster/stream/RasterStream.h"

// A null file leaves the stream unattached with m_bOwnsFile set; Open is then the only way to
// attach a file, and it sets ownership again.
CRasterFileStream::CRasterFileStream(FILE* file) : m_pFile(file), m_bOwnsFile(file == nullptr)
{
}

CRasterFileStream::~CRasterFileStream()
{
    Close();
}

bool CRasterFileStream::Open(const char* name, const char* mode)
{
    // Open refuses while any file is attached, even one the caller owns, so it never replaces a
    // stream.
    if (m_pFile || !name || !mode)
        return false;
    m_pFile = std::fopen(name, mode);
    if (!m_pFile)
        return false;
    m_bOwnsFile = true;
    return true;
}

bool CRasterFileStream::Close()
{
    // A caller's file stays open and attached, and the call still reports success.
    if (!m_pFile || !m_bOwnsFile)
        return true;
    const bool closed = std::fclose(m_pFile) == 0;
    m_pFile = nullptr;
    return closed;
}

size_t CRasterFileStream::Read(void* buffer, size_t size, size_t count)
{
    return m_pFile && buffer ? std::fread(buffer, size, count, m_pFile) : 0;
}

size_t CRasterFileStream::Write(const void* buffer, size_t size, size_t count)
{
    return m_pFile && buffer ? std::fwrite(buffer, size, count, m_pFile) : 0;
}

bool CRasterFileStream::Seek(long offset, int origin)
{
    return m_pFile && std::fseek(m_pFile, offset, origin) == 0;
}

long CRasterFileStream::Tell()
{
    return m_pFile ? std::ftell(m_pFile) : 0;
}

// Size is found by seeking to the end and back, so the position is unchanged afterwards. If ftell
// fails, the -1L it returns is the size.
long CRasterFileStream::Size()
{
    if (!m_pFile)
        return -1;
    const long position = std::ftell(m_pFile);
    std::fseek(m_pFile, 0, SEEK_END);
    const long size = std::ftell(m_pFile);
    std::fseek(m_pFile, position, SEEK_SET);
    return size;
}

bool CRasterFileStream::Flush()
{
    return m_pFile && std::fflush(m_pFile) == 0;
}

bool CRasterFileStream::Eof()
{
    return !m_pFile || std::feof(m_pFile) != 0;
}

long CRasterFileStream::Error()
{
    return m_pFile ? std::ferror(m_pFile) : -1;
}

bool CRasterFileStream::PutC(unsigned char c)
{
    // fputc returns the byte written, converted to int, or EOF on failure. Comparing the result
    // with c tells the two apart.
    return m_pFile && std::fputc(c, m_pFile) == c;
}

long CRasterFileStream::GetC()
{
    return m_pFile ? std::getc(m_pFile) : -1;
}
