// Studio::FileWatcher: tells the studio which files in a few folders were
// changed on disk, by any program. It watches the folders, not the files,
// with inotify, so editors that save by writing a temp file and renaming it
// over the old one are seen too (the rename lands in the folder). A file is
// reported once its events have settled for a short quiet time, so a save
// made of several writes and a rename is one change. Non-blocking: the
// studio asks once per frame; nothing runs between frames (no busy poll).
// Made once by the studio, for the session.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace Studio {

class FileWatcher {
public:
    using Clock = std::chrono::steady_clock;

    // Throws StudioError when inotify is not available.
    explicit FileWatcher(Clock::duration quiet = std::chrono::milliseconds(30));
    ~FileWatcher();

    FileWatcher(const FileWatcher&) = delete;
    FileWatcher& operator=(const FileWatcher&) = delete;

    // Throws StudioError when the folder can't be watched.
    void watch(const std::filesystem::path& folder);

    // Reads what inotify has queued (without waiting) and returns the files
    // whose last event is at least the quiet time old, each once, sorted.
    // Files whose name starts with '.' or ends in '~' or ".swp" (editors'
    // temp and backup files) are left out.
    std::vector<std::filesystem::path> changed(Clock::time_point now = Clock::now());

    // Files seen changing that wait for their quiet time to pass.
    bool settling() const { return !pending.empty(); }
    // The descriptor becomes readable when events are queued.
    int descriptor() const { return fd; }

private:
    void drain(Clock::time_point now);

    int fd = -1;
    Clock::duration quiet;
    std::map<int, std::filesystem::path> folders;
    std::map<std::filesystem::path, Clock::time_point> pending;
};

} // namespace Studio
