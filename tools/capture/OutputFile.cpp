/*
 * Linux side of OutputFile: the constructor creates a uniquely named temp file beside the target
 * with mkstemp and registers it with SignalCleanup, write() rewrites that file whole, and commit()
 * renames it over the target. The temp path is the state shared between them: commit() clears it,
 * so the destructor unlinks only a file that was never committed.
 */
#include "OutputFile.hpp"

#include "CaptureError.hpp"
#include "SignalCleanup.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

[[noreturn]] void cannotWrite(const std::string& path, int error)
{
    throw CaptureError("cannot write " + path + ": " + std::strerror(error));
}

} // namespace

OutputFile::OutputFile(std::string path)
    : target(std::move(path))
{
    std::error_code error;
    if (std::filesystem::is_directory(target, error)) {
        cannotWrite(target, EISDIR);
    }
    std::string pattern = target + ".tmpXXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkstemp fills in the XXXXXX in place, so name holds the created file's path afterwards.
    int fd = ::mkstemp(name.data());
    if (fd < 0) {
        cannotWrite(target, errno);
    }
    temp = name.data();
    slot = SignalCleanup::addTempFile(temp);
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
    SignalCleanup::release(slot);
}

void OutputFile::write(const std::string& bytes)
{
    FILE* file = std::fopen(temp.c_str(), "wb");
    if (file == nullptr) {
        cannotWrite(target, errno);
    }
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    int error = errno;
    // A close error is reported only when fwrite succeeded, so the errno of the first failure is
    // the one kept.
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
    SignalCleanup::release(slot);
    slot = -1;
}
