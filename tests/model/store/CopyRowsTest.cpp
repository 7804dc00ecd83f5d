// Rows read from a real server's binary COPY output: the same values, NULLs
// and empty values as the server's binary result of the same query, however
// the output is cut into pieces; a stream that breaks its layout refused; and
// the connection ready after a COPY stopped, failed or whose taker threw.
#include "tests/model/store/PgSocketSettings.h"
#include "platform/tools/ThrowawayPgCluster.h"

#include "model/store/PgConnection.h"
#include "model/store/PgCopyRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::unique_ptr<CPgConnection> Connect()
{
    return CPgConnection::Connect(PgSocketSettings(), CString(), 10, nullptr);
}

const char* const kSelect = "SELECT id, small, data, label FROM copied ORDER BY id";
constexpr int kColumns = 4;

void MakeTable()
{
    // NULLs, an empty bytea beside a NULL one, text beyond ASCII, and a
    // value longer than a network packet.
    CThrowawayPgCluster::ForTests().Psql(
        "DROP TABLE IF EXISTS copied; CREATE TABLE copied(id bigint, small smallint, data bytea, label text); "
        "INSERT INTO copied VALUES (1, -2, '\\x00ff10', 'Zürich'), (2, NULL, '', NULL), (3, 32767, NULL, ''), "
        "(-9000000000, 7, decode(repeat('ab', 20000), 'hex'), repeat('x', 3)); "
        "INSERT INTO copied SELECT 100 + k, k, int8send(k), 'row ' || k FROM generate_series(1, 300) k;");
}

std::string CopyStream(CPgConnection& connection)
{
    std::string stream;
    connection.CopyOut(std::string("COPY (") + kSelect + ") TO STDOUT (FORMAT binary)",
                       [&stream](const char* data, size_t length) {
                           stream.append(data, length);
                           return true;
                       });
    return stream;
}

// The stream read in pieces of `piece` bytes (0: whole).
CPgResult ReadInPieces(const std::string& stream, size_t piece)
{
    CPgCopyReader reader(kColumns);
    auto rows = std::make_unique<PgCopiedRows>();
    const size_t step = piece == 0 ? stream.size() : piece;
    for (size_t at = 0; at < stream.size(); at += step)
        reader.Take(stream.data() + at, std::min(step, stream.size() - at), *rows);
    reader.Finish();
    return CPgResult(std::move(rows));
}

void ExpectSameRows(const CPgResult& copied, const CPgResult& selected, size_t piece)
{
    SCOPED_TRACE("pieces of " + std::to_string(piece) + " bytes");
    ASSERT_EQ(copied.Rows(), selected.Rows());
    ASSERT_EQ(copied.Columns(), kColumns);
    for (int r = 0; r < selected.Rows(); ++r) {
        for (int c = 0; c < kColumns; ++c) {
            ASSERT_EQ(copied.IsNull(r, c), selected.IsNull(r, c)) << r << "," << c;
            ASSERT_EQ(copied.View(r, c), selected.View(r, c)) << r << "," << c;
        }
        EXPECT_EQ(copied.Int64(r, 0), selected.Int64(r, 0));
        EXPECT_EQ(copied.Int64(r, 1), selected.Int64(r, 1));
    }
}
}

TEST(CopyRows, TheServersOutputReadsAsItsBinaryResultInAnyPieces)
{
    MakeTable();
    auto connection = Connect();
    const CPgResult selected = connection->Exec(kSelect, {}, true);
    ASSERT_EQ(selected.Rows(), 304);
    const std::string plain = CopyStream(*connection);
    std::string stepwise;
    {
        int waits = 0;
        CPgConnection::WaitScope scope(*connection, [&waits] { return ++waits > 0; });
        stepwise = CopyStream(*connection);
    }
    EXPECT_EQ(stepwise, plain);
    for (const size_t piece : {0u, 1u, 2u, 3u, 7u, 19u, 4096u})
        ExpectSameRows(ReadInPieces(plain, piece), selected, piece);
    // The rows of several takes gather in one batch.
    const CPgResult copied = ReadInPieces(plain, 0);
    EXPECT_EQ(copied.Int64(0, 0), -9000000000LL);
    EXPECT_EQ(copied.Length(0, 2), 20000);
    EXPECT_EQ(copied.Text(1, 3), CString("Zürich"));
    EXPECT_TRUE(copied.IsNull(2, 3));
    EXPECT_FALSE(copied.IsNull(2, 2));
    EXPECT_EQ(copied.Length(2, 2), 0);
}

TEST(CopyRows, AStreamThatBreaksItsLayoutIsRefused)
{
    MakeTable();
    auto connection = Connect();
    const std::string good = CopyStream(*connection);
    ASSERT_GT(good.size(), 40u);
    // The header is 19 bytes; the first row's count of fields follows, then
    // its first field's length.
    const auto with = [&good](size_t at, const std::string& bytes) {
        std::string s = good;
        s.replace(at, bytes.size(), bytes);
        return s;
    };
    const struct {
        const char* what;
        std::string stream;
    } cases[] = {
        {"nothing", ""},
        {"another signature", with(0, "PGCOPY\n\377\r\t")},
        {"oids in every row", with(11, std::string("\0\1\0\0", 4))},
        {"a critical flag", with(11, std::string("\0\0\0\1", 4))},
        {"another count of fields", with(19, std::string("\0\3", 2))},
        {"a length below NULL's", with(21, std::string("\xff\xff\xff\xfe", 4))},
        {"a length beyond the stream", with(21, std::string("\x7f\0\0\0", 4))},
        {"no trailer", good.substr(0, good.size() - 2)},
        {"cut within a row", good.substr(0, 30)},
        {"bytes after the trailer", good + std::string("\0", 1)},
        {"a second trailer", good + std::string("\xff\xff", 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const size_t piece : {0u, 1u, 5u}) {
            EXPECT_THROW(ReadInPieces(c.stream, piece), CPgError);
        }
    }
}

TEST(CopyRows, ACopyStoppedFailedOrThrownAtLeavesTheConnectionReady)
{
    MakeTable();
    CThrowawayPgCluster::ForTests().Psql("DROP TABLE IF EXISTS copied_many; CREATE TABLE copied_many AS "
                                 "SELECT k, repeat('v', 100) AS v FROM generate_series(1, 100000) k;");
    auto connection = Connect();
    const std::string copyMany = "COPY (SELECT k, v FROM copied_many) TO STDOUT (FORMAT binary)";
    int taken = 0;
    {
        CPgConnection::WaitScope scope(*connection, [] { return true; });
        // Stopped at the first piece: the rest is dropped, not left on the wire.
        connection->CopyOut(copyMany, [&taken](const char*, size_t) { return ++taken < 1; });
        EXPECT_EQ(taken, 1);
        EXPECT_EQ(connection->Exec("SELECT count(*) FROM copied_many").Int64(0, 0), 100000);
        // What the taker throws comes after the output was read.
        EXPECT_THROW(connection->CopyOut(copyMany, [](const char*, size_t) -> bool { throw std::runtime_error("x"); }),
                     std::runtime_error);
        EXPECT_EQ(connection->Exec("SELECT 2").Int64(0, 0), 2);
    }
    try {
        connection->CopyOut("COPY (SELECT * FROM no_such_table) TO STDOUT (FORMAT binary)",
                            [](const char*, size_t) { return true; });
        ADD_FAILURE() << "a missing table was copied";
    } catch (const CPgError& e) {
        EXPECT_EQ(e.GetKind(), CPgError::kNoTable);
    }
    EXPECT_TRUE(connection->IsOpen());
    EXPECT_EQ(connection->Exec("SELECT 3").Int64(0, 0), 3);
    EXPECT_EQ(CopyStream(*connection).size() > 0, true);
}
