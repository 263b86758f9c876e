// Studio::FileWatcher: tells the studio which files in a few folders were
// changed on disk, by any program. It watches the folders, not the files,
// with inotify, so editors that save by writing a temp file and renaming it
// over the old one are seen too (the rename lands in the folder). A file is
// reported once its events have settled for a short quiet time, so a save
// made of several writes is one change; one renamed into place is whole and
// reported at once. Non-blocking: the studio asks once per frame. A loop
// that sleeps until input comes can have the watcher wake it when events
// arrive (a thread of the watcher's own that only waits, then calls back);
// nothing else runs between frames.
// Made once by the studio, for the session.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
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
    // whose last event is at least the quiet time old or was their rename
    // into the folder, each once, sorted.
    // Files whose name starts with '.' or ends in '~' or ".swp" (editors'
    // temp and backup files) are left out.
    std::vector<std::filesystem::path> changed(Clock::time_point now = Clock::now());

    // Calls wake from the watcher's thread when events arrive in the watched
    // folders (a burst once or a few times, and never again for events that
    // wait to be read): wake must be safe to call from any thread, as
    // glfwPostEmptyEvent is. Once per watcher; throws StudioError when the
    // thread's wait can't be set up. The thread ends with the watcher.
    void wakeOnEvents(std::function<void()> wake);

    // Files seen changing that wait for their quiet time to pass.
    bool settling() const { return !pending.empty(); }
    // How long until the next of those is reported (zero when none waits).
    Clock::duration untilSettled(Clock::time_point now = Clock::now()) const;

private:
    void drain(Clock::time_point now);

    int fd = -1;
    // The waking thread's wait (the inotify queue and a stop signal) and the
    // thread itself, when asked for.
    int waitFd = -1;
    int stopFd = -1;
    std::thread waker;
    Clock::duration quiet;
    std::map<int, std::filesystem::path> folders;
    std::map<std::filesystem::path, Clock::time_point> pending;
};

} // namespace Studio
