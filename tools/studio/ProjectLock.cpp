/*
 * Holds an exclusive flock on "studio.lock" for the life of the object and writes the holder's
 * process id into the file. When another process holds the lock, the constructor reads that id
 * back so its error can name the holder. Every failure path closes the descriptor before throwing,
 * so a failed constructor leaves nothing open.
 */
#include "ProjectLock.hpp"

#include "StudioError.hpp"

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace Studio {

namespace {

// Reads at most 31 bytes from the start of the file, because one byte of the buffer is kept for
// the zero. Trailing spaces and line breaks are dropped, and an unreadable or empty file gives
// "unknown".
std::string holderOf(int descriptor)
{
    char text[32] = {};
    const ssize_t got = ::pread(descriptor, text, sizeof text - 1, 0);
    std::string pid = got > 0 ? std::string(text, static_cast<std::size_t>(got)) : std::string();
    // When the text is all spaces and line breaks, npos + 1 wraps to 0 and everything is erased,
    // so the result becomes "unknown".
    pid.erase(pid.find_last_not_of(" \n") + 1);
    return pid.empty() ? "unknown" : pid;
}

} // namespace

ProjectLock::ProjectLock(const std::filesystem::path& runtimeFolder)
    : path(runtimeFolder / "studio.lock")
{
    descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (descriptor < 0) {
        throw StudioError("cannot make the lock file " + path.string() + ": " + std::strerror(errno));
    }
    // LOCK_NB makes a held lock fail at once with EWOULDBLOCK instead of waiting for the other
    // studio to end.
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        // errno is saved first because holderOf and close may change it.
        const int error = errno;
        const std::string holder = error == EWOULDBLOCK ? holderOf(descriptor) : std::string();
        ::close(descriptor);
        descriptor = -1;
        if (error == EWOULDBLOCK) {
            throw StudioError(runtimeFolder.string() + " is in use by the studio with process id " + holder
                + " (one studio per project and runtime folder)");
        }
        throw StudioError("cannot lock " + path.string() + ": " + std::strerror(error));
    }
    // Ours now: the pid is only for the message of a second studio.
    const std::string pid = std::to_string(::getpid()) + "\n";
    // Truncating first keeps a shorter pid from leaving digits of a longer one. For example,
    // "42\n" written over "123456\n" would otherwise read back as "42\n456\n".
    if (::ftruncate(descriptor, 0) != 0 || ::pwrite(descriptor, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
        const int error = errno;
        ::close(descriptor);
        descriptor = -1;
        throw StudioError("cannot write the lock file " + path.string() + ": " + std::strerror(error));
    }
}

ProjectLock::~ProjectLock()
{
    if (descriptor >= 0) {
        // Closing lets go of the lock; the file stays (removing it would race
        // a second studio that opened it already).
        ::close(descriptor);
    }
}

} // namespace Studio
