// The file watch over inotify: one instance per watch, one thread blocked in
// poll() on it and on an eventfd that ends the thread.
#include "platform/base/FileWatch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>

namespace {
constexpr uint32_t kFileEvents = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVE_SELF | IN_DELETE_SELF;
constexpr uint32_t kFolderEvents = IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_MOVE_SELF | IN_DELETE_SELF;
}

CFileWatch::CFileWatch(const std::string& path) : m_path(path)
{
    const std::filesystem::path file(path);
    m_folder = file.has_parent_path() ? file.parent_path().string() : std::string(".");
    m_name = file.filename().string();
    m_notify = inotify_init1(IN_CLOEXEC);
    m_wake = eventfd(0, EFD_CLOEXEC);
    if (m_notify < 0 || m_wake < 0)
        return;
    // Set before the caller's first read, so that no change after it is missed.
    m_folderWatch = inotify_add_watch(m_notify, m_folder.c_str(), kFolderEvents | IN_ONLYDIR);
    if (m_folderWatch < 0)
        return;
    WatchFile();
    m_watching.store(true, std::memory_order_release);
    m_thread = std::thread(&CFileWatch::Run, this);
}

CFileWatch::~CFileWatch()
{
    if (m_thread.joinable()) {
        const uint64_t one = 1;
        while (write(m_wake, &one, sizeof one) < 0 && errno == EINTR) {
        }
        m_thread.join();
    }
    if (m_notify >= 0)
        close(m_notify);
    if (m_wake >= 0)
        close(m_wake);
}

void CFileWatch::WatchFile()
{
    // A missing file has no watch; the folder tells when it comes.
    m_fileWatch = inotify_add_watch(m_notify, m_path.c_str(), kFileEvents);
}

void CFileWatch::Run()
{
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
        pollfd fds[2] = {{m_notify, POLLIN, 0}, {m_wake, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[1].revents)
            return;
        const ssize_t length = read(m_notify, buffer, sizeof buffer);
        if (length <= 0) {
            if (length < 0 && errno == EINTR)
                continue;
            break;
        }
        bool changed = false, lost = false;
        for (ssize_t at = 0; at < length;) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            const char* name = buffer + at + sizeof event;
            at += (ssize_t)(sizeof event + event.len);
            if (event.mask & IN_Q_OVERFLOW)
                lost = true;
            else if (event.wd == m_folderWatch) {
                if (event.mask & (IN_MOVE_SELF | IN_DELETE_SELF | IN_IGNORED))
                    lost = true;
                else if (event.len && m_name == name)
                    changed = true;
            } else if (event.wd == m_fileWatch && !(event.mask & IN_IGNORED))
                changed = true;
        }
        if (lost)
            break;
        if (changed) {
            // The file may be another inode now; watch it before the count
            // moves, so that a write after the caller's next read is counted.
            WatchFile();
            m_generation.fetch_add(1, std::memory_order_acq_rel);
        }
    }
    // The watch no longer tells every change.
    m_watching.store(false, std::memory_order_release);
    m_generation.fetch_add(1, std::memory_order_acq_rel);
}
