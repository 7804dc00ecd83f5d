// The rows of "COPY (SELECT ...) TO STDOUT (FORMAT binary)" as the server
// streams them: a signature, flags and a header extension, then each row as
// its count of fields and each field as a 4-byte big-endian length (-1 for
// NULL) and its bytes in the column type's binary form, and a trailer of
// count -1. Reading a large table so costs the server and this side far less
// than the rows of a query: libpq builds a result value by value (and its
// memory is taken from and given back to the system batch after batch), a
// cost that came to twice the server's own for a table of a million rows.
//
// The reader takes the stream in whatever pieces it comes (a piece may end
// within a row), keeps each whole row's bytes in a batch of copied rows
// (PgCopiedRows, held by a CPgResult) and stops at the trailer. A stream
// that breaks its own layout throws CPgError: a row of another count of
// fields than asked for, a length below -1 or beyond the bytes, bytes after
// the trailer, or a stream that ends before it.
#pragma once

#include "model/store/PgConnection.h"

#include <cstddef>
#include <string>

class CPgCopyReader {
public:
    // A reader of rows of `columns` fields each.
    explicit CPgCopyReader(int columns) : m_Columns(columns) {}

    // Takes the next piece of the stream; its whole rows are added to `rows`
    // (whose count of columns is set to the reader's), what is left of a row
    // kept for the next piece.
    void Take(const char* data, size_t length, PgCopiedRows& rows);
    // Whether the trailer came.
    bool Ended() const { return m_Ended; }
    // Throws unless the stream ended with its trailer and nothing after it.
    void Finish() const;

private:
    // Takes the rows of `data` from `at` on; where the whole rows end.
    size_t TakeRows(const char* data, size_t length, PgCopiedRows& rows);
    // Takes the header from the start of `data`; its length, 0 while it is not whole.
    size_t TakeHeader(const char* data, size_t length);
    [[noreturn]] static void Broken(const char* why);

    const int m_Columns;
    bool m_HeaderTaken = false;
    bool m_Ended = false;
    // The start of a row (or of the header) whose bytes did not all come yet.
    std::string m_Pending;
};
