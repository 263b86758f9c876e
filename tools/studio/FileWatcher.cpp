#include "FileWatcher.hpp"

#include "StudioError.hpp"

#include <cerrno>
#include <cstring>
#include <sys/inotify.h>
#include <unistd.h>

namespace Studio {

namespace {

// Written and closed, renamed into the folder, or linked there.
constexpr uint32_t watchedEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_MODIFY;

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
    ::close(fd);
}

void FileWatcher::watch(const std::filesystem::path& folder)
{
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
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0) {
            return;
        }
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            const auto folder = folders.find(event->wd);
            if (folder == folders.end() || event->len == 0 || (event->mask & IN_ISDIR) != 0) {
                continue;
            }
            const std::string name(event->name);
            if (!editorScratch(name)) {
                pending[folder->second / name] = now;
            }
        }
    }
}

std::vector<std::filesystem::path> FileWatcher::changed(Clock::time_point now)
{
    drain(now);
    std::vector<std::filesystem::path> settled;
    for (auto it = pending.begin(); it != pending.end();) {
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
