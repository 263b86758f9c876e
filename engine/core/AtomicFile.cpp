#include "core/AtomicFile.hpp"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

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

} // namespace

void writeFileAtomically(const std::string& path, const std::string& bytes)
{
    std::string pattern = path + ".tmpXXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0) {
        fail(path, errno, "");
    }
    std::string temp(name.data());

    // mkstemp makes the file private; give it the usual permissions.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);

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
