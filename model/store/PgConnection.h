// One connection to a PostgreSQL server through libpq, and the results of its
// statements. Every value goes to the server as a bound parameter, never
// pasted into the statement's text; names go in quoted (PgIdentifier.h).
// Failures throw CPgError, whose message is written for the user: the
// server's own text stays in its detail, never shown in a message box.
#pragma once

#include "platform/base/Afx.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct pg_conn;
struct pg_result;

// What the user gives to reach a server, as psql users keep it: a service of
// ~/.pg_service.conf, or host, port, database and user (each empty for the
// library's default), and the SSL mode. A password is never part of it: it is
// given to Connect alone, and libpq reads ~/.pgpass for one not given.
struct PgConnectionSettings {
    CString service;
    CString host;
    CString port;
    CString database;
    CString user;
    CString sslMode;

    bool operator==(const PgConnectionSettings& other) const;
    bool operator!=(const PgConnectionSettings& other) const { return !(*this == other); }
    // "service NAME", else "user@host:port/database" with the parts given.
    CString Describe() const;
};

class CPgError {
public:
    enum Kind {
        kUnreachable,     // no server answers at the address, or the connection broke
        kAuthentication,  // user name or password refused
        kNoDatabase,      // the database does not exist
        kNoPostgis,       // the database has no PostGIS
        kPermission,      // the role may not do it
        kNoTable,         // the table is gone or was never there
        kCancelled,       // the user cancelled
        kBadTable,        // a table this program cannot take as a layer
        kFieldsChanged,   // another editor changed the table's fields: the user must choose
        kOther,
    };
    CPgError(Kind kind, CString message, std::string detail = std::string(), std::string sqlState = std::string())
        : m_Kind(kind), m_Message(std::move(message)), m_Detail(std::move(detail)), m_SqlState(std::move(sqlState))
    {
    }
    Kind GetKind() const { return m_Kind; }
    // One sentence for the user.
    const CString& GetMessage() const { return m_Message; }
    // The server's or the library's own text, for a log.
    const std::string& GetDetail() const { return m_Detail; }
    const std::string& GetSqlState() const { return m_SqlState; }

private:
    Kind m_Kind;
    CString m_Message;
    std::string m_Detail;
    std::string m_SqlState;
};

// Rows read from a COPY's binary output (PgCopyRows.h): field c of row r
// lies at starts[r * columns + c] in `bytes`, lengths[...] bytes long (-1
// for NULL). Cleared for the next rows with its memory kept: memory taken
// from the system afresh for every batch cost as much as reading it.
struct PgCopiedRows {
    int columns = 0;
    int rows = 0;
    std::string bytes;
    std::vector<size_t> starts;
    std::vector<int> lengths;

    void Clear()
    {
        rows = 0;
        bytes.clear();
        starts.clear();
        lengths.clear();
    }
};

// A result of one statement, or rows of a COPY's binary output; columns read
// in the format asked for (binary numbers are big-endian on the wire and are
// read so here).
class CPgResult {
public:
    explicit CPgResult(pg_result* result = nullptr) : m_Result(result) {}
    // Copied rows, every column binary.
    explicit CPgResult(std::unique_ptr<PgCopiedRows> rows) : m_Copied(std::move(rows)) {}
    ~CPgResult();
    CPgResult(CPgResult&& other) noexcept
        : m_Result(std::exchange(other.m_Result, nullptr)), m_Copied(std::move(other.m_Copied))
    {
    }
    CPgResult& operator=(CPgResult&& other) noexcept;
    CPgResult(const CPgResult&) = delete;
    CPgResult& operator=(const CPgResult&) = delete;

    int Rows() const;
    int Columns() const;
    bool IsNull(int row, int column) const;
    const char* Data(int row, int column) const;
    int Length(int row, int column) const;
    std::string_view View(int row, int column) const { return {Data(row, column), (size_t)Length(row, column)}; }
    CString Text(int row, int column) const { return CString(Data(row, column), Length(row, column)); }
    // A binary smallint, integer or bigint (by its length), or a text number.
    long long Int64(int row, int column) const;
    // A binary double precision (8 bytes), or a text number.
    double Double(int row, int column) const;
    bool Bool(int row, int column) const;
    // Rows changed by an INSERT, UPDATE or DELETE.
    long long AffectedRows() const;
    CString ColumnName(int column) const;
    // The SQLSTATE of a refused statement's result; empty for none.
    std::string SqlState() const;
    // The storage of copied rows, given back for the next rows to be read
    // into; null for a statement's result.
    std::unique_ptr<PgCopiedRows> TakeCopiedRows() { return std::move(m_Copied); }

private:
    bool IsBinary(int column) const;
    size_t Field(int row, int column) const { return (size_t)row * (size_t)m_Copied->columns + (size_t)column; }
    pg_result* m_Result = nullptr;
    std::unique_ptr<PgCopiedRows> m_Copied;
};

// One parameter of a statement: null, text, or bytes sent in binary.
struct PgParam {
    std::optional<std::string> value;
    bool binary = false;

    static PgParam Null() { return PgParam{}; }
    static PgParam Text(std::string text) { return PgParam{std::move(text), false}; }
    static PgParam Int(long long v) { return PgParam{std::to_string(v), false}; }
    static PgParam Bytes(const void* data, size_t size)
    {
        return PgParam{std::string(static_cast<const char*>(data), size), true};
    }
};

struct PgNotification {
    std::string channel;
    std::string payload;
    int backendPid = 0;
};

class CPgConnection {
public:
    ~CPgConnection();
    CPgConnection(const CPgConnection&) = delete;
    CPgConnection& operator=(const CPgConnection&) = delete;

    // Connects without blocking the caller for long: `keepAlive` is called
    // between waits of at most 50 ms and returns false to cancel (kCancelled).
    // The server must answer within `timeoutSeconds`. `password` is used for
    // this connection only; empty leaves it to ~/.pgpass or the server.
    static std::unique_ptr<CPgConnection> Connect(const PgConnectionSettings& settings, const CString& password,
                                                  int timeoutSeconds, const std::function<bool()>& keepAlive);

    const PgConnectionSettings& GetSettings() const { return m_Settings; }
    // The role the server knows this connection by.
    CString GetUser() const;
    int GetBackendPid() const;
    // Whether the connection still stands as far as the library knows.
    bool IsOpen() const;
    // Whether it stands, or was closed at a cancel and opens again at its
    // next use: one to share with another layer of the server.
    bool IsUsable() const { return IsOpen() || m_Dropped; }
    // Connects again with the same settings and password, blocking at most
    // the timeout (under a WaitScope in its steps, a Cancel thrown as
    // kCancelled); false when the server still cannot be reached.
    bool Reconnect();
    // Counts the connections made: a new one listens on every channel
    // followed, but what was notified while none stood is not known.
    unsigned GetGeneration() const { return m_Generation; }
    // Whether a statement or a read waiting in steps (WaitScope) holds the
    // connection: nothing else may be sent on it, nor its input read.
    bool InUse() const { return m_Scopes.load() > 0; }
    // True once for each loss of the connection the library noticed (the
    // server stopped, the cable cut), so that the user is told once, not at
    // every look; a connection that stands again may be lost and told again.
    bool TakeLoss();

    CPgResult Exec(const std::string& sql);
    CPgResult Exec(const std::string& sql, const std::vector<PgParam>& params, bool binaryResult = false);
    // A statement prepared once per connection under `name`, run with `params`.
    CPgResult ExecPrepared(const std::string& name, const std::string& sql, const std::vector<PgParam>& params,
                           bool binaryResult = false);
    // Runs `sql`, a COPY ... TO STDOUT, handing each piece of its output to
    // `take` as it comes, waited for as Exec's answer is. `take` returns
    // false to stop: the rest of the output is read and dropped, so that the
    // connection stays ready (a scope's keep-alive may still give that wait
    // up). What `take` throws is thrown once the output was read; the
    // statement's own failure throws CPgError.
    void CopyOut(const std::string& sql, const std::function<bool(const char*, size_t)>& take);
    // Sends statements of one prepared name without waiting for each result
    // (the library's pipeline mode); `run` is called with a sender, then each
    // result is handed to `take` in order. A failed statement throws after
    // the pipeline has been read to its end. Under a WaitScope its waits go
    // in steps as Exec's do, a Cancel closing the connection.
    void Pipeline(const std::string& name, const std::string& sql, int count,
                  const std::function<std::vector<PgParam>(int)>& params,
                  const std::function<void(int, const CPgResult&)>& take);

    void Begin()
    {
        m_RowsWritten.clear();
        Exec("BEGIN");
    }
    void Commit() { Exec("COMMIT"); }

    // The rows the layers of this connection wrote in the transaction under
    // way, by table oid and key text: the version each writer read, the one
    // the row has now, and whether a second layer of the same table (another
    // of its geometry columns) wrote it too. So that the second meets its own
    // map's write, not another editor's, and both read the row again after
    // the commit. Cleared as a transaction begins; kept past the commit for
    // the layers' taking of it.
    struct WrittenRow {
        long long before = 0;
        long long now = 0;
        const void* writer = nullptr;
        bool shared = false;
    };
    std::map<std::pair<long long, std::string>, WrittenRow>& RowsWritten() { return m_RowsWritten; }
    // The same rows once committed, kept while the connection lives: the
    // versions the map's own saves moved each through, and the last. A layer
    // still holding one of those (its save came later, the other layer's
    // alone before) meets its map's own save, not another editor's.
    struct CommittedRow {
        std::vector<long long> before;
        long long now = 0;
    };
    std::map<std::pair<long long, std::string>, CommittedRow>& RowsCommitted() { return m_RowsCommitted; }
    // Never throws: a broken connection has no transaction left to end, and
    // one given up under a WaitScope is closed, which rolls back as well.
    void Rollback();

    // Follows `channel` for one more taker; every connection made again
    // listens on it anew, until each taker let it go (Unlisten).
    void Listen(const std::string& channel);
    // One taker of `channel` lets it go; with none left, what arrives of it
    // is dropped. Never throws, never waits for the server.
    void Unlisten(const std::string& channel);
    // The notifications of `channel` that arrived, without waiting; those of
    // other channels stay for their takers. A connection closed at a cancel
    // is opened again here, without holding the caller for long: over
    // several calls if need be, and given up (a loss, TakeLoss) when the
    // server does not answer within the timeout.
    std::vector<PgNotification> TakeNotifications(const std::string& channel);

    // ---- statements sent ahead, for a taker that must never wait for the
    // server (the map's timer, a reserve of ids running low): sent without
    // waiting, their answer taken later once it came. One at a time per
    // connection; any other statement first waits for it (as it would have
    // waited for the server anyway), keeping its answer for its taker.
    // The ticket of the statement sent, 0 when it cannot be now (in use,
    // another ahead, not open, a transaction open).
    unsigned SendAhead(const std::string& sql, const std::vector<PgParam>& params, bool binaryResult = false);
    enum class AheadState { Waiting, Arrived, Failed };
    // Without waiting: Arrived with its result in `result`; Failed when the
    // server refused it or the connection it went on is gone (send it again).
    AheadState TakeAhead(unsigned ticket, CPgResult& result);
    // A taker that goes lets its answer go.
    void ForgetAhead(unsigned ticket);

    // The error of a failed result or connection, classified for the user.
    static CPgError ErrorOf(pg_conn* conn, pg_result* result, const CString& what);

    // The keep-alive of the scope that lives (none without one): for a
    // helper thread's taker, which waits in steps on the scope's thread.
    std::function<bool()> GetKeepAlive() const { return m_KeepAlive; }

    // While a scope lives, Exec and ExecPrepared wait for the server in steps
    // of at most 50 ms and call `keepAlive` between them. False gives the
    // statement up (kCancelled) and closes the connection: a server that does
    // not answer cannot be asked to cancel, and one that does rolls back the
    // connection's open transaction when it goes, so nothing is left half
    // written. Its next use opens it again (no loss to tell), so that other
    // layers sharing it go on with their channels followed. While a scope
    // lives the connection is in use (InUse).
    class WaitScope {
    public:
        WaitScope(CPgConnection& connection, std::function<bool()> keepAlive);
        ~WaitScope();
        WaitScope(const WaitScope&) = delete;
        WaitScope& operator=(const WaitScope&) = delete;

    private:
        CPgConnection& m_Connection;
        std::function<bool()> m_Previous;
    };

private:
    CPgConnection() = default;
    // The result of the statement `send` sent (the last, as PQexec gives it),
    // waited for as the keep-alive asks, or at once without one.
    pg_result* Await(bool sent);
    // Whether the statement about to be sent is waited for in steps (a
    // WaitScope lives); the socket is then not blocking.
    bool Stepwise();
    // Prepares `sql` as `name` once per connection.
    void Prepare(const std::string& name, const std::string& sql);
    // Waits for `events` on the socket, for at most one step under a scope;
    // the events that came. A Cancel gives up (GiveUp), `held` cleared.
    int WaitForSocket(short events, pg_result* held);
    // Sends what the library holds; false when the connection broke.
    bool FlushStepwise();
    // Closes the connection the user gave up waiting for; throws kCancelled.
    [[noreturn]] void GiveUp(pg_result* held);
    bool Open(const std::function<bool()>& keepAlive);
    // Opening in steps: started, then stepped, waiting at most `waitMs` for
    // the server at each step.
    enum class OpenStep { Pending, Opened, Failed, TimedOut };
    bool StartOpen();
    OpenStep StepOpen(int waitMs);
    void FinishOpen();
    // A connection closed at a cancel, opened again before a statement.
    void ReopenDropped();
    // The same for a taker that must not wait: a few steps at each call.
    void ResumeDroppedInSteps();
    void CheckLost();
    // Reads the answer of the statement ahead as far as it came, or (`wait`)
    // to its end, in steps under a scope; kept for its taker.
    void PumpAhead(bool wait);
    void FinishAhead(bool arrived);
    // The connection closes: the statement ahead is gone with it.
    void DropAhead();
    void CheckResult(pg_result* result, const CString& what);

    pg_conn* m_Conn = nullptr;
    PgConnectionSettings m_Settings;
    CString m_Password;
    int m_Timeout = 10;
    std::vector<std::string> m_Prepared;
    std::vector<PgNotification> m_Notifications;
    bool m_LossTold = false;
    std::function<bool()> m_KeepAlive;
    // The channels followed, each with its takers.
    std::map<std::string, int> m_Channels;
    // Closed at a cancel: to be opened again, the server not known lost.
    bool m_Dropped = false;
    unsigned m_Generation = 0;
    std::map<std::pair<long long, std::string>, WrittenRow> m_RowsWritten;
    std::map<std::pair<long long, std::string>, CommittedRow> m_RowsCommitted;
    std::atomic<int> m_Scopes{0};
    int m_Polling = 0;   // the library's polling state of an opening under way
    std::chrono::steady_clock::time_point m_Deadline;
    // The statement ahead on the wire (0: none), what of its answer came,
    // and the answers complete, by ticket, until taken.
    unsigned m_AheadTicket = 0;
    unsigned m_LastTicket = 0;
    bool m_AheadForgotten = false;   // its taker went: its answer is dropped
    pg_result* m_AheadKept = nullptr;
    struct AheadAnswer {
        bool arrived = false;
        CPgResult result;
    };
    std::map<unsigned, AheadAnswer> m_AheadDone;
};
