// The benchmarks' own PostgreSQL server: a cluster made by initdb in a
// temporary folder, reached through a Unix socket there (and 127.0.0.1 only),
// with PostGIS in its database "kvbench"; stopped and removed at exit. Run as
// root, the server's programs run as the system user postgres. No flush to
// the disk: the figures are of the work, not of the machine's disk.
#pragma once

#include <libpq-fe.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

class CBenchPgCluster {
public:
    static constexpr const char* kDatabase = "kvbench";
    static constexpr const char* kUser = "postgres";

    // The program's cluster, started at the first call.
    static CBenchPgCluster& Get()
    {
        // A function-local static is built at the first Get and destroyed at program exit, which
        // is when the destructor stops the server and removes its folder.
        static CBenchPgCluster cluster;
        return cluster;
    }
    const std::string& Folder() const { return m_Folder; }
    int Port() const { return m_Port; }
    std::string ConnInfo(const char* database = kDatabase) const
    {
        // With the folder path as host, libpq connects through the Unix socket in that folder, the
        // one postgresql.conf names below.
        return "host=" + m_Folder + " port=" + std::to_string(m_Port) + " dbname=" + database + " user=" + kUser;
    }

private:
    CBenchPgCluster()
    {
        const char* bin = std::getenv("KV_PG_BIN");
        m_Bin = bin ? bin : "/usr/lib/postgresql/15/bin";
        std::string pattern = (std::filesystem::temp_directory_path() / "kvbenchpgXXXXXX").string();
        // mkdtemp replaces the XXXXXX in place and creates the folder, so pattern then holds the
        // real path.
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("no folder for the benchmarks' server");
        m_Folder = pattern;
        // initdb refuses to run as root, so as root the folder is handed to postgres and every
        // server command is prefixed with runuser.
        if (geteuid() == 0) {
            const passwd* owner = getpwnam("postgres");
            if (!owner || chown(m_Folder.c_str(), owner->pw_uid, owner->pw_gid) != 0)
                throw std::runtime_error("the benchmarks' server folder cannot go to the user postgres");
            m_As = "runuser -u postgres -- ";
        }
        const std::string data = m_Folder + "/data";
        // With trust authentication, Exec's connections log in without a password.
        Run(m_As + m_Bin + "/initdb -D " + data + " -U " + kUser + " -A trust -E UTF8 --no-locale --no-sync >" +
            m_Folder + "/initdb.log 2>&1");
        // Lines appended last override earlier settings of the same name in the file.
        std::ofstream(data + "/postgresql.conf", std::ios::app)
            << "listen_addresses = '127.0.0.1'\nunix_socket_directories = '" << m_Folder
            << "'\nfsync = off\nfull_page_writes = off\n";
        // There are up to 20 tries, 11 ports apart, from a base taken from the pid; pid 12345
        // tries 52345, 52356, and so on. pg_ctl -w waits up to 60 s and fails when the server does
        // not come up, which moves on to the next port.
        for (int tried = 0; tried < 20 && m_Port == 0; ++tried) {
            const int port = 40000 + (int)(getpid() % 15000) + tried * 11;
            if (std::system((m_As + m_Bin + "/pg_ctl -D " + data + " -o \"-p " + std::to_string(port) + "\" -l " +
                             m_Folder + "/server.log -w -t 60 start >/dev/null 2>&1")
                                .c_str()) == 0)
                m_Port = port;
        }
        if (m_Port == 0)
            throw std::runtime_error("the benchmarks' server did not start; see " + m_Folder + "/server.log");
        // The new database is created from the maintenance database postgres, and PostGIS is then
        // installed inside the new one.
        Exec("postgres", std::string("CREATE DATABASE ") + kDatabase);
        Exec(kDatabase, "CREATE EXTENSION postgis");
    }
    ~CBenchPgCluster()
    {
        // Only a started server is stopped; immediate mode skips the shutdown checkpoint.
        if (m_Port != 0)
            std::system((m_As + m_Bin + "/pg_ctl -D " + m_Folder + "/data -m immediate -w stop >/dev/null 2>&1").c_str());
        std::error_code ignored;
        std::filesystem::remove_all(m_Folder, ignored);
    }
    CBenchPgCluster(const CBenchPgCluster&) = delete;
    CBenchPgCluster& operator=(const CBenchPgCluster&) = delete;

    static void Run(const std::string& command)
    {
        if (std::system(command.c_str()) != 0)
            throw std::runtime_error("failed: " + command);
    }
    void Exec(const char* database, const std::string& sql) const
    {
        // Each call opens its own connection; a failed connection shows up as a status other than
        // PGRES_COMMAND_OK. The message is copied before PQfinish frees the connection that holds
        // it.
        PGconn* conn = PQconnectdb(ConnInfo(database).c_str());
        PGresult* result = PQexec(conn, sql.c_str());
        const bool done = PQresultStatus(result) == PGRES_COMMAND_OK;
        const std::string error = PQerrorMessage(conn);
        PQclear(result);
        PQfinish(conn);
        if (!done)
            throw std::runtime_error(sql + ": " + error);
    }

    std::string m_Bin;
    std::string m_Folder;
    std::string m_As;
    int m_Port = 0;
};
