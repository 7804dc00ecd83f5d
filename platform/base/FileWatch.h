// A watch on one file that tells, without a system call, whether the file may
// have changed since a moment the caller noted: a thread of the watch takes the
// system's change notifications of the file and of its folder (a replacement
// by rename, a removal, a new file of that name) and counts them.
//
// Invariants:
// - Generation() moves on every notification about the file taken after the
//   watch was set; a caller that noted it before reading the file reads again
//   when it moves. A change is counted once the watch's thread has taken its
//   notification, normally within microseconds of the write.
// - When no watch could be set, or the watch lost track of the file (its
//   folder moved or removed, notifications lost), Watching() is false for good
//   and the caller checks the file itself.
// - Generation() and Watching() may be read from any thread; construction and
//   destruction belong to one owner.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

class CFileWatch {
public:
    explicit CFileWatch(const std::string& path);
    ~CFileWatch();
    CFileWatch(const CFileWatch&) = delete;
    CFileWatch& operator=(const CFileWatch&) = delete;

    const std::string& Path() const { return m_path; }
    bool Watching() const { return m_watching.load(std::memory_order_acquire); }
    unsigned long long Generation() const { return m_generation.load(std::memory_order_acquire); }

private:
    void Run();
    // Watches the file itself again (its inode may be new after a rename).
    void WatchFile();

    std::string m_path, m_folder, m_name;
    int m_notify = -1;   // the notification instance
    int m_wake = -1;     // written by the destructor to end the thread
    int m_folderWatch = -1;
    int m_fileWatch = -1;
    std::atomic<bool> m_watching{false};
    std::atomic<unsigned long long> m_generation{0};
    std::thread m_thread;
};
