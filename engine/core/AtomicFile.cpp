#include "core/AtomicFile.hpp"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <random>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace Tarnvel {

namespace {

[[noreturn]] void fail(const std::string& path, int error, const std::string& temp)
{
    if (!temp.empty()) {
        ::unlink(temp.c_str());
    }
    throw std::system_error(error, std::generic_category(), "cannot write " + path);
}

// The rename itself survives a power cut only once the folder is synced too.
void syncFolderOf(const std::string& path)
{
    std::string::size_type slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Beside the target, so the rename stays on one file system; O_EXCL makes a
// name already taken a retry, never a write through someone else's file.
std::string uniqueSuffix()
{
    thread_local std::mt19937_64 random(std::random_device{}());
    static std::atomic<unsigned long> count = 0;
    char text[48];
    std::snprintf(text, sizeof text, "%ld.%lu.%06llx", static_cast<long>(::getpid()), ++count,
        static_cast<unsigned long long>(random() & 0xffffff));
    return text;
}

} // namespace

void writeFileAtomically(const std::string& path, const std::string& bytes)
{
    // A file that is replaced keeps its permissions; a new one gets what the
    // process's umask gives 0666, applied by open() itself (the umask is the
    // process's, never changed here).
    struct stat existing {};
    const bool replacing = ::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
    std::string temp;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        temp = path + ".tmp" + uniqueSuffix();
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && (errno != EEXIST || attempt >= 100)) {
            fail(path, errno, "");
        }
    }
    if (replacing && ::fchmod(fd, existing.st_mode & 07777) != 0) {
        int error = errno;
        ::close(fd);
        fail(path, error, temp);
    }

    size_t written = 0;
    while (written < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            int error = errno;
            ::close(fd);
            fail(path, error, temp);
        }
        written += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0) {
        int error = errno;
        ::close(fd);
        fail(path, error, temp);
    }
    if (::close(fd) != 0) {
        fail(path, errno, temp);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        fail(path, errno, temp);
    }
    syncFolderOf(path);
}

} // namespace Tarnvel
