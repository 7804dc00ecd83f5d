// libpq behind the store: connecting without blocking the window's loop for
// long, statements with bound parameters, prepared statements kept per
// connection, the pipeline of a save, notifications, and every failure
// turned into one sentence a user can act on.
#include "model/store/PgConnection.h"

#include "model/store/PgNames.h"

#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <deque>
#include <exception>

// ---------------------------------------------------------------- settings
bool PgConnectionSettings::operator==(const PgConnectionSettings& other) const
{
    return service == other.service && host == other.host && port == other.port && database == other.database &&
           user == other.user && sslMode == other.sslMode;
}

CString PgConnectionSettings::Describe() const
{
    if (!service.IsEmpty())
        return "service " + service;
    CString text;
    if (!user.IsEmpty())
        text += user + "@";
    text += host.IsEmpty() ? CString("localhost") : host;
    if (!port.IsEmpty())
        text += ":" + port;
    if (!database.IsEmpty())
        text += "/" + database;
    return text;
}

// ---------------------------------------------------------------- results
CPgResult::~CPgResult()
{
    if (m_Result)
        PQclear(m_Result);
}

CPgResult& CPgResult::operator=(CPgResult&& other) noexcept
{
    if (this != &other) {
        if (m_Result)
            PQclear(m_Result);
        m_Result = std::exchange(other.m_Result, nullptr);
        m_Copied = std::move(other.m_Copied);
    }
    return *this;
}

int CPgResult::Rows() const
{
    if (m_Copied)
        return m_Copied->rows;
    return m_Result ? PQntuples(m_Result) : 0;
}

int CPgResult::Columns() const
{
    if (m_Copied)
        return m_Copied->columns;
    return m_Result ? PQnfields(m_Result) : 0;
}

bool CPgResult::IsNull(int row, int column) const
{
    if (m_Copied)
        return m_Copied->lengths[Field(row, column)] < 0;
    return PQgetisnull(m_Result, row, column) != 0;
}

const char* CPgResult::Data(int row, int column) const
{
    if (!m_Copied)
        return PQgetvalue(m_Result, row, column);
    // As libpq gives a NULL: an empty text.
    const size_t field = Field(row, column);
    return m_Copied->lengths[field] < 0 ? "" : m_Copied->bytes.data() + m_Copied->starts[field];
}

int CPgResult::Length(int row, int column) const
{
    if (m_Copied)
        return std::max(0, m_Copied->lengths[Field(row, column)]);
    return PQgetlength(m_Result, row, column);
}

bool CPgResult::IsBinary(int column) const
{
    return m_Copied || PQfformat(m_Result, column) == 1;
}

namespace {
unsigned long long BigEndian(const char* p, int length)
{
    unsigned long long v = 0;
    for (int i = 0; i < length; ++i)
        v = (v << 8) | (unsigned char)p[i];
    return v;
}
}

long long CPgResult::Int64(int row, int column) const
{
    if (IsNull(row, column))
        return 0;
    const char* p = Data(row, column);
    if (!IsBinary(column))
        return std::strtoll(p, nullptr, 10);
    const int length = Length(row, column);
    const unsigned long long v = BigEndian(p, length);
    switch (length) {
    case 2:
        return (short)(unsigned short)v;
    case 4:
        return (int)(unsigned int)v;
    case 8:
        return (long long)v;
    default:
        return 0;
    }
}

double CPgResult::Double(int row, int column) const
{
    if (IsNull(row, column))
        return 0.0;
    const char* p = Data(row, column);
    if (!IsBinary(column))
        return std::strtod(p, nullptr);
    if (Length(row, column) != 8)
        return 0.0;
    const unsigned long long bits = BigEndian(p, 8);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

bool CPgResult::Bool(int row, int column) const
{
    if (IsNull(row, column))
        return false;
    const char* p = Data(row, column);
    return IsBinary(column) ? p[0] != 0 : p[0] == 't';
}

long long CPgResult::AffectedRows() const
{
    const char* text = m_Result ? PQcmdTuples(m_Result) : "";
    return *text ? std::strtoll(text, nullptr, 10) : 0;
}

std::string CPgResult::SqlState() const
{
    const char* state = m_Result ? PQresultErrorField(m_Result, PG_DIAG_SQLSTATE) : nullptr;
    return state ? state : "";
}

CString CPgResult::ColumnName(int column) const
{
    // Copied rows come without their columns' names.
    const char* name = m_Result ? PQfname(m_Result, column) : nullptr;
    return name ? CString(name) : CString();
}

// ---------------------------------------------------------------- errors
namespace {
bool Contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}
}

CPgError CPgConnection::ErrorOf(pg_conn* conn, pg_result* result, const CString& what)
{
    std::string detail = result ? PQresultErrorMessage(result) : (conn ? PQerrorMessage(conn) : "");
    if (detail.empty() && conn)
        detail = PQerrorMessage(conn);
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const std::string sqlState = state ? state : "";
    const std::string cls = sqlState.substr(0, 2);

    if (sqlState == "28P01" || sqlState == "28000" || Contains(detail, "password authentication failed") ||
        Contains(detail, "no password supplied") || (Contains(detail, "role \"") && Contains(detail, "does not exist")))
        return CPgError(CPgError::kAuthentication,
                        "The server refused the user name or the password: " + what + " was not done.", detail,
                        sqlState);
    if (sqlState == "3D000" || (Contains(detail, "database \"") && Contains(detail, "does not exist")))
        return CPgError(CPgError::kNoDatabase, "The database does not exist on the server: " + what + " was not done.",
                        detail, sqlState);
    if (sqlState == "42501")
        return CPgError(CPgError::kPermission,
                        "The server's role for this connection may not do this: " + what + " was not done.", detail,
                        sqlState);
    if (sqlState == "42P01")
        return CPgError(CPgError::kNoTable, "The table is not on the server (any more): " + what + " was not done.",
                        detail, sqlState);
    // No server was asked: telling the user to check that it runs would send her the wrong way.
    if (sqlState.empty() && (Contains(detail, "definition of service") || Contains(detail, "service file")))
        return CPgError(CPgError::kUnreachable,
                        "The service is not defined in ~/.pg_service.conf or the system's service file: " + what +
                            " was not done.",
                        detail, sqlState);
    // The server answered but the SSL mode chosen cannot be met: told as
    // unreachable, the user would look for a server that runs fine.
    if (sqlState.empty() && Contains(detail, "does not support SSL"))
        return CPgError(CPgError::kOther,
                        "The server does not offer SSL, which the SSL mode asks for: " + what +
                            " was not done. Choose the SSL mode prefer or disable, or ask the server's "
                            "administrator to turn SSL on.",
                        detail, sqlState);
    if (sqlState.empty() && Contains(detail, "certificate"))
        return CPgError(CPgError::kOther,
                        "The server's certificate could not be checked as the SSL mode asks (verify-ca and "
                        "verify-full need its authority's certificate in ~/.postgresql/root.crt): " +
                            what + " was not done.",
                        detail, sqlState);
    if (cls == "08" || cls == "57" || (conn && PQstatus(conn) == CONNECTION_BAD) || sqlState.empty())
        return CPgError(CPgError::kUnreachable,
                        "The database server cannot be reached: " + what +
                            " was not done. Check the address and that the server runs, then try again.",
                        detail, sqlState);
    return CPgError(CPgError::kOther, "The database server refused this: " + what + " was not done.", detail,
                    sqlState);
}

void CPgConnection::CheckResult(pg_result* result, const CString& what)
{
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_PIPELINE_SYNC)
        return;
    CPgError error = ErrorOf(m_Conn, result, what);
    if (result)
        PQclear(result);
    throw error;
}

// ---------------------------------------------------------------- connecting
CPgConnection::~CPgConnection()
{
    DropAhead();
    if (m_Conn)
        PQfinish(m_Conn);
}

std::unique_ptr<CPgConnection> CPgConnection::Connect(const PgConnectionSettings& settings, const CString& password,
                                                      int timeoutSeconds, const std::function<bool()>& keepAlive)
{
    std::unique_ptr<CPgConnection> connection(new CPgConnection());
    connection->m_Settings = settings;
    connection->m_Password = password;
    connection->m_Timeout = std::max(1, timeoutSeconds);
    if (!connection->Open(keepAlive)) {
        CPgError error = ErrorOf(connection->m_Conn, nullptr, "connecting to " + settings.Describe());
        throw error;
    }
    return connection;
}

namespace {
std::string ListenSql(const std::string& channel)
{
    return "LISTEN " + QuoteIdentifier(CString(channel.c_str()));
}
}

bool CPgConnection::StartOpen()
{
    DropAhead();
    if (m_Conn) {
        PQfinish(m_Conn);
        m_Conn = nullptr;
    }
    m_Prepared.clear();
    std::vector<std::pair<std::string, std::string>> given;
    const auto add = [&given](const char* key, const CString& value) {
        if (!value.IsEmpty())
            given.emplace_back(key, value.GetString());
    };
    add("service", m_Settings.service);
    add("host", m_Settings.host);
    add("port", m_Settings.port);
    add("dbname", m_Settings.database);
    add("user", m_Settings.user);
    add("sslmode", m_Settings.sslMode);
    add("password", m_Password);
    given.emplace_back("connect_timeout", std::to_string(m_Timeout));
    // A server whose host vanished (a cut cable, a dead machine) never closes
    // the connection: these end a statement waiting on it within about half
    // a minute, where the system's own defaults would wait for hours. Unix
    // sockets ignore them.
    given.emplace_back("keepalives", "1");
    given.emplace_back("keepalives_idle", "15");
    given.emplace_back("keepalives_interval", "5");
    given.emplace_back("keepalives_count", "3");
    given.emplace_back("tcp_user_timeout", "30000");
    given.emplace_back("application_name", "Terravue Desktop");
    std::vector<const char*> keys, values;
    for (const auto& [key, value] : given) {
        keys.push_back(key.c_str());
        values.push_back(value.c_str());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    m_Conn = PQconnectStartParams(keys.data(), values.data(), 0);
    if (!m_Conn || PQstatus(m_Conn) == CONNECTION_BAD)
        return false;
    // The library does not time a connection made step by step: the deadline
    // is kept here, so that a server that never answers is given up.
    m_Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(m_Timeout);
    m_Polling = PGRES_POLLING_WRITING;
    return true;
}

CPgConnection::OpenStep CPgConnection::StepOpen(int waitMs)
{
    if (m_Polling == PGRES_POLLING_FAILED)
        return OpenStep::Failed;
    pollfd fd{PQsocket(m_Conn), (short)(m_Polling == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
    const int ready = fd.fd >= 0 ? ::poll(&fd, 1, waitMs) : 0;
    if (ready > 0 || fd.fd < 0)
        m_Polling = PQconnectPoll(m_Conn);
    else if (std::chrono::steady_clock::now() > m_Deadline)
        return OpenStep::TimedOut;
    if (m_Polling == PGRES_POLLING_OK) {
        FinishOpen();
        return OpenStep::Opened;
    }
    return m_Polling == PGRES_POLLING_FAILED ? OpenStep::Failed : OpenStep::Pending;
}

void CPgConnection::FinishOpen()
{
    PQsetClientEncoding(m_Conn, "UTF8");
    // The server's notices are no message for the user (nor for a terminal).
    PQsetNoticeProcessor(m_Conn, [](void*, const char*) {}, nullptr);
    // Shortest exact texts of doubles, whatever the server's own setting.
    PQclear(PQexec(m_Conn, "SET extra_float_digits = 3"));
    // Dates as YYYY-MM-DD, the form a DATE field holds, whatever the server's own style.
    PQclear(PQexec(m_Conn, "SET DateStyle = ISO"));
    // bytea as \x and hex digits, which order as its bytes (a table's bytea
    // key is held so), whatever the server's own setting.
    PQclear(PQexec(m_Conn, "SET bytea_output = hex"));
    // A connection made again follows what the one before followed.
    for (const auto& [channel, takers] : m_Channels)
        PQclear(PQexec(m_Conn, ListenSql(channel).c_str()));
    m_Dropped = false;
    ++m_Generation;
}

bool CPgConnection::Open(const std::function<bool()>& keepAlive)
{
    if (!StartOpen())
        return false;
    for (;;) {
        const OpenStep step = StepOpen(50);
        if (step == OpenStep::Opened)
            return true;
        if (step == OpenStep::Failed)
            return false;
        if (keepAlive && !keepAlive())
            throw CPgError(CPgError::kCancelled, "Connecting to " + m_Settings.Describe() + " was cancelled.");
        if (step == OpenStep::TimedOut)
            throw CPgError(CPgError::kUnreachable,
                           "The database server " + m_Settings.Describe() + " did not answer within " +
                               CString(std::to_string(m_Timeout).c_str()) +
                               " seconds. Check the address and that the server runs, then try again.");
    }
}

void CPgConnection::ReopenDropped()
{
    if (IsOpen() || !m_Dropped)
        return;
    // Once: a server that does not answer now is lost, told as such; one
    // the user stopped waiting for is tried again at the next use.
    m_Dropped = false;
    try {
        Open(m_KeepAlive);
    } catch (const CPgError& e) {
        DropAhead();
        if (m_Conn) {
            PQfinish(m_Conn);
            m_Conn = nullptr;
        }
        m_Dropped = e.GetKind() == CPgError::kCancelled;
        throw;
    }
}

bool CPgConnection::Reconnect()
{
    m_Dropped = false;
    try {
        // Under a scope the connecting waits as the statements do.
        return Open(m_KeepAlive);
    } catch (const CPgError& e) {
        if (e.GetKind() != CPgError::kCancelled)
            return false;
        // Given up: closed at a cancel, as a statement given up leaves it.
        DropAhead();
        PQfinish(m_Conn);
        m_Conn = nullptr;
        m_Dropped = true;
        throw;
    }
}

bool CPgConnection::TakeLoss()
{
    // Nothing is known while in use (a read's thread may be closing it);
    // closed at a cancel is no loss.
    if (InUse() || m_Dropped)
        return false;
    // A stopped server's last message and the end of its socket are two
    // reads apart: this one meets the end that the last read left.
    if (IsOpen())
        PQconsumeInput(m_Conn);
    if (IsOpen()) {
        m_LossTold = false;
        return false;
    }
    if (m_LossTold)
        return false;
    m_LossTold = true;
    return true;
}

bool CPgConnection::IsOpen() const
{
    return m_Conn && PQstatus(m_Conn) == CONNECTION_OK;
}

CString CPgConnection::GetUser() const
{
    return m_Conn ? CString(PQuser(m_Conn)) : CString();
}

int CPgConnection::GetBackendPid() const
{
    return m_Conn ? PQbackendPID(m_Conn) : 0;
}

// ---------------------------------------------------------------- statements
void CPgConnection::CheckLost()
{
    ReopenDropped();
    if (!IsOpen())
        throw CPgError(CPgError::kUnreachable, "The connection to the database server " + m_Settings.Describe() +
                                                   " is lost. Check that the server runs, then try again.");
    // The library takes one statement at a time: the one ahead is answered first.
    PumpAhead(true);
}

CPgResult CPgConnection::Exec(const std::string& sql)
{
    CheckLost();
    pg_result* result = Stepwise() ? Await(PQsendQuery(m_Conn, sql.c_str())) : PQexec(m_Conn, sql.c_str());
    CheckResult(result, "the request");
    return CPgResult(result);
}

namespace {
struct BoundParams {
    std::vector<const char*> values;
    std::vector<int> lengths;
    std::vector<int> formats;
    explicit BoundParams(const std::vector<PgParam>& params)
    {
        for (const PgParam& p : params) {
            values.push_back(p.value ? p.value->data() : nullptr);
            lengths.push_back(p.value ? (int)p.value->size() : 0);
            formats.push_back(p.binary ? 1 : 0);
        }
    }
};
}

CPgResult CPgConnection::Exec(const std::string& sql, const std::vector<PgParam>& params, bool binaryResult)
{
    CheckLost();
    const BoundParams bound(params);
    pg_result* result =
        Stepwise() ? Await(PQsendQueryParams(m_Conn, sql.c_str(), (int)params.size(), nullptr, bound.values.data(),
                                              bound.lengths.data(), bound.formats.data(), binaryResult ? 1 : 0))
                    : PQexecParams(m_Conn, sql.c_str(), (int)params.size(), nullptr, bound.values.data(),
                                   bound.lengths.data(), bound.formats.data(), binaryResult ? 1 : 0);
    CheckResult(result, "the request");
    return CPgResult(result);
}

CPgResult CPgConnection::ExecPrepared(const std::string& name, const std::string& sql,
                                      const std::vector<PgParam>& params, bool binaryResult)
{
    CheckLost();
    Prepare(name, sql);
    const BoundParams bound(params);
    pg_result* result =
        Stepwise() ? Await(PQsendQueryPrepared(m_Conn, name.c_str(), (int)params.size(), bound.values.data(),
                                                bound.lengths.data(), bound.formats.data(), binaryResult ? 1 : 0))
                    : PQexecPrepared(m_Conn, name.c_str(), (int)params.size(), bound.values.data(),
                                     bound.lengths.data(), bound.formats.data(), binaryResult ? 1 : 0);
    CheckResult(result, "the request");
    return CPgResult(result);
}

void CPgConnection::CopyOut(const std::string& sql, const std::function<bool(const char*, size_t)>& take)
{
    CheckLost();
    const bool stepwise = Stepwise();
    pg_result* started = nullptr;
    if (!stepwise) {
        started = PQexec(m_Conn, sql.c_str());
    } else if (PQsendQuery(m_Conn, sql.c_str()) && FlushStepwise()) {
        while (PQisBusy(m_Conn)) {
            if (WaitForSocket(POLLIN, nullptr) != 0 && !PQconsumeInput(m_Conn))
                break;   // the connection broke: the result says so
        }
        started = PQgetResult(m_Conn);
    }
    if (!started || PQresultStatus(started) != PGRES_COPY_OUT) {
        // Refused: its error once its results were read to their end.
        if (stepwise && started)
            PQclear(Await(true));
        CheckResult(started, "the request");
        PQclear(started);
        throw CPgError(CPgError::kOther, "The database server refused this: the request was not done.");
    }
    PQclear(started);
    bool taking = true;
    std::exception_ptr thrown;
    long long dropped = 0;
    for (;;) {
        char* piece = nullptr;
        const int length = PQgetCopyData(m_Conn, &piece, stepwise ? 1 : 0);
        if (length > 0) {
            if (taking) {
                try {
                    taking = take(piece, (size_t)length);
                } catch (...) {
                    thrown = std::current_exception();
                    taking = false;
                }
            }
            PQfreemem(piece);
            // The rest read without a wait still lets the scope give it up.
            if (!taking && m_KeepAlive && ++dropped % 256 == 0 && !m_KeepAlive())
                GiveUp(nullptr);
            continue;
        }
        if (length < 0)
            break;   // its end, or the connection's failure, which its result tells
        if (WaitForSocket(POLLIN, nullptr) != 0 && !PQconsumeInput(m_Conn))
            break;
    }
    pg_result* ended = stepwise ? Await(true) : PQgetResult(m_Conn);
    if (!stepwise)
        for (pg_result* more = ended ? PQgetResult(m_Conn) : nullptr; more; more = PQgetResult(m_Conn))
            PQclear(more);
    if (thrown) {
        PQclear(ended);
        std::rethrow_exception(thrown);
    }
    CheckResult(ended, "the request");
    PQclear(ended);
}

CPgConnection::WaitScope::WaitScope(CPgConnection& connection, std::function<bool()> keepAlive)
    : m_Connection(connection), m_Previous(std::exchange(connection.m_KeepAlive, std::move(keepAlive)))
{
    ++m_Connection.m_Scopes;
}

CPgConnection::WaitScope::~WaitScope()
{
    m_Connection.m_KeepAlive = std::move(m_Previous);
    --m_Connection.m_Scopes;
}

bool CPgConnection::Stepwise()
{
    // A server held by a lock reads nothing more: under a scope no send may
    // wait for it.
    PQsetnonblocking(m_Conn, m_KeepAlive ? 1 : 0);
    return (bool)m_KeepAlive;
}

void CPgConnection::Prepare(const std::string& name, const std::string& sql)
{
    if (std::find(m_Prepared.begin(), m_Prepared.end(), name) != m_Prepared.end())
        return;
    pg_result* prepared = Stepwise() ? Await(PQsendPrepare(m_Conn, name.c_str(), sql.c_str(), 0, nullptr))
                                     : PQprepare(m_Conn, name.c_str(), sql.c_str(), 0, nullptr);
    CheckResult(prepared, "the request");
    PQclear(prepared);
    m_Prepared.push_back(name);
}

void CPgConnection::GiveUp(pg_result* held)
{
    if (held)
        PQclear(held);
    DropAhead();
    PQfinish(m_Conn);
    m_Conn = nullptr;
    m_Prepared.clear();
    // The user ended it: no loss of the server to tell, and its next use opens it again.
    m_Dropped = true;
    throw CPgError(CPgError::kCancelled,
                   "Waiting for the database server " + m_Settings.Describe() + " was cancelled.");
}

int CPgConnection::WaitForSocket(short events, pg_result* held)
{
    pollfd fd{PQsocket(m_Conn), events, 0};
    if (fd.fd < 0)
        return POLLERR;   // no socket left to wait for: the next read says why
    const int ready = ::poll(&fd, 1, m_KeepAlive ? 50 : -1);
    if (m_KeepAlive && !m_KeepAlive())
        GiveUp(held);
    return ready > 0 ? fd.revents : 0;
}

bool CPgConnection::FlushStepwise()
{
    // Reading meanwhile, so that a server answering the first statements
    // while the last ones leave never waits for its own answers to be read.
    for (int left = PQflush(m_Conn); left != 0; left = PQflush(m_Conn)) {
        if (left < 0)
            return false;
        if ((WaitForSocket(POLLIN | POLLOUT, nullptr) & POLLIN) && !PQconsumeInput(m_Conn))
            return false;
    }
    return true;
}

namespace {
// The longest a look reads an answer sent ahead that keeps coming.
constexpr int kAheadReadMs = 10;

// Whether the connection's socket has more to read now.
bool Readable(pg_conn* conn)
{
    pollfd fd{PQsocket(conn), POLLIN, 0};
    return fd.fd >= 0 && ::poll(&fd, 1, 0) > 0;
}

// As PQexec keeps the results of a statement: the first failure, else the last.
void KeepResult(pg_result*& kept, pg_result* result)
{
    const ExecStatusType status = kept ? PQresultStatus(kept) : PGRES_COMMAND_OK;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        PQclear(result);
        return;
    }
    if (kept)
        PQclear(kept);
    kept = result;
}
}

pg_result* CPgConnection::Await(bool sent)
{
    if (!sent || !FlushStepwise())
        return nullptr;   // CheckResult tells the connection's error
    // As PQexec: the first failure, else the last result.
    pg_result* kept = nullptr;
    for (;;) {
        while (PQisBusy(m_Conn)) {
            if (WaitForSocket(POLLIN, kept) != 0 && !PQconsumeInput(m_Conn))
                break;   // the connection broke: the next result says so
        }
        pg_result* result = PQgetResult(m_Conn);
        if (!result)
            break;
        KeepResult(kept, result);
        if (PQstatus(m_Conn) == CONNECTION_BAD)
            break;
    }
    return kept;
}

void CPgConnection::Pipeline(const std::string& name, const std::string& sql, int count,
                             const std::function<std::vector<PgParam>(int)>& params,
                             const std::function<void(int, const CPgResult&)>& take)
{
    if (count <= 0)
        return;
    CheckLost();
    Prepare(name, sql);
    const bool inTransaction = PQtransactionStatus(m_Conn) == PQTRANS_INTRANS;
    if (!PQenterPipelineMode(m_Conn))
        throw ErrorOf(m_Conn, nullptr, "the request");
    // Both sides write before they read: no send may wait for the server,
    // and the waits go in steps as a scope asks.
    PQsetnonblocking(m_Conn, 1);
    // Batches keep both sides' socket buffers from filling while neither
    // reads. Inside a transaction one more batch is out while the results of
    // one are read, so that the server works on it while the next one's rows
    // are read here: a failure aborts the transaction, so that the server
    // writes nothing of a batch sent behind it. Outside one each batch
    // commits at its sync, and none goes out behind a batch not yet read.
    constexpr int kBatch = 256;
    const size_t batchesOut = inTransaction ? 2 : 1;
    std::optional<CPgError> failed;
    // What the caller's `params` threw, thrown again once the connection left
    // the pipeline: a connection left in it would refuse the rollback.
    std::exception_ptr thrown;
    // The end of each batch sent and not yet read, each closed by a sync.
    std::deque<int> out;
    int sent = 0;
    int next = 0;   // the statement whose result comes next
    for (;;) {
        while (sent < count && out.size() < batchesOut && !thrown && !failed) {
            const int last = std::min(count, sent + kBatch);
            for (; sent < last; ++sent) {
                std::vector<PgParam> p;
                try {
                    p = params(sent);
                } catch (...) {
                    thrown = std::current_exception();
                    break;
                }
                const BoundParams bound(p);
                if (!PQsendQueryPrepared(m_Conn, name.c_str(), (int)p.size(), bound.values.data(),
                                         bound.lengths.data(), bound.formats.data(), 0)) {
                    failed = ErrorOf(m_Conn, nullptr, "the request");
                    break;
                }
            }
            PQpipelineSync(m_Conn);
            out.push_back(sent);
        }
        if (out.empty())
            break;
        if (!FlushStepwise()) {
            if (!failed)
                failed = ErrorOf(m_Conn, nullptr, "the request");
            break;
        }
        // The oldest batch's results, up to its sync; after a failure the
        // server answers those sent behind it with errors, read and dropped.
        const int end = out.front();
        out.pop_front();
        for (;;) {
            while (PQisBusy(m_Conn)) {
                if (WaitForSocket(POLLIN, nullptr) != 0 && !PQconsumeInput(m_Conn))
                    break;   // the connection broke: the next result says so
            }
            pg_result* result = PQgetResult(m_Conn);
            if (!result) {
                if (!IsOpen())
                    break;
                continue;   // the end of one statement's results
            }
            const ExecStatusType status = PQresultStatus(result);
            if (status == PGRES_PIPELINE_SYNC) {
                PQclear(result);
                break;
            }
            if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
                if (!failed && next < end)
                    take(next, CPgResult(result));
                else
                    PQclear(result);
            } else {
                if (!failed && status != PGRES_PIPELINE_ABORTED)
                    failed = ErrorOf(m_Conn, result, "the request");
                PQclear(result);
            }
            ++next;
        }
        if (!IsOpen())
            break;
    }
    PQexitPipelineMode(m_Conn);
    PQsetnonblocking(m_Conn, 0);
    if (thrown)
        std::rethrow_exception(thrown);
    if (!failed && !IsOpen())
        failed = ErrorOf(m_Conn, nullptr, "the request");
    if (failed)
        throw *failed;
}

void CPgConnection::Rollback()
{
    m_RowsWritten.clear();
    if (!IsOpen())
        return;
    try {
        PumpAhead(true);
        PQclear(Stepwise() ? Await(PQsendQuery(m_Conn, "ROLLBACK")) : PQexec(m_Conn, "ROLLBACK"));
    } catch (const CPgError&) {
        // Given up: the connection is closed, and the server rolls back with it.
    }
}

void CPgConnection::Listen(const std::string& channel)
{
    ++m_Channels[channel];
    try {
        Exec(ListenSql(channel));
    } catch (const CPgError&) {
        Unlisten(channel);
        throw;
    }
}

void CPgConnection::Unlisten(const std::string& channel)
{
    const auto followed = m_Channels.find(channel);
    if (followed == m_Channels.end() || --followed->second > 0)
        return;
    m_Channels.erase(followed);
    // No UNLISTEN, which would wait for the server (a closing map must not):
    // what still arrives of the channel is dropped as it is read, and a
    // connection made again listens only on what is followed.
    m_Notifications.erase(std::remove_if(m_Notifications.begin(), m_Notifications.end(),
                                         [&channel](const PgNotification& n) { return n.channel == channel; }),
                          m_Notifications.end());
}

void CPgConnection::ResumeDroppedInSteps()
{
    if (!m_Dropped)
        return;
    if (!m_Conn && !StartOpen()) {
        m_Dropped = false;
        return;
    }
    // A few steps at each call: a live server answers each at once, and a
    // silent one holds the caller for a moment only, until the deadline.
    for (int step = 0; step < 10; ++step) {
        switch (StepOpen(10)) {
        case OpenStep::Opened:
            return;
        case OpenStep::Pending:
            continue;
        case OpenStep::Failed:
        case OpenStep::TimedOut:
            // Lost now, told once (TakeLoss) and opened again at the next save.
            m_Dropped = false;
            DropAhead();
            PQfinish(m_Conn);
            m_Conn = nullptr;
            return;
        }
    }
}

std::vector<PgNotification> CPgConnection::TakeNotifications(const std::string& channel)
{
    // What arrives while a statement or a read holds the connection waits in the library.
    if (InUse())
        return {};
    ResumeDroppedInSteps();
    if (IsOpen() && PQconsumeInput(m_Conn)) {
        while (PGnotify* n = PQnotifies(m_Conn)) {
            if (m_Channels.count(n->relname))
                m_Notifications.push_back({n->relname, n->extra ? n->extra : "", n->be_pid});
            PQfreemem(n);
        }
    }
    std::vector<PgNotification> taken;
    const auto mine = std::stable_partition(m_Notifications.begin(), m_Notifications.end(),
                                            [&channel](const PgNotification& n) { return n.channel != channel; });
    taken.assign(std::make_move_iterator(mine), std::make_move_iterator(m_Notifications.end()));
    m_Notifications.erase(mine, m_Notifications.end());
    return taken;
}

// ---------------------------------------------------------------- statements sent ahead
unsigned CPgConnection::SendAhead(const std::string& sql, const std::vector<PgParam>& params, bool binaryResult)
{
    // The one ahead may have been answered meanwhile (one its taker let go
    // has no taker to look for it): its answer read, the next one goes.
    if (m_AheadTicket != 0 && !InUse() && IsOpen())
        PumpAhead(false);
    if (InUse() || m_AheadTicket != 0 || !IsOpen() || PQtransactionStatus(m_Conn) != PQTRANS_IDLE)
        return 0;
    // A server that reads nothing more must not hold the send either.
    PQsetnonblocking(m_Conn, 1);
    const BoundParams bound(params);
    if (!PQsendQueryParams(m_Conn, sql.c_str(), (int)params.size(), nullptr, bound.values.data(),
                           bound.lengths.data(), bound.formats.data(), binaryResult ? 1 : 0))
        return 0;
    if (++m_LastTicket == 0)
        ++m_LastTicket;
    m_AheadTicket = m_LastTicket;
    PumpAhead(false);
    return m_LastTicket;
}

void CPgConnection::FinishAhead(bool arrived)
{
    pg_result* kept = std::exchange(m_AheadKept, nullptr);
    if (std::exchange(m_AheadForgotten, false)) {
        m_AheadTicket = 0;
        if (kept)
            PQclear(kept);
        return;
    }
    const ExecStatusType status = kept ? PQresultStatus(kept) : PGRES_FATAL_ERROR;
    AheadAnswer& answer = m_AheadDone[std::exchange(m_AheadTicket, 0u)];
    answer.arrived = arrived && (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK);
    answer.result = CPgResult(kept);
}

void CPgConnection::DropAhead()
{
    if (m_AheadKept)
        PQclear(std::exchange(m_AheadKept, nullptr));
    m_AheadTicket = 0;
    m_AheadForgotten = false;
    // Answers complete stay for their takers: they came from the server.
}

void CPgConnection::PumpAhead(bool wait)
{
    bool read = false;
    // Without waiting, what came is read on while more keeps coming, for a
    // moment at most: read a piece at each look of the map's timer, an
    // answer of many rows took minutes.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAheadReadMs);
    while (m_AheadTicket != 0) {
        if (!IsOpen()) {
            FinishAhead(false);
            return;
        }
        const int unsent = PQflush(m_Conn);
        if (unsent < 0) {
            FinishAhead(false);
            return;
        }
        if (unsent == 0 && !PQisBusy(m_Conn)) {
            pg_result* result = PQgetResult(m_Conn);
            if (!result) {
                FinishAhead(true);
                return;
            }
            KeepResult(m_AheadKept, result);
            continue;
        }
        if (!wait) {
            // What came so far: the rest at a later look.
            if (read && (std::chrono::steady_clock::now() >= until || !Readable(m_Conn)))
                return;
            read = true;
        } else if (WaitForSocket(unsent ? (short)(POLLIN | POLLOUT) : (short)POLLIN, nullptr) == 0) {
            continue;
        }
        if (!PQconsumeInput(m_Conn)) {
            FinishAhead(false);
            return;
        }
    }
}

CPgConnection::AheadState CPgConnection::TakeAhead(unsigned ticket, CPgResult& result)
{
    if (ticket != 0 && ticket == m_AheadTicket && !InUse())
        PumpAhead(false);
    if (ticket != 0 && ticket == m_AheadTicket)
        return AheadState::Waiting;
    const auto done = m_AheadDone.find(ticket);
    if (done == m_AheadDone.end())
        return AheadState::Failed;
    const bool arrived = done->second.arrived;
    result = std::move(done->second.result);
    m_AheadDone.erase(done);
    return arrived ? AheadState::Arrived : AheadState::Failed;
}

void CPgConnection::ForgetAhead(unsigned ticket)
{
    if (ticket != 0 && ticket == m_AheadTicket)
        m_AheadForgotten = true;
    m_AheadDone.erase(ticket);
}
