// Fuzz target: the binary COPY output a server streams when a table's rows
// are read. The stream is read in pieces of the input's size and again
// whole: both take the same rows or both refuse it, and every field taken
// lies within the bytes kept for its rows.
// Input: the count of fields a row has (1 + byte 0 % 16), the size of the
// pieces (1 + byte 1), then the stream.
#include "fuzz/FuzzTarget.h"

#include "model/store/PgConnection.h"
#include "model/store/PgCopyRows.h"

#include <algorithm>
#include <memory>

namespace {
// The rows of `stream` read in pieces of `piece` bytes; null when refused.
std::unique_ptr<PgCopiedRows> Read(const char* stream, size_t size, int columns, size_t piece)
{
    auto rows = std::make_unique<PgCopiedRows>();
    CPgCopyReader reader(columns);
    try {
        for (size_t at = 0; at < size; at += piece)
            reader.Take(stream + at, std::min(piece, size - at), *rows);
        reader.Finish();
    } catch (const CPgError&) {
        return nullptr;
    }
    return rows;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const int columns = 1 + data[0] % 16;
    const size_t piece = 1 + (size_t)data[1];
    const char* stream = reinterpret_cast<const char*>(data + 2);
    const size_t length = size - 2;
    const std::unique_ptr<PgCopiedRows> pieces = Read(stream, length, columns, piece);
    const std::unique_ptr<PgCopiedRows> whole = Read(stream, length, columns, std::max<size_t>(length, 1));
    FuzzCheck(!pieces == !whole, "a stream read in pieces is taken or refused as read whole");
    if (!pieces)
        return 0;
    FuzzCheck(pieces->bytes == whole->bytes && pieces->starts == whole->starts && pieces->lengths == whole->lengths &&
                  pieces->rows == whole->rows,
              "a stream read in pieces gives the rows it gives read whole");
    const size_t fields = (size_t)pieces->rows * (size_t)columns;
    FuzzCheck(pieces->starts.size() == fields && pieces->lengths.size() == fields, "each row has its fields");
    CPgResult rows(std::make_unique<PgCopiedRows>(*pieces));
    for (int r = 0; r < rows.Rows(); ++r)
        for (int c = 0; c < columns; ++c) {
            const size_t field = (size_t)r * (size_t)columns + (size_t)c;
            FuzzCheck(pieces->lengths[field] >= -1, "a field's length is NULL's or none below");
            FuzzCheck(rows.IsNull(r, c) || pieces->starts[field] + (size_t)rows.Length(r, c) <= pieces->bytes.size(),
                      "a field lies within its rows' bytes");
            // Read as the fill reads them.
            (void)rows.Int64(r, c);
            (void)rows.View(r, c);
        }
    return 0;
}
