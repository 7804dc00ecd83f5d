// A throwaway PostgreSQL cluster with PostGIS for the tests of a program:
// made by initdb in a temporary folder, listening on that folder's Unix
// socket and on 127.0.0.1 only, with the extension created in its database
// "kvtest"; stopped and removed when the program ends. One cluster serves
// every test of a program (Shared()), so each program pays its start once.
//
// The superuser "postgres" connects through the socket without a password;
// over TCP every role needs its password (the superuser's is "kvsecret"), so
// that a wrong one is refused as on a team's server. Run as root, the
// server's programs run as the system user postgres, as they refuse root.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <pwd.h>
#include <stdexcept>
#include <string>
#include <system_error>

namespace testsupport {

class PgTestCluster {
public:
    static constexpr const char* kDatabase = "kvtest";
    static constexpr const char* kSuperuser = "postgres";
    static constexpr const char* kSuperPassword = "kvsecret";

    PgTestCluster()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kvpgXXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::system_error(errno, std::generic_category(), "cannot make the cluster's folder " + pattern);
        m_Folder = pattern;
        m_Data = m_Folder + "/data";
        const std::string bin = ServerBin();
        if (geteuid() == 0) {
            // The server refuses root: its folder becomes the postgres user's.
            const passwd* pg = getpwnam("postgres");
            if (!pg)
                throw std::runtime_error("there is no system user postgres to run the test cluster");
            if (chown(m_Folder.c_str(), pg->pw_uid, pg->pw_gid) != 0)
                throw std::system_error(errno, std::generic_category(), "cannot hand the cluster's folder over");
            m_RunAs = "runuser -u postgres -- ";
        }
        Run(bin + "/initdb -D " + m_Data + " -U " + kSuperuser + " -A trust -E UTF8 --no-locale --no-sync >" +
            m_Folder + "/initdb.log 2>&1");
        std::ofstream hba(m_Data + "/pg_hba.conf", std::ios::trunc);
        hba << "local all all trust\nhost all all 127.0.0.1/32 scram-sha-256\n";
        hba.close();
        // No flush to the disk, but each commit's log is written before the
        // commit returns: Stop() kills the server, and what was committed must
        // outlive it as it would a real server's crash.
        std::ofstream conf(m_Data + "/postgresql.conf", std::ios::app);
        conf << "listen_addresses = '127.0.0.1'\nunix_socket_directories = '" << m_Folder
             << "'\nfsync = off\nfull_page_writes = off\nshared_buffers = 16MB\n"
                "max_connections = 40\n";
        conf.close();
        // A port of its own: another program's cluster may hold the first tried.
        const int base = 20000 + (int)(getpid() % 20000);
        for (int attempt = 0; attempt < 20 && m_Port == 0; ++attempt) {
            const int port = base + attempt * 7;
            if (TryStart(port))
                m_Port = port;
        }
        if (m_Port == 0)
            throw std::runtime_error("the test cluster did not start; see " + m_Folder + "/server.log");
        Psql("postgres", std::string("CREATE DATABASE ") + kDatabase + ";");
        Psql(kDatabase, std::string("CREATE EXTENSION postgis; ALTER ROLE ") + kSuperuser + " PASSWORD '" +
                            kSuperPassword + "';");
    }
    ~PgTestCluster()
    {
        if (m_Running)
            Stop();
        std::error_code error;
        std::filesystem::remove_all(m_Folder, error);
    }
    PgTestCluster(const PgTestCluster&) = delete;
    PgTestCluster& operator=(const PgTestCluster&) = delete;

    // The cluster of this test program, made at the first call.
    static PgTestCluster& Shared()
    {
        static std::unique_ptr<PgTestCluster> cluster = std::make_unique<PgTestCluster>();
        return *cluster;
    }

    int Port() const { return m_Port; }
    const std::string& SocketFolder() const { return m_Folder; }
    // libpq connection text of the superuser through the socket.
    std::string SocketConnInfo(const char* database = kDatabase) const
    {
        return "host=" + m_Folder + " port=" + std::to_string(m_Port) + " dbname=" + database + " user=" +
               kSuperuser;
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
    std::string Psql(const std::string& sql) const { return Psql(kDatabase, sql); }

    // Stops the server at once (as a crash or a cut cable would end it) and
    // starts it again on the same port and folder.
    void Stop()
    {
        Run(m_RunAs + ServerBin() + "/pg_ctl -D " + m_Data + " -m immediate -w stop >>" + m_Folder +
            "/server.log 2>&1");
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
        throw std::runtime_error("the test cluster did not start again; see " + m_Folder + "/server.log");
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
        const std::string full = command.rfind(m_RunAs, 0) == 0 ? command : m_RunAs + command;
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

    std::string m_Folder;
    std::string m_Data;
    std::string m_RunAs;
    int m_Port = 0;
    bool m_Running = false;
};

}
