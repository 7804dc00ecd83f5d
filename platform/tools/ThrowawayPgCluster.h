// A throwaway PostgreSQL cluster with PostGIS for the programs the build runs
// against a real server (the tests of the database layers, the benchmarks):
// made by initdb in a temporary folder, listening on that folder's Unix socket
// and on 127.0.0.1 only, with the extension created in its one database;
// stopped and removed when the program ends. One cluster serves a whole
// program (ForTests(), ForBenchmarks()), so that each pays its start once.
//
// The superuser "postgres" connects through the socket without a password.
// With a superuser password, every role needs its password over TCP, so that
// a wrong one is refused as on a team's server; without, TCP trusts too. Run
// as root, the server's programs run as the system user postgres, as they
// refuse root. No flush to the disk, but each commit's log is written before
// the commit returns: Stop() kills the server, and what was committed must
// outlive it as it would a real server's crash.
#pragma once

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

class CThrowawayPgCluster {
public:
    static constexpr const char* kSuperuser = "postgres";
    // The tests' cluster: its database and the superuser's password over TCP.
    static constexpr const char* kTestDatabase = "kvtest";
    static constexpr const char* kTestPassword = "kvsecret";
    // The benchmarks' cluster: its database, everyone trusted.
    static constexpr const char* kBenchDatabase = "kvbench";

    struct Options {
        std::string database;
        std::string superPassword;   // empty: no password asked over TCP either
        std::string extraConf;       // lines added to postgresql.conf
    };

    explicit CThrowawayPgCluster(Options options) : m_Options(std::move(options))
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kvpgXXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::system_error(errno, std::generic_category(), "cannot make the cluster's folder " + pattern);
        m_Folder = pattern;
        m_Data = m_Folder + "/data";
        if (geteuid() == 0) {
            // The server refuses root: its folder becomes the postgres user's.
            const passwd* pg = getpwnam("postgres");
            if (!pg)
                throw std::runtime_error("there is no system user postgres to run the throwaway cluster");
            if (chown(m_Folder.c_str(), pg->pw_uid, pg->pw_gid) != 0)
                throw std::system_error(errno, std::generic_category(), "cannot hand the cluster's folder over");
            m_RunAs = "runuser -u postgres -- ";
        }
        Run(ServerBin() + "/initdb -D " + m_Data + " -U " + kSuperuser + " -A trust -E UTF8 --no-locale --no-sync >" +
            m_Folder + "/initdb.log 2>&1");
        if (!m_Options.superPassword.empty()) {
            std::ofstream hba(m_Data + "/pg_hba.conf", std::ios::trunc);
            hba << "local all all trust\nhost all all 127.0.0.1/32 scram-sha-256\n";
        }
        {
            std::ofstream conf(m_Data + "/postgresql.conf", std::ios::app);
            conf << "listen_addresses = '127.0.0.1'\nunix_socket_directories = '" << m_Folder
                 << "'\nfsync = off\nfull_page_writes = off\n"
                 << m_Options.extraConf;
        }
        // A port of its own: another program's cluster may hold the first tried.
        const int base = 20000 + (int)(getpid() % 20000);
        for (int attempt = 0; attempt < 20 && m_Port == 0; ++attempt) {
            const int port = base + attempt * 7;
            if (TryStart(port))
                m_Port = port;
        }
        if (m_Port == 0)
            throw std::runtime_error("the throwaway cluster did not start; see " + m_Folder + "/server.log");
        Psql("postgres", "CREATE DATABASE " + m_Options.database + ";");
        std::string setUp = "CREATE EXTENSION postgis;";
        if (!m_Options.superPassword.empty())
            setUp += std::string(" ALTER ROLE ") + kSuperuser + " PASSWORD '" + m_Options.superPassword + "';";
        Psql(m_Options.database.c_str(), setUp);
    }
    ~CThrowawayPgCluster()
    {
        if (m_Running)
            std::system((m_RunAs + ServerBin() + "/pg_ctl -D " + m_Data + " -m immediate -w stop >/dev/null 2>&1").c_str());
        std::error_code error;
        std::filesystem::remove_all(m_Folder, error);
    }
    CThrowawayPgCluster(const CThrowawayPgCluster&) = delete;
    CThrowawayPgCluster& operator=(const CThrowawayPgCluster&) = delete;

    // The test program's cluster, made at the first call.
    static CThrowawayPgCluster& ForTests()
    {
        static std::unique_ptr<CThrowawayPgCluster> cluster = std::make_unique<CThrowawayPgCluster>(
            Options{kTestDatabase, kTestPassword, "shared_buffers = 16MB\nmax_connections = 40\n"});
        return *cluster;
    }
    // The benchmark program's cluster, made at the first call.
    static CThrowawayPgCluster& ForBenchmarks()
    {
        static std::unique_ptr<CThrowawayPgCluster> cluster =
            std::make_unique<CThrowawayPgCluster>(Options{kBenchDatabase, std::string(), std::string()});
        return *cluster;
    }

    int Port() const { return m_Port; }
    // The folder of the Unix socket.
    const std::string& Folder() const { return m_Folder; }
    const std::string& Database() const { return m_Options.database; }
    // libpq connection text of the superuser through the socket, to the
    // cluster's database unless `database` is given.
    std::string ConnInfo(const char* database = nullptr) const
    {
        return "host=" + m_Folder + " port=" + std::to_string(m_Port) +
               " dbname=" + (database ? std::string(database) : m_Options.database) + " user=" + kSuperuser;
    }

    // Runs `sql` with psql as the superuser; its output, rows unaligned and
    // fields separated by '|'. Throws when psql fails.
    std::string Psql(const char* database, const std::string& sql) const
    {
        const std::string script = m_Folder + "/script.sql";
        {
            std::ofstream out(script, std::ios::trunc);
            out << sql << "\n";
        }
        chmod(script.c_str(), 0644);
        const std::string output = m_Folder + "/psql.out";
        const std::string command = ServerBin() + "/psql -X -q -A -t -v ON_ERROR_STOP=1 -h " + m_Folder + " -p " +
                                    std::to_string(m_Port) + " -U " + kSuperuser + " -d " + database + " -f " +
                                    script + " >" + output + " 2>&1";
        const int rc = std::system(command.c_str());
        std::ifstream in(output);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (rc != 0)
            throw std::runtime_error("psql failed: " + text);
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text;
    }
    std::string Psql(const std::string& sql) const { return Psql(m_Options.database.c_str(), sql); }

    // Stops the server at once (as a crash or a cut cable would end it) and
    // starts it again on the same port and folder.
    void Stop()
    {
        Run(ServerBin() + "/pg_ctl -D " + m_Data + " -m immediate -w stop >>" + m_Folder + "/server.log 2>&1");
        m_Running = false;
    }
    void Start()
    {
        // The port of a server just stopped may still be held a moment.
        for (int attempt = 0; attempt < 10; ++attempt) {
            if (TryStart(m_Port))
                return;
            sleep(1);
        }
        throw std::runtime_error("the throwaway cluster did not start again; see " + m_Folder + "/server.log");
    }

private:
    static std::string ServerBin()
    {
        if (const char* bin = std::getenv("KV_PG_BIN"))
            return bin;
        return "/usr/lib/postgresql/15/bin";
    }
    void Run(const std::string& command) const
    {
        const std::string full = m_RunAs + command;
        if (std::system(full.c_str()) != 0)
            throw std::runtime_error("failed: " + full);
    }
    bool TryStart(int port)
    {
        const std::string command = m_RunAs + ServerBin() + "/pg_ctl -D " + m_Data + " -o \"-p " +
                                    std::to_string(port) + "\" -l " + m_Folder + "/server.log -w -t 60 start >/dev/null 2>&1";
        m_Running = std::system(command.c_str()) == 0;
        return m_Running;
    }

    Options m_Options;
    std::string m_Folder;
    std::string m_Data;
    std::string m_RunAs;
    int m_Port = 0;
    bool m_Running = false;
};
