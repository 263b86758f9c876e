#include "OutputFile.hpp"

#include "CaptureError.hpp"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Temp names pending, in fixed storage so that the signal handler can reach
// them without allocating. At most a few outputs are open at once.
constexpr size_t maxPending = 8;
constexpr size_t maxPath = 4096;
std::array<std::array<char, maxPath>, maxPending> pendingPaths {};
std::array<volatile sig_atomic_t, maxPending> pendingUsed {};

int reserveSlot(const std::string& path)
{
    if (path.size() >= maxPath) {
        return -1;
    }
    for (size_t i = 0; i < maxPending; ++i) {
        if (!pendingUsed[i]) {
            std::memcpy(pendingPaths[i].data(), path.c_str(), path.size() + 1);
            pendingUsed[i] = 1;
            return static_cast<int>(i);
        }
    }
    return -1;
}

void releaseSlot(int slot)
{
    if (slot >= 0) {
        pendingUsed[static_cast<size_t>(slot)] = 0;
    }
}

extern "C" void removePendingAndDie(int sig)
{
    for (size_t i = 0; i < maxPending; ++i) {
        if (pendingUsed[i]) {
            ::unlink(pendingPaths[i].data());
        }
    }
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

[[noreturn]] void cannotWrite(const std::string& path, int error)
{
    throw CaptureError("cannot write " + path + ": " + std::strerror(error));
}

} // namespace

OutputFile::OutputFile(std::string path)
    : target(std::move(path))
{
    std::string pattern = target + ".tmpXXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0) {
        cannotWrite(target, errno);
    }
    temp = name.data();
    slot = reserveSlot(temp);
    // mkstemp makes the file private; give it the usual permissions.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    ::close(fd);
}

OutputFile::~OutputFile()
{
    if (!temp.empty()) {
        ::unlink(temp.c_str());
    }
    releaseSlot(slot);
}

void OutputFile::write(const std::string& bytes)
{
    FILE* file = std::fopen(temp.c_str(), "wb");
    if (file == nullptr) {
        cannotWrite(target, errno);
    }
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    int error = errno;
    if (std::fclose(file) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written) {
        cannotWrite(target, error);
    }
}

void OutputFile::commit()
{
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        cannotWrite(target, errno);
    }
    temp.clear();
    releaseSlot(slot);
    slot = -1;
}

void OutputFile::removeTempFilesOnSignals()
{
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        std::signal(sig, removePendingAndDie);
    }
}
