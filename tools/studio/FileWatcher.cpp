/*
 * Turns the events of one non-blocking inotify descriptor into settled file changes. drain reads
 * everything queued and stamps each file's path in pending with the time it was seen. changed
 * calls drain, then hands back and removes the entries whose quiet time has passed. untilSettled
 * tells how long the oldest entry still waits. wakeOnEvents can add a thread that blocks in epoll
 * on the inotify descriptor and an eventfd. The destructor signals that eventfd, joins the thread
 * and only then closes the descriptors.
 */
#include "FileWatcher.hpp"

#include "StudioError.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace Studio {

namespace {

// Written and closed, renamed into the folder, or linked there.
constexpr uint32_t watchedEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_MODIFY;

// Beyond the names the header lists, this also drops ".swx" and ".tmp" endings and any name
// containing ".studio-", so "show.json.tmp" is never reported.
bool editorScratch(const std::string& name)
{
    if (name.empty() || name.front() == '.' || name.back() == '~') {
        return true;
    }
    const auto endsWith = [&name](const char* tail) {
        const std::size_t n = std::strlen(tail);
        return name.size() >= n && name.compare(name.size() - n, n, tail) == 0;
    };
    return endsWith(".swp") || endsWith(".swx") || endsWith(".tmp") || name.find(".studio-") != std::string::npos;
}

} // namespace

FileWatcher::FileWatcher(Clock::duration quiet)
    : fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    , quiet(quiet)
{
    if (fd < 0) {
        throw StudioError(std::string("cannot watch files (inotify): ") + std::strerror(errno));
    }
}

FileWatcher::~FileWatcher()
{
    // Writing 1 to the eventfd makes epoll_wait return the stop event, so the thread returns and
    // join cannot block for ever; EINTR retries the write.
    if (waker.joinable()) {
        const uint64_t one = 1;
        while (::write(stopFd, &one, sizeof one) < 0 && errno == EINTR) {
        }
        waker.join();
    }
    // waitFd and stopFd stay -1 unless wakeOnEvents ran; fd is always open here, because the
    // constructor throws otherwise.
    for (const int open : {waitFd, stopFd}) {
        if (open >= 0) {
            ::close(open);
        }
    }
    ::close(fd);
}

void FileWatcher::wakeOnEvents(std::function<void()> wake)
{
    if (waker.joinable()) {
        throw StudioError("the file watcher wakes one loop only");
    }
    waitFd = ::epoll_create1(EPOLL_CLOEXEC);
    stopFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (waitFd < 0 || stopFd < 0) {
        throw StudioError(std::string("cannot wait for file changes (epoll): ") + std::strerror(errno));
    }
    // Edge-triggered: the inotify queue stays readable until the studio reads
    // it between frames; each new arrival wakes the thread once, a queue
    // waiting to be read does not wake it again (no spinning).
    epoll_event queued {};
    queued.events = EPOLLIN | EPOLLET;
    queued.data.fd = fd;
    epoll_event stop {};
    stop.events = EPOLLIN;
    stop.data.fd = stopFd;
    if (::epoll_ctl(waitFd, EPOLL_CTL_ADD, fd, &queued) < 0 || ::epoll_ctl(waitFd, EPOLL_CTL_ADD, stopFd, &stop) < 0) {
        throw StudioError(std::string("cannot wait for file changes (epoll): ") + std::strerror(errno));
    }
    // The thread copies the descriptors and the callback rather than capturing this, so it reads
    // no member the studio thread changes.
    waker = std::thread([waitFd = waitFd, stopFd = stopFd, inotifyFd = fd, wake = std::move(wake)] {
        for (;;) {
            epoll_event events[2];
            const int got = ::epoll_wait(waitFd, events, 2, -1);
            // On EINTR, got is -1, so the loop below runs no times and the wait starts again; any
            // other error ends the thread.
            if (got < 0 && errno != EINTR) {
                return;
            }
            bool arrived = false;
            for (int i = 0; i < got; ++i) {
                // A stop wins even when inotify events came back in the same wait.
                if (events[i].data.fd == stopFd) {
                    return;
                }
                arrived = arrived || events[i].data.fd == inotifyFd;
            }
            if (arrived) {
                wake();
            }
        }
    });
}

FileWatcher::Clock::duration FileWatcher::untilSettled(Clock::time_point now) const
{
    if (pending.empty()) {
        return Clock::duration::zero();
    }
    Clock::time_point earliest = pending.begin()->second;
    for (const auto& [file, at] : pending) {
        earliest = std::min(earliest, at);
    }
    // Example: with a quiet of 30 ms and the oldest stamp 10 ms ago, this gives 20 ms; a rename,
    // stamped now - quiet, gives zero.
    return std::max(Clock::duration::zero(), earliest + quiet - now);
}

void FileWatcher::watch(const std::filesystem::path& folder)
{
    // IN_ONLYDIR makes a path that is not a folder fail here; the returned watch descriptor maps
    // later events back to their folder.
    const int wd = ::inotify_add_watch(fd, folder.c_str(), watchedEvents | IN_ONLYDIR);
    if (wd < 0) {
        throw StudioError("cannot watch " + folder.string() + ": " + std::strerror(errno));
    }
    folders[wd] = folder;
}

void FileWatcher::drain(Clock::time_point now)
{
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        // The loop ends when read fails, which on this non-blocking descriptor means the queue is
        // empty, or when read returns 0.
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0) {
            return;
        }
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // Each record is the fixed header plus len bytes of padded name, so the offset moves
            // past both before any skip below.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            const auto folder = folders.find(event->wd);
            // Unknown watches, events on the watched folder itself (len 0) and events on
            // subfolders are skipped.
            if (folder == folders.end() || event->len == 0 || (event->mask & IN_ISDIR) != 0) {
                continue;
            }
            const std::string name(event->name);
            // A later event for the same path overwrites its stamp, so the quiet time starts
            // again.
            if (!editorScratch(name)) {
                // Renamed into place, a file is whole at once (an atomic save):
                // no quiet to wait for, unless more events for it follow.
                pending[folder->second / name] = (event->mask & IN_MOVED_TO) != 0 ? now - quiet : now;
            }
        }
    }
}

std::vector<std::filesystem::path> FileWatcher::changed(Clock::time_point now)
{
    drain(now);
    std::vector<std::filesystem::path> settled;
    for (auto it = pending.begin(); it != pending.end();) {
        // Example: with a quiet of 30 ms, a file stamped at 100 ms is returned by the first call
        // whose now is 130 ms or later; iterating the path-keyed map yields the sorted order.
        if (now - it->second >= quiet) {
            settled.push_back(it->first);
            it = pending.erase(it);
        } else {
            ++it;
        }
    }
    return settled;
}

} // namespace Studio
