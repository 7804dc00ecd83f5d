// HOME pointed at a folder while it lives, as a user's own account: the
// connection library reads ~/.pg_service.conf and ~/.pgpass there.
#pragma once

#include <cstdlib>
#include <string>

class HomeAt {
public:
    explicit HomeAt(const std::string& home)
    {
        if (const char* was = std::getenv("HOME"))
            m_Was = was;
        setenv("HOME", home.c_str(), 1);
    }
    ~HomeAt() { setenv("HOME", m_Was.c_str(), 1); }
    HomeAt(const HomeAt&) = delete;
    HomeAt& operator=(const HomeAt&) = delete;

private:
    std::string m_Was;
};
